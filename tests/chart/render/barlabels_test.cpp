// Where bar labels go, the point-label registry that collects them, the
// choice of one label per bar drawn in pieces, and the older charts' bits.
#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/emitstate.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/render/barlabels.h"
#include "chart/render/labelregistry.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"
#include "tests/support/allocfail.h"

namespace {

using namespace labeloption;

// The bits `on` and `value` go into each curve built here, so a test that expects a whole option
// word has to spell out `on | value | placement`. The value-initialised struct leaves the
// remaining fields at their defaults.
ChartCurve curveWith(uint32_t labelOptions, uint32_t options = 0, int16_t shape = 0) {
    ChartCurve c{};
    c.options3 = on | value | labelOptions;
    c.options = options;
    c.sectionShape = shape;
    return c;
}

// A range bar yields two spots, and the count comes back as the return value. Spot 0 belongs to
// the value and sits at `y`; spot 1 belongs to the start value and sits at `yBase`.
TEST(BarLabels, RangeBarsGetALabelAtEachEnd) {
    struct Case {
        const char* name;
        uint32_t options;
        int32_t yBase, y;
        uint32_t firstSide, secondSide; // placement bits of the value and of the start value
        int32_t firstAt, secondAt;
    };
    // The higher coordinate decides which label faces outwards at the top. In the second row the
    // value ends at 20000, under its start at 50000, so with `above` the value's label turns to
    // `below` and the start value's label takes `above`. With `below` the sides swap: the value at
    // 50000 gets `below` and the start at 20000 gets `above`, so both point into the bar.
    const Case cases[] = {
        {"2 to 5, above", above, 20000, 50000, above, below, 50000, 20000},
        {"5 down to 2, above", above, 50000, 20000, below, above, 20000, 50000},
        {"2 to 5, below", below, 20000, 50000, below, above, 50000, 20000},
        {"inside splits to both ends", inside, 20000, 50000, above, below, 50000, 20000},
        {"plot top and bottom", atPlotTop, 20000, 50000, atPlotTop, atPlotBottom, 50000, 20000},
    };
    for (const Case& c : cases) {
        const ChartCurve curve = curveWith(c.options);
        BarLabelSpot spots[2];
        // The ASSERT stops the test before spots[1] is read when fewer than two spots were
        // planned.
        ASSERT_EQ(planCategoryBarLabel(&curve, 1, barkind::range, 4000, c.yBase, c.y, 100, spots), 2) << c.name;
        EXPECT_EQ(spots[0].y, c.firstAt) << c.name;
        // The mask keeps just the five placement bits, so this check says nothing about other bits
        // in the option word.
        EXPECT_EQ(spots[0].options & (above | below | atPlotTop | atPlotBottom | inside), c.firstSide) << c.name;
        EXPECT_FALSE(spots[0].secondValue);
        EXPECT_EQ(spots[1].y, c.secondAt) << c.name;
        EXPECT_EQ(spots[1].options & (above | below | atPlotTop | atPlotBottom | inside), c.secondSide) << c.name;
        EXPECT_TRUE(spots[1].secondValue);
        // The depth is half of 4000 behind the front at 100: 100 + 4000 / 2 = 2100.
        EXPECT_EQ(spots[0].z, 2100);
        EXPECT_TRUE(spots[0].flat && spots[1].flat);
    }
}

// Every row must plan exactly one spot. An expected placement of 0 stands for the curve's own
// bits, so a nonzero one marks a row where the planner hands back a complete option word of its
// own.
TEST(BarLabels, OneLabelPerBarOfTheOtherKinds) {
    struct Case {
        const char* name;
        int16_t kind;
        uint32_t labelOptions, options;
        int16_t shape, baseInRange;
        int32_t yBase, y;
        int32_t at;
        uint32_t placement; // 0: the curve's own
        int32_t z;
    };
    const uint32_t blocks = 0x1000;
    // Stacked bars pick their point by coordinate: `above` takes 5000 even when the bar runs from
    // 5000 down to 1000, and `inside` gives (1000 + 5000) / 2 = 3000. A side-by-side bar stays at
    // its end and mirrors the side instead, so downwards `above` becomes `below` at 1000. With the
    // base outside the range, 1000 to 5001 has its middle at 3000.5 and 3001 is expected. A block
    // pyramid moves in depth: 100 at the front, or 100 + 4000 / 4 = 1100 for `inside`.
    const Case cases[] = {
        {"stacked, no placement bits: its end", barkind::stacked, 0, 0, 0, 1, 1000, 5000, 5000, 0, 2100},
        {"stacked, inside: the middle", barkind::stacked, inside, 0, 0, 1, 1000, 5000, 3000, 0, 2100},
        {"stacked, above: the higher end", barkind::stacked, above, 0, 0, 1, 5000, 1000, 5000, 0, 2100},
        {"stacked, base end: the lower end", barkind::stacked, below2, 0, 0, 1, 1000, 5000, 1000, 0, 2100},
        {"side by side, up", barkind::sideBySide, above, 0, 0, 1, 1000, 5000, 5000, on | value | above, 2100},
        {"side by side, down: mirrored", barkind::sideBySide, above, 0, 0, 1, 5000, 1000, 1000, on | value | below,
         2100},
        {"side by side, base end", barkind::sideBySide, above2, 0, 0, 1, 1000, 5000, 1000, on | value | above2, 2100},
        {"base outside the range", barkind::sideBySide, above, 0, 0, 0, 1000, 5000, 5000, 0, 2100},
        {"base outside, inside", barkind::sideBySide, inside, 0, 0, 0, 1000, 5001, 3001, 0, 2100},
        {"block pyramid above: front", barkind::sideBySide, above, blocks, 1, 1, 1000, 5000, 5000, on | value | above,
         100},
        {"block pyramid inside: a quarter back", barkind::sideBySide, inside, blocks, 1, 1, 1000, 5000, 5000,
         on | value | inside, 1100},
        {"stacked block pyramid keeps the middle", barkind::stacked, above, blocks, 1, 1, 1000, 5000, 5000, 0, 2100},
    };
    for (const Case& c : cases) {
        const ChartCurve curve = curveWith(c.labelOptions, c.options, c.shape);
        BarLabelSpot spots[2];
        ASSERT_EQ(planCategoryBarLabel(&curve, c.baseInRange, c.kind, 4000, c.yBase, c.y, 100, spots), 1) << c.name;
        EXPECT_EQ(spots[0].y, c.at) << c.name;
        // The whole word is compared here, unlike the masked check for range bars, so a lost `on`
        // or `value` bit fails too.
        EXPECT_EQ(spots[0].options, c.placement) << c.name;
        EXPECT_EQ(spots[0].z, c.z) << c.name;
        // A single label is not flat, whereas both labels of a range bar are.
        EXPECT_FALSE(spots[0].flat) << c.name;
    }
}

TEST(BarLabels, CurveAndIntervalBars) {
    struct Case {
        uint32_t labelOptions;
        int16_t baseInRange;
        int32_t yBase, y;
        int32_t at;
        uint32_t placement;
    };
    // Mirroring needs the base within the range: from 5000 down to 1000, `above` turns into
    // `below` when baseInRange is 1 but leaves the placement at 0 when it is 0. A downward bar
    // labelled `inside` also gets an explicit word, although its side does not change. The middle
    // is 3000 in either direction.
    const Case cases[] = {
        {above, 1, 1000, 5000, 5000, 0},
        {inside, 1, 1000, 5000, 3000, 0},
        {above, 1, 5000, 1000, 1000, on | value | below},
        {inside, 1, 5000, 1000, 3000, on | value | inside},
        {above, 0, 5000, 1000, 1000, 0},
        {inside, 0, 1000, 5000, 3000, 0},
    };
    for (const Case& c : cases) {
        const ChartCurve curve = curveWith(c.labelOptions);
        // The spot is returned by value, since there is one label for such a bar. The depth of 70
        // passes through unchanged, with no half or quarter added as for category bars.
        const BarLabelSpot s = planCurveBarLabel(&curve, c.baseInRange, c.yBase, c.y, 70);
        EXPECT_EQ(s.y, c.at) << c.labelOptions << " " << c.yBase;
        EXPECT_EQ(s.options, c.placement) << c.labelOptions << " " << c.yBase;
        EXPECT_EQ(s.z, 70);
    }
    // Interval bars follow the same two positions: `inside` gives the middle of 1000 and 5000, and
    // `above` gives the end at 5000.
    const ChartCurve middle = curveWith(inside), end = curveWith(above);
    EXPECT_EQ(planIntervalBarLabel(&middle, 1000, 5000, 0).y, 3000);
    EXPECT_EQ(planIntervalBarLabel(&end, 1000, 5000, 0).y, 5000);
}

TEST(LabelRegistry, LabelsOfOneKeyShareACategoryInFilingOrder) {
    RenderChartPtr chart = makeRenderChart();
    // Option 0x40 sets the second curve apart as an interval curve; its bars are filed below with
    // kind -1 instead of 2.
    ChartCurve plain = curveWith(above), interval = curveWith(above, 0x40);
    LabelRegistry r;
    ASSERT_EQ(newLabelRegistry(chart.get(), &r), 1);
    EXPECT_EQ(addBarLabel(chart.get(), &r, 3, 22, 2, 500, 0, 0, 10, 0, 100, 1.0, 0, 1, &plain), 1);
    EXPECT_EQ(addBarLabel(chart.get(), &r, 4, 22, 2, 900, 0, 0, 10, 0, 100, 2.0, 0, 1, &plain), 1);
    // Key 3 was first filed at x 500. This bar comes at 510 and still joins that category, because
    // for a plain curve the key decides.
    EXPECT_EQ(addBarLabel(chart.get(), &r, 3, 23, 2, 510, 0, 0, 10, 0, 200, 3.0, 0, 1, &plain), 1);
    // Interval bars look for the x position, not the key.
    EXPECT_EQ(addBarLabel(chart.get(), &r, 77, 24, -1, 900, 0, 0, 10, 0, 300, 4.0, 0, 1, &interval), 1);
    // No category has x position 1234, so a new one is opened and takes both that position and key
    // 78. The call before it matched 900 and joined the category of key 4, ignoring its own key
    // 77.
    EXPECT_EQ(addBarLabel(chart.get(), &r, 78, 24, -1, 1234, 0, 0, 10, 0, 300, 5.0, 0, 1, &interval), 1);
    // Five labels end up in three categories, kept in the order in which they were first filed:
    // keys 3, 4 and 78.
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.categories[0].key, 3);
    ASSERT_EQ(r.categories[0].count, 2);
    EXPECT_EQ(r.categories[0].entries[0].value, 1.0);
    EXPECT_EQ(r.categories[0].entries[1].value, 3.0);
    EXPECT_EQ(r.categories[0].entries[1].elementId, 23);
    ASSERT_EQ(r.categories[1].count, 2);
    EXPECT_EQ(r.categories[1].entries[1].value, 4.0);
    EXPECT_EQ(r.categories[2].positionKey, 1234);
    EXPECT_EQ(r.categories[2].key, 78);
    freeLabelRegistry(&r);
    // Freeing also resets the count, so the struct does not go on claiming categories whose
    // storage is gone.
    EXPECT_EQ(r.count, 0);
}

// No time is measured. A search through all categories for each label would need around ten
// billion comparisons for these 200000 labels, so a return to linear lookup shows up as a test
// that hardly ends.
TEST(LabelRegistry, ManyCategoriesFileInLinearTime) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve plain = curveWith(above);
    LabelRegistry r;
    newLabelRegistry(chart.get(), &r);
    constexpr int32_t kRows = 100000;
    // The first pass creates the categories and the second has to find them again by key. The
    // element id is 22 + pass, which is why the second entry is expected to carry 23.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t row = 1; row <= kRows; ++row)
            ASSERT_EQ(
                addBarLabel(chart.get(), &r, row, int16_t(22 + pass), 2, row * 10, 0, 0, 1, 0, row, row, 0, 1, &plain),
                1);
    ASSERT_EQ(r.count, kRows);
    // The first, middle and last category are sampled. Rows start at 1 and categories keep their
    // filing order, so index i holds key i + 1.
    for (int32_t i : {0, kRows / 2, kRows - 1}) {
        ASSERT_EQ(r.categories[i].count, 2);
        EXPECT_EQ(r.categories[i].key, i + 1);
        EXPECT_EQ(r.categories[i].entries[1].elementId, 23);
    }
    freeLabelRegistry(&r);
}

// A label is either filed completely and reported with 1, or not held at all and reported with 0.
// The test compares the sum of the return values with what the registry really contains.
TEST(LabelRegistry, FailedAllocationsKeepWhatItHeld) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve plain = curveWith(above);
    for (int32_t failAt = 1; failAt <= 8; ++failAt) {
        LabelRegistry r;
        newLabelRegistry(chart.get(), &r);
        // The chart is shared by all rounds, so the bit has to be cleared or an earlier failure
        // would satisfy the check at the end.
        chart->stateFlags &= ~chartstate::error;
        // Filed before the failure is armed, so the registry already holds one label that must
        // survive. It accounts for the + 1 below.
        addBarLabel(chart.get(), &r, 1, 22, 2, 0, 0, 0, 1, 0, 1, 1.0, 0, 1, &plain);
        failAllocation(failAt);
        int32_t filed = 0;
        // The 39 rows fall on 20 keys. Rows 2 to 20 open new categories, and rows 21 to 40 add a
        // second entry to existing ones, so both kinds of growth can meet the failing allocation.
        for (int32_t row = 2; row <= 40; ++row)
            filed += addBarLabel(chart.get(), &r, row % 20, 22, 2, row, 0, 0, 1, 0, row, row, 0, 1, &plain);
        // Read before the failure is switched off, so that the answer belongs to the calls above
        // and not to the checks that follow.
        const bool failed = allocationFailed();
        failAllocation(0);
        int32_t held = 0;
        for (int32_t c = 0; c < r.count; ++c) held += r.categories[c].count;
        EXPECT_EQ(held, filed + 1) << failAt;
        if (failed) {
            EXPECT_TRUE(chart->stateFlags & chartstate::error) << failAt;
        }
        freeLabelRegistry(&r);
    }
}

// The struct is filled by position, so a change in the field order of BarLabelEntry has to be
// repeated here. The entry keeps the curve pointer, and the curve must outlive it.
BarLabelEntry entry(int16_t kind, int32_t yBase, int32_t y, ChartCurve* curve, double v = 1, double second = 0) {
    return BarLabelEntry{0, yBase, 0, y, 1, 10, 0, v, second, 22, kind, curve};
}

TEST(BarLabels, OneLabelForABarDrawnInPieces) {
    struct Case {
        const char* name;
        uint32_t options;
        std::vector<std::pair<int32_t, int32_t>> pieces; // yBase, y
        bool drawn;
        int32_t yBase, y;
    };
    // The direction comes from the pieces themselves: yBase 900 with y 500 points down, so `above`
    // then means the far end at the bottom, piece 300 to 0. The plot-bottom row lists its upper
    // piece first, which shows that the coordinates decide and not the order. Without a placement
    // bit the function returns false.
    const Case cases[] = {
        {"inside: from the lowest to the highest", inside, {{0, 300}, {500, 900}}, true, 0, 900},
        {"above, pointing up: the highest piece", above, {{0, 300}, {500, 900}}, true, 500, 900},
        {"above, pointing down: the lowest piece", above, {{900, 500}, {300, 0}}, true, 300, 0},
        {"plot bottom: the lowest piece", atPlotBottom, {{500, 900}, {0, 300}}, true, 0, 300},
        {"no placement bits: none", 0, {{0, 300}, {500, 900}}, false, 0, 0},
        {"base-end bit counts", above2, {{0, 300}, {500, 900}}, true, 500, 900},
    };
    for (const Case& c : cases) {
        ChartCurve curve = curveWith(c.options);
        std::vector<BarLabelEntry> entries;
        for (const auto& p : c.pieces) entries.push_back(entry(barkind::sideBySide, p.first, p.second, &curve));
        std::vector<const BarLabelEntry*> group;
        // The pointers are taken in a second loop, after the vector has its final size; growing it
        // in between could move the entries and leave them dangling.
        for (const BarLabelEntry& e : entries) group.push_back(&e);
        BarLabelEntry out{};
        EXPECT_EQ(chooseGroupLabel(group.data(), int32_t(group.size()), true, &out), c.drawn) << c.name;
        // With no label chosen, `out` has no expected content.
        if (!c.drawn) continue;
        EXPECT_EQ(out.yBase, c.yBase) << c.name;
        EXPECT_EQ(out.y, c.y) << c.name;
    }
}

TEST(BarLabels, RangeBarPiecesTakeTheWholeRange) {
    ChartCurve curve = curveWith(above);
    // A range bar from 2 (start value) to 5 drawn in two pieces.
    const BarLabelEntry a = entry(barkind::range, 200, 300, &curve, 5, 2);
    // Both pieces carry the values of the whole bar, 5 and 2, and not those of their own part. The
    // joined extent is 200 to 500, and the start value's end becomes yBase.
    const BarLabelEntry b = entry(barkind::range, 400, 500, &curve, 5, 2);
    const BarLabelEntry* group[] = {&a, &b};
    BarLabelEntry out{};
    ASSERT_TRUE(chooseGroupLabel(group, 2, true, &out));
    EXPECT_EQ(out.yBase, 200);
    EXPECT_EQ(out.y, 500);
    // The third argument is the axis direction. When it is false the larger value lies lower, so
    // the value 5 moves to 200 and the start value 2 to 500.
    ASSERT_TRUE(chooseGroupLabel(group, 2, false, &out)); // a descending axis
    EXPECT_EQ(out.yBase, 500);
    EXPECT_EQ(out.y, 200);
    const BarLabelEntry c = entry(barkind::range, 200, 300, &curve, 2, 5); // the value below its start
    // The second piece still says 5 over 2, so the expected result, 500 down to 200, follows the
    // values of the first piece.
    const BarLabelEntry* reversed[] = {&c, &b};
    ASSERT_TRUE(chooseGroupLabel(reversed, 2, true, &out));
    EXPECT_EQ(out.yBase, 500);
    EXPECT_EQ(out.y, 200);
}

// Placing the collected labels lends the value axis the plot box for the
// time of a label only and leaves the level and element id as they were;
// entries of a curve without a usable axis are passed over.
TEST(BarLabels, PlacingCollectedLabelsRestoresTheAxisAndState) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve& curve = chart->slots[1];
    curve.options3 = above; // labels off: nothing is measured
    curve.labelCountdown = 1;
    // A curve with yAxis 0 has no axis to lend the plot box to, so its label must be skipped
    // without indexing the axes.
    ChartCurve noAxis = curveWith(above);
    noAxis.yAxis = 0;
    LabelRegistry r;
    newLabelRegistry(chart.get(), &r);
    addBarLabel(chart.get(), &r, 1, 22, barkind::sideBySide, 100, 0, 0, 10, 0, 500, 1, 0, 1, &curve);
    // The same key as the call before puts both pieces into one category, so they are placed as
    // one group.
    addBarLabel(chart.get(), &r, 1, 22, barkind::sideBySide, 100, 700, 0, 10, 0, 900, 1, 0, 1, &curve);
    addBarLabel(chart.get(), &r, 2, 23, barkind::sideBySide, 200, 0, 0, 10, 0, 500, 1, 0, 1, &noAxis);
    // Copied before placing, because the axis end points are overwritten with the plot box while a
    // label is being placed.
    const int32_t before[4] = {chart->axes[3].endPoints[0], chart->axes[3].endPoints[1], chart->axes[3].endPoints[2],
                               chart->axes[3].endPoints[3]};
    setPrimitiveLevel(chart.get(), 3);
    chart->currentElementId = 7;
    const int32_t plot[4] = {-5, 500000, 400000, -7};
    placeCategoryBarLabels(chart.get(), &r, plot, nullptr);
    placeCurveBarLabels(chart.get(), &r, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chart->axes[3].endPoints[i], before[i]);
    EXPECT_EQ(chart->level, 255); // the curve bar labels leave it at 255
    freeLabelRegistry(&r);
    // A second chart is needed to see the category step alone: on the first one the curve step has
    // already left the level at 255. With an empty registry, level 3 and element id 7 have to come
    // through untouched.
    RenderChartPtr other = makeRenderChart();
    LabelRegistry empty;
    newLabelRegistry(other.get(), &empty);
    setPrimitiveLevel(other.get(), 3);
    other->currentElementId = 7;
    placeCategoryBarLabels(other.get(), &empty, plot, nullptr);
    EXPECT_EQ(other->level, 3);
    EXPECT_EQ(other->currentElementId, 7);
    freeLabelRegistry(&empty);
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

TEST(BarLabels, OlderChartsMoveStackedLabelBits) {
    RenderChartPtr chart = makeRenderChart();
    // This is a copy, so chart->axes[3] keeps its own direction and can serve as the
    // counterexample in the last row.
    ChartAxis descending = chart->axes[3];
    descending.minimum = 10;
    descending.maximum = 0;
    ChartAxis categories = chart->axes[0];
    // The range 1 to 3 decides which values count. The entry at x = 4 is outside it, so its -4
    // does not stop the conversion, while the -2 at x = 2 in `negative` does.
    categories.minimum = 1;
    categories.maximum = 3;
    const double x[] = {0, 1, 2, 3, 4};
    const double positive[] = {0, 1, kMissingValue, 3, -4}; // the -4 lies outside the range
    const double negative[] = {0, 1, -2, 3, 4};
    struct Case {
        const ChartAxis* y;
        const double* values;
        uint32_t from, to;
    };
    // Bits move when the axis descends and no value in range is negative; the missing value does
    // not count as one. Each then moves to the second set with its side swapped, `above` to below2
    // and `below` to above2, while `centred` becomes centred2 and the unrelated 0x01 stays.
    const Case cases[] = {
        {&descending, positive, above | below | centred | 0x01, below2 | above2 | centred2 | 0x01},
        {&descending, positive, above, below2},
        {&descending, negative, above, above},
        {&chart->axes[3], positive, above, above},
    };
    for (const Case& c : cases) {
        uint32_t o = c.from;
        convertLegacyBarLabelFlags(c.y, &categories, x, 4, c.values, &o);
        EXPECT_EQ(o, c.to) << c.from;
    }
}

} // namespace
