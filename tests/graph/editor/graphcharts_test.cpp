// The charts of a graph document: chart output turned into elements by a
// stand-in converter (positions, groups, selection, failures), the chart
// list and the undo step of an added chart.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphcharts.h"
#include "graph/model/elementclass.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphwindow_fixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

namespace graphcharts_test {

namespace {

// An element that owns a block and can be told to refuse its copy.
struct BlockElement {
    // The header has to stay the first member: the callbacks get a GraphElement* and cast it
    // straight to BlockElement*.
    GraphElement header;
    int32_t value;
    int32_t refuseCopy;
    char* block;
};

// Gives a copied element a block of its own. The record in e still holds the source's pointer, so
// the pointer is replaced without releasing the old block. With bit 0x01 set, or with no block, e
// comes back unchanged and keeps the pointer it has. A null result means failure, either forced by
// refuseCopy or because the allocation failed, and b->block is then left untouched.
GraphElement* copyBlock(GraphDocument*, GraphElement* e, int16_t flags) {
    auto* b = reinterpret_cast<BlockElement*>(e);
    if (b->refuseCopy) return nullptr;
    if ((flags & 0x01) || !b->block) return e;
    const size_t n = std::strlen(b->block) + 1;
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(n)));
    if (!copy) return nullptr;
    std::memcpy(copy, b->block, n);
    b->block = copy;
    return e;
}
// Clears the pointer after releasing the block, so the record keeps no stale address. Without a
// document the block is still released, but no record is marked as deleted.
int destroyBlock(GraphDocument* d, GraphElement* e) {
    auto* b = reinterpret_cast<BlockElement*>(e);
    freeMem(b->block);
    b->block = nullptr;
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}
const ElementClass kBlockClass{.destroy = destroyBlock, .copyOwnedData = copyBlock};

// A group: its bounds are the union of its members'.
int destroyGroup(GraphDocument* d, GraphElement* e) {
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}
// Scans the whole list for direct members, meaning live records whose groupNumber equals this
// group's ownGroupNumber. A nested group counts through its stored bounds, so an inner group has
// to be computed before the one around it. A group without members gets an all-zero box.
GraphElement* groupBounds(GraphDocument* d, GraphElement* e) {
    const int16_t own = reinterpret_cast<GroupElement*>(e)->ownGroupNumber;
    bool any = false;
    Rect all{};
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* m = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!m || isRecordDeleted(m) || m->groupNumber != own) continue;
        const Rect& b = m->bounds;
        if (!any) {
            all = b;
            any = true;
            continue;
        }
        // Both far edges are taken before x and y move, because the old all.x and all.y are needed
        // for them. For {-5000, -4000, 2000, 1000} and {1000, 2000, 3000, 3000}, x2 is max(-3000,
        // 4000) = 4000 and y2 is max(-3000, 5000) = 5000, which gives a width and height of 9000.
        const int32_t x2 = std::max(all.x + all.w, b.x + b.w), y2 = std::max(all.y + all.h, b.y + b.h);
        all.x = std::min(all.x, b.x);
        all.y = std::min(all.y, b.y);
        all.w = x2 - all.x;
        all.h = y2 - all.y;
    }
    e->bounds = all;
    return e;
}
const ElementClass kGroupClass{.destroy = destroyGroup, .computeBounds = groupBounds};

// The chart record is the chart code's; here a stand-in with its new-chart
// flag.
struct FakeChart {
    int32_t isNew;
};
// The tests hand the editor this pointer as an opaque handle. Code here that reads the chart, such
// as takeNewFlag, casts it back to FakeChart first.
Chart* asChart(FakeChart* c) { return reinterpret_cast<Chart*>(c); }

// What the stand-in converter puts out, and what the chart services saw.
struct Output {
    std::vector<Rect> bounds;
    std::vector<uint8_t> flags;
    // The default 0 matches no element, since convertOutput compares it with i + 1.
    int32_t refuseAt = 0; // 1-based element whose copy fails
    bool fail = false;
};
Output output;
std::vector<std::string> calls;

// Appends one element per box in output.bounds to the list of the document it is given. The
// failure switch is looked at only after an element is complete, so a failing run leaves exactly
// one finished element behind for the caller to dispose of. With no boxes it answers 1 even when
// fail is set.
int16_t convertOutput(GraphDocument* d, Chart*) {
    for (size_t i = 0; i < output.bounds.size(); ++i) {
        auto* b = static_cast<BlockElement*>(appendRecord(d->elements, sizeof(BlockElement)));
        if (!b) return 0;
        b->header.type = elementtype::rectangle;
        b->header.bounds = output.bounds[i];
        b->header.flags = i < output.flags.size() ? output.flags[i] : 0;
        // Values from 100 up tell converted elements apart from those of add(), which the tests
        // number from 1.
        b->value = 100 + static_cast<int32_t>(i);
        b->refuseCopy = static_cast<int32_t>(i) + 1 == output.refuseAt;
        b->block = static_cast<char*>(allocMem(8));
        std::strcpy(b->block, "Kurve");
        if (output.fail) return 0;
    }
    return 1;
}
// Reading the flag also clears it, so a chart is reported as new once. A second insertion of the
// same chart sees 0 and does not list it again.
int16_t takeNewFlag(Chart* chart) {
    auto* c = reinterpret_cast<FakeChart*>(chart);
    const int16_t was = c->isNew ? 1 : 0;
    c->isNew = 0;
    return was;
}
void recordRemoval(GraphDocument*, Chart*) { calls.push_back("remove parts"); }
void recordRecalculation(QplWindow*, Chart*) { calls.push_back("recalculate"); }
// Takes the chart out of the document's list as well, going from the view to its document and on
// to that document's frame window.
void recordFree(QplWindow* view, Chart* chart) {
    calls.push_back("free");
    removeChartFromGraph(graphDocumentOf(view)->frameWindow, chart);
}
// Charts released along with their document are kept apart from the "free" entries in calls, so a
// test can tell which of the two release paths ran.
std::vector<Chart*> freedWithDocument;
void recordDocumentFree(Chart* chart) { freedWithDocument.push_back(chart); }
constexpr GraphServiceOps kChartServices{.chartOutputToElements = convertOutput,
                                         .takeNewChartFlag = takeNewFlag,
                                         .removeChartElements = recordRemoval,
                                         .recalculateChart = recordRecalculation,
                                         .freeChart = recordFree,
                                         .freeDocumentChart = recordDocumentFree};

class GraphChartsTest : public GraphWindowTest {
protected:
    // The element classes and chart services are in place before the window opens. The recorders
    // are namespace variables that outlive a test, so they are emptied here.
    void SetUp() override {
        GraphWindowTest::SetUp();
        installElementClass(elementtype::rectangle, &kBlockClass);
        installElementClass(elementtype::group, &kGroupClass);
        setGraphServiceOps(&kChartServices);
        output = Output{};
        calls.clear();
        freedWithDocument.clear();
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        d = doc(frame);
    }
    // Allocation failures are switched off first so that closing cannot run into one. A test that
    // closes the window itself must set frame to null, or it would be destroyed twice. The classes
    // are cleared after the window, while its elements may still need their destroy functions.
    void TearDown() override {
        failAllocation(0);
        if (frame) {
            d->modified = 0; // closed without the question about changes
            destroyWindow(frame);
        }
        clearElementClasses();
        GraphWindowTest::TearDown();
    }
    // Appends a rectangle at x = value * 1000, so different values give boxes that do not overlap.
    // The element owns its block, which destroyBlock releases.
    BlockElement* add(int32_t value, uint8_t flags = 0) {
        auto* b = static_cast<BlockElement*>(appendRecord(d->elements, sizeof(BlockElement)));
        b->header.type = elementtype::rectangle;
        b->header.bounds = {value * 1000, 0, 1000, 1000};
        b->header.flags = flags;
        b->value = value;
        b->block = static_cast<char*>(allocMem(8));
        std::strcpy(b->block, "Achse");
        return b;
    }
    // A group element registered in the document's list, in `parent`.
    int16_t addGroup(uint8_t flags, int16_t parent = 0) {
        // The parent is given by number, so an outer group has to be added before its inner one.
        // The new group's number comes from registerGroup and is what members store in
        // groupNumber.
        auto* g = static_cast<GroupElement*>(appendRecord(d->elements, sizeof(GroupElement)));
        g->header.type = elementtype::group;
        g->header.flags = flags;
        g->header.groupNumber = parent;
        g->ownGroupNumber = registerGroup(d->elements, g);
        g->link = g->ownGroupNumber;
        // The flag was written directly into the record, so the document's count has to be raised
        // by hand to agree with it.
        if (flags & elementflag::selected) ++d->selectedCount;
        return g->ownGroupNumber;
    }
    GraphElement* at(int32_t position) { return static_cast<GraphElement*>(getRecord(d->elements, position)); }
    // Anything other than a rectangle reads as -1, also a missing record. Groups therefore appear
    // as -1 in the lists that values() returns.
    int32_t valueAt(int32_t position) {
        GraphElement* e = at(position);
        return e && e->type == elementtype::rectangle ? reinterpret_cast<BlockElement*>(e)->value : -1;
    }
    int32_t count() { return countRecords(d->elements, 1); }
    std::vector<int32_t> values() {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= count(); ++i) out.push_back(valueAt(i));
        return out;
    }
    // Looks for the inserting flag on each element. The tests expect it to be gone once an
    // insertion has ended, whether it succeeded or was taken back.
    bool anyMarked() {
        for (int32_t i = 1; i <= count(); ++i)
            if (at(i)->flags & elementflag::inserting) return true;
        return false;
    }
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    FakeChart chart{};
};

} // namespace

// The target group inner is not selected itself but lies in the selected group outer, so the
// selection has to be found by going up the chain of groups.
TEST_F(GraphChartsTest, ChartOutputLandsAtItsPositionAndTakesTheSelectionOfItsGroup) {
    add(1);
    add(2);
    add(3);
    const int16_t outer = addGroup(elementflag::selected);
    const int16_t inner = addGroup(0, outer);
    output.bounds = {{-5000, -4000, 2000, 1000}, {1000, 2000, 3000, 3000}};
    // The first converted element arrives with its own selected flag. That flag must be dropped in
    // favour of memberSelected, or selectedCount would no longer match the elements.
    output.flags = {elementflag::selected, 0};
    const int32_t selectedBefore = d->selectedCount;
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), 2, inner), 1);
    // Position 2 puts the output in front of the element that was second, in the converter's
    // order. The two groups at the end read as -1.
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 100, 101, 2, 3, -1, -1}));
    EXPECT_FALSE(anyMarked());
    for (int32_t p : {2, 3}) {
        EXPECT_EQ(at(p)->groupNumber, inner) << p;
        // Members of a selected group are selected through it, not directly.
        EXPECT_EQ(at(p)->flags, elementflag::memberSelected) << p;
    }
    EXPECT_EQ(d->selectedCount, selectedBefore);
    // The group and the group around it take the bounds of the new members.
    const Rect expected{-5000, -4000, 9000, 9000};
    for (int16_t g : {inner, outer}) {
        const Rect b = static_cast<GraphElement*>(getGroupElement(d->elements, g))->bounds;
        EXPECT_TRUE(b.x == expected.x && b.y == expected.y && b.w == expected.w && b.h == expected.h) << g;
    }
    // The chart's isNew is 0, so it is not put into the document's list and no chart service is
    // called.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(d->charts.count, 0);
}

TEST_F(GraphChartsTest, WithoutPositionOrGroupTheOutputIsAppendedTopLevel) {
    add(1);
    const int16_t locked = addGroup(elementflag::selected | elementflag::locked);
    output.bounds = {{0, 0, 10, 10}, {0, 0, 20, 20}, {0, 0, 30, 30}};
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), 0, 0), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, -1, 100, 101, 102}));
    for (int32_t p = 3; p <= 5; ++p) EXPECT_EQ(at(p)->groupNumber, 0);
    EXPECT_FALSE(anyMarked());
    // Members of a locked group are not selected through it.
    output.bounds = {{0, 0, 40, 40}};
    // A negative position is treated like 0: the element goes to the end, here position 6 after
    // the five already present.
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), -3, locked), 1);
    EXPECT_EQ(valueAt(6), 100);
    EXPECT_EQ(at(6)->groupNumber, locked);
    EXPECT_EQ(at(6)->flags, 0);
}

// The two failures differ in their answer. A failed conversion returns 0 and shows no message,
// while a failed transfer returns 1 and reports that memory ran out.
TEST_F(GraphChartsTest, AFailedConversionOrTransferLeavesTheDocumentAsItWas) {
    add(1);
    add(2);
    // The converter fails after its first element: nothing enters.
    output.bounds = {{0, 0, 10, 10}, {0, 0, 20, 20}};
    output.fail = true;
    EXPECT_EQ(insertChartOutput(frame, asChart(&chart), 2, 0), 0);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(shownMessages().empty());
    // The second element cannot be moved in: the box, and the first one goes
    // out again; the call still answers 1.
    output.fail = false;
    // The first element has already entered the document when the second refuses its copy, so this
    // covers taking back a transfer that is half done.
    output.refuseAt = 2;
    EXPECT_EQ(insertChartOutput(frame, asChart(&chart), 2, 0), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(anyMarked());
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::outOfMemory);
}

TEST_F(GraphChartsTest, TheUndoSwitchComesBackFromThePreferenceAfterAnInsertion) {
    graphPreferences().undoOn = 1;
    // The document's switch is set against the preference, so the value 1 afterwards can only come
    // from the preference and not from a saved earlier state.
    d->undoEnabled = 0;
    output.bounds = {{0, 0, 10, 10}};
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), 0, 0), 1);
    EXPECT_EQ(d->undoEnabled, 1);
}

// Undo asks the chart service to remove the chart's elements, and redo has the chart recalculated
// instead of putting stored elements back.
TEST_F(GraphChartsTest, ANewChartJoinsTheDocumentWithAnUndoStepThatRemovesAndRestoresIt) {
    output.bounds = {{0, 0, 10, 10}};
    chart.isNew = 1;
    const int32_t bytesBefore = frame->undoBytes;
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), 0, 0), 1);
    EXPECT_EQ(chart.isNew, 0);
    ASSERT_EQ(d->charts.count, 1);
    EXPECT_EQ(*static_cast<Chart**>(getArrayItem(&d->charts, 0)), asChart(&chart));
    EXPECT_EQ(countUndoSteps(frame), 1);
    EXPECT_EQ(frame->undoBytes - bytesBefore, 8);
    ASSERT_NE(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoAddChart);
    // A chart computed again is not added twice.
    ASSERT_EQ(insertChartOutput(frame, asChart(&chart), 0, 0), 1);
    EXPECT_EQ(d->charts.count, 1);
    undoStep(frame);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove parts"}));
    redoStep(frame);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove parts", "recalculate"}));
    // Leaves the chart undone when the window closes. It is then out of the document's list, and
    // releasing it falls to the undo records.
    undoStep(frame);
    // The new chart was content the user has not saved.
    EXPECT_EQ(d->modified, 1);
    d->modified = 0;
    // Closing the window releases both records: the removed chart, which
    // nothing can bring back now, is freed once.
    destroyWindow(frame);
    frame = nullptr;
    win::test::processPending();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "free"), 1);
}

TEST_F(GraphChartsTest, TheChartListAddsRemovesAndRecordsOnlyWithUndoOn) {
    FakeChart a{}, b{};
    d->undoEnabled = 0;
    // With undo off the chart still enters the list and the call succeeds, but no step is
    // recorded.
    EXPECT_EQ(addChartWithUndo(frame, asChart(&a)), 1);
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_EQ(addChartToGraph(frame, asChart(&b)), 1);
    EXPECT_EQ(addChartToGraph(frame, asChart(&a)), 1);
    auto listed = [&] {
        std::vector<Chart*> out;
        for (int32_t i = 0; i < d->charts.count; ++i) out.push_back(*static_cast<Chart**>(getArrayItem(&d->charts, i)));
        return out;
    };
    EXPECT_EQ(listed(), (std::vector<Chart*>{asChart(&a), asChart(&b), asChart(&a)}));
    // The list may hold a chart twice, and a removal takes out the first entry only: {a, b, a}
    // becomes {b, a}. Removing a chart that is not listed changes nothing.
    removeChartFromGraph(frame, asChart(&a));
    EXPECT_EQ(listed(), (std::vector<Chart*>{asChart(&b), asChart(&a)}));
    FakeChart absent{};
    removeChartFromGraph(frame, asChart(&absent));
    EXPECT_EQ(listed(), (std::vector<Chart*>{asChart(&b), asChart(&a)}));
}

TEST_F(GraphChartsTest, ClosingTheWindowFreesEveryChartOfItsList) {
    FakeChart a{}, b{}, removed{};
    ASSERT_EQ(addChartToGraph(frame, asChart(&a)), 1);
    ASSERT_EQ(addChartToGraph(frame, asChart(&removed)), 1);
    ASSERT_EQ(addChartToGraph(frame, asChart(&b)), 1);
    removeChartFromGraph(frame, asChart(&removed));
    destroyWindow(frame);
    frame = nullptr;
    // The charts are freed in list order. The one removed before closing is not among them, so
    // whoever removes a chart takes over its release.
    EXPECT_EQ(freedWithDocument, (std::vector<Chart*>{asChart(&a), asChart(&b)}));
}

TEST_F(GraphChartsTest, WithoutAConverterNothingIsInserted) {
    setGraphServiceOps(nullptr);
    add(1);
    // Without chart services the call still answers 1, so a caller cannot tell from the result
    // that nothing was inserted.
    EXPECT_EQ(insertChartOutput(frame, asChart(&chart), 1, 0), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{1}));
}

} // namespace graphcharts_test
