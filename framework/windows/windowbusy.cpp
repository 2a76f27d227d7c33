// The busy mark of a window record.
#include "framework/windows/windowbusy.h"

#include "framework/windows/window.h"

void setWindowBusy(QplWindow* window, int16_t busy) { window->busy = busy ? 1 : 0; }

int16_t isWindowBusy(QplWindow* window) { return window->busy; }
