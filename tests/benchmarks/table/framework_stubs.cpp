// The message boxes the table model calls; silent in the benchmark.
#include "framework/messagebox.h"

int16_t showMessage(StringId, int16_t, ...) { return 0; }
int16_t showPlainMessage(StringId) { return 0; }
int16_t askMessage(StringId) { return 0; }
int16_t alertMessage(StringId) { return 0; }
