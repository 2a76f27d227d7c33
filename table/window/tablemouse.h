// The table window's mouse: clicks in the cells, the column and line
// headers and the corner, the selection drag with its auto-scroll timer, the
// drag of a column border, and the pointer shape.
#pragma once
#include <cstdint>

struct QplWindow;
struct QplMouseEvent;

// Pointer shapes of the table window.
namespace tablepointer {
constexpr int16_t arrow = 0;
constexpr int16_t column = 7; // over a column border, selecting columns
constexpr int16_t line = 8;   // selecting lines
} // namespace tablepointer

// Message 3: a mouse button went down or up.
void handleTableMouse(QplWindow* window, const QplMouseEvent* event);
// Message 13: the pointer moved (no drag running).
void handleTableMouseMove(QplWindow* window, const QplMouseEvent* event);
// Selects the columns first to last (the lines) whole: every line of the
// table and the lines shown below it, the anchor in column first (line first).
void selectWholeColumns(QplWindow* window, int32_t first, int32_t last);
void selectWholeLines(QplWindow* window, int32_t first, int32_t last);
// 1 when the event is the context-menu click of the framework's mouse
// settings.
bool isContextMenuClick(const QplMouseEvent* event);
