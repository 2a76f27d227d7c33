// Chosen flags of lines and selection queries.
#include "table/tablelines.h"

#include <algorithm>
#include <cstdint>

#include "framework/base/rect.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/undobytes.h"

// Keeps the chosen flag in each line's record and answers questions about the cell range between
// the two selection corners. Both setters record the old flags before they write, so a failed
// record leaves the flags it covers unchanged. The setter for one line opens no table edit itself,
// while the one for a range wraps its work in one edit and redraws afterwards. The selection
// corners may lie in either order, so the queries compare against their minimum and maximum.
int16_t isLineChosen(const TableDocument* doc, int32_t line) {
    return line >= 0 && line < doc->lineCount ? doc->lineRecords[line].chosen : 0;
}

int16_t lineChosenFlag(const TableDocument* doc, int32_t line) { return doc->lineRecords[line].chosen; }

int16_t setLineChosen(TableDocument* doc, int32_t line, int16_t value) {
    // This comes before the bounds test, so -1 answers 1 even for a line outside the table.
    if (value == -1) return 1;
    if (line < 0 || line >= doc->lineCount) return 0;
    // The entry holds the line, then its old flag as stored, not reduced to 0 or 1.
    if (isRecordingUndo(doc)) {
        UndoBytesWriter w;
        w.putInt32(line);
        w.putInt16(doc->lineRecords[line].chosen);
        if (!recordUndoEntry(doc, tableundo::lineChosen, w.bytes.data(), w.size())) return 0;
    }
    doc->lineRecords[line].chosen = value;
    return 1;
}

int16_t chooseLine(TableDocument* doc, int32_t line) { return setLineChosen(doc, line, 1); }

namespace {
// Flags recorded per undo entry: a million lines take a few hundred entries.
constexpr int32_t kFlagsPerRecord = 4096;

// The lines from a to b in either order, cut to the table.
void lineRange(const TableDocument* doc, int32_t a, int32_t b, int32_t* first, int32_t* last) {
    *first = std::max(std::min(a, b), 0);
    *last = std::min(std::max(a, b), doc->lineCount - 1);
}
} // namespace

int16_t setLinesChosen(TableDocument* doc, int32_t first, int32_t last, int16_t chosen) {
    const int16_t value = chosen ? 1 : 0;
    // The arguments go in by value as well as by address, so the swap still sees both old ends.
    lineRange(doc, first, last, &first, &last);
    beginTableEdit(doc);
    int16_t ok = 1;
    bool changed = false;
    for (int32_t from = first; ok && from <= last; from += kFlagsPerRecord) {
        const int32_t to = std::min(last, from + kFlagsPerRecord - 1);
        int32_t line = from;
        while (line <= to && doc->lineRecords[line].chosen == value) ++line;
        // A run whose flags all match already costs no undo entry.
        if (line > to) continue;
        // The whole run is recorded, though writing starts at the first line that differs.
        ok = recordLineFlags(doc, from, to);
        for (; ok && line <= to; ++line) doc->lineRecords[line].chosen = value;
        changed = changed || ok;
    }
    endTableEdit(doc, value ? ids::table::chooseLines : ids::table::unchooseLines);
    if (changed) {
        doc->flags |= tableflag::modified;
        Rect r;
        invalidateTableArea(doc, tableAreaRect(doc, TableArea::linesFrom, first, 0, &r) ? &r : nullptr);
    }
    return ok;
}

int16_t hasLineChosenAs(const TableDocument* doc, int32_t first, int32_t last, int16_t chosen) {
    // A range wholly outside the table comes out with first above last, so the loop does not run
    // and the answer is 0.
    lineRange(doc, first, last, &first, &last);
    const int16_t value = chosen ? 1 : 0;
    for (int32_t line = first; line <= last; ++line)
        if ((doc->lineRecords[line].chosen ? 1 : 0) == value) return 1;
    return 0;
}

int16_t isColumnSelected(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= doc->columnCount) return 0;
    return column >= std::min(doc->selColumn1, doc->selColumn2) && column <= std::max(doc->selColumn1, doc->selColumn2);
}

int16_t isLineSelected(const TableDocument* doc, int32_t line) {
    if (line < 0 || line >= doc->lineCount) return 0;
    return line >= std::min(doc->selLine1, doc->selLine2) && line <= std::max(doc->selLine1, doc->selLine2);
}

int16_t isDefinedColumnSelected(const TableDocument* doc, int32_t column) {
    // The selection test also checks the bounds, so it must come before the record is indexed.
    return isColumnSelected(doc, column) && doc->columnRecords[column].roleKind != 0;
}

int16_t isChosenLineSelected(const TableDocument* doc, int32_t line) {
    return isLineSelected(doc, line) && doc->lineRecords[line].chosen;
}

namespace {
// The number of indexes from one corner to the other, both included; at most
// 2^31 - 1 however far apart the corners lie.
int32_t cornerSpan(int32_t a, int32_t b) {
    // The subtraction is done in 64 bits because far corners could overflow 32; corners 7 and 3
    // give 5.
    const int64_t span = (a > b ? int64_t(a) - b : int64_t(b) - a) + 1;
    return static_cast<int32_t>(std::min<int64_t>(span, INT32_MAX));
}
} // namespace

int32_t selectedLineCount(const TableDocument* doc) { return cornerSpan(doc->selLine1, doc->selLine2); }

int32_t selectedColumnCount(const TableDocument* doc) { return cornerSpan(doc->selColumn1, doc->selColumn2); }
