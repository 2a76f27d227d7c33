// Column widths, line heights and their cumulative edges.
#include "table/tablegeometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "table/cellmeasure.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

namespace {
// Whether every edge from `first` on can move by `difference` and stay within
// 0 .. 2^31 - 1.
template <typename Record, typename Edge>
bool edgesCanMove(const std::vector<Record>& records, int32_t first, int32_t difference, Edge edge) {
    // Edges are cumulative, so a change at one record shifts that record and all later ones. The
    // whole tail is checked before the caller writes, so a refused change leaves no edge half
    // moved.
    for (size_t k = static_cast<size_t>(first); k < records.size(); ++k) {
        // Added in 64 bits: 2147483000 + 1000 would overflow an int32_t before it could be
        // compared with the limit.
        const int64_t moved = static_cast<int64_t>(records[k].*edge) + difference;
        if (moved < 0 || moved > INT32_MAX) return false;
    }
    return true;
}

void redrawFrom(TableDocument* doc, TableArea area, int32_t line, int32_t column) {
    Rect rect;
    // When the view gives no rectangle the whole client is redrawn. An empty rectangle schedules
    // no redraw, but the scroll range is still updated, since the table's size has changed either
    // way.
    if (!tableAreaRect(doc, area, line, column, &rect))
        invalidateTableArea(doc, nullptr);
    else if (rect.w > 0 && rect.h > 0)
        invalidateTableArea(doc, &rect);
    requestScrollRangeUpdate(doc);
}
} // namespace

int32_t columnWidth(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= doc->columnCount) return 0;
    // With right edges 80 and 200, column 1 is 200 - 80 = 120 wide; column 0 has no left neighbour
    // and is measured from 0.
    return edgeDistance(column == 0 ? 0 : doc->columnRecords[column - 1].rightEdge,
                        doc->columnRecords[column].rightEdge);
}

int16_t setColumnWidth(TableDocument* doc, int32_t column, int32_t width, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount || width < 0) return 0;
    const int64_t change = int64_t(width) - columnWidth(doc, column);
    // An unchanged width counts as success and leaves neither an undo entry nor a redraw.
    if (change == 0) return 1;
    if (change < INT32_MIN || change > INT32_MAX) return 0;
    const auto difference = static_cast<int32_t>(change);
    // Checked before recording, so that a change refused here adds no undo entry.
    if (!edgesCanMove(doc->columnRecords, column, difference, &ColumnRecord::rightEdge)) return 0;
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(column);
        // The entry holds the change, not the old width: going from 80 to 120 stores 40. The entry
        // of setLineHeight holds the old height instead, so the two payloads must not be read
        // alike.
        w.putInt32(difference);
        if (!recordUndoEntry(doc, tableundo::columnWidth, w.bytes.data(), w.size())) return 0;
    }
    for (int32_t k = column; k < doc->columnCount; ++k) doc->columnRecords[k].rightEdge += difference;
    if (redraw) redrawFrom(doc, TableArea::columnsFrom, 0, column);
    return 1;
}

void setLineHeight(TableDocument* doc, int32_t line, int32_t height, int16_t redraw) {
    if (line < 0 || line >= doc->lineCount || height < 0) return;
    const int64_t change = int64_t(height) - lineHeight(doc, line);
    if (change == 0 || change < INT32_MIN || change > INT32_MAX) return;
    const auto difference = static_cast<int32_t>(change);
    if (!edgesCanMove(doc->lineRecords, line, difference, &LineRecord::bottomEdge)) return;
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(line);
        w.putInt32(lineHeight(doc, line));
        if (!recordUndoEntry(doc, tableundo::lineHeight, w.bytes.data(), w.size())) return;
    }
    for (int32_t k = line; k < doc->lineCount; ++k) doc->lineRecords[k].bottomEdge += difference;
    if (redraw) redrawFrom(doc, TableArea::linesFrom, line, 0);
}

int16_t setColumnEdge(TableDocument* doc, int32_t column, int32_t edge) {
    if (column < 0 || column >= doc->columnCount) return 0;
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(column);
        w.putInt32(doc->columnRecords[column].rightEdge);
        if (!recordUndoEntry(doc, tableundo::columnEdge, w.bytes.data(), w.size())) return 0;
    }
    // Only this edge moves and later columns stay where they are, unlike in setColumnWidth: with
    // edges 80 and 160, setting the first to 100 gives widths 100 and 60.
    doc->columnRecords[column].rightEdge = edge;
    return 1;
}

int32_t tallestCellHeight(const TableDocument* doc, int32_t line) {
    int32_t tallest = doc->defaultLineHeight - 4; // what an empty cell measures
    if (line < 0 || line >= doc->lineCount) return tallest;
    for (const CellColumn& column : doc->cells) {
        const char* text = cellTextAt(column, line);
        if (!text) continue;
        int32_t w = 0, h = 0;
        measureCellText(doc, text, &w, &h);
        tallest = std::max(tallest, h);
    }
    return tallest;
}

void normalizeColumnEdges(TableDocument* doc) {
    // Edges stop at 2^31 - 1: columns beyond that point get no width.
    int32_t oldLeft = 0;
    int64_t left = 0;
    for (int32_t k = 0; k < doc->columnCount; ++k) {
        // Read before it is overwritten, because each width is the distance of two old edges. Old
        // edges 80, 80, 200 with a default width of 60 give widths 80, 60, 120 and new edges 80,
        // 140, 260.
        const int32_t oldRight = doc->columnRecords[k].rightEdge;
        int32_t width = edgeDistance(oldLeft, oldRight);
        if (width <= 0) width = doc->defaultColumnWidth;
        oldLeft = oldRight;
        left = std::min<int64_t>(left + width, INT32_MAX);
        doc->columnRecords[k].rightEdge = static_cast<int32_t>(left);
    }
}

void fitLineHeights(TableDocument* doc) {
    // The tallest text of every line in one pass over the filled cells, so
    // that a large sparse table costs its cells, not lines x columns.
    std::vector<int32_t> tallest(static_cast<size_t>(doc->lineCount), doc->defaultLineHeight - 4);
    for (const CellColumn& column : doc->cells) {
        int32_t line = 0;
        // The search sets `line` to the filled cell it found, and the increment steps past it. The
        // bound keeps the index inside `tallest`.
        for (const char* text = nextFilledCell(column, &line); text && line < doc->lineCount;
             ++line, text = nextFilledCell(column, &line)) {
            int32_t w = 0, h = 0;
            measureCellText(doc, text, &w, &h);
            tallest[static_cast<size_t>(line)] = std::max(tallest[static_cast<size_t>(line)], h);
        }
    }
    int32_t oldTop = 0;
    int64_t top = 0;
    for (int32_t k = 0; k < doc->lineCount; ++k) {
        const int32_t oldBottom = doc->lineRecords[k].bottomEdge;
        int32_t height = edgeDistance(oldTop, oldBottom);
        oldTop = oldBottom;
        if (height <= doc->minLineHeight) height = doc->defaultLineHeight;
        // The text only limits the height, it never raises it. With a default of 20 the limit
        // starts at 16 + 4, so an old height of 50 becomes 20 over short text and 34 over text 30
        // high, while an old height of 24 stays 24 over that taller text.
        height = std::min(height, tallest[static_cast<size_t>(k)] + 4);
        top = std::min<int64_t>(top + height, INT32_MAX);
        doc->lineRecords[k].bottomEdge = static_cast<int32_t>(top);
    }
}

void sizeTableToCells(TableDocument* doc) {
    // -1 marks a line without filled cells, which keeps its old height below; a measured height of
    // 0 still counts as filled.
    std::vector<int32_t> tallest(static_cast<size_t>(doc->lineCount), -1);
    // Widths and heights come from the old edges, which the loops replace.
    int64_t edge = 0, oldEdge = 0;
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        const CellColumn& cells = doc->cells[c];
        int32_t widest = -1;
        int32_t line = 0;
        for (const char* text = nextFilledCell(cells, &line); text && line < doc->lineCount;
             ++line, text = nextFilledCell(cells, &line)) {
            int32_t w = 0, h = 0;
            measureCellText(doc, text, &w, &h);
            widest = std::max(widest, w);
            tallest[static_cast<size_t>(line)] = std::max(tallest[static_cast<size_t>(line)], h);
        }
        int64_t width = std::max<int64_t>(int64_t(doc->columnRecords[c].rightEdge) - oldEdge, 0);
        oldEdge = doc->columnRecords[c].rightEdge;
        // A column is widened but not narrowed: an old width of 60 becomes 75 for a widest text of
        // 70 and stays 60 for one of 40, given a minimum of 20. A column without filled cells
        // keeps its width.
        if (widest >= 0) width = std::max<int64_t>(width, std::max<int64_t>(int64_t(widest) + 5, doc->minColumnWidth));
        edge = std::min<int64_t>(edge + width, INT32_MAX);
        doc->columnRecords[c].rightEdge = static_cast<int32_t>(edge);
    }
    edge = oldEdge = 0;
    for (int32_t l = 0; l < doc->lineCount; ++l) {
        int64_t height = std::max<int64_t>(int64_t(doc->lineRecords[l].bottomEdge) - oldEdge, 0);
        oldEdge = doc->lineRecords[l].bottomEdge;
        // Unlike a width, the height of a filled line may also shrink: an old height of 40 over
        // text 16 high becomes 20 when the minimum is 10.
        if (tallest[static_cast<size_t>(l)] >= 0)
            height = std::max<int64_t>(int64_t(tallest[static_cast<size_t>(l)]) + 4, doc->minLineHeight);
        edge = std::min<int64_t>(edge + height, INT32_MAX);
        doc->lineRecords[l].bottomEdge = static_cast<int32_t>(edge);
    }
}
