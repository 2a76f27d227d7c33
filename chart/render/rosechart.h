// The rose chart: a circular histogram of directions. The angles of the one
// Y column are counted in equal sectors of the full circle, and each sector
// is drawn as a circular sector whose radius is its count, over the polar
// grid of the angle axis (axis 1) and the radial axis of the counts (axis 4).
//
// Fields under the names of this code: coordinateMode = Chart::layoutMode
// (the angle unit: 0x02 degrees, 0x08 radians, 0x10 grads); sectorCount =
// Chart::sectorOption2; kindOption (axial data when nonzero) =
// Chart::sectorOption; pieStartAngle, pieDirection = Chart::renderOption,
// renderOption2; the two 3-D view switches = view.workWords; calcStatus
// 0x01 (the radial axis is shown) = stateFlags 0x01. Slot 1 describes the
// sectors: lineAttr and fillAttr = line2, fill2, optionFlags bit 0x200
// filled, options5 bit 0x200000 filled and outlined, labelOptions =
// options3, the label format and style = valueLabels.
#pragma once
#include <cstdint>

struct Chart;

// The sector 1..sectors (of equal widths over the period) that an angle
// counts in; with axial data an angle of half the period or more counts for
// the opposite direction. 0 for angles below 0, of the period or more,
// missing or not a number: they count nowhere.
int16_t roseSectorOf(double angle, double period, int16_t sectors, int16_t axial);

// Draws the chart; 1 when drawn, 0 when it was refused (not precisely one
// Y column, no value) or failed (memory: the chart's error bit).
int16_t drawRoseChart(Chart* chart);
