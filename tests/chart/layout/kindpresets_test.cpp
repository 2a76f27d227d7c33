// Chart kind presets on first computations, new axes and new curves.
#include <gtest/gtest.h>

#include <numbers>

#include "chart/layout/curvecount.h"
#include "chart/layout/kindpresets.h"
#include "passfixture.h"

namespace {

ChartPtr lineChart(uint32_t kind, int32_t curves) {
    ChartPtr chart = makeColumnChart({{columnX}, {columnY}, {columnY}, {columnY}}, 3);
    chart->kindFlags = kind;
    chart->layoutCurveCount = curves;
    chart->templateCurve.options = 0x01;
    for (ChartCurve& slot : chart->slots) slot.options = 0x01;
    chart->axes[axisBottomX - 1].length = 9;
    chart->axes[axisLeftY - 1].length = 6;
    chart->leftYInUse = 3;
    chart->bottomXInUse = 1;
    return chart;
}

TEST(KindPresets, New3DChartsGetTheViewAndDepthOffsets) {
    struct Case {
        uint32_t kind;
        double depth;
    };
    for (const Case c : {Case{0x1, 1.0}, Case{0x1 | 0x2000, 0.5}, Case{0x1 | 0x4000, 0.5}, Case{0, 0.0}}) {
        SCOPED_TRACE(c.kind);
        ChartPtr chart = lineChart(c.kind, 3);
        applyKindPresets(chart.get(), 0);
        const double expected[3] = {c.kind ? 100000.0 : 0.0, c.kind ? 70000.0 : 0.0, c.kind ? 200000.0 : 500000.0};
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(chart->view.extents[i], expected[i]) << i;
        for (int n = 1; n <= 3; ++n) {
            EXPECT_DOUBLE_EQ(chart->slots[n].depthOffset, c.depth) << n;
            EXPECT_NE(chart->slots[n].options5 & kKindPresetsApplied, 0u);
        }
        EXPECT_EQ(chart->slots[4].options5 & kKindPresetsApplied, 0u);
        EXPECT_NE(chart->templateCurve.options5 & kKindPresetsApplied, 0u);
    }
}

TEST(KindPresets, PresetsReachACurveOnce) {
    ChartPtr chart = lineChart(0x1, 2);
    applyKindPresets(chart.get(), 0);
    chart->previousKindFlags = chart->kindFlags;
    for (int n : {axisBottomX, axisLeftY, axisZ}) chart->axes[n - 1].placement = static_cast<int16_t>(n);
    chart->slots[1].depthOffset = 3.5; // the user's
    applyKindPresets(chart.get(), 0);
    EXPECT_DOUBLE_EQ(chart->slots[1].depthOffset, 3.5);
}

TEST(KindPresets, BarWidthsAreHeldAndTheBottomAxisShortened) {
    struct Case {
        int32_t rows;
        double length;
    };
    for (const Case c : {Case{3, 6.0}, Case{2, 4.5}, Case{4, 6.75}, Case{1, 2.0}, Case{5, 9.0}}) {
        SCOPED_TRACE(c.rows);
        std::vector<ColumnSpec> columns = {{columnX}, {columnY}};
        ChartPtr chart = makeColumnChart(columns, c.rows);
        chart->kindFlags = 0x10000;
        chart->layoutCurveCount = 1;
        chart->layoutFlags = layoutflag::bars;
        chart->templateCurve.options = 0x04;
        chart->templateCurve.shapeValues[3] = 0.1;
        chart->templateCurve.shapeValues[4] = 250;
        for (ChartCurve& slot : chart->slots) slot.options = 0x04, slot.shapeValues[3] = 0.1;
        chart->axes[axisBottomX - 1].length = 9;
        chart->axes[axisLeftY - 1].length = 6;
        chart->leftYInUse = 1;
        applyKindPresets(chart.get(), 0);
        EXPECT_DOUBLE_EQ(chart->axes[axisBottomX - 1].length, c.length);
        for (const ChartCurve& slot : chart->slots) {
            EXPECT_DOUBLE_EQ(slot.shapeValues[3], 0.3);
            EXPECT_DOUBLE_EQ(slot.shapeValues[4], 100);
        }
        EXPECT_NE(chart->layoutFlags & layoutflag::noZColumns, 0u);
    }
}

TEST(KindPresets, AngularZAxisUnitsFollowItsUpperLimit) {
    struct Case {
        double upper;
        int16_t mode;
    };
    for (const Case c :
         {Case{6.0, 0x08}, Case{2 * std::numbers::pi, 0x08}, Case{300, 0x02}, Case{360, 0x02}, Case{400, 0x10}}) {
        SCOPED_TRACE(c.upper);
        ChartPtr chart = lineChart(0x10, 1);
        ChartAxis& z = chart->axes[axisZ - 1];
        z.maximum = c.upper;
        z.valueMode = 0x1 | 0x10;
        applyKindPresets(chart.get(), 0);
        EXPECT_EQ(z.valueMode, c.mode);
        EXPECT_DOUBLE_EQ(z.length, 1.0);
        EXPECT_EQ(chart->slots[1].styleWord, 6);
    }
}

TEST(KindPresets, StackedOptionBytes) {
    EXPECT_TRUE(isStackedOption(0x80));
    EXPECT_TRUE(isStackedOption(0x10));
    EXPECT_FALSE(isStackedOption(0x6f));
}

} // namespace
