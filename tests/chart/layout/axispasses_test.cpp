// The axis passes of a computation: ranges, placement, depth, scale checks,
// and the axes, walls and grid lines they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/axisplacement.h"
#include "chart/layout/axisranges.h"
#include "chart/layout/chartaxes.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/gridlines.h"
#include "chart/layout/textextent.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "textfixture.h"

namespace {

struct AxisChartDeleter {
    void operator()(Chart* chart) const {
        for (ChartAxis& axis : chart->axes) freeAxisParts(&axis, 0);
        ChartDeleter()(chart);
    }
};
using AxisChartPtr = std::unique_ptr<Chart, AxisChartDeleter>;

// A chart whose output has begun, with default axes and columns of the
// given types; rows are filled with setCells.
AxisChartPtr makeAxisChart(std::initializer_list<int16_t> types, int32_t rows) {
    AxisChartPtr chart(makeOutputChart(rows, static_cast<int32_t>(types.size())).release());
    for (int i = 0; i < kChartAxisCount; ++i) initAxis(&chart->axes[i], i);
    int32_t c = 1;
    for (int16_t t : types) chart->dataStore.cells[0][c++] = t;
    chart->layoutMode = 1;
    return chart;
}

void setColumn(Chart* chart, int32_t column, std::initializer_list<double> values) {
    int32_t r = 1;
    for (double v : values) chart->dataStore.cells[r++][column] = v;
}

// Curve n draws column y against column x (0: row numbers) on the axes.
void setCurve(Chart* chart, int32_t n, int32_t x, int32_t y, int16_t yAxis = 4, uint32_t options = 0) {
    ChartCurve& c = chart->slots[n];
    c.xColumn = x;
    c.yColumn = y;
    c.xAxis = 1;
    c.yAxis = yAxis;
    c.options = options;
    chart->layoutCurveCount = std::max(chart->layoutCurveCount, n);
}

int16_t ranges(Chart* chart, int16_t rescaleX = 1, int16_t rescaleY = 1) {
    const ColumnTypeCounts counts{};
    return computeAxisRanges(chart, &counts, rescaleX, rescaleY);
}

// ---- ranges ---------------------------------------------------------------

TEST(AxisRanges, AnglesOfAPolarChartSpanTheFullCircleWhateverTheData) {
    struct Case {
        int16_t mode;
        double upper;
    };
    for (const Case& k : {Case{0x02, 360.0}, Case{0x08, 2 * std::acos(-1.0)}, Case{0x10, 400.0}}) {
        AxisChartPtr chart = makeAxisChart({2, 1}, 3);
        setColumn(chart.get(), 1, {5, 17, 50});
        setColumn(chart.get(), 2, {1, 2, 3});
        setCurve(chart.get(), 1, 1, 2);
        chart->bottomXInUse = chart->leftYInUse = 1;
        chart->layoutMode = k.mode;
        ASSERT_EQ(ranges(chart.get()), 1);
        const ChartAxis& x = chart->axes[0];
        EXPECT_EQ(x.minimum, 0) << k.mode;
        EXPECT_DOUBLE_EQ(x.maximum, k.upper) << k.mode;
        EXPECT_DOUBLE_EQ(x.values[1], k.upper) << "the data range equals the limits";
        EXPECT_EQ(x.valueMode, k.mode);
    }
}

TEST(AxisRanges, RowNumbersRunFromHalfToRowsAndAHalf) {
    AxisChartPtr chart = makeAxisChart({1}, 10);
    setColumn(chart.get(), 1, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    setCurve(chart.get(), 1, 0, 1);
    chart->bottomXInUse = chart->leftYInUse = 1;
    chart->layoutFlags = layoutflag::rowNumbers;
    ASSERT_EQ(ranges(chart.get()), 1);
    EXPECT_EQ(chart->axes[0].minimum, 0.5);
    EXPECT_EQ(chart->axes[0].maximum, 10.5);
    // The curves learn the X range.
    EXPECT_EQ(chart->slots[1].shapeValues[6], 0.5);
    EXPECT_EQ(chart->slots[1].shapeValues[7], 10.5);
    EXPECT_EQ(chart->slots[1].shapeValues[11], 10.5);
    EXPECT_EQ(chart->templateCurve.curveWord1, 5) << "trunc(5 log10 10)";
}

TEST(AxisRanges, HundredPercentStacksRunOverNoughtToHundred) {
    AxisChartPtr chart = makeAxisChart({1, 1}, 3);
    setColumn(chart.get(), 1, {30, 40, 50});
    setColumn(chart.get(), 2, {70, 60, 50});
    setCurve(chart.get(), 1, 0, 1, 4, 0x08);
    setCurve(chart.get(), 2, 0, 2, 4, 0x08);
    chart->bottomXInUse = chart->leftYInUse = 1;
    chart->layoutFlags = layoutflag::stacked;
    chart->stateFlags |= chartstate::stacksOfHundred;
    ASSERT_EQ(ranges(chart.get()), 1);
    EXPECT_EQ(chart->axes[3].values[0], 0);
    EXPECT_EQ(chart->axes[3].values[1], 100);

    // Without the hundred-percent form: the running sums.
    chart->stateFlags &= ~chartstate::stacksOfHundred;
    chart->axes[3].placement = 0;
    ASSERT_EQ(ranges(chart.get()), 1);
    EXPECT_EQ(chart->axes[3].values[0], 30);
    EXPECT_EQ(chart->axes[3].values[1], 100);
}

TEST(AxisRanges, NegativeValueInAForbiddingStackFailsWithItsMessage) {
    clearShownMessages();
    AxisChartPtr chart = makeAxisChart({1, 1}, 2);
    setColumn(chart.get(), 1, {3, -1});
    setColumn(chart.get(), 2, {2, 2});
    setCurve(chart.get(), 1, 0, 1, 4, 0x08 | 0x40);
    setCurve(chart.get(), 2, 0, 2, 4, 0x08);
    chart->bottomXInUse = chart->leftYInUse = 1;
    chart->layoutFlags = layoutflag::stacked;
    EXPECT_EQ(ranges(chart.get()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::negativeStackValues});
}

TEST(AxisRanges, AngleDepthAxisBelowZeroFailsAndOtherwiseStartsAtZero) {
    struct Case {
        double low, high;
        int16_t result;
        bool message;
    };
    for (const Case& k : {Case{-1, 9, 0, true}, Case{2, 9, 1, false}}) {
        clearShownMessages();
        AxisChartPtr chart = makeAxisChart({2, 1, 3}, 2);
        setColumn(chart.get(), 1, {1, 2});
        setColumn(chart.get(), 2, {1, 2});
        setColumn(chart.get(), 3, {k.low, k.high});
        setCurve(chart.get(), 1, 1, 2);
        chart->bottomXInUse = chart->leftYInUse = chart->zInUse = 1;
        chart->kindFlags = 0x10;
        EXPECT_EQ(ranges(chart.get()), k.result) << k.low;
        if (k.message) {
            ASSERT_EQ(shownMessages().size(), 1u);
            EXPECT_EQ(shownMessages()[0].id, ids::analysis::valuesBelowZero);
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"3"}) << "the first Z column";
        } else {
            EXPECT_TRUE(shownMessages().empty());
            EXPECT_EQ(chart->axes[19].minimum, 0);
            EXPECT_EQ(chart->axes[19].maximum, 9);
            EXPECT_EQ(chart->axes[19].placement, 20);
        }
    }
}

TEST(AxisRanges, ColumnsFromAnAddedFileRecomputeDataRangesAndKeepUserLimits) {
    AxisChartPtr chart = makeAxisChart({2, 1}, 3);
    setColumn(chart.get(), 1, {1, 2, 3});
    setColumn(chart.get(), 2, {10, 20, 30});
    setCurve(chart.get(), 1, 1, 2);
    chart->bottomXInUse = chart->leftYInUse = 1;
    ASSERT_EQ(ranges(chart.get()), 1);
    // The user fixes the limits; then new data arrive.
    ChartAxis& y = chart->axes[3];
    y.minimum = -5;
    y.maximum = 500;
    setColumn(chart.get(), 2, {7, 70, 700});
    ASSERT_EQ(ranges(chart.get(), 0, 0), 1);
    EXPECT_EQ(y.values[1], 30) << "no request: data range untouched";
    chart->stateFlags |= chartstate::rolesFromAddedFile;
    ASSERT_EQ(ranges(chart.get(), 0, 0), 1);
    EXPECT_EQ(y.values[0], 7);
    EXPECT_EQ(y.values[1], 700);
    EXPECT_EQ(y.minimum, -5);
    EXPECT_EQ(y.maximum, 500);
}

// A depth axis of curve numbers that the user reversed keeps its direction
// however often the chart is computed.
TEST(AxisRanges, ReversedDepthAxisWithoutDepthColumnsKeepsItsDirection) {
    AxisChartPtr chart = makeAxisChart({1, 1, 1}, 2);
    for (int32_t c = 1; c <= 3; ++c) {
        setColumn(chart.get(), c, {1, 2});
        setCurve(chart.get(), c, 0, c);
    }
    chart->bottomXInUse = chart->leftYInUse = chart->zInUse = 1;
    chart->layoutFlags = layoutflag::rowNumbers | layoutflag::noZColumns;
    ChartAxis& z = chart->axes[19];
    z.flags |= 0x40;
    ASSERT_EQ(ranges(chart.get(), 1, 1), 1);
    EXPECT_EQ(z.minimum, 3.5);
    EXPECT_EQ(z.maximum, 0.5);
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(ranges(chart.get(), 0, 0), 1);
        EXPECT_EQ(z.minimum, 3.5) << run;
        EXPECT_EQ(z.maximum, 0.5) << run;
    }
    ASSERT_EQ(ranges(chart.get(), 1, 1), 1);
    EXPECT_EQ(z.minimum, 3.5) << "rescaled again: still reversed";
}

// The titles the ranges pass asks for: "axis number: column name".
std::vector<std::string> gTitles;
void recordTitle(Chart* chart, const char* name, ChartAxis* axis) {
    gTitles.push_back(std::to_string(axis - chart->axes + 1) + ": " + name);
}

TEST(AxisRanges, TitlesFromTheSingleColumnOfEachSideWhenRescaled) {
    AxisChartPtr chart = makeAxisChart({2, 1, 8, 8}, 2);
    ChartDataStore& s = chart->dataStore;
    s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(5 * sizeof(char*))));
    const char* names[] = {"Zeit", "Temperatur \xB0 C", "Druck", "Dichte"};
    for (int32_t c = 1; c <= 4; ++c) {
        setString(&s.columnNames[c], names[c - 1]);
        setColumn(chart.get(), c, {1, 2});
    }
    setCurve(chart.get(), 1, 1, 2);
    setCurve(chart.get(), 2, 1, 3, 5);
    setCurve(chart.get(), 3, 1, 4, 5);
    chart->bottomXInUse = chart->leftYInUse = chart->rightYInUse = 1;
    gTitles.clear();
    const ColumnTypeCounts counts{};
    ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 1, 1, recordTitle), 1);
    // Two right-Y columns give that side no title.
    EXPECT_EQ(gTitles, (std::vector<std::string>{"4: Temperatur \xB0 C", "1: Zeit"}));
    gTitles.clear();
    ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 0, 0, recordTitle), 1);
    EXPECT_TRUE(gTitles.empty()) << "not rescaled, no title bit";
    chart->stateFlags |= chartstate::namesFromColumns;
    ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 0, 0, recordTitle), 1);
    EXPECT_EQ(gTitles.size(), 2u);
}

// The category axis of a box plot shows every column as a box: the name of
// its first column does not title it. An axis of row numbers under curves
// is no column's either: without an X column (and no name of the rows, as
// here) it takes no title, and a column's name it took before goes; an X
// column titles it.
TEST(AxisRanges, TheCategoryAxisOfABoxPlotIsNotTitledByOneOfItsBoxes) {
    struct Case {
        int16_t firstType; // 1 a Y column, 2 the X column
        uint32_t layout;
        std::vector<std::string> titles;
        const char* before = nullptr; // the axis's title before
    };
    const Case cases[] = {
        {1, layoutflag::rowNumbers, {}},
        {1, layoutflag::rowNumbers, {"1: "}, "Wei\xDF"},
        {2, layoutflag::rowNumbers, {"1: Wei\xDF"}},
        {1, layoutflag::rowNumbers | layoutflag::columnsAsValues, {}},
        {1, layoutflag::rowNumbers | layoutflag::columnsAsValues2, {}},
        {2, 0, {"1: Wei\xDF"}},
        {2, layoutflag::columnsAsValues, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.firstType) + " " + std::to_string(k.layout));
        AxisChartPtr chart = makeAxisChart({k.firstType, 1, 1}, 3);
        ChartDataStore& s = chart->dataStore;
        s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(4 * sizeof(char*))));
        const char* names[] = {"Wei\xDF", "Rot", "Blau"};
        for (int32_t c = 1; c <= 3; ++c) {
            setString(&s.columnNames[c], names[c - 1]);
            setColumn(chart.get(), c, {1.0 * c, 2.0 * c, 3.0 * c});
        }
        setCurve(chart.get(), 1, k.firstType == 2 ? 1 : 0, 2);
        chart->bottomXInUse = chart->leftYInUse = 1;
        chart->layoutFlags = k.layout;
        if (k.before) setString(&chart->axes[0].titleText, k.before);
        gTitles.clear();
        const ColumnTypeCounts counts{};
        ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 1, 1, recordTitle), 1);
        std::vector<std::string> bottom;
        for (const std::string& t : gTitles)
            if (t.rfind("1: ", 0) == 0) bottom.push_back(t);
        EXPECT_EQ(bottom, k.titles);
    }
}

TEST(AxisRanges, DeviationsWidenTheValueRanges) {
    // X, Y, Y deviation, X deviation.
    AxisChartPtr chart = makeAxisChart({2, 1, 4, 7}, 3);
    setColumn(chart.get(), 1, {1, 2, 3});
    setColumn(chart.get(), 2, {10, 20, 30});
    setColumn(chart.get(), 3, {5, kMissingValue, 8});
    setColumn(chart.get(), 4, {0.5, 0.25, 2});
    setCurve(chart.get(), 1, 1, 2);
    chart->slots[1].devColumn = 3;
    chart->slots[1].devXColumn = 4;
    chart->bottomXInUse = chart->leftYInUse = 1;
    ASSERT_EQ(ranges(chart.get()), 1);
    EXPECT_EQ(chart->axes[3].values[1], 30) << "without the deviation flag";
    chart->layoutFlags |= layoutflag::deviations;
    ASSERT_EQ(ranges(chart.get()), 1);
    EXPECT_EQ(chart->axes[3].values[0], 5) << "10 - 5 (no minus column: both ways)";
    EXPECT_EQ(chart->axes[3].values[1], 38) << "30 + 8";
    EXPECT_EQ(chart->axes[0].values[0], 0.5);
    EXPECT_EQ(chart->axes[0].values[1], 5);
}

// A high-low curve's values are its Y column and the next columns of the
// same type; the store of a table X, Y, Y, Y holds them as Y, X, Y, Y, and
// the X column between them is no value of the range.
TEST(AxisRanges, AHighLowCurveRangesItsValueColumnsNotTheXColumnBetweenThem) {
    struct Case {
        const char* name;
        uint32_t kind;
        std::initializer_list<int16_t> types;
        double low, high;
        int16_t result;
    };
    const Case cases[] = {
        {"three values a row", 0x2000, {1, 2, 1, 1}, 1, 9, 1},
        {"four values a row", 0x4000, {1, 2, 1, 1, 1}, -4, 9, 1},
        {"four values a row, one column short", 0x4000, {1, 2, 1, 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisChartPtr chart = makeAxisChart(c.types, 3);
        ChartDataStore& store = chart->dataStore;
        store.columnInfo = static_cast<ChartColumnInfo*>(
            allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * store.columns)); // one data set
        setColumn(chart.get(), 1, {2, 3, 4});
        setColumn(chart.get(), 2, {100, 200, 300});
        setColumn(chart.get(), 3, {1, 5, 6});
        setColumn(chart.get(), 4, {7, 8, 9});
        if (c.types.size() > 4) setColumn(chart.get(), 5, {-4, 0, 2});
        setCurve(chart.get(), 1, 2, 1);
        chart->kindFlags = c.kind;
        chart->bottomXInUse = chart->leftYInUse = 1;
        ASSERT_EQ(ranges(chart.get()), c.result);
        if (!c.result) continue;
        EXPECT_EQ(chart->axes[3].values[0], c.low);
        EXPECT_EQ(chart->axes[3].values[1], c.high) << "the X column's 300 is not a value";
        EXPECT_EQ(chart->axes[0].values[1], 300);
    }
}

// A curve drawn as its running integral or its derivative ranges its axis
// over the values drawn, not over the stored ones, which stay as they were.
TEST(AxisRanges, IntegralAndDerivativeCurvesRangeTheValuesDrawn) {
    struct Case {
        const char* name;
        uint32_t options;
        std::vector<double> y; // over x = 1, 2, 3, ...
        double low, high;
        bool keepsOption;
    };
    const double gap = kMissingValue;
    const Case cases[] = {
        {"plain", 0, {1, 2, 3, 4}, 1, 4, true},
        {"integral", 0x20000000, {1, 2, 3, 4}, 1, 10, true},
        {"integral over a gap", 0x20000000, {1, gap, 3, -10}, -6, 4, true},
        // y = x*x: the slopes between the midpoints are 2x.
        {"derivative", 0x40000000, {1, 4, 9, 16, 25}, 4, 8, true},
        // Too few points for a derivative: the option goes and the curve
        // is drawn, and ranged, as it is stored.
        {"derivative of two", 0x40000000, {1, 4}, 1, 4, false},
    };
    for (const Case& k : cases) {
        const auto rows = static_cast<int32_t>(k.y.size());
        AxisChartPtr chart = makeAxisChart({2, 1}, rows);
        for (int32_t r = 1; r <= rows; ++r) {
            chart->dataStore.cells[r][1] = r;
            chart->dataStore.cells[r][2] = k.y[static_cast<size_t>(r - 1)];
        }
        setCurve(chart.get(), 1, 1, 2, 4, k.options);
        chart->bottomXInUse = chart->leftYInUse = 1;
        ASSERT_EQ(ranges(chart.get()), 1) << k.name;
        EXPECT_EQ(chart->axes[3].values[0], k.low) << k.name;
        EXPECT_EQ(chart->axes[3].values[1], k.high) << k.name;
        EXPECT_EQ(chart->slots[1].options == k.options, k.keepsOption) << k.name;
        for (int32_t r = 1; r <= rows; ++r)
            EXPECT_EQ(chart->dataStore.cells[r][2], k.y[static_cast<size_t>(r - 1)]) << k.name << " row " << r;
    }
}

TEST(AxisRanges, IntegralWithoutMemoryFailsWithTheErrorBit) {
    AxisChartPtr chart = makeAxisChart({2, 1}, 3);
    setColumn(chart.get(), 1, {1, 2, 3});
    setColumn(chart.get(), 2, {1, 2, 3});
    setCurve(chart.get(), 1, 1, 2, 4, 0x20000000);
    chart->bottomXInUse = chart->leftYInUse = 1;
    ChartAxis axis{};
    failAllocation(1);
    const int16_t r = curveValueRange(chart.get(), 1, &axis, 1);
    failAllocation(0);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
}

// With chained or joined axes, a ranged main axis passes its range and the
// title of its column on to the extra axes of its kind.
TEST(AxisRanges, ChainedAxesTakeTheRangeAndTitleOfTheirMainAxis) {
    const uint32_t bits[] = {0, chartstate::axisChains, chartstate::joinedFurtherAxes};
    for (const uint32_t b : bits) {
        AxisChartPtr chart = makeAxisChart({2, 1}, 3);
        ChartDataStore& s = chart->dataStore;
        s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(3 * sizeof(char*))));
        setString(&s.columnNames[1], "Weg");
        setString(&s.columnNames[2], "Kraft \xB5N");
        setColumn(chart.get(), 1, {1, 2, 3});
        setColumn(chart.get(), 2, {10, 20, 40});
        setCurve(chart.get(), 1, 1, 2);
        chart->bottomXInUse = chart->leftYInUse = 1;
        chart->stateFlags |= b;
        ChartAxis& extra = chart->axes[6]; // axis 7, beside the left Y axis
        extra.placement = 4;
        extra.minimum = -1;
        extra.maximum = -2;
        gTitles.clear();
        const ColumnTypeCounts counts{};
        ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 1, 1, recordTitle), 1) << b;
        const ChartAxis& left = chart->axes[3];
        if (b) {
            EXPECT_EQ(extra.minimum, left.minimum) << b;
            EXPECT_EQ(extra.maximum, left.maximum) << b;
            EXPECT_EQ(extra.values[1], 40) << b;
            EXPECT_NE(std::find(gTitles.begin(), gTitles.end(), "7: Kraft \xB5N"), gTitles.end()) << b;
        } else {
            EXPECT_EQ(extra.minimum, -1);
            EXPECT_EQ(extra.maximum, -2);
            EXPECT_EQ(gTitles, (std::vector<std::string>{"4: Kraft \xB5N", "1: Weg"}));
        }
    }
}

TEST(AxisRanges, SecondDepthAxisWithoutAnyDepthValueFails) {
    for (const bool values : {false, true}) {
        AxisChartPtr chart = makeAxisChart({2, 1, 3}, 2);
        setColumn(chart.get(), 1, {1, 2});
        setColumn(chart.get(), 2, {1, 2});
        setColumn(chart.get(), 3, {values ? 4.0 : kMissingValue, values ? -2.0 : kMissingValue});
        setCurve(chart.get(), 1, 1, 2);
        chart->slots[1].zColumn = 3;
        chart->bottomXInUse = chart->leftYInUse = chart->zInUse = 1;
        chart->kindFlags = 0x20000;
        EXPECT_EQ(ranges(chart.get()), values ? 1 : 0);
        if (values) {
            EXPECT_EQ(chart->axes[20].placement, 1);
            EXPECT_EQ(chart->axes[20].minimum, -2);
            EXPECT_EQ(chart->axes[20].maximum, 4);
        }
    }
}

TEST(AxisRanges, SnapToHalfUnits) {
    struct Case {
        double low, high;
        int16_t apply;
        double wantLow, wantHigh;
    };
    const Case cases[] = {
        {1, 5, 1, 0.5, 5.5},     {-2.3, 2.3, 1, -2.5, 2.5}, {3, 3, 1, 2.5, 3.5},
        {0.5, 0.5, 1, 0.5, 1.5}, {1, 5, 0, 1, 5},           {-4, -1, 1, -4.5, -0.5},
    };
    for (const Case& k : cases) {
        ChartAxis axis{};
        axis.minimum = k.low;
        axis.maximum = k.high;
        snapToHalfUnits(&axis, k.apply);
        EXPECT_EQ(axis.minimum, k.wantLow) << k.low << " " << k.high;
        EXPECT_EQ(axis.maximum, k.wantHigh) << k.low << " " << k.high;
    }
}

class AxisRangesMeasured : public ChartTextTest {};

// A box chart leaves room above its data for the label " n= 12 ".
TEST_F(AxisRangesMeasured, BoxChartLeavesRoomForTheSampleSize) {
    // The limits a value axis over 1..100 gets with a label too small to
    // need room, then with a large one.
    auto boxChart = [&](int32_t size) {
        AxisChartPtr chart = makeAxisChart({1, 1}, 12);
        setColumn(chart.get(), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100});
        setColumn(chart.get(), 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        setCurve(chart.get(), 1, 0, 1);
        chart->bottomXInUse = chart->leftYInUse = 1;
        chart->layoutFlags = layoutflag::rowNumbers | layoutflag::columnsAsValues;
        chart->templateCurve.valueLabels.style = textStyle(3, size);
        EXPECT_EQ(ranges(chart.get()), 1);
        EXPECT_EQ(chart->axes[3].values[1], 100) << "the data range stays the data's";
        return chart;
    };
    AxisChartPtr tight = boxChart(1);
    AxisChartPtr roomy = boxChart(40000);
    const ChartAxis& y0 = tight->axes[3];
    const ChartAxis& y = roomy->axes[3];
    int32_t w = 0, h = 0;
    ASSERT_EQ(measureTextExtent(roomy.get(), " n= 12 ", &roomy->templateCurve.valueLabels.style, &w, &h, 1), 1);
    const double scale0 = y0.length / std::fabs(y0.maximum - y0.minimum);
    ASSERT_LT((y0.maximum - 100) * scale0, h / 10000.0) << "the large label needs room";
    EXPECT_GE(y.maximum, 100 + h / 10000.0 / scale0 - 1e-9);
    EXPECT_EQ(y.minimum, y0.minimum);
}

// A profile chart: one Y column per curve, each curve on its own Y axis
// (4, 5, ...) against row numbers, the axes titled.
AxisChartPtr profileChart(int32_t curves, uint32_t kind, const ChartTextStyle& titles) {
    AxisChartPtr chart(makeOutputChart(4, curves).release());
    for (int i = 0; i < kChartAxisCount; ++i) initAxis(&chart->axes[i], i);
    chart->layoutMode = 1;
    for (int32_t c = 1; c <= curves; ++c) {
        chart->dataStore.cells[0][c] = 1;
        setColumn(chart.get(), c, {1.0 * c, 2.0 * c, 10.0 * c, -1.0 * c});
        setCurve(chart.get(), c, 0, c, static_cast<int16_t>(3 + c));
    }
    for (ChartAxis& a : chart->axes) {
        a.titleStyle = titles;
        setString(&a.titleText, "Tiefe \xB5m");
    }
    chart->kindFlags = 0x400 | kind;
    chart->bottomXInUse = 1;
    chart->leftYInUse = curves;
    chart->layoutFlags = layoutflag::rowNumbers;
    return chart;
}

// A profile chart stacks one axis per curve up the page: all sixteen laid
// out with 8-point labels, each curve's own data on its own axis, and the
// column of five with its title gaps fits on the page.
TEST_F(AxisRangesMeasured, ProfileChartStacksOneAxisPerCurveUpThePage) {
    struct Case {
        const char* name;
        uint32_t kind;
        bool profileFlags; // 0x10084 on every axis
        bool quarter;      // the second axis a quarter long
    };
    const Case cases[] = {{"plain", 0, true, false}, {"quarter", 0x40000, false, true}};
    for (const Case& k : cases) {
        AxisChartPtr chart = profileChart(5, k.kind, textStyle(0, 12000));
        ASSERT_EQ(ranges(chart.get()), 1) << k.name;
        ASSERT_FALSE(chart->stateFlags & chartstate::error) << k.name;
        const double gap = chart->slots[1].depthOffset;
        EXPECT_GT(gap, 0) << k.name;
        for (int i = 1; i <= 16; ++i) {
            const ChartAxis& a = chart->axes[i + 2];
            EXPECT_EQ(a.placement, i + 3) << k.name << " axis " << i + 3;
            EXPECT_EQ(a.labels.style.charStyle.size, 8000) << k.name << " axis " << i + 3;
            EXPECT_EQ(a.labels2.style.charStyle.size, 8000) << k.name << " axis " << i + 3;
            EXPECT_TRUE(a.tickSets[0].flags & 0x01);
            EXPECT_EQ(linebits::lineType(a.tickSets[0].line.packed), 3u);
            EXPECT_EQ((a.flags & 0x10084) == 0x10084, k.profileFlags) << k.name << " axis " << i + 3;
        }
        const double full = chart->axes[3].length;
        EXPECT_EQ(chart->axes[4].length, k.quarter ? std::max(full / 4, 2.5) : full) << k.name;
        // Each curve's data on its own axis.
        for (int32_t c = 1; c <= 5; ++c) {
            EXPECT_EQ(chart->axes[2 + c].values[0], -1.0 * c) << k.name << " curve " << c;
            EXPECT_EQ(chart->axes[2 + c].values[1], 10.0 * c) << k.name << " curve " << c;
            EXPECT_LE(chart->axes[2 + c].minimum, -1.0 * c);
            EXPECT_GE(chart->axes[2 + c].maximum, 10.0 * c);
        }
        placeAxes(chart.get());
        const ChartAxis& last = chart->axes[7];
        EXPECT_LE(last.originY + last.length + gap, 29.7 - 2 + 1e-9) << k.name << ": the column fits the page";
        for (int32_t c = 2; c <= 5; ++c)
            EXPECT_NEAR(chart->axes[2 + c].originY, chart->axes[1 + c].originY + chart->axes[1 + c].length + gap, 1e-9)
                << k.name;
    }
}

// A profile chart of four curves whose values cross zero on 8-point labels:
// each short value axis is scaled near its own curve's data, which take at
// least half of it (the axes of data from -10 to 14 ended at -2000 to 2000
// and every point lay at 0; then at -50 to 50, the curve in a quarter of
// its band), and a tick of the step stands on the axis.
TEST_F(AxisRangesMeasured, ProfileAxesAcrossZeroStayNearTheirData) {
    const double columns[4][4] = {{-10, 14, 3.5, -2}, {-9.7, 12.1, 0, 4}, {-1.2, 0.8, 0.3, -0.4}, {-6, 2.5, -3, 1}};
    for (int32_t curves : {3, 4, 5})
        for (double bottom : {14.0, 19.0}) {
            AxisChartPtr chart = profileChart(curves, 0, textStyle(0, 12000));
            chart->axes[0].originY = bottom; // the axes stacked above it are short
            for (int32_t c = 1; c <= curves; ++c)
                for (int32_t r = 1; r <= 4; ++r) chart->dataStore.cells[r][c] = columns[(c - 1) % 4][r - 1];
            ASSERT_EQ(ranges(chart.get()), 1) << curves;
            for (int32_t c = 1; c <= curves; ++c) {
                const ChartAxis& a = chart->axes[2 + c];
                const double low = a.values[0], high = a.values[1];
                std::ostringstream what;
                what << curves << " curves, curve " << c << " on " << a.length << " cm: " << low << ".." << high
                     << " scaled " << a.minimum << ".." << a.maximum << " step " << a.majorStep;
                EXPECT_LT(low, 0) << what.str();
                EXPECT_LE(a.minimum, low) << what.str();
                EXPECT_GE(a.maximum, high) << what.str();
                EXPECT_LE(a.maximum - a.minimum, 2 * (high - low) * (1 + 1e-9)) << what.str();
                EXPECT_LE(std::ceil(a.minimum / a.majorStep - 1e-9) * a.majorStep, a.maximum) << what.str();
            }
        }
}

TEST_F(AxisRangesMeasured, ProfileTitlesFromEachCurvesColumn) {
    AxisChartPtr chart = profileChart(3, 0, textStyle());
    ChartDataStore& s = chart->dataStore;
    s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(4 * sizeof(char*))));
    const char* names[] = {"Ton", "Sand", "L\xF6\xDF"};
    for (int32_t c = 1; c <= 3; ++c) setString(&s.columnNames[c], names[c - 1]);
    gTitles.clear();
    const ColumnTypeCounts counts{};
    ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 1, 1, recordTitle), 1);
    // The axis of the rows below them is no curve's: no name of the rows is
    // given, so the title it had goes (the first curve's column titles axis
    // 4).
    EXPECT_EQ(gTitles, (std::vector<std::string>{"4: Ton", "5: Sand", "6: L\xF6\xDF", "1: "}));
    // A chart that just became a quarter-axis profile keeps curve 1's title.
    chart->kindFlags |= 0x40000;
    gTitles.clear();
    ASSERT_EQ(computeAxisRanges(chart.get(), &counts, 1, 1, recordTitle), 1);
    EXPECT_EQ(gTitles.front(), "5: Sand");
}

TEST_F(AxisRangesMeasured, ProfileTitleThatCannotBeMeasuredSetsTheErrorBit) {
    AxisChartPtr chart = profileChart(2, 0, textStyle());
    withoutContext();
    EXPECT_EQ(ranges(chart.get()), 1);
    withTestContext();
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_EQ(chart->axes[4].placement, 0) << "the pass ended before the layout";
}

// ---- placement and scale checks ------------------------------------------

TEST(AxisPlacement, LogAxisFromZeroTurnsLinearNamingTheAxis) {
    struct Case {
        int axis;
        const char* caption;
    };
    for (const Case& k : {Case{4, "L Y"}, Case{5, "R Y"}, Case{1, "U X"}, Case{2, "O X"}, Case{20, "Z"}}) {
        clearShownMessages();
        AxisChartPtr chart = makeAxisChart({1}, 1);
        chart->bottomXInUse = chart->topXInUse = chart->leftYInUse = chart->rightYInUse = chart->zInUse = 1;
        for (int n : {1, 2, 4, 5, 20}) {
            chart->axes[n - 1].minimum = 1;
            chart->axes[n - 1].maximum = 10;
            chart->axes[n - 1].length = 5;
        }
        ChartAxis& a = chart->axes[k.axis - 1];
        a.scaleTransform = 3;
        a.minimum = 0;
        a.maximum = 100;
        checkAxisScales(chart.get());
        EXPECT_EQ(a.scaleTransform, 0) << k.caption;
        ASSERT_EQ(shownMessages().size(), 1u) << k.caption;
        EXPECT_EQ(shownMessages()[0].id, ids::analysis::axisScaleReset);
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{k.caption});
    }
}

TEST(AxisPlacement, DepthOfCurves) {
    struct Case {
        const char* what;
        uint32_t options;
        double depthOffset, ownDepth;
        double want;
    };
    const Case cases[] = {
        {"one flat line", 0x01, 0, 0, 0.03},
        {"line with its own depth", 0x01 | 0x1000, 0.5, 2, 2.5},
        {"switched off", 0x10000000 | 0x1000, 4, 4, 0.03},
    };
    for (const Case& k : cases) {
        AxisChartPtr chart = makeAxisChart({1}, 2);
        chart->zInUse = 1;
        chart->axes[0].minimum = 0;
        chart->axes[0].maximum = 10;
        chart->axes[0].length = 10;
        setCurve(chart.get(), 1, 0, 1, 4, k.options);
        chart->slots[1].depthOffset = k.depthOffset;
        chart->slots[1].shapeValues[1] = k.ownDepth;
        computeChartDepth(chart.get(), &chart->axes[0]);
        EXPECT_DOUBLE_EQ(chart->axes[19].length, k.want) << k.what;
    }
}

TEST(AxisPlacement, AxesMeetAtOneCornerAndTheRightAxisStandsAtTheEnd) {
    AxisChartPtr chart = makeAxisChart({1}, 1);
    chart->bottomXInUse = chart->leftYInUse = chart->rightYInUse = chart->topXInUse = 1;
    ChartAxis* a = chart->axes;
    for (int n : {1, 2, 4, 5}) a[n - 1].placement = static_cast<int16_t>(n);
    a[0].originX = 3;
    a[0].originY = 1;
    a[0].length = 12;
    a[1].length = 10;
    a[3].originX = 9;
    a[3].originY = 2;
    a[3].length = 7;
    a[4].length = 6;
    placeAxes(chart.get());
    EXPECT_EQ(a[0].originY, 2) << "X takes the Y axis's y";
    EXPECT_EQ(a[3].originX, 3) << "Y takes the X axis's x";
    EXPECT_EQ(a[4].originX, 15) << "right Y at x + X extent";
    EXPECT_EQ(a[4].originY, 2);
    EXPECT_EQ(a[1].originY, 9) << "top X at y + Y extent";
    EXPECT_EQ(a[1].originX, 3);
    EXPECT_TRUE(a[0].flags & 0x2000);
    EXPECT_TRUE(a[1].flags & 0x2000);
    EXPECT_FALSE(a[3].flags & 0x04);
    EXPECT_FALSE(a[4].flags & 0x04);
}

// A chained main axis stands at the corner; the axes before it in its chain
// follow along its direction, each after the gap of the member after it,
// and take its position across. A chain with a cycle moves nobody.
TEST(AxisPlacement, ChainMembersStandOneAfterAnotherAlongTheirMainAxis) {
    AxisChartPtr chart = makeAxisChart({1}, 1);
    chart->bottomXInUse = chart->leftYInUse = 1;
    ChartAxis* a = chart->axes;
    a[0].placement = 1;
    a[3].placement = 4;
    a[0].originX = 4.5;
    a[0].length = 9;
    a[3].originY = 5.5;
    a[3].length = 6;
    // Bottom X: 1 <- 6 <- 7 (axis 6 before 1, axis 7 before 6).
    a[0].chainPrevious = 6;
    a[0].chainGap = 0.5;
    a[5].placement = 1;
    a[5].chainNext = 1;
    a[5].chainPrevious = 7;
    a[5].chainGap = 0.25;
    a[5].length = 4;
    a[6].placement = 1;
    a[6].chainNext = 6;
    a[6].length = 2;
    // Left Y: 4 <- 8.
    a[3].chainPrevious = 8;
    a[3].chainGap = 1;
    a[7].placement = 4;
    a[7].chainNext = 4;
    a[7].length = 3;
    for (int n : {6, 7, 8}) a[n - 1].originX = a[n - 1].originY = 99;
    placeAxes(chart.get());
    EXPECT_EQ(a[0].originX, 4.5) << "the main axis keeps the corner";
    EXPECT_EQ(a[5].originX, 14.0);
    EXPECT_EQ(a[6].originX, 18.25);
    EXPECT_EQ(a[5].originY, 5.5);
    EXPECT_EQ(a[6].originY, 5.5);
    EXPECT_EQ(a[3].originY, 5.5);
    EXPECT_EQ(a[7].originY, 12.5);
    EXPECT_EQ(a[7].originX, 4.5);

    // A cycle (6 and 7 point at each other) leaves the members where they were.
    a[6].chainPrevious = 6;
    a[5].chainNext = 7;
    for (int n : {6, 7}) a[n - 1].originX = 99;
    placeAxes(chart.get());
    EXPECT_EQ(a[5].originX, 99);
    EXPECT_EQ(a[6].originX, 99);
}

TEST(AxisPlacement, PolarOriginMovesOutForTheCurvesAndBack) {
    AxisChartPtr chart = makeAxisChart({1}, 1);
    chart->bottomXInUse = chart->leftYInUse = 1;
    ChartAxis* a = chart->axes;
    a[0].placement = 1;
    a[3].placement = 4;
    a[0].valueMode = 0x02;
    a[0].originX = 2;
    a[0].originY = 3;
    a[0].length = 8;
    a[3].originY = 3;
    a[3].length = 4;
    chart->renderOption = 7;
    placeAxes(chart.get());
    EXPECT_EQ(a[0].originX, 6);
    EXPECT_EQ(a[0].originY, 7);
    EXPECT_EQ(a[3].originX, 6);
    EXPECT_EQ(a[3].originY, 7);
    EXPECT_EQ(a[0].renderOption, 7);
    shiftPolarAxes(chart.get());
    EXPECT_EQ(a[0].originX, 2);
    EXPECT_EQ(a[0].originY, 3);
    EXPECT_EQ(a[3].originX, 2);
    EXPECT_EQ(a[3].originY, 3);
}

// ---- grid lines and axes --------------------------------------------------

// The x positions of the line primitives (upright lines of an X axis).
std::vector<int32_t> lineXs(Chart* chart) {
    std::vector<int32_t> xs;
    for (int32_t i = 1; i <= countPrimitives(chart); ++i) {
        const ChartPrimitive* p = getPrimitive(chart, i);
        if (primitiveKind(p) == primkind::line) xs.push_back(pointsOf(p)[0].x);
    }
    return xs;
}

TEST(GridLines, EndFlagsAndThinning) {
    struct Case {
        uint16_t flags;
        int16_t thinning;
        std::vector<int32_t> want; // drawing units of the positions
    };
    const Case cases[] = {
        {0x01, 0, {0, 10000, 20000, 30000, 40000}},
        {0x01 | gridflag::noLowerEnd, 0, {10000, 20000, 30000, 40000}},
        {0x01 | gridflag::noUpperEnd, 0, {0, 10000, 20000, 30000}},
        {0x01 | gridflag::noLowerEnd | gridflag::noUpperEnd, 0, {10000, 20000, 30000}},
        {0x01, 1, {0, 20000, 40000}},
        {0x01 | gridflag::noLowerEnd, 1, {10000, 30000}},
        {0x01, 3, {0, 40000}},
    };
    for (const Case& k : cases) {
        AxisChartPtr chart = makeAxisChart({1}, 1);
        ChartAxis& x = chart->axes[0];
        x.placement = 1;
        x.originX = 0;
        x.length = 4;
        AxisTickSet& set = x.tickSets[0];
        set.flags = k.flags;
        set.length = k.thinning;
        // The lower end within 1/1000 of the length counts as the end.
        for (double p : {0.003, 1.0, 2.0, 3.0, 4.0}) setValueListItem(chart.get(), &set.values, set.values.count, p);
        drawGridLines(chart.get(), &x, 0, 5, set);
        std::vector<int32_t> want = k.want;
        if (!want.empty() && want[0] == 0) want[0] = 30;
        EXPECT_EQ(lineXs(chart.get()), want) << k.flags << " " << k.thinning;
    }
}

class ChartAxesDrawn : public ChartTextTest {};

// A flat chart with its axes ranged and placed; `width` is the width of
// the left Y axis's line.
AxisChartPtr placedChart(int16_t width) {
    AxisChartPtr chart = makeAxisChart({2, 1}, 3);
    setColumn(chart.get(), 1, {1, 2, 3});
    setColumn(chart.get(), 2, {4, 5, 6});
    setCurve(chart.get(), 1, 1, 2);
    chart->bottomXInUse = chart->leftYInUse = 1;
    EXPECT_EQ(ranges(chart.get()), 1);
    placeAxes(chart.get());
    checkAxisScales(chart.get());
    chart->axes[3].axisLine.width = width;
    return chart;
}

bool isRegistered(const Chart* chart, int16_t id) {
    for (int16_t i = 1; i <= chart->registryCount; ++i)
        if (chart->registry[i].id == id && chart->registry[i].value == 4 && (chart->registry[i].flags & 516) == 516)
            return true;
    return false;
}

TEST_F(ChartAxesDrawn, AxisLineOfWidthNoughtIsDrawnButNotRegistered) {
    for (const int16_t width : {int16_t{0}, int16_t{20}}) {
        AxisChartPtr chart = placedChart(width);
        ASSERT_EQ(drawChartAxes(chart.get()), 1);
        EXPECT_GT(countPrimitives(chart.get()), 0);
        EXPECT_EQ(isRegistered(chart.get(), 4), width > 0) << width;
        for (const ChartAxis& a : chart->axes) EXPECT_FALSE(a.flags2 & 0x04) << "drawn marks cleared";
    }
}

int gPolarCalls = 0;
int16_t recordPolarGrid(Chart*) {
    ++gPolarCalls;
    return 1;
}
constexpr PolarGridOps kRecordingPolarGrid{.drawPolarGrid = recordPolarGrid};

TEST_F(ChartAxesDrawn, PolarChartDrawsItsGridInsteadOfTheLeftAxis) {
    AxisChartPtr chart = placedChart(20);
    chart->axes[0].valueMode = 0x02;
    chart->kindFlags |= 0x800;
    chart->templateCurve.options |= 0x200;
    setPolarGridOps(&kRecordingPolarGrid);
    gPolarCalls = 0;
    const int16_t r = drawChartAxes(chart.get());
    setPolarGridOps(nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gPolarCalls, 1);
    // Registered, but its axis is not drawn: the X axis of a polar chart
    // is not drawn here either.
    EXPECT_EQ(countPrimitives(chart.get()), 0);
}

// Rotated 3-D output turns the axes for the pass and gives every axis
// record back as it came.
TEST_F(ChartAxesDrawn, RotatedOutputGivesTheAxesBack) {
    AxisChartPtr chart = placedChart(20);
    chart->kindFlags |= 0x01;
    chart->stateFlags |= chartstate::turned;
    chart->axes[3].flags |= 0x10;
    chart->axes[3].tickSize = 2000;
    struct Kept {
        int16_t placement;
        double x, y, minimum, maximum;
    };
    auto keep = [&](const ChartAxis& a) { return Kept{a.placement, a.originX, a.originY, a.minimum, a.maximum}; };
    const Kept before[2] = {keep(chart->axes[0]), keep(chart->axes[3])};
    ASSERT_EQ(drawChartAxes(chart.get()), 1);
    EXPECT_GT(countPrimitives(chart.get()), 0);
    for (int k = 0; k < 2; ++k) {
        const Kept after = keep(chart->axes[k == 0 ? 0 : 3]);
        EXPECT_EQ(after.placement, before[k].placement) << k;
        EXPECT_EQ(after.x, before[k].x) << k;
        EXPECT_EQ(after.y, before[k].y) << k;
        EXPECT_EQ(after.minimum, before[k].minimum) << k;
        EXPECT_EQ(after.maximum, before[k].maximum) << k;
    }
    // The left wall is registered as a wall of axis 4.
    bool wall = false;
    for (int16_t i = 1; i <= chart->registryCount; ++i)
        if ((chart->registry[i].flags & 0x10) && chart->registry[i].id == getElementGroupBase(4) + 4) wall = true;
    EXPECT_TRUE(wall);
}

// A chart drawn with depth (bars as 3-D blocks) stands on a floor that lies
// under its plot and reaches back as far as its depth, and its back wall
// stands at that depth, its thickness behind it: the depth itself is no gap
// between the plot and its walls, and no wall stands in front of the plot.
// A deep chart (a few wide categories) and a shallow one (many narrow ones),
// upright and turned (horizontal bars).
TEST_F(ChartAxesDrawn, TheFloorAndWallsOfADepthChartKeepToItsDepth) {
    for (const bool turned : {false, true})
        for (const double depth : {2.5, 0.8}) {
            SCOPED_TRACE(turned ? "turned" : "upright");
            AxisChartPtr chart = placedChart(20);
            chart->kindFlags |= 0x01;
            chart->stateFlags |= chartstate::wallsAsBoxes | (turned ? chartstate::turned : 0u);
            chart->zInUse = 1;
            ChartAxis& x = chart->axes[0];
            x.flags |= 0x10;
            x.tickSize = 2000;
            chart->axes[3].flags |= 0x10;
            chart->axes[3].tickSize = 2000;
            chart->axes[19].length = depth;
            chart->plotFill.kind = 1; // filled walls
            chart->secondFill.kind = 1;
            ASSERT_EQ(drawChartAxes(chart.get()), 1);
            const int32_t left = toDrawingCoord(chart.get(), x.originX);
            const int32_t right = toDrawingCoord(chart.get(), x.originX + x.length);
            const int32_t front = toDrawingCoord(chart.get(), x.offset);
            const int32_t back = toDrawingCoord(chart.get(), x.offset - depth);
            const int32_t thickness = 2000; // the walls' tickSize in drawing units
            int32_t quads = 0, deepest = front;
            for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
                const ChartPrimitive* p = getPrimitive(chart.get(), i);
                if (primitiveKind(p) != primkind::quad) continue;
                ++quads;
                const ChartPoint* pts = primitivePoints(p);
                for (int32_t k = 0; k < p->pointCount; ++k) {
                    EXPECT_LE(pts[k].z, front) << depth << " wall part " << p->elementId << " in front of the plot";
                    EXPECT_GE(pts[k].z, back - thickness)
                        << depth << " wall part " << p->elementId << " behind the depth";
                    EXPECT_GE(pts[k].x, left - thickness) << depth << " wall part " << p->elementId;
                    EXPECT_LE(pts[k].x, right + thickness) << depth << " wall part " << p->elementId;
                    deepest = std::min(deepest, pts[k].z);
                }
            }
            EXPECT_GT(quads, 0) << "the floor and the walls are drawn";
            // Turned output draws no back wall in this pass: its walls end there.
            EXPECT_EQ(deepest, turned ? back : back - thickness) << "the walls reach the full depth";
        }
}

// The primitives of one element id: their kinds in order.
std::vector<uint32_t> kindsOf(Chart* chart, int16_t index, int16_t group) {
    std::vector<uint32_t> kinds;
    const int16_t id = static_cast<int16_t>(getElementGroupBase(group) + index);
    for (int32_t i = 1; i <= countPrimitives(chart); ++i) {
        const ChartPrimitive* p = getPrimitive(chart, i);
        if (p->elementId == id) kinds.push_back(primitiveKind(p));
    }
    return kinds;
}

// The left wall of rotated output: a box when walls are boxes, else a line
// along an axis without a wall of its own; then the grid of its lists.
TEST_F(ChartAxesDrawn, LeftWallAndGridOfRotatedOutput) {
    struct Case {
        const char* name;
        uint32_t state;
        uint32_t axisFlags;
        uint16_t minorFlags;
        size_t boxFaces, axisLines, minorLines;
    };
    const Case cases[] = {
        {"box", chartstate::wallsAsBoxes, 0, 0x01, 6, 0, 2},
        {"line", 0, 0, 0x01, 0, 1, 2},
        {"own wall", 0, 0x10, 0x01, 0, 0, 2},
        {"right axis", 0, 0x4000000, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        AxisChartPtr chart = makeAxisChart({1}, 1);
        chart->stateFlags |= k.state;
        chart->plotFrame = kTestLine;
        ChartAxis& y = chart->axes[3];
        y.placement = 4;
        y.originX = 2;
        y.originY = 1;
        y.length = 6;
        y.tickSize = 3000;
        y.flags = k.axisFlags;
        y.axisLine = kTestLine;
        AxisTickSet& major = y.tickSets[0];
        major.flags = 0x01 | gridflag::noLowerEnd;
        major.line = kTestLine;
        for (double p : {0.0, 2.0, 4.0, 6.0}) setValueListItem(chart.get(), &major.values, major.values.count, p);
        AxisTickSet& minor = y.tickSets[1];
        minor.flags = k.minorFlags;
        minor.line = kTestLine;
        for (double p : {1.0, 3.0}) setValueListItem(chart.get(), &minor.values, minor.values.count, p);
        drawYWallAndGrid(chart.get(), 2, 12, &y);
        EXPECT_EQ(kindsOf(chart.get(), 4, 4), std::vector<uint32_t>(k.boxFaces, primkind::quad)) << k.name;
        EXPECT_EQ(kindsOf(chart.get(), 0, 4), std::vector<uint32_t>(k.axisLines, primkind::line)) << k.name;
        // Across the plot from x = 2 to 12 cm; the lower end left out.
        const std::vector<uint32_t> majors = kindsOf(chart.get(), 1, 4);
        EXPECT_EQ(majors, std::vector<uint32_t>(3, primkind::line)) << k.name;
        EXPECT_EQ(kindsOf(chart.get(), 8, 4), std::vector<uint32_t>(k.minorLines, primkind::line)) << k.name;
    }
}

// Rotated 3-D output draws the grid of the left Y axis after the X axes.
TEST_F(ChartAxesDrawn, RotatedOutputDrawsTheLeftGrid) {
    for (const bool turned : {false, true}) {
        AxisChartPtr chart = placedChart(20);
        chart->kindFlags |= 0x01;
        if (turned) chart->stateFlags |= chartstate::turned;
        chart->axes[3].tickSets[0].flags |= 0x01;
        ASSERT_EQ(drawChartAxes(chart.get()), 1);
        ASSERT_GT(chart->axes[3].tickSets[0].values.count, 0);
        const std::vector<uint32_t> kinds = kindsOf(chart.get(), 1, 4);
        const auto lines = std::count(kinds.begin(), kinds.end(), primkind::line);
        EXPECT_EQ(lines > 0, turned) << turned;
    }
}

// The upright lines of element (index, group) that run the whole length
// of axis `index`.
size_t uprightLinesAcross(Chart* chart, int16_t index, int16_t group) {
    const ChartAxis& a = chart->axes[index - 1];
    const int32_t y0 = toDrawingCoord(chart, a.originY);
    const int32_t y1 = toDrawingCoord(chart, a.originY + a.length);
    const auto id = static_cast<int16_t>(getElementGroupBase(group) + index);
    size_t n = 0;
    for (int32_t i = 1; i <= countPrimitives(chart); ++i) {
        const ChartPrimitive* p = getPrimitive(chart, i);
        if (p->elementId != id || primitiveKind(p) != primkind::line) continue;
        const std::vector<ChartPoint> q = pointsOf(p);
        if (q[0].x == q[1].x && std::min(q[0].y, q[1].y) == y0 && std::max(q[0].y, q[1].y) == y1) ++n;
    }
    return n;
}

// A profile chart draws every curve axis with its plot frame, its title
// as a text of its own above it, and the bottom axis's grid and marks
// repeated across every axis after the first.
TEST_F(ChartAxesDrawn, ProfileChartDrawsEveryCurveAxisWithItsTitleAndGrid) {
    AxisChartPtr chart = profileChart(3, 0, textStyle());
    ASSERT_EQ(ranges(chart.get()), 1);
    placeAxes(chart.get());
    checkAxisScales(chart.get());
    ChartAxis& bottom = chart->axes[0];
    bottom.tickSets[0].flags |= 0x01;
    bottom.tickSets[0].line = kTestLine;
    bottom.marks[0].kind = 1;
    bottom.marks[0].position = 2;
    bottom.marks[0].line = kTestLine;
    for (int n = 4; n <= 6; ++n) chart->axes[n - 1].axisLine = kTestLine;
    ASSERT_EQ(drawChartAxes(chart.get()), 1);
    ASSERT_GT(bottom.tickSets[0].values.count, 0);
    const auto ticks = static_cast<size_t>(bottom.tickSets[0].values.count);
    for (int16_t n = 4; n <= 6; ++n) {
        EXPECT_TRUE(isRegistered(chart.get(), n)) << n;
        // The title above the axis, once.
        const std::vector<uint32_t> title = kindsOf(chart.get(), n, 3);
        EXPECT_EQ(title, std::vector<uint32_t>{primkind::text}) << n;
        if (n == 4) continue; // the first axis carries the bottom axis's own grid
        EXPECT_EQ(uprightLinesAcross(chart.get(), n, 1), ticks) << n;
        EXPECT_EQ(uprightLinesAcross(chart.get(), n, 5), 1u) << n;
    }
    // The titles stand above their axes.
    for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
        const ChartPrimitive* p = getPrimitive(chart.get(), i);
        for (int16_t n = 4; n <= 6; ++n)
            if (p->elementId == getElementGroupBase(3) + n) {
                const ChartAxis& a = chart->axes[n - 1];
                EXPECT_GE(pointsOf(p)[0].y, toDrawingCoord(chart.get(), a.originY + a.length)) << n;
                EXPECT_STREQ(primitiveText(p), "Tiefe \xB5m");
            }
    }
    EXPECT_STREQ(chart->axes[4].titleText, "Tiefe \xB5m") << "the title is given back";
}

// In rotated output the curve axes lie along X side by side: each title
// stands over its own axis, above that axis's labels, and no two titles
// overlap (all of them stood over the bottom X axis, one on another).
TEST_F(ChartAxesDrawn, RotatedProfileTitlesStandEachOverItsOwnAxis) {
    AxisChartPtr chart = profileChart(3, 0, textStyle());
    const char* names[3] = {"W\xE4rme", "Druck", "H\xF6he"};
    for (int16_t n = 4; n <= 6; ++n) setString(&chart->axes[n - 1].titleText, names[n - 4]);
    chart->stateFlags |= chartstate::turned;
    ASSERT_EQ(ranges(chart.get()), 1);
    placeAxes(chart.get());
    checkAxisScales(chart.get());
    ASSERT_EQ(drawChartAxes(chart.get()), 1);
    struct Box {
        int32_t x0 = 0, x1 = 0, y = 0, count = 0;
    };
    Box titles[3];
    int32_t labelsTop[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
        const ChartPrimitive* p = getPrimitive(chart.get(), i);
        if (primitiveKind(p) != primkind::text) continue;
        const ChartPoint* q = primitivePoints(p); // the place, and the size in q[4]
        for (int16_t n = 4; n <= 6; ++n) {
            if (p->elementId == getElementGroupBase(3) + n) {
                Box& b = titles[n - 4];
                b = {q[0].x, q[0].x + q[4].x, q[0].y, b.count + 1};
                EXPECT_STREQ(primitiveText(p), names[n - 4]);
            } else if (p->elementId == getElementGroupBase(9) + n) {
                labelsTop[n - 4] = std::max(labelsTop[n - 4], q[0].y + q[4].y);
            }
        }
    }
    for (int16_t n = 4; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const Box& b = titles[n - 4];
        ASSERT_EQ(b.count, 1);
        // Laid along X, the axis runs from its stored y origin.
        const ChartAxis& a = chart->axes[n - 1];
        const int32_t start = toDrawingCoord(chart.get(), a.originY);
        const int32_t end = toDrawingCoord(chart.get(), a.originY + a.length);
        EXPECT_GE(b.x0, start);
        EXPECT_LE(b.x1, end);
        ASSERT_NE(labelsTop[n - 4], INT32_MIN) << "the axis has labels";
        EXPECT_GE(b.y, labelsTop[n - 4]);
        for (int16_t m = 4; m < n; ++m) EXPECT_TRUE(b.x0 >= titles[m - 4].x1 || b.x1 <= titles[m - 4].x0) << m;
    }
}

// With chains in use the extra axes are drawn with the main ones, each
// once, also when both X (or both Y) axes are in use.
TEST_F(ChartAxesDrawn, ExtraAxesAreDrawnOnceWithTheMainAxes) {
    struct Case {
        const char* name;
        uint32_t state;
        bool topX, rightY;
        int drawn;
    };
    const Case cases[] = {
        {"no chains", 0, false, false, 0},
        {"chains", 0x50000000, false, false, 1},
        {"chains, both sides", 0x50000000, true, true, 1},
    };
    for (const Case& k : cases) {
        AxisChartPtr chart = makeAxisChart({2, 1, 9, 8}, 3);
        for (int32_t c = 1; c <= 4; ++c) setColumn(chart.get(), c, {1, 2, 3});
        setCurve(chart.get(), 1, 1, 2);
        chart->bottomXInUse = chart->leftYInUse = 1;
        chart->topXInUse = k.topX;
        chart->rightYInUse = k.rightY;
        if (k.topX) setCurve(chart.get(), 2, 3, 2);
        if (k.topX) chart->slots[2].xAxis = 2;
        if (k.rightY) setCurve(chart.get(), 3, 1, 4, 5);
        chart->stateFlags |= k.state;
        // Axis 7 along y beside the left Y axis, axis 8 along x.
        for (const int n : {7, 8}) {
            ChartAxis& a = chart->axes[n - 1];
            a.placement = static_cast<int16_t>(n == 7 ? 4 : 1);
            a.axisLine = kTestLine;
            a.length = 6;
            if (n == 8) a.flags |= 0x2000;
        }
        ASSERT_EQ(ranges(chart.get()), 1) << k.name;
        placeAxes(chart.get());
        checkAxisScales(chart.get());
        ASSERT_EQ(drawChartAxes(chart.get()), 1) << k.name;
        for (const int16_t n : {int16_t{7}, int16_t{8}}) {
            int registered = 0;
            for (int16_t i = 1; i <= chart->registryCount; ++i)
                if (chart->registry[i].id == n && (chart->registry[i].flags & 516) == 516) ++registered;
            EXPECT_EQ(registered, k.drawn) << k.name << " axis " << n;
        }
    }
}

TEST(ReferenceLines, AMarkWithinTheLimitsDrawsOneLineAcrossThePartner) {
    struct Case {
        int16_t kind;
        double position;
        int16_t width;
        int32_t lines;
        bool registered;
        int32_t x; // drawing units
    };
    const Case cases[] = {
        {1, 5, 20, 1, true, 70000}, // half-way over 10 cm from x = 2 cm
        {1, 5, 0, -1, false, 0},    // no line width, no text: not selectable
        {0, 5, 20, 0, false, 0},    // mark not in use
        {1, 12, 20, 0, false, 0},   // beyond the upper limit
        {1, 0, 20, 1, true, 20000}, // at the lower limit
    };
    for (const Case& k : cases) {
        AxisChartPtr chart = makeAxisChart({1}, 1);
        ChartAxis& x = chart->axes[0];
        ChartAxis& y = chart->axes[4];
        x.minimum = 0;
        x.maximum = 10;
        x.length = 10;
        x.scaleTransform = 0;
        y.originX = 2;
        y.originY = 1;
        y.length = 6;
        AxisMark& m = x.marks[1];
        m.kind = k.kind;
        m.position = k.position;
        m.line = k.width > 0 ? kTestLine : kNoLine;
        drawReferenceLine(chart.get(), &y, &x, 1.0, 6, 5, 1);
        const std::vector<int32_t> xs = lineXs(chart.get());
        if (k.lines >= 0) {
            ASSERT_EQ(static_cast<int32_t>(xs.size()), k.lines) << k.position;
        }
        if (k.lines > 0) {
            EXPECT_EQ(xs[0], k.x);
        }
        bool registered = false;
        for (int16_t i = 1; i <= chart->registryCount; ++i)
            if (chart->registry[i].id == getElementGroupBase(6) + 5 && (chart->registry[i].flags & 517) == 517)
                registered = true;
        EXPECT_EQ(registered, k.registered) << k.position << " " << k.width;
    }
}

} // namespace
