// The bits of the curve and chart records that the per-curve analysis
// reads and writes, under the names of its steps (chart/layout/chartnames.h
// gives the record field behind each word).
#pragma once
#include <cstdint>

namespace analysis {

// ChartCurve::options.
namespace curvebit {
constexpr uint32_t drawAsLine = 0x00000001;
constexpr uint32_t halfStepShift = 0x00000002;
constexpr uint32_t bandToNext = 0x00000010;
constexpr uint32_t filledMarkers = 0x00000100;
constexpr uint32_t fillToBaseline = 0x00000200;
constexpr uint32_t deviationBars = 0x00000400;
constexpr uint32_t xDeviationBars = 0x00000800;
constexpr uint32_t altLineStyle = 0x00001000;
constexpr uint32_t pointStems = 0x00002000;
constexpr uint32_t dropLines = 0x00004000;
constexpr uint32_t pointMarkers = 0x00008000;
constexpr uint32_t cubicSpline = 0x00010000;
constexpr uint32_t smoothingSpline = 0x00020000;
constexpr uint32_t polynomialFit = 0x00040000;
constexpr uint32_t nonlinearFit = 0x00080000;
constexpr uint32_t joinPolyline = 0x00100000;
constexpr uint32_t joinSegments = 0x00200000;
constexpr uint32_t akimaSpline = 0x04000000;
constexpr uint32_t linearPrediction = 0x08000000;
constexpr uint32_t integrateCurve = 0x20000000;
constexpr uint32_t differentiateCurve = 0x40000000;
constexpr uint32_t savitzkyGolay = 0x80000000;
} // namespace curvebit

// ChartCurve::options5 (curveState).
namespace curvestate {
constexpr uint32_t gapsAtMissing = 0x00000002;
constexpr uint32_t curveDrawn = 0x00000008;
constexpr uint32_t rowsSortedByX = 0x00100000;
constexpr uint32_t lineSwitchOn = 0x00200000;
constexpr uint32_t copyToResultTable = 0x01000000;
constexpr uint32_t copiedToResultTable = 0x40000000;
} // namespace curvestate

// Chart::kindFlags (chartFlags).
namespace chartflag {
constexpr uint32_t vectorChart = 0x00000010;
constexpr uint32_t noLegendEntries = 0x00000400;
constexpr uint32_t polarLayout = 0x00000800;
constexpr uint32_t colourMarkersByValue = 0x00020000;
constexpr uint32_t errorProbabilityMode = 0x02000000;
} // namespace chartflag

// Chart::layoutFlags (plotFlags).
namespace plotflag {
constexpr uint32_t errorBarsOn = 0x00000080;
constexpr uint32_t fitDrawn = 0x00100000; // a regression or nonlinear fit was drawn
constexpr uint32_t xFromRowNumbers = 0x00200000;
} // namespace plotflag

// ChartCurve::options4 (smoothOptions, low byte).
constexpr uint32_t kMovingAverage = 0x01;

// The curve's filter kind (low four bits of ChartCurve::filterFlags).
inline uint32_t filterKindOf(uint32_t filterFlags) { return filterFlags & 0xF; }

} // namespace analysis
