// The table view's selection: choosing cells, inverting what changed, and
// the inversion and erasing of window rectangles.
#include <algorithm>
#include <array>

#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "table/tabledocument.h"
#include "table/window/tablepens.h"
#include "table/window/tableview.h"

namespace {

// Shows the selection by inverting pixels: inverting an area twice restores it, so a changed
// selection needs only the cells that enter or leave it inverted. selectCells grows the table if
// needed, scrolls, inverts the difference between the old and new areas and then stores the new
// corners in the document. invertSelection inverts the whole selection inside a clip. Both draw
// through invertRect, which, like eraseRect, does nothing without an open drawing context. The two
// corners may come in any order, as selectionArea sorts them.
struct Corners {
    int32_t line1, column1, line2, column2;
};

// The window rectangle of the union of the two corner cells.
Rect selectionArea(const QplWindow* window, const Corners& c) {
    const int32_t top = std::min(c.line1, c.line2), bottom = std::max(c.line1, c.line2);
    const int32_t left = std::min(c.column1, c.column2), right = std::max(c.column1, c.column2);
    const int32_t x = columnLeftX(window, left), y = lineTopY(window, top);
    // The far edges are the near edges of the next column and line, so both corner cells are
    // covered in full.
    return Rect{x, y, columnLeftX(window, right + 1) - x, lineTopY(window, bottom + 1) - y};
}

// The far edges are excluded, so a point on the border of two adjoining pieces belongs to just one
// of them.
bool contains(const Rect& r, int32_t x, int32_t y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Inverts the area covered by just one of the rectangles, as the pieces of
// the grid their edges make.
void invertDifference(QplWindow* window, const Rect& a, const Rect& b) {
    std::array<int32_t, 4> xs{a.x, a.x + a.w, b.x, b.x + b.w};
    std::array<int32_t, 4> ys{a.y, a.y + a.h, b.y, b.y + b.h};
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        if (ys[j] == ys[j + 1]) continue;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (xs[i] == xs[i + 1]) continue;
            // No edge crosses a piece, so its top left corner speaks for all of it. With a
            // covering x 0 to 10 and b 5 to 15 over the same lines, 0 to 5 and 10 to 15 are
            // inverted and 5 to 10 stays.
            if (contains(a, xs[i], ys[j]) == contains(b, xs[i], ys[j])) continue;
            invertRect(window, Rect{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, window->view);
        }
    }
}

} // namespace

void selectCells(QplWindow* window, int32_t line1, int32_t column1, int32_t line2, int32_t column2, int16_t scrollX,
                 int16_t scrollY) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    Corners c{std::max(0, line1), std::max(0, column1), std::max(0, line2), std::max(0, column2)};
    const int32_t lastLine = std::max(c.line1, c.line2), lastColumn = std::max(c.column1, c.column2);
    if (lastLine >= doc->lineCount || lastColumn >= doc->columnCount) {
        if (growTableToHold(doc, lastLine, lastColumn)) {
            updateTableScrollRange(window);
        } else {
            // The table could not grow, so the corners are pulled back to its last line and
            // column, or to 0 in an empty table.
            const int32_t maxLine = std::max(0, doc->lineCount - 1), maxColumn = std::max(0, doc->columnCount - 1);
            c = {std::min(c.line1, maxLine), std::min(c.column1, maxColumn), std::min(c.line2, maxLine),
                 std::min(c.column2, maxColumn)};
        }
    }
    if (scrollX || scrollY) {
        const Rect cell = cellRect(window, c.line2, c.column2);
        const Rect& data = window->view;
        // An axis that is not to scroll passes the view's own extent, which is already in sight.
        scrollRectIntoView(window, Rect{scrollX ? cell.x : data.x, scrollY ? cell.y : data.y, scrollX ? cell.w : data.w,
                                        scrollY ? cell.h : data.h});
    }
    const Corners old{doc->selLine1, doc->selColumn1, doc->selLine2, doc->selColumn2};
    // Both areas are computed after growing and scrolling, so they share one scroll position, and
    // before the old corners are overwritten below.
    invertDifference(window, selectionArea(window, old), selectionArea(window, c));
    doc->selLine1 = c.line1;
    doc->selColumn1 = c.column1;
    doc->selLine2 = c.line2;
    doc->selColumn2 = c.column2;
    updateWindowMenus(window);
}

void invertSelection(QplWindow* window, const Rect& clip) {
    const TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    Rect inside;
    if (!intersectRect(&inside, clip, window->view)) return;
    invertRect(window, selectionArea(window, {doc->selLine1, doc->selColumn1, doc->selLine2, doc->selColumn2}), inside);
}

void invertRect(QplWindow* window, const Rect& rect, const Rect& clip) {
    const TableDocument* doc = tableDocumentOf(window);
    Rect part;
    if (!doc || !doc->vgc || !intersectRect(&part, rect, clip)) return;
    fillTableRect(doc->vgc, part, ColourRecord{0, 0, 0, 0}, 3);
}

void eraseRect(QplWindow* window, const Rect& rect) {
    const TableDocument* doc = tableDocumentOf(window);
    if (!doc || !doc->vgc || rect.w <= 0 || rect.h <= 0) return;
    fillTableRect(doc->vgc, rect, ColourRecord{255, 255, 255, 0}, 1);
}
