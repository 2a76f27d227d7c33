// Whether a dialog changed a chart: the chart's stored form before and after.
#pragma once
#include <vector>

struct Chart;

// The chart's record as writeChartContents makes it: the values, styles,
// texts and data a graph file keeps. Takes no memory of the program's
// allocator, so that a dialog's commit fails only where it did. Empty when
// it could not be written.
std::vector<char> copyChartRecord(const Chart* chart);

// True when the chart writes exactly the record `before` holds; false as
// well when either could not be written.
bool matchesChartRecord(const std::vector<char>& before, const Chart* chart);
