// The message box and debug log the analysis calls; silent in the benchmark.
#include "framework/debuglog.h"
#include "framework/messagebox.h"

int16_t alertMessage(StringId) { return 0; }
void debugMessage(const char*, ...) {}
