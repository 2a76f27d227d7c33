// Row orders kept aside while a drawing step sorts the data store.
#include "chart/render/roworderkeeper.h"

#include <algorithm>

#include "chart/model/chart.h"
#include "chart/model/rowsort.h"
#include "framework/base/memory.h"

// The arrays hold rows + 1 entries because rows count from 1 and entry 0 goes along: 3 rows take 4
// pointers. An empty store succeeds with `cells` left null, which is the destructor's sign to
// restore nothing.
bool RowOrderKeeper::keep(Chart* c) {
    chart = c;
    const ChartDataStore& s = c->dataStore;
    rows = s.rows;
    if (!s.cells || rows < 1) return true;
    const int32_t n = rows + 1;
    // Keeps the byte count handed to allocMem within an int32_t.
    if (n > 0x7FFFFFF0 / static_cast<int32_t>(sizeof(double*))) return false;
    cells = static_cast<double**>(allocMem(static_cast<int32_t>(sizeof(double*)) * n));
    if (s.rowNames) names = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * n));
    if (!cells || (s.rowNames && !names)) {
        // Nothing kept: nothing to put back.
        freeMem(cells);
        freeMem(names);
        cells = nullptr;
        names = nullptr;
        return false;
    }
    std::copy(s.cells, s.cells + n, cells);
    if (names) std::copy(s.rowNames, s.rowNames + n, names);
    return true;
}

// Copies pointers back, not values, so a value changed in place meanwhile stays changed. The
// store's row array must not shrink while a keeper lives.
RowOrderKeeper::~RowOrderKeeper() {
    if (chart && cells) {
        ChartDataStore& s = chart->dataStore;
        std::copy(cells, cells + rows + 1, s.cells);
        if (names && s.rowNames) std::copy(names, names + rows + 1, s.rowNames);
    }
    freeMem(cells);
    freeMem(names);
}

// An unusable column or fewer than two rows counts as success, with the keeper untouched.
bool sortRowsForDrawing(RowOrderKeeper* keeper, Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || column < 1 || column > s.columns || s.rows < 2 || areRowsInColumnOrder(chart, column)) return true;
    if (!keeper->keep(chart)) return false;
    sortRowsByColumn(chart, column, 1, s.rows, 1);
    return true;
}
