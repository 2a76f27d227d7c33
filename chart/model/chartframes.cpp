// Coordinate frames of a chart.
#include "chart/model/chartframes.h"

#include <algorithm>
#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/numfunc.h"

namespace {

// Converts chart positions to drawing units and back by scaling, shifting by the chart's origin
// and turning y over, and finds a chart's reference point by first deciding which vertical axis it
// plots against.
constexpr double kFramesUnitsPerCm = 10000.0;
// The kind bits that decide which axes a chart plots against.
constexpr uint32_t kKindBit1 = 0x1;
constexpr uint32_t kKindBit4 = 0x4;
constexpr uint32_t kFramesKindBit8 = 0x8;
constexpr uint32_t kFramesTextTable = 0x200; // kindFlags
constexpr int16_t kAgainstAxis20 = 0x200;    // layoutMode

int32_t saturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

} // namespace

Point toDrawingPoint(const Chart* chart, double x, double y) {
    // The difference is taken in 64 bits and only then clamped, as two int32 values can differ by
    // more than an int32 holds. x = 2 with originX 5000 gives 20000 - 5000 = 15000.
    const int64_t px = int64_t{roundToInt(x * kFramesUnitsPerCm)} - chart->originX;
    const int64_t py = int64_t{chart->originY} - roundToInt(y * kFramesUnitsPerCm);
    return {saturate(px), saturate(py)};
}

void toChartCoordinates(const Chart* chart, Point point, double* x, double* y) {
    *x = (double(chart->originX) + point.x) / kFramesUnitsPerCm;
    *y = (double(chart->originY) - point.y) / kFramesUnitsPerCm;
}

Point toPageDrawingPoint(double x, double y) {
    return {roundToInt(x * kFramesUnitsPerCm), roundToInt(y * kFramesUnitsPerCm)};
}

int16_t usesAxes20And21(const Chart* chart) {
    const bool against20 = (chart->layoutMode & kAgainstAxis20) != 0;
    // For 0x8 kinds the layout bit counts directly with 0x1 and inverted without it; other kinds
    // need 0x4 and the bit together.
    if (chart->kindFlags & kFramesKindBit8) return (chart->kindFlags & kKindBit1) ? against20 : !against20;
    return (chart->kindFlags & kKindBit4) && against20 ? 1 : 0;
}

Point chartReferencePoint(const Chart* chart) {
    if (chart->kindFlags & kFramesTextTable)
        return toDrawingPoint(chart, chart->tableLayout.values[2], chart->tableLayout.values[3]);
    // Array indices are one below the axis numbers: 19 is axis 20, 3 is axis 4.
    const ChartAxis& vertical = chart->axes[usesAxes20And21(chart) ? 19 : 3];
    return toDrawingPoint(chart, chart->axes[0].originX, vertical.originY);
}
