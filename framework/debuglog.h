// The debug log: one printf-style diagnostic line that never stops the caller.
#pragma once

// Formats one diagnostic line and writes it to the debug output (by default a
// message box titled "Debug message:"); returns at once, safe from any thread.
void debugMessage(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
