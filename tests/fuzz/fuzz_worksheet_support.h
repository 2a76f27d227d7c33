// What the fuzz targets of the worksheet readers share: a fresh table with
// its cursor at (1, 1), the reader run on the input as a file, and the
// properties every reader promises of the table it leaves.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// A table of its own for each input, without automatic names.
inline TableDocument* newImportTable() {
    static const bool ready = (silenceAlerts(), true);
    (void)ready;
    tablePreferences.autoNaming = false;
    TableDocument* doc = newTableDocument();
    if (!doc) std::abort();
    doc->selLine1 = doc->selLine2 = 1;
    doc->selColumn1 = doc->selColumn2 = 1;
    return doc;
}

// The table holds no more lines than `maxLines`, no cell longer than
// `maxCell`, and every cell inside its counts.
inline void checkImportedTable(const TableDocument* doc, int64_t maxLines, size_t maxCell) {
    check(doc->lineCount >= 0 && doc->columnCount >= 0, "negative table size");
    check(usedLineCount(doc) <= maxLines, "more lines than the input can give");
    check(usedLineCount(doc) <= doc->lineCount && usedColumnCount(doc) <= doc->columnCount, "cells outside the table");
    for (int32_t c = 0; c < usedColumnCount(doc); ++c)
        for (int32_t l = 0; l < usedLineCount(doc); ++l)
            check(std::strlen(getCellText(doc, l, c)) <= maxCell, "a cell longer than its field");
}

} // namespace fuzz
