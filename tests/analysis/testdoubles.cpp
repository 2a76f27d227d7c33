// debugMessage of the framework, recorded for the tests; the message boxes
// come from the shared stand-in (tests/support).
#include "tests/analysis/testdoubles.h"

#include <cstdarg>
#include <cstdio>

#include "framework/debuglog.h"
#include "tests/support/messagebox_double.h"

namespace testdoubles {

std::vector<StringId> alerts() { return shownMessageIds(); }

std::vector<std::string>& debugLines() {
    static std::vector<std::string> lines;
    return lines;
}

void clear() {
    clearShownMessages();
    debugLines().clear();
}

} // namespace testdoubles

void debugMessage(const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    testdoubles::debugLines().push_back(line);
}
