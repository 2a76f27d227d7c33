// The fields of a curve that the settings pages of the chart families edit,
// under the names of the pages. The curve record keeps most of them in its
// array of shape values; this table says which entry holds which.
//
//   errorBarCapWidth (cm)          shapeValues[0]
//   barWidthCm (cm)                shapeValues[1]
//   auxLength (cm)                 shapeValues[2]
//   barGroupPercent                shapeValues[3]
//   barWidthPercent                shapeValues[4]
//   baseValue                      shapeValues[5]
//   smoothingParameter             shapeValues[8]
//   barStylePercent (0..100)       shapeValues[10]
//   curveExtent (cm)               shapeValues[11]
//   barFactor                      shapeValues[12]
//   barStyle, barStyleCount        sectionShape, cornerCount
//   barStyleLength (cm)            inset
//   depthSize (cm)                 depthOffset
//   curveOptions, curveState       options, options5
//   valueLabelFlags                options3
// and of the chart
//   chartFlags, chartStatus        kindFlags, stateFlags
//   pieStartAngle, pieDirection    renderOption, renderOption2
//   pieLength (cm)                 renderRatio
//   pieSecondAngle (tenths)        sectorOption
//   chartTextBoxes                 placeCount, places (flags: the mark)
//   an axis's kind (0 unused)      ChartAxis::placement
//   its first reference line       ChartAxis::marks[0] (kind: shown,
//                                  position: its value)
#pragma once
#include <cstdint>

#include "chart/layout/curveoptions.h"

namespace curvefield {
constexpr int errorBarCapWidth = 0, barWidthCm = 1, auxLength = 2, barGroupPercent = 3, barWidthPercent = 4,
              baseValue = 5, smoothingParameter = 8, barStylePercent = 10, curveExtent = 11, barFactor = 12;
} // namespace curvefield

// Bits of ChartCurve::options (curveOptions) the pages read or write, beside
// those the chart code names (chart/layout/curveoptions.h: stackedBars).
namespace curveoption {
constexpr uint32_t drawAsLine = 0x1, bandToNext = 0x10, bandPair = 0x20, absoluteBarWidth = 0x40,
                   fillToBaseline = 0x200, deviationBars = 0x400, xDeviationBars = 0x800, altLineStyle = 0x1000,
                   dropLines = 0x4000, pointMarkers = 0x8000, joinPolyline = 0x100000, joinSegments = 0x200000,
                   multiBand = 0x3C00000;
} // namespace curveoption

// Bits of ChartCurve::options5 (curveState) the pages switch.
namespace curvestatebit {
constexpr uint32_t gapsAtMissing = 0x2, seriesLines = 0x4, joinEvery = 0x80000, gridOverFillV = 0x40000,
                   gridOverFillH = 0x2000000, breakMarks = 0x20000000;
} // namespace curvestatebit

// Bits of the chart's kindFlags (chartFlags) and stateFlags (chartStatus).
namespace settingschart {
constexpr uint32_t depthEffect = 0x1, noLegendEntries = 0x400, polarLayout = 0x800;
constexpr uint32_t fixedPieTotal = 0x40, allCurvesMode = 0x80000;
} // namespace settingschart
