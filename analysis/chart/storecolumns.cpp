/*
 * Reads cells and names of a data store with range checks, replaces names and prepares zeroed work
 * arrays.
 */
#include "analysis/chart/storecolumns.h"

#include <cstring>
#include <new>

#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

namespace analysis {

int32_t findColumnOfType(const ChartDataStore& store, int16_t type, int32_t after) {
    if (!store.cells) return 0;
    // Passing the last result as `after` walks through the columns of one type.
    for (int32_t c = after + 1; c <= store.columns; ++c)
        if (store.cells[0][c] == type) return c;
    return 0;
}

double readStoreCell(const ChartDataStore& store, int32_t r, int32_t c) {
    if (c == 0) return r;
    // Row 0 is allowed and yields the column's type.
    if (!store.cells || r < 0 || r > store.rows || c < 0 || c > store.columns) return kMissingValue;
    return store.cells[r][c];
}

const char* getColumnName(const ChartDataStore& store, int32_t c) {
    if (!store.columnNames || c < 0 || c > store.columns || !store.columnNames[c]) return "";
    return store.columnNames[c];
}

bool setColumnName(ChartDataStore& store, int32_t c, const char* text) {
    if (c < 0 || c > store.columns) return false;
    if (!store.columnNames) {
        store.columnNames = static_cast<char**>(allocMem((store.columns + 1) * static_cast<int32_t>(sizeof(char*))));
        if (!store.columnNames) return false;
    }
    const auto length = static_cast<int32_t>(std::strlen(text));
    // The copy is made before the old name is freed, so a failure keeps the old name and `text`
    // may even be that name.
    char* copy = static_cast<char*>(allocMem(length + 1));
    if (!copy) return false;
    std::memcpy(copy, text, static_cast<size_t>(length));
    freeMem(store.columnNames[c]);
    store.columnNames[c] = copy;
    return true;
}

bool takeWorkArray(std::vector<double>& array, int64_t size) {
    // A size below 1 is refused like a lack of memory.
    if (size < 1 || !mayAllocate(size * static_cast<int64_t>(sizeof(double)))) return false;
    try {
        // assign overwrites what a reused array held, so each element is 0.
        array.assign(static_cast<size_t>(size), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace analysis
