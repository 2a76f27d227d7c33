// The flags and option words a chart's kind and subtype give it before a
// computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartenums.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindentries.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "tests/chart/model/chartfixture.h"

namespace kindrules_test {

namespace {

constexpr uint32_t kChainBits = 0x48000000;

// The automatic names come from the kind names of QAVO.LIB.
class KindRules : public testing::Test {
protected:
    void SetUp() override {
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
    }
};

struct ChartDeleter {
    void operator()(Chart* c) const { destroyChart(c); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

ChartPtr freshChart(int16_t kind, int16_t subtype) {
    ChartPtr chart(newDefaultChart());
    chart->kind = kind;
    chart->subtype = subtype;
    return chart;
}

// Every kind with rules, with every subtype up to the last its rules list
// and one beyond.
template <typename Check>
void forEveryRuledChart(Check check) {
    for (int16_t kind = chartKindLine; kind <= chartKindFileObject; ++kind)
        for (int16_t subtype = 1; subtype <= lastRuledSubtype(kind) + 1; ++subtype) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " subtype " << subtype);
            check(kind, subtype);
        }
}

TEST_F(KindRules, EveryKindAndSubtypeGivesEveryCurveTheTemplatesWords) {
    forEveryRuledChart([](int16_t kind, int16_t subtype) {
        ChartPtr chart = freshChart(kind, subtype);
        const uint32_t kindBefore = chart->kindFlags;
        chart->templateCurve.options = 0xFFFFFFFF; // the user's: replaced by the kind's
        chart->slots[9].options3 = 0x55;
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);

        // Area and surface charts lose their 3-D and cell-map bits first.
        const uint32_t kept = kind == chartKindAreaSurface ? kindBefore & ~0x200001u : kindBefore;
        EXPECT_EQ(chart->kindFlags, kept | kindFlagsOf(kind, subtype));
        EXPECT_NE(chart->templateCurve.options, 0xFFFFFFFFu);
        EXPECT_EQ(chart->slots[9].options3, 0u);
        // The lines, arrows and areas of a polar chart with and without
        // their grid differ in the bit of the grid only (the test below).
        const uint32_t gridBit = kind == chartKindPolar && (subtype == 3 || subtype == 11 || subtype == 12) ? 0x200 : 0;
        for (const ChartCurve& slot : chart->slots) {
            EXPECT_EQ(slot.options, chart->templateCurve.options ^ gridBit);
            EXPECT_EQ(slot.options5, chart->templateCurve.options5);
        }
        // The automatic name is the kind's name.
        char name[64] = "";
        getChartKindName(chart.get(), name, sizeof name);
        ASSERT_NE(chart->chartName, nullptr);
        EXPECT_EQ(std::string(chart->chartName), std::string("@") + name);
    });
}

// The polar panel's lines, arrows and areas, with and without "Circles and
// rays": the grid is the template's bit 0x200; the curves are lines (joined,
// not filled), arrows from the centre (not filled) or areas (filled to the
// centre) as the entry says, with the grid or without it.
TEST_F(KindRules, PolarLinesAndAreasDrawTheirCurvesWithAndWithoutTheGrid) {
    struct Case {
        int16_t subtype;
        bool grid, areas;
    };
    for (const Case c : {Case{1, false, false}, Case{11, true, false}, Case{3, false, true}, Case{13, true, true},
                         Case{2, false, false}, Case{12, true, false}}) {
        SCOPED_TRACE(c.subtype);
        ChartPtr chart = freshChart(chartKindPolar, c.subtype);
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);
        EXPECT_EQ((chart->templateCurve.options & 0x200) != 0, c.grid) << "the grid of circles and rays";
        for (int k = 1; k < kChartSlotCount; ++k) {
            const uint32_t o = chart->slots[k].options;
            EXPECT_EQ((o & 0x200) != 0, c.areas) << "curve " << k << std::hex << " options " << o;
            if (c.subtype % 10 == 2) {
                EXPECT_EQ(o & 0x2000, 0x2000u) << "curve " << k << " arrows from the centre";
                continue;
            }
            EXPECT_EQ(o & 0x1, 0x1u) << "curve " << k << " joined";
            EXPECT_EQ((o & 0x8000) != 0, !c.areas) << "curve " << k << " marked";
        }
    }
}

TEST_F(KindRules, SubtypesTheRulesDoNotListTakeTheKindsGeneralRow) {
    for (int16_t kind = chartKindLine; kind <= chartKindFileObject; ++kind) {
        SCOPED_TRACE(kind);
        ChartPtr general = freshChart(kind, static_cast<int16_t>(lastRuledSubtype(kind) + 1));
        ChartPtr unlisted = freshChart(kind, 99);
        ASSERT_EQ(deriveKindFlags(general.get()), 1);
        ASSERT_EQ(deriveKindFlags(unlisted.get()), 1);
        EXPECT_EQ(unlisted->kindFlags, general->kindFlags);
        EXPECT_EQ(unlisted->stateFlags, general->stateFlags);
        EXPECT_EQ(unlisted->templateCurve.options, general->templateCurve.options);
        EXPECT_EQ(unlisted->templateCurve.options5, general->templateCurve.options5);
    }
}

// The kinds as the renderers tell them apart: a bit of kindFlags that sends
// a chart to its renderer or layout holds for exactly the kinds and subtypes
// drawn that way.
TEST_F(KindRules, EachKindReachesItsRenderer) {
    struct Family {
        const char* what;
        uint32_t bit;
        bool (*member)(int16_t kind, int16_t subtype);
    };
    const Family families[] = {
        {"polar axes", 0x800, [](int16_t k, int16_t) { return k == chartKindPolar; }},
        {"pie", 0x2, [](int16_t k, int16_t) { return k == chartKindPie; }},
        {"no legend entries of curves", 0x400,
         [](int16_t k, int16_t s) { return k == chartKindProfile || (k == chartKindSpecial && s == 13); }},
        {"ranges drawn as vectors", 0x10,
         [](int16_t k, int16_t s) { return k == chartKindSpecial && (s == 7 || s == 8); }},
        {"cells of a column surface or mesh", 0x200000,
         [](int16_t k, int16_t s) { return k == chartKindAreaSurface && s >= 13 && s <= 16; }},
        {"file objects", 0x1000000, [](int16_t k, int16_t) { return k == chartKindFileObject; }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.what);
        forEveryRuledChart([&](int16_t kind, int16_t subtype) {
            ChartPtr chart = freshChart(kind, subtype);
            chart->kindFlags = 0;
            ASSERT_EQ(deriveKindFlags(chart.get()), 1);
            EXPECT_EQ((chart->kindFlags & f.bit) != 0, f.member(kind, subtype));
        });
    }
}

TEST_F(KindRules, ThreeDimensionalBarsHaveNoAxisChains) {
    ChartPtr chart = freshChart(2, 5);
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->kindFlags & 0x10001u, 0x10001u);
    EXPECT_EQ(chart->stateFlags & 0x8000000u, 0u);
    EXPECT_EQ(chart->stateFlags & 0x40000000u, 0u);
    // The flat form of the same kind keeps both.
    ChartPtr flat = freshChart(2, 1);
    ASSERT_EQ(deriveKindFlags(flat.get()), 1);
    EXPECT_EQ(flat->stateFlags & kChainBits, kChainBits);
}

TEST_F(KindRules, KindsWithoutRulesOnlyLoseTheirOptions) {
    for (int16_t kind : {9, 14, 0}) {
        SCOPED_TRACE(kind);
        ChartPtr chart = freshChart(kind, 3);
        chart->templateCurve.options = 0x1234;
        chart->slots[7].options3 = 0x55;
        const uint32_t kindBefore = chart->kindFlags;
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);
        EXPECT_EQ(chart->templateCurve.options, 0u);
        EXPECT_EQ(chart->slots[7].options3, 0u);
        EXPECT_EQ(chart->kindFlags, kindBefore);
    }
}

// A table chart (kind 5, any form) gains only its kind bit, which hands it
// to the table renderer.
TEST_F(KindRules, TableChartsGainTheirKindBitOnly) {
    for (int16_t subtype : {1, 4}) {
        SCOPED_TRACE(subtype);
        ChartPtr chart = freshChart(5, subtype);
        chart->templateCurve.options = 0x1234;
        const uint32_t kindBefore = chart->kindFlags;
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);
        EXPECT_EQ(chart->templateCurve.options, 0u);
        EXPECT_EQ(chart->kindFlags, kindBefore | 0x200u);
    }
}

// What the recalculation remembers after a successful computation.
void rememberAsComputed(Chart* chart) {
    chart->previousKindFlags = chart->kindFlags;
    chart->previousSubtype = chart->subtype;
}

TEST_F(KindRules, NothingIsDerivedAgainUntilKindOrSubtypeChange) {
    ChartPtr chart = freshChart(1, 2);
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->templateCurve.options, 0x100601u);
    rememberAsComputed(chart.get());

    // The user's own option bits survive a second derivation.
    chart->templateCurve.options = 0x100601u | 0x40;
    chart->slots[3].options3 = 0x77;
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->templateCurve.options, 0x100601u | 0x40);
    EXPECT_EQ(chart->slots[3].options3, 0x77u);
    // The work state is reset all the same.
    EXPECT_EQ(chart->curveCount, 32);
    EXPECT_EQ(chart->slots[5].labelCountdown, 1);

    // Only the subtype changes: derived again.
    chart->subtype = 3;
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->templateCurve.options, 0x100209u);
    EXPECT_EQ(chart->slots[3].options3, 0u);
}

// The 3-D line panel's "3-D ribbons" (kind 8 subtype 8) draws its curves as
// its label says: lines with block bars, ribbons along the depth, not the
// unfilled staircase of the row the kind once had (drawn as flat step
// lines). A chart stored with that staircase and computed before keeps it:
// its curves' words are its own until its kind or subtype changes.
TEST_F(KindRules, ThreeDRibbonsAreRibbonsAndAStoredStaircaseStays) {
    constexpr uint32_t kLine = 0x1, kBlockBars = 0x1000, kStaircase = 0x200000;
    const auto entry =
        std::find_if(std::begin(kindentry::kEntries), std::end(kindentry::kEntries),
                     [](const ChartKindEntry& e) { return e.list == kindlist::line3DPanel && e.value == 808; });
    ASSERT_NE(entry, std::end(kindentry::kEntries));
    EXPECT_EQ(entry->drawing, KindDrawing::ribbons);
    ChartPtr chart = freshChart(entry->kind, entry->subtype);
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    for (int i = 1; i < kChartSlotCount; ++i)
        EXPECT_EQ(chart->slots[i].options & (kLine | kBlockBars | kStaircase), kLine | kBlockBars) << "slot " << i;
    rememberAsComputed(chart.get());

    constexpr uint32_t kStoredStaircase = 0x208500;
    chart->templateCurve.options = kStoredStaircase;
    for (ChartCurve& slot : chart->slots) slot.options = kStoredStaircase;
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->templateCurve.options, kStoredStaircase);
    for (int i = 1; i < kChartSlotCount; ++i) EXPECT_EQ(chart->slots[i].options, kStoredStaircase) << "slot " << i;
}

TEST_F(KindRules, TextTablesKeepTheirWords) {
    ChartPtr chart = freshChart(5, 1);
    chart->kindFlags = 0x200;
    chart->templateCurve.options = 0x4321;
    ASSERT_EQ(deriveKindFlags(chart.get()), 1);
    EXPECT_EQ(chart->templateCurve.options, 0x4321u);
}

TEST_F(KindRules, FitsAndFiltersCarryOverOnlyWhenTheirOptionsWereComputed) {
    struct Case {
        const char* name;
        uint32_t options2;
        bool kept;
        uint32_t carried;
    };
    const Case cases[] = {
        {"fit options of the last computation", 0x00080000, true, 0x80000},
        {"filter and fit options", 0x08040000, true, 0x08040000},
        {"no option of a fit", 0x00000001, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = freshChart(1, 2); // a line chart: options5 gains 0x200
        for (ChartCurve* curve : {&chart->templateCurve, &chart->slots[4]}) {
            curve->options2 = c.options2;
            curve->fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
            curve->hasFit = 1;
            curve->filter = static_cast<CurveFilter*>(allocMem(sizeof(CurveFilter)));
            curve->filterFlags = 0x3;
            curve->curveMode = 2;
        }
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);
        for (const ChartCurve* curve : {&chart->templateCurve, &chart->slots[4]}) {
            EXPECT_EQ(curve->fit != nullptr, c.kept);
            EXPECT_EQ(curve->filter != nullptr, c.kept);
            EXPECT_EQ(curve->hasFit != 0, c.kept);
            EXPECT_EQ(curve->options & 0x080C0000u, c.carried);
            EXPECT_EQ(curve->curveMode, c.kept ? 2 : 0);
        }
    }
}

} // namespace

} // namespace kindrules_test
