// The debug log the analysis calls; silent in the benchmark. The message boxes
// come from the shared stand-in (tests/support).
#include "framework/debuglog.h"

void debugMessage(const char*, ...) {}
