// The commands a graph view offers while a modal tool (the digitizer, the
// curve data tool) holds it: undo and redo, the zoom and scroll commands and
// help stay enabled; command 97 asks the view's own handler; the rest wait.
#pragma once
#include <cstdint>

struct QplWindow;

int32_t getModalToolCommandState(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
