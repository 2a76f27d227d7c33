// A curve of 1,000,000 points from the data store to clipped polylines:
// loadCurveRows, then drawCurvePolyline on a Cartesian pair of axes (the
// curve leaves the plot box above and below 64 times, every 10,007th value
// is missing) and on a polar pair (radii beyond the outer circle clamped).
// Each run checks what it emitted (outside the timed part): no primitive
// holds more than 2038 points, every point lies in the box or the circle,
// and every data point inside appears.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/curvepolyline.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kPoints = 1000000;

// The chart is filled by hand, with no column check or layout computation to complete it, so what
// the loading and drawing code reads has to come from initChart or from here. The caller owns the
// chart and ends with releaseComputedChart.
Chart* curveChart(bool polar) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kPoints;
    store.columns = 2;
    // Row 0 holds the column codes and column 0 stays unused, so 1,000,000 points take 1,000,001
    // rows of three cells.
    store.cells = static_cast<double**>(allocMatrix(kPoints + 1, 3, sizeof(double)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(2 * sizeof(ChartColumnInfo)));
    store.cells[0][1] = 2;
    store.cells[0][2] = 1;
    for (int32_t r = 1; r <= kPoints; ++r) {
        // t stops just short of 1, so x ends at 9.99999 (or 359.99964 degrees) and stays within
        // its axis. One sine period takes 15,625 rows and swings from -1 to 11, past both ends of
        // the 0 to 10 axis. Rows 10,007, 20,014 and so on up to 990,693 are missing, 99 in all.
        const double t = (r - 1.0) / kPoints;
        store.cells[r][1] = polar ? 360.0 * t : 10.0 * t;
        store.cells[r][2] = r % 10007 == 0 ? kMissingValue : 5.0 + 6.0 * std::sin(t * 64 * 2 * M_PI);
    }
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    // Origin 2 and length 10 span 2 to 12, which at 10,000 page units each is the box 20,000 to
    // 120,000 below. Origin, length and box must change together, along with the limits in
    // checkOutput.
    for (ChartAxis* a : {&x, &y}) {
        a->minimum = 0;
        a->maximum = 10;
        a->length = 10;
        a->scaleFactor = 1;
        a->originX = a->originY = 2;
        a->valueMode = 1;
        a->scaleTransform = 0;
    }
    x.placement = 1;
    y.placement = 4;
    // The polar pair shares one centre at 12, page position 120,000, and radius 10 reaches 100,000
    // units from it. checkOutput measures from the same centre.
    if (polar) {
        x.maximum = 360;
        x.valueMode = 0x02;
        x.originX = x.originY = y.originX = y.originY = 12;
        y.scaleFactor = 1;
    }
    const int32_t box[4] = {20000, 120000, 120000, 20000};
    for (int i = 0; i < 4; ++i) y.endPoints[i] = box[i];
    ChartCurve& curve = chart->slots[1];
    // Axis numbers count from 1, so 1 and 4 name axes[0] and axes[3], the pair passed to
    // drawCurvePolyline.
    curve.xAxis = 1;
    curve.yAxis = 4;
    curve.xColumn = 1;
    curve.yColumn = 2;
    curve.line1.width = 100;
    if (polar) curve.options |= curveoption::polarClamp;
    return chart;
}

// Whether the output keeps its promises; inside counts the data points that
// had to appear.
bool checkOutput(const Chart* chart, bool polar, int64_t* emitted) {
    // The total counts the points of each primitive, including those added where the line is cut
    // at the box, so it may exceed the number of data points inside.
    const int32_t n = countRecords(chart->primitives, 0);
    *emitted = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (p->pointCount > kMaxCurvePolylinePoints) return false;
        const ChartPoint* pt = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            if (polar) {
                // Page coordinates are whole numbers, so a point on the circle can round to
                // slightly beyond it; hence the 2 units of slack.
                if (std::hypot(pt[k].x - 120000.0, pt[k].y - 120000.0) > 100000 + 2) return false;
            } else if (pt[k].x < 20000 || pt[k].x > 120000 || pt[k].y < 20000 || pt[k].y > 120000) {
                return false;
            }
        }
        *emitted += p->pointCount;
    }
    return true;
}

int64_t countInsidePoints(const Chart* chart) {
    int64_t inside = 0;
    // This is a lower bound for the emitted points: clamped radii and cut points come on top. It
    // relies on kMissingValue lying outside 0 to 10.
    for (int32_t r = 1; r <= kPoints; ++r) {
        const double y = chart->dataStore.cells[r][2];
        if (y >= 0 && y <= 10) ++inside;
    }
    return inside;
}

void drawLargeCurve(benchmark::State& state, bool polar) {
    Chart* chart = curveChart(polar);
    const int64_t inside = countInsidePoints(chart);
    int64_t emitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        int32_t* rows = nullptr;
        double *x = nullptr, *y = nullptr;
        int32_t n = 0;
        const int16_t loaded = loadCurveRows(chart, &chart->slots[1], &rows, &x, &y, &n);
        const int16_t drawn = drawCurvePolyline(chart, &chart->axes[0], &chart->axes[3], 1, x, y, n, 0, 1);
        state.PauseTiming();
        const char* fault = nullptr;
        // Rows with a missing value count too: n must be the full 1,000,000, so the gaps reach
        // drawCurvePolyline as missing values.
        if (!loaded || n != kPoints)
            fault = "the curve did not load whole";
        else if (!drawn || (chart->stateFlags & chartstate::error))
            fault = "the curve was not drawn";
        else if (!checkOutput(chart, polar, &emitted))
            fault = "a primitive is too long or leaves the plot";
        else if (emitted < inside)
            fault = "points inside the plot are missing";
        // The loaded arrays belong to this loop and are freed before the fault is acted on, so a
        // failed run gives them back as well.
        freeMem(rows);
        freeMem(x);
        freeMem(y);
        if (fault) {
            state.SkipWithError(fault);
            // Leaving by break rather than return still reaches releaseComputedChart.
            break;
        }
        state.ResumeTiming();
    }
    state.counters["points_emitted"] = static_cast<double>(emitted);
    releaseComputedChart(chart);
}

void drawLargeCurveCartesian(benchmark::State& state) { drawLargeCurve(state, false); }
void drawLargeCurvePolar(benchmark::State& state) { drawLargeCurve(state, true); }

} // namespace

BENCHMARK(drawLargeCurveCartesian)->Unit(benchmark::kMillisecond);
BENCHMARK(drawLargeCurvePolar)->Unit(benchmark::kMillisecond);
