// Sorting table lines by a column: keys, comparators and the one reordering
// of every column.
#include "table/tablesort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/base/sorting.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

bool isEmptyKey(const TableSortKey* k) { return !k->text || k->text[0] == 0; }

// The rule for empty cells: -2 when neither is empty, else the answer.
int16_t compareEmpty(const TableSortKey* a, const TableSortKey* b) {
    const bool ea = isEmptyKey(a), eb = isEmptyKey(b);
    // Two empty keys tie, and a single empty one goes after the filled one; -2 lies outside the
    // comparators' results, so it can't be mistaken for an answer.
    if (ea && eb) return 0;
    if (ea) return 1;
    if (eb) return -1;
    return -2;
}

} // namespace

int16_t compareCellNumbers(const void* a, const void* b) {
    const auto* x = static_cast<const TableSortKey*>(a);
    const auto* y = static_cast<const TableSortKey*>(b);
    const int16_t empty = compareEmpty(x, y);
    if (empty != -2) return empty;
    return x->number < y->number ? -1 : x->number > y->number ? 1 : 0;
}

int16_t compareCellTexts(const void* a, const void* b) {
    const auto* x = static_cast<const TableSortKey*>(a);
    const auto* y = static_cast<const TableSortKey*>(b);
    const int16_t empty = compareEmpty(x, y);
    if (empty != -2) return empty;
    // Bytes are compared unsigned, so those above 127 come after ASCII; a text that is the start
    // of another comes first, as "ab" before "abc".
    const auto* p = reinterpret_cast<const unsigned char*>(x->text);
    const auto* q = reinterpret_cast<const unsigned char*>(y->text);
    while (*p && *p == *q) ++p, ++q;
    return *p < *q ? -1 : *p > *q ? 1 : 0;
}

// Swapping the arguments turns the rule for empty cells round too, so they come first in
// descending order.
int16_t compareCellNumbersDescending(const void* a, const void* b) { return compareCellNumbers(b, a); }

int16_t compareCellTextsDescending(const void* a, const void* b) { return compareCellTexts(b, a); }

int16_t sortTableLines(TableDocument* doc, int16_t ascending, int16_t byNumber, int32_t column) {
    if (doc->lineCount < 2 || column < 0 || column >= doc->columnCount) return 1;
    const int32_t used = usedLineCount(doc);
    const int32_t last = used > 0 ? used - 1 : doc->lineCount - 1;
    if (last < 2) return 1;
    try {
        std::vector<TableSortKey> keys(static_cast<size_t>(last));
        const CellColumn& cells = doc->cells[column];
        // The texts are copied: a number cell's text is made on reading and
        // lasts only for a few more such reads.
        std::vector<int64_t> at(static_cast<size_t>(last), -1);
        std::string texts;
        for (int32_t l = 1; l <= last; ++l)
            if (const char* text = cellTextAt(cells, l)) {
                // Offsets are kept rather than pointers, because appending may move the string's
                // buffer; the pointers are formed once all texts are in.
                at[static_cast<size_t>(l - 1)] = static_cast<int64_t>(texts.size());
                texts.append(text, std::strlen(text) + 1);
            }
        for (int32_t l = 1; l <= last; ++l) {
            const int64_t offset = at[static_cast<size_t>(l - 1)];
            keys[static_cast<size_t>(l - 1)] = {offset < 0 ? nullptr : texts.data() + offset, 0.0, l};
        }
        // An empty key keeps 0.0, which is not compared, since the comparator settles empty cells
        // first.
        if (byNumber)
            for (TableSortKey& k : keys)
                if (!isEmptyKey(&k)) k.number = numberFromText(k.text);
        const CompareItems compare = byNumber ? (ascending ? compareCellNumbers : compareCellNumbersDescending)
                                              : (ascending ? compareCellTexts : compareCellTextsDescending);
        sortItemsWith(keys.data(), last, static_cast<int32_t>(sizeof(TableSortKey)), compare, nullptr,
                      static_cast<int32_t>(sizeof(TableSortKey) / 2), nullptr);
        // newPlace[old line - 1]: where the line's cells go.
        std::vector<int32_t> newPlace(static_cast<size_t>(last));
        for (int32_t i = 0; i < last; ++i) newPlace[keys[i].line - 1] = i + 1;
        keys.clear();
        for (int32_t c = 0; c < doc->columnCount; ++c) permuteCellLines(doc->cells[c], 1, last, newPlace.data());
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return 1;
}

int16_t sortTableByColumnWith(TableDocument* doc, int16_t ascending, int16_t byNumber, int32_t column) {
    // Tested here for the message, as the sorter answers 1 for such a column without doing
    // anything.
    if (column < 0 || column >= doc->columnCount) {
        alertMessage(ids::table::sortColumnOutside);
        return 0;
    }
    beginTableEdit(doc);
    doc->flags |= tableflag::modified;
    // The whole table is recorded before any cell moves; a table without lines has nothing to
    // record and counts as success.
    int16_t ok = doc->lineCount == 0 || recordCellRange(doc, 0, 0, doc->lineCount - 1, doc->columnCount - 1);
    if (!ok)
        alertMessage(ids::graph::outOfMemory);
    else
        ok = sortTableLines(doc, ascending, byNumber, column);
    // This and the end of the edit also run after a failure, so the edit begun above is closed
    // either way.
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::sorting);
    invalidateTableArea(doc, nullptr);
    return ok;
}
