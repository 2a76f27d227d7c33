// The legend of a matrix surface coloured in bands between levels: one
// entry per band, its colour box and its lower level as text (the label of
// the level axis's tick list where it has one), the lowest band marked "<"
// or ">".
#pragma once
#include <cstdint>
#include <string>

#include "chart/model/chartparts.h"

struct Chart;
struct ChartAxis;
struct TickList;

// The entries of bands 0..levelCount (slots 1..levelCount + 1, those with
// a level value) through emitLegendEntry; the number of entries made. 0
// when an entry or a label cannot be made (the chart's error bit set).
int16_t buildLevelLegend(Chart* chart, const ChartAxis* levelAxis, int32_t levelCount);
// The number text of a level in a curve's value-label format: prefix,
// number, suffix; the number with the decimals of the format, or more
// (levelDecimals) where the level needs them.
std::string formatLevelText(double value, const NumberLabelFormat& format);
// The decimals that write a level's own value: the format's, raised (to 6
// at most) until the text rounds the value by less than a millionth of it,
// so that a level of 4.18 does not read "4" under a format of whole
// numbers. A format of no fixed decimals (below 0) stays as it is.
int16_t levelDecimals(double value, int16_t decimals);
// The format with the decimals levelDecimals gives the level's value (a
// format in exponent form stays as it is): the format a level's text in a
// key or along a contour line is written with.
NumberLabelFormat levelLabelFormat(const NumberLabelFormat& format, double value);
// The label of the next level from the level axis's tick list: the entry
// after *index (which advances and so carries over from level to level)
// whose value lies inside the axis range, its own label into text when it has
// one. 1 labelled; 0 without a list, without an entry left, or when the entry
// has no label of its own; -1 when memory ran out.
int16_t takeTickListLabel(const ChartAxis* levelAxis, const TickList* ticks, int16_t* index, std::string* text);
