// Stacked areas over the running sums of the stacked curves.
#include "chart/render/stackedareas.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axischain.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/areapolygon.h"
#include "chart/render/categorybars.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/curveresultcolumns.h"
#include "chart/render/ownedblock.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/validvalue.h"

namespace {

constexpr uint32_t kStacked = 0x08;              // ChartCurve::options
constexpr uint32_t kLineOrSteps = 0x00200001;    // with kStacked: a stacked area
constexpr uint32_t kStackedAreasBarCurve = 0x04; // with kStacked: a stacked bar
constexpr uint32_t kFillDown = 0x00000200;
constexpr uint32_t kStackedAreasHidden = 0x10000000;
constexpr uint32_t kStackedAreasCurveDrawn = 0x08; // ChartCurve::options5
constexpr uint32_t kStackedAreasDepthChart = 0x01; // Chart::kindFlags
constexpr uint32_t kStackedAreasLabelsOn = 0x01;   // ChartCurve::options3
constexpr uint32_t kLabelHalfWay = 0x40;
constexpr uint32_t kLabelAtLower = 0x00E00000;
constexpr uint32_t kStackedAreasAreaSamples = 0x0810;
constexpr uint32_t kStackedAreasDrawnSamples = 0x04600000;
constexpr int kStackedAreasDepthExtentField = 1;

void setStackedAreasError(Chart* chart) { chart->stateFlags |= chartstate::error; }

int32_t lastCurve(const Chart* chart) { return std::clamp<int32_t>(chart->curveCount, 0, kChartSlotCount - 1); }

bool isStackedArea(const ChartCurve& c) { return (c.options & kStacked) && (c.options & kLineOrSteps); }

int32_t rowsOf(const StackedCurveData* data) { return data && data->x ? static_cast<int32_t>(data->x[0]) : 0; }

// One walk over the stacked curves: the sums before and after each curve.
struct StackWalk {
    Chart* chart;
    ChartAxis* xAxis;
    const StackedCurveData* data;
    int32_t rows;
    OwnedBlock<double> below; // the running sums before the curve
    OwnedBlock<double> above; // after it (missing where its cell is)
    OwnedBlock<double> sums;  // the running sums, missing cells adding nothing
};

bool startWalk(StackWalk* w) {
    const int32_t n = w->rows + 1;
    if (!w->below.allocate(n) || !w->above.allocate(n) || !w->sums.allocate(n)) {
        setStackedAreasError(w->chart);
        return false;
    }
    w->below[0] = w->above[0] = w->rows;
    return true;
}

// Advances the sums by column k; the curve's lower and upper boundaries.
void stackColumn(StackWalk* w, int32_t k) {
    const double* column = w->data->y[k - 1];
    for (int32_t r = 1; r <= w->rows; ++r) {
        w->below[r] = w->sums[r];
        const double v = column[r];
        if (isValidValue(v)) {
            w->sums[r] += v;
            w->above[r] = w->sums[r];
        } else {
            w->above[r] = kMissingValue;
        }
    }
}

int32_t greatestDepth(Chart* chart) {
    double most = 0;
    for (int32_t c = 1; c <= lastCurve(chart); ++c) {
        const ChartCurve& cv = chart->slots[c];
        if (isStackedArea(cv) && !(cv.options5 & kStackedAreasCurveDrawn))
            most = std::max(most, cv.shapeValues[kStackedAreasDepthExtentField]);
    }
    return toDrawingCoord(chart, most);
}

// The depth of a curve's area: the depth cursor, moved to its place in a
// depth chart, or centred on the deepest curve for a 3-D ribbon.
int32_t depthOf(Chart* chart, const ChartCurve& cv, int32_t z, int32_t deepest) {
    if (chart->kindFlags & kStackedAreasDepthChart) z += toDrawingCoord(chart, cv.depthOffset);
    if ((cv.options & areaoption::ribbon) == areaoption::ribbon)
        z += (toDrawingCoord(chart, cv.shapeValues[kStackedAreasDepthExtentField]) + deepest) / 2;
    return z;
}

// The area (fill) or the upper boundary (no fill) of one stacked curve.
bool drawOneStack(StackWalk* w, int32_t c, bool fill, int32_t z, int32_t deepest) {
    Chart* chart = w->chart;
    ChartCurve& cv = chart->slots[c];
    int16_t type = 0;
    const ChartAxis* yAxis = getCurveYAxis(chart, &cv, &type);
    if (!yAxis) return true;
    setPrimitiveLevel(chart, 255);
    setAttributes(chart, &cv.line2, &cv.fill2);
    setDrawFlags(chart, fill ? uint16_t{0x0208} : uint16_t{0x0801});
    cv.legendSymbolWord |= fill ? kStackedAreasAreaSamples : 0x01u;
    const int32_t depthHere = depthOf(chart, cv, z, deepest);
    const int32_t extent = toDrawingCoord(chart, cv.shapeValues[kStackedAreasDepthExtentField]);
    const int16_t threeD = (cv.options & areaoption::ribbon) == areaoption::ribbon ? 1 : 0;
    setElementId(chart, static_cast<int16_t>(c + 21), 0);
    const double* x = w->data->x;
    if (!fill) {
        // The upper boundary is an open line: as an outlined polygon it
        // would be closed by an edge from its last point back to its first.
        drawCurvePolyline(chart, w->xAxis, yAxis, c, x, w->above.get(), w->rows, depthHere, 1);
        return true;
    }
    if (w->rows < kStripPointLimit) {
        int16_t emitted = 0;
        if (!buildAreaPolygon(chart, &cv, yAxis, w->xAxis, w->rows, x, w->below.get(), w->rows, x, w->above.get(),
                              depthHere, extent, threeD, &emitted, fill ? 1 : 0))
            return false;
        if (emitted) return true;
    }
    // Long curves, and areas whose polygon is too large to emit, as strips.
    drawAreaStrips(chart, &cv, w->xAxis, yAxis, x, w->above.get(), w->below.get(), w->rows, depthHere,
                   threeD ? extent : 0);
    return true;
}

void labelStack(StackWalk* w, int32_t c, int32_t k, int32_t z) {
    Chart* chart = w->chart;
    ChartCurve& cv = chart->slots[c];
    if (!(cv.options3 & kStackedAreasLabelsOn)) return;
    int16_t type = 0;
    const ChartAxis* yAxis = getCurveYAxis(chart, &cv, &type);
    if (!yAxis) return;
    const int32_t* box = yAxis->endPoints;
    const double* column = w->data->y[k - 1];
    for (int32_t r = 1; r <= w->rows; ++r) {
        if (!isValidValue(column[r]) || !isValidValue(w->data->x[r])) continue;
        int32_t x = 0, yUp = 0, yLow = 0;
        if (!mapPointToDrawing(chart, w->data->x[r], w->above[r], &x, &yUp, w->xAxis, yAxis, 0)) continue;
        if (!mapPointToDrawing(chart, w->data->x[r], w->below[r], &x, &yLow, w->xAxis, yAxis, 0)) continue;
        if (x < box[kClipLeft] || x > box[kClipRight]) continue;
        int32_t y = yUp;
        if (cv.options3 & kLabelAtLower)
            y = yLow;
        else if (cv.options3 & kLabelHalfWay)
            y = yLow + (yUp - yLow) / 2;
        drawValueLabel(chart, x, y, z, 0, 0, yAxis, column[r], 0, 0, nullptr, cv.valueLabels.style, &cv);
    }
}

bool finishStack(Chart* chart, ChartAxis* xAxis, int32_t c) {
    ChartCurve& cv = chart->slots[c];
    int16_t type = 0;
    const ChartAxis* yAxis = getCurveYAxis(chart, &cv, &type);
    if (!writeCurveResultColumns(chart, c, xAxis, yAxis)) {
        setStackedAreasError(chart);
        return false;
    }
    cv.options5 |= kStackedAreasCurveDrawn;
    cv.legendSymbolWord |= kStackedAreasDrawnSamples;
    registerCurveElement(chart, c, static_cast<int32_t>(convertCurveFlags(cv.legendSymbolWord, getMarkerBars(&cv))));
    if (!buildCurveLegendText(chart, 1, c, cv.yColumn, -1, nullptr)) return false;
    // A filled area shows a box in its fill as its key; an upper boundary
    // (drawn by the outlines pass after this entry) shows its line.
    if (!(cv.options & kFillDown)) cv.legendSymbolWord = (cv.legendSymbolWord & ~0x10u) | 0x01u;
    return emitLegendEntry(chart, c, cv.legendSymbolWord, nullptr) != 0;
}

// The areas pass (fills, lone boundaries, labels, result columns, legend
// entries) or the outlines pass (the boundaries of the curves without fill).
int16_t walkStacks(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift, bool areas) {
    StackWalk w{chart, axis, data, rowsOf(data), {}, {}, {}};
    if (w.rows < 1 || !data->y) return 1;
    if (!startWalk(&w)) return 0;
    const int32_t deepest = greatestDepth(chart);
    const int32_t z = *depthShift;
    int32_t reached = z;
    const bool alone = data->count < 2;
    int32_t k = 0;
    for (int32_t c = 1; c <= lastCurve(chart); ++c) {
        ChartCurve& cv = chart->slots[c];
        if (!(cv.options & kStacked)) continue;
        ++k;
        if (k > data->count) break;
        if (!isStackedArea(cv) || (cv.options & kStackedAreasHidden)) continue;
        stackColumn(&w, k);
        reached = std::max(reached, depthOf(chart, cv, z, deepest));
        if (areas && (cv.options5 & kStackedAreasCurveDrawn)) continue;
        if (!areas && !(cv.options5 & kStackedAreasCurveDrawn)) continue;
        const bool fill = (cv.options & kFillDown) != 0;
        const bool drawsHere = areas ? fill || alone : !fill;
        if (drawsHere && !drawOneStack(&w, c, fill, z, deepest)) return 0;
        if (areas) {
            labelStack(&w, c, k, depthOf(chart, cv, z, deepest));
            if (chart->stateFlags & chartstate::error) return 0;
            if (!finishStack(chart, axis, c)) return 0;
        }
    }
    setDrawFlags(chart, 0x0200);
    // The depth cursor moves once, after the last call of the two.
    if (!areas || alone) *depthShift = reached;
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

// The rows of the stacked values in the order of their X values, the rows
// without an X at the end (they draw nothing): an area over X runs from the
// least X to the greatest whatever the order of the table's rows (in row
// order, unsorted X drew areas that crossed themselves). Rows of equal X
// keep their order. Only the copies move; the data store stays as it is.
bool putRowsInXOrder(Chart* chart, BarArrays* arrays) {
    const int32_t rows = arrays->rows;
    const double* x = arrays->x;
    auto xOf = [x](int32_t r) { return isValidValue(x[r]) ? x[r] : kMissingValue; };
    bool ordered = true;
    for (int32_t r = 2; r <= rows && ordered; ++r) ordered = !(xOf(r) < xOf(r - 1));
    if (ordered) return true;
    OwnedBlock<int32_t> order;
    OwnedBlock<double> moved;
    if (!order.allocate(rows) || !moved.allocate(rows)) {
        setStackedAreasError(chart);
        return false;
    }
    for (int32_t r = 0; r < rows; ++r) order[r] = r + 1;
    std::stable_sort(order.get(), order.get() + rows, [&](int32_t a, int32_t b) { return xOf(a) < xOf(b); });
    auto permute = [&](double* values) {
        for (int32_t r = 0; r < rows; ++r) moved[r] = values[order[r]];
        std::copy(moved.get(), moved.get() + rows, values + 1);
    };
    permute(arrays->x);
    for (int32_t k = 1; k <= arrays->columns; ++k) permute(arrays->column(k));
    return true;
}

} // namespace

int16_t collectStackedAreaData(Chart* chart, ChartAxis* axis, StackedCurveData* out) {
    (void)axis;
    *out = StackedCurveData{};
    BarArrays arrays;
    if (!buildBarArrays(chart, 1, &arrays)) return 0;
    if (!putRowsInXOrder(chart, &arrays)) return 0;
    const int32_t columns = arrays.columns;
    auto** y = static_cast<double**>(allocMem(static_cast<int32_t>(sizeof(double*)) * std::max(columns, 1)));
    if (!y) {
        setStackedAreasError(chart);
        return 0;
    }
    for (int32_t k = 1; k <= columns; ++k) y[k - 1] = arrays.column(k);
    if (columns == 0) y[0] = arrays.cells;
    out->x = arrays.x;
    out->y = y;
    out->count = columns;
    arrays.x = arrays.cells = nullptr;
    return 1;
}

void releaseStackedAreaData(StackedCurveData* data) {
    if (data->y) freeMem(data->y[0]);
    freeMem(data->y);
    freeMem(data->x);
    *data = StackedCurveData{};
}

int16_t drawStackedAreas(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift) {
    // The stacked bar curves stand on the sums below them as bars of the
    // stacked bar pass; the curves' own pass leaves every stacked curve to
    // this one, so that without it a stacked bar chart drew no bars.
    bool bars = false;
    for (int32_t c = 1; c <= lastCurve(chart); ++c) {
        const ChartCurve& cv = chart->slots[c];
        bars |= (cv.options & kStacked) && (cv.options & kStackedAreasBarCurve) && !(cv.options & kStackedAreasHidden);
    }
    if (bars) {
        BarArrays arrays;
        if (!buildBarArrays(chart, 1, &arrays)) return 0;
        if (!drawCategoryBars(chart, axis, arrays, depthShift, 1)) return 0;
    }
    return walkStacks(chart, axis, data, depthShift, true);
}

int16_t drawStackedOutlines(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift) {
    return walkStacks(chart, axis, data, depthShift, false);
}
