// Defaults of a chart and its sub-records, and the curve style sets applied
// to curves, areas and axes. Values come from constants here and from the
// chart preferences and curve style sets beside this model (the shell loads
// and stores them).
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// Default attribute records.
extern const LineStyleEntry kVisibleLine;
extern const LineStyleEntry kHiddenLine;
extern const FillStyleEntry kWhiteFill;
extern const FillStyleEntry kGreyFill;
extern const FillStyleEntry kEmptyFill;
extern const FillStyleEntry kBlackFill;

// Named colours.
inline constexpr ColourRecord kWhiteColour = {255, 255, 255, 0};
inline constexpr ColourRecord kBlackColour = {0, 0, 0, 255};
inline constexpr ColourRecord kLightGreyColour = {222, 222, 222, 33};
inline constexpr ColourRecord kDarkGreyColour = {120, 120, 120, 135};
// The legend's flag word of a new chart (the first value box's value1):
// its entries in a column beside the plot, with their keys.
inline constexpr int32_t kNewLegendFlags = 0x200352;

// Fills an allocated, zero-filled chart with every default. A text that
// cannot be allocated is reported (once per text) and left null.
void initChart(Chart* chart);
// Fills a curve with the defaults and the colours of style entry 0.
void initCurve(ChartCurve* curve);
// Fills axis record `recordIndex` (AxisNumber - 1); 1, or 0 when one of its
// texts could not be allocated.
int initAxis(ChartAxis* axis, int recordIndex);
void initTextStyle(ChartTextStyle* style);
void setTextStyleColours(ChartTextStyle* style);
// Curve defaults of a number format; 1, or 0 after the alert when its empty
// texts cannot be allocated.
int initLabelFormat(NumberLabelFormat* format);
void setLabelBackground(NumberLabelFormat* format);
void initValueBox(ChartValueBox* box);
// The legend group of the chart: legendFlags, legendFrame, legendFill, legendOption.
void initLegendBox(Chart* chart);
void setBoxColours(ChartValueBox* box);
void setTitleFillColours(Chart* chart);
// Gives one curve the attributes of entry `index` of the curve style sets;
// without `full` only the colours.
void applyCurveStyle(ChartCurve* curve, int full, int index);
// The template (entry 0), curves 1 to 32 (entries 0 to 31), with `withAreas`
// the two areas, and the colours of the axes.
void applyChartStyles(Chart* chart, int withAreas, int full);
// A new chart's template and curves 1 to 32 that have no marker (no size or
// no symbol) take the whole marker of their entry of the style sets: size,
// symbol, line and fill. Curves with a marker keep it.
void giveMissingMarkers(Chart* chart);
// An empty extent box (minima 0x7FFFFFD0, maxima 0x80000030).
void resetExtent3D(ExtentBox* box);
