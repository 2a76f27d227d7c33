// Chart kind presets on first computations, new axes and new curves.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "chart/layout/curvecount.h"
#include "chart/layout/kindpresets.h"
#include "chart/model/stylesets.h"
#include "passfixture.h"

namespace {

// Builds a chart of one X and three Y columns over 3 rows, with the given kind flags and curve
// count. The count matters to the tests as much as the kind: with 3, slots 1 to 3 are expected to
// receive the presets and slot 4 is not. Axis constants count from one, hence the -1 on each
// index.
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
    // Kind bit 0x1 expects a depth offset of 1.0, and adding 0x2000 or 0x4000 halves it to 0.5.
    // Kind 0 is the control: it expects no offset and other view extents, yet its curves must
    // still be marked as having had their presets.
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
        // Slot 4 lies beyond the curve count of 3 and must stay unmarked, while the template curve
        // is marked although it is not one of the counted slots.
        EXPECT_EQ(chart->slots[4].options5 & kKindPresetsApplied, 0u);
        EXPECT_NE(chart->templateCurve.options5 & kKindPresetsApplied, 0u);
    }
}

TEST(KindPresets, PresetsReachACurveOnce) {
    ChartPtr chart = lineChart(0x1, 2);
    applyKindPresets(chart.get(), 0);
    // Recording the kind as the previous one makes the second call a recomputation instead of a
    // change of kind.
    chart->previousKindFlags = chart->kindFlags;
    // A nonzero placement stands for an axis that already exists, so the second call does not meet
    // new axes either.
    for (int n : {axisBottomX, axisLeftY, axisZ}) chart->axes[n - 1].placement = static_cast<int16_t>(n);
    // The value differs from the 1.0 that kind 0x1 presets, so a second application would show.
    chart->slots[1].depthOffset = 3.5; // the user's
    applyKindPresets(chart.get(), 0);
    EXPECT_DOUBLE_EQ(chart->slots[1].depthOffset, 3.5);
}

TEST(KindPresets, BarWidthsAreHeldAndTheBottomAxisShortened) {
    struct Case {
        int32_t rows;
        double length;
    };
    // All cases start from a length of 9. For two to four rows the expected length equals 9 *
    // (rows - 1) / rows, so 4 rows give 6.75. One row would come to 0 that way and expects 2.0
    // instead; five rows keep the full 9.
    for (const Case c : {Case{3, 6.0}, Case{2, 4.5}, Case{4, 6.75}, Case{1, 2.0}, Case{5, 9.0}}) {
        SCOPED_TRACE(c.rows);
        std::vector<ColumnSpec> columns = {{columnX}, {columnY}};
        ChartPtr chart = makeColumnChart(columns, c.rows);
        chart->kindFlags = 0x10000;
        chart->layoutCurveCount = 1;
        chart->layoutFlags = layoutflag::bars;
        chart->templateCurve.options = 0x04;
        // The two values lie outside the limits checked below: 0.1 must be raised to 0.3 and 250
        // lowered to 100.
        chart->templateCurve.shapeValues[3] = 0.1;
        chart->templateCurve.shapeValues[4] = 250;
        for (ChartCurve& slot : chart->slots) slot.options = 0x04, slot.shapeValues[3] = 0.1;
        chart->axes[axisBottomX - 1].length = 9;
        chart->axes[axisLeftY - 1].length = 6;
        chart->leftYInUse = 1;
        applyKindPresets(chart.get(), 0);
        EXPECT_DOUBLE_EQ(chart->axes[axisBottomX - 1].length, c.length);
        // Once the axis is placed, a computation leaves its length alone.
        chart->axes[axisBottomX - 1].placement = 1;
        // Only the placement has changed since the first call. Shortening by the same ratio again
        // would take the 6.0 of three rows down to 4.0.
        applyKindPresets(chart.get(), 0);
        EXPECT_DOUBLE_EQ(chart->axes[axisBottomX - 1].length, c.length) << "shortened again";
        // The limits are expected in every slot, although the curve count is only 1.
        for (const ChartCurve& slot : chart->slots) {
            EXPECT_DOUBLE_EQ(slot.shapeValues[3], 0.3);
            EXPECT_DOUBLE_EQ(slot.shapeValues[4], 100);
        }
        EXPECT_NE(chart->layoutFlags & layoutflag::noZColumns, 0u);
    }
}

// Bars narrower than 3 mm lose their outlines when the chart becomes a bar
// chart; once it is one, a computation with axes shortened for a while (a
// frame fitting of a turned view, undone later) leaves the outlines as the
// user has them.
TEST(KindPresets, NarrowBarsDropTheirOutlinesOnlyWhenTheChartBecomesABarChart) {
    constexpr uint32_t kOutlines = 0x200000;
    struct Case {
        const char* what;
        bool alreadyBars;
        double length; // of the bottom axis, for 12 rows
        bool outlined;
    };
    // Over 12 rows, 3.5 gives about 0.29 per row and 3.7 about 0.31, on either side of 0.3. The
    // third case repeats the narrow length, so only the previous kind can account for its outlines
    // staying.
    for (const Case c : {Case{"new, narrow", false, 3.5, false}, Case{"new, wide", false, 3.7, true},
                         Case{"bars already, shortened", true, 3.5, true}}) {
        SCOPED_TRACE(c.what);
        ChartPtr chart = makeColumnChart({{columnY}}, 12);
        chart->kindFlags = 0x10000;
        chart->previousKindFlags = c.alreadyBars ? chart->kindFlags : 0;
        chart->layoutCurveCount = 1;
        chart->layoutFlags = layoutflag::bars | layoutflag::rowNumbers;
        chart->templateCurve.options = 0x04;
        chart->templateCurve.options5 |= kOutlines;
        for (ChartCurve& slot : chart->slots) slot.options = 0x04, slot.options5 |= kOutlines;
        chart->axes[axisBottomX - 1].length = c.length;
        // Marks the axis as placed, so that the presets keep the length of the case and the bar
        // width follows from it.
        chart->axes[axisBottomX - 1].placement = 1;
        chart->axes[axisLeftY - 1].length = 6;
        chart->leftYInUse = 1;
        applyKindPresets(chart.get(), 0);
        EXPECT_EQ((chart->templateCurve.options5 & kOutlines) != 0, c.outlined);
        for (const ChartCurve& slot : chart->slots) EXPECT_EQ((slot.options5 & kOutlines) != 0, c.outlined);
    }
}

TEST(KindPresets, AngularZAxisUnitsFollowItsUpperLimit) {
    struct Case {
        double upper;
        int16_t mode;
    };
    // The limits 2 * pi and 360 are inclusive: a maximum up to the first expects 0x08, one above
    // it and up to the second expects 0x02, and 400 expects 0x10.
    for (const Case c :
         {Case{6.0, 0x08}, Case{2 * std::numbers::pi, 0x08}, Case{300, 0x02}, Case{360, 0x02}, Case{400, 0x10}}) {
        SCOPED_TRACE(c.upper);
        ChartPtr chart = lineChart(0x10, 1);
        ChartAxis& z = chart->axes[axisZ - 1];
        z.maximum = c.upper;
        // Both bits are set beforehand and the result is compared whole, so 0x1 must be cleared in
        // each case and 0x10 may survive only for 400.
        z.valueMode = 0x1 | 0x10;
        applyKindPresets(chart.get(), 0);
        EXPECT_EQ(z.valueMode, c.mode);
        EXPECT_DOUBLE_EQ(z.length, 1.0);
        EXPECT_EQ(chart->slots[1].styleWord, 6);
    }
}

// A new box-plot chart's curves carry no marker (symbol and size 0, no
// outline, no fill); the variants that mark values give their curves the
// marker of the style sets, so that outside values, means and dots show.
// Slot 4 holds the user's own outlined marker, which stays; hinge boxes
// mark nothing and are left alone.
TEST(KindPresets, BoxPlotsThatMarkValuesGetAVisibleMarker) {
    struct Case {
        const char* name;
        uint32_t options;
        int16_t symbol1, symbol2, symbol4; // of slots 1, 2 and 4 after the presets
        bool marks;                        // sizes given to the slots without one
    };
    // Outside values take a symbol from the style sets for each slot and leave the 3 of slot 4
    // alone. Dot plots and notched boxes impose one symbol on all curves, slot 4 included, though
    // its size and outline still stay.
    const Case cases[] = {
        {"outside values", 0x1000004, curveStyleSets.curveMarkerSet[0].symbol, curveStyleSets.curveMarkerSet[1].symbol,
         3, true},
        {"dot plots", 0x2000004, 1, 1, 1, true},
        {"notched boxes", 0x800004, 12, 12, 12, true},
        {"hinge boxes", 0x400004, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeColumnChart({{columnY}, {columnY}, {columnY}, {columnY}}, 12);
        chart->kindFlags = 0x10000;
        chart->layoutCurveCount = 4;
        chart->layoutFlags = layoutflag::bars | layoutflag::columnsAsValues;
        chart->templateCurve.options = c.options;
        // Every slot starts without a visible marker, so whatever shows afterwards in slots 1 to 3
        // was put there by the presets.
        for (ChartCurve& slot : chart->slots) {
            slot.options = c.options;
            slot.styleWord = 0;
            slot.styleValue = 0;
            slot.line1 = LineStyleEntry{{200, 0, 0, 0}, 0, 0};
            slot.fill1 = FillStyleEntry{};
        }
        const LineStyleEntry own = {{10, 20, 30, 0}, 50, 0x081A};
        chart->slots[4].styleWord = 3;
        chart->slots[4].styleValue = 900;
        chart->slots[4].line1 = own;
        applyKindPresets(chart.get(), 0);
        EXPECT_EQ(chart->slots[1].styleWord, c.symbol1);
        EXPECT_EQ(chart->slots[2].styleWord, c.symbol2);
        EXPECT_EQ(chart->slots[4].styleWord, c.symbol4);
        for (int n = 1; n <= 3; ++n) {
            const ChartCurve& slot = chart->slots[n];
            // Slots count from one and the style sets from zero, so slot 1 takes entry 0.
            EXPECT_EQ(slot.styleValue, c.marks ? curveStyleSets.curveMarkerSet[n - 1].size : 0) << n;
            // Either an outline or a fill is enough to make the marker visible.
            const bool shows = linebits::lineMode(slot.line1.packed) != 0 || slot.fill1.kind != 0;
            EXPECT_EQ(shows, c.marks) << n;
            if (c.marks) EXPECT_EQ(slot.fill1.colour.red, curveStyleSets.markerFillSet[n - 1].colour.red) << n;
        }
        EXPECT_EQ(chart->slots[4].styleValue, 900);
        EXPECT_EQ(std::memcmp(&chart->slots[4].line1, &own, sizeof own), 0);
        EXPECT_EQ(chart->slots[4].fill1.kind, 0);
    }
}

TEST(KindPresets, StackedOptionBytes) {
    // Either bit alone is enough, 0x80 or 0x10; 0x6f has every other bit of the byte set and must
    // still fail.
    EXPECT_TRUE(isStackedOption(0x80));
    EXPECT_TRUE(isStackedOption(0x10));
    EXPECT_FALSE(isStackedOption(0x6f));
}

} // namespace
