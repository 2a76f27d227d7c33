// The per-curve analysis: what the pass draws of a curve (lines, step
// lines, markers, drop lines, vectors, labels), which analyses it runs, and
// that the user's store is the same after every way out of it.
#include "analysis/chart/curveanalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/chart/bandtonext.h"
#include "analysis/chart/curvebits.h"
#include "analysis/chart/curvefitops.h"
#include "analysis/chart/curveinterpolation.h"
#include "analysis/chart/curveregression.h"
#include "analysis/chart/curvesmoothing.h"
#include "analysis/chart/pointdecorations.h"
#include "analysis/chart/vectorcurve.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvepasses.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/model/partscaling.h"
#include "chart/render/areapolygon.h"
#include "chart/render/curveband.h"
#include "chart/render/curverendering.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/chart/render/renderfixture.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;

namespace curvepass_test {
namespace {

namespace cb = curvebit;
using Segment = std::array<int32_t, 4>;

// Columns of the store: column 1 X (ColumnType 2), the others Y (1) unless
// `types` says otherwise.
void setStore(Chart* chart, const std::vector<std::vector<double>>& columns, std::vector<int> types = {}) {
    // Takes the row count from the first column alone, so every column passed must hold at least
    // that many values; an empty list would fail on columns[0].
    ChartDataStore& s = chart->dataStore;
    s.columns = static_cast<int32_t>(columns.size());
    s.rows = static_cast<int32_t>(columns[0].size());
    // One more row and column than the data, because cells are addressed from 1. Row 0 holds the
    // column types, so the first value of column 1 is cells[1][1].
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    for (int32_t c = 1; c <= s.columns; ++c) {
        // The types are stored as doubles in the same matrix as the values. The list counts from 0
        // and the columns from 1, hence c - 1: {2, 1, 3} gives column 3 the type 3. A list that is
        // given must cover every column.
        s.cells[0][c] = types.empty() ? (c == 1 ? 2 : 1) : types[static_cast<size_t>(c - 1)];
        for (int32_t r = 1; r <= s.rows; ++r)
            s.cells[r][c] = columns[static_cast<size_t>(c - 1)][static_cast<size_t>(r - 1)];
    }
}

// Flattens the whole matrix row by row, with the type row 0 and column 0 included. Comparing a
// copy taken before a pass with one taken after it therefore shows a changed type or a reordered
// row as well as a changed value.
std::vector<double> storeBytes(const Chart* chart) {
    std::vector<double> out;
    const ChartDataStore& s = chart->dataStore;
    for (int32_t r = 0; r <= s.rows; ++r)
        for (int32_t c = 0; c <= s.columns; ++c) out.push_back(s.cells[r][c]);
    return out;
}

// The lines emitted, each from its lower-left end.
std::vector<Segment> lineSegments(const Chart* chart) {
    std::vector<Segment> out;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        if (p.kind != primkind::line) continue;
        Segment s{p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y};
        // Orders the two ends by x and then by y, so the expected segments don't depend on the
        // direction of drawing. A riser drawn from (30000, 30000) down to (30000, 20000) is
        // returned as {30000, 20000, 30000, 30000}, and a vertical line has its lower y in s[1].
        if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1])) s = {s[2], s[3], s[0], s[1]};
        out.push_back(s);
    }
    return out;
}

// The curve's polylines (the builder stores them as open polygons).
size_t countLines(const Chart* chart) {
    // Element ids of curves start at 22, so this counts curve 1 alone; curve 2 has the id 23. A
    // filled area of curve 1 is a polygon too and would be counted, so the tests that count lines
    // use it on unfilled curves.
    size_t n = 0;
    for (const EmittedPrimitive& p : drawnPrimitives(chart))
        n += (p.kind == primkind::polyline || p.kind == primkind::polygon) && p.elementId == 22 ? 1 : 0;
    return n;
}

std::vector<ChartPoint> markerPoints(const Chart* chart) {
    std::vector<ChartPoint> out;
    for (const EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::marker) out.push_back(p.points[0]);
    return out;
}

// Counts over all elements, unlike countLines, and so also sees the primitives of other curves.
size_t countKind(const Chart* chart, uint32_t kind) {
    size_t n = 0;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) n += p.kind == kind ? 1 : 0;
    return n;
}

// x, y 1-based with the count in element 0.
struct Arrays {
    // For the values {5, 8} the array y is {2, 5, 8}. The count comes from x alone, so both lists
    // must have the same length.
    std::vector<double> x, y;
    std::vector<int32_t> rows;
    Arrays(std::vector<double> xs, std::vector<double> ys) {
        x.push_back(static_cast<double>(xs.size()));
        y.push_back(static_cast<double>(ys.size()));
        x.insert(x.end(), xs.begin(), xs.end());
        y.insert(y.end(), ys.begin(), ys.end());
        // Point i is said to come from store row i, with element 0 as a filler. A test that also
        // fills the store has to list its points in the order of the rows, or a value looked up by
        // row would belong to another point.
        rows.push_back(0);
        for (size_t i = 1; i <= xs.size(); ++i) rows.push_back(static_cast<int32_t>(i));
    }
    int32_t n() const { return static_cast<int32_t>(x.size()) - 1; }
};

// Gives curve 1 a line width and a marker size; slots count from 1, so slots[0] is not a curve of
// these tests. styleValue is the word that getMarkerSize reads, here 100.
RenderChartPtr decoratedChart() {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve& c = chart->slots[1];
    c.line1.width = 1;
    c.styleValue = 100;
    c.styleWord = 1;
    return chart;
}

// An interval of 2 leaves out two points after each one drawn: of seven points, 1, 4 and 7 remain.
// One X unit is 10000 in the output, which gives 10000, 40000 and 70000.
TEST(PointDecorations, EveryThirdPointWithAnIntervalOfTwo) {
    RenderChartPtr chart = decoratedChart();
    setMarkerInterval(&chart->slots[1], 2);
    EXPECT_EQ(getMarkerSize(&chart->slots[1]), 100);
    const Arrays a({1, 2, 3, 4, 5, 6, 7}, {5, 5, 5, 5, 5, 5, 5});
    for (uint32_t mode : {decoration::markers, decoration::dropLines})
        EXPECT_EQ(drawPointDecorations(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(),
                                       a.rows.data(), a.n(), 0, mode),
                  1);
    // Both modes ran on the same chart, so the primitives are told apart by kind. Drop lines are
    // vertical, which makes s[0] their x whichever end came first.
    std::vector<int32_t> markerX, dropX;
    for (const ChartPoint& p : markerPoints(chart.get())) markerX.push_back(p.x);
    for (const Segment& s : lineSegments(chart.get())) dropX.push_back(s[0]);
    EXPECT_EQ(markerX, (std::vector<int32_t>{10000, 40000, 70000}));
    EXPECT_EQ(dropX, (std::vector<int32_t>{10000, 40000, 70000}));
    // The two calls each leave their trace in the same word, so the second must add its bit
    // without clearing the one set by the first.
    EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x2);
    EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x4);
}

// The interval is a field of its own: scaling the chart's sizes (the marker
// size with them) leaves it as it was, and the marker size holds no interval.
TEST(PointDecorations, AScaledChartKeepsItsMarkerInterval) {
    RenderChartPtr chart = decoratedChart();
    ChartCurve& c = chart->slots[1];
    setMarkerInterval(&c, 2);
    c.styleValue = 300;
    // Equal factors in both directions with size scaling switched on: the marker size goes from
    // 300 to 300 * 1.5 = 450. The interval of 2 would become 3 if it were scaled along with it.
    PartTransform t{};
    t.scaleX = t.scaleY = 1.5;
    t.scaleSizes = 1;
    scaleCurveSizes(nullptr, chart.get(), &c, t);
    EXPECT_EQ(getMarkerInterval(&c), 2);
    EXPECT_EQ(getMarkerSize(&c), 450);
    EXPECT_EQ(c.styleValue, 450) << "the whole marker size word";
    setMarkerInterval(&c, -3);
    EXPECT_EQ(getMarkerInterval(&c), 0) << "a negative interval is stored as 0";
}

TEST(PointDecorations, DropLinesEndAtZeroOrAtTheBottomAndAreClamped) {
    struct Case {
        double minimum, maximum;
        int32_t base;
    };
    // The Y axis over 10 cm: 5..10 puts the base at the bottom, -10..10 at
    // the coordinate of 0 (half way up).
    for (const Case& k : {Case{5, 10, 0}, Case{-10, 10, 50000}}) {
        // A chart of its own for each case, since lineSegments returns all that a chart has
        // collected. The scale factor is centimetres per unit and must follow the limits: 10 / (10
        // - 5) = 2 for the first case, 10 / 20 = 0.5 for the second.
        RenderChartPtr chart = decoratedChart();
        chart->axes[3].minimum = k.minimum;
        chart->axes[3].maximum = k.maximum;
        chart->axes[3].scaleFactor = 10 / (k.maximum - k.minimum);
        // The second point lies above the plot: its drop line starts at the top.
        const Arrays a({2, 4}, {7.5, 40});
        EXPECT_EQ(drawPointDecorations(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(),
                                       a.rows.data(), a.n(), 0, decoration::dropLines),
                  1);
        // Worked through for the first point, 7.5: over 5..10 it lies at (7.5 - 5) * 2 = 5 cm, so
        // its line runs from 0 to 50000. Over -10..10 it lies at 17.5 * 0.5 = 8.75 cm, and the
        // line runs from 50000 to 87500.
        const std::vector<Segment> lines = lineSegments(chart.get());
        ASSERT_EQ(lines.size(), 2u) << k.minimum;
        EXPECT_EQ(lines[0][1], std::min(k.base, lines[0][3])) << k.minimum;
        // The value 40 is far above either maximum, yet the line is kept and cut at the plot's
        // top, 100000, instead of being dropped.
        EXPECT_EQ(lines[1], (Segment{40000, k.base, 40000, 100000})) << k.minimum;
    }
}

TEST(PointDecorations, MarkersAtAndBeyondTheScaleMaximumTakeTheSecondColour) {
    RenderChartPtr chart = decoratedChart();
    // The third column holds the values that choose the colour: 0 is the scale's minimum, 10 lies
    // exactly on its maximum and 25 beyond it. The middle one checks that the limit itself already
    // counts as the end of the scale.
    setStore(chart.get(), {{1, 2, 3}, {5, 5, 5}, {0, 10, 25}}, {2, 1, 3});
    chart->kindFlags |= chartflag::colourMarkersByValue;
    chart->slots[1].zColumn = 3;
    chart->axes[20].minimum = 0;
    chart->axes[20].maximum = 10;
    chart->legendFill.colour = ColourRecord{0, 0, 255, 0};
    chart->legendFill.background = ColourRecord{255, 0, 0, 0};
    const Arrays a({1, 2, 3}, {5, 5, 5});
    ASSERT_EQ(drawPointDecorations(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(),
                                   a.rows.data(), a.n(), 0, decoration::markers),
              1);
    // The colours are read from the chart's own primitive records, which are numbered from 1,
    // hence the loop up to and including the count. Records of other kinds are passed over.
    std::vector<ColourRecord> colours;
    for (int32_t i = 1; i <= countRecords(chart->primitives, 0); ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == primkind::marker) colours.push_back(p->overrideColour);
    }
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].blue, 255);
    // Points 2 and 3 must both have the background colour unmixed: the value 25 is held at the end
    // of the scale and not carried past it.
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(colours[i].red, 255) << i;
        EXPECT_EQ(colours[i].blue, 0) << i;
    }
}

TEST(StepLine, StepsRunThroughThePointsAndCentreOnThemWhenShifted) {
    RenderChartPtr chart = decoratedChart();
    const Arrays a({1, 2, 3}, {1, 3, 2});
    ASSERT_EQ(drawStepLine(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(), a.n(), 0), 1);
    // Each point's height is held until the next x, and then a riser goes to the next height.
    // Three points give two treads and two risers; the last point ends its riser and gets no tread
    // of its own.
    EXPECT_EQ(lineSegments(chart.get()), (std::vector<Segment>{{10000, 10000, 20000, 10000},
                                                               {20000, 10000, 20000, 30000},
                                                               {20000, 30000, 30000, 30000},
                                                               {30000, 20000, 30000, 30000}}));
    RenderChartPtr shifted = decoratedChart();
    shifted->slots[1].options |= cb::halfStepShift;
    ASSERT_EQ(drawStepLine(shifted.get(), &shifted->axes[0], &shifted->axes[3], 1, a.x.data(), a.y.data(), a.n(), 0),
              1);
    // The steps are 1 cm wide, so the shift is 5000 to the left, and point 1 at 10000 sits in the
    // middle of 5000..15000. The last point now needs a tread too, 25000..35000, which makes five
    // segments in place of four.
    EXPECT_EQ(lineSegments(shifted.get()), (std::vector<Segment>{{5000, 10000, 15000, 10000},
                                                                 {15000, 10000, 15000, 30000},
                                                                 {15000, 30000, 25000, 30000},
                                                                 {25000, 20000, 25000, 30000},
                                                                 {25000, 20000, 35000, 20000}}));
}

TEST(StepLine, LongCurvesAreNotFilledAndAFillWithoutPointsInsideHasNoBaseLine) {
    // The two counts lie on either side of the limit for filling: 2043 points are still filled,
    // 2044 are not. The call returns 1 for both, so a curve that is too long to fill is no
    // failure.
    for (int32_t n : {2043, 2044}) {
        RenderChartPtr chart = decoratedChart();
        chart->slots[1].options |= cb::fillToBaseline;
        chart->slots[1].options5 |= curvestate::lineSwitchOn;
        std::vector<double> xs, ys;
        for (int32_t i = 0; i < n; ++i) {
            // Keeps all points inside the plot whatever the count: x runs from 1 to just below 9
            // and y takes 2, 3 and 4 in turn. Only the number of points can then decide about the
            // fill.
            xs.push_back(1 + 8.0 * i / n);
            ys.push_back(2 + (i % 3));
        }
        const Arrays a(xs, ys);
        ASSERT_EQ(drawStepLine(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(), a.n(), 0), 1);
        EXPECT_EQ(countKind(chart.get(), primkind::polygon) > 0, n == 2043) << n;
    }
    // No point inside the plot, the last one beyond its right side: no
    // fill, and no base line across the plot joining points outside it.
    RenderChartPtr chart = decoratedChart();
    chart->slots[1].options |= cb::fillToBaseline;
    chart->slots[1].options5 |= curvestate::lineSwitchOn;
    const Arrays a({-3, -2, 12}, {1, 3, 2});
    drawStepLine(chart.get(), &chart->axes[0], &chart->axes[3], 1, a.x.data(), a.y.data(), a.n(), 0);
    EXPECT_TRUE(lineSegments(chart.get()).empty());
    EXPECT_EQ(countKind(chart.get(), primkind::polygon), 0u);
}

// A vector chart's Z axis (21): 0..10 over 10 cm, in degrees.
RenderChartPtr vectorChart() {
    RenderChartPtr chart = decoratedChart();
    // The axes array counts from 0 while axis numbers count from 1, so axis 21 is axes[20]. In the
    // same way the Y axis, number 4, is axes[3] in the calls.
    ChartAxis& zAxis = chart->axes[20];
    zAxis.minimum = 0;
    zAxis.maximum = 10;
    zAxis.scaleFactor = 1;
    zAxis.valueMode = 0x2;
    chart->renderOption = 0;
    chart->renderOption2 = 1;
    chart->slots[1].options |= cb::pointMarkers;
    return chart;
}

TEST(VectorCurve, LengthsFromTheScaleMinimumTurnedByTheStartAngle) {
    RenderChartPtr chart = vectorChart();
    chart->renderOption = 900;
    chart->renderOption2 = -1;
    // Both points stand at x 5, at the heights 5 and 8. In the next two lists element 0 is again
    // the count, so the lengths are 0 and 2 and the directions 45 and 0; the 45 has no effect
    // because its vector has no length.
    const Arrays a({5, 5}, {5, 8});
    const std::vector<double> lengths{2, 0, 2}, directions{2, 45, 0};
    ASSERT_EQ(drawVectorCurve(chart.get(), &chart->axes[0], &chart->axes[3], &chart->axes[20], 1, a.x.data(),
                              a.y.data(), lengths.data(), directions.data(), a.n(), 0),
              1);
    // Point 1 has the length of the minimum: a marker, no line. Point 2's
    // direction 0 points at -90 degrees: 2 cm straight down.
    EXPECT_EQ(markerPoints(chart.get()).size(), 2u);
    // Point 2 lies at (50000, 80000). Its length of 2 at 1 cm per unit is 20000, straight down to
    // 60000, and lineSegments puts the lower end first.
    EXPECT_EQ(lineSegments(chart.get()), (std::vector<Segment>{{50000, 60000, 50000, 80000}}));
    // Without a Z axis the markers stay and no vector is drawn.
    RenderChartPtr bare = vectorChart();
    // The result is 0 although both markers are already in the output, so a return of 0 from this
    // call does not mean that nothing was drawn.
    EXPECT_EQ(drawVectorCurve(bare.get(), &bare->axes[0], &bare->axes[3], nullptr, 1, a.x.data(), a.y.data(),
                              lengths.data(), directions.data(), a.n(), 0),
              0);
    EXPECT_EQ(markerPoints(bare.get()).size(), 2u);
    EXPECT_TRUE(lineSegments(bare.get()).empty());
}

TEST(ValueLabels, LabelsAtThePlotBottomWaitForTheLastLinkedAxis) {
    RenderChartPtr chart = decoratedChart();
    setStore(chart.get(), {{1, 2}, {3, 4}});
    chart->slots[1].options3 = 0x1 | 0x2 | 0x80;
    chart->textExtent = ExtentBox{-1000, -5000, 0, 101000, 105000, 0};
    const Arrays a({1, 2}, {3, 4});
    // A non-zero chainNext says that another linked axis follows this one. The call then returns 0
    // and emits no text, leaving the labels to the axis at the end of the chain.
    chart->axes[3].chainNext = 5;
    EXPECT_EQ(drawValueLabels(chart.get(), &chart->axes[0], &chart->axes[3], a.rows.data(), 1, a.x.data(), a.y.data(),
                              a.n(), 0, 0),
              0);
    EXPECT_EQ(countKind(chart.get(), primkind::text), 0u);
}

// Fits that the tests watch: the slots record their calls and draw as
// told.
struct FitRecorder {
    // The answer is what each of the recording functions returns. With the default 0 a fit reports
    // that it drew nothing, which makes the pass fall back to the data's own line.
    int regressions = 0, nonlinear = 0, interpolations = 0;
    int16_t answer = 0;
};
// Global because the recording functions receive only the chart and the fit input and have no
// other way to reach the counters. SetUp resets it for every test, and a test with several cases
// has to reset it between them.
FitRecorder gRecorder;
int16_t recordRegression(Chart*, const CurveFitInput*) {
    ++gRecorder.regressions;
    return gRecorder.answer;
}
int16_t recordNonlinear(Chart*, const CurveFitInput*) {
    ++gRecorder.nonlinear;
    return gRecorder.answer;
}
int16_t recordInterpolation(Chart*, const CurveFitInput*) {
    ++gRecorder.interpolations;
    return gRecorder.answer;
}
constexpr CurveFitOps kRecordingFits{.drawRegression = recordRegression,
                                     .drawNonlinearFit = recordNonlinear,
                                     .drawInterpolatedCurve = recordInterpolation};

class CurvePass : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before each test body, so a test that wants the recording fits calls
        // setCurveFitOps afterwards and replaces what was set here. The messages are cleared so
        // that none from an earlier test is counted.
        installCurveRenderers();
        installCurveAnalysis();
        gRecorder = FitRecorder{};
        installMessageRecorder();
        clearShownMessages();
    }
    void TearDown() override {
        // These settings outlive a single test. They are cleared here, and not at the end of a
        // test body, so that an assertion that leaves the body early cannot pass its fits or a
        // pending allocation failure on to the next test.
        setCurveRendererOps(nullptr);
        setCurveFitOps(nullptr);
        failAllocation(0);
    }
    // A line curve of X 1..n over column 1 and Y in column 2.
    static RenderChartPtr lineChart(std::vector<double> ys, uint32_t options = cb::drawAsLine | cb::joinPolyline) {
        // X is made to match the length of ys, so {2, 4, 3} gives the points (1, 2), (2, 4) and
        // (3, 3). The rows start in X order; tests of sorting exchange cells afterwards.
        RenderChartPtr chart = decoratedChart();
        std::vector<double> xs;
        for (size_t i = 0; i < ys.size(); ++i) xs.push_back(1.0 + static_cast<double>(i));
        setStore(chart.get(), {xs, ys});
        chart->curveCount = 1;
        chart->slots[1].xColumn = 1;
        chart->slots[1].yColumn = 2;
        chart->slots[1].options = options;
        return chart;
    }
    static int16_t pass(Chart* chart, int32_t curve = 1, int16_t* legend = nullptr) {
        // Each call starts with fresh outputs. What one pass leaves for the next is therefore only
        // what it stored in the chart, such as the curve's drawn bit.
        int32_t depth = 0;
        int16_t l = 0, e = 0;
        const int16_t r = analyseCurve(chart, &depth, curve, &l, &e);
        if (legend) *legend = l;
        return r;
    }
};

TEST_F(CurvePass, ACurveWithoutValidPointsDrawsNothingAndStaysUndrawn) {
    RenderChartPtr chart = lineChart({kMissingValue, kMissingValue, kMissingValue});
    int32_t depth = 0;
    int16_t legend = 0, element = 0;
    // The result is 1, as for a drawn curve: having no valid point is not an error. Callers can
    // tell the cases apart by the legend and element outputs, which stay 0, and by the drawn bit.
    EXPECT_EQ(analyseCurve(chart.get(), &depth, 1, &legend, &element), 1);
    EXPECT_EQ(legend, 0);
    EXPECT_EQ(element, 0);
    EXPECT_FALSE(chart->slots[1].options5 & curvestate::curveDrawn);
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

TEST_F(CurvePass, ALineIsDrawnOnceAndMarked) {
    RenderChartPtr chart = lineChart({2, 4, 3}, cb::drawAsLine | cb::joinPolyline | cb::pointMarkers);
    int16_t legend = 0;
    EXPECT_EQ(pass(chart.get(), 1, &legend), 1);
    EXPECT_EQ(legend, 1);
    EXPECT_EQ(countLines(chart.get()), 1u);
    EXPECT_EQ(markerPoints(chart.get()).size(), 3u);
    EXPECT_TRUE(chart->slots[1].options5 & curvestate::curveDrawn);
    // A second pass in the same computation draws nothing more.
    const size_t before = drawnPrimitives(chart.get()).size();
    // The drawn bit in options5 stops the second pass. It still returns 1, so a caller cannot take
    // the result as a sign that something was added.
    EXPECT_EQ(pass(chart.get()), 1);
    EXPECT_EQ(drawnPrimitives(chart.get()).size(), before);
}

TEST_F(CurvePass, UnsortedRowsAreDrawnInXOrderAndTheStoreIsKept) {
    RenderChartPtr chart = lineChart({2, 4, 3}, cb::drawAsLine | cb::joinPolyline | cb::fillToBaseline);
    // Exchanges the X values of rows 1 and 3, leaving the points (3, 2), (2, 4), (1, 3) in row
    // order. The pass has to draw them as (1, 3), (2, 4), (3, 2) while the store's rows stay where
    // they are.
    chart->dataStore.cells[1][1] = 3;
    chart->dataStore.cells[3][1] = 1;
    const std::vector<double> before = storeBytes(chart.get());
    EXPECT_EQ(pass(chart.get()), 1);
    EXPECT_EQ(storeBytes(chart.get()), before) << "store kept";
    EXPECT_TRUE(chart->slots[1].options5 & curvestate::rowsSortedByX);
    EXPECT_EQ(countKind(chart.get(), primkind::polygon), 1u);
}

TEST_F(CurvePass, CubicSplinesNeedRoomPerPointSmoothingSplinesDoNot) {
    setCurveFitOps(&kRecordingFits);
    // The room is the axis length divided by the points: 10 / 10 = 1 cm is enough, while (20 / 30)
    // / 10 = 2/30 cm lies exactly on the limit and is refused. The smoothing spline is called with
    // that same room.
    struct Case {
        uint32_t spline;
        double axisLength;
        int calls;
    };
    // Ten points: 2/30 cm per point or less is too dense for a cubic spline.
    for (const Case& k : {Case{cb::cubicSpline, 10, 1}, Case{cb::cubicSpline, 20.0 / 30.0, 0},
                          Case{cb::smoothingSpline, 20.0 / 30.0, 1}}) {
        gRecorder = FitRecorder{};
        RenderChartPtr chart = lineChart({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, cb::drawAsLine | cb::joinPolyline | k.spline);
        chart->axes[0].length = k.axisLength;
        chart->slots[1].shapeValues[6] = 0;
        chart->slots[1].shapeValues[7] = 10;
        // A spline that is left out for lack of room is no failure: the pass returns 1 in all
        // three cases, and only the recorder's count shows the difference.
        EXPECT_EQ(pass(chart.get()), 1);
        EXPECT_EQ(gRecorder.interpolations, k.calls) << k.axisLength;
    }
}

TEST_F(CurvePass, FitsRunOneAnalysisAndFallBackToTheDataLine) {
    setCurveFitOps(&kRecordingFits);
    // Two fits are asked for at once, and joinPolyline is left out. The regression is the one that
    // runs, and the polyline counted below can only come from the fallback.
    RenderChartPtr chart = lineChart({1, 3, 2, 5, 4}, cb::drawAsLine | cb::polynomialFit | cb::nonlinearFit);
    chart->slots[1].curveMode = 1;
    chart->slots[1].shapeValues[7] = 10;
    EXPECT_EQ(pass(chart.get()), 1);
    EXPECT_EQ(gRecorder.regressions, 1);
    EXPECT_EQ(gRecorder.nonlinear, 0);
    // The fit drew nothing: the data's own polyline stands in for it.
    EXPECT_EQ(countLines(chart.get()), 1u);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST_F(CurvePass, AChartWithAFitComputesWithoutError) {
    RenderChartPtr chart = lineChart({1, 3, 2, 5, 4}, cb::drawAsLine | cb::joinPolyline | cb::polynomialFit);
    chart->slots[1].curveMode = 1;
    chart->slots[1].shapeValues[7] = 10;
    // Turns the legend off, so that the output holds only what the curves themselves draw.
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    int32_t depth = 0;
    // No recording fits are set here, so the whole path runs with what SetUp installed. The line
    // count is only a lower bound because the fit and the data line may both be drawn.
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
    EXPECT_GE(countLines(chart.get()), 1u);
}

TEST_F(CurvePass, LineCurvesAreDrawnLastFirstAndRegistered) {
    RenderChartPtr chart = decoratedChart();
    setStore(chart.get(), {{1, 2, 3}, {2, 4, 6}, {8, 7, 6}});
    chart->curveCount = 2;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    for (int k = 1; k <= 2; ++k) {
        ChartCurve& c = chart->slots[k];
        c.options = cb::drawAsLine | cb::joinPolyline;
        // Axes are named by number from 1: 1 is axes[0] and 4 is axes[3]. drawChartCurves is given
        // only the X axis, so each curve has to name its own pair.
        c.xAxis = 1;
        c.yAxis = 4;
        c.xColumn = 1;
        c.yColumn = k + 1;
        c.line2.width = 1;
    }
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 2u);
    // Curve 2 (falling from 8 to 6) first, then curve 1.
    ASSERT_EQ(lines[0].points.size(), 3u);
    // The start heights tell the curves apart: 8 units are 80000 for curve 2 and 2 units are 20000
    // for curve 1.
    EXPECT_EQ(lines[0].points[0].y, 80000);
    EXPECT_EQ(lines[1].points[0].y, 20000);
    EXPECT_EQ(lines[1].points[2].x, 30000);
    // Each in its own curve line with its area fill.
    EXPECT_EQ(lines[0].attrRecord, &chart->slots[2].line2);
    EXPECT_EQ(lines[0].attrData, &chart->slots[2].fill2);
    EXPECT_EQ(lines[1].attrRecord, &chart->slots[1].line2);
    // The registry counts from 1 and follows the order of drawing. An id is the curve's number
    // plus 21, so curve 2 comes first with 23 and curve 1 second with 22.
    ASSERT_EQ(chart->registryCount, 2);
    EXPECT_EQ(chart->registry[1].id, 23);
    EXPECT_EQ(chart->registry[2].id, 22);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST_F(CurvePass, AFilledLineIsAnAreaDownToZero) {
    RenderChartPtr chart = lineChart({2, 4, 3, 6}, cb::drawAsLine | cb::joinPolyline | cb::fillToBaseline);
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    std::vector<EmittedPrimitive> polygons;
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get()))
        if (p.kind == primkind::polygon) polygons.push_back(p);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].attrData, &chart->slots[1].fill2);
    // Looks for an exact corner. The last point (4, 6) must appear as (40000, 60000) and once more
    // at height 0 directly below, which shows that the area is closed down to the base line.
    auto has = [&](int32_t x, int32_t y) {
        for (const ChartPoint& q : polygons[0].points)
            if (q.x == x && q.y == y) return true;
        return false;
    };
    EXPECT_TRUE(has(40000, 60000));
    EXPECT_TRUE(has(40000, 0)) << "down to 0";
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

// Areas that overlap, one inside the other, of curves drawn from the last
// to the first: whichever curve is the largest, the areas come first in the
// output, the largest first, and every marker and line of the curves after
// them, so that no area hides another whole and none covers a curve's
// marks (the first curve's area came last and hid the others). Lines and
// steps filled down to zero, and the areas of a polar chart.
TEST_F(CurvePass, OverlappingAreasArePaintedLargestFirstUnderEveryMark) {
    struct Kind {
        const char* name;
        bool polar;
        uint32_t options;
        uint32_t state;
    };
    constexpr uint32_t marked = cb::pointMarkers | cb::fillToBaseline;
    const Kind kinds[] = {
        {"filled lines", false, cb::drawAsLine | cb::joinPolyline | marked, 0},
        {"filled steps", false, cb::joinSegments | marked, curvestate::lineSwitchOn},
        {"polar areas", true, cb::drawAsLine | cb::joinPolyline | marked, 0},
    };
    // The heights of curves 1, 2 and 3.
    const std::array<double, 3> levels[] = {{8, 4, 2}, {4, 8, 2}, {2, 4, 8}, {8, 2, 4}};
    // The factors vary the outline but never let two curves cross: the lowest point of the 8 curve
    // is 8 * 0.8 = 6.4, above the 4 curve's highest, and 4 * 0.8 = 3.2 is above 2. The smaller
    // area thus lies wholly within the larger one.
    const double shape[] = {1, 0.8, 1, 0.9, 1, 0.85, 1};
    for (const Kind& k : kinds) {
        for (const std::array<double, 3>& level : levels) {
            SCOPED_TRACE(std::string(k.name) + ", heights " + std::to_string(level[0]) + " " +
                         std::to_string(level[1]) + " " + std::to_string(level[2]));
            RenderChartPtr chart = k.polar ? makePolarChart() : makeRenderChart();
            std::vector<std::vector<double>> columns(4);
            for (size_t i = 0; i < std::size(shape); ++i) {
                // Seven points at steps of 60 run from 0 to 360, so the polar curve closes on its
                // starting angle, where the factor is 1 again. The other kinds use X 1 to 7.
                columns[0].push_back(k.polar ? 60.0 * static_cast<double>(i) : 1.0 + static_cast<double>(i));
                for (size_t c = 0; c < 3; ++c) columns[c + 1].push_back(level[c] * shape[i]);
            }
            setStore(chart.get(), columns);
            chart->curveCount = 3;
            chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
            for (int32_t n = 1; n <= 3; ++n) {
                ChartCurve& c = chart->slots[n];
                c.options = k.options;
                c.options5 = k.state;
                c.xAxis = 1;
                c.yAxis = 4;
                c.xColumn = 1;
                c.yColumn = n + 1;
                c.line1.width = c.line2.width = 1;
                c.fill2.kind = 1;
                c.styleValue = 100;
                c.styleWord = 1;
            }
            int32_t depth = 0;
            ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
            EXPECT_FALSE(chart->stateFlags & chartstate::error);
            const std::vector<EmittedPrimitive> drawn = drawnPrimitives(chart.get());
            std::vector<int32_t> filledCurves;
            // firstMark starts past the end, so output without any mark would satisfy the
            // comparison at the bottom. The check that markers exist is what gives that comparison
            // its meaning.
            size_t lastFill = 0, firstMark = drawn.size();
            for (size_t i = 0; i < drawn.size(); ++i) {
                const EmittedPrimitive& p = drawn[i];
                // The kind is not enough, as open polylines can be stored as polygons too; the
                // flag bit picks out the filled ones.
                const bool fill = (p.kind == primkind::polygon || p.kind == primkind::quad) && (p.drawFlags & 0x08);
                if (fill) {
                    // Turns the element id back into the curve number, 22 into 1. Since the list
                    // is compared whole with three entries, an area emitted twice or in several
                    // pieces would fail as well.
                    filledCurves.push_back(p.elementId - 21);
                    lastFill = i;
                } else {
                    firstMark = std::min(firstMark, i);
                }
            }
            // Curve by curve from the largest to the smallest.
            std::vector<int32_t> bySize = {1, 2, 3};
            // Sorts by falling height. The heights within a set differ, so the order is unique:
            // {8, 2, 4} gives the curves 1, 3, 2.
            std::sort(bySize.begin(), bySize.end(), [&](int32_t a, int32_t b) {
                return level[static_cast<size_t>(a - 1)] > level[static_cast<size_t>(b - 1)];
            });
            EXPECT_EQ(filledCurves, bySize);
            EXPECT_GT(countKind(chart.get(), primkind::marker), 0u);
            EXPECT_LT(lastFill, firstMark) << "every mark over every area";
        }
    }
}

// Every allocation of a pass made to fail in turn (the sorted copy, the
// loads, the smoothing, the result cells, the markers): the pass ends with
// the curve not marked drawn, its arrays released, and the store as it was.
TEST_F(CurvePass, EveryFailedAllocationEndsThePassAndKeepsTheStore) {
    // Run n makes the n-th allocation fail, on a chart built anew. The loop ends with the first
    // run in which nothing failed, meaning that n has passed the last allocation; the bound of 400
    // only keeps it finite, and the final check shows that it was not reached.
    bool completed = false;
    for (int32_t n = 1; n < 400 && !completed; ++n) {
        RenderChartPtr chart = lineChart({5, 1, 4, 2, 3, 6}, cb::drawAsLine | cb::joinPolyline | cb::fillToBaseline |
                                                                 cb::pointMarkers | cb::savitzkyGolay);
        // Exchanges the first and last X, so the rows are out of order and the pass has to make
        // its sorted copy, one more allocation to fail.
        chart->dataStore.cells[1][1] = 6;
        chart->dataStore.cells[6][1] = 1;
        chart->slots[1].curveValue = 5;
        setSmoothingParameter(&chart->slots[1], 2);
        TableDocument* table = newTableDocument();
        chart->resultTable = table;
        chart->stateFlags |= chartstate::writeResultTable;
        chart->slots[1].options5 |= curvestate::copyToResultTable;
        const std::vector<double> before = storeBytes(chart.get());
        // Armed only after the chart, the table and the copy of the store exist, and switched off
        // right after the call, so the failure falls within the pass and not in the set-up or the
        // checks.
        failAllocation(n);
        int32_t depth = 0;
        int16_t legend = 0, element = 0;
        const int16_t result = analyseCurve(chart.get(), &depth, 1, &legend, &element);
        const bool failed = allocationFailed();
        failAllocation(0);
        EXPECT_EQ(storeBytes(chart.get()), before) << "store kept, allocation " << n;
        // A failed allocation does not have to set the error state. Where it doesn't, only the
        // store is checked; where it does, the result, the drawn bit and the element must all say
        // that the curve was not drawn.
        if (failed && (chart->stateFlags & chartstate::error)) {
            EXPECT_EQ(result, 0) << n;
            EXPECT_FALSE(chart->slots[1].options5 & curvestate::curveDrawn) << n;
            EXPECT_EQ(element, 0) << n;
        }
        completed = !failed;
        if (completed) EXPECT_TRUE(chart->slots[1].options5 & curvestate::curveDrawn);
        // The test owns the table. The chart's pointer is cleared first so that the chart, which
        // is destroyed later in the same turn, does not hold a deleted table.
        chart->resultTable = nullptr;
        deleteTableDocument(table);
    }
    EXPECT_TRUE(completed);
}

// The band of the first curve to the next Y column: one filled region, the
// curve marked drawn, so that the ordinary pass draws nothing more of it.
TEST_F(CurvePass, TheBandAndTheOrdinaryPassDrawTheCurveOnce) {
    RenderChartPtr chart = decoratedChart();
    // The curve uses columns 1 and 2, and column 3 is the band's other edge. It lies above column
    // 2 in every row, so the region does not cross itself.
    setStore(chart.get(), {{1, 2, 3, 4}, {2, 3, 2, 4}, {5, 6, 7, 6}});
    chart->curveCount = 1;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    ChartCurve& c = chart->slots[1];
    c.xColumn = 1;
    c.yColumn = 2;
    c.options = cb::drawAsLine | cb::joinPolyline | cb::bandToNext;
    int32_t depth = 0;
    EXPECT_EQ(drawBandToNextColumn(chart.get(), 1, &depth), 1);
    // The columns must read the same after the call as before it, since the ordinary pass and any
    // later message go by them.
    EXPECT_EQ(c.xColumn, 1);
    EXPECT_EQ(c.yColumn, 2);
    EXPECT_TRUE(c.options5 & curvestate::curveDrawn);
    const size_t drawn = drawnPrimitives(chart.get()).size();
    EXPECT_GE(drawn, 1u);
    EXPECT_EQ(pass(chart.get()), 1);
    EXPECT_EQ(drawnPrimitives(chart.get()).size(), drawn);
    // With the curve marked drawn, a second request for the band returns 0, whereas the ordinary
    // pass returns 1 in the same situation.
    EXPECT_EQ(drawBandToNextColumn(chart.get(), 1, &depth), 0);
}

// Messages about a curve's points name its column as the user numbers it in
// the table, not by its place in the chart's copy of the data: the copy's
// column 2 came from the table's column 3 (a text column between X and Y),
// or, out of the copy's order, from the table's column 1 with X after it.
TEST_F(CurvePass, TooFewPointsNameTheColumnOfTheTable) {
    // Both sources are table columns counted from 1. The source 0 stands for a store without
    // descriptors, where the message falls back to the store's own column number, 2 for Y.
    struct Mapping {
        const char* what;
        int32_t xSource, ySource;
        const char* told;
    };
    struct Kind {
        // least is the smallest number of points the drawing accepts, as text, because it is
        // compared with the message's second argument: 2 for lines, areas and the fit, 4 for the
        // spline and the smoothing.
        const char* what;
        std::function<int16_t(Chart*)> draw;
        const char* least;
    };
    const std::vector<double> one = {1, 5.5}; // one point, 1-based
    const std::vector<double> none = {0, 0};
    const Kind kinds[] = {
        {"line", [](Chart* chart) { return pass(chart); }, "2"},
        {"step line",
         [&](Chart* chart) {
             return drawStepLine(chart, &chart->axes[0], &chart->axes[3], 1, one.data(), one.data(), 1, 0);
         },
         "2"},
        {"area",
         [&](Chart* chart) {
             return drawCurveArea(chart, &chart->axes[0], &chart->axes[3], 1, one.data(), one.data(), none.data(), 1,
                                  0);
         },
         "2"},
        {"band",
         [&](Chart* chart) {
             return drawCurveBand(chart, &chart->axes[0], &chart->axes[3], 1, one.data(), one.data(), 1, 0);
         },
         "2"},
        {"polynomial fit",
         [&](Chart* chart) {
             chart->slots[1].curveMode = 1;
             return showPolyfit(chart, &chart->axes[0], &chart->axes[3], 1, one.data(), one.data(), nullptr, nullptr, 1,
                                0);
         },
         "2"},
        {"spline",
         [&](Chart* chart) {
             return interpolateCurve(chart, &chart->axes[0], &chart->axes[3], 1, one.data(), one.data(), nullptr, 1, 0);
         },
         "4"},
        {"smoothing",
         [&](Chart* chart) {
             // smoothCurve takes its arrays and the count as writable, so it gets copies; the
             // shared list must stay as it is for the other kinds.
             std::vector<double> x = one, y = one;
             int32_t n = 1;
             return smoothCurve(chart, &chart->slots[1], x.data(), y.data(), &n);
         },
         "4"},
    };
    const Mapping mappings[] = {{"X, text, Y", 1, 3, "3"}, {"Y before X", 2, 1, "1"}, {"no descriptors", 0, 0, "2"}};
    for (const Mapping& m : mappings) {
        for (const Kind& k : kinds) {
            RenderChartPtr chart = lineChart({4});
            ChartDataStore& s = chart->dataStore;
            if (m.xSource) {
                s.columnInfo =
                    static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * s.columns));
                // The memory comes raw from allocMem, so both descriptors are given their default
                // values before one field is set. Descriptors count from 0, unlike the cells:
                // columnInfo[1] describes store column 2.
                s.columnInfo[0] = ChartColumnInfo{};
                s.columnInfo[1] = ChartColumnInfo{};
                s.columnInfo[0].sourceColumn = m.xSource;
                s.columnInfo[1].sourceColumn = m.ySource;
            }
            // Cleared for every combination, because the check asks for exactly one message; a
            // leftover from the previous drawing would fail it.
            clearShownMessages();
            k.draw(chart.get());
            // An assertion that stops the test, since the next check reads the first message and
            // would have none to read if nothing was shown.
            ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewPoints})
                << k.what << ", " << m.what;
            EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{m.told, k.least})) << k.what << ", " << m.what;
            EXPECT_EQ(s.cells[1][2], 4) << "the data is kept";
        }
    }
}

} // namespace
} // namespace curvepass_test
