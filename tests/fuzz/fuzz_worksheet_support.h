// What the fuzz targets of the worksheet readers share: a fresh table with
// its cursor at (1, 1), the reader run on the input as a file, and the
// properties every reader promises of the table it leaves.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// A table of its own for each input, without automatic names; the columns
// and lines are fitted to their cells as in the program.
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
    // Filled cells only: a worksheet may put one cell far out.
    for (const CellColumn& column : doc->cells) {
        int32_t line = 0;
        while (const char* text = nextFilledCell(column, &line)) {
            check(std::strlen(text) <= maxCell, "a cell longer than its field");
            ++line;
        }
    }
}

} // namespace fuzz
