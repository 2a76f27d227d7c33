// The pie settings of a chart under their own names (piechart.h lists the
// record fields that hold them), and the bits the pie code reads.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

namespace piebits {
// Chart::stateFlags (calcStatus) used as options.
constexpr uint32_t percentages = 0x04;
constexpr uint32_t areaProportional = 0x40;
// legendOptions (byte 1 of valueBoxes[0].value1).
constexpr uint32_t legendShown = 0x0200;
constexpr uint32_t legendShownToo = 0x0400;
constexpr uint32_t legendShownOld = 0x0800; // charts of version stamps below 43
constexpr uint32_t labelsAround = 0x1000;
constexpr uint32_t labelsInColumns = 0x2000;
constexpr uint32_t oneValue = 0x8000;
// ChartCurve::options5 (optionFlags2).
constexpr uint32_t slotDrawn = 0x40;
constexpr uint32_t fillFollowsSector = 0x40000;
constexpr uint32_t outlined = 0x200000;
// ChartCurve::options3 (labelOptions).
constexpr uint32_t valueLabel = 0x01;
constexpr uint32_t compositeLabel = 0x20;
constexpr uint32_t nameInLabel = 0x100;
constexpr uint32_t valueInLegend = 0x400;
constexpr uint32_t percentSign = 0x8000;
} // namespace piebits

inline int16_t& pieKindOption(Chart* chart) { return chart->sectorOption; }
inline int16_t& pieStartAngle(Chart* chart) { return chart->renderOption; }
inline int16_t& pieDirection(Chart* chart) { return chart->renderOption2; }
inline double& pieHoleDiameter(Chart* chart) { return chart->renderRatio; }
inline int16_t& pieLabelDistance(Chart* chart) { return chart->sectorOption2; }
inline double& pieReferenceValue(Chart* chart) { return chart->templateCurve.shapeValues[5]; }
inline double& pieThickness(Chart* chart) { return chart->templateCurve.shapeValues[11]; }
inline double& pieGap(Chart* chart) { return chart->templateCurve.shapeValues[9]; }
inline double& pullOutDistance(ChartCurve& slot) { return slot.shapeValues[11]; }
// Whether a sector's label and legend entry show its value: asked for by the
// label options, or by the percentages of the kind's "Percent labels" switch
// (the percent sign is set on every drawn slot while the chart shows
// percentages), which would otherwise leave the labels with the names only.
inline bool pieValueShown(const ChartCurve& slot) {
    return (slot.options3 & (piebits::valueInLegend | piebits::percentSign)) != 0;
}
inline uint32_t& pieLegendWord(Chart* chart) { return reinterpret_cast<uint32_t&>(chart->valueBoxes[0].value1); }
// 1 or -1.
inline int16_t pieSense(Chart* chart) { return chart->renderOption2 < 0 ? -1 : 1; }
