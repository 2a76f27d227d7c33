// The debug log: one printf-style diagnostic line that never stops the caller.
#pragma once
#include <cstdint>

#include "framework/base/alert.h"

// Writes one diagnostic line (at most 199 characters) to the debug output:
// by default a message box titled "Debug message:", shown by the GUI thread
// (other threads' lines arrive there as ids::framework::debugLine); safe
// from any thread, before initDebugLog too. The alert sink's debug slot.
void writeDebugLogLine(const char* text);

// Debug output: 0 message box (the default, which the program keeps), 1 the
// file "QAVOLOG.TXT" in the settings directory, 2 the serial port.
namespace debugmode {
constexpr int16_t messageBox = 0;
constexpr int16_t file = 1;
constexpr int16_t serial = 2;
} // namespace debugmode
void setDebugMode(int16_t mode);

// Creates the log's mutex (first step of the window library's start-up): 1,
// or 0 when it cannot be had.
int16_t initDebugLog();
// The last step of the window library's end. The mutex itself lives until
// the process ends, since threads abandoned at the end may still log.
void termDebugLog();
