// Bars of X-Y curves: side-by-side shares, pyramids cut by the value range,
// interval bars over unsorted X, error bars and their caps, scaled shapes,
// the curve's own options after a computation, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/barshapes.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/render/barsolid.h"
#include "chart/render/categorybars.h"
#include "chart/render/xybars.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "renderfixture.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/allocfail.h"

namespace {

constexpr double M = kMissingValue;

// Axis 1 from 0 to 10 over 10 cm: one X unit is 10000 units, X = 2 stands
// at x = 20000; axis 4 from 0 to 10: one value is 10000 units. Column 1
// holds X; curve k reads Y from column k + 1. Every curve is a plain bar
// curve of 100 % width without break marks; `options` is added.
RenderChartPtr makeXYChart(const std::vector<double>& x, const std::vector<std::vector<double>>& ys, uint32_t options) {
    RenderChartPtr chart = makeRenderChart();
    const int32_t rows = static_cast<int32_t>(x.size());
    const int32_t columns = 1 + static_cast<int32_t>(ys.size());
    ChartDataStore& s = chart->dataStore;
    s.rows = rows;
    s.columns = columns;
    s.cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    for (int32_t r = 0; r < rows; ++r) {
        s.cells[r + 1][1] = x[r];
        for (size_t k = 0; k < ys.size(); ++k) s.cells[r + 1][k + 2] = ys[k][r];
    }
    chart->curveCount = static_cast<int32_t>(ys.size());
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    chart->version = kChartRecordVersion;
    for (int32_t k = 1; k <= chart->curveCount; ++k) {
        ChartCurve& cv = chart->slots[k];
        cv.options = baroption::barCurve | options;
        cv.xAxis = 1;
        cv.yAxis = 4;
        cv.xColumn = 1;
        cv.yColumn = k + 1;
        cv.shapeValues[barfield::barWidthPercent] = 100;
        cv.shapeValues[barfield::barDepthPercent] = 0;
        cv.shapeValues[barfield::referenceValue] = 0;
        cv.sectionShape = 0;
        cv.cornerCount = 4;
        cv.line2.width = 1;
        cv.options5 &= ~(barshape::barBreakMarks | baroption::curveDrawn);
        cv.legendSymbolWord = 0;
    }
    return chart;
}

int16_t drawBars(Chart* chart, int32_t curve, double referenceX = 0, double referenceZ = 0) {
    int32_t depth = 0;
    int16_t legend = 0, registry = 0;
    return drawCurveBars(chart, &depth, curve, referenceX, referenceZ, &legend, &registry);
}

struct Box {
    int32_t left, right, bottom, top;
};

Box boxOf(const EmittedPrimitive& p) {
    Box b{p.points[0].x, p.points[0].x, p.points[0].y, p.points[0].y};
    for (const ChartPoint& q : p.points) {
        b.left = std::min(b.left, q.x);
        b.right = std::max(b.right, q.x);
        b.bottom = std::min(b.bottom, q.y);
        b.top = std::max(b.top, q.y);
    }
    return b;
}

bool isBar(const EmittedPrimitive& p) {
    return (p.kind == primkind::quad || p.kind == primkind::polygon) && p.elementId >= 22 && p.elementId < 1000 &&
           !p.points.empty();
}

std::vector<EmittedPrimitive> barPrimitives(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (isBar(p)) out.push_back(p);
    return out;
}

std::vector<Box> barsOf(const Chart* chart) {
    std::vector<Box> out;
    for (const EmittedPrimitive& p : barPrimitives(chart)) out.push_back(boxOf(p));
    return out;
}

// The lines of the error bars (element ids from 1021 on).
std::vector<EmittedPrimitive> errorLines(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.elementId > 1021 && p.elementId < 2021) out.push_back(p);
    return out;
}

TEST(XYBars, SideBySideCurvesShareTheUnitCentredAndTouching) {
    struct Case {
        const char* name;
        int32_t hidden; // a curve left out, 0 none
        int32_t width;  // of each bar
    };
    const Case cases[] = {{"three curves of 100 % are a third each", 0, 3333},
                          {"a hidden curve takes no share", 2, 5000}};
    for (const Case& c : cases) {
        RenderChartPtr chart = makeXYChart({2, 5}, {{1, 2}, {3, 4}, {5, 6}}, baroption::sideBySideBars);
        if (c.hidden) chart->slots[c.hidden].options |= baroption::curveHidden;
        for (int32_t k = 1; k <= 3; ++k) {
            if (k != c.hidden) {
                ASSERT_EQ(drawBars(chart.get(), k), 1) << c.name;
            }
        }
        const std::vector<Box> bars = barsOf(chart.get());
        const size_t shown = c.hidden ? 2 : 3;
        ASSERT_EQ(bars.size(), 2 * shown) << c.name;
        // Per curve the bar at X = 2, then at X = 5.
        for (int32_t point = 0; point < 2; ++point) {
            const int32_t centre = point == 0 ? 20000 : 50000;
            std::vector<Box> group;
            for (size_t k = 0; k < shown; ++k) group.push_back(bars[2 * k + point]);
            for (size_t k = 0; k < shown; ++k) EXPECT_EQ(group[k].right - group[k].left, c.width) << c.name;
            for (size_t k = 0; k + 1 < shown; ++k) EXPECT_EQ(group[k].right, group[k + 1].left) << c.name;
            EXPECT_LE(std::abs(group.front().left + group.back().right - 2 * centre), 2) << c.name;
        }
    }
}

TEST(XYBars, APyramidIsATriangleUnlessTheValueRangeCutsIt) {
    RenderChartPtr chart = makeXYChart({2, 5}, {{5, 15}}, 0);
    chart->slots[1].sectionShape = barshape::trapezoid;
    ASSERT_EQ(drawBars(chart.get(), 1), 1);
    const std::vector<EmittedPrimitive> bars = barPrimitives(chart.get());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(widthAt(bars[0], 0), 10000);
    EXPECT_EQ(widthAt(bars[0], 50000), 0); // uncut: a triangle up to its point
    EXPECT_EQ(widthAt(bars[1], 0), 10000);
    EXPECT_EQ(widthAt(bars[1], 100000), 10000); // cut at the top: a rectangle
}

TEST(XYBars, IntervalBarsOfUnsortedXSpanToTheNextLargerX) {
    RenderChartPtr chart = makeXYChart({5, 1, 3, 8}, {{4, 2, 3, M}}, baroption::intervalBars);
    ChartDataStore& s = chart->dataStore;
    s.rowNames = static_cast<char**>(allocMem(sizeof(char*) * 5));
    const char* names[] = {"", "e", "a", "c", "h"};
    for (int r = 0; r <= 4; ++r) {
        s.rowNames[r] = static_cast<char*>(allocMem(2));
        std::strcpy(s.rowNames[r], names[r]);
    }
    double* rowsBefore[5];
    std::copy(s.cells, s.cells + 5, rowsBefore);
    ASSERT_EQ(drawBars(chart.get(), 1), 1);
    const std::vector<Box> bars = barsOf(chart.get());
    // X 1 -> 3 at 2, 3 -> 5 at 3, 5 -> 8 at 4; X 8 has no next X.
    const Box expect[] = {{10000, 30000, 0, 20000}, {30000, 50000, 0, 30000}, {50000, 80000, 0, 40000}};
    ASSERT_EQ(bars.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bars[i].left, expect[i].left) << i;
        EXPECT_EQ(bars[i].right, expect[i].right) << i;
        EXPECT_EQ(bars[i].top, expect[i].top) << i;
    }
    // The user's rows keep their order and their names.
    for (int r = 0; r <= 4; ++r) {
        EXPECT_EQ(s.cells[r], rowsBefore[r]) << r;
        EXPECT_STREQ(s.rowNames[r], names[r]) << r;
    }
    EXPECT_EQ(s.cells[1][1], 5);
}

// Error bars of curve 1 from column `errors` (symmetric off).
void giveErrorBars(Chart* chart, int32_t curve, int32_t errors) {
    chart->layoutFlags |= 0x80;
    chart->slots[curve].options |= 0x400;
    chart->slots[curve].devColumn = errors;
}

TEST(XYBars, AWideErrorCapIsNarrowedToTheSideBySideBarAndStaysSo) {
    RenderChartPtr chart = makeXYChart({2}, {{3}, {4}, {5}, {1}}, baroption::sideBySideBars);
    chart->curveCount = 3; // column 5 holds the errors of curve 2
    giveErrorBars(chart.get(), 2, 5);
    chart->slots[2].shapeValues[0] = 0.5; // 5000 units, wider than the bar of 3333
    ASSERT_EQ(drawBars(chart.get(), 2), 1);
    EXPECT_DOUBLE_EQ(chart->slots[2].shapeValues[0], 0.3333);
    // The cap at the end of the bar from 4 up to 5 spans the bar.
    bool capSeen = false;
    for (const EmittedPrimitive& p : errorLines(chart.get())) {
        EXPECT_EQ(p.attrRecord, &chart->slots[2].line3) << "the error-bar line";
        const Box b = boxOf(p);
        if (b.bottom == 50000 && b.top == 50000) {
            EXPECT_EQ(b.right - b.left, 3333 / 2 * 2); // two halves of the cap
            EXPECT_EQ((b.left + b.right) / 2, 20000);  // the middle curve's bar sits on the point
            capSeen = true;
        }
    }
    EXPECT_TRUE(capSeen);
    EXPECT_TRUE(chart->slots[2].legendSymbolWord & 0x40);
    // A computation with wider bars keeps the narrowed cap.
    chart->slots[2].options5 &= ~baroption::curveDrawn;
    chart->slots[1].options |= baroption::curveHidden;
    ASSERT_EQ(drawBars(chart.get(), 2), 1);
    EXPECT_DOUBLE_EQ(chart->slots[2].shapeValues[0], 0.3333);
}

TEST(XYBars, ErrorBarsGoToEveryStepPlusFirstPoint) {
    RenderChartPtr chart = makeRenderChart();
    const std::vector<double> x = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> y = {8, 5, 5, 5, 5, 5, 5, 5, 5};
    const std::vector<double> up = {8, 1, 1, 1, 1, 1, 1, 1, 1};
    chart->slots[1].shapeValues[0] = 0.2;
    ASSERT_EQ(emitBarErrorBars(chart.get(), &chart->axes[0], &chart->axes[3], 1, 8, x.data(), y.data(), nullptr,
                               up.data(), nullptr, 0, 0, 2, 1),
              1);
    std::vector<int32_t> at;
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        const Box b = boxOf(p);
        if (b.left == b.right) at.push_back(b.left); // the upright part of a bar
    }
    EXPECT_EQ(at, (std::vector<int32_t>{10000, 40000, 70000}));
    EXPECT_EQ(chart->slots[1].legendSymbolWord & 0x1E0, 0x40u);
}

TEST(XYBars, SymmetricErrorsDrawBothWaysAndMissingOnesNothing) {
    RenderChartPtr chart = makeRenderChart();
    const std::vector<double> x = {3, 1, 2, 3};
    const std::vector<double> y = {3, 5, 5, 5};
    const std::vector<double> e = {3, 1, M, 2};
    ASSERT_EQ(emitBarErrorBars(chart.get(), &chart->axes[0], &chart->axes[3], 1, 3, x.data(), y.data(), e.data(),
                               nullptr, nullptr, 0, 0, 0, 1),
              1);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        const Box b = boxOf(p);
        if (b.left == b.right) spans.push_back({b.bottom, b.top});
    }
    const std::vector<std::pair<int32_t, int32_t>> expect = {
        {50000, 60000}, {40000, 50000}, {50000, 70000}, {30000, 50000}};
    EXPECT_EQ(spans, expect);
    EXPECT_EQ(chart->slots[1].legendSymbolWord & 0x1E0, 0x20u);
}

TEST(XYBars, TheUserRangeOptionOfTheCurveIsKept) {
    for (uint32_t bit : {0u, kRestrictToXRange}) {
        RenderChartPtr chart = makeXYChart({2, 5}, {{1, 2}}, 0);
        chart->slots[1].options5 = (chart->slots[1].options5 & ~kRestrictToXRange) | bit;
        ASSERT_EQ(drawBars(chart.get(), 1), 1);
        EXPECT_EQ(chart->slots[1].options5 & kRestrictToXRange, bit);
        EXPECT_EQ(barsOf(chart.get()).size(), 2u);
    }
}

// The x extent of everything a scaled shape drew.
Box extentOf(const Chart* chart) {
    Box all{0, 0, 0, 0};
    bool first = true;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        const Box b = boxOf(p);
        if (first) all = b;
        all = {std::min(all.left, b.left), std::max(all.right, b.right), std::min(all.bottom, b.bottom),
               std::max(all.top, b.top)};
        first = false;
    }
    return all;
}

TEST(XYBars, ScaledShapesTakeFactorOneForAReferenceOfZero) {
    struct Case {
        const char* name;
        double reference;
        double rowValue;
        int32_t halfWidth;
    };
    const Case cases[] = {{"twice the reference doubles the section", 2.0, 4.0, 2000},
                          {"a reference of 0 scales nothing", 0.0, 4.0, 1000},
                          {"a missing value scales nothing", 2.0, M, 1000}};
    for (const Case& c : cases) {
        RenderChartPtr chart = makeXYChart({5}, {{3}, {c.rowValue}}, baroption::blockBars);
        ChartCurve& curve = chart->slots[1];
        curve.devXColumn = 3;
        std::vector<ChartPoint> square = {
            {-1000, -1000, 0, 0}, {1000, -1000, 0, 0}, {1000, 1000, 0, 0}, {-1000, 1000, 0, 0}, {-1000, -1000, 0, 0}};
        CurveBarRun run{};
        run.xAxis = &chart->axes[0];
        run.outer = square;
        run.sizeReferenceX = c.reference;
        run.sizeReferenceZ = 0.0;
        int32_t depthReached = 0;
        ASSERT_EQ(emitScaledBarShape(chart.get(), &curve, &chart->axes[3], 1, &run, 1, 50000, 0, 0, 30000, 800,
                                     &depthReached),
                  1);
        const Box b = extentOf(chart.get());
        EXPECT_EQ(b.right - 50000, c.halfWidth) << c.name;
        EXPECT_EQ(50000 - b.left, c.halfWidth) << c.name;
        EXPECT_EQ(depthReached, 800) << c.name; // no Z column: depth factor 1
    }
}

TEST(XYBars, TheCurveAndItsErrorColumnsGoToTheResultTable) {
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1);
    tablePreferences = TablePreferences{};
    TableDocument* table = newTableDocument();
    ASSERT_NE(table, nullptr);
    RenderChartPtr chart = makeXYChart({2, 5}, {{1.5, 2}, {0.5, 0.25}}, 0);
    chart->curveCount = 1;
    ChartDataStore& s = chart->dataStore;
    s.columnNames = static_cast<char**>(allocMem(sizeof(char*) * 4));
    const char* names[] = {"", "Time", "Level", "Spread"};
    for (int c = 0; c <= 3; ++c) {
        s.columnNames[c] = static_cast<char*>(allocMem(8));
        std::strcpy(s.columnNames[c], names[c]);
    }
    giveErrorBars(chart.get(), 1, 3);
    chart->resultTable = table;
    chart->resultColumn = 1;
    chart->stateFlags |= chartstate::resultsToTable;
    chart->slots[1].options5 |= 0x1000000;
    ASSERT_EQ(drawBars(chart.get(), 1), 1);
    auto cell = [table](int32_t line, int32_t column) { return std::string(getCellText(table, line, column)); };
    EXPECT_EQ(cell(0, 1), "Time");
    EXPECT_EQ(cell(2, 1), "5");
    EXPECT_EQ(cell(0, 2), "Level"); // no legend text: the column's name
    EXPECT_EQ(cell(1, 2), "1.5");
    EXPECT_EQ(cell(0, 3), "Spread");
    EXPECT_EQ(cell(2, 3), "0.25");
    EXPECT_EQ(chart->resultColumn, 4);
    // A curve already in the table writes nothing again.
    chart->resultColumn = 1;
    chart->slots[1].options5 = (chart->slots[1].options5 & ~baroption::curveDrawn) | 0x40000000;
    ASSERT_EQ(drawBars(chart.get(), 1), 1);
    EXPECT_EQ(chart->resultColumn, 1);
    chart->resultTable = nullptr;
    deleteTableDocument(table);
}

TEST(XYBars, TurnedBlocksAreDrawnFromTheOtherEnd) {
    for (bool turned : {false, true}) {
        RenderChartPtr chart = makeXYChart({2, 5, 8}, {{1, 2, 3}}, baroption::blockBars);
        chart->slots[1].shapeValues[barfield::barWidthPercent] = 50;
        chart->slots[1].shapeValues[barfield::barDepthPercent] = 50;
        if (turned) chart->stateFlags |= chartstate::turned;
        ASSERT_EQ(drawBars(chart.get(), 1), 1);
        std::vector<int32_t> order; // the tops of the faces, in the order drawn
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
            const Box b = boxOf(p);
            if (order.empty() || order.back() != b.top) order.push_back(b.top);
        }
        const std::vector<int32_t> expect =
            turned ? std::vector<int32_t>{30000, 20000, 10000} : std::vector<int32_t>{10000, 20000, 30000};
        EXPECT_EQ(order, expect) << turned;
    }
}

TEST(XYBars, DrawnCurvesAskForTheirLegendEntryUnlessTheKindHasNone) {
    struct Case {
        const char* name;
        uint32_t kindFlags;
        std::vector<double> y;
        int16_t legend, registry;
        uint32_t legendFlags;
    };
    const Case cases[] = {
        {"drawn", 0, {1, 2}, 1, 1, 0x10 | 0x800 | 0x10000 | 0x1800000},
        {"a kind without legend entries", 0x400, {1, 2}, 0, 1, 0x10 | 0x800 | 0x10000 | 0x1800000},
        {"nothing drawn", 0, {M, M}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeXYChart({2, 5}, {c.y}, 0);
        chart->kindFlags = c.kindFlags;
        int32_t depth = 0;
        int16_t legend = 7, registry = 7;
        ASSERT_EQ(drawCurveBars(chart.get(), &depth, 1, 0, 0, &legend, &registry), 1) << c.name;
        EXPECT_EQ(legend, c.legend) << c.name;
        EXPECT_EQ(registry, c.registry) << c.name;
        EXPECT_EQ(chart->slots[1].legendSymbolWord, c.legendFlags) << c.name;
        EXPECT_TRUE(chart->slots[1].options5 & baroption::curveDrawn) << c.name;
    }
}

TEST(XYBars, BadInputDrawsNothingOrLittleAndNeverFails) {
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        uint32_t options;
        double widthPercent;
        int16_t facets;
    };
    const Case cases[] = {
        {"empty store", {}, {}, 0, 100, 4},
        {"all values missing", {M, M}, {M, M}, 0, 100, 4},
        {"all Y missing, side by side", {1, 2}, {M, M}, baroption::sideBySideBars, 100, 4},
        {"width 0", {1, 2}, {3, 4}, 0, 0, 4},
        {"width 1000", {1, 2}, {3, 4}, baroption::sideBySideBars, 1000, 4},
        {"facets 0", {1, 2}, {3, 4}, baroption::blockBars, 100, 0},
        {"facets 1000", {1, 2}, {3, 4}, baroption::blockBars, 100, 1000},
        {"interval bars of one point", {1}, {3}, baroption::intervalBars, 100, 4},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeXYChart(c.x, {c.y}, c.options);
        chart->slots[1].shapeValues[barfield::barWidthPercent] = c.widthPercent;
        chart->slots[1].cornerCount = c.facets;
        EXPECT_EQ(drawBars(chart.get(), 1), 1) << c.name;
        EXPECT_FALSE(chart->stateFlags & chartstate::error) << c.name;
    }
    // Equal X limits give no unit: nothing drawn.
    RenderChartPtr chart = makeXYChart({1}, {{3}}, 0);
    chart->axes[0].maximum = chart->axes[0].minimum;
    EXPECT_EQ(drawBars(chart.get(), 1), 1);
    EXPECT_TRUE(barsOf(chart.get()).empty());
}

TEST(XYBars, FailedAllocationsSetTheErrorBitAndKeepTheBars) {
    for (uint32_t options : {baroption::intervalBars, baroption::blockBars, uint32_t{0}}) {
        bool finished = false;
        for (int32_t failAt = 1; failAt <= 60 && !finished; ++failAt) {
            RenderChartPtr chart = makeXYChart({3, 1, 2}, {{1, 2, 3}, {1, 1, 1}}, options);
            chart->curveCount = 1;
            giveErrorBars(chart.get(), 1, 3);
            failAllocation(failAt);
            const int16_t ok = drawBars(chart.get(), 1);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(ok, 1) << failAt;
                EXPECT_FALSE(barsOf(chart.get()).empty() && !(options & baroption::blockBars)) << failAt;
                finished = true;
                continue;
            }
            EXPECT_TRUE(chart->stateFlags & chartstate::error) << options << " " << failAt;
            EXPECT_EQ(chart->dataStore.cells[1][1], 3) << "the rows keep their order " << failAt;
        }
        EXPECT_TRUE(finished) << "every allocation of the bars was made to fail once, options " << options;
    }
}

} // namespace
