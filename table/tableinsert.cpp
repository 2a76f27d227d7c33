// Inserting and deleting lines and columns.
#include "table/tableinsert.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/formulareferences.h"
#include "table/recordingpause.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

// An inclusive range of line or column numbers. It is empty when `last` is below `first`, which
// the callers test before they record or move cells.
struct Span {
    int32_t first, last;
};

Span selectedLines(const TableDocument* doc) {
    // The corners may come in either order: 7 and 3 give 3..7. Only the start is limited here, not
    // the end; deleteLines cuts the end to the table, while insertLines takes its count from the
    // full span.
    return {std::max(std::min(doc->selLine1, doc->selLine2), 0), std::max(doc->selLine1, doc->selLine2)};
}

Span selectedColumns(const TableDocument* doc) {
    return {std::max(std::min(doc->selColumn1, doc->selColumn2), 0), std::max(doc->selColumn1, doc->selColumn2)};
}

// The columns whose cells move: the selected ones, or all.
Span affectedColumns(const TableDocument* doc, int16_t selectedColumnsOnly) {
    if (!selectedColumnsOnly) return {0, doc->columnCount - 1};
    Span s = selectedColumns(doc);
    // A selection wholly right of the table becomes an empty span: columns 5..8 of a table with 4
    // columns give 5..3.
    s.last = std::min(s.last, doc->columnCount - 1);
    return s;
}

// Moves lines first..last of the columns to `to`; false after the alert.
bool moveLines(TableDocument* doc, Span columns, int32_t first, int32_t last, int32_t to) {
    try {
        // The columns are moved one after another, so running out of memory can leave the earlier
        // ones already moved. Both callers therefore record the whole cell range before they come
        // here.
        for (int32_t c = columns.first; c <= columns.last; ++c) moveCellLines(doc->cells[c], first, last, to);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return false;
    }
    return true;
}

// The selection shrinks to its first corner; the window is redrawn.
void showFirstCorner(TableDocument* doc) {
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
    invalidateTableArea(doc, nullptr);
}

// Records the records of columns first..last for undo (each set to itself).
bool recordColumnRecords(TableDocument* doc, int32_t first, int32_t last) {
    for (int32_t c = std::max(first, 0); c <= last && c < doc->columnCount; ++c) {
        const ColumnRecord record = doc->columnRecords[c];
        // Storing the same record changes nothing in the table but makes the setter record it.
        // This has to happen before the records are altered and outside a RecordingPause.
        if (!setColumnRecord(doc, c, record)) return false;
    }
    return true;
}

// The formula columns outside the deleted ones that refer to one of them,
// by their numbers after the deletion, as "3, 7, 12".
std::string columnsReferring(const TableDocument* doc, int32_t first, int32_t last) {
    constexpr int kMaxNamed = 20;
    std::string list;
    int named = 0;
    const int32_t n = last - first + 1;
    for (int32_t c = 1; c < doc->columnCount; ++c) {
        if (c >= first && c <= last) continue;
        const std::string& formula = doc->columnRecords[c].formula;
        if (formula.empty() || !formulaRefersToColumns(formula, first, last)) continue;
        // The list is cut at the twenty-first match, so exactly twenty columns are named without
        // trailing dots.
        if (named == kMaxNamed) {
            list += ", ...";
            break;
        }
        if (!list.empty()) list += ", ";
        // With columns 2..4 deleted n is 3, so column 6 is named as 3 while column 1 keeps its
        // number.
        list += std::to_string(c > last ? c - n : c);
        ++named;
    }
    return list;
}

} // namespace

int16_t insertLines(TableDocument* doc, int16_t selectedColumnsOnly) {
    const Span lines = selectedLines(doc);
    if (lines.first >= doc->lineCount) return 0;
    const int32_t n = lines.last - lines.first + 1;
    doc->flags |= tableflag::modified;
    setTablePointer(1);
    // Added in 64 bits, so that a very large selection cannot wrap round and pass below the limit.
    if (int64_t{doc->lineCount} + n > kMaxTableLines) {
        alertMessage(ids::table::tableTooLarge);
        setTablePointer(0);
        return 0;
    }
    // The table grows at its bottom first, to make room for the lines that move down. This comes
    // before beginTableEdit, so the early returns leave no edit open.
    if (!resizeTableWindow(doc, doc->lineCount + n, doc->columnCount)) {
        setTablePointer(0);
        return 0;
    }
    const Span columns = affectedColumns(doc, selectedColumnsOnly);
    const int32_t end = doc->lineCount - 1;
    bool ok = true;
    beginTableEdit(doc);
    if (columns.last >= columns.first) {
        ok = recordCellRange(doc, lines.first, columns.first, end, columns.last) != 0;
        if (!ok) alertMessage(ids::graph::outOfMemory);
    }
    if (ok) {
        // The cells are already recorded as one block, so the moves run under the pause instead of
        // being recorded again. The pause ends with this block, before recordRedrawAll.
        RecordingPause pause(doc);
        ok = columns.last < columns.first || moveLines(doc, columns, lines.first, end - n, lines.first + n);
        if (ok && !selectedColumnsOnly) {
            // Runs from the bottom up, so that each mark is read before it is overwritten; the
            // other way round the first n marks would be repeated down the table.
            for (int32_t l = end; l >= lines.first + n; --l)
                doc->lineRecords[l].chosen = doc->lineRecords[l - n].chosen;
            for (int32_t l = lines.first; l <= lines.last; ++l) doc->lineRecords[l].chosen = 1;
        }
    }
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::insertion);
    showFirstCorner(doc);
    setTablePointer(0);
    return ok ? 1 : 0;
}

int16_t deleteLines(TableDocument* doc, int16_t selectedColumnsOnly) {
    const Span lines{selectedLines(doc).first, std::min(selectedLines(doc).last, doc->lineCount - 1)};
    if (lines.first > lines.last) return 0;
    const int32_t n = lines.last - lines.first + 1;
    const int32_t end = doc->lineCount - 1;
    const Span columns = affectedColumns(doc, selectedColumnsOnly);
    setTablePointer(1);
    beginTableEdit(doc);
    bool ok = columns.last < columns.first || recordCellRange(doc, lines.first, columns.first, end, columns.last);
    if (!ok) alertMessage(ids::graph::outOfMemory);
    if (ok) {
        RecordingPause pause(doc);
        if (columns.last >= columns.first) {
            // The lines below move up over the deleted ones; the last n are
            // emptied.
            ok = moveLines(doc, columns, lines.last + 1, end, lines.first);
            if (ok)
                for (int32_t c = columns.first; c <= columns.last; ++c)
                    clearCellLines(doc->cells[c], std::max(end - n + 1, lines.first), end);
        }
        if (ok && !selectedColumnsOnly) {
            // Marks move up here, so the loop runs from the top down, the reverse of insertLines,
            // for the same reason.
            for (int32_t l = std::max(lines.first, 1); l <= end - n; ++l)
                doc->lineRecords[l].chosen = doc->lineRecords[l + n].chosen;
            for (int32_t l = std::max(end - n + 1, 1); l <= end; ++l) doc->lineRecords[l].chosen = 1;
        }
    }
    recordRedrawAll(doc);
    doc->flags |= tableflag::modified;
    endTableEdit(doc, ids::table::macro);
    showFirstCorner(doc);
    setTablePointer(0);
    return ok ? 1 : 0;
}

int16_t insertColumn(TableDocument* doc) {
    const int32_t k = doc->selColumn1;
    if (k < 0 || k >= doc->columnCount) return 0;
    setTablePointer(1);
    beginTableEdit(doc);
    doc->flags |= tableflag::modified;
    bool ok = doc->columnCount < kMaxTableColumns && resizeTableWindow(doc, doc->lineCount, doc->columnCount + 1);
    if (!ok && doc->columnCount >= kMaxTableColumns) alertMessage(ids::table::tableTooLarge);
    const int32_t last = doc->columnCount - 1;
    if (ok) {
        // All column records are recorded, not only those from k on, because the shift of formula
        // references below can also change formulas left of k. The limit of 0 keeps the last line
        // from being negative in a table without lines.
        ok = recordCellRange(doc, 0, k, std::max(doc->lineCount - 1, 0), last) && recordColumnRecords(doc, 0, last);
        if (!ok) alertMessage(ids::graph::outOfMemory);
    }
    if (ok) {
        RecordingPause pause(doc);
        // The new, empty last column moves to k.
        std::rotate(doc->cells.begin() + k, doc->cells.begin() + last, doc->cells.end());
        // The new column takes the width of the one it pushes right. With edges 80, 200, 260 and k
        // = 1, w is 120 and the edges become 80, 200, 320, 380.
        const int32_t w = doc->columnRecords[k].rightEdge - (k == 0 ? 0 : doc->columnRecords[k - 1].rightEdge);
        for (int32_t c = last; c > k; --c) {
            doc->columnRecords[c] = doc->columnRecords[c - 1];
            doc->columnRecords[c].rightEdge += w;
        }
        // Slot k still holds the record of the column that moved right, so its role and formula
        // are cleared; its edge and the other fields stay as they are.
        ColumnRecord& own = doc->columnRecords[k];
        own.roleKind = 0;
        own.roleOrdinal = 0;
        own.roleFlags = 0;
        resetColumnFormula(doc, k);
        // Done once the records stand in their final places, so that the formulas that moved are
        // covered too.
        shiftFormulaReferences(doc, k, 1, 1);
    }
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::insertion);
    doc->flags |= tableflag::modified;
    showFirstCorner(doc);
    setTablePointer(0);
    return ok ? 1 : 0;
}

int16_t deleteColumns(TableDocument* doc) {
    const Span sel = selectedColumns(doc);
    const Span cols{sel.first, std::min(sel.last, doc->columnCount - 1)};
    if (cols.first > cols.last) return 0;
    const int32_t n = cols.last - cols.first + 1;
    const int32_t end = doc->columnCount - 1;
    setTablePointer(1);
    beginTableEdit(doc);
    const int32_t lastLine = std::max(doc->lineCount - 1, 0);
    bool ok = recordCellRange(doc, 0, cols.first, lastLine, end) && recordColumnRecords(doc, 0, end);
    if (!ok) alertMessage(ids::graph::outOfMemory);
    std::string referring;
    // Collected while the formulas still use the old column numbers; the deletion below shifts
    // them. The message waits until the edit is closed.
    if (ok) referring = columnsReferring(doc, cols.first, cols.last);
    if (ok && cols.first == 0 && doc->columnCount == 1) {
        RecordingPause pause(doc);
        clearCells(doc->cells[0]);
        ColumnRecord& r = doc->columnRecords[0];
        r.roleKind = 0, r.roleOrdinal = 0, r.roleFlags = 0;
        resetColumnFormula(doc, 0);
    } else if (ok) {
        // The deleted roles leave their numbering (recorded field by field).
        ok = setColumnRoles(doc, cols.first, cols.last + 1, nullptr, 0, 0) != 0;
        if (!ok) alertMessage(ids::graph::outOfMemory);
    }
    if (ok && !(cols.first == 0 && doc->columnCount == 1)) {
        RecordingPause pause(doc);
        const int32_t left = cols.first == 0 ? 0 : doc->columnRecords[cols.first - 1].rightEdge;
        const int32_t width = doc->columnRecords[cols.last].rightEdge - left;
        for (int32_t c = cols.first; c <= cols.last; ++c) clearCells(doc->cells[c]);
        // The emptied columns are carried to the right end, where they serve as the blank ones, so
        // the column count stays the same. Deleting 1..2 of 5 gives the order 0, 3, 4, 1, 2.
        std::rotate(doc->cells.begin() + cols.first, doc->cells.begin() + cols.last + 1, doc->cells.end());
        for (int32_t j = cols.last + 1; j <= end; ++j) {
            ColumnRecord& to = doc->columnRecords[cols.first + (j - cols.last - 1)];
            to = doc->columnRecords[j];
            to.rightEdge -= width;
        }
        for (int32_t c = end - n + 1; c <= end; ++c) {
            ColumnRecord fresh;
            // Each edge builds on the one before it, so this runs left to right after the kept
            // records have moved. Edges 80, 160, 200, 300, 400 without columns 1..2 become 80,
            // 180, 280, and a default width of 60 adds 340 and 400.
            fresh.rightEdge = (c == 0 ? 0 : doc->columnRecords[c - 1].rightEdge) + doc->defaultColumnWidth;
            doc->columnRecords[c] = std::move(fresh);
        }
        shiftFormulaReferences(doc, cols.first, n, 0);
    }
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::macro);
    doc->flags |= tableflag::modified;
    showFirstCorner(doc);
    setTablePointer(0);
    if (!referring.empty()) showMessage(ids::table::deletedColumnReferenced, 1, referring.c_str());
    return ok ? 1 : 0;
}
