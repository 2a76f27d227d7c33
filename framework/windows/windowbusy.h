// Marking a window busy while a document is loaded into it: a busy window's
// painting only fills white and its handler gets no paint messages.
#pragma once
#include <cstdint>

struct QplWindow;

void setWindowBusy(QplWindow* window, int16_t busy);
int16_t isWindowBusy(QplWindow* window);
