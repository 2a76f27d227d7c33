// The rows of a chart's data store in the order of one column's values for
// the length of one step: a sorted copy stands in for the store and the
// store itself comes back untouched when the step ends.
#pragma once
#include <cstdint>

#include "chart/model/datastore.h"

struct Chart;

namespace analysis {

class SortedRows {
public:
    // Sorts by `column` ascending (missing values last) when the rows are
    // not in that order already; column 0 keeps the order.
    SortedRows(Chart* chart, int32_t column);
    SortedRows(const SortedRows&) = delete;
    SortedRows& operator=(const SortedRows&) = delete;
    ~SortedRows();
    // False when the copy could not be made (the chart's error bit set).
    bool ready() const { return ready_; }

private:
    Chart* chart_;
    ChartDataStore kept_{};
    bool swapped_ = false;
    bool ready_ = true;
};

} // namespace analysis
