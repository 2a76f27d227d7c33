// The table view's scroll range, scrolling into view and invalidation.
#include <algorithm>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "table/tabledocument.h"
#include "table/window/tableview.h"

namespace {

// The distance that brings [from, from + size) into [low, low + span); the
// near edge wins when the range is larger than the span.
int32_t distanceIntoView(int32_t from, int32_t size, int32_t low, int32_t span) {
    // Negative results scroll back, positive ones forward. With low 40 and span 100, a range
    // starting at 30 gives -10. One starting at 60 with size 150 cannot fit, so it gives 20, which
    // puts its near edge on 40.
    if (from < low || size > span) return from - low;
    // Reached only when the range fits and starts at or after `low`. With low 40 and span 100, a
    // range from 120 with size 30 ends at 150, 10 past the far edge, so the result is 10.
    if (from + size > low + span) return from + size - (low + span);
    return 0;
}

} // namespace

void updateTableScrollRange(QplWindow* window) {
    const TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    // Edges are running totals, so the last record's edge is the size of the whole table; an empty
    // table has size 0.
    const int32_t right =
        doc->columnCount > 0 ? doc->columnRecords[static_cast<size_t>(doc->columnCount - 1)].rightEdge : 0;
    const int32_t bottom =
        doc->lineCount > 0 ? doc->lineRecords[static_cast<size_t>(doc->lineCount - 1)].bottomEdge : 0;
    // The extent is never less than the data area, so a table that fits has no distance left to
    // scroll. It must be set before the overshoot below is worked out from it.
    window->canvasWidth = std::max(right, window->view.w);
    window->canvasHeight = std::max(bottom, window->view.h);
    // A table that shrank under the scroll position scrolls back to its end.
    const int32_t overX = window->scrollX - std::max(0, window->canvasWidth - window->view.w);
    const int32_t overY = window->scrollY - std::max(0, window->canvasHeight - window->view.h);
    // Each direction moves only if it overshoots. With an extent of 500, a data width of 300 and
    // scrollX 250, the furthest position is 200, so overX is 50 and the window scrolls by -50.
    if (overX > 0 || overY > 0) scrollWindow(window, overX > 0 ? -overX : 0, overY > 0 ? -overY : 0);
    // Comes after the correction, so the bars are updated from the final scroll position.
    updateScrollBars(window, 3, 3);
}

// The rectangle must be in client pixels at the current scroll position. Once this has scrolled,
// rectangles worked out earlier no longer match the window and have to be computed again.
void scrollRectIntoView(QplWindow* window, const Rect& rect) {
    const Rect& data = window->view;
    const int32_t dx = distanceIntoView(rect.x, rect.w, data.x, data.w);
    const int32_t dy = distanceIntoView(rect.y, rect.h, data.y, data.h);
    if (dx != 0 || dy != 0) scrollWindow(window, dx, dy);
}

void scrollCellIntoView(QplWindow* window, int32_t line, int32_t column) {
    scrollRectIntoView(window, cellRect(window, line, column));
}

void invalidateClipped(QplWindow* window, const Rect& rect, const Rect& clip) {
    Rect part;
    if (intersectRect(&part, rect, clip)) invalidateWindow(window, &part);
}

// Clipping to the data area keeps a cell that is partly scrolled under the headers from causing
// them to be repainted.
void invalidateCell(QplWindow* window, int32_t line, int32_t column) {
    invalidateClipped(window, cellRect(window, line, column), window->view);
}

void invalidateColumnHeader(QplWindow* window, int32_t column) {
    const TableDocument* doc = tableDocumentOf(window);
    const Rect cell = cellRect(window, 0, column);
    invalidateClipped(window, Rect{cell.x, doc->roleLineTop, cell.w, doc->unitHeight}, window->hScrollArea);
}

void invalidateDataArea(QplWindow* window) { invalidateWindow(window, &window->view); }
