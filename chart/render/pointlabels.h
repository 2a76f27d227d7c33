// The point labels of one curve's drawing: the value labels of the bars of
// an X-Y bar curve, collected while the curve is drawn on every axis of its
// chains and placed once at its end, each with the name of its row.
// Opened for a bar curve (not a range bar curve) with value labels among
// its default features in a chart whose bar value labels are on.
#pragma once
#include <cstdint>

struct Chart;
struct LabelRegistry;

// Opens the registry of the curve when it collects labels (closing one
// left open). 1, or 0 with the chart's error bit set when memory ran out.
int16_t beginPointLabels(Chart* chart, int32_t curve);
// The open registry, or null.
LabelRegistry* openPointLabels(const Chart* chart);
// Places the collected labels when `labelBars` and closes the registry.
void endPointLabels(Chart* chart, int32_t curve, int16_t labelBars);
