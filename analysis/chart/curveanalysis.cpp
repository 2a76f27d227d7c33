#include "analysis/chart/curveanalysis.h"

#include <algorithm>
#include <string>

#include "analysis/chart/bandtonext.h"
#include "analysis/chart/curvebits.h"
#include "analysis/chart/curvefitops.h"
#include "analysis/chart/curvesmoothing.h"
#include "analysis/chart/derivedcolumns.h"
#include "analysis/chart/pointdecorations.h"
#include "analysis/chart/sortedrows.h"
#include "analysis/chart/vectorcurve.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/areapolygon.h"
#include "chart/render/curveband.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/curverendering.h"
#include "chart/render/errorbars.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "text/markuptag.h"

namespace analysis {

namespace {

namespace cb = curvebit;
namespace cs = curvestate;

// ChartCurve::options6 (fitOptions).
constexpr uint32_t kWeightedFit = 0x10;
constexpr uint32_t kErrorsInBothFit = 0x800;
// Chart::stateFlags: value labels take no per-point width.
constexpr uint32_t kNoLabelWidth = 0x8000;
// ChartAxis::valueMode: the angle units of a polar angle axis.
constexpr int16_t kCurveAnalysisAngleUnits = 0x1FE;
// Draw-flag commands and bits.
constexpr uint16_t kStartCurve = 0x1;
constexpr uint16_t kCullBit = 0x4;
constexpr uint16_t kClearCull = 0x400;
// Element ids and the registration of a fitted curve.
constexpr int16_t kCurveIdBase = 21;
constexpr int16_t kErrorBarIdBase = 1021;
constexpr int16_t kFitIdBase = 2021;
constexpr int16_t kFitKind = 3;
constexpr int16_t kErrorBarKind = 3;
constexpr int32_t kErrorBarElementFlags = 0x20088;
constexpr int32_t kFitElementFlags = 0x28080;
constexpr int16_t kFitRegistryBase = 20000;
// Interpolation needs more than this much axis per point (cm).
constexpr double kDensityLimit = 2.0 / 30.0;
constexpr char kErrorProbabilityHeader[] = "Error probability";

// The working arrays of one pass, released on every way out.
struct PassArrays {
    int32_t* rows = nullptr;
    double* x = nullptr;
    double* y = nullptr;
    double* weights = nullptr;
    double* extra = nullptr;
    double* baseline = nullptr;
    int32_t n = 0;
    PassArrays() = default;
    PassArrays(const PassArrays&) = delete;
    PassArrays& operator=(const PassArrays&) = delete;
    ~PassArrays() { release(); }
    void release() {
        freeCurveArrays(&rows, &x, &y, &weights, &extra, &baseline);
        n = 0;
    }
};

bool smoothingRequested(const ChartCurve& c) {
    return c.curveValue != 0 || filterKindOf(c.filterFlags) != 0 || (c.options & cb::savitzkyGolay);
}

bool isPlain(const Chart* chart, const ChartCurve& c, int32_t n) {
    const uint32_t o = c.options;
    if (!(o & (cb::joinPolyline | cb::pointStems | cb::dropLines | cb::pointMarkers))) return false;
    if (c.options5 & cs::rowsSortedByX) return false;
    if (chart->layoutFlags & plotflag::xFromRowNumbers) return false;
    if (chart->kindFlags & chartflag::vectorChart) return false;
    if (o & (cb::fillToBaseline | cb::altLineStyle)) return false;
    if (n == chart->curveCount && (o & cb::bandToNext)) return false;
    return filterKindOf(c.filterFlags) == 0 && !(o & cb::linearPrediction);
}

// The loads of a pass.
bool loadPlain(Chart* chart, ChartCurve& c, PassArrays& a) {
    double* none1 = nullptr;
    double* none2 = nullptr;
    const int16_t ok = loadCurveArrays(chart, 0, 0, &c, &a.rows, &a.x, &a.y, &none1, 0, &none2, 0, &a.n);
    freeMem(none1);
    freeMem(none2);
    return ok != 0;
}

bool loadWithGaps(Chart* chart, ChartCurve& c, PassArrays& a) {
    return loadCurveRows(chart, &c, &a.rows, &a.x, &a.y, &a.n) != 0;
}

bool loadForFit(Chart* chart, ChartCurve& c, PassArrays& a, bool xDeviations) {
    return loadCurveArrays(chart, 0, 1, &c, &a.rows, &a.x, &a.y, &a.weights, 1, &a.extra, xDeviations ? 1 : 0, &a.n) !=
           0;
}

bool copiesToTableCurveAnalysis(const Chart* chart, const ChartCurve& c) {
    return (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
           (c.options5 & cs::copyToResultTable) && !(c.options5 & cs::copiedToResultTable);
}

const char* columnName(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    return s.columnNames && column >= 0 && column <= s.columns && s.columnNames[column] ? s.columnNames[column] : "";
}

int16_t columnRole(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || column < 1 || column > s.columns) return 0;
    const double v = s.cells[0][column];
    return isMissingValue(v) ? 0 : static_cast<int16_t>(v);
}

// The X and Y columns of the curve, its error probability and derivative
// columns into the result table.
bool copyCurveColumns(Chart* chart, ChartCurve& c, const ChartAxis* xAxis, const ChartAxis* yAxis,
                      const PassArrays& a) {
    if (c.xColumn > 0) {
        if (!writeColumnCells(chart, c.xColumn, columnRole(chart, c.xColumn), chart->resultColumn,
                              columnName(chart, c.xColumn), xAxis, 0, 0))
            return false;
        ++chart->resultColumn;
    }
    const char* legend = c.legendText && *c.legendText ? c.legendText : columnName(chart, c.yColumn);
    if (!writeColumnCells(chart, c.yColumn, columnRole(chart, c.yColumn), chart->resultColumn, legend, yAxis, 0, 0))
        return false;
    ++chart->resultColumn;
    if (chart->kindFlags & chartflag::errorProbabilityMode) {
        if (!writeErrorProbabilityColumn(chart, &c, kErrorProbabilityHeader)) return false;
        ++chart->resultColumn;
    }
    if ((c.options & (cb::differentiateCurve | cb::integrateCurve)) &&
        !writeDerivativeColumns(chart, &c, xAxis, yAxis, a.x, a.y, a.n))
        return false;
    return true;
}

// The baseline of a filled line: 0, or the lower limit of the Y-value axis
// where its scale cannot show 0.
bool fillBaseline(Chart* chart, const ChartAxis* yAxis, PassArrays& a) {
    freeMem(a.baseline);
    a.baseline = nullptr;
    if (!allocPlotArray(chart, sizeof(double), reinterpret_cast<void**>(&a.baseline), a.n)) return false;
    const double base = isValidAxisValue(yAxis->scaleTransform, 0.0) ? 0.0 : std::min(yAxis->minimum, yAxis->maximum);
    for (int32_t i = 1; i <= a.n; ++i) a.baseline[i] = base;
    a.baseline[0] = a.n;
    return true;
}

// The error bars of the loaded points: along X from the X-deviation
// column, along Y from the deviation columns (the second one below, or the
// first both ways).
bool drawCurveErrorBars(Chart* chart, ChartCurve& c, int32_t curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                        const PassArrays& a, int32_t z) {
    const ChartDataStore& s = chart->dataStore;
    auto cell = [&](int32_t row, int32_t column) {
        return s.cells && column >= 1 && column <= s.columns && row >= 1 && row <= s.rows ? s.cells[row][column]
                                                                                          : kMissingValue;
    };
    setElementId(chart, static_cast<int16_t>(wrapCurveNumber(curve) + kErrorBarIdBase), 0);
    setAttributes(chart, &c.line3, nullptr);
    const int32_t cap = toDrawingCoord(chart, getErrorBarCapWidth(&c));
    bool drawn = false;
    auto bars = [&](int32_t plusColumn, int32_t minusColumn, int16_t vertical) {
        for (int32_t i = 1; i <= a.n; ++i) {
            if (isMissingValue(a.x[i]) || isMissingValue(a.y[i])) continue;
            const double plus = cell(a.rows[i], plusColumn);
            const double minus = minusColumn ? cell(a.rows[i], minusColumn) : plus;
            if (!isMissingValue(plus))
                drawn = drawErrorBar(chart, xAxis, yAxis, a.x[i], a.y[i], 0, z, std::abs(plus), cap, vertical) || drawn;
            if (!isMissingValue(minus))
                drawn =
                    drawErrorBar(chart, xAxis, yAxis, a.x[i], a.y[i], 0, z, -std::abs(minus), cap, vertical) || drawn;
        }
    };
    if ((c.options & cb::xDeviationBars) && c.devXColumn) bars(c.devXColumn, 0, 0);
    if ((c.options & cb::deviationBars) && (c.devColumn || c.devMinusColumn))
        bars(c.devColumn ? c.devColumn : c.devMinusColumn, c.devColumn ? c.devMinusColumn : 0, 1);
    // The bars are a part of the chart: replaced with it when it is computed
    // again, and drawn in the order of the parts, after the axes and their
    // grid lines.
    if (drawn)
        registerElement(chart, static_cast<int16_t>(wrapCurveNumber(curve) + kErrorBarIdBase), 0, kErrorBarKind,
                        kErrorBarElementFlags, kFitRegistryBase);
    setElementId(chart, static_cast<int16_t>(wrapCurveNumber(curve) + kCurveIdBase), 0);
    setAttributes(chart, &c.line2, &c.fill2);
    return drawn;
}

// The curves of a vector chart without a length (Z) or a direction (Dev-)
// column, named by their Y columns in one message: "S2, S5". A long list
// names the first ten and counts the rest, so that the box fits the screen.
void reportCurvesWithoutVectorColumns(const Chart* chart) {
    constexpr int32_t kNamedAtMost = 10;
    const ChartDataStore& s = chart->dataStore;
    const int32_t last = std::clamp<int32_t>(chart->curveCount, 0, kChartSlotCount - 1);
    std::string names;
    int32_t lacking = 0;
    for (int32_t n = 1; n <= last; ++n) {
        const ChartCurve& c = chart->slots[n];
        if (c.yColumn <= 0 || (c.zColumn > 0 && c.devMinusColumn > 0)) continue;
        if (++lacking > kNamedAtMost) continue;
        const bool named = s.columnNames && c.yColumn <= s.columns && s.columnNames[c.yColumn];
        const char* name = named ? s.columnNames[c.yColumn] : "";
        char* plain = markupToPlainText(name); // the name itself when it holds no tag
        if (!names.empty()) names += ", ";
        names += plain ? plain : name;
        if (plain && plain != name) freeMem(plain);
    }
    if (lacking == 0) return;
    if (lacking > kNamedAtMost) names += " (" + std::to_string(lacking - kNamedAtMost) + " more)";
    showMessage(ids::analysis::vectorColumnsMissing, 1, names.c_str());
}

// The curve of a vector chart: its four columns over every row.
int16_t analyseVectorCurve(Chart* chart, ChartCurve& c, int32_t curve, const ChartAxis* xAxis, ChartAxis* yAxis,
                           int32_t z, bool* drawn) {
    const int32_t rows = chart->dataStore.rows;
    int16_t type = 0;
    const ChartAxis* zAxis = getCurveZAxis(chart, &c, &type);
    PassArrays a;
    double* lengths = nullptr;
    double* directions = nullptr;
    auto done = [&](int16_t result) {
        freeMem(lengths);
        freeMem(directions);
        return result;
    };
    const bool rowNumbers = c.xColumn == 0 || (chart->layoutFlags & plotflag::xFromRowNumbers);
    if (!loadColumnArray(chart, xAxis, rowNumbers ? -1 : c.xColumn, &a.x, 0, 0.0, 1, rows) ||
        !loadColumnArray(chart, yAxis, c.yColumn, &a.y, 0, 0.0, 1, rows) ||
        !loadColumnArray(chart, yAxis, c.devMinusColumn > 0 ? c.devMinusColumn : -1, &directions, 0, 0.0, 1, rows) ||
        !loadColumnArray(chart, zAxis ? zAxis : yAxis, c.zColumn > 0 ? c.zColumn : -1, &lengths, 0, 0.0, 1, rows) ||
        !allocPlotArray(chart, sizeof(int32_t), reinterpret_cast<void**>(&a.rows), rows))
        return done(0);
    for (int32_t i = 1; i <= rows; ++i) a.rows[i] = i;
    // A vector takes its length from the Z column and its direction from
    // the Dev- column: without either nothing can be drawn. The curves are
    // drawn from the last to the first, so at the first curve the user is
    // told once of every curve that lacks them (and not again when the
    // same command lays the chart out once more).
    if (wrapCurveNumber(curve) == 1 && !(c.options5 & cs::curveDrawn) && !chart->quietReports)
        reportCurvesWithoutVectorColumns(chart);
    // Without a column the loader gives row numbers: no such values here.
    if (c.devMinusColumn <= 0)
        for (int32_t i = 1; i <= rows; ++i) directions[i] = kMissingValue;
    if (c.zColumn <= 0)
        for (int32_t i = 1; i <= rows; ++i) lengths[i] = kMissingValue;
    if (!(c.options5 & cs::curveDrawn)) {
        *drawn = drawVectorCurve(chart, xAxis, yAxis, zAxis, curve, a.x, a.y, lengths, directions, rows, z) != 0;
        if (chart->stateFlags & chartstate::resultWriteFailed) return done(0);
    }
    return done(1);
}

// What the steps of one plain curve's pass share: the curve, its axes, the
// arrays as last loaded and what has been drawn. Lives on analyseCurve's
// stack; the arrays are freed with it.
struct CurvePass {
    Chart* chart;
    ChartCurve& c;
    int32_t number; // the curve's slot
    int32_t curve;  // the curve as the caller numbers it
    int32_t z;      // the depth shift
    ChartAxis* xAxis;
    ChartAxis* yAxis;
    bool baselineFill; // the line is filled down to its baseline
    bool alreadyDrawn; // an earlier pass drew the curve
    PassArrays a;
    bool smoothed = false;  // a holds the smoothed points, not the loaded ones
    bool drawn = false;     // something of the curve was drawn
    bool processed = false; // the curve's line was drawn
};

// The points as loaded again, in place of smoothed or fitted ones.
bool reloadPlain(CurvePass& p) {
    p.a.release();
    p.smoothed = false;
    return loadPlain(p.chart, p.c, p.a);
}

// The steps below return false when the pass ends early.

// The line filled down to its baseline.
bool drawFilledLine(CurvePass& p) {
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    if (!((c.options & cb::drawAsLine) && (c.options & cb::joinPolyline) && p.baselineFill)) return true;
    if (smoothingRequested(c)) {
        if (!smoothCurve(p.chart, &c, a.x, a.y, &a.n)) return false;
        p.smoothed = true;
    }
    if (!fillBaseline(p.chart, p.yAxis, a)) return false;
    if (!p.alreadyDrawn)
        p.drawn = drawCurveArea(p.chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.baseline, a.n, p.z) || p.drawn;
    p.processed = true;
    return true;
}

// The step line, broken at missing values where the curve asks for gaps.
bool drawCurveSteps(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    if (!(c.options & cb::joinSegments)) return true;
    if (p.smoothed && !reloadPlain(p)) return false;
    if (!p.alreadyDrawn) {
        if ((c.options5 & cs::gapsAtMissing) && !p.baselineFill) {
            a.release();
            if (!loadWithGaps(chart, c, a)) return false;
            p.drawn = drawStepLine(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.n, p.z) || p.drawn;
            if (!reloadPlain(p)) return false;
        } else {
            p.drawn = drawStepLine(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.n, p.z) || p.drawn;
        }
        if (chart->stateFlags & chartstate::error) return false;
    }
    p.processed = true;
    return true;
}

// Smoothing of a plain line.
bool smoothPlainLine(CurvePass& p) {
    ChartCurve& c = p.c;
    if (p.smoothed || !(c.options & cb::drawAsLine) || !smoothingRequested(c)) return true;
    if (!smoothCurve(p.chart, &c, p.a.x, p.a.y, &p.a.n)) return false;
    p.smoothed = true;
    return true;
}

// The interpolated curves, where the points leave room for them.
bool drawInterpolations(CurvePass& p) {
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    const bool spline = (c.options & (cb::cubicSpline | cb::akimaSpline)) != 0;
    if (!((c.options & cb::smoothingSpline) || (spline && a.n > 0 && p.xAxis->length / a.n > kDensityLimit)))
        return true;
    if (spline) {
        a.release();
        p.smoothed = false;
        if (!loadForFit(p.chart, c, a, false)) return false;
    }
    if (c.options & (cb::cubicSpline | cb::smoothingSpline | cb::akimaSpline | cb::savitzkyGolay)) {
        const CurveFitInput input{p.xAxis, p.yAxis, p.curve, a.x, a.y, a.weights, nullptr, a.rows, a.n, p.z};
        p.drawn = drawCurveInterpolation(p.chart, &input) || p.drawn;
    }
    return true;
}

// The joined line: a band, a line broken at missing values, or one polyline.
bool drawJoinedLine(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    if (!((c.options & cb::drawAsLine) && (c.options & cb::joinPolyline) && !p.baselineFill)) return true;
    if (!p.alreadyDrawn) {
        const bool cartesian = (p.xAxis->valueMode & 0x01) != 0;
        if ((c.options & cb::altLineStyle) && cartesian) {
            p.drawn = drawCurveBand(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.n, p.z) || p.drawn;
        } else if ((c.options5 & cs::gapsAtMissing) && !p.smoothed) {
            PassArrays gaps;
            if (!loadWithGaps(chart, c, gaps)) return false;
            p.drawn = drawCurvePolyline(chart, p.xAxis, p.yAxis, p.curve, gaps.x, gaps.y, gaps.n, p.z, 1) || p.drawn;
        } else {
            p.drawn = drawCurvePolyline(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.n, p.z, 0) || p.drawn;
            // A line through a single point shows nothing: with no mark on
            // its points the curve would be missing without a word. Told
            // once a command, of the first curve found lacking.
            const uint32_t marks = cb::pointMarkers | cb::pointStems | cb::dropLines;
            if (a.n < 2 && !(c.options & marks) && !(c.options3 & 0x1)) {
                if (!chart->quietReports && !chart->fewPointsReported)
                    showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn), 2);
                chart->fewPointsReported = true;
            }
        }
        if (chart->stateFlags & chartstate::error) return false;
    }
    p.processed = true;
    return true;
}

// The fitted curves; the data's own polyline where none is drawn.
bool drawFits(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    if (!(c.options & (cb::polynomialFit | cb::nonlinearFit | cb::linearPrediction))) return true;
    a.release();
    p.smoothed = false;
    const bool xDeviations = (c.options & cb::polynomialFit) && (c.options6 & kErrorsInBothFit);
    if (!loadForFit(chart, c, a, xDeviations)) return false;
    if ((c.options & cb::drawAsLine) && smoothingRequested(c)) {
        if (!smoothCurve(chart, &c, a.x, a.y, &a.n)) return false;
        p.smoothed = true;
    }
    setElementId(chart, static_cast<int16_t>(p.number + kFitIdBase), 0);
    const bool cullWasSet = (chart->drawFlags & kCullBit) != 0;
    setDrawFlags(chart, kClearCull);
    const CurveFitInput input{p.xAxis, p.yAxis, p.curve, a.x, a.y, a.weights, a.extra, a.rows, a.n, p.z};
    int16_t fitted = 0;
    if (c.options & cb::polynomialFit) {
        chart->layoutFlags |= plotflag::fitDrawn;
        fitted = drawCurveRegression(chart, &input);
    } else if (c.options & cb::nonlinearFit) {
        chart->layoutFlags |= plotflag::fitDrawn;
        fitted = drawCurveNonlinearFit(chart, &input);
    } else {
        fitted = drawCurvePrediction(chart, &input);
    }
    freeMem(a.extra);
    a.extra = nullptr;
    if (cullWasSet) setDrawFlags(chart, kCullBit);
    setElementId(chart, static_cast<int16_t>(p.number + kCurveIdBase), 0);
    if (fitted) {
        registerElement(chart, static_cast<int16_t>(p.number + kFitIdBase), 0, kFitKind, kFitElementFlags,
                        kFitRegistryBase);
    } else if (!p.alreadyDrawn) {
        p.drawn = drawCurvePolyline(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.n, p.z, 0) || p.drawn;
    }
    if (chart->stateFlags & chartstate::error) return false;
    return reloadPlain(p);
}

// Error bars, unless a weighted smoothing or fit uses the deviations.
bool drawErrorBarsOfCurve(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    const bool weightedSmooth =
        (c.options & (cb::smoothingSpline | cb::polynomialFit | cb::nonlinearFit)) && (c.options6 & kWeightedFit);
    if (!((chart->layoutFlags & plotflag::errorBarsOn) && (c.options & (cb::deviationBars | cb::xDeviationBars)) &&
          !weightedSmooth))
        return true;
    PassArrays gaps;
    if (!loadWithGaps(chart, c, gaps)) return false;
    p.drawn = drawCurveErrorBars(chart, c, p.curve, p.xAxis, p.yAxis, gaps, p.z) || p.drawn;
    return true;
}

// Decorations and labels on the points as loaded.
bool drawPointMarks(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    PassArrays& a = p.a;
    if (p.smoothed && !reloadPlain(p)) return false;
    if (!(c.options & cb::altLineStyle) && !p.alreadyDrawn && (c.options & (cb::drawAsLine | cb::joinSegments))) {
        for (uint32_t mode : {decoration::dropLines, decoration::stems, decoration::markers})
            if (c.options & mode)
                p.drawn =
                    drawPointDecorations(chart, p.xAxis, p.yAxis, p.curve, a.x, a.y, a.rows, a.n, p.z, mode) || p.drawn;
    }
    if ((c.options3 & 0x1) && !p.alreadyDrawn && a.n > 0) {
        const int32_t width = (chart->stateFlags & kNoLabelWidth) ? 0 : toDrawingCoord(chart, p.xAxis->length / a.n);
        p.drawn = drawValueLabels(chart, p.xAxis, p.yAxis, a.rows, p.curve, a.x, a.y, a.n, p.z, width) || p.drawn;
    }
    return !(chart->stateFlags & chartstate::error);
}

// The pass over a curve other than a vector chart's: loads its points and
// draws its parts in order. False when the pass ended early.
bool analysePlainCurve(CurvePass& p) {
    Chart* chart = p.chart;
    ChartCurve& c = p.c;
    if (!loadPlain(chart, c, p.a)) return false;
    if (p.a.n == 0) return false;
    if ((chart->kindFlags & chartflag::errorProbabilityMode) && p.number != 1) c.options5 &= ~cs::copyToResultTable;
    if (copiesToTableCurveAnalysis(chart, c) && !copyCurveColumns(chart, c, p.xAxis, p.yAxis, p.a)) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return false;
    }
    return drawFilledLine(p) && drawCurveSteps(p) && smoothPlainLine(p) && drawInterpolations(p) && drawJoinedLine(p) &&
           drawFits(p) && drawErrorBarsOfCurve(p) && drawPointMarks(p);
}

} // namespace

void freeCurveArrays(int32_t** rows, double** x, double** y, double** weights, double** extra, double** baseline) {
    freeMem(*rows);
    *rows = nullptr;
    for (double** a : {x, y, weights, extra, baseline}) {
        freeMem(*a);
        *a = nullptr;
    }
}

int16_t analyseCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted, int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    const int32_t number = wrapCurveNumber(curve);
    if (number < 1 || number >= kChartSlotCount) return 1;
    ChartCurve& c = chart->slots[number];
    const int32_t z = *depthShift;
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, kStartCurve);

    // 1 when the pass ended early: a failed load, allocation or cell.
    auto endPass = [&] { return (chart->stateFlags & chartstate::error) ? int16_t{0} : int16_t{1}; };

    const bool plain = isPlain(chart, c, number);
    if (!plain) c.options5 |= cs::rowsSortedByX;
    const SortedRows sorted(chart, plain ? 0 : c.xColumn);
    if (!sorted.ready()) return endPass();

    int16_t type = 0;
    ChartAxis* xAxis = getCurveXAxis(chart, &c, &type);
    ChartAxis* yAxis = getCurveYAxis(chart, &c, &type);
    if (!xAxis || !yAxis) return endPass();
    const bool baselineFill = (c.options & cb::fillToBaseline) && !(xAxis->valueMode & kCurveAnalysisAngleUnits);
    const bool alreadyDrawn = (c.options5 & cs::curveDrawn) != 0;
    setElementId(chart, static_cast<int16_t>(number + kCurveIdBase), 0);

    bool processed = false;
    bool drawn = false;
    if (chart->kindFlags & chartflag::vectorChart) {
        if (!analyseVectorCurve(chart, c, curve, xAxis, yAxis, z, &drawn)) return endPass();
        processed = true;
    } else {
        CurvePass p{.chart = chart,
                    .c = c,
                    .number = number,
                    .curve = curve,
                    .z = z,
                    .xAxis = xAxis,
                    .yAxis = yAxis,
                    .baselineFill = baselineFill,
                    .alreadyDrawn = alreadyDrawn};
        if (!analysePlainCurve(p)) return endPass();
        processed = p.processed;
        drawn = p.drawn;
    }
    if (processed) c.options5 |= cs::curveDrawn;
    if (drawn) {
        if (!(chart->kindFlags & chartflag::noLegendEntries)) *legendWanted = 1;
        *elementWanted = 1;
    }
    return 1;
}

void installCurveAnalysis() {
    static const CurveRendererOps kAnalysedCurves = [] {
        CurveRendererOps ops = getChartRendererTable();
        ops.analyseCurve = analyseCurve;
        ops.drawTwoColumnCurve = drawBandToNextColumn;
        return ops;
    }();
    setCurveRendererOps(&kAnalysedCurves);
}

} // namespace analysis
