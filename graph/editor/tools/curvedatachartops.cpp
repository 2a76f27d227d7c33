// The curve data tool's calls to the chart modules, with their empty
// defaults.
#include "graph/editor/tools/curvedatachartops.h"

#include "framework/base/missingvalue.h"

namespace {

// Global: the chart modules' operations, installed once at start-up.
const CurveDataChartOps* chartOps = nullptr;

} // namespace

// Only the pointer is stored, so the table must stay alive for as long as the wrappers below may
// be called.
void setCurveDataChartOps(const CurveDataChartOps* ops) { chartOps = ops; }

const CurveDataChartOps* getCurveDataChartOps() { return chartOps; }

// The result is zeroed before the checks, so a refused call still leaves defined contents; `out`
// itself must not be null.
int16_t describeDataCurve(Chart* chart, int16_t curve, CurveDataCurve* out) {
    *out = CurveDataCurve{};
    if (!chart || !chartOps || !chartOps->describeCurve) return 0;
    return chartOps->describeCurve(chart, curve, out);
}

// The missing value as default makes fillCurveTable pass over the row.
double readCurveCell(const Chart* chart, int32_t row, int32_t column) {
    if (!chart || !chartOps || !chartOps->cellValue) return kMissingValue;
    return chartOps->cellValue(chart, row, column);
}

const char* readCurveCellName(const Chart* chart, int32_t row, int32_t column) {
    if (!chart || !chartOps || !chartOps->cellName) return nullptr;
    return chartOps->cellName(chart, row, column);
}

// Without a slot the point is left untouched, so callers must go by the result and not by `out`.
int16_t placeCurveValues(Chart* chart, int16_t curve, double first, double second, Point* out) {
    if (!chart || !chartOps || !chartOps->valuesToPage) return 0;
    return chartOps->valuesToPage(chart, curve, first, second, out);
}

// As above, `first` and `second` keep the caller's values when the slot is empty.
int16_t readCurveValuesAt(Chart* chart, int16_t curve, Point page, double* first, double* second) {
    if (!chart || !chartOps || !chartOps->pageToValues) return 0;
    return chartOps->pageToValues(chart, curve, page, first, second);
}

// With the default of 0, fillCurveTable leaves the inRange flag off.
int16_t isInCurveFirstRange(Chart* chart, int16_t curve, double first) {
    if (!chart || !chartOps || !chartOps->isInFirstAxisRange) return 0;
    return chartOps->isInFirstAxisRange(chart, curve, first);
}
