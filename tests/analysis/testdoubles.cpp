// alertMessage and debugMessage of the framework, recorded for the tests.
#include "tests/analysis/testdoubles.h"

#include <cstdarg>
#include <cstdio>

#include "framework/debuglog.h"
#include "framework/messagebox.h"

namespace testdoubles {

std::vector<StringId>& alerts() {
    static std::vector<StringId> ids;
    return ids;
}

std::vector<std::string>& debugLines() {
    static std::vector<std::string> lines;
    return lines;
}

void clear() {
    alerts().clear();
    debugLines().clear();
}

} // namespace testdoubles

int16_t alertMessage(StringId id) {
    testdoubles::alerts().push_back(id);
    return 0;
}

void debugMessage(const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    testdoubles::debugLines().push_back(line);
}
