// Undo records of cells, cell blocks, column edges and line flags, and their
// replay.
#include "table/tablerecorders.h"

#include <algorithm>
#include <cstring>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablehost.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

int16_t recordCellUndo(QplWindow* window, int32_t line, int32_t column) {
    TableDocument* doc = tableDocumentOf(window);
    if (!isRecordingUndo(doc)) return 1;
    const char* old = readCellText(doc, line, column);
    const int32_t length = static_cast<int32_t>(std::strlen(old));
    UndoBytesWriter w;
    w.putInt32(line);
    w.putInt32(column);
    w.putInt32(length);
    w.putBytes(old, static_cast<size_t>(length));
    return recordUndoEntry(doc, tableundo::cellText, w.bytes.data(), w.size());
}

int16_t recordCellBlock(QplWindow* window, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    TableDocument* doc = tableDocumentOf(window);
    if (!isRecordingUndo(doc)) return 1;
    UndoBytesWriter w;
    w.putInt32(line1);
    w.putInt32(column1);
    w.putInt32(line2 - line1 + 1);
    w.putInt32(column2 - column1 + 1);
    for (int32_t line = line1; line <= line2; ++line)
        for (int32_t column = column1; column <= column2; ++column) w.putText(readCellText(doc, line, column));
    return recordUndoEntry(doc, tableundo::cellBlock, w.bytes.data(), w.size());
}

int16_t recordColumnEdges(QplWindow* window, int32_t first, int32_t last) {
    TableDocument* doc = tableDocumentOf(window);
    if (!isRecordingUndo(doc)) return 1;
    first = std::max(first, 0);
    last = std::min(last, doc->columnCount - 1);
    UndoBytesWriter w;
    w.putInt32(first);
    w.putInt32(std::max(last - first + 1, 0));
    for (int32_t column = first; column <= last; ++column) w.putInt32(doc->columnRecords[column].rightEdge);
    return recordUndoEntry(doc, tableundo::columnEdges, w.bytes.data(), w.size());
}

int16_t recordLineFlags(QplWindow* window, int32_t first, int32_t last) {
    TableDocument* doc = tableDocumentOf(window);
    if (!isRecordingUndo(doc)) return 1;
    first = std::max(first, 0);
    last = std::min(last, doc->lineCount - 1);
    UndoBytesWriter w;
    w.putInt32(first);
    w.putInt32(std::max(last - first + 1, 0));
    for (int32_t line = first; line <= last; ++line) w.putInt16(doc->lineRecords[line].chosen);
    return recordUndoEntry(doc, tableundo::lineFlags, w.bytes.data(), w.size());
}

int16_t recordCellRange(QplWindow* window, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    TableDocument* doc = tableDocumentOf(window);
    if (!isRecordingUndo(doc)) return 1;
    const int32_t firstLine = std::max(std::min(line1, line2), 0);
    const int32_t lastLine = std::max(line1, line2);
    const int32_t firstColumn = std::max(std::min(column1, column2), 0);
    const int32_t lastColumn = std::max(column1, column2);
    if (!resizeTable(doc, std::max(doc->lineCount, lastLine + 1), std::max(doc->columnCount, lastColumn + 1)))
        return 0;
    const int32_t linesPerEntry = std::max(1000 / (lastColumn - firstColumn + 1), 1);
    if (firstLine != 0) {
        if (!recordColumnEdges(window, firstColumn, doc->columnCount - 1)) return 0;
        if (!recordCellBlock(window, 0, firstColumn, 0, lastColumn)) return 0;
    }
    for (int32_t first = firstLine; first <= lastLine; first += linesPerEntry) {
        const int32_t last = std::min(first + linesPerEntry - 1, lastLine);
        if (firstColumn != 0 && !recordCellBlock(window, first, 0, last, 0)) return 0;
        if (!recordLineFlags(window, first, last)) return 0;
        if (!recordCellBlock(window, first, firstColumn, last, lastColumn)) return 0;
    }
    return 1;
}

int16_t recordRedrawAll(QplWindow* window) {
    return recordUndoEntry(tableDocumentOf(window), tableundo::redrawAll, nullptr, 0);
}

int16_t restoreCellBlock(QplWindow* window, const TableUndoEntry* entry) {
    TableDocument* doc = tableDocumentOf(window);
    UndoBytesReader r(entry->data, entry->size);
    int32_t line1, column1, lines, columns;
    if (!r.getInt32(&line1) || !r.getInt32(&column1) || !r.getInt32(&lines) || !r.getInt32(&columns)) return 0;
    if (lines <= 0 || columns <= 0) return 1;
    if (!recordCellRange(window, line1, column1, line1 + lines - 1, column1 + columns - 1)) return 0;
    for (int32_t line = line1; line < line1 + lines; ++line) {
        for (int32_t column = column1; column < column1 + columns; ++column) {
            const char* text;
            int32_t length;
            if (!r.getText(&text, &length)) return 0;
            if (!putCellText(doc, line, column, text, length) && length > 0) return 0;
        }
    }
    return 1;
}

int16_t restoreColumnEdges(QplWindow* window, const TableUndoEntry* entry) {
    TableDocument* doc = tableDocumentOf(window);
    UndoBytesReader r(entry->data, entry->size);
    int32_t first, count, edge;
    if (!r.getInt32(&first) || !r.getInt32(&count)) return 0;
    for (int32_t k = 0; k < count && r.getInt32(&edge); ++k)
        if (first + k >= 0 && first + k < doc->columnCount) doc->columnRecords[first + k].rightEdge = edge;
    return 1;
}

int16_t restoreLineFlags(QplWindow* window, const TableUndoEntry* entry) {
    TableDocument* doc = tableDocumentOf(window);
    UndoBytesReader r(entry->data, entry->size);
    int32_t first, count;
    int16_t chosen;
    if (!r.getInt32(&first) || !r.getInt32(&count)) return 0;
    for (int32_t k = 0; k < count && r.getInt16(&chosen); ++k)
        if (first + k >= 0 && first + k < doc->lineCount) doc->lineRecords[first + k].chosen = chosen;
    return 1;
}
