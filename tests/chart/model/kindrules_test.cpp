// The flags and option words a chart's kind and subtype give it before a
// computation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "chart/model/chartcopy.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "tests/chart/model/chartfixture.h"

namespace kindrules_test {

namespace {

struct ExpectedRule {
    int16_t kind;
    int16_t subtype; // 0: a subtype the kind does not list
    uint32_t kindFlags;
    uint32_t stateFlags;
    uint32_t options;
    uint32_t options5;
};

// clang-format off
constexpr ExpectedRule kExpected[] = {
    {1, 0, 0x8000, 0, 0, 0x200},
    {1, 1, 0x8000, 0, 0x108D01, 0x200},
    {1, 2, 0x8000, 0, 0x100601, 0x200},
    {1, 3, 0x8000, 0, 0x100209, 0x200},
    {1, 4, 0x8000, 0, 0x100D01, 0x200},
    {1, 6, 0x8000, 0, 0x8D01, 0x200},
    {1, 7, 0x8000, 0, 0x100221, 0x200},
    {1, 8, 0x8000, 0, 0x208500, 0x200},
    {1, 9, 0x8000, 0, 0x200600, 0x200},
    {1, 10, 0x8000, 0, 0x108111, 0x200},
    {1, 18, 0x8000, 0, 0x200402, 0x200},
    {1, 19, 0x8000, 0, 0x200602, 0x200},
    {1, 28, 0x8000, 0, 0x200008, 0x200},
    {1, 29, 0x8000, 0, 0x200208, 0x200},
    {1, 38, 0x8000, 0, 0x20000A, 0x200},
    {1, 39, 0x8000, 0, 0x20020A, 0x200},
    {2, 0, 0x10000, 0, 0, 0x100},
    {2, 1, 0x10000, 0x10000, 0x584, 0x100},
    {2, 4, 0x10000, 0x10000, 0x584, 0x100},
    {2, 2, 0x10000, 0x410000, 0x584, 0x100},
    {2, 3, 0x10000, 0x10000, 0x30C, 0x100},
    {2, 5, 0x10001, 0x10000, 0x1184, 0x100},
    {2, 6, 0x10001, 0x410000, 0x1184, 0x100},
    {2, 7, 0x10001, 0x10000, 0x130C, 0x100},
    {2, 8, 0x10001, 0x10000, 0x1104, 0x100},
    {2, 9, 0x10000, 0x10000, 0x114, 0x100},
    {2, 10, 0x10001, 0x10000, 0x1114, 0x100},
    {2, 11, 0x10000, 0, 0x124, 0x100},
    {2, 12, 0x10001, 0x10000, 0x1124, 0x100},
    {2, 13, 0x10000, 0, 0x144, 0x100},
    {2, 14, 0x10000, 0, 0x34C, 0x100},
    {2, 15, 0x10001, 0, 0x1144, 0x100},
    {2, 16, 0x10001, 0, 0x134C, 0x100},
    {3, 0, 0x2, 0, 0, 0x2000},
    {3, 3, 0x3, 0, 0x1000, 0x2000},
    {3, 6, 0x3, 0, 0x1000, 0x2000},
    {4, 0, 0, 0, 0, 0},
    {4, 1, 0x5, 0, 0x1000, 0},
    {4, 2, 0x5, 0, 0x1000, 0},
    {4, 3, 0x5, 0, 0x1000, 0},
    {4, 4, 0x5, 0, 0x1000, 0},
    {4, 5, 0x1001, 0, 0x8100, 0x10000},
    {4, 6, 0x1001, 0, 0xC100, 0x10000},
    {4, 7, 0x1001, 0, 0x8500, 0x10000},
    {4, 8, 0x1001, 0, 0xC500, 0x10000},
    {4, 9, 0x9, 0, 0x200, 0x20000},
    {4, 10, 0x9, 0, 0x100000, 0x20000},
    {4, 11, 0x8, 0, 0x200, 0x20000},
    {4, 12, 0x8, 0, 0x100000, 0x20000},
    {4, 13, 0x200008, 0, 0x200, 0x420000},
    {4, 14, 0x200008, 0, 0x8200, 0x420000},
    {4, 15, 0xA00008, 0, 0x200, 0x20000},
    {4, 16, 0x600008, 0, 0x200, 0x20000},
    {6, 0, 0, 0, 0, 0},
    {6, 1, 0x80, 0, 0x108100, 0x800},
    {6, 2, 0x80, 0, 0x100200, 0x800},
    {6, 3, 0x100, 0, 0x100100, 0x801000},
    {6, 4, 0x10000, 0x10000, 0x400004, 0x100},
    {6, 5, 0x10000, 0x10000, 0x1000004, 0x100},
    {6, 6, 0x10000, 0x10000, 0x2000004, 0x100},
    {6, 7, 0x10, 0, 0x2000, 0x8000},
    {6, 8, 0x10, 0, 0x8000, 0x8000},
    {6, 9, 0x20, 0, 0x100, 0},
    {6, 10, 0x40, 0x10000, 0x200, 0x4000},
    {6, 12, 0x40, 0x10000, 0x200, 0x4000},
    {6, 11, 0x10000, 0x10000, 0x800004, 0x100},
    {6, 13, 0x40400, 0, 0x100001, 0x200},
    {6, 14, 0x108000, 0, 0x100001, 0x200},
    {6, 15, 0x88000, 0, 0x100001, 0x200},
    {6, 16, 0x2008000, 0, 0x100001, 0x200},
    {7, 0, 0x400, 0, 0, 0x200},
    {7, 1, 0x400, 0, 0x108D01, 0x200},
    {7, 2, 0x400, 0, 0x108C01, 0x200},
    {7, 3, 0x400, 0, 0x100601, 0x200},
    {7, 4, 0x400, 0, 0x208500, 0x200},
    {7, 5, 0x400, 0, 0x200600, 0x200},
    {7, 14, 0x400, 0, 0x200402, 0x200},
    {7, 15, 0x400, 0, 0x200602, 0x200},
    {8, 0, 0x8001, 0, 0, 0x200},
    {8, 1, 0x8001, 0, 0x108D01, 0x200},
    {8, 2, 0x8001, 0, 0x100601, 0x200},
    {8, 8, 0x8001, 0, 0x208500, 0x200},
    {8, 9, 0x8001, 0, 0x200600, 0x200},
    {8, 18, 0x8001, 0, 0x200402, 0x200},
    {8, 19, 0x8001, 0, 0x200602, 0x200},
    {10, 0, 0x800, 0, 0, 0x200},
    {10, 1, 0x800, 0, 0x108501, 0x200},
    {10, 3, 0x800, 0, 0x108501, 0x200},
    {10, 2, 0x800, 0, 0x2401, 0x200},
    {10, 11, 0x800, 0, 0x100201, 0x200},
    {10, 13, 0x800, 0, 0x100701, 0x200},
    {11, 0, 0x8000, 0, 0, 0},
    {11, 1, 0xA000, 0, 0, 0},
    {11, 2, 0xC000, 0, 0, 0},
    {11, 3, 0xA001, 0, 0x1000, 0},
    {11, 4, 0xC001, 0, 0x1000, 0},
    {12, 0, 0x8001, 0, 0, 0x400},
    {12, 1, 0x8001, 0, 0x101209, 0x400},
    {12, 2, 0x8001, 0, 0x101001, 0x400},
    {12, 3, 0x8001, 0, 0x101201, 0x400},
    {13, 0, 0x1000000, 0, 0, 0x8000000},
    {13, 1, 0x1000000, 0, 0x100000, 0x8000000},
    {13, 2, 0x1000000, 0, 0x108000, 0x8000000},
    {13, 3, 0x1000000, 0, 0x200, 0x8000000},
    {13, 5, 0x1000000, 0, 0x200000, 0x8000000},
    {13, 6, 0x1000000, 0, 0x2, 0x8000000},
};
// clang-format on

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

// A subtype the kind's table does not list, for its "other" row.
int16_t unlistedSubtype(int16_t kind) {
    for (int16_t s = 1; s < 100; ++s) {
        bool listed = false;
        for (const ExpectedRule& r : kExpected) listed = listed || (r.kind == kind && r.subtype == s);
        if (!listed) return s;
    }
    return 99;
}

TEST_F(KindRules, EveryRowFromAFreshChart) {
    for (const ExpectedRule& row : kExpected) {
        const int16_t subtype = row.subtype != 0 ? row.subtype : unlistedSubtype(row.kind);
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " subtype " << subtype);
        ChartPtr chart = freshChart(row.kind, subtype);
        const uint32_t kindBefore = chart->kindFlags;
        const uint32_t stateBefore = chart->stateFlags;
        const uint32_t options5Before = chart->templateCurve.options5;
        chart->templateCurve.options = 0xFFFFFFFF; // replaced by the row
        ASSERT_EQ(deriveKindFlags(chart.get()), 1);

        const uint32_t kindExpected = (row.kind == 4 ? kindBefore & ~0x200001u : kindBefore) | row.kindFlags;
        EXPECT_EQ(chart->kindFlags, kindExpected);
        EXPECT_EQ(chart->stateFlags & ~kChainBits, ((stateBefore & ~0x10000u) | row.stateFlags) & ~kChainBits);
        EXPECT_EQ(chart->templateCurve.options, row.options);
        EXPECT_EQ(chart->templateCurve.options5, (options5Before & ~0x0803FF00u & ~0x80040u) | row.options5);
        // Every slot takes the template's words.
        for (const ChartCurve& slot : chart->slots) {
            EXPECT_EQ(slot.options, row.options);
            EXPECT_EQ(slot.options5, chart->templateCurve.options5);
        }
        // The automatic name follows the kind.
        ASSERT_NE(chart->chartName, nullptr);
        EXPECT_EQ(chart->chartName[0], '@');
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
