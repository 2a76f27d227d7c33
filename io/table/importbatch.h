// The cells of a text import gathered column by column and stored a page of
// lines at a time, each column's cells in one pass (storeColumnCells).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "table/cellstore.h"

struct TableDocument;

// A gathered cell: its line and where its text lies in the batch's bytes.
struct GatheredCell {
    int32_t line;
    int32_t length;
    size_t offset;
};

struct ImportBatch {
    int32_t firstColumn = 0;                        // the table column of columns[0]
    std::vector<std::vector<GatheredCell>> columns; // by table column from firstColumn
    size_t used = 0;                                // columns[0 .. used) may hold cells
    std::string bytes;                              // the texts of the gathered cells
    std::vector<CellBytes> run;                     // one column's cells while they are stored
    int64_t count = 0;                              // cells gathered
};

// Keeps a copy of the cell's text for the table column (firstColumn or
// later). Throws std::bad_alloc (the batch as it was). Storing looks only at
// the columns up to the last one gathered, so that a wide first line does
// not make every later store pass over its columns.
void gatherImportCell(ImportBatch* batch, int32_t line, int32_t column, const char* text, int32_t length);
// Keeps a copy of a line whose fields are gathered by gatherImportField and
// answers where it begins among the batch's bytes. Throws std::bad_alloc.
size_t keepImportLine(ImportBatch* batch, const char* text, int32_t length);
// Gathers the cell whose text is `length` bytes at `offset` of the bytes
// kept. Throws std::bad_alloc (the batch as it was). Inline: it runs once
// for every field of a file.
inline void gatherImportField(ImportBatch* batch, int32_t line, int32_t column, size_t offset, int32_t length) {
    const size_t at = static_cast<size_t>(column - batch->firstColumn);
    if (at >= batch->columns.size()) batch->columns.resize(at + 1);
    batch->columns[at].push_back({line, length, offset});
    if (at >= batch->used) batch->used = at + 1;
    ++batch->count;
}
// Stores the gathered cells column by column and empties the batch; the
// columns that got cells widen *firstColumn..*lastColumn. False when a
// column's cells could not all be stored (storeColumnCells said so); the
// columns after it are not stored then.
bool storeImportBatch(ImportBatch* batch, TableDocument* doc, int32_t* firstColumn, int32_t* lastColumn);
