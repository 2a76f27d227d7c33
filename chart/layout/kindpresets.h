// Chart kind presets: the settings that a chart kind gives a chart computed
// for the first time, new axes and curves that have not met the kind yet
// (marked by bit 0x40 of a curve's options5 once applied).
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

// Bit 0x40 of options5: the kind presets reached the curve.
inline constexpr uint32_t kKindPresetsApplied = 0x40;

void applyKindPresets(Chart* chart, int16_t rescaleY);
// Presets of charts drawn as bars or bands (layout flag 0x02).
void applyBarPresets(Chart* chart, int16_t rescaleY);
void applyCurveKindPresets(Chart* chart, ChartCurve* curve, int32_t number);
// A new chart's curves carry only the colours of their markers: no symbol,
// no size, no outline and no fill. Each part missing is taken from the
// entry of curve `number` in the marker style sets; a marker of the user's
// own is kept.
void giveVisibleMarker(ChartCurve* curve, int32_t number);
// The text angle of curves whose label style is 3 and of the two chart
// texts: 0 for turned 3-D output, else 90.
void setCurveTextAngles(Chart* chart);
// True when the option byte has 0x80 or 0x10.
bool isStackedOption(uint32_t optionByte);
