// The input messages of a graph view: mouse buttons, pointer moves, keys and
// the tool requests of the palette, taken from the view's handler.
#pragma once
#include <cstdint>

struct QplWindow;

// 1 for the messages graphInputMessage answers.
bool isGraphInputMessage(int32_t msg);
// Mouse buttons (nothing while busy; in a window owned by a session a press
// only reports the element's name), pointer moves, keys (none in an owned
// window) and tool requests (none without tool palette).
int32_t graphInputMessage(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
