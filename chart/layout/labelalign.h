// Tick labels of an axis after they were emitted: all as wide as the widest
// or shifted by their alignment, and turned by the label angle about their
// tick. Only the text primitives first..last (1-based) that carry
// `elementId` are touched.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct NumberLabelFormat;

// Labels of a vertical axis standing at x = `position`. *extent becomes the
// widest label width (left as it was when nothing is done: output
// suppressed, labels off, fewer primitives than `first`). Always 1.
int16_t alignLabelsAlongY(Chart* chart, const ChartAxis* axis, const NumberLabelFormat& labels, int16_t elementId,
                          int32_t first, int32_t last, int32_t position, int32_t* extent);
// Labels of a horizontal axis at y = `position`; *extent the widest width
// when turned, else the largest height.
int16_t alignLabelsAlongX(Chart* chart, const ChartAxis* axis, const NumberLabelFormat& labels, int16_t elementId,
                          int32_t first, int32_t last, int32_t position, int32_t* extent);
// Turns each label by `angle` (tenths, counter-clockwise) about its point on
// the axis line; labels turned by 900 or -900 are moved back onto their
// tick. *outer: the largest x of positive-side labels, else the smallest;
// *top: the largest y (bounds start at 0).
void rotateLabelsAlongY(Chart* chart, int16_t elementId, int32_t first, int32_t last, int16_t positiveSide,
                        int32_t position, int16_t angle, int32_t* outer, int32_t* top);
// The same for a horizontal axis: *right the largest x, *outer the largest
// y of positive-side labels, else the smallest.
void rotateLabelsAlongX(Chart* chart, int16_t elementId, int32_t first, int32_t last, int16_t positiveSide,
                        int32_t position, int16_t angle, int32_t* right, int32_t* outer);
