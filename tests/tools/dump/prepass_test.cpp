// The chart pre-pass on charts made by initChart: what a change of kind or
// state resets, and that a second pass after the previous copies were
// updated changes nothing (the chartdump of the record stays equal) for
// every kind and subtype a chart can be set up with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>

#include "chart/layout/prepass.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/stylesets.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/support/allocfail.h"
#include "tools/dump/chartdump.h"

namespace {

struct ChartHolder {
    Chart* chart;
    explicit ChartHolder(Chart* c) : chart(c) {}
    ~ChartHolder() { destroyChart(chart); }
    Chart* operator->() const { return chart; }
};

// An X column and three Y columns of two rows; `dateX` makes the X column a
// date column.
void addStore(Chart* chart, bool dateX = false) {
    ChartDataStore& store = chart->dataStore;
    store.rows = 2;
    store.columns = 4;
    store.cells = static_cast<double**>(allocMatrix(3, 5, sizeof(double)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(4 * sizeof(ChartColumnInfo)));
    std::memset(store.columnInfo, 0, 4 * sizeof(ChartColumnInfo));
    const int16_t types[] = {0, columnX, columnY, columnY, columnY};
    for (int c = 1; c <= 4; ++c) {
        store.cells[0][c] = types[c];
        store.cells[1][c] = c;
        store.cells[2][c] = 2 * c;
    }
    if (dateX) store.columnInfo[0].columnKind = 1;
}

// The lines of b that differ from a (both dumps of the same record layout).
std::string changedLines(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q, out;
    while (std::getline(x, p) && std::getline(y, q))
        if (p != q) out += p + "  ->  " + q + "\n";
    return out;
}

std::string dump(const Chart* chart) {
    std::string out;
    dumpChart(chart, out);
    return out;
}

// What the recalculation driver keeps after a successful computation; the
// request bits hold for one computation.
void keepPreviousCopies(Chart* chart) {
    chart->stateFlags &= ~(0x80u | 0x100u | 0x80000u | 0x100000u | 0x2000000u);
    chart->previousKindFlags = chart->kindFlags;
    chart->previousStateFlags = chart->stateFlags;
    chart->previousSubtype = chart->subtype;
    chart->previousLayoutMode = chart->layoutMode;
    chart->templateCurve.options2 = chart->templateCurve.options;
    for (ChartCurve& slot : chart->slots) slot.options2 = slot.options;
}

TEST(PrepareChart, ChartWithoutColumnsIsLeftAlone) {
    ChartHolder chart(newDefaultChart());
    chart->kindFlags = 0x3;
    chart->stateFlags = 0x100 | 0x80000;
    const std::string before = dump(chart.chart);
    int16_t rescaleX = -1, rescaleY = -1;
    EXPECT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 0);
    EXPECT_EQ(dump(chart.chart), before);
}

// A chart set up as the kind dialog leaves it: the kind and subtype, their
// flags and option words derived by the kind rules, the two axes that show
// data placed.
void setUpKind(Chart* chart, int16_t kind, int16_t subtype) {
    chart->kind = kind;
    chart->subtype = subtype;
    chart->kindFlags = 0;
    chart->previousKindFlags = ~0u; // derived whatever the previous computation was
    ASSERT_EQ(deriveKindFlags(chart), 1);
    chart->axes[axisBottomX - 1].placement = axisBottomX;
    chart->axes[axisLeftY - 1].placement = axisLeftY;
}

// The automatic chart names that the kind rules give come from QAVO.LIB.
void openKindNames() {
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1);
}

// Every kind with rules, every subtype they list and one they do not (0).
TEST(PrepareChart, SecondPassAfterTheCopiesWereKeptChangesNothing) {
    openKindNames();
    for (int16_t kind = 1; kind <= 13; ++kind) {
        for (int16_t subtype = 0; subtype <= lastRuledSubtype(kind); ++subtype) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " subtype " << subtype);
            ChartHolder chart(newDefaultChart());
            addStore(chart.chart);
            setUpKind(chart.chart, kind, subtype);
            int16_t rescaleX = 0, rescaleY = 0;
            ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
            // The computation places the axes that show data again.
            chart->axes[axisBottomX - 1].placement = axisBottomX;
            chart->axes[axisLeftY - 1].placement = axisLeftY;
            keepPreviousCopies(chart.chart);
            const std::string first = dump(chart.chart);
            ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
            EXPECT_EQ(changedLines(first, dump(chart.chart)), "");
            EXPECT_EQ(rescaleX, 0);
            EXPECT_EQ(rescaleY, 0);
        }
    }
}

// The axes out of use get the text alignment of both label formats (4 right
// for the X axes, 2 centre for the Y axes of a turned chart and, in charts
// with one Y axis per curve, for the further Y axes); the label intervals,
// which say which ticks are labelled, are left as they are. Axes in use keep
// their alignment.
TEST(PrepareChart, AxesOutOfUseTakeTheLabelAlignment) {
    struct Case {
        bool turned;
        uint32_t kind;
        int16_t axis;
        bool used;
        int16_t alignment; // of both label formats afterwards
    };
    const Case cases[] = {
        {false, 0x8000, axisBottomX, false, 4},      {false, 0x8000, axisTopX, false, 4},
        {false, 0x8000, axisBottomX, true, 1},       {false, 0x8000, axisLeftY, false, 1},
        {true, 0x8000, axisLeftY, false, 2},         {true, 0x8000, axisRightY, false, 2},
        {true, 0x8000, axisLeftY, true, 1},          {true, 0x8000, axisFirstFurtherY, false, 1},
        {true, 0x8400, axisFirstFurtherY, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.turned ? " turned" : "") << " kind 0x" << std::hex
                                        << c.kind << (c.used ? " in use" : ""));
        ChartHolder chart(newDefaultChart());
        addStore(chart.chart);
        chart->kindFlags = c.kind;
        chart->previousKindFlags = c.kind;
        if (c.turned) chart->stateFlags |= chartstate::turned;
        ChartAxis& axis = chart->axes[c.axis - 1];
        if (c.used) axis.placement = c.axis;
        axis.labels.style.charStyle.alignment = 1;
        axis.labels2.style.charStyle.alignment = 1;
        axis.labelOption = 3;
        axis.labelOption2 = 5;
        int16_t rescaleX = 0, rescaleY = 0;
        ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
        EXPECT_EQ(axis.labels.style.charStyle.alignment, c.alignment);
        EXPECT_EQ(axis.labels2.style.charStyle.alignment, c.alignment);
        EXPECT_EQ(axis.labelOption, 3);
        EXPECT_EQ(axis.labelOption2, 5);
    }
}

TEST(PrepareChart, SwitchingTo3DSetsTheViewAndTheAxes) {
    struct Case {
        uint32_t previousKind;
        bool switched;
    };
    for (const Case c : {Case{0, true}, Case{0x1, false}}) {
        SCOPED_TRACE(c.previousKind);
        ChartHolder chart(newDefaultChart());
        addStore(chart.chart);
        chart->axes[axisLeftY - 1].placement = axisLeftY;
        chart->axes[axisLeftY - 1].tickLength = 1500;
        chart->axes[axisBottomX - 1].tickSize = 700;
        chart->previousKindFlags = c.previousKind;
        chart->kindFlags = 0x1;
        chart->plotFill.background = ColourRecord{1, 2, 3, 4};
        chart->plotFill.spacing = 33; // not a preset's spacing
        chart->plotFill.style = 0x14; // hatch form 4 and the kept bit
        int16_t rescaleX = 0, rescaleY = 0;
        ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
        const ChartView& view = chart->view;
        if (c.switched) {
            EXPECT_EQ(chart->axes[axisBottomX - 1].tickSize, 2000);
            EXPECT_EQ(chart->axes[axisLeftY - 1].tickSize, 1500);
            EXPECT_EQ(view.viewFlag, 1);
            EXPECT_DOUBLE_EQ(view.extents[0], 100000);
            EXPECT_DOUBLE_EQ(view.extents[1], 70000);
            EXPECT_DOUBLE_EQ(view.extents[2], 200000);
            EXPECT_TRUE(chart->plotFill.background == (ColourRecord{255, 255, 255, 0}));
            EXPECT_EQ(chart->plotFill.kind, 1);
            // The pattern of fill preset 0 (single hatch, spacing 120), then the angle 90.
            EXPECT_EQ(chart->plotFill.spacing, 120);
            EXPECT_EQ(chart->plotFill.style, 0x11);
            EXPECT_EQ(chart->plotFill.angle, 90);
            EXPECT_EQ(chart->plotFill.hatchA, 6);
        } else {
            EXPECT_EQ(chart->axes[axisBottomX - 1].tickSize, 700);
            EXPECT_TRUE(chart->plotFill.background == (ColourRecord{1, 2, 3, 4}));
        }
    }
}

TEST(PrepareChart, PieKindBitGivesBlackFrameLinesAndTakesThemBack) {
    ChartHolder chart(newDefaultChart());
    addStore(chart.chart);
    chart->kindFlags = 0x2;
    int16_t rescaleX = 0, rescaleY = 0;
    ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
    EXPECT_EQ(chart->templateCurve.line3.width, 500);
    for (const ChartCurve& slot : chart->slots) {
        EXPECT_EQ(slot.line3.width, 500);
        EXPECT_TRUE(slot.line3.colour == kBlackColour);
    }
    keepPreviousCopies(chart.chart);
    chart->kindFlags = 0;
    ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
    EXPECT_EQ(chart->templateCurve.line3.width, 300);
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE(n);
        const LineStyleEntry& own = curveStyleSets.curveLineSet[n - 1];
        EXPECT_EQ(chart->slots[n].line3.width, own.width);
        EXPECT_TRUE(chart->slots[n].line3.colour == own.colour);
    }
    EXPECT_FALSE(chart->slots[1].line3.colour == chart->slots[2].line3.colour);
}

// Leaving the notched boxes or the dot plot gives the markers their outline
// and fill from the marker sets again; leaving the dot plot also gives the
// curve its line from the curve line set.
bool sameLine(const LineStyleEntry& a, const LineStyleEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PrepareChart, LeavingBlackMarkersTakesTheMarkerAndCurveSets) {
    const struct {
        const char* name;
        uint32_t previousOptions;
        bool curveLineRenewed;
    } cases[] = {
        {"notched boxes", 0x800000, false},
        {"dot plot", 0x2000000, true},
    };
    const CurveStyleSets saved = curveStyleSets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChartHolder chart(newDefaultChart());
        addStore(chart.chart);
        const LineStyleEntry lineBefore = chart->slots[2].line2;
        for (int i = 0; i < 32; ++i) {
            curveStyleSets.curveLineSet[i] = {{200, 10, 20, 0}, 250, linebits::pack(0, 0, 1, 1)};
            curveStyleSets.markerLineSet[i] = {{10, 200, 20, 0}, 150, linebits::pack(0, 0, 3, 1)};
            curveStyleSets.markerFillSet[i].colour = {10, 20, 200, 0};
        }
        chart->kindFlags = chart->previousKindFlags = 0x8000; // a line chart before and after
        chart->templateCurve.options = 0x1;
        chart->templateCurve.options2 = 0x1 | c.previousOptions;
        int16_t rescaleX = 0, rescaleY = 0;
        EXPECT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
        for (int n : {1, 2, 32}) {
            SCOPED_TRACE(n);
            const ChartCurve& curve = chart->slots[n];
            EXPECT_TRUE(sameLine(curve.line1, curveStyleSets.markerLineSet[n - 1])) << "marker outline";
            EXPECT_TRUE(curve.fill1.colour == (ColourRecord{10, 20, 200, 0})) << "marker fill";
            const LineStyleEntry& line2 = c.curveLineRenewed ? curveStyleSets.curveLineSet[n - 1] : lineBefore;
            if (n == 2 || c.curveLineRenewed) {
                EXPECT_TRUE(sameLine(curve.line2, line2)) << "curve line";
            }
        }
        curveStyleSets = saved;
    }
}

TEST(PrepareChart, DateAxisFollowsItsColumns) {
    struct Case {
        bool dateAxis;
        bool dateColumn;
        int16_t rescale;
    };
    for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.dateAxis << c.dateColumn);
        ChartHolder chart(newDefaultChart());
        addStore(chart.chart, c.dateColumn);
        ChartAxis& x = chart->axes[axisBottomX - 1];
        x.placement = axisBottomX;
        x.dateFlags = c.dateAxis ? 1 : 0;
        x.flags &= ~0x8u;
        keepPreviousCopies(chart.chart);
        int16_t rescaleX = -1, rescaleY = -1;
        ASSERT_EQ(prepareChart(chart.chart, &rescaleX, &rescaleY), 1);
        EXPECT_EQ(rescaleX, c.rescale);
        EXPECT_EQ((x.flags & 0x8) != 0, c.rescale == 1);
        EXPECT_EQ(rescaleY, 0);
    }
}

TEST(PrepareChart, FailedAxisSetUpSetsTheErrorBit) {
    ChartHolder chart(newDefaultChart());
    addStore(chart.chart);
    chart->kindFlags = 0x20000; // the second Z axis is set up anew
    const ChartDataStore store = chart->dataStore;
    int16_t rescaleX = 0, rescaleY = 0;
    failAllocation(1);
    prepareChart(chart.chart, &rescaleX, &rescaleY);
    const bool failed = allocationFailed();
    failAllocation(0);
    ASSERT_TRUE(failed);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(std::memcmp(&chart->dataStore, &store, sizeof store), 0);
    EXPECT_EQ(chart->dataStore.cells[1][2], 2);
}

struct TraitCase {
    uint32_t kind;
    uint32_t options;
    KindTraits traits;
};

TEST(PrepareChart, KindTraitsAndLayoutBits) {
    const TraitCase cases[] = {
        {0, 0xffffffff, 0},
        {0x1, 0, 0x1},
        {0x2, 0, 0x2 | 0x4 | 0x400},
        {0x2 | 0x1, 0, 0x1 | 0x2 | 0x4 | 0x10 | 0x400},
        {0x8000, 0x108D01, 0x10 | 0x80 | 0x2000},
        {0x10000, 0x584, 0x400 | 0x8000},
        {0x8000, 0x21, 0x10 | 0x80 | 0x400 | 0x40000},
        {0x8000, 0x800004, 0x2 | 0x40 | 0x400 | 0x800 | 0x10000},
    };
    for (const TraitCase& c : cases)
        EXPECT_EQ(deriveKindTraits(c.kind, c.options), c.traits) << std::hex << c.kind << " " << c.options;

    Chart chart{};
    ChartCurve curve{};
    chart.kindFlags = 0x2000 | 0x1;
    markCurve(&chart, &curve, 3);
    EXPECT_NE(curve.options5 & 0x10000000, 0u);
    chart.kindFlags = 0;
    curve.options5 = 0x200 | 0x10000000;
    curve.options = 0x10;
    markCurve(&chart, &curve, 2);
    EXPECT_EQ(curve.options5 & 0x10000000, 0u);
    markCurve(&chart, &curve, 1);
    EXPECT_NE(curve.options5 & 0x10000000, 0u);

    setViewAngles(&chart, 90, 180, 0);
    EXPECT_DOUBLE_EQ(chart.view.angles[0], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(chart.view.angles[1], std::numbers::pi);
    ChartAxis axis{};
    axis.minimum = 5;
    axis.maximum = -1;
    orderAxisLimits(&axis);
    EXPECT_EQ(axis.minimum, -1);
    EXPECT_EQ(axis.maximum, 5);
}

} // namespace
