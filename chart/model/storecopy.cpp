// Copy, reshaping copy, assign and release of a chart's data store and of
// its value matrix.
#include <algorithm>
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/copycount.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"

namespace {

// Makes deep copies of a chart's data store and value matrix. A copy starts as a plain record copy
// of the source, has its block pointers cleared by detachStore or detachMatrix, and then gets
// blocks of its own from buildStore or buildMatrix; if one of these fails, the partly built copy
// is released. The assign functions and the resizing copy build into a local record and replace
// the destination only when that is complete, whereas copyDataStore and copyValueMatrix fill the
// destination directly. Allocated bytes are added to the caller's counter along the way.
void* allocCounted(int64_t bytes, int32_t* counter) {
    if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
    void* block = allocMem(static_cast<int32_t>(bytes));
    if (block) countBytes(counter, bytes);
    return block;
}

// A matrix of rows x columns cells; counted as its cells.
void* allocCellMatrix(int32_t rows, int32_t columns, int32_t cellSize, int32_t* counter) {
    void* matrix = allocMatrix(rows, columns, cellSize);
    if (matrix) countBytes(counter, static_cast<int64_t>(rows) * columns * cellSize);
    return matrix;
}

// Copies `count` texts of `source` into the allocated array `names`.
int copyTexts(char** names, char* const* source, int32_t count, int32_t* counter) {
    for (int32_t i = 0; i < count; ++i) {
        if (!cloneString(&names[i], source[i], counter)) return 0;
    }
    return 1;
}

int copyLinks(ChartDataStore* copy, const ChartDataStore* source, int32_t* counter) {
    copy->linkCount = 0;
    if (!source->links || source->linkCount <= 0) return 1;
    copy->links = static_cast<DataLink*>(allocCounted(int64_t{source->linkCount} * sizeof(DataLink), counter));
    if (!copy->links) return 0;
    for (int16_t i = 0; i < source->linkCount; ++i) {
        copy->links[i].firstLine = source->links[i].firstLine;
        copy->links[i].lastLine = source->links[i].lastLine;
        // The count grows with the entries and includes the one whose name is about to be cloned:
        // if the clone for index 2 fails, linkCount is 3 and covers no entry that was never
        // reached.
        copy->linkCount = static_cast<int16_t>(i + 1);
        if (!cloneString(&copy->links[i].fileName, source->links[i].fileName, counter)) return 0;
    }
    return 1;
}

// After the record copy these pointers still belong to the source. They have to be cleared before
// any step that can fail, or releasing a half-built copy would free the source's blocks.
void detachStore(ChartDataStore* store) {
    store->rowNames = nullptr;
    store->columnNames = nullptr;
    store->columnInfo = nullptr;
    store->links = nullptr;
    store->linkCount = 0;
    store->cells = nullptr;
    store->textCells = nullptr;
}

// Builds into `copy` (header set, pointers cleared) the blocks of `source`
// at the copy's shape; the parts of the source that fit are copied.
int buildStore(ChartDataStore* copy, const ChartDataStore* source, int asText, int reshaped, int32_t* counter) {
    const int32_t rows = copy->rows;
    const int32_t columns = copy->columns;
    // These are highest indexes, not counts: row 0 and column 0 exist besides them, which is why
    // cells and names are allocated and copied with one more.
    const int32_t keptRows = std::min(rows, source->rows);
    const int32_t keptColumns = std::min(columns, source->columns);
    const bool hasCells = source->cells || source->textCells;

    // A plain copy gets only the blocks its source has; a reshaped one gets cells and both name
    // arrays even from an empty source.
    if (hasCells || reshaped) {
        if (asText) {
            copy->textCells = static_cast<char***>(allocCellMatrix(rows + 1, columns + 1, sizeof(char*), counter));
            if (!copy->textCells) return 0;
        } else {
            copy->cells = static_cast<double**>(allocCellMatrix(rows + 1, columns + 1, sizeof(double), counter));
            if (!copy->cells) return 0;
        }
    }
    if (source->columnInfo || (reshaped && columns > 0)) {
        copy->columnInfo =
            static_cast<ChartColumnInfo*>(allocCounted(int64_t{columns} * sizeof(ChartColumnInfo), counter));
        // With no columns allocCounted returns null for zero bytes, which is no failure here. The
        // array has one entry per column and none for column 0, unlike the names.
        if (!copy->columnInfo && columns > 0) return 0;
    }
    if (source->columnNames || reshaped) {
        copy->columnNames = static_cast<char**>(allocCounted(int64_t{columns + 1} * sizeof(char*), counter));
        if (!copy->columnNames) return 0;
    }
    if (source->rowNames || reshaped) {
        copy->rowNames = static_cast<char**>(allocCounted(int64_t{rows + 1} * sizeof(char*), counter));
        if (!copy->rowNames) return 0;
    }
    if (!copyLinks(copy, source, counter)) return 0;

    // Cells are copied only between stores of the same kind and never converted. A numeric source
    // leaves the cells of a text copy unfilled here; a text source gives a numeric copy holding
    // only the fill values below.
    if (copy->textCells && source->textCells) {
        for (int32_t r = 0; r <= keptRows; ++r) {
            if (!copyTexts(copy->textCells[r], source->textCells[r], keptColumns + 1, counter)) return 0;
        }
    }
    if (copy->cells) {
        for (int32_t r = 0; r <= rows; ++r) {
            for (int32_t c = 0; c <= columns; ++c) {
                const bool kept = source->cells && r <= keptRows && c <= keptColumns;
                // A source of 5 rows and 3 columns reshaped to 2 rows and 4 columns gives 3 x 5
                // cells: rows 0..2 of columns 0..3 are copied, and the new column 4 gets 0.0 in
                // row 0 and missing values in rows 1 and 2.
                copy->cells[r][c] = kept ? source->cells[r][c] : (r == 0 ? 0.0 : kMissingValue);
            }
        }
    }
    if (copy->columnNames && source->columnNames &&
        !copyTexts(copy->columnNames, source->columnNames, keptColumns + 1, counter))
        return 0;
    if (copy->rowNames && source->rowNames && !copyTexts(copy->rowNames, source->rowNames, keptRows + 1, counter))
        return 0;
    if (copy->columnInfo && source->columnInfo && keptColumns > 0)
        std::memcpy(copy->columnInfo, source->columnInfo, keptColumns * sizeof(ChartColumnInfo));
    return 1;
}

void detachMatrix(ValueMatrix* matrix) {
    matrix->cells = nullptr;
    matrix->xTitle = matrix->yTitle = matrix->zTitle = nullptr;
}

int buildMatrix(ValueMatrix* copy, const ValueMatrix* source, int32_t* counter) {
    if (source->cells) {
        copy->cells =
            static_cast<double**>(allocCellMatrix(source->rows + 1, source->columns + 1, sizeof(double), counter));
        if (!copy->cells) return 0;
        for (int32_t r = 0; r <= source->rows; ++r)
            std::memcpy(copy->cells[r], source->cells[r], (source->columns + 1) * sizeof(double));
    }
    // Titles are copied even without cells, so that no block is shared.
    return cloneString(&copy->xTitle, source->xTitle, counter) && cloneString(&copy->yTitle, source->yTitle, counter) &&
           cloneString(&copy->zTitle, source->zTitle, counter);
}

} // namespace

ChartDataStore* copyDataStore(ChartDataStore* destination, const ChartDataStore* source, int32_t* counter,
                              int allocate) {
    // Without this test detachStore would clear the source's own pointers before they are read.
    if (!allocate && destination == source) return destination;
    if (allocate) {
        destination = static_cast<ChartDataStore*>(allocCounted(sizeof(ChartDataStore), counter));
        if (!destination) return nullptr;
    }
    // The destination's former pointers are overwritten without being freed, so it must not own
    // blocks yet. For a store already in use, assignDataStore does the replacing.
    copyRecord(destination, source);
    detachStore(destination);
    // Numeric cells take precedence: texts are copied only when the source has no numeric cells.
    const int asText = source->textCells && !source->cells;
    if (buildStore(destination, source, asText, 0, counter)) return destination;
    releaseDataStore(destination, allocate);
    return nullptr;
}

ChartDataStore* copyDataStoreResized(ChartDataStore* destination, int32_t rows, int32_t columns,
                                     const ChartDataStore* source, int32_t* counter, int allocate, int asText) {
    // Zero is a valid size and leaves just row 0 or column 0.
    if (rows < 0 || columns < 0) return nullptr;
    ChartDataStore copy;
    copyRecord(&copy, source);
    detachStore(&copy);
    copy.rows = rows;
    copy.columns = columns;
    if (!buildStore(&copy, source, asText, 1, counter)) {
        releaseDataStore(&copy, 0);
        return nullptr;
    }
    if (allocate) {
        destination = static_cast<ChartDataStore*>(allocCounted(sizeof(ChartDataStore), counter));
        if (!destination) {
            releaseDataStore(&copy, 0);
            return nullptr;
        }
    } else {
        // Released only after the copy is complete: a failure above leaves the destination as it
        // was, and if it is also the source, freeing it earlier would take away the data being
        // copied.
        releaseDataStore(destination, 0);
    }
    // The blocks pass to the destination with this record copy, so the local record must not be
    // released afterwards.
    copyRecord(destination, &copy);
    return destination;
}

int assignDataStore(ChartDataStore* destination, const ChartDataStore* source) {
    if (destination == source) return 1;
    ChartDataStore copy;
    copyRecord(&copy, source);
    detachStore(&copy);
    const int asText = source->textCells && !source->cells;
    if (!buildStore(&copy, source, asText, 0, nullptr)) {
        releaseDataStore(&copy, 0);
        return 0;
    }
    // The old contents go only once the new ones exist, so a return of 0 means that the
    // destination is unchanged.
    releaseDataStore(destination, 0);
    copyRecord(destination, &copy);
    return 1;
}

void releaseDataStore(ChartDataStore* store, int freeRecord) {
    if (!store) return;
    freeDataStore(store, 1, storeparts::all);
    freeDataStore(store, 0, storeparts::cells);
    // Only for a record that was allocated by itself; local records and stores embedded in a chart
    // are passed with freeRecord 0.
    if (freeRecord) freeMem(store);
}

ValueMatrix* copyValueMatrix(ValueMatrix* destination, const ValueMatrix* source, int32_t* counter, int allocate) {
    if (!allocate && destination == source) return destination;
    if (allocate) {
        destination = static_cast<ValueMatrix*>(allocCounted(sizeof(ValueMatrix), counter));
        if (!destination) return nullptr;
    }
    copyRecord(destination, source);
    detachMatrix(destination);
    // As with the stores, the destination's earlier cells and titles are not freed on this path;
    // assignValueMatrix does that.
    if (buildMatrix(destination, source, counter)) return destination;
    freeValueMatrix(destination, allocate);
    return nullptr;
}

int assignValueMatrix(ValueMatrix* destination, const ValueMatrix* source) {
    if (destination == source) return 1;
    ValueMatrix copy;
    copyRecord(&copy, source);
    detachMatrix(&copy);
    if (!buildMatrix(&copy, source, nullptr)) {
        freeValueMatrix(&copy, 0);
        return 0;
    }
    freeValueMatrix(destination, 0);
    copyRecord(destination, &copy);
    return 1;
}

void freeValueMatrix(ValueMatrix* matrix, int freeRecord) {
    if (!matrix) return;
    freeMem(matrix->xTitle);
    freeMem(matrix->yTitle);
    freeMem(matrix->zTitle);
    freeMatrix(matrix->cells);
    // With freeRecord 0 the record lives on, and clearing it keeps pointers to freed blocks out of
    // it.
    detachMatrix(matrix);
    if (freeRecord) freeMem(matrix);
}

TableChartLayout* copyTableLayout(TableChartLayout* destination, const TableChartLayout* source, int32_t* counter,
                                  int allocate) {
    if (allocate) {
        destination = static_cast<TableChartLayout*>(allocCounted(sizeof(TableChartLayout), counter));
        if (!destination) return nullptr;
    }
    // The record copy is the whole job, with no detach step as for the stores: a pointer field
    // added to TableChartLayout would be shared by both layouts.
    if (destination != source) copyRecord(destination, source);
    return destination;
}

int swapTableLayouts(TableChartLayout* a, TableChartLayout* b) {
    std::swap(*a, *b);
    return 1;
}
