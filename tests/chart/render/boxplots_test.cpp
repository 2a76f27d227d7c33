// Box plots and dot plots: whiskers and marked values against R, the slot
// styles of the categories, widths, clipping, equal values in dot plots,
// the user's data store, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/elementregistry.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/render/boxplots.h"
#include "framework/base/matrix.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "renderfixture.h"
#include "tests/support/allocfail.h"

namespace boxplots_test {
namespace {

constexpr double M = kMissingValue;
constexpr uint32_t kHidden = 0x10000000;
constexpr uint32_t kBreakMarks = 0x20000000;

// Axis 1 from 0 to 10 over 10 cm: column k stands at x = 10000 k; axis 4
// from 0 to 10 over 10 cm: a value v at y = 10000 v. Column k holds
// columns[k - 1]; every curve slot draws `options` at 50 % width and has a
// marker of size 100 and a line style of its own.
RenderChartPtr makeBoxChart(const std::vector<std::vector<double>>& columns, uint32_t options) {
    RenderChartPtr chart = makeRenderChart();
    size_t rows = 0;
    for (const auto& c : columns) rows = std::max(rows, c.size());
    ChartDataStore& s = chart->dataStore;
    s.rows = static_cast<int32_t>(rows);
    s.columns = static_cast<int32_t>(columns.size());
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    for (size_t k = 0; k < columns.size(); ++k) {
        s.cells[0][k + 1] = 1;
        for (size_t r = 0; r < rows; ++r) s.cells[r + 1][k + 1] = r < columns[k].size() ? columns[k][r] : M;
    }
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    chart->curveCount = 32;
    for (int k = 1; k <= 32; ++k) {
        ChartCurve& cv = chart->slots[k];
        cv.options = options;
        cv.options5 = 0;
        cv.yAxis = 4;
        cv.xAxis = 1;
        cv.shapeValues[3] = 50;
        cv.styleValue = 100;
        cv.line1.width = 1;
        cv.line2.width = 1;
    }
    return chart;
}

// New limits of an axis of 10 cm, with the scale factor the layout gives them.
void setLimits(ChartAxis& axis, double minimum, double maximum) {
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.scaleFactor = axis.length / (maximum - minimum);
}

// The legend texts of the marked values come from the program's library.
void openTexts() {
    static const int16_t opened = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    (void)opened;
}

int16_t drawBoxes(Chart* chart) {
    openTexts();
    int32_t depth = 0;
    return drawBoxCharts(chart, &depth);
}

std::vector<EmittedPrimitive> ofKind(const Chart* chart, uint32_t kind, int16_t id = 0) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == kind && (id == 0 || p.elementId == id)) out.push_back(std::move(p));
    return out;
}

struct Extent {
    int32_t left, right, bottom, top;
};

Extent extentOf(const EmittedPrimitive& p) {
    Extent e{p.points[0].x, p.points[0].x, p.points[0].y, p.points[0].y};
    for (const ChartPoint& q : p.points) {
        e.left = std::min(e.left, q.x);
        e.right = std::max(e.right, q.x);
        e.bottom = std::min(e.bottom, q.y);
        e.top = std::max(e.top, q.y);
    }
    return e;
}

// Vertical lines at x (whiskers), as {bottom, top}.
std::vector<std::pair<int32_t, int32_t>> verticalLinesAt(const Chart* chart, int32_t x) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const EmittedPrimitive& p : ofKind(chart, primkind::line)) {
        const Extent e = extentOf(p);
        if (e.left == x && e.right == x) out.push_back({e.bottom, e.top});
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool isRegistered(const Chart* chart, int16_t id) {
    for (int i = 1; i <= chart->registryCount; ++i)
        if (chart->registry[i].id == id) return true;
    return false;
}

std::vector<double> numbersOf(const std::string& field) {
    std::istringstream in(field);
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
}

TEST(BoxPlots, WhiskerEndsAndMarkedValuesEqualR) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/box_statistics_r.txt");
    int cases = 0;
    for (std::string line; std::getline(in, line); ++cases) {
        std::vector<std::vector<double>> f;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');) f.push_back(numbersOf(field));
        f.resize(5);
        const std::vector<double>& values = f[0];
        RenderChartPtr chart = makeBoxChart({values}, boxoption::outlierBoxes);
        // Column 1 alone; the value axis spans the sample with room.
        setLimits(chart->axes[0], 0.5, 1.5);
        const double lo = *std::min_element(values.begin(), values.end());
        const double hi = *std::max_element(values.begin(), values.end());
        ChartAxis& y = chart->axes[3];
        setLimits(y, lo - 1, hi + 1);
        const double perValue = 100000.0 / (y.maximum - y.minimum);
        auto yOf = [&](double v) { return (v - y.minimum) * perValue; };
        ASSERT_EQ(drawBoxes(chart.get()), 1);
        // Category 1 at the middle of the axis (x = 50000); the whiskers run
        // from the hinges to the ends.
        const auto whiskers = verticalLinesAt(chart.get(), 50000);
        const double tolerance = 1.5;
        auto hasLine = [&](double from, double to) {
            return std::any_of(whiskers.begin(), whiskers.end(), [&](const std::pair<int32_t, int32_t>& l) {
                return std::fabs(l.first - yOf(from)) <= tolerance && std::fabs(l.second - yOf(to)) <= tolerance;
            });
        };
        // A whisker of no length draws nothing.
        const size_t expected = (f[2][0] < f[1][1] ? 1 : 0) + (f[2][1] > f[1][3] ? 1 : 0);
        EXPECT_EQ(whiskers.size(), expected) << "sample " << cases + 1;
        if (f[2][0] < f[1][1]) EXPECT_TRUE(hasLine(f[2][0], f[1][1])) << "sample " << cases + 1;
        if (f[2][1] > f[1][3]) EXPECT_TRUE(hasLine(f[1][3], f[2][1])) << "sample " << cases + 1;
        // Outside markers (id 22) and far outside ones (id 23) are R's out.
        std::vector<int32_t> marked;
        for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::marker))
            if (p.elementId == 22 || p.elementId == 23) marked.push_back(p.points[0].y);
        std::sort(marked.begin(), marked.end());
        ASSERT_EQ(marked.size(), f[4].size()) << "sample " << cases + 1;
        for (size_t i = 0; i < marked.size(); ++i)
            EXPECT_NEAR(marked[i], yOf(f[4][i]), tolerance) << "sample " << cases + 1;
    }
    EXPECT_GE(cases, 60);
}

TEST(BoxPlots, OutsideAndFarOutsideValuesOfTheTable) {
    // 1..10, 20, 40: 20 outside, 40 far outside; 1..10, 23.5: 23.5 on the
    // outer fence, no marker.
    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 40};
    std::vector<double> b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 23.5};
    RenderChartPtr chart = makeBoxChart({a, b}, boxoption::outlierBoxes);
    setLimits(chart->axes[0], 0, 3);
    setLimits(chart->axes[3], 0, 50); // 2000 units per value
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    const auto outside = ofKind(chart.get(), primkind::marker, 22);
    const auto far = ofKind(chart.get(), primkind::marker, 23);
    ASSERT_EQ(outside.size(), 1u);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(outside[0].points[0].y, 40000);
    EXPECT_EQ(far[0].points[0].y, 80000);
    // The notch lines at 6.5 -/+ 2.7367 reach a third of the box beyond it.
    int notchLines = 0;
    for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::line, 24)) {
        const Extent e = extentOf(p);
        if (e.bottom != e.top) continue;
        if (std::abs(e.bottom - 2000 * (6.5 + 2.7367)) < 2 || std::abs(e.bottom - 2000 * (6.5 - 2.7367)) < 2) {
            ++notchLines;
            // w = 50 % of 33333: 16666; cap w/3 = 5555 on both sides.
            EXPECT_EQ(e.right - e.left, 16666 + 2 * 5555);
        }
    }
    EXPECT_EQ(notchLines, 2);
}

TEST(BoxPlots, CategoriesTakeTheSlotsInTurn) {
    // 34 columns over an axis of 34 categories: category 33 takes slot 1,
    // and a hidden slot 3 leaves column 3 empty.
    std::vector<std::vector<double>> columns(34, std::vector<double>{1, 2, 3, 4, 5});
    RenderChartPtr chart = makeBoxChart(columns, boxoption::hingeBoxes);
    setLimits(chart->axes[0], 0.5, 34.5);
    chart->slots[3].options |= kHidden;
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    std::vector<EmittedPrimitive> boxes = ofKind(chart.get(), primkind::polyline);
    ASSERT_EQ(boxes.size(), 33u); // column 3 is left out
    std::vector<int16_t> ids;
    for (const EmittedPrimitive& p : boxes) ids.push_back(p.elementId);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 24), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 22), 2); // columns 1 and 33
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 23), 2); // columns 2 and 34
    for (const EmittedPrimitive& p : boxes) {
        if (p.elementId != 22) continue;
        EXPECT_EQ(p.attrRecord, &chart->slots[1].line2);
    }
}

TEST(BoxPlots, OutlierBoxesAreStyledByTheSlotTwoFurtherOn) {
    std::vector<std::vector<double>> columns(3, std::vector<double>{1, 2, 3, 4, 5});
    RenderChartPtr chart = makeBoxChart(columns, boxoption::outlierBoxes);
    setLimits(chart->axes[0], 0, 4);
    // Slot 4 styles column 2's box; slot 2 keeps the width of column 2.
    chart->slots[2].shapeValues[3] = 20;
    chart->slots[4].shapeValues[3] = 90;
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    const std::vector<EmittedPrimitive> boxes = ofKind(chart.get(), primkind::polyline);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].elementId, 24);
    EXPECT_EQ(boxes[1].elementId, 25);
    EXPECT_EQ(boxes[2].elementId, 26);
    EXPECT_EQ(boxes[1].attrRecord, &chart->slots[4].line2);
    const Extent e = extentOf(boxes[1]);
    EXPECT_EQ(e.right - e.left, 5000); // 20 % of 25000
}

TEST(BoxPlots, NarrowBoxesTakeTheWholeCategory) {
    struct Case {
        double percent;
        int32_t width;
        double stored;
    };
    // 10000 units per category: 0.1 % would be 10 units.
    const Case cases[] = {{50, 5000, 50}, {0.18, 18, 0.18}, {0.1, 10000, 100}, {0, 10000, 100}, {-5, 10000, 100}};
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBoxChart({{1, 2, 3, 4, 5}}, boxoption::hingeBoxes);
        chart->slots[1].shapeValues[3] = c.percent;
        ASSERT_EQ(drawBoxes(chart.get()), 1);
        const auto boxes = ofKind(chart.get(), primkind::polyline);
        ASSERT_EQ(boxes.size(), 1u) << c.percent;
        const Extent e = extentOf(boxes[0]);
        EXPECT_EQ(e.right - e.left, c.width) << c.percent;
        EXPECT_EQ(chart->slots[1].shapeValues[3], c.stored) << c.percent;
    }
}

TEST(BoxPlots, AFarValueClampedAtTheTopNeitherDrawsNorCounts) {
    // The value axis of 0..10 cannot place 1e300 on the page.
    RenderChartPtr chart = makeBoxChart({{1, 2, 3, 4, 5, 1e300}}, boxoption::outlierBoxes);
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    EXPECT_TRUE(ofKind(chart.get(), primkind::marker, 23).empty());
    EXPECT_FALSE(isRegistered(chart.get(), 23));
    // Far below the bottom still counts, although its marker is not drawn.
    RenderChartPtr low = makeBoxChart({{6, 7, 8, 9, 10, -1e6}}, boxoption::outlierBoxes);
    ASSERT_EQ(drawBoxes(low.get()), 1);
    EXPECT_TRUE(ofKind(low.get(), primkind::marker, 23).empty());
    EXPECT_TRUE(isRegistered(low.get(), 23));
}

TEST(BoxPlots, NotchedWhiskerEndsAtTheFenceItsCapAtTheMaximum) {
    // n = 9: p25 = q(2.5) = 2.5, p75 = q(7.5) = 7.5 -> IQR 5, fence 15; the
    // maximum 9.9 stays inside (axis 0..10 on y, 10000 per value).
    RenderChartPtr chart = makeBoxChart({{1, 2, 3, 4, 5, 6, 7, 8, 9.9}}, boxoption::notchedBoxes);
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    auto whiskers = verticalLinesAt(chart.get(), 10000);
    ASSERT_EQ(whiskers.size(), 2u);
    EXPECT_EQ(whiskers[1].second, 99000);
    // A maximum beyond p75 + 1.5 IQR: the whisker ends at the fence.
    RenderChartPtr far = makeBoxChart({{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 9.5}}, boxoption::notchedBoxes);
    ASSERT_EQ(drawBoxes(far.get()), 1);
    // p25 = q(2.5) = 1.75, p75 = q(7.5) = 4.25, fence 4.25 + 3.75 = 8.
    whiskers = verticalLinesAt(far.get(), 10000);
    ASSERT_EQ(whiskers.size(), 2u);
    EXPECT_EQ(whiskers[1].second, 80000);
    bool capAtMaximum = false;
    for (const EmittedPrimitive& p : ofKind(far.get(), primkind::line)) {
        const Extent e = extentOf(p);
        if (e.bottom == 95000 && e.top == 95000) capAtMaximum = e.right - e.left == 2500; // w - w/2
    }
    EXPECT_TRUE(capAtMaximum);
}

TEST(BoxPlots, EqualValuesInADotPlotStandSideBySide) {
    RenderChartPtr chart = makeBoxChart({{4, 4, 4, 7}}, boxoption::dotPlot);
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    std::vector<int32_t> atFour;
    for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::marker))
        if (p.points[0].y == 40000) atFour.push_back(p.points[0].x);
    // w = 5000, spread 2000: dots at x + 500, + 1000, + 1500 from x = 7500.
    EXPECT_EQ(atFour, (std::vector<int32_t>{8000, 8500, 9000}));
}

TEST(BoxPlots, FewValuesGiveADotPlot) {
    for (uint32_t box : {boxoption::hingeBoxes, boxoption::notchedBoxes, boxoption::outlierBoxes}) {
        RenderChartPtr chart = makeBoxChart({{3, 6}}, box);
        ASSERT_EQ(drawBoxes(chart.get()), 1);
        EXPECT_TRUE(ofKind(chart.get(), primkind::polyline).empty()) << box;
        EXPECT_EQ(ofKind(chart.get(), primkind::marker).size(), 2u) << box;
    }
}

TEST(BoxPlots, ABoxReachingPastBothEdgesIsDrawnCut) {
    // Hinges 2 and 8 on a value axis from 4 to 6: the box fills the segment
    // with zig-zags at both cuts.
    RenderChartPtr chart = makeBoxChart({{1, 2, 2, 5, 8, 8, 9}}, boxoption::hingeBoxes);
    setLimits(chart->axes[3], 4, 6);
    chart->slots[1].options5 |= kBreakMarks;
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    const auto boxes = ofKind(chart.get(), primkind::polyline);
    ASSERT_EQ(boxes.size(), 1u);
    const Extent e = extentOf(boxes[0]);
    EXPECT_EQ(e.bottom, 0 - 625); // the zig-zag of the cut bottom reaches w/8 below it
    EXPECT_EQ(e.top, 100000 + 625);
    // A box wholly below the segment is left out.
    RenderChartPtr below = makeBoxChart({{1, 2, 2, 2.5, 3, 3, 3.5}}, boxoption::hingeBoxes);
    setLimits(below->axes[3], 4, 10);
    ASSERT_EQ(drawBoxes(below.get()), 1);
    EXPECT_TRUE(ofKind(below.get(), primkind::polyline).empty());
}

TEST(BoxPlots, ReversedCategoryAxisWalksTheColumnsBackwards) {
    std::vector<std::vector<double>> columns = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    RenderChartPtr chart = makeBoxChart(columns, boxoption::hingeBoxes);
    setLimits(chart->axes[0], 10, 0);
    ASSERT_EQ(drawBoxes(chart.get()), 1);
    const auto boxes = ofKind(chart.get(), primkind::polyline);
    ASSERT_EQ(boxes.size(), 3u);
    // Column 3 is drawn first, by slot 1.
    EXPECT_EQ(boxes[0].elementId, 22);
    EXPECT_EQ(extentOf(boxes[0]).left + 2500, 100000 - 30000);
}

TEST(BoxPlots, TheStoreKeepsTheUsersValuesAndOrder) {
    const std::vector<std::vector<double>> columns = {{9, M, 1, 5, std::nan(""), 3, 3}, {2, 8, 4, 6, 0, 1, 7}};
    for (uint32_t kind :
         {boxoption::hingeBoxes, boxoption::notchedBoxes, boxoption::outlierBoxes, boxoption::dotPlot}) {
        RenderChartPtr chart = makeBoxChart(columns, kind);
        ASSERT_EQ(drawBoxes(chart.get()), 1);
        for (size_t k = 0; k < columns.size(); ++k)
            for (size_t r = 0; r < columns[k].size(); ++r) {
                const double cell = chart->dataStore.cells[r + 1][k + 1];
                if (std::isnan(columns[k][r]))
                    EXPECT_TRUE(std::isnan(cell));
                else
                    EXPECT_EQ(cell, columns[k][r]) << kind << " column " << k + 1 << " row " << r + 1;
            }
    }
}

TEST(BoxPlots, BadInputDrawsNothingAndFailsNothing) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
    };
    const Case cases[] = {
        {"empty store", {}}, {"all missing", {{M, M, M}}}, {"NaN cells", {{std::nan(""), std::nan(""), std::nan("")}}}};
    for (const Case& c : cases) {
        for (uint32_t kind : {boxoption::outlierBoxes, boxoption::dotPlot}) {
            RenderChartPtr chart = makeBoxChart(c.columns, kind);
            EXPECT_EQ(drawBoxes(chart.get()), 1) << c.name;
            EXPECT_TRUE(drawnPrimitives(chart.get()).empty()) << c.name;
            EXPECT_FALSE(chart->stateFlags & chartstate::error) << c.name;
        }
    }
    // An axis of a billion categories over a store of two columns.
    RenderChartPtr wide = makeBoxChart({{1, 2, 3}, {1, 2, 3}}, boxoption::hingeBoxes);
    setLimits(wide->axes[0], -1e9, 1e9);
    EXPECT_EQ(drawBoxes(wide.get()), 1);
}

TEST(BoxPlots, LackOfMemoryEndsTheDrawingWithTheErrorBit) {
    for (int32_t n = 1; n <= 40; ++n) {
        RenderChartPtr chart = makeBoxChart({{1, 2, 3, 4, 5, 20, 40}, {1, 2, 3}}, boxoption::outlierBoxes);
        failAllocation(n);
        const int16_t drawn = drawBoxes(chart.get());
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(drawn, 1);
            break;
        }
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
    }
}

} // namespace
} // namespace boxplots_test
