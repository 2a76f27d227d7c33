// The table view's geometry: binding a document to its window, the layout
// metrics from the table font, and cells to window coordinates and back.
#include "table/window/tableview.h"

#include <algorithm>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graphics/attributes.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "table/cellmeasure.h"
#include "table/cellstore.h"
#include "table/tabledocument.h"
#include "table/window/tablepens.h"

namespace {

// Ties a table document to its window and converts between cells and window pixels.
// computeTableLayout derives the line height, column width and heading sizes from the table font
// and places the scrolling view inside the client area. The geometry functions then work from the
// cumulative edges in the column and line records, the view's origin and the scroll position.
// Indexes past the table's end are valid there: they continue in steps of the default width or
// height. Those functions need a window that attachTableView has bound to its document.
constexpr int32_t kMinClientWidth = 150;
constexpr int32_t kMinClientHeight = 100;

// The result is used without a null test by the callers, so the window must have its document
// attached.
const TableDocument* docOf(const QplWindow* window) { return static_cast<const TableDocument*>(window->userData); }

int32_t lastColumnEdge(const TableDocument* doc) {
    return doc->columnCount > 0 ? doc->columnRecords[static_cast<size_t>(doc->columnCount - 1)].rightEdge : 0;
}

int32_t lastLineEdge(const TableDocument* doc) {
    return doc->lineCount > 0 ? doc->lineRecords[static_cast<size_t>(doc->lineCount - 1)].bottomEdge : 0;
}

// The left / top edge of an index: the previous edge inside, the last edge
// plus default steps beyond. Clamped to the int32 range.
int32_t edgeBefore(int32_t index, int32_t count, int32_t last, int32_t step,
                   int32_t (*edgeOf)(const TableDocument*, int32_t), const TableDocument* doc) {
    if (index <= 0) return 0;
    if (index <= count) return edgeOf(doc, index - 1);
    // With 3 columns ending at 300 and a default width of 100, index 5 starts at 300 + 2 * 100 =
    // 500. The sum is made in 64 bits so that a huge index cannot wrap before it is clamped.
    const int64_t edge = static_cast<int64_t>(last) + static_cast<int64_t>(index - count) * step;
    return static_cast<int32_t>(std::min<int64_t>(edge, INT32_MAX));
}

int32_t columnEdge(const TableDocument* doc, int32_t i) { return doc->columnRecords[static_cast<size_t>(i)].rightEdge; }
int32_t lineEdge(const TableDocument* doc, int32_t i) { return doc->lineRecords[static_cast<size_t>(i)].bottomEdge; }

// The first index whose far edge lies beyond `t` table pixels: a binary
// search inside the table, default steps beyond it.
template <typename Record, typename EdgeOf>
int32_t indexAt(const std::vector<Record>& records, int32_t count, int32_t step, int64_t t, EdgeOf edgeOf) {
    if (t < 0) return 0;
    const int32_t last = count > 0 ? edgeOf(records[static_cast<size_t>(count - 1)]) : 0;
    if (t < last) {
        auto end = records.begin() + count;
        // The edges must not decrease from record to record. An edge itself belongs to the next
        // index: with edges at 100, 200 and 300, t = 99 gives 0 and t = 100 gives 1. Entries of
        // zero width share an edge with their predecessor and are passed over.
        auto it = std::upper_bound(records.begin(), end, t,
                                   [&](int64_t value, const Record& r) { return value < edgeOf(r); });
        return static_cast<int32_t>(it - records.begin());
    }
    // Without a positive step there is nothing to divide by, so everything beyond the table maps
    // to the first index after it.
    if (step <= 0) return count;
    // With 3 columns ending at 300 and a step of 100, t = 450 gives 3 + 150 / 100 = 4.
    const int64_t index = count + (t - last) / step;
    return static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX));
}

} // namespace

int16_t attachTableView(QplWindow* window, TableDocument* doc) {
    Vgc* vgc = openVgc(kDeviceScreen, 0, window, nullptr);
    if (!vgc) {
        showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    // The links and the context must be in place before computeTableLayout, which measures with
    // doc->vgc and sets the view's rectangles only when doc->window is known. If opening the
    // context failed, nothing has been bound.
    window->userData = doc;
    doc->window = window;
    doc->vgc = vgc;
    window->snapToSteps = 0;
    window->stepX = window->stepY = 1;
    computeTableLayout(doc);
    return 1;
}

void detachTableView(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    if (doc->vgc) closeVgc(doc->vgc);
    doc->vgc = nullptr;
    doc->window = nullptr;
    window->userData = nullptr;
}

// The last rectangle is the corner left of and above the cells, so it follows from the view's
// origin alone.
TableViewRects tableViewRects(const QplWindow* window) {
    return {window->view, window->hScrollArea, window->vScrollArea, Rect{0, 0, window->view.x, window->view.y}};
}

void computeTableLayout(TableDocument* doc) {
    doc->cellStyle.font = doc->fontId;
    doc->cellStyle.size = doc->fontSize;
    // A document without a window is measured on the default screen context. With no context at
    // all, only the cell style is updated and the old metrics stay.
    Vgc* vgc = doc->vgc ? doc->vgc : defaultScreenVgc;
    if (!vgc) return;
    // Has to come before the widths are read, since they are those of the font set in the context.
    setTextAttr(vgc, tableTextAttr(doc));
    for (int c = 0; c < 256; ++c) {
        CharWidth& w = doc->charWidths[c];
        getCharWidths(vgc, static_cast<uint8_t>(c), &w.advance, &w.bearingA, &w.bearingC);
    }
    const int32_t nine = doc->charWidths[static_cast<unsigned char>('9')].advance;
    const int64_t dpi = std::max<int64_t>(1, queryVgcValue(vgc, kQueryResolutionY));
    // The height is 11/8 of the font size, scaled by the resolution: fontSize 10000 at 96 dpi
    // gives 13750 * 96 / 72000 = 18 pixels, a baseline of 13 and a unitHeight of 22.
    const int64_t points = static_cast<int64_t>(doc->fontSize) * 11 / 8;
    doc->textHeight = static_cast<int32_t>(points * dpi / 72000);
    doc->baseline = doc->textHeight * 3 / 4;
    doc->unitHeight = doc->textHeight + 4;
    doc->defaultLineHeight = doc->minLineHeight = doc->unitHeight;
    // Widths are counted in digits: a 9 that is 10 pixels wide gives columns of 120 and a padding
    // of 20.
    doc->defaultColumnWidth = doc->minColumnWidth = 12 * nine;
    doc->cellPadding = 2 * nine;
    const bool formulaShown = (doc->flags & tableflag::formulaLine) != 0;
    const bool formatShown = (doc->viewFlags & tableview::formatLine) != 0;
    doc->formulaLineTop = 0;
    doc->formatLineTop = formulaShown ? doc->unitHeight : 0;
    // The role line moves down by one unit for each of the two optional lines shown above it.
    doc->roleLineTop = doc->unitHeight * ((formulaShown ? 1 : 0) + (formatShown ? 1 : 0));

    QplWindow* w = doc->window;
    if (!w) return;
    // Room for six digits plus 8 pixels, rounded up to a multiple of 8: a digit width of 10 gives
    // 68, then 72.
    const int32_t hw = (6 * nine + 8 + 7) / 8 * 8;
    // Two more units below the optional lines and one extra pixel: with only the formula line
    // shown and a unitHeight of 22, this is 22 + 44 + 1 = 67.
    const int32_t hh = doc->roleLineTop + 2 * doc->unitHeight + 1;
    const int32_t cw = w->client.w, ch = w->client.h;
    w->view = Rect{hw, hh, cw - hw, ch - hh};
    // The horizontal scroll area takes in the headings above the cells, and the vertical one the
    // strip to their left, so each moves along with its cells.
    w->hScrollArea = Rect{hw, 0, cw - hw, ch};
    w->vScrollArea = Rect{0, hh, cw, ch - hh};
    w->lineStepX = w->lineStepY = doc->unitHeight;
    w->minClientWidth = kMinClientWidth;
    w->minClientHeight = kMinClientHeight;
}

int32_t columnOffset(const QplWindow* window, int32_t column) {
    const TableDocument* doc = docOf(window);
    return edgeBefore(column, doc->columnCount, lastColumnEdge(doc), doc->defaultColumnWidth, columnEdge, doc);
}

int32_t lineOffset(const QplWindow* window, int32_t line) {
    const TableDocument* doc = docOf(window);
    return edgeBefore(line, doc->lineCount, lastLineEdge(doc), doc->defaultLineHeight, lineEdge, doc);
}

// The result may lie outside the view, left of it once the column is scrolled away; nothing is
// clipped here.
int32_t columnLeftX(const QplWindow* window, int32_t column) {
    return window->view.x + columnOffset(window, column) - window->scrollX;
}

int32_t lineTopY(const QplWindow* window, int32_t line) {
    return window->view.y + lineOffset(window, line) - window->scrollY;
}

Rect cellRect(const QplWindow* window, int32_t line, int32_t column) {
    const int32_t x = columnOffset(window, column), y = lineOffset(window, line);
    // The size is the distance to the next index's offset, so it does not depend on the scroll
    // position.
    return Rect{window->view.x + x - window->scrollX, window->view.y + y - window->scrollY,
                columnOffset(window, column + 1) - x, lineOffset(window, line + 1) - y};
}

Rect cellRectInner(const QplWindow* window, int32_t line, int32_t column) {
    Rect r = cellRect(window, line, column);
    r.w -= 1;
    r.h -= 1;
    return r;
}

// Column 0 serves only to find the line's top and height. The rectangle spans the view's width but
// is not clipped vertically, unlike columnRect's result.
Rect lineRect(const QplWindow* window, int32_t line) {
    const Rect cell = cellRect(window, line, 0);
    return Rect{window->view.x, cell.y, window->view.w, cell.h};
}

Rect columnRect(const QplWindow* window, int32_t column) {
    const Rect cell = cellRect(window, 0, column);
    const Rect whole{cell.x, window->view.y, cell.w, window->view.h};
    Rect out;
    // A column out of sight gets a negative size, which fillTableRect, for one, takes as nothing
    // to draw.
    if (!intersectRect(&out, whole, window->view)) out = Rect{cell.x, window->view.y, -1, -1};
    return out;
}

int32_t columnAtX(const QplWindow* window, int32_t x) {
    const TableDocument* doc = docOf(window);
    // Undoes columnLeftX: from window pixels back to table pixels, in 64 bits so that adding the
    // scroll position cannot overflow.
    const int64_t t = static_cast<int64_t>(x) + window->scrollX - window->view.x;
    return indexAt(doc->columnRecords, doc->columnCount, doc->defaultColumnWidth, t,
                   [](const ColumnRecord& r) { return r.rightEdge; });
}

int32_t lineAtY(const QplWindow* window, int32_t y) {
    const TableDocument* doc = docOf(window);
    const int64_t t = static_cast<int64_t>(y) + window->scrollY - window->view.y;
    return indexAt(doc->lineRecords, doc->lineCount, doc->defaultLineHeight, t,
                   [](const LineRecord& r) { return r.bottomEdge; });
}

// Looks up the view's last pixel, so a column only partly in sight counts. The index can exceed
// the table's last column when the view reaches beyond it.
int32_t lastVisibleColumn(const QplWindow* window) { return columnAtX(window, window->view.x + window->view.w - 1); }

int32_t lastVisibleLine(const QplWindow* window) { return lineAtY(window, window->view.y + window->view.h - 1); }

int32_t visibleLineCount(const QplWindow* window) {
    const int32_t unit = docOf(window)->unitHeight;
    if (unit <= 0) return 0;
    // Rounds up, so a partly visible line counts: a view height of 100 with a unit of 22 gives 5.
    // It counts lines of the standard height, whatever heights the line records hold.
    return (std::max(0, window->view.h) + unit - 1) / unit;
}

int32_t requiredColumnWidth(const QplWindow* window, int32_t column) {
    const TableDocument* doc = docOf(window);
    int32_t width = doc->minColumnWidth;
    if (column < 0 || column >= doc->columnCount) return width;
    // The cell store may hold fewer columns than the table has; a column without an entry there is
    // sized by its format text and the minimum.
    if (static_cast<size_t>(column) < doc->cells.size()) {
        const CellColumn& cells = doc->cells[static_cast<size_t>(column)];
        int32_t line = 0;
        for (const char* text = nextFilledCell(cells, &line); text; text = nextFilledCell(cells, &line)) {
            int32_t w = 0, h = 0;
            measureCellText(doc, text, &w, &h);
            width = std::max(width, w + 5);
            // Stops before the increment below would overflow; otherwise the next search starts on
            // the line after the cell just found.
            if (line == INT32_MAX) break;
            ++line;
        }
    }
    const ColumnRecord& record = doc->columnRecords[static_cast<size_t>(column)];
    // A column without a format of its own is measured with the word for none, so the result also
    // leaves room for that text.
    const char* format = record.hasFormat ? record.displayFormat : getResString(ids::table::noneWord);
    return std::max(width, plainTextWidth(doc, format) + 9);
}
