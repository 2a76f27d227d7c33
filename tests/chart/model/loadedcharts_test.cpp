// Binding chart parts to their charts after a load, paste or duplicate:
// waiting keys, parts whose chart is missing, the charts' own keys, and the
// recalculation offered for an old chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/model/loadedcharts.h"
#include "chartparts_fixture.h"
#include "graph/editor/graphcommandops.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace {

// The chart commands that reached the graph window.
std::vector<int16_t> commandsRun;
// Takes the place of the real command runner and ignores the window. Its 1 answers the caller,
// while the tests judge by the numbers collected in commandsRun.
int32_t recordChartCommand(QplWindow*, int16_t command) {
    commandsRun.push_back(command);
    return 1;
}
constexpr GraphCommandOps kRecordingCommands{.runChartCommand = recordChartCommand};

class LoadedChartsTest : public ChartPartsTest {
protected:
    // The base fixture is set up first. The recorder and the empty lists follow, so a test counts
    // just its own commands and messages.
    void SetUp() override {
        ChartPartsTest::SetUp();
        commandsRun.clear();
        setGraphCommandOps(&kRecordingCommands);
        installMessageRecorder();
        clearShownMessages();
    }
    void TearDown() override {
        // The table is installed globally, so it is taken out before the base fixture ends;
        // otherwise a later test could still reach this recorder.
        setGraphCommandOps(nullptr);
        ChartPartsTest::TearDown();
    }
    // A chart as read from a file: waiting under -n.
    Chart* readChart(int32_t n) {
        Chart* chart = addChart();
        // The negative value must be in place before addPart is called, since a part waits under
        // the key its chart holds at that moment.
        chart->headerValue = -n;
        return chart;
    }
    int32_t keyOf(GraphElement* e) { return asChartPart(e)->chartKey; }
};

// One chart with a key of its own stands beside two that wait under -1 and -2. Binding must give
// the two waiting charts fresh positive keys, different from each other and from the placed
// chart's key, and carry them into the three parts. A part left under a negative key, or two
// charts sharing one key, would show here.
TEST_F(LoadedChartsTest, WaitingPartsFindTheirChartsWhichTakeKeysOfTheirOwn) {
    Chart* placed = addChart();
    GraphElement* placedPart = addPart(placed, 20000, {0, 0, 10, 10});
    // Read before binding, so that a changed key would be noticed afterwards.
    const int32_t placedKey = placed->headerValue;
    Chart* one = readChart(1);
    Chart* two = readChart(2);
    GraphElement* a = addPart(one, 20000, {100, 0, 10, 10});
    GraphElement* b = addPart(two, 10022, {200, 0, 10, 10}, 3);
    GraphElement* c = addPart(two, 20001, {300, 0, 10, 10});

    EXPECT_EQ(bindLoadedCharts(d, 0), 1);
    EXPECT_EQ(placed->headerValue, placedKey) << "a bound chart keeps its key";
    EXPECT_EQ(keyOf(placedPart), placedKey);
    EXPECT_GT(one->headerValue, 0);
    EXPECT_GT(two->headerValue, 0);
    EXPECT_NE(one->headerValue, two->headerValue);
    EXPECT_NE(one->headerValue, placedKey);
    EXPECT_EQ(keyOf(a), one->headerValue);
    EXPECT_EQ(keyOf(b), two->headerValue);
    EXPECT_EQ(keyOf(c), two->headerValue);
    for (GraphElement* e : {a, b, c}) EXPECT_EQ(e->type, elementtype::chartPart);
}

TEST_F(LoadedChartsTest, PartsOfAChartThatFailedToLoadBecomePlainGroupsWithTheirMembers) {
    Chart* one = readChart(1);
    GraphElement* kept = addPart(one, 20000, {0, 0, 10, 10});
    // Chart -2's record could not be read: its parts wait in vain, as do
    // parts under key 0.
    Chart ghost{};
    // The ghost lends its key to addPart but is not entered in the document, which is why one
    // chart is counted at the end.
    ghost.headerValue = -2;
    GraphElement* orphan = addPart(&ghost, 20000, {100, 100, 50, 50}, 0, 0, "Diagramm \x94");
    GraphElement* orphanCurve = addPart(&ghost, 10022, {120, 120, 5, 5}, 3);
    ghost.headerValue = 0;
    GraphElement* zero = addPart(&ghost, 20001, {300, 300, 5, 5});
    // Counted after the last part is added: turning parts into groups must change their type
    // without adding or removing records.
    const int32_t before = count();
    const int16_t own = reinterpret_cast<GroupElement*>(orphan)->ownGroupNumber;

    EXPECT_EQ(bindLoadedCharts(d, 0), 1);
    EXPECT_EQ(kept->type, elementtype::chartPart);
    for (GraphElement* e : {orphan, orphanCurve, zero}) EXPECT_EQ(e->type, elementtype::group);
    EXPECT_EQ(count(), before);
    // The group keeps its name, number and members.
    char name[256] = {};
    ASSERT_EQ(getElementProperty(orphan, propertycode::name, name), 1);
    EXPECT_STREQ(name, "Diagramm \x94");
    EXPECT_EQ(reinterpret_cast<GroupElement*>(orphan)->ownGroupNumber, own);
    // A group's member stands just before it in the element list and names the group by number, so
    // the number must survive the change of type.
    EXPECT_EQ(at(findRecordIndex(d->elements, orphan) - 1)->groupNumber, own) << "its rectangle";
    EXPECT_EQ(d->charts.count, 1);
}

TEST_F(LoadedChartsTest, WholeChartPartOfAChartBeforeVersion22SetsItsElementFlag) {
    // Versions 21 and 22 lie on the two sides of the limit. The number also serves as the waiting
    // key, -21 and then -22, so the second chart does not clash with the first, which stays in the
    // document.
    for (int16_t version : {21, 22}) {
        SCOPED_TRACE(version);
        Chart* chart = readChart(version);
        chart->version = version;
        // Cleared so that bit 0x02 can come from the binding alone.
        chart->groupSwitches = 0;
        addPart(chart, 20000, {0, 0, 10, 10});
        bindLoadedCharts(d, 0);
        EXPECT_EQ(chart->groupSwitches & 0x02, version < 22 ? 0x02 : 0);
    }
}

// Each row changes one condition around version 47. Answer 0 agrees and 1 declines. In the row
// with owner tag 9 no question appears and the chart is recalculated although the prepared answer
// is 1, so the answer was not consulted there.
TEST_F(LoadedChartsTest, AnOldOnlyChartIsRecalculatedAfterTheUsersConsent) {
    const struct {
        const char* name;
        int16_t version;
        int16_t askOld;
        int32_t ownerTag;
        int16_t answer;
        bool asked;
        bool recalculated;
    } cases[] = {
        {"version 47, the user agrees", 47, 1, 0, 0, true, true},
        {"version 47, the user declines", 47, 1, 0, 1, true, false},
        {"version 47 in a session's window", 47, 1, 9, 1, false, true},
        {"version 48", 48, 1, 0, 0, false, false},
        {"version 47 without askOld", 47, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The offer is made for an only chart, so the chart of the row before has to go first.
        releaseCharts();
        commandsRun.clear();
        clearShownMessages();
        Chart* chart = readChart(1);
        chart->version = c.version;
        addPart(chart, 20000, {0, 0, 10, 10});
        frame->ownerTag = c.ownerTag;
        setMessageAnswer(c.answer);
        EXPECT_EQ(bindLoadedCharts(d, c.askOld), 1);
        // Pending messages are run before anything is checked, so a question or command that was
        // posted rather than carried out at once is counted too.
        win::test::processPending();
        // Tag and answer are put back before the checks, because a failing ASSERT_EQ leaves the
        // test at once.
        frame->ownerTag = 0;
        setMessageAnswer(0);
        if (c.asked) {
            ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::oldChartRecalculate});
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{std::to_string(c.version)});
        } else {
            EXPECT_TRUE(shownMessages().empty());
        }
        // Agreement must send command 137 exactly once; in the other rows the list stays empty.
        EXPECT_EQ(commandsRun, c.recalculated ? std::vector<int16_t>{137} : std::vector<int16_t>{});
    }
}

// Version 30 is older than the 47 that brings the offer for a single chart, so the second chart is
// what holds it back. Both messages and commands are checked, since a recalculation without a
// question would be wrong too.
TEST_F(LoadedChartsTest, TwoChartsAreNeverOffered) {
    for (int32_t n : {1, 2}) {
        Chart* chart = readChart(n);
        chart->version = 30;
        addPart(chart, 20000, {0, 0, 10, 10});
    }
    bindLoadedCharts(d, 1);
    win::test::processPending();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(commandsRun.empty());
}

} // namespace
