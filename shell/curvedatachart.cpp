// The curve data tool's operations on a chart.
#include "shell/curvedatachart.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "chart/layout/axischain.h"
#include "chart/layout/axisconversion.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartpartids.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/editor/tools/curvedatachartops.h"
#include "graph/editor/tools/curvedatatool.h"
#include "text/markuptag.h"

namespace {

// Gives the curve data tool a chart's cells, their names and the conversions between curve values
// and page points, through one constant function table. Both conversions, the range test and
// describeCurve first go through findCurveAxes, which looks the axes up again at each call, so no
// state is kept here between calls. The columns that describeCurve reports are the numbers
// cellValue and cellName take; row 0 and column 0 hold names, not values. On failure the functions
// return 0, a null name or the missing value.
constexpr int16_t kAngleModes = 0x1FE; // ChartAxis::valueMode of a polar angle axis
// Chart::layoutFlags: row numbers serve as X for every curve.
constexpr uint32_t kCurveDataChartRowCategories = 0x00200000;

// The two axes of one curve. `exchanged` is 1 for a turned chart, where the X axis runs up the
// page.
struct CurveAxes {
    ChartAxis* x;
    ChartAxis* y;
    int16_t exchanged;
};

// The curve's two axes when the conversions can place its values: both
// placed as axes 1 to 21 of a plain (not polar, not turned in space) chart
// and with a scale factor.
bool findCurveAxes(Chart* chart, int16_t curve, CurveAxes* out) {
    // Slot 0 is refused as well, so the first usable curve is 1 and the last is kChartSlotCount -
    // 1.
    if (curve < 1 || curve >= kChartSlotCount) return false;
    const ChartCurve* c = &chart->slots[curve];
    int16_t type = 0;
    ChartAxis* x = getCurveXAxis(chart, c, &type);
    ChartAxis* y = getCurveYAxis(chart, c, &type);
    if (!x || !y) return false;
    // The mask 0x1FE covers bits 1 to 8 of valueMode; bit 0 may be set without refusing the axis.
    if ((x->valueMode & kAngleModes) || (chart->kindFlags & scenekind::view3D)) return false;
    const double* a = chart->view.angles;
    if (a[0] != 0.0 || a[1] != 0.0 || a[2] != 0.0) return false;
    for (const ChartAxis* axis : {x, y}) {
        if (axis->placement < 1 || axis->placement > 21) return false;
        uint8_t t = 0;
        // Only the scale factor counts here; what the call writes to `t` is dropped.
        if (getConversionScale(axis, &t) == 0.0) return false;
    }
    *out = CurveAxes{x, y, static_cast<int16_t>((chart->stateFlags & chartstate::turned) ? 1 : 0)};
    return true;
}

// Clears `out` before any test, so a refused curve leaves an empty record beside the result 0. A
// store with no rows is still described, with rows = 0.
int16_t describeCurve(Chart* chart, int16_t curve, CurveDataCurve* out) {
    *out = CurveDataCurve{};
    CurveAxes axes{};
    if (!findCurveAxes(chart, curve, &axes)) return 0;
    const ChartCurve& c = chart->slots[curve];
    const ChartDataStore& store = chart->dataStore;
    if (!store.cells || store.rows < 0) return 0;
    // With row numbers as X the curve's own xColumn is neither checked nor reported: xColumn 2 and
    // yColumn 5 give firstColumn 0 and secondColumn 5.
    const bool rowNumbers = (chart->layoutFlags & kCurveDataChartRowCategories) != 0;
    // Column numbers start at 1, while columnInfo is indexed from 0; this range test keeps the
    // yColumn - 1 below inside the array.
    if (c.yColumn < 1 || c.yColumn > store.columns) return 0;
    if (!rowNumbers && (c.xColumn < 1 || c.xColumn > store.columns)) return 0;
    // A column that came from a date or other formatted source column is
    // not edited as plain numbers.
    if (store.columnInfo && store.columnInfo[c.yColumn - 1].columnKind != 0) return 0;
    *out = CurveDataCurve{.rows = store.rows,
                          .firstColumn = rowNumbers ? 0 : c.xColumn,
                          .secondColumn = c.yColumn,
                          .rowNumbers = static_cast<int16_t>(rowNumbers ? 1 : 0),
                          .exchanged = axes.exchanged};
    return 1;
}

// Rows and columns count from 1 and index `cells` directly. Anything outside the table reads as a
// missing value, so callers may probe past the end.
double cellValue(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& store = chart->dataStore;
    if (!store.cells || row < 1 || row > store.rows || column < 1 || column > store.columns) return kMissingValue;
    return store.cells[row][column];
}

const char* cellName(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& store = chart->dataStore;
    // Cell (0, 0) fits both tests; this one comes first, so its name is taken from columnNames.
    if (row == 0 && column >= 0 && column <= store.columns)
        return store.columnNames ? store.columnNames[column] : nullptr;
    if (column == 0 && row >= 0 && row <= store.rows) return store.rowNames ? store.rowNames[row] : nullptr;
    return nullptr;
}

int16_t valuesToPage(Chart* chart, int16_t curve, double first, double second, Point* out) {
    CurveAxes axes{};
    if (!findCurveAxes(chart, curve, &axes)) return 0;
    const double a = axisChartCoordinate(chart, axes.x, axes.x->placement, first, axes.exchanged);
    const double b = axisChartCoordinate(chart, axes.y, axes.y->placement, second, axes.exchanged);
    // A NaN would slip through the limit test below, because every comparison with it is false.
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    // The exchanged chart shows the X values up the page and the Y values
    // across it.
    const double x = axes.exchanged ? b : a, y = axes.exchanged ? a : b;
    // The limit is tested on the position times 10000, so 2.5 is compared as 25000. It has to come
    // before the conversion to a drawing point; on refusal `out` stays untouched.
    if (std::fabs(x * 10000.0) >= kMaxDrawingCoord || std::fabs(y * 10000.0) >= kMaxDrawingCoord) return 0;
    *out = toDrawingPoint(chart, x, y);
    return 1;
}

// The reverse of valuesToPage. There is no swap here: both searches get the whole chart point
// together with `exchanged`. The results are written only after both axes have given a value, so a
// failure leaves the caller's numbers as they were.
int16_t pageToValues(Chart* chart, int16_t curve, Point page, double* first, double* second) {
    CurveAxes axes{};
    if (!findCurveAxes(chart, curve, &axes)) return 0;
    double x = 0, y = 0;
    toChartCoordinates(chart, page, &x, &y);
    double a = 0, b = 0;
    if (!findAxisValueAtChartPosition(chart, axes.x, axes.x->placement, x, y, axes.exchanged, &a)) return 0;
    if (!findAxisValueAtChartPosition(chart, axes.y, axes.y->placement, x, y, axes.exchanged, &b)) return 0;
    *first = a;
    *second = b;
    return 1;
}

// 0 means either out of range or that the axes cannot be used; the caller cannot tell which.
int16_t isInFirstAxisRange(Chart* chart, int16_t curve, double first) {
    CurveAxes axes{};
    if (!findCurveAxes(chart, curve, &axes)) return 0;
    return isInRange(first, axes.x->minimum, axes.x->maximum) ? 1 : 0;
}

constexpr CurveDataChartOps kCurveDataChartServices{
    .describeCurve = describeCurve,
    .cellValue = cellValue,
    .cellName = cellName,
    .valuesToPage = valuesToPage,
    .pageToValues = pageToValues,
    .isInFirstAxisRange = isInFirstAxisRange,
};

} // namespace

const CurveDataChartOps* curveDataChartServices() { return &kCurveDataChartServices; }

// An index below 1 means the part belongs to no curve, and the tool is not started.
int32_t startCurveDataOnPart(GraphDocument* document, Chart* chart, int16_t elementId) {
    const int16_t curve = mapCurveIdToIndex(elementId);
    return curve >= 1 ? startCurveDataTool(document, chart, curve) : 0;
}
