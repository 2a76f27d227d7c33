// The feature masks of a chart's curves: what the chart kind lets a curve
// show (allowed) and what is switched on when the curve first meets the
// kind (defaults), by the kind bits and the curve's options.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

uint32_t allowedFeatures(const Chart* chart, const ChartCurve* curve);
uint32_t defaultFeatures(const Chart* chart, const ChartCurve* curve);
// Refreshes the masks of curve `number` (0 the template). 1 when the
// defaults were replaced, 0 when only the allowed mask was (a chart
// computed before keeps the defaults of curves whose presets were applied).
int16_t refreshCurveFeatures(const Chart* chart, int32_t number, ChartCurve* curve);
// The template, then curves 1..count (wrapping above 32), each when the
// template's defaults were replaced or its presets are not yet applied.
void refreshChartFeatures(Chart* chart, int32_t count);
// Refreshes the template; when its defaults were replaced every slot takes
// both masks.
void spreadTemplateFeatures(Chart* chart);
// Every slot takes the template curve's text style.
void spreadTemplateTextStyle(Chart* chart);
