// Stand-in for the debug log while the form tests run without one: a weak
// definition, so that the real log wins whenever it is linked in.
#include <cstdarg>
#include <cstdio>

#include "framework/debuglog.h"

__attribute__((weak)) void debugMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
