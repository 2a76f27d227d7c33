// The main window's handler: the program's own commands and the messages the
// automation server and the window library send to the main window.
#pragma once
#include <cstdint>

#include "framework/windows/window.h"

int32_t mainWindowProc(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
