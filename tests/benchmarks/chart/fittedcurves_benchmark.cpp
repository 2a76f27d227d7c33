// The fitted curves of a curve on many points, each beside its outside
// yardstick on the same data in the same run: a cubic regression with its
// result text and table cells on 1,000,000 points against numpy's
// polyfit with the unscaled covariance, an Akima curve through 100,000
// points against scipy's Akima1DInterpolator at as many x as the curve
// drew. Each run checks its answer outside the timed part and prints the
// ratio of our time to the yardstick's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/akima.h"
#include "analysis/chart/curvebits.h"
#include "analysis/chart/curveinterpolation.h"
#include "analysis/chart/curveregression.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

// The result text is searched for this count and for the degrees of freedom derived from it, both
// written out as literals, so a new value here needs new strings there.
constexpr int32_t kRegressionPoints = 1000000;
constexpr int32_t kAkimaPoints = 100000;

// The points: a cubic with a deterministic ripple, the same formula as in
// the yardstick scripts.
double xAt(int32_t i, int32_t n) { return 10.0 * i / n; }
// The cubic rises steadily from 5 at x = 0 to 15 at x = 10. With the ripple of at most 0.5 the
// data stay between 4.5 and 15.5, well inside the y axis of -5 to 20.
double cubicAt(double x) { return 0.02 * x * x * x - 0.3 * x * x + 2 * x + 5; }
double rippleAt(int32_t i) { return 0.5 * std::sin(37.0 * i); }

// Returns a chart whose output has already begun, ready for a direct call of the fitting or
// interpolating code. The caller releases it with releaseComputedChart.
Chart* curveChart(int32_t n, uint32_t options) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = n;
    store.columns = 2;
    store.cells = static_cast<double**>(allocMatrix(n + 1, 3, sizeof(double)));
    store.cells[0][1] = 2;
    store.cells[0][2] = 1;
    for (int32_t i = 1; i <= n; ++i) {
        store.cells[i][1] = xAt(i, n);
        store.cells[i][2] = cubicAt(xAt(i, n)) + rippleAt(i);
    }
    for (int a : {0, 3}) {
        ChartAxis& axis = chart->axes[a];
        axis.minimum = a == 0 ? 0 : -5;
        axis.maximum = a == 0 ? 10 : 20;
        axis.length = 10;
        // This gives 10 / 10 = 1 for x and 10 / 25 = 0.4 for y.
        axis.scaleFactor = axis.length / (axis.maximum - axis.minimum);
        axis.valueMode = 0x01;
        axis.scaleTransform = 0;
        axis.originX = axis.originY = axis.offset = 0;
        axis.placement = static_cast<int16_t>(a + 1);
        // An axis length of 10 covers 100,000 page units, so x = 10 lands at 100,000. The end
        // checks of the Akima curve depend on this scale.
        const int32_t box[4] = {0, 100000, 100000, 0};
        for (int k = 0; k < 4; ++k) axis.endPoints[k] = box[k];
    }
    ChartCurve& c = chart->slots[1];
    c.xAxis = 1;
    c.yAxis = 4;
    c.xColumn = 1;
    c.yColumn = 2;
    c.options = options;
    c.shapeValues[6] = 0;
    c.shapeValues[7] = 10;
    c.line2.width = c.line4.width = 1;
    beginChartOutput(chart);
    return chart;
}

// The series of the chart's store, 1-based.
void seriesOf(const Chart* chart, std::vector<double>* x, std::vector<double>* y) {
    const ChartDataStore& s = chart->dataStore;
    // assign(1, s.rows) makes a single element whose value is the row count. It fills index 0, so
    // the first row's values stand at index 1 and each vector holds rows + 1 elements.
    x->assign(1, s.rows);
    y->assign(1, s.rows);
    for (int32_t i = 1; i <= s.rows; ++i) {
        x->push_back(s.cells[i][1]);
        y->push_back(s.cells[i][2]);
    }
}

int64_t linePoints(const Chart* chart) {
    int64_t n = 0;
    for (int32_t i = 1, count = countRecords(chart->primitives, 0); i <= count; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == primkind::polyline || primitiveKind(p) == primkind::polygon) n += p->pointCount;
    }
    return n;
}

// The smallest and largest x of the lines' points.
struct LineSpan {
    // With no line at all these starting values remain, and a chart without lines then fails both
    // end checks of the caller.
    int32_t first = INT32_MAX;
    int32_t last = INT32_MIN;
};
LineSpan lineSpan(const Chart* chart) {
    LineSpan span;
    for (int32_t i = 1, count = countRecords(chart->primitives, 0); i <= count; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) != primkind::polyline && primitiveKind(p) != primkind::polygon) continue;
        const ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            span.first = std::min(span.first, points[k].x);
            span.last = std::max(span.last, points[k].x);
        }
    }
    return span;
}

// Runs a python yardstick on n points and m evaluations; its time in ms,
// and its first result value into *value.
bool runYardstick(const char* body, int32_t n, int32_t m, double* ms, double* value) {
    // The script is passed to the shell in single quotes, so body must not contain any and uses
    // double quotes for its strings. It finds n, m, x and y already defined and must print the
    // seconds and one value, in that order.
    const std::string command = std::string("/usr/bin/python3 -c '\n"
                                            "import sys, time, numpy as np\n"
                                            "n = int(sys.argv[1]); m = int(sys.argv[2])\n"
                                            "i = np.arange(1, n + 1, dtype=np.float64)\n"
                                            "x = 10.0 * i / n\n"
                                            "y = 0.02 * x**3 - 0.3 * x**2 + 2 * x + 5 + 0.5 * np.sin(37.0 * i)\n") +
                                body + "' " + std::to_string(n) + " " + std::to_string(m);
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = 0;
    bool ok = pipe && std::fscanf(pipe, "%lf %lf", &seconds, value) == 2;
    // pclose stands before ok in the condition so that the process is closed even when its output
    // could not be read. A non-zero exit status also counts as failure.
    if (pipe) ok = pclose(pipe) == 0 && ok;
    *ms = seconds * 1000.0;
    return ok;
}

void cubicRegressionWithTextOfMillionPoints(benchmark::State& state) {
    // Being static, the library is opened once, although the benchmark library may call this
    // function several times while it settles the number of iterations.
    static const int16_t library = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    if (library != 1) {
        state.SkipWithError("no resource library");
        return;
    }
    double numpyMs = 0, numpyCubic = 0;
    // polyfit returns the highest power first, so c[0] is the cubic coefficient. repr prints
    // enough digits for the double to be read back exactly, which the tight comparison below
    // needs.
    if (!runYardstick("t = time.perf_counter()\n"
                      "c, v = np.polyfit(x, y, 3, cov=\"unscaled\")\n"
                      "t = time.perf_counter() - t\n"
                      "print(t, repr(float(c[0])))\n",
                      kRegressionPoints, 0, &numpyMs, &numpyCubic)) {
        state.SkipWithError("numpy's polyfit did not run");
        return;
    }
    // Our time is also summed by hand, beside the benchmark's own timing, so that the ratio to the
    // yardstick can be reported as a counter.
    double oursMs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run gets a new chart and table, because the fit leaves its line, text and cells in
        // them.
        Chart* chart = curveChart(kRegressionPoints, analysis::curvebit::polynomialFit);
        ChartCurve& c = chart->slots[1];
        // Degree 3 means four coefficients, which is why the text must show df = 1000000 - 4 =
        // 999996.
        c.curveMode = 3;
        c.options6 = analysis::fitoption::svdPolynomialFit | analysis::fitoption::showRegressionText;
        TableDocument* table = newTableDocument();
        chart->resultTable = table;
        chart->stateFlags |= chartstate::writeResultTable;
        c.options5 |= analysis::curvestate::copyToResultTable;
        chart->resultColumn = 1;
        std::vector<double> x, y;
        seriesOf(chart, &x, &y);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int16_t drawn = analysis::showPolyfit(chart, &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(),
                                                    nullptr, nullptr, kRegressionPoints, 0);
        state.PauseTiming();
        oursMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        // The cubic coefficient against numpy's; the text counts every point.
        const char* d = getCellText(table, 4, 2);
        // An absent cell reads as 0 and fails the comparison, since the coefficient is close to
        // 0.02. The allowed difference is then about 2e-11, so the cell text has to carry some ten
        // significant digits.
        const double cubic = d ? std::strtod(d, nullptr) : 0;
        const std::string text = chart->statisticsText ? chart->statisticsText : "";
        const char* fault = nullptr;
        if (!drawn || linePoints(chart) < 2)
            fault = "no fitted curve drawn";
        else if (std::fabs(cubic - numpyCubic) > 1e-9 * std::fabs(numpyCubic))
            fault = "the cubic coefficient differs from numpy's";
        else if (text.find("(N = 1000000)") == std::string::npos || text.find("df = 999996") == std::string::npos)
            fault = "the text does not count every point";
        // The table belongs to this function. It is detached from the chart before it is deleted,
        // so that releasing the chart does not meet a dangling pointer.
        chart->resultTable = nullptr;
        deleteTableDocument(table);
        releaseComputedChart(chart);
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["qavo_ms"] = oursMs / runs;
        state.counters["numpy_ms"] = numpyMs;
        state.counters["ratio"] = oursMs / runs / numpyMs;
    }
}

void akimaCurveThroughHundredThousandPoints(benchmark::State& state) {
    double oursMs = 0;
    int runs = 0;
    int64_t drawnPoints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Chart* chart = curveChart(kAkimaPoints, analysis::curvebit::akimaSpline);
        std::vector<double> x, y;
        seriesOf(chart, &x, &y);
        state.ResumeTiming();
        // Only the call itself is clocked; building the chart and copying the series happen while
        // the timing is paused.
        const auto start = std::chrono::steady_clock::now();
        const int16_t drawn = analysis::interpolateCurve(chart, &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(),
                                                         nullptr, kAkimaPoints, 0);
        state.PauseTiming();
        oursMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        // The line runs from the first point to the last.
        drawnPoints = linePoints(chart);
        const LineSpan span = lineSpan(chart);
        // The first point, x = 0.0001, lies at page position 1 and the last at 100,000. Each limit
        // leaves one unit for rounding.
        const char* fault = !drawn || span.first > 2 || span.last < 99999 ? "the curve misses its ends" : nullptr;
        releaseComputedChart(chart);
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    // The curve evaluates the interpolant twice per interval: at both ends,
    // for its length on the page and for its one step.
    const int32_t evaluations = 2 * (kAkimaPoints - 1);
    double scipyMs = 0, scipySum = 0;
    // Python's x[0] is x[1] here. linspace includes both ends, so its m places match those of the
    // summing loop further down. The time covers building the interpolant as well as evaluating
    // it.
    if (runs > 0 && !runYardstick("from scipy.interpolate import Akima1DInterpolator\n"
                                  "xs = np.linspace(x[0], x[-1], m)\n"
                                  "t = time.perf_counter()\n"
                                  "v = Akima1DInterpolator(x, y)(xs)\n"
                                  "t = time.perf_counter() - t\n"
                                  "print(t, repr(float(v.sum())))\n",
                                  kAkimaPoints, evaluations, &scipyMs, &scipySum)) {
        state.SkipWithError("scipy's Akima1DInterpolator did not run");
        return;
    }
    // The interpolant's values at scipy's x against scipy's.
    std::vector<double> x{0.0}, y{0.0};
    // The series is computed again from the formulas because the vectors of the timed loop are
    // gone by now. Index 0 is filler, and x must be pushed first, as y is taken from x.back().
    for (int32_t i = 1; i <= kAkimaPoints; ++i) {
        x.push_back(xAt(i, kAkimaPoints));
        y.push_back(cubicAt(x.back()) + rippleAt(i));
    }
    double sum = 0;
    // Dividing by evaluations - 1 = 199,997 puts k = 0 on the first point and the last k on the
    // last point. The values are computed directly, because the drawn points are already rounded
    // to page units.
    for (int32_t k = 0; k < evaluations; ++k)
        sum += analysis::akimaInterpolate(x.data(), y.data(), kAkimaPoints,
                                          x[1] + (x.back() - x[1]) * k / (evaluations - 1));
    // The values average about 10, so the sum is near 2,000,000 and may differ by about 0.002.
    // That leaves room for the different order in which numpy and this loop add.
    if (std::fabs(sum - scipySum) > 1e-9 * std::fabs(scipySum)) {
        state.SkipWithError("the Akima values differ from scipy's");
        return;
    }
    if (runs > 0) {
        state.counters["qavo_ms"] = oursMs / runs;
        state.counters["scipy_ms"] = scipyMs;
        // A ratio above 1 means our curve took longer than scipy. Our time includes the drawing,
        // scipy's only the interpolation.
        state.counters["ratio"] = oursMs / runs / scipyMs;
        state.counters["points"] = static_cast<double>(drawnPoints);
    }
}

} // namespace

BENCHMARK(cubicRegressionWithTextOfMillionPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(akimaCurveThroughHundredThousandPoints)->Unit(benchmark::kMillisecond);
