// The recalculation jobs: charts recomputed in list order, failures, the
// errors reported after the list, the part elements replaced and the area
// repainted. The computation and the part elements are those of the world
// (recalc_world.h): the recorder's here, the program's in the chart_3d
// tests, which build this file again.
#include <gtest/gtest.h>

#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"
#include "tests/chart/model/recalc_world.h"
#include "tests/support/messagebox_double.h"

namespace {

// Not empty, so a chart placed here has an old area that can be repainted.
constexpr Rect kOldBounds{0, 0, 1000, 1000};

std::vector<std::string> args(const ShownMessage& m) { return m.args; }

// A is computed with the layout bit set and still gets parts. B fails and ends the list, so C is
// not computed. The reports then walk the whole list in order: A gives the depth message, B the
// overflow, and C the memory message from its old error bit.
TEST(RecalcJob, ListStopsAtTheFirstFailureAndReportsEveryChart) {
    RecalcWorld world;
    Chart* a = world.newChart(1, 2, "A");
    Chart* b = world.newChart(1, 2, "B");
    Chart* c = world.newChart(1, 2, "C");
    for (Chart* chart : {a, b, c}) world.placeChart(chart, kOldBounds);
    world.script(a, {.layoutWord = 0x01});
    world.script(b, {.diagramFails = true, .errorBits = chartstate::overflow});
    c->stateFlags |= chartstate::error; // left by an earlier computation

    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (Chart* chart : {a, b, c}) appendArrayItem(&list, &chart);
    // The list is passed in place of a single chart and stays the caller's: the test frees it
    // afterwards.
    updateCharts(world.window(), nullptr, &list, nullptr, 1);
    freeArray(&list);

    EXPECT_EQ(world.computed(), (std::vector<std::string>{"A", "B"}));
    const std::vector<StringId> expected{ids::analysis::tooManyDepthPoints, ids::analysis::coordinateOverflow,
                                         ids::graph::outOfMemory};
    EXPECT_EQ(shownMessageIds(), expected);
    ASSERT_EQ(shownMessages().size(), 3u);
    EXPECT_EQ(args(shownMessages()[0]), std::vector<std::string>{"2048"});
    EXPECT_EQ(shownMessages()[0].beep, 1);
    // The bit is cleared once reported, so the next computation does not repeat the message.
    EXPECT_EQ(a->layoutWord & 0x01, 0);
    // A has new parts, B lost its old ones, C was not touched.
    EXPECT_TRUE(world.hasElements(a));
    // Old parts are taken away even though no new ones could be built.
    EXPECT_FALSE(world.hasElements(b));
    EXPECT_TRUE(world.hasElements(c));
}

// In these rows the diagram step itself returns success, so the bits alone decide. Overflow and
// lack of memory count as failures and cost the chart its parts; too many points brings a message
// but leaves the chart drawn.
TEST(RecalcJob, EachErrorGivesItsMessage) {
    struct Case {
        const char* name;
        uint32_t errorBits;
        int16_t layoutWord;
        StringId id;
        int result;
    };
    const Case cases[] = {
        {"coordinate overflow", chartstate::overflow, 0, ids::analysis::coordinateOverflow, 0},
        {"lack of memory", chartstate::error, 0, ids::graph::outOfMemory, 0},
        {"too many 3-D points", 0, 0x01, ids::analysis::tooManyDepthPoints, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row starts with no messages and an empty document.
        RecalcWorld world;
        Chart* chart = world.newChart(2, 5, "X");
        world.placeChart(chart, kOldBounds);
        world.script(chart, {.errorBits = c.errorBits, .layoutWord = c.layoutWord});
        updateCharts(world.window(), chart, nullptr, nullptr, 1);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.id});
        EXPECT_EQ(world.hasElements(chart), c.result == 1);
    }
}

// The new chart is not in the document, so nobody else owns it and the job releases it when its
// columns are refused. Its entry must leave the list before the reports, which read every chart
// that remains.
TEST(RecalcJob, NewChartFailingTheColumnCheckIsReleasedAndNeverTouchedAgain) {
    RecalcWorld world;
    Chart* fresh = world.newChart(1, 2, "new");
    Chart* placed = world.newChart(1, 2, "placed");
    world.placeChart(placed, kOldBounds);
    world.script(fresh, {.columnsFail = true});
    // An old error bit makes this chart speak up, which proves that the reports still run after
    // the list has stopped.
    placed->stateFlags |= chartstate::error;

    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (Chart* chart : {fresh, placed}) appendArrayItem(&list, &chart);
    updateCharts(world.window(), nullptr, &list, nullptr, 1);
    freeArray(&list);
    // The job has already released the chart. Without this the world's destructor would destroy it
    // a second time.
    world.forget(fresh);

    // Without the address sanitizer isReleased returns false for every block, so the check would
    // fail in an ordinary build.
    if (canTellReleased()) {
        EXPECT_TRUE(isReleased(fresh));
    }
    // The column check comes before the computation, so even the chart that failed is not recorded
    // as computed.
    EXPECT_TRUE(world.computed().empty());
    // The list stopped, and only the chart that is left reports.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
    EXPECT_TRUE(world.hasElements(placed));
}

// Unlike a new chart, a placed one belongs to the document. It loses its parts when the check
// fails but keeps its record and its data, so that it can be computed again later.
TEST(RecalcJob, ExistingChartFailingTheColumnCheckStaysWithoutParts) {
    RecalcWorld world;
    Chart* chart = world.newChart(1, 2, "placed");
    world.placeChart(chart, kOldBounds);
    world.script(chart, {.columnsFail = true});
    const int32_t rows = chart->dataStore.rows;
    // Taken beforehand, because removing the parts empties the bounds. The next check makes sure
    // there is a real width to compare with.
    const Rect drawn = world.boundsOf(chart);
    ASSERT_GT(drawn.w, 0);
    updateCharts(world.window(), chart, nullptr, nullptr, 1);
    EXPECT_FALSE(isReleased(chart));
    EXPECT_FALSE(world.hasElements(chart));
    EXPECT_EQ(chart->dataStore.rows, rows);
    // The old drawing's area is repainted.
    ASSERT_EQ(world.repainted().size(), 1u);
    EXPECT_EQ(world.repainted()[0].w, drawn.w);
}

TEST(RecalcJob, ChartReleasedAfterItsFirstComputationLeavesTheList) {
    // The new chart fails in the computation itself; the charts after it
    // are still bounded and reported, the released one is never read again
    // (the world reads each chart it bounds).
    RecalcWorld world;
    Chart* placed = world.newChart(1, 2, "placed");
    Chart* fresh = world.newChart(1, 2, "new");
    Chart* after = world.newChart(1, 2, "after");
    world.placeChart(placed, kOldBounds);
    world.placeChart(after, kOldBounds);
    world.script(fresh, {.diagramFails = true});
    // Preset so that the chart behind the released one has something to report although it is not
    // computed.
    after->stateFlags |= chartstate::overflow;

    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (Chart* chart : {placed, fresh, after}) appendArrayItem(&list, &chart);
    updateCharts(world.window(), nullptr, &list, nullptr, 1);
    freeArray(&list);
    world.forget(fresh);

    if (canTellReleased()) {
        EXPECT_TRUE(isReleased(fresh));
    }
    // The failure of the second chart stops the computing, so the third does not appear.
    EXPECT_EQ(world.computed(), (std::vector<std::string>{"placed", "new"}));
    // The new chart failed without setting an error bit and is gone by then, so the single message
    // belongs to the last chart.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::coordinateOverflow});
}

// The message is chosen from the chart's own error bits, so the report has to come before the
// release. The scripted diagram step succeeds; the overflow bit alone makes the computation count
// as failed.
TEST(RecalcJob, NewChartWithComputationErrorsIsReportedThenReleased) {
    RecalcWorld world;
    Chart* fresh = world.newChart(1, 2, "new");
    world.script(fresh, {.errorBits = chartstate::overflow});
    updateCharts(world.window(), fresh, nullptr, nullptr, 1);
    world.forget(fresh);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::coordinateOverflow});
    if (canTellReleased()) {
        EXPECT_TRUE(isReleased(fresh));
    }
}

// A new chart whose output the document refuses is reported and released
// (it belongs to nobody); a placed chart stays with the document.
TEST(RecalcJob, ANewChartWhoseOutputIsRefusedIsReportedAndReleased) {
    RecalcWorld world;
    Chart* fresh = world.newChart(1, 2, "new");
    Chart* placed = world.newChart(1, 2, "placed");
    world.placeChart(placed, kOldBounds);
    // The computation succeeds for both charts and the building of the parts is refused, so this
    // failure comes later than those of the column check or the diagram.
    for (Chart* chart : {fresh, placed}) world.script(chart, {.buildFails = true});
    updateCharts(world.window(), fresh, nullptr, nullptr, 1);
    world.forget(fresh);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
    if (canTellReleased()) {
        EXPECT_TRUE(isReleased(fresh));
    }
    clearShownMessages();
    updateCharts(world.window(), placed, nullptr, nullptr, 1);
    EXPECT_FALSE(isReleased(placed));
    EXPECT_EQ(world.document()->charts.count, 1);
}

// A chart from a file is in the document's list but has no parts and no remembered state. It must
// not be taken for a new chart on those grounds: releasing it would leave a dangling pointer in
// the list. Both kinds of early failure are tried on the same chart.
TEST(RecalcJob, ChartReadFromAFileIsKeptLikeAComputedOne) {
    RecalcWorld world;
    Chart* read = world.newChart(1, 2, "read");
    world.addReadChart(read);
    for (const ChartScript& script : {ChartScript{.columnsFail = true}, ChartScript{.diagramFails = true}}) {
        world.script(read, script);
        updateCharts(world.window(), read, nullptr, nullptr, 1);
        EXPECT_FALSE(isReleased(read));
        ASSERT_EQ(world.document()->charts.count, 1);
        EXPECT_EQ(getArrayPtr(&world.document()->charts, 0), read);
        EXPECT_FALSE(world.hasElements(read));
    }
    // It computes once its data allows.
    world.script(read, {});
    updateCharts(world.window(), read, nullptr, nullptr, 1);
    EXPECT_TRUE(world.hasElements(read));
}

// With the recorder, the old areas span 0,0 to 1010,1010. The new ones are 50,50 to 250,250 and
// -40,500 to -30,510. The union therefore starts at -40,0 and ends at 1010,1010, a width of 1050
// and a height of 1010. Leaving out the old or the new areas would give another rectangle.
TEST(RecalcJob, RepaintsTheUnionOfOldAndNewBounds) {
    RecalcWorld world;
    Chart* a = world.newChart(1, 2, "A");
    Chart* b = world.newChart(1, 2, "B");
    world.placeChart(a, Rect{0, 0, 100, 100});
    world.placeChart(b, Rect{1000, 1000, 10, 10});
    // The recorder draws them elsewhere afterwards; the real computation
    // where its layout puts them.
    world.script(a, {.newBounds = Rect{50, 50, 200, 200}});
    world.script(b, {.newBounds = Rect{-40, 500, 10, 10}});
    // The old bounds are joined before the job runs, since the job replaces them.
    Rect expected = world.boundsOf(a);
    unionRect(&expected, expected, world.boundsOf(b));

    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (Chart* chart : {a, b}) appendArrayItem(&list, &chart);
    updateCharts(world.window(), nullptr, &list, nullptr, 1);
    freeArray(&list);
    unionRect(&expected, expected, world.boundsOf(a));
    unionRect(&expected, expected, world.boundsOf(b));

    // The whole list gives one repaint, not one for each chart.
    ASSERT_EQ(world.repainted().size(), 1u);
    const Rect r = world.repainted()[0];
    EXPECT_EQ(r.x, expected.x);
    EXPECT_EQ(r.y, expected.y);
    EXPECT_EQ(r.x + r.w, expected.x + expected.w);
    EXPECT_EQ(r.y + r.h, expected.y + expected.h);
}

// The old parts sit at position 7 in group 3, and the new ones must be built with the same two
// values. The recorder reports group 0 once the parts are gone, so the job has to ask for the
// group before it removes them. The removal itself returns the position.
TEST(RecalcJob, NewPartsTakeThePlaceAndGroupOfTheOld) {
    RecalcWorld world;
    if (!world.isRecorder()) GTEST_SKIP() << "the part positions are set by the recorder";
    Chart* chart = world.newChart(1, 2, "A");
    world.placeChart(chart, kOldBounds);
    world.setPartPosition(chart, 7, 3);
    const RecalcWorld::Place before = world.placeOf(chart);
    EXPECT_EQ(before.position, 7);
    EXPECT_GT(before.group, 0);
    updateCharts(world.window(), chart, nullptr, nullptr, 1);
    ASSERT_EQ(world.built().size(), 1u);
    EXPECT_EQ(world.built()[0].position, before.position);
    EXPECT_EQ(world.built()[0].group, before.group);
}

// The completion record's call, as the test sees it.
struct CompletionCall {
    int calls = 0;
    intptr_t args[4] = {};
    size_t messagesBefore = 0;
    size_t computedBefore = 0;
};
CompletionCall completionCall;
// The callback receives four numbers and no world, so it finds the running test's world here. It
// must be set before the job starts.
RecalcWorld* completionWorld = nullptr;

void recordCompletion(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    ++completionCall.calls;
    completionCall.args[0] = a;
    completionCall.args[1] = b;
    completionCall.args[2] = c;
    completionCall.args[3] = d;
    completionCall.messagesBefore = shownMessages().size();
    completionCall.computedBefore = completionWorld->computed().size();
}

// At the call both charts have been computed and no message is out; B's error is reported
// afterwards, which makes one message in the end.
TEST(RecalcJob, CompletionRunsOnceAfterTheChartsAndBeforeTheReports) {
    RecalcWorld world;
    completionWorld = &world;
    completionCall = {};
    Chart* a = world.newChart(1, 2, "A");
    Chart* b = world.newChart(1, 2, "B");
    world.placeChart(a, kOldBounds);
    world.placeChart(b, kOldBounds);
    world.script(b, {.errorBits = chartstate::error});
    // The test does not free the record: it is allocated with allocMem and handed over to
    // updateCharts.
    auto* completion = static_cast<ChartCompletion*>(allocMem(sizeof(ChartCompletion)));
    *completion = {recordCompletion, {1, 2, 3, 4}};

    DynArray list;
    initArray(&list, sizeof(Chart*));
    for (Chart* chart : {a, b}) appendArrayItem(&list, &chart);
    updateCharts(world.window(), nullptr, &list, completion, 1);
    freeArray(&list);

    EXPECT_EQ(completionCall.calls, 1);
    EXPECT_EQ(completionCall.args[3], 4);
    EXPECT_EQ(completionCall.computedBefore, 2u);
    EXPECT_EQ(completionCall.messagesBefore, 0u);
    EXPECT_EQ(shownMessages().size(), 1u);
    completionWorld = nullptr;
}

// A successful run stores the kind, subtype and state it used beside the current ones. The next
// run compares with them to decide whether the options are kept or derived again.
TEST(RecalcJob, SuccessRemembersWhatTheChartWasComputedWith) {
    RecalcWorld world;
    if (!world.isRecorder()) GTEST_SKIP() << "the options derived for line charts of subtype 2 are the recorder's";
    Chart* chart = world.newChart(1, 2, "A");
    world.placeChart(chart, kOldBounds);
    chart->previousKindFlags = 0x12345; // derive the kind anew
    chart->stateFlags |= 0x2180180 | chartstate::refilledFromTemplate | chartstate::rolesFromAddedFile;
    updateCharts(world.window(), chart, nullptr, nullptr, 1);

    EXPECT_EQ(chart->version, 80);
    // Both groups of bits are requests for one run and have to be gone after it.
    EXPECT_EQ(chart->stateFlags & (0x2180180u | 0x4000200u), 0u);
    EXPECT_EQ(chart->previousKindFlags, chart->kindFlags);
    // Remembered before the template road's bits go.
    EXPECT_EQ(chart->previousStateFlags & ~0x4000200u, chart->stateFlags);
    EXPECT_EQ(chart->previousStateFlags & 0x4000200u, 0x4000200u);
    EXPECT_EQ(chart->previousSubtype, 2);
    EXPECT_EQ(chart->templateCurve.options2, 0x100601u);
    EXPECT_EQ(chart->slots[32].options2, chart->slots[32].options);
    EXPECT_EQ(chart->primitives, nullptr); // the output list lives for one computation

    // Without a change, the user's option bits survive the next computation;
    // a new subtype derives them again.
    chart->templateCurve.options |= 0x40;
    updateCharts(world.window(), chart, nullptr, nullptr, 1);
    EXPECT_EQ(chart->templateCurve.options, 0x100641u);
    chart->subtype = 3;
    updateCharts(world.window(), chart, nullptr, nullptr, 1);
    EXPECT_EQ(chart->templateCurve.options, 0x100209u);
}

TEST(RecalcJob, AnEarlierErrorDoesNotFailTheNextComputation) {
    RecalcWorld world;
    Chart* chart = world.newChart(1, 2, "A");
    world.placeChart(chart, kOldBounds);
    // Left in place, these bits would count as a failure of the new run, so they have to be
    // cleared before the computation.
    chart->stateFlags |= chartstate::error | chartstate::overflow;
    updateCharts(world.window(), chart, nullptr, nullptr, 1);
    EXPECT_TRUE(world.hasElements(chart));
    EXPECT_TRUE(shownMessages().empty());
}

// A message pumped during the computation asks for another recalculation
// of the document, and the document is marked as computing.
bool markedWhileComputing = false;
Chart* nestedChart = nullptr;
// Runs from inside the diagram step. It notes the mark first and then asks for a second chart, a
// call that has to return without computing.
void recalculateAgain(RecalcWorld* world, Chart*) {
    markedWhileComputing = isComputingCharts(world->document()) != 0;
    if (nestedChart) updateCharts(world->window(), nestedChart, nullptr, nullptr, 1);
}

TEST(RecalcJob, NoSecondRecalculationRunsInsideAComputation) {
    RecalcWorld world;
    Chart* a = world.newChart(1, 2, "A");
    Chart* b = world.newChart(1, 2, "B");
    world.placeChart(a, kOldBounds);
    world.placeChart(b, kOldBounds);
    nestedChart = b;
    world.duringComputation = recalculateAgain;
    updateCharts(world.window(), a, nullptr, nullptr, 1);
    nestedChart = nullptr;

    EXPECT_TRUE(markedWhileComputing);
    // B's request is dropped rather than saved up: when the outer call returns, only A has been
    // computed.
    EXPECT_EQ(world.computed(), std::vector<std::string>{"A"});
    // The mark must be lifted at the end, or the document would refuse every later recalculation,
    // such as the one for B below.
    EXPECT_FALSE(isComputingCharts(world.document()));
    // Afterwards the document computes again.
    world.duringComputation = nullptr;
    updateCharts(world.window(), b, nullptr, nullptr, 1);
    EXPECT_EQ(world.computed(), (std::vector<std::string>{"A", "B"}));
}

} // namespace
