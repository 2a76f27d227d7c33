// The input messages of a graph view: mouse buttons, pointer moves, keys and
// the tool requests of the palette, taken from the view's handler.
#pragma once
#include <cstdint>

struct QplWindow;

// 1 for the messages graphInputMessage answers.
bool isGraphInputMessage(int32_t msg);
// Mouse buttons (nothing while busy; in a window owned by a session a press
// only reports the element's name), replayed mouse events (freed here;
// nothing else while busy), pointer moves, keys (none in an owned window),
// tool requests (none without tool palette) and help, which shows the
// current tool's help panel (the view's own for tools without one).
int32_t graphInputMessage(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// The help panel of a tool; `viewPanel` for the tools without one.
int16_t toolHelpPanel(int16_t tool, int16_t viewPanel);
