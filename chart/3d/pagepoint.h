// Drawing coordinates of a chart (y up, from the chart's origin) turned into
// page coordinates (y down), as every element made from the chart takes them.
#pragma once
#include <cstdint>

struct Chart;

struct PagePoint {
    int32_t x, y;
};

// page x = x - origin x, page y = origin y - y; the differences are kept
// inside the int32 range.
PagePoint toPagePoint(const Chart* chart, int32_t x, int32_t y);
