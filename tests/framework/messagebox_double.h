// A stand-in for the message boxes in tests: records every box instead of
// showing it, and answers with a chosen button.
#pragma once
#include <string>
#include <vector>

#include "framework/stringid.h"

struct ShownMessage {
    StringId id;
    int beep;
    std::vector<std::string> args;  // the string arguments, as many as the text takes
};

// The boxes shown since the last clearShownMessages, oldest first.
const std::vector<ShownMessage>& shownMessages();
void clearShownMessages();
// How many string arguments the message `id` takes (default 1).
void setMessageArgCount(StringId id, int count);
