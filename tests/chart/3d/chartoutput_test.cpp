// A computed chart inserted into a graph document through the real emission:
// every element lands in its chart part, each part encloses its members, the
// output takes the position and the group it is given, and a refused element
// leaves the document's list as it was.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "chart/3d/chartemission.h"
#include "chart/model/chart.h"
#include "chart/model/chartkey.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "computed_chart.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/messagebox_double.h"

namespace chartoutput_test {

namespace {

// Only the output hook is filled; the language leaves the other members of this table at their
// defaults.
constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

// Edges are inclusive, so a rectangle encloses itself. An outer {0,0,10,10} takes an inner
// {4,4,6,6}, since 4 + 6 <= 10, but not {4,4,7,6}.
bool encloses(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

class ChartOutputTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setGraphServiceOps(&kEmittingServices);
        // Empties the message log, so that a count of zero at the end of a test speaks for that
        // test alone.
        clearShownMessages();
    }

    // The chart parts among positions first..last by their own group number.
    std::map<int16_t, GraphElement*> partsIn(int32_t first, int32_t last) {
        // Keyed by the part's own number because members name their part by that number in
        // groupNumber; one lookup then leads from a member to its part.
        std::map<int16_t, GraphElement*> parts;
        // Positions start at 1 and both ends are included; first greater than last gives an empty
        // map.
        for (int32_t i = first; i <= last; ++i)
            if (at(i)->type == elementtype::chartPart)
                parts[reinterpret_cast<GroupElement*>(at(i))->ownGroupNumber] = at(i);
        return parts;
    }

    // Every element of first..last lies in a chart part of the chart (or is
    // a part at the top of the output, in `outerGroup`); every part's bounds
    // enclose its members; no part id twice.
    void expectChartParts(int32_t first, int32_t last, int32_t key, int16_t outerGroup) {
        const std::map<int16_t, GraphElement*> parts = partsIn(first, last);
        // A fatal check in this helper ends the helper only; the calling test goes on with its
        // next line.
        ASSERT_FALSE(parts.empty());
        std::set<int16_t> ids;
        // Counts direct members only. A part nested in another part counts as one member of the
        // outer one.
        std::map<int16_t, int32_t> members;
        for (const auto& [number, e] : parts) {
            const ChartPartElement* part = asChartPart(e);
            EXPECT_EQ(part->chartKey, key);
            EXPECT_TRUE(ids.insert(part->partId).second) << "part " << part->partId << " twice";
            // The number has to lead back through the document's list to this very element, and
            // the part's link has to hold the same number.
            EXPECT_EQ(getGroupElement(d->elements, number), e) << "registered";
            EXPECT_EQ(part->group.link, number) << "relinked";
        }
        for (int32_t i = first; i <= last; ++i) {
            GraphElement* e = at(i);
            // Only a chart part may sit directly in outerGroup. Any other element there falls
            // through to the lookup, which fails as long as outerGroup is not one of the parts
            // found. Nested parts are not skipped and are checked like other members.
            if (e->groupNumber == outerGroup && e->type == elementtype::chartPart) continue;
            const auto part = parts.find(e->groupNumber);
            ASSERT_NE(part, parts.end()) << "element " << i << " (type " << int(e->type) << ") in group "
                                         << e->groupNumber << " outside the chart's parts";
            ++members[e->groupNumber];
            // Nested parts pass through this check too, so enclosure holds from the innermost
            // element up to the top part.
            EXPECT_TRUE(encloses(part->second->bounds, e->bounds))
                << "part " << asChartPart(part->second)->partId << " does not enclose element " << i;
        }
        // Indexing the map creates a zero for a part that no element named, and that zero fails
        // the check.
        for (const auto& [number, e] : parts)
            EXPECT_GT(members[number], 0) << "part " << asChartPart(e)->partId << " without members";
    }
};

TEST_F(ChartOutputTest, EveryElementLandsInItsPartAtTheGivenPosition) {
    // The two rectangles lie far out on opposite sides, so bounds.x alone tells later which of
    // them stands at a position.
    RectElement* before = addRect(-90000, -90000, -80000, -80000);
    RectElement* after = addRect(80000, 80000, 90000, 90000);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ComputedChart fixture("diagram-both-y", frame);
    ASSERT_TRUE(fixture.computed());
    Chart* chart = fixture.chart();
    const int32_t primitives = countRecords(chart->primitives, 0);
    ASSERT_GT(primitives, 10);

    // Position 2 lies between the two rectangles and group 0 means no group. The output then fills
    // 2 to n - 1 and the second rectangle moves to n.
    ASSERT_EQ(insertChartOutput(frame, chart, 2, 0), 1);
    const int32_t n = count();
    ASSERT_GT(n, 2 + 10);
    EXPECT_EQ(at(1)->bounds.x, -90000) << "the element before the position stays first";
    EXPECT_EQ(at(n)->bounds.x, 80000) << "the element at the position follows the output";
    EXPECT_EQ(at(1)->groupNumber, 0);
    EXPECT_EQ(at(n)->groupNumber, 0);
    expectChartParts(2, n - 1, chartKey(chart), 0);
    // The title and the whole chart are parts of their own.
    std::set<int16_t> ids;
    for (const auto& [number, e] : partsIn(2, n - 1)) ids.insert(asChartPart(e)->partId);
    EXPECT_TRUE(ids.count(chartpartid::firstTitle)) << "title 1";
    EXPECT_EQ(shownMessages().size(), 0u);
}

TEST_F(ChartOutputTest, OutputIntoAGroupBecomesItsMember) {
    RectElement* a = addRect(-90000, -90000, -80000, -80000);
    RectElement* b = addRect(-70000, -70000, -60000, -60000);
    GroupElement* group = groupTwo(&a->header, &b->header);
    ASSERT_NE(group, nullptr);
    const int16_t number = group->ownGroupNumber;
    // Taken after the grouping, so that nothing the grouping put in the list is counted as chart
    // output.
    const int32_t before = count();
    ComputedChart fixture("diagram-both-y", frame);
    ASSERT_TRUE(fixture.computed());
    Chart* chart = fixture.chart();

    // Position -1 appends: the output is expected from before + 1 to the end of the list.
    ASSERT_EQ(insertChartOutput(frame, chart, -1, number), 1);
    const int32_t n = count();
    ASSERT_GT(n, before);
    expectChartParts(before + 1, n, chartKey(chart), number);
    auto* outer = static_cast<GraphElement*>(getGroupElement(d->elements, number));
    ASSERT_NE(outer, nullptr);
    int32_t topParts = 0;
    for (int32_t i = before + 1; i <= n; ++i) {
        // Elements deeper in the chart carry the number of their own part, so only the chart's top
        // parts get past this line.
        if (at(i)->groupNumber != number) continue;
        ++topParts;
        EXPECT_EQ(at(i)->type, elementtype::chartPart);
        EXPECT_TRUE(encloses(outer->bounds, at(i)->bounds)) << "the group grew over the chart";
    }
    EXPECT_GT(topParts, 0);
    EXPECT_EQ(chartOuterGroupNumber(d, chartKey(chart)), number) << "the user's group around the chart";
}

TEST_F(ChartOutputTest, TheChartsPartsAreFoundBoundedAndReplacedInPlace) {
    addRect(-90000, -90000, -80000, -80000);
    addRect(80000, 80000, 90000, 90000);
    ComputedChart fixture("diagram-both-y", frame);
    ASSERT_TRUE(fixture.computed());
    Chart* chart = fixture.chart();
    const int32_t key = chartKey(chart);
    ASSERT_EQ(insertChartOutput(frame, chart, 2, 0), 1);
    const int32_t n = count();
    const int32_t output = n - 2;

    GraphElement* title = findChartPart(d, key, chartpartid::firstTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(asChartPart(title)->partId, chartpartid::firstTitle);
    // This lookup and the next each get one half of the pair wrong, first the key and then the
    // part id; both halves must match.
    EXPECT_EQ(findChartPart(d, key + 1, chartpartid::firstTitle), nullptr) << "another chart's key";
    EXPECT_EQ(findChartPart(d, key, 12345), nullptr);
    EXPECT_EQ(chartOuterGroupNumber(d, key), 0);
    Rect bounds{};
    unionChartPartBounds(d, key, &bounds);
    for (int32_t i = 2; i < n; ++i)
        EXPECT_TRUE(encloses(bounds, at(i)->bounds)) << "element " << i << " outside the chart's bounds";
    // The union covers the chart's parts alone; a neighbour in the same document stays outside it.
    EXPECT_FALSE(encloses(bounds, at(1)->bounds));

    // The recalculation takes the parts out and puts the new ones where they were.
    d->modified = 0;
    // The result is the position the output started at, which is the position the new output is
    // given further down. With no parts left the result is 0.
    EXPECT_EQ(removeChartParts(d, key), 2);
    ASSERT_EQ(count(), 2) << "every part and every member went";
    EXPECT_EQ(at(1)->bounds.x, -90000);
    EXPECT_EQ(at(2)->bounds.x, 80000);
    EXPECT_EQ(d->modified, 1);
    EXPECT_EQ(findChartPart(d, key, chartpartid::firstTitle), nullptr);
    // The rectangle still holds the earlier union, so a width of 0 shows that the call resets it
    // when the chart has no parts.
    unionChartPartBounds(d, key, &bounds);
    EXPECT_EQ(bounds.w, 0);
    EXPECT_EQ(removeChartParts(d, key), 0) << "nothing left to remove";

    // The output was used up by the insertion; the computation makes it anew.
    ComputedChart again("diagram-both-y", frame);
    ASSERT_TRUE(again.computed());
    ASSERT_EQ(insertChartOutput(frame, again.chart(), 2, 0), 1);
    EXPECT_EQ(count(), n) << "the same output again, not doubled";
    EXPECT_EQ(at(count())->bounds.x, 80000) << "back at its place in the stacking order";
    expectChartParts(2, count() - 1, chartKey(again.chart()), 0);
    EXPECT_EQ(count() - 2, output);
}

// A create operation that refuses the k-th element it is asked for.
// Global: the class rows the refusing rows stand in for, by type.
const ElementClass* refusedRows[kElementClassRows];
// Counts down to the refusal: with 5, four creates pass and the fifth returns null. Further
// creates would take it below zero and pass again, so a final value of 0 proves that none
// followed.
int32_t createsLeft = 0;

GraphElement* createUntilRefused(GraphDocument* document, const void* params, uint8_t type) {
    if (--createsLeft == 0) return nullptr;
    return refusedRows[type]->create(document, params);
}
// The create signature carries no element type, so each instantiation supplies its own and the
// shared function can find the row it replaced.
template <uint8_t kType>
GraphElement* createOrRefuse(GraphDocument* document, const void* params) {
    return createUntilRefused(document, params, kType);
}

TEST_F(ChartOutputTest, ARefusedElementEndsTheEmissionAndTheListStaysAsItWas) {
    addRect(-90000, -90000, -80000, -80000);
    addRect(80000, 80000, 90000, 90000);
    RecordList* own = d->elements;
    const int32_t before = count();
    ComputedChart fixture("diagram-both-y", frame);
    ASSERT_TRUE(fixture.computed());
    Chart* chart = fixture.chart();

    // Static, because the class table is handed the addresses of these rows.
    static ElementClass rows[5];
    const uint8_t types[5] = {elementtype::line, elementtype::openPolyline, elementtype::polyline,
                              elementtype::rectangle, elementtype::text};
    // Must keep the order of types: the loop pairs the two arrays by index.
    GraphElement* (*const creates[5])(GraphDocument*, const void*) = {
        createOrRefuse<elementtype::line>, createOrRefuse<elementtype::openPolyline>,
        createOrRefuse<elementtype::polyline>, createOrRefuse<elementtype::rectangle>,
        createOrRefuse<elementtype::text>};
    for (int i = 0; i < 5; ++i) {
        refusedRows[types[i]] = getElementClass(types[i]);
        rows[i] = *refusedRows[types[i]];
        rows[i].create = creates[i];
        installElementClass(types[i], &rows[i]);
    }
    // Only creates through the five replaced rows count; the chart part row is left as it is.
    createsLeft = 5; // the fifth element of the output is refused
    EXPECT_EQ(insertChartOutput(frame, chart, -1, 0), 0);
    EXPECT_EQ(createsLeft, 0) << "the emission stopped at the refused element";
    // Restored before the fatal check below, which could otherwise leave the test with the
    // refusing rows still installed.
    for (int i = 0; i < 5; ++i) installElementClass(types[i], refusedRows[types[i]]);

    // Compares the list pointer itself, not just the contents: the document must hold the same
    // list object as before the insertion.
    EXPECT_EQ(d->elements, own) << "the window has its own list back";
    ASSERT_EQ(count(), before);
    EXPECT_EQ(at(1)->bounds.x, -90000);
    EXPECT_EQ(at(2)->bounds.x, 80000);
    EXPECT_EQ(countGroups(d->elements), 0) << "no part of the chart entered the document";
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u) << "the chart knows its output failed";
}

} // namespace

} // namespace chartoutput_test
