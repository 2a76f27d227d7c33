// Message boxes in the graph model tests: recorded, answered with a chosen button.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/stringid.h"

// Every box shown, oldest first (the graphics tests' fixture clears it too).
extern std::vector<StringId> shownMessages;
// The 0-based button that every box answers; 0 unless a test sets it.
extern int16_t messageAnswer;
