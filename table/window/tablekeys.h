// The table window's keys: moving and extending the selection, starting and
// finishing in-cell editing, and the clipboard keys.
#pragma once
#include <cstdint>

struct QplWindow;
struct QplKeyEvent;

// 1 when the key was taken by the table or the cell editor.
int16_t handleTableKey(QplWindow* window, const QplKeyEvent* event);
// A selection of more than one cell becomes its anchor cell; the anchor
// (0, 0) becomes (1, 1).
void collapseTableSelection(QplWindow* window);
