// The layout of a category axis: one class per data row (or column) along
// x from the axis origin, labelled with row names, given labels or the dates
// of a date column, optionally in two rows (class labels and their groups),
// with tick marks and grid lines at the class centres or boundaries, the
// axis line, markers and title. An axis that must stand upright is turned
// by a quarter turn at the end; the category depth axis of a chart drawn
// with depth is laid out at the world origin and turned into the depth. An
// axis with a user tick list is laid out as a value axis (drawAxis).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Lays out `axis` under the identifiers of axis number `axisNumber`;
// `crossAxis` is the value axis across it (its length and far corner serve
// where the axis has no cross geometry of its own); `categoryLabels` the
// labels by class number (null: the row names); `depthPass` nonzero in a
// pass with depth; `dateCategories` nonzero lets the labels come from a date
// column. 1 when laid out, 0 when abandoned (a label that could not be
// formatted or measured: the chart's error bit set). On every path the axis
// record is given back as it came but for what the layout keeps: flag 0x01
// (set), the class rhythm (majorStep, minorStep, tick origin), the date
// units and label format, the automatic label angle, the grid positions and
// the extent boxes.
int16_t drawCategoryAxis(Chart* chart, ChartAxis* axis, int16_t axisNumber, const ChartAxis* crossAxis,
                         char* const* categoryLabels, int16_t depthPass, int16_t dateCategories);
