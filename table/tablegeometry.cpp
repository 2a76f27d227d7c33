// Column widths, line heights and their cumulative edges.
#include "table/tablegeometry.h"

#include <algorithm>
#include <vector>

#include "table/cellmeasure.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

namespace {
void redrawFrom(TableDocument* doc, TableArea area, int32_t line, int32_t column) {
    Rect rect;
    if (!tableAreaRect(doc, area, line, column, &rect)) invalidateTableArea(doc, nullptr);
    else if (rect.w > 0 && rect.h > 0) invalidateTableArea(doc, &rect);
    requestScrollRangeUpdate(doc);
}
} // namespace

int32_t columnWidth(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= doc->columnCount) return 0;
    return doc->columnRecords[column].rightEdge - (column == 0 ? 0 : doc->columnRecords[column - 1].rightEdge);
}

int32_t lineHeight(const TableDocument* doc, int32_t line) {
    if (line < 0 || line >= doc->lineCount) return 0;
    return doc->lineRecords[line].bottomEdge - (line == 0 ? 0 : doc->lineRecords[line - 1].bottomEdge);
}

int16_t setColumnWidth(TableDocument* doc, int32_t column, int32_t width, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount) return 0;
    const int32_t difference = width - columnWidth(doc, column);
    if (difference == 0) return 1;
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(column);
        w.putInt32(difference);
        if (!recordUndoEntry(doc, tableundo::columnWidth, w.bytes.data(), w.size())) return 0;
    }
    for (int32_t k = column; k < doc->columnCount; ++k) doc->columnRecords[k].rightEdge += difference;
    if (redraw) redrawFrom(doc, TableArea::columnsFrom, 0, column);
    return 1;
}

void setLineHeight(TableDocument* doc, int32_t line, int32_t height, int16_t redraw) {
    if (line < 0 || line >= doc->lineCount) return;
    const int32_t difference = height - lineHeight(doc, line);
    if (difference == 0) return;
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
    int32_t oldLeft = 0, left = 0;
    for (int32_t k = 0; k < doc->columnCount; ++k) {
        const int32_t oldRight = doc->columnRecords[k].rightEdge;
        int32_t width = oldRight - oldLeft;
        if (width <= 0) width = doc->defaultColumnWidth;
        oldLeft = oldRight;
        left += width;
        doc->columnRecords[k].rightEdge = left;
    }
}

void fitLineHeights(TableDocument* doc) {
    // The tallest text of every line in one pass over the filled cells, so
    // that a large sparse table costs its cells, not lines x columns.
    std::vector<int32_t> tallest(static_cast<size_t>(doc->lineCount), doc->defaultLineHeight - 4);
    for (const CellColumn& column : doc->cells) {
        int32_t line = 0;
        for (const char* text = nextFilledCell(column, &line); text && line < doc->lineCount;
             ++line, text = nextFilledCell(column, &line)) {
            int32_t w = 0, h = 0;
            measureCellText(doc, text, &w, &h);
            tallest[static_cast<size_t>(line)] = std::max(tallest[static_cast<size_t>(line)], h);
        }
    }
    int32_t oldTop = 0, top = 0;
    for (int32_t k = 0; k < doc->lineCount; ++k) {
        const int32_t oldBottom = doc->lineRecords[k].bottomEdge;
        int32_t height = oldBottom - oldTop;
        oldTop = oldBottom;
        if (height <= doc->minLineHeight) height = doc->defaultLineHeight;
        height = std::min(height, tallest[static_cast<size_t>(k)] + 4);
        top += height;
        doc->lineRecords[k].bottomEdge = top;
    }
}
