// Ungrouping chart parts: opening a chart's outer container is one undoable
// step like any group; ungrouping a part inside it dissolves the chart
// after a question, turns its other parts into plain groups with their
// members, clears the undo list and frees the chart.
#include <gtest/gtest.h>

#include <vector>

#include "editing_fixture.h"
#include "framework/base/dynarray.h"
#include "graph/editor/chartpartops.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace {

constexpr int32_t kKey = 7;

// The charts of the stand-in are their identity keys.
int32_t chartKeys[] = {kKey};

struct PartCalls {
    std::vector<int32_t> flagged; // bits set (positive) and cleared (negative)
    std::vector<int32_t> freed;
};
// Global: what the stand-in tables were asked.
PartCalls partCalls;

int16_t collectMarked(GraphDocument* d, DynArray* charts) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        const ChartPartElement* part = asChartPart(static_cast<GraphElement*>(getRecord(d->elements, i)));
        if (!part || !(part->group.header.flags & elementflag::selected) || part->chartKey != kKey) continue;
        Chart* chart = reinterpret_cast<Chart*>(&chartKeys[0]);
        return appendArrayItem(charts, &chart);
    }
    return 1;
}

const ChartPartOps kMarkedCharts{.collectMarkedCharts = collectMarked};

const ChartPartClassOps kPartClassOps{
    .setElementParts =
        [](GraphDocument*, int32_t key, int16_t bits, int16_t on) {
            EXPECT_EQ(key, kKey);
            partCalls.flagged.push_back(on ? bits : -bits);
        },
    .freeChart = [](GraphDocument*, int32_t key) { partCalls.freed.push_back(key); },
    .getChartIdentity = [](const Chart* chart) { return *reinterpret_cast<const int32_t*>(chart); },
};

class ChartUngroupTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        partCalls = PartCalls{};
        setChartPartOps(&kMarkedCharts);
        setChartPartClassOps(&kPartClassOps);
        clearShownMessages();
        // A curve and an axis with a rectangle each, both in the whole chart.
        addRect(0, 0, 1000, 1000);
        addRect(2000, 0, 3000, 1000);
        curve = addPart(10022, 3, 0x400, "Courbe \x82t\x82", {1});
        axis = addPart(30001, 4, 0x80, nullptr, {2});
        whole = addPart(chartpartid::wholeChart, 0, 0x02, nullptr, {3, 4});
    }
    void TearDown() override {
        setChartPartOps(nullptr);
        setChartPartClassOps(nullptr);
        EditingTest::TearDown();
    }
    int32_t addPart(int16_t id, int16_t kind, int32_t flags, const char* name, std::initializer_list<int32_t> members) {
        const ChartPartParams p{kKey, flags, id, kind, -1, name};
        auto* g = reinterpret_cast<GroupElement*>(createElement(elementtype::chartPart, d, &p));
        EXPECT_NE(g, nullptr);
        g->link = g->ownGroupNumber;
        for (int32_t position : members) at(position)->groupNumber = g->ownGroupNumber;
        computeElementBounds(d, &g->header);
        return count();
    }
    const ChartPartElement* partAt(int32_t position) { return asChartPart(at(position)); }
    int32_t curve = 0, axis = 0, whole = 0;
};

TEST_F(ChartUngroupTest, OpeningTheWholeChartIsUndoneAndRedoneLikeAGroup) {
    deselectAll(d);
    select(at(whole));
    const auto grouped = snapshot();
    ASSERT_EQ(ungroupSelection(d), 1);
    EXPECT_TRUE(shownMessages().empty()) << "the chart stays a chart: nothing to ask";
    ASSERT_EQ(count(), 4);
    const auto opened = snapshot();
    for (int32_t position : {curve, axis}) {
        ASSERT_NE(partAt(position), nullptr) << position;
        EXPECT_EQ(at(position)->groupNumber, 0) << position;
        EXPECT_EQ(at(position)->flags, elementflag::selected) << position;
    }
    EXPECT_EQ(partCalls.flagged, std::vector<int32_t>{-0x02}) << "part 20000 no longer exists as an element";
    ASSERT_EQ(countUndoSteps(frame), 1);

    undoStep(frame);
    EXPECT_EQ(snapshot(), grouped);
    ASSERT_NE(partAt(whole), nullptr);
    EXPECT_EQ(partAt(whole)->partId, chartpartid::wholeChart);
    EXPECT_EQ(partCalls.flagged, (std::vector<int32_t>{-0x02, 0x02}));
    redoStep(frame);
    EXPECT_EQ(snapshot(), opened);
    EXPECT_EQ(partCalls.flagged, (std::vector<int32_t>{-0x02, 0x02, -0x02}));
    EXPECT_TRUE(partCalls.freed.empty());
}

TEST_F(ChartUngroupTest, UngroupingAPartDissolvesTheChartAndClearsTheUndoList) {
    // The chart's container opened first (undoable), then the curve part.
    deselectAll(d);
    select(at(whole));
    ASSERT_EQ(ungroupSelection(d), 1);
    ASSERT_EQ(countUndoSteps(frame), 1);
    // curve and axis are now at 3 and 4, top level.
    ASSERT_NE(partAt(3), nullptr);
    ASSERT_EQ(partAt(3)->partId, 10022);

    // Declining the question changes nothing.
    deselectAll(d);
    select(at(3));
    const auto before = snapshot();
    setMessageAnswer(1);
    EXPECT_EQ(ungroupSelection(d), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::dissolveChartAsk});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(countUndoSteps(frame), 1);

    clearShownMessages();
    setMessageAnswer(0);
    ASSERT_EQ(ungroupSelection(d), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::dissolveChartAsk});
    ASSERT_EQ(count(), 3);
    // The curve's rectangle is free and selected; the axis part is a plain
    // group that still holds its rectangle.
    EXPECT_EQ(at(1)->groupNumber, 0);
    EXPECT_EQ(at(1)->flags, elementflag::selected);
    GraphElement* former = at(3);
    ASSERT_EQ(former->type, elementtype::group);
    EXPECT_EQ(asChartPart(former), nullptr);
    EXPECT_EQ(at(2)->groupNumber, reinterpret_cast<GroupElement*>(former)->ownGroupNumber);
    EXPECT_EQ(getGroupElement(d->elements, reinterpret_cast<GroupElement*>(former)->ownGroupNumber), former);
    // Nothing to undo: the chart is gone for good.
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    EXPECT_EQ(partCalls.freed, std::vector<int32_t>{kKey});
}

TEST_F(ChartUngroupTest, ANamedPartKeepsItsNameAsAPlainGroup) {
    deselectAll(d);
    select(at(whole));
    ASSERT_EQ(ungroupSelection(d), 1);
    deselectAll(d);
    select(at(4)); // the axis part
    setMessageAnswer(0);
    ASSERT_EQ(ungroupSelection(d), 1);
    ASSERT_EQ(count(), 3);
    GraphElement* former = at(3);
    ASSERT_EQ(former->type, elementtype::group);
    EXPECT_STREQ(groupName(reinterpret_cast<GroupElement*>(former)), "Courbe \x82t\x82");
    EXPECT_EQ(former->nameLength, 10);
}

} // namespace
