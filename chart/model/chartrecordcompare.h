// Whether a dialog changed a chart: the chart's stored form before and after.
#pragma once
#include <vector>

struct Chart;

// The record writeChart makes of the chart: the values, styles, texts and
// data a graph file keeps. Empty when it could not be written.
std::vector<char> copyChartRecord(const Chart* chart);

// True when the chart writes exactly the record `before` holds; false as
// well when either could not be written.
bool matchesChartRecord(const std::vector<char>& before, const Chart* chart);
