// The layout of category axes: class labels and tick positions, turned
// labels, grouped labels, hidden and missing row names, a tick-list axis, a
// depth axis laid out flat, the axis record given back when a layout is
// abandoned, and large or bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/axisvalues.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/categorylabels.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "outputfixture.h"
#include "textfixture.h"
#include "tests/support/allocfail.h"

namespace {

constexpr int16_t kLabelsOn = 0x02;

class CategoryAxisTest : public ChartTextTest {
protected:
    ChartPtr chart;
    ChartAxis* axis = nullptr;

    void SetUp() override {
        ChartTextTest::SetUp();
        make(5);
    }
    void TearDown() override {
        release();
        ChartTextTest::TearDown();
    }
    void release() {
        if (!chart) return;
        for (ChartAxis& a : chart->axes)
            for (AxisTickSet& set : a.tickSets) clearValueList(&set.values);
    }
    // A chart of `rows` rows named r1.. and its bottom axis 0.5..rows + 0.5
    // over `length` cm from (2, 3) cm, automatic step, labels on.
    void make(int32_t rows, double length = 10) {
        release();
        chart = makeOutputChart(rows, 1);
        axis = &chart->axes[0];
        axis->placement = 1;
        axis->minimum = 0.5;
        axis->maximum = rows + 0.5;
        axis->length = length;
        axis->originX = 2;
        axis->originY = 3;
        axis->chainPrevious = axis->chainNext = -1;
        axis->valueMode = 1;
        axis->flags = axislabel::scaledAutomatically;
        axis->labels = labelFormat(0);
        axis->labels.style = textStyle(0, 10000);
        axis->labels.style.flags = kLabelsOn;
        axis->labels2 = axis->labels;
        axis->axisLine = axis->tickLine = axis->minorTickLine = kTestLine;
        axis->tickLength = 2000;
        axis->minorTickLength = 1000;
        axis->labelDistance = axis->labelDistance2 = 1000;
        axis->tickSets[0].line = axis->tickSets[1].line = kTestLine;
        axis->titleStyle = textStyle(0, 12000);
        double* corner = getLayoutWork(chart.get())->farCorner[0];
        corner[0] = 2;
        corner[1] = 10;
        corner[2] = 0;
    }
    int16_t draw(int16_t n = 1, int16_t depthPass = 0) {
        return drawCategoryAxis(chart.get(), axis, n, &chart->axes[3], nullptr, depthPass, 0);
    }
    std::vector<std::string> texts(int32_t id) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) == primkind::text && p->elementId == id) out.emplace_back(primitiveText(p));
        }
        return out;
    }
    std::vector<double> positions(int set) {
        const ValueList& l = axis->tickSets[set].values;
        return std::vector<double>(l.values, l.values + l.count);
    }
    void name(int32_t row, const char* text) {
        char*& slot = chart->dataStore.rowNames[row];
        if (!text) {
            freeMem(slot);
            slot = nullptr;
            return;
        }
        ASSERT_EQ(setString(&slot, text), 1);
    }
};

// 0.5..5.5 over 10 cm: classes 2 cm wide, labels r1..r5 and major ticks at
// the centres, or with ticksAtBoundaries ticks at 0, 2, ..., 10 cm.
TEST_F(CategoryAxisTest, ClassesCentredOrBetweenBoundaries) {
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(texts(30601), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(positions(0), (std::vector<double>{1, 3, 5, 7, 9}));
    EXPECT_NE(axis->flags & categoryaxis::laidOut, 0u);
    EXPECT_EQ(axis->labels.style.angle, 0) << "the labels fit their classes";
    EXPECT_EQ(axis->originX, 2);
    EXPECT_EQ(axis->minimum, 0.5);

    make(5);
    axis->flags |= categoryaxis::ticksAtBoundaries;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(positions(0), (std::vector<double>{0, 2, 4, 6, 8, 10}));
}

// Classes of 0.5 cm or less turn the labels without measuring; labels wider
// than a class turn, and come back to 0 when they fit, unless the angle is
// fixed; turned labels higher than a class label every n-th class.
TEST_F(CategoryAxisTest, LabelAnglesFollowTheClassWidth) {
    make(30, 10); // 0.33 cm classes
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(axis->labels.style.angle, 900);

    make(5, 10);
    name(2, std::string(300, 'w').c_str()); // 3 cm in the test font
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(axis->labels.style.angle, 900);
    name(2, "r2");
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(axis->labels.style.angle, 0) << "back to 0 once they fit";

    make(5, 10);
    name(2, std::string(300, 'w').c_str()); // 3 cm in the test font
    axis->labels.style.flags |= 0x04;       // fixed angle
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(axis->labels.style.angle, 0);

    // 0.7 cm high labels on 0.3 cm classes: every third class.
    make(30, 9);
    axis->labels.style.charStyle.size = static_cast<int32_t>(0.7 / 0.0351 * 1000);
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(axis->majorStep, 3);
    EXPECT_EQ(texts(30601).size(), 10u);
}

// A null row name keeps its tick but has no label; a marker with a text at
// a class takes its label; hidden labels are empty.
TEST_F(CategoryAxisTest, MissingMarkedAndHiddenLabels) {
    name(2, nullptr);
    char hidden[] = "none#-";
    axis->extraText = hidden;
    name(3, "none");
    name(4, "none2");
    char markerText[] = "mark";
    axis->marks[0].kind = 1;
    axis->marks[0].position = 5;
    axis->marks[0].text = markerText;
    axis->marks[0].style = textStyle(0, 10000);
    ASSERT_EQ(draw(), 1);
    axis->extraText = nullptr;
    axis->marks[0].text = nullptr;
    EXPECT_EQ(texts(30601), (std::vector<std::string>{"r1", "none2"})) << "r2 null, none hidden, r5 marked";
    EXPECT_EQ(positions(0).size(), 5u);
}

// Jan|2001, Feb|2001, Jan|2002: class labels Jan, Feb, Jan; groups 2001
// (over two classes) and 2002; a label without separator is a group.
TEST_F(CategoryAxisTest, GroupedLabels) {
    make(4);
    name(1, "Jan|2001");
    name(2, "Feb|2001");
    name(3, "Jan|2002");
    name(4, "2003");
    axis->unitText[0] = '|';
    axis->flags |= categoryaxis::groupedLabels;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(texts(30701), (std::vector<std::string>{"Jan", "Feb", "Jan"})) << "2003 has no class part";
    EXPECT_EQ(texts(30601), (std::vector<std::string>{"2001", "2002", "2003"}));
    EXPECT_EQ(positions(1), (std::vector<double>{1.25, 3.75, 6.25, 8.75})) << "the classes in the minor list";
    // The end of each group, past the class at its end (the last one beyond
    // the axis), or at the boundary.
    EXPECT_EQ(positions(0), (std::vector<double>{0, 6.25, 8.75}));
    make(4);
    for (const auto& [row, text] : {std::pair{1, "Jan|2001"}, std::pair{2, "Feb|2001"}, std::pair{3, "Jan|2002"}})
        name(row, text);
    axis->unitText[0] = '|';
    axis->flags |= categoryaxis::groupedLabels | categoryaxis::ticksAtBoundaries;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(positions(0), (std::vector<double>{0, 5, 7.5, 10}));
}

TEST_F(CategoryAxisTest, ATickListAxisIsLaidOutAsAValueAxis) {
    char list[] = "1 2 3";
    axis->tickListText = list;
    axis->flags = 0x200;
    axis->majorStep = 1;
    ASSERT_EQ(draw(), 1);
    axis->tickListText = nullptr;
    EXPECT_NE(axis->flags & categoryaxis::laidOut, 0u);
    EXPECT_EQ(texts(30601), (std::vector<std::string>{"1", "2", "3"}));
}

// Axis 20 laid out in a flat pass stands upright (the chart's X and Y
// exchanged for the call) and afterwards holds its coordinates and limits.
TEST_F(CategoryAxisTest, ADepthAxisInAFlatPassIsGivenBack) {
    ChartAxis& depth = chart->axes[19];
    depth = *axis;
    depth.placement = 20;
    for (AxisTickSet& s : depth.tickSets) s.values = ValueList{};
    axis = &depth;
    double* corner = getLayoutWork(chart.get())->farCorner[19];
    corner[0] = 4;
    corner[1] = 9;
    ASSERT_EQ(draw(20), 1);
    EXPECT_EQ(depth.originX, 2);
    EXPECT_EQ(depth.originY, 3);
    EXPECT_EQ(depth.minimum, 0.5);
    EXPECT_EQ(depth.maximum, 5.5);
    EXPECT_EQ(corner[0], 4);
    EXPECT_EQ(corner[1], 9);
    EXPECT_EQ(chart->stateFlags & chartstate::turned, 0u);
    EXPECT_GT(countPrimitives(chart.get()), 0);
}

// A layout abandoned when a label cannot be formatted sets the error bit and
// leaves the axis record as it came (side bits, number, coordinates).
TEST_F(CategoryAxisTest, AnAbandonedLayoutGivesTheRecordBack) {
    int abandoned = 0;
    for (int32_t n = 1; n <= 40; ++n) {
        make(5);
        // An extra Y axis laid out as a category axis runs as an X axis for
        // the call.
        chart->axes[5] = *axis;
        axis = &chart->axes[5];
        axis->placement = 4;
        axis->flags |= 0x02; // far side: bits 0x80 and 0x800000 turn for the call
        const uint32_t flags = axis->flags;
        failAllocation(n);
        const int16_t r = draw(6);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) break;
        if (r == 0) {
            ++abandoned;
            EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
        }
        EXPECT_EQ(axis->flags & ~categoryaxis::laidOut, flags & ~categoryaxis::laidOut) << n;
        EXPECT_EQ(axis->placement, 4);
        EXPECT_EQ(axis->originX, 2);
        EXPECT_EQ(axis->maximum, 5.5);
    }
    EXPECT_GT(abandoned, 0);
}

// 100,000 rows, names of 5,000 characters, an empty store, NaN limits.
TEST_F(CategoryAxisTest, LargeAndBadInput) {
    const auto start = std::chrono::steady_clock::now();
    make(100000);
    ASSERT_EQ(draw(), 1);
    EXPECT_LE(axis->tickSets[0].values.count, INT16_MAX);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    make(3);
    name(2, std::string(5000, 'x').c_str());
    EXPECT_EQ(draw(), 1);
    EXPECT_EQ(axis->labels.style.angle, 900);

    make(0);
    axis->minimum = 0.5;
    axis->maximum = 3.5;
    EXPECT_EQ(draw(), 1);
    EXPECT_TRUE(texts(30601).empty());

    // Limits that give no scale end the computation as a trap would, the
    // axis given back.
    make(3);
    axis->minimum = std::nan("");
    EXPECT_THROW(draw(), ChartLayoutError);
    EXPECT_EQ(axis->originX, 2);
    EXPECT_EQ(axis->flags & 0x00800080u, 0u);
}

} // namespace
