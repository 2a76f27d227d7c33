// The statistics text of a chart (its fit results and the like) shown in a
// graph window of its own, numbered after the windows already open.
#pragma once
#include <cstdint>

struct Chart;

// 1 on success (also when there is nothing to show), 0 on failure.
int16_t showStatisticsText(Chart* chart);
