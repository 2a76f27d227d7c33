// The view's slots of the table model's window operations.
#include "table/window/tableviewops.h"

#include <algorithm>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graphics/vgc.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/tableview.h"
#include "text/editormarkup.h"
#include "text/textformat.h"

namespace {

// The model calls this for documents that may have no window. Such a call does nothing, so model
// code need not test for a view before reporting a change.
void invalidateView(TableDocument* doc, const Rect* area) {
    if (doc->window) invalidateWindow(doc->window, area);
}

// Works in two steps: `whole` is the area as it lies at the current scroll position, and `clip` is
// the part of the window that scrolls along with it. A document without a window, or whose window
// shows another document, gives 0 and leaves `out` untouched.
int16_t viewAreaRect(const TableDocument* doc, TableArea area, int32_t line, int32_t column, Rect* out) {
    const QplWindow* w = doc->window;
    if (!w || tableDocumentOf(w) != doc) return 0;
    Rect whole{};
    Rect clip = w->view;
    switch (area) {
        case TableArea::cell: whole = cellRect(w, line, column); break;
        // The cell supplies only y and height; x 0 and the client width take in the line header.
        // The clip cuts what has scrolled under the column headers: with a header height of 40, a
        // line at y 30 that is 20 high comes out at y 40 with height 10.
        case TableArea::line: {
            const Rect cell = cellRect(w, line, 0);
            whole = Rect{0, cell.y, w->client.w, cell.h};
            clip = w->vScrollArea;
            break;
        }
        case TableArea::columnHeader: {
            const Rect cell = cellRect(w, 0, column);
            whole = Rect{cell.x, 0, cell.w, w->view.y};
            clip = w->hScrollArea;
            break;
        }
        case TableArea::columnRoleBand: {
            const Rect cell = cellRect(w, 0, column);
            whole = Rect{cell.x, doc->roleLineTop, cell.w, doc->unitHeight};
            clip = w->hScrollArea;
            break;
        }
        // A column scrolled off to the left has an x inside or before the line headers, so the
        // start is held at the data area's left edge. The area runs from the top of the column
        // headers to the bottom of the client area.
        case TableArea::columnsFrom: {
            const int32_t x = std::max(w->view.x, columnLeftX(w, column));
            whole = Rect{x, 0, w->client.w - x, w->client.h};
            clip = w->hScrollArea;
            break;
        }
        case TableArea::linesFrom: {
            const int32_t y = std::max(w->view.y, lineTopY(w, line));
            whole = Rect{0, y, w->client.w, w->client.h - y};
            clip = w->vScrollArea;
            break;
        }
    }
    // An area that is entirely scrolled out of sight still counts as success: the result is 1 with
    // an empty rectangle at the clip's origin. Callers tell it apart by the zero size, not by the
    // return value.
    if (!intersectRect(out, whole, clip)) *out = Rect{clip.x, clip.y, 0, 0};
    return 1;
}

void viewScrollRange(TableDocument* doc) {
    if (doc->window && tableDocumentOf(doc->window) == doc) updateTableScrollRange(doc->window);
}

int16_t viewMeasureMarkup(const TableDocument* doc, const char* markup, int32_t* width, int32_t* height) {
    Vgc* vgc = doc->vgc ? doc->vgc : defaultScreenVgc;
    if (!vgc) return 0;
    TextFormat format{};
    charStyleToFormat(&format, &doc->cellStyle);
    // Measured into locals, so `width` and `height` keep their old values when there is no context
    // or the measuring fails.
    int32_t w = 0, h = 0;
    if (!measureMarkup(vgc, markup, &format, &w, &h, 0)) return 0;
    *width = w;
    *height = h;
    return 1;
}

// The layout is computed even without a window, because the font metrics belong to the document.
// Only the redraw needs a window that shows this document.
void viewRelayout(TableDocument* doc) {
    computeTableLayout(doc);
    if (doc->window && tableDocumentOf(doc->window) == doc) invalidateWindow(doc->window, nullptr);
}

} // namespace

void fillTableViewOps(TableWindowOps* ops) {
    ops->invalidate = invalidateView;
    ops->areaRect = viewAreaRect;
    ops->updateScrollRange = viewScrollRange;
    ops->measureMarkup = viewMeasureMarkup;
    ops->relayout = viewRelayout;
}
