#include "analysis/chart/sortedrows.h"

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/rowsort.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

namespace analysis {

namespace {

// Ascending with the missing values at the end, as the row sort leaves
// them.
bool isSortedBy(const ChartDataStore& s, int32_t column) {
    bool missingSeen = false;
    double previous = 0;
    bool first = true;
    for (int32_t r = 1; r <= s.rows; ++r) {
        const double v = s.cells[r][column];
        if (isMissingValue(v)) {
            missingSeen = true;
            continue;
        }
        if (missingSeen || (!first && v < previous)) return false;
        previous = v;
        first = false;
    }
    return true;
}

} // namespace

SortedRows::SortedRows(Chart* chart, int32_t column) : chart_(chart) {
    const ChartDataStore& s = chart->dataStore;
    if (column < 1 || column > s.columns || !s.cells || s.rows < 2 || isSortedBy(s, column)) return;
    ChartDataStore* copy = copyDataStore(nullptr, &s, nullptr, 1);
    if (!copy) {
        chart->stateFlags |= chartstate::error;
        ready_ = false;
        return;
    }
    kept_ = chart->dataStore;
    chart->dataStore = *copy;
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
