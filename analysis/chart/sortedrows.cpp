/*
 * Swaps a sorted copy into a chart's data store while an object lives. The constructor keeps the
 * original struct aside before sorting the copy; the destructor releases the copy and puts the
 * original back.
 */
#include "analysis/chart/sortedrows.h"

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/rowsort.h"
#include "framework/base/memory.h"

namespace analysis {

SortedRows::SortedRows(Chart* chart, int32_t column) : chart_(chart) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || !s.cells || s.rows < 2 || areRowsInColumnOrder(chart, column)) return;
    ChartDataStore* copy = copyDataStore(nullptr, &s, nullptr, 1);
    if (!copy) {
        chart->stateFlags |= chartstate::error;
        ready_ = false;
        return;
    }
    kept_ = chart->dataStore;
    chart->dataStore = *copy;
    // Frees the struct alone; its arrays now belong to chart->dataStore.
    freeMem(copy);
    swapped_ = true;
    sortRowsByColumn(chart, column, 1, chart->dataStore.rows, 1);
}

SortedRows::~SortedRows() {
    if (!swapped_) return;
    releaseDataStore(&chart_->dataStore, 0);
    chart_->dataStore = kept_;
}

} // namespace analysis
