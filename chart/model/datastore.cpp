// Release of the parts of a chart's data store.
#include "chart/model/datastore.h"

#include "framework/base/matrix.h"
#include "framework/base/memory.h"

// `count` must be the full number of entries, since the array itself carries no length.
void freeStringArray(char** array, int32_t count) {
    if (!array) return;
    for (int32_t i = 0; i < count; ++i) freeMem(array[i]);
    freeMem(array);
}

// The row and column counts must still describe the arrays when this runs, because they bound the
// loops.
void freeDataStore(ChartDataStore* store, int textCells, int mask) {
    if (mask & storeparts::rowNames) {
        freeStringArray(store->rowNames, store->rows + 1);
        store->rowNames = nullptr;
    }
    if (mask & storeparts::columnNames) {
        freeStringArray(store->columnNames, store->columns + 1);
        store->columnNames = nullptr;
    }
    if (mask & storeparts::cells) {
        if (textCells) {
            if (store->textCells) {
                // The texts go before the matrix that holds their pointers; both bounds are
                // inclusive, as row 0 and column 0 exist too.
                for (int32_t r = 0; r <= store->rows; ++r)
                    for (int32_t c = 0; c <= store->columns; ++c) freeMem(store->textCells[r][c]);
            }
            freeMatrix(store->textCells);
            store->textCells = nullptr;
        } else {
            freeMatrix(store->cells);
            store->cells = nullptr;
        }
    }
    if (mask & storeparts::descriptors) {
        freeMem(store->columnInfo);
        store->columnInfo = nullptr;
        if (store->links) {
            // File names are reachable only through the links, so they are released first.
            for (int16_t i = 0; i < store->linkCount; ++i) freeMem(store->links[i].fileName);
        }
        freeMem(store->links);
        store->links = nullptr;
        store->linkCount = 0;
    }
}

// Columns count from 1 and descriptors from 0: column 3 reads columnInfo[2], giving 7 if its
// sourceColumn is 7, but 3 if it is 0. A column outside 1 to `columns` comes back unchanged.
int32_t tableColumnOf(const ChartDataStore& store, int32_t column) {
    if (!store.columnInfo || column < 1 || column > store.columns) return column;
    const int32_t source = store.columnInfo[column - 1].sourceColumn;
    return source > 0 ? source : column;
}
