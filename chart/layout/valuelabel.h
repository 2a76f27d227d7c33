// Value labels at the data points of a curve: whether a point gets one, its
// text (the value as a number or date, a text such as the row name, or
// both) in markup, its size and its place relative to the point; the label
// angle chosen for category charts; and the small geometry that the axis
// and legend layout apply to stored text primitives.
//
// Curve fields under the names of this code (chartnames.h): labelFormat =
// valueLabels.decimals, prefix and suffix = valueLabels.prefix and .suffix,
// labelStyle = valueLabels.style, labelOptions = options3, labelInterval =
// labelSkip, labelGap = labelOffset; axis clipBox = endPoints,
// valueDateFormat = dateTokens.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct ChartPrimitive;
struct ItemRotation;
struct RecordList;

// labelOptions bits.
namespace labeloption {
constexpr uint32_t on = 0x01;
constexpr uint32_t atPlotBottom = 0x02;
constexpr uint32_t atPlotTop = 0x04;
constexpr uint32_t below = 0x08;
constexpr uint32_t above = 0x10;
constexpr uint32_t centred = 0x20;
constexpr uint32_t inside = 0x40;
constexpr uint32_t value = 0x80;
constexpr uint32_t text = 0x100;
constexpr uint32_t autoAngle = 0x200;
constexpr uint32_t left = 0x2000;
constexpr uint32_t right = 0x4000;
constexpr uint32_t percent = 0x8000;
constexpr uint32_t fitIntoBar = 0x80000;
constexpr uint32_t centred2 = 0x200000;
constexpr uint32_t above2 = 0x400000;
constexpr uint32_t below2 = 0x800000;
} // namespace labeloption

// The label of one point, once every (labelInterval + 1) calls, emitted as
// a text primitive. `options` 0 takes the curve's labelOptions; `height`
// is the bar height of the fit test; `combine` joins text and value. 1 when
// a label was emitted; 0 for skipped points (interval, labels off, outside
// the value axis's plot box, a missing value, a label that does not fit)
// and for failures of memory or measuring, which also set the chart's
// error bit (0x800).
int16_t drawValueLabel(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                       const ChartAxis* axis, double value, uint32_t options, int16_t combine, const char* text,
                       ChartTextStyle style, ChartCurve* curve);
// Sets the curve's labelAngle to 0 or 900 by whether its labels of rows
// first..last fit the category width (only with labels on and the automatic
// angle, and not while the axes are exchanged). Over 200 rows (100 for text
// labels) the angle is 900 without measuring. Failures set the error bit
// and leave the angle.
void chooseLabelAngle(int32_t categoryWidth, Chart* chart, const ChartAxis* axis, ChartCurve* curve, int32_t first,
                      int32_t last);

// The bounds of the text box at (x, y) of width by height turned by the
// angle of sine and cosine (products truncated).
void rotatedBoxBounds(int32_t* maxX, int32_t* minX, int32_t* maxY, int32_t* minY, int32_t x, int32_t y, int32_t width,
                      int32_t height, double sine, double cosine);
void translateItemPoints(ChartPrimitive* primitive, int32_t dx, int32_t dy);
void rotateItemPoint(int32_t* x, int32_t* y, const ItemRotation* rotation);
void rotateItemPoints(ChartPrimitive* primitive, const ItemRotation* rotation);
// Turns the corners of a text primitive and stores the direction of its
// base line as its angle.
void rotateItem(ChartPrimitive* primitive, const ItemRotation* rotation);
// Widens the bounds by the primitive's points.
void getItemPointBounds(const ChartPrimitive* primitive, int32_t* maxX, int32_t* maxY, int32_t* minX, int32_t* minY);
// The widest and the highest text of records from..to (kind must be 8),
// only those of element id `elementId` when filtering; indices -1 when none
// beats the maxima the caller gives.
void findLargestTextItems(const RecordList* list, uint32_t kind, int16_t elementId, int16_t filterById, int32_t from,
                          int32_t to, int32_t* maxWidth, int32_t* widestIndex, int32_t* maxHeight,
                          int32_t* highestIndex);
// Exchanges minimum and maximum of an axis whose flags have 0x40 (reversed).
void swapReversedAxisLimits(ChartAxis* axis);
