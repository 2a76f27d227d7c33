// The bubble chart: every row with a Z value becomes a circle centred on its
// (X, Y) point whose diameter, or area, grows linearly with Z from the lower
// end of the Z range. The bottom axis carries X, the left axis Y; the Z axis
// (axis 20) only holds the Z range. Each bubble is a legend entry of its
// own, and a caption below the chart says how the size is to be read.
//
// Fields under the names of this code (see chart/layout/chartnames.h): the
// template's markerSize = styleValue (the largest diameter in hundredths of
// a centimetre), areaProportional = options5 0x800000; calcStatus =
// stateFlags (0x08 referenceLinesOn); a reference line of an axis =
// marks[0] (count = kind, value = position, flag word = option); a slot's
// line attributes = line2 with fill2, labelOptions = options3; the caption's
// place = places[rows] (placed by the user when its flags have 1).
#pragma once
#include <cstdint>

struct Chart;

// More bubbles than this switch the legend off.
inline constexpr int32_t kMostBubbleEntries = 120;

// The diameter (cm) of the bubble of z: diameter mode (z - zMin) * scale,
// area mode (sqrt(4z/pi) - sqrt(4 zMin/pi)) * scale. A negative answer for
// a z below zMin (a Z range the user fixed): such a bubble is not drawn.
double bubbleDiameter(double z, double zMin, double scale, bool area);

// Draws the chart; 1 when drawn, 0 when refused (a message was shown) or
// failed (the chart's error bit).
int16_t drawBubbleChart(Chart* chart);

// The bubbles of every pair of an axis of the X chain (from xAxis along
// the previous links) and an axis of the Y chain; each pair numbers its
// bubbles from 1. 1, or 0 when memory ran out.
int16_t drawBubblesForAxisChains(Chart* chart, int16_t xAxis, int16_t yAxis, double scale, int32_t xColumn,
                                 int32_t yColumn, int32_t zColumn, int32_t* counter);
