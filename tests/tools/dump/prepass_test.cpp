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
#include "chart/model/stylesets.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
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

// The kinds and subtypes of the chart set-up with the bits they give:
// kind, subtype, kind bits, state bits, template options, options5 bits.
struct KindRow {
    int16_t kind;
    int16_t subtype;
    uint32_t kindFlags;
    uint32_t state;
    uint32_t options;
    uint32_t options5;
};

const KindRow kKindRows[] = {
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
    {4, 0, 0, 0, 0, 0},
    {4, 1, 0x5, 0, 0x1000, 0},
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
    {5, 0, 0x200, 0, 0, 0},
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

void setUpKind(Chart* chart, const KindRow& row) {
    chart->kind = row.kind;
    chart->subtype = row.subtype;
    chart->kindFlags = row.kindFlags;
    chart->stateFlags |= row.state;
    chart->templateCurve.options = row.options;
    chart->templateCurve.options5 = (chart->templateCurve.options5 & ~0x0803FF00u) | row.options5;
    for (ChartCurve& slot : chart->slots) {
        slot.options = row.options;
        slot.options5 = chart->templateCurve.options5;
    }
    chart->axes[axisBottomX - 1].placement = axisBottomX;
    chart->axes[axisLeftY - 1].placement = axisLeftY;
}

TEST(PrepareChart, SecondPassAfterTheCopiesWereKeptChangesNothing) {
    for (const KindRow& row : kKindRows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " subtype " << row.subtype);
        ChartHolder chart(newDefaultChart());
        addStore(chart.chart);
        setUpKind(chart.chart, row);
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
