// Recording stand-ins for the message box and the debug log.
#pragma once
#include <string>
#include <vector>

#include "framework/base/stringid.h"

namespace testdoubles {

// Every id passed to alertMessage, in order: the analysis shows no other box,
// so these are the ids the shared message box stand-in recorded.
std::vector<StringId> alerts();
// Every line written by debugMessage, in order.
std::vector<std::string> debugLines();
void clear();

} // namespace testdoubles
