// The cells of a text import stored a column at a time.
#include "io/table/importbatch.h"

#include <algorithm>
#include <new>

#include "table/tablecells.h"

// Collects cell texts in one growing byte string, with a list per column that refers to them by
// offset, because the string may move while it grows. Storing turns the offsets into pointers once
// the bytes are complete, hands over each column in a single call and leaves the batch empty for
// the next cells.
size_t keepImportLine(ImportBatch* batch, const char* text, int32_t length) {
    const size_t offset = batch->bytes.size();
    batch->bytes.append(text, static_cast<size_t>(std::max(length, 0)));
    return offset;
}

void gatherImportCell(ImportBatch* batch, int32_t line, int32_t column, const char* text, int32_t length) {
    const size_t offset = keepImportLine(batch, text, length);
    try {
        gatherImportField(batch, line, column, offset, length);
    } catch (...) {
        // The text was appended before its cell was entered, so it is cut off again if that fails.
        batch->bytes.resize(offset);
        throw;
    }
}

bool storeImportBatch(ImportBatch* batch, TableDocument* doc, int32_t* firstColumn, int32_t* lastColumn) {
    bool stored = true;
    for (size_t at = 0; at < batch->used && stored; ++at) {
        std::vector<GatheredCell>& cells = batch->columns[at];
        if (cells.empty()) continue;
        const int32_t column = batch->firstColumn + static_cast<int32_t>(at);
        try {
            batch->run.resize(cells.size());
            // The bytes are complete now: their places stay put while storing.
            const char* bytes = batch->bytes.data();
            CellBytes* run = batch->run.data();
            for (size_t j = 0; j < cells.size(); ++j)
                run[j] = {cells[j].line, cells[j].length, bytes + cells[j].offset};
        } catch (const std::bad_alloc&) {
            stored = false;
            break;
        }
        stored = storeColumnCells(doc, column, batch->run.data(), static_cast<int32_t>(batch->run.size())) != 0;
        if (stored) {
            *firstColumn = std::min(*firstColumn, column);
            *lastColumn = std::max(*lastColumn, column);
        }
    }
    // The batch is emptied after a failure too, so cells not stored by then are dropped rather
    // than tried again. The column lists are cleared but kept, which lets the next cells reuse
    // their memory.
    for (size_t at = 0; at < batch->used; ++at) batch->columns[at].clear();
    batch->used = 0;
    batch->bytes.clear();
    batch->count = 0;
    return stored;
}
