// The value labels of bars: where a bar's label goes (which end, the middle,
// which side), given its start yBase and end y in drawing units, the bar
// kind and the curve's label options; the text itself is made and placed
// by drawValueLabel (chart/layout/valuelabel.h). Also the placing of the
// labels collected in the point-label registry, once per bar, and the
// conversion of the stacked-bar label bits of older charts.
//
// Curve fields under the names of this code (chartnames.h): labelOptions =
// options3, labelStyle = valueLabels.style, optionFlags = options, barShape
// = sectionShape.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct LabelRegistry;

namespace barkind {
constexpr int16_t curveBar = -1; // a bar of an X-Y curve
constexpr int16_t stacked = 1;
constexpr int16_t sideBySide = 2;
constexpr int16_t range = 3;
constexpr int16_t rangeSideBySide = 4;
} // namespace barkind

// One label: its point (x stays the bar's), depth, placement options (0
// takes the curve's own) and which value it shows.
struct BarLabelSpot {
    int32_t y;
    int32_t z;
    uint32_t options;
    bool secondValue; // the start value of a range bar
    bool flat;        // no width and height for the fit test
};

// The labels of a category bar: two for range bars, else one. The count.
int32_t planCategoryBarLabel(const ChartCurve* curve, int16_t baseInRange, int16_t kind, int32_t depth, int32_t yBase,
                             int32_t y, int32_t z, BarLabelSpot spots[2]);
BarLabelSpot planCurveBarLabel(const ChartCurve* curve, int16_t baseInRange, int32_t yBase, int32_t y, int32_t z);
BarLabelSpot planIntervalBarLabel(const ChartCurve* curve, int32_t yBase, int32_t y, int32_t z);

// The emitters: the curve's label style as attribute record while drawing,
// the curve's line and fill afterwards. 1.
int16_t emitCategoryBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int16_t baseInRange, int16_t kind,
                             int32_t x, int32_t width, int32_t depth, int32_t yBase, int32_t y, int32_t z,
                             const char* rowName, double value, double secondValue);
int16_t emitCurveBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int16_t baseInRange, int32_t x,
                          int32_t width, int32_t yBase, int32_t y, int32_t z, const char* rowName, double value);
int16_t emitIntervalBarLabel(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, int32_t x, int32_t width,
                             int32_t yBase, int32_t y, int32_t z, const char* rowName, double value);

// A collected label drawn at level 255 with the entry's element id (the
// curve bar form) or the given one (the category form).
struct BarLabelEntry;
int16_t drawCurveBarLabel(Chart* chart, const char* rowName, const BarLabelEntry* entry);
int16_t drawCategoryBarLabel(Chart* chart, const ChartAxis* yAxis, const char* rowName, const BarLabelEntry* entry,
                             int16_t elementId);

// One group of the collected labels of a category: the entry to draw with
// the ends it is drawn with, or false when the group draws no label.
bool chooseGroupLabel(const BarLabelEntry* const* group, int32_t count, bool axisAscending, BarLabelEntry* out);
// Places the labels collected for category bars: per category, one label
// per group of equal element id, at level 255, over the whole plot box.
// rowNameOf gives the name of a category's row (key).
void placeCategoryBarLabels(Chart* chart, LabelRegistry* registry, const int32_t plotBox[4],
                            const char* (*rowNameOf)(const Chart* chart, int32_t row));

// Places the labels collected for the bars of X-Y curves, every entry in
// filing order, each with the curve's Y axis.
void placeCurveBarLabels(Chart* chart, const LabelRegistry* registry,
                         const char* (*rowNameOf)(const Chart* chart, int32_t row));

// Charts of stamp 75 or older, stacked curves on row categories: on a
// descending value axis, when no value of the curve's column in the rows
// whose X lies in the category range is negative, the old placement bits
// become the base-end bits (0x20 -> 0x200000, 0x10 -> 0x800000, 0x08 ->
// 0x400000). x and columnValues hold rowCount values from index 1.
void convertLegacyBarLabelFlags(const ChartAxis* yAxis, const ChartAxis* categoryAxis, const double* x,
                                int32_t rowCount, const double* columnValues, uint32_t* labelOptions);
