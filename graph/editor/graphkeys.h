// The keys of a graph view: tool letters, space, Esc, F1, arrows with the
// grid or pixel step and Ctrl neighbours, and the Insert and Delete
// clipboard keys.
#pragma once
#include <cstdint>

struct QplKeyEvent;
struct QplWindow;

// 1 when the key was taken (characters always are), 0 when not.
int32_t graphKeyEvent(QplWindow* view, const QplKeyEvent* key);
// The tool and sub-tool of a tool letter; 0 when the character chooses none.
int16_t toolOfLetter(char c, int16_t* subTool);
