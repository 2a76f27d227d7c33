// Undo records of cells, cell blocks, column edges and line flags, and their
// replay.
#include "table/tablerecorders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/undobytes.h"

namespace {

// Entries of a bulk record hold about this many filled cells or flags.
constexpr size_t kCellsPerEntry = 1000;
constexpr int32_t kFlagsPerEntry = 4096;

// A filled cell, whose text is read when it is written: a number cell's
// text is made on reading and lasts only for a few more such reads.
struct FilledCell {
    int32_t line, column;
};

// One block entry: its rectangle and the texts of its filled cells.
int16_t appendBlock(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2,
                    const FilledCell* cells, size_t count) {
    UndoBytesWriter w;
    w.putInt32(line1);
    w.putInt32(column1);
    w.putInt32(line2 - line1 + 1);
    w.putInt32(column2 - column1 + 1);
    w.putInt32(static_cast<int32_t>(count));
    for (size_t k = 0; k < count; ++k) {
        w.putInt32(cells[k].line);
        w.putInt32(cells[k].column);
        w.putText(cellTextAt(doc->cells[static_cast<size_t>(cells[k].column)], cells[k].line));
    }
    return recordUndoEntry(doc, tableundo::cellBlock, w.bytes.data(), w.size());
}

// The filled cells of a column from line1 to line2.
void collectColumn(const TableDocument* doc, int32_t column, int32_t line1, int32_t line2,
                   std::vector<FilledCell>* out) {
    if (column < 0 || column >= doc->columnCount) return;
    const CellColumn& cells = doc->cells[column];
    int32_t line = line1;
    for (const char* text = nextFilledCell(cells, &line); text && line <= line2;
         ++line, text = nextFilledCell(cells, &line))
        out->push_back({line, column});
}

// Records a rectangle in block entries of about kCellsPerEntry filled cells:
// neighbouring columns share an entry while their cells fit, a column with
// more is split into runs of lines. The work follows the columns and the
// filled cells, never lines x columns, so a large sparse table stays cheap.
int16_t recordBlocks(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    std::vector<FilledCell> group, own;
    int32_t groupStart = column1;
    // Columns beyond the table hold nothing: the walk ends at its last one
    // (and never steps past the largest index).
    const int32_t lastColumn = std::min(column2, doc->columnCount - 1);
    for (int32_t column = column1; column <= lastColumn; ++column) {
        own.clear();
        collectColumn(doc, column, line1, line2, &own);
        if (group.size() + own.size() > kCellsPerEntry && column > groupStart) {
            if (!appendBlock(doc, line1, groupStart, line2, column - 1, group.data(), group.size())) return 0;
            group.clear();
            groupStart = column;
        }
        if (own.size() <= kCellsPerEntry) {
            group.insert(group.end(), own.begin(), own.end());
            continue;
        }
        size_t k = 0;
        int32_t from = line1;
        for (; own.size() - k > kCellsPerEntry; k += kCellsPerEntry) {
            const int32_t to = own[k + kCellsPerEntry].line - 1;
            if (!appendBlock(doc, from, column, to, column, own.data() + k, kCellsPerEntry)) return 0;
            from = to + 1;
        }
        if (!appendBlock(doc, from, column, line2, column, own.data() + k, own.size() - k)) return 0;
        groupStart = column + 1;
    }
    if (groupStart <= column2 && !appendBlock(doc, line1, groupStart, line2, column2, group.data(), group.size()))
        return 0;
    return 1;
}

} // namespace

int16_t recordCellUndo(TableDocument* doc, int32_t line, int32_t column) {
    if (!isRecordingUndo(doc)) return 1;
    const char* old = getCellText(doc, line, column);
    const int32_t length = static_cast<int32_t>(std::strlen(old));
    UndoBytesWriter w;
    w.putInt32(line);
    w.putInt32(column);
    w.putInt32(length);
    w.putBytes(old, static_cast<size_t>(length));
    return recordUndoEntry(doc, tableundo::cellText, w.bytes.data(), w.size());
}

int16_t recordCellBlock(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    if (!isRecordingUndo(doc)) return 1;
    // No cell lies beyond the limits of a table: the rectangle ends there,
    // which also keeps its sizes within 32 bits.
    const int32_t firstLine = std::max(std::min(line1, line2), 0);
    const int32_t firstColumn = std::max(std::min(column1, column2), 0);
    const int32_t lastLine = std::min(std::max(line1, line2), kMaxTableLines - 1);
    const int32_t lastColumn = std::min(std::max(column1, column2), kMaxTableColumns - 1);
    if (firstLine > lastLine || firstColumn > lastColumn) return 1;
    try {
        return recordBlocks(doc, firstLine, firstColumn, lastLine, lastColumn);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int16_t recordColumnEdges(TableDocument* doc, int32_t first, int32_t last) {
    if (!isRecordingUndo(doc)) return 1;
    first = std::max(first, 0);
    last = std::min(last, doc->columnCount - 1);
    UndoBytesWriter w;
    w.putInt32(first);
    w.putInt32(std::max(last - first + 1, 0));
    for (int32_t column = first; column <= last; ++column) w.putInt32(doc->columnRecords[column].rightEdge);
    return recordUndoEntry(doc, tableundo::columnEdges, w.bytes.data(), w.size());
}

int16_t recordLineFlags(TableDocument* doc, int32_t first, int32_t last) {
    if (!isRecordingUndo(doc)) return 1;
    first = std::max(first, 0);
    last = std::min(last, doc->lineCount - 1);
    UndoBytesWriter w;
    w.putInt32(first);
    w.putInt32(std::max(last - first + 1, 0));
    for (int32_t line = first; line <= last; ++line) w.putInt16(doc->lineRecords[line].chosen);
    return recordUndoEntry(doc, tableundo::lineFlags, w.bytes.data(), w.size());
}

int16_t recordCellRange(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    if (!isRecordingUndo(doc)) return 1;
    const int32_t firstLine = std::max(std::min(line1, line2), 0);
    const int32_t lastLine = std::max(line1, line2);
    const int32_t firstColumn = std::max(std::min(column1, column2), 0);
    const int32_t lastColumn = std::max(column1, column2);
    // A range beyond the table grows it: the size before goes first, so that
    // an undo sizes the table back once the cells are back.
    // (A range beyond the limits is refused by the growth with nothing recorded.)
    const bool grows = lastLine >= doc->lineCount || lastColumn >= doc->columnCount;
    if (grows && lastLine < kMaxTableLines && lastColumn < kMaxTableColumns && !recordTableSize(doc)) return 0;
    if (!growTableToHold(doc, lastLine, lastColumn)) return 0;
    if (firstLine != 0) {
        // The column edges and the column names, which automatic naming may fill.
        if (!recordColumnEdges(doc, firstColumn, doc->columnCount - 1)) return 0;
        if (!recordCellBlock(doc, 0, firstColumn, 0, lastColumn)) return 0;
    }
    if (firstColumn != 0 && !recordCellBlock(doc, firstLine, 0, lastLine, 0)) return 0; // the line names
    for (int32_t first = firstLine; first <= lastLine; first += kFlagsPerEntry)
        if (!recordLineFlags(doc, first, std::min(first + kFlagsPerEntry - 1, lastLine))) return 0;
    return recordCellBlock(doc, firstLine, firstColumn, lastLine, lastColumn);
}

int16_t recordTableSize(TableDocument* doc) {
    if (!isRecordingUndo(doc)) return 1;
    UndoBytesWriter w;
    w.putInt32(doc->lineCount);
    w.putInt32(doc->columnCount);
    return recordUndoEntry(doc, tableundo::tableSize, w.bytes.data(), w.size());
}

int16_t recordRedrawAll(TableDocument* doc) { return recordUndoEntry(doc, tableundo::redrawAll, nullptr, 0); }

int16_t restoreCellBlock(TableDocument* doc, const TableUndoEntry* entry) {
    UndoBytesReader r(entry->data, entry->size);
    int32_t line1, column1, lines, columns, count;
    if (!r.getInt32(&line1) || !r.getInt32(&column1) || !r.getInt32(&lines) || !r.getInt32(&columns) ||
        !r.getInt32(&count))
        return 0;
    if (lines <= 0 || columns <= 0) return 1;
    if (int64_t(line1) + lines > kMaxTableLines || int64_t(column1) + columns > kMaxTableColumns) return 0;
    const int32_t line2 = line1 + lines - 1, column2 = column1 + columns - 1;
    if (!recordCellRange(doc, line1, column1, line2, column2)) return 0;
    try {
        // Empty what the rectangle holds now, then put the recorded texts back.
        std::vector<FilledCell> now;
        for (int32_t column = column1; column <= column2; ++column) {
            now.clear();
            collectColumn(doc, column, line1, line2, &now);
            for (const FilledCell& cell : now) putCellText(doc, cell.line, cell.column, nullptr, 0);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int32_t k = 0; k < count; ++k) {
        int32_t line, column, length;
        const char* text;
        if (!r.getInt32(&line) || !r.getInt32(&column) || !r.getText(&text, &length)) return 0;
        if (!putCellText(doc, line, column, text, length) && length > 0) return 0;
    }
    return 1;
}

int16_t restoreColumnEdges(TableDocument* doc, const TableUndoEntry* entry) {
    UndoBytesReader r(entry->data, entry->size);
    int32_t first, count, edge;
    if (!r.getInt32(&first) || !r.getInt32(&count)) return 0;
    // The edges now first, so that the replay can be replayed back.
    const int64_t last = std::min<int64_t>(int64_t{first} + count - 1, INT32_MAX);
    if (count > 0 && !recordColumnEdges(doc, first, static_cast<int32_t>(last))) return 0;
    for (int32_t k = 0; k < count && r.getInt32(&edge); ++k) {
        const int64_t column = int64_t(first) + k;
        if (column >= 0 && column < doc->columnCount) doc->columnRecords[size_t(column)].rightEdge = edge;
    }
    return 1;
}

int16_t restoreLineFlags(TableDocument* doc, const TableUndoEntry* entry) {
    UndoBytesReader r(entry->data, entry->size);
    int32_t first, count;
    int16_t chosen;
    if (!r.getInt32(&first) || !r.getInt32(&count)) return 0;
    for (int32_t k = 0; k < count && r.getInt16(&chosen); ++k) {
        const int64_t line = int64_t(first) + k;
        if (line >= 0 && line < doc->lineCount) doc->lineRecords[size_t(line)].chosen = chosen;
    }
    return 1;
}

int16_t restoreTableSize(TableDocument* doc, const TableUndoEntry* entry) {
    UndoBytesReader r(entry->data, entry->size);
    int32_t lines, columns;
    if (!r.getInt32(&lines) || !r.getInt32(&columns)) return 0;
    if (lines < 0 || columns < 0 || lines > kMaxTableLines || columns > kMaxTableColumns) return 0;
    // The size first, then what the smaller size drops: the inverse step
    // puts the cells back (growing the table) before it sizes the table.
    if (!recordTableSize(doc)) return 0;
    if (lines < doc->lineCount && doc->columnCount > 0 &&
        !recordCellBlock(doc, lines, 0, doc->lineCount - 1, doc->columnCount - 1))
        return 0;
    if (columns < doc->columnCount && lines > 0 && doc->lineCount > 0 &&
        !recordCellBlock(doc, 0, columns, std::min(lines, doc->lineCount) - 1, doc->columnCount - 1))
        return 0;
    return resizeTableWindow(doc, lines, columns);
}
