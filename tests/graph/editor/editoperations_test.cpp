// The undoable edit operations on the selection, run through the window's
// command dispatch or their functions on a shown graph window: drawing
// order, attribute flags, alignment and distribution, multiple copies,
// conversion to polylines and smoothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "editing_fixture.h"
#include "graph/editor/alignment.h"
#include "graph/editor/drawingorder.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/multiplecopies.h"
#include "graph/editor/polylineconversion.h"
#include "graph/editor/selectionflags.h"
#include "graph/model/elements/polylineelement.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/windowmessages.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

// Adds labelled rectangles, selection by position and step counting to the editing fixture.
// Positions count from 1 in drawing order, the last being in front.
class EditOperationsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // Tests compare the whole list of shown messages, so whatever the start of the window left
        // there has to go.
        clearShownMessages();
    }
    void TearDown() override {
        // A test that stops early may leave an allocation failure armed; it is disarmed first so
        // that it does not strike while the base class closes the window.
        failAllocation(0);
        EditingTest::TearDown();
    }
    // Rectangles 1000 units wide at x = 10000 * label, in label order.
    void addLabelled(int n) {
        // Label 3 lies at x 30000 to 31000. order() gets the label back as xMin / 10000, which
        // holds as long as a test does not move the rectangles sideways.
        for (int i = 1; i <= n; ++i) addRect(10000 * i, 0, 10000 * i + 1000, 1000);
    }
    // The labels in drawing order.
    std::vector<int> order() {
        std::vector<int> out;
        for (int32_t i = 1; i <= count(); ++i) out.push_back(rectAt(i)->xMin / 10000);
        return out;
    }
    void selectPositions(const std::vector<int32_t>& positions) {
        deselectAll(d);
        // Some tests write flags without keeping the count, so it is set to 0 explicitly and then
        // grows with each select below.
        d->selectedCount = 0;
        for (int32_t p : positions) select(at(p));
    }
    // A rectangle without outline, so that its box is exactly its corners.
    RectElement* addPlainRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ElementLineAttr line{};
        // The last argument of pack is 0 here and 1 in addRect; that is what leaves the outline
        // out.
        line.packed = linebits::pack(0, 0, 1, 0);
        ElementFillAttr fill{};
        fill.kind = 1;
        const RectParams p{x1, y1, x2, y2, &line, &fill, nullptr};
        return reinterpret_cast<RectElement*>(createElement(elementtype::rectangle, d, &p));
    }
    int32_t steps() { return countUndoSteps(frame); }
    // Centres use integer halves, so a box at x 3000 with width 2001 has its centre at 4000.
    int32_t centreXOf(int32_t position) { return at(position)->bounds.x + at(position)->bounds.w / 2; }
    int32_t centreYOf(int32_t position) { return at(position)->bounds.y + at(position)->bounds.h / 2; }
};

// ---- drawing order ----

TEST_F(EditOperationsTest, OrderCommandsMoveTheSelectionAndUndoRedoRestoreIt) {
    // Forward and backward move the selection as one block. Command 106 on {2, 4} puts both behind
    // 5, the element after the last selected one, giving 1 3 5 2 4; command 107 on {3, 5} puts
    // both before 2, the one ahead of the first. When the block has no neighbour to pass, as with
    // 107 on {1, 3}, the gap inside the selection stays open too.
    struct Case {
        int16_t command;
        std::vector<int32_t> selected;
        std::vector<int> expected;
    } cases[] = {
        {104, {2, 4}, {1, 3, 5, 2, 4}},                                 // to front keeps the relative order
        {105, {2, 4}, {2, 4, 1, 3, 5}},                                 // to back
        {105, {3, 5}, {3, 5, 1, 2, 4}}, {106, {2, 4}, {1, 3, 5, 2, 4}}, // forward behind the next element
        {106, {1, 2}, {3, 1, 2, 4, 5}}, {107, {3, 5}, {1, 3, 5, 2, 4}}, // backward before the previous one
        {107, {4}, {1, 2, 4, 3, 5}},    {106, {5}, {1, 2, 3, 4, 5}},    // at the end nothing moves
        {107, {1, 3}, {1, 2, 3, 4, 5}},                                 // at the start nothing moves
        {104, {4, 5}, {1, 2, 3, 4, 5}},                                 // already last
    };
    // The cases share one list. Each ends with an undo, so the next one starts from 1 to 5 again.
    addLabelled(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " first " << c.selected.front());
        const std::vector<int> before = order();
        selectPositions(c.selected);
        // Emptying the list and the modified mark lets the expectations below count what this
        // command alone did.
        clearUndoList(frame);
        d->modified = 0;
        EXPECT_EQ(runGraphCommand(v, c.command), 1);
        EXPECT_EQ(order(), c.expected);
        // A step is recorded even when nothing moved.
        EXPECT_EQ(steps(), 1);
        EXPECT_EQ(d->modified, 1);
        undoStep(frame);
        EXPECT_EQ(order(), before);
        // Redo has to give the same order as the command itself, and the undo after it shows that
        // the step still works once it has been redone.
        redoStep(frame);
        EXPECT_EQ(order(), c.expected);
        undoStep(frame);
        EXPECT_EQ(order(), before);
    }
}

TEST_F(EditOperationsTest, ToFrontWithTheSelectionLastChangesNothingVisible) {
    addLabelled(3);
    // Asks the frame for a command's state by message and keeps only the enabled bit, so 0 means
    // disabled.
    const auto commandState = [&](int16_t command) {
        return sendWindowMessage(frame, qplmsg::commandState, command, 0) & cmdstate::enabled;
    };
    for (int16_t command : {104, 105, 106, 107, 129, 135}) EXPECT_EQ(commandState(command), 0) << command;
    selectPositions({3});
    for (int16_t command : {104, 105, 106, 107, 129, 135}) EXPECT_NE(commandState(command), 0) << command;
    const auto before = snapshot();
    // The snapshot compares contents only. The record pointers show in addition that the elements
    // were left in place and not replaced by equal ones.
    std::vector<GraphElement*> records;
    for (int32_t i = 1; i <= count(); ++i) records.push_back(at(i));
    const int32_t stepsBefore = steps();
    EXPECT_EQ(runGraphCommand(v, 104), 1);
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(snapshot(), before);
    for (int32_t i = 1; i <= count(); ++i) EXPECT_EQ(at(i), records[size_t(i - 1)]);
    // An assertion and not an expectation, because the next line reads through the pointer.
    ASSERT_NE(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoToFront);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EditOperationsTest, OrderOfALargeSelectionIsOnePass) {
    // Every other element of a long list to front: a shift per element
    // would take minutes here.
    constexpr int32_t n = 40000;
    // Each xMin equals the element's original position, which makes the order readable after the
    // move. The odd positions are selected.
    std::vector<int32_t> positions;
    for (int32_t i = 1; i <= n; ++i) addRect(i, 0, i + 10, 10);
    for (int32_t i = 1; i <= n; i += 2) select(at(i));
    EXPECT_EQ(bringToFront(d), 1);
    // The even elements close up in the first half and the odd ones follow: position 1 holds 2,
    // position 20000 holds 40000, position 20001 holds 1. ASSERT stops at the first mismatch and
    // so avoids thousands of messages.
    for (int32_t i = 1; i <= n / 2; ++i) ASSERT_EQ(rectAt(i)->xMin, 2 * i) << i;
    for (int32_t i = 1; i <= n / 2; ++i) ASSERT_EQ(rectAt(n / 2 + i)->xMin, 2 * i - 1) << i;
    undoStep(frame);
    for (int32_t i = 1; i <= n; ++i) ASSERT_EQ(rectAt(i)->xMin, i) << i;
}

// A chart part kind whose parts report the chart of their box's height.
int chartRefByHeight(GraphElement* e, int32_t code, void* out) {
    // Other property codes return 0 and leave out untouched. Parts of equal height therefore count
    // as one chart, which lets a test form a chart just by giving its rectangles the same height.
    if (code != propertycode::chartRef) return 0;
    *static_cast<int32_t*>(out) = e->bounds.h;
    return 1;
}

TEST_F(EditOperationsTest, OneStepMovesOverAWholeChart) {
    // Static because its address is handed to installElementClass, and the classes are cleared
    // only in TearDown, after the body of the test has ended.
    static ElementClass partRow;
    // A copy of the rectangle's class with one function exchanged, so the parts otherwise behave
    // as the rectangles they were created as.
    partRow = *getElementClass(elementtype::rectangle);
    partRow.getProperty = chartRefByHeight;
    ASSERT_EQ(installElementClass(elementtype::chartPart, &partRow), 1);
    // 1, then three parts of one chart (heights 500), then 5.
    addRect(10000, 0, 11000, 1000);
    for (int i = 2; i <= 4; ++i) addRect(10000 * i, 0, 10000 * i + 1000, 500);
    addRect(50000, 0, 51000, 1000);
    // Only the type byte changes; the records are still RectElements, so order() can read their
    // labels through rectAt.
    for (int32_t i = 2; i <= 4; ++i) at(i)->type = elementtype::chartPart;
    clearShownMessages();
    selectPositions({1});
    // The element after 1 is a chart part, so 1 passes 2, 3 and 4 in one step and does not land
    // between them.
    EXPECT_EQ(runGraphCommand(v, 106), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 4, 1, 5}));
    // Backward before a plain element, then before the whole chart.
    selectPositions({5});
    EXPECT_EQ(runGraphCommand(v, 107), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 4, 5, 1}));
    // Position 4 holds label 5 by now. The element before it is the chart's last part, so it moves
    // ahead of all three.
    selectPositions({4});
    EXPECT_EQ(runGraphCommand(v, 107), 1);
    EXPECT_EQ(order(), (std::vector<int>{5, 2, 3, 4, 1}));
    // One undo for each of the three commands.
    undoStep(frame);
    undoStep(frame);
    undoStep(frame);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Converting chart parts asks first; the answer No changes nothing.
    selectPositions({2});
    setMessageAnswer(1);
    const auto before = snapshot();
    const int32_t stepsBefore = steps();
    // The refusal returns 0 before anything is changed or recorded. The question must also be the
    // only message shown since the list was cleared above.
    EXPECT_EQ(convertSelectionToPolylines(d), 0);
    setMessageAnswer(0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::confirmChartPartChange}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(steps(), stepsBefore);
    // The parts become plain rectangles again before the fixture closes the window and clears the
    // element classes.
    for (int32_t i = 1; i <= count(); ++i)
        if (at(i)->type == elementtype::chartPart) at(i)->type = elementtype::rectangle;
}

TEST_F(EditOperationsTest, GatherAndScatterAreInverseAndCheckTheirArguments) {
    addLabelled(6);
    const int32_t positions[] = {2, 5, 6};
    // The last argument is the position, counted from 1, where the block begins: 2, 5 and 6 take
    // positions 2 to 4, and 3 and 4 move up behind them. Scattering with the same arguments sends
    // each record back to its listed position.
    ASSERT_EQ(gatherRecords(d->elements, positions, 3, 2), 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 5, 6, 3, 4}));
    ASSERT_EQ(scatterRecords(d->elements, positions, 3, 2), 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Positions must rise and lie within the list; 7 is one past the end of six records.
    const int32_t unsorted[] = {5, 2};
    const int32_t outside[] = {2, 7};
    EXPECT_EQ(gatherRecords(d->elements, unsorted, 2, 1), 0);
    EXPECT_EQ(gatherRecords(d->elements, outside, 2, 1), 0);
    // Three records starting at position 5 would need position 7.
    EXPECT_EQ(gatherRecords(d->elements, positions, 3, 5), 0); // block beyond the end
    // Gathering needs memory of its own. When the first allocation fails it returns 0, and the
    // order checked below shows that this and the refused calls moved nothing.
    failAllocation(1);
    EXPECT_EQ(gatherRecords(d->elements, positions, 3, 1), 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(EditOperationsTest, OrderCommandsWithoutSelectionRecordNothing) {
    addLabelled(3);
    // All four functions are called directly, since their result tells whether anything was done:
    // 0 and no step without a selection.
    for (auto change : {bringToFront, sendToBack, bringForward, sendBackward}) EXPECT_EQ(change(d), 0);
    EXPECT_EQ(steps(), 0);
    // A locked element does not move.
    selectPositions({1});
    // The element stays selected but is locked, so there is nothing movable in the selection and
    // the result is 0 again.
    at(1)->flags |= elementflag::locked;
    EXPECT_EQ(bringToFront(d), 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
}

// ---- attribute flags ----

TEST_F(EditOperationsTest, FlagRequestsSetClearOrLeaveAndUndoRestoresThem) {
    // Bit 0x10 is hidden, 0x40 not printed and 0x08 locked; 0x58 is all three. In the last row the
    // mask 0x50 admits hidden = 0 and not printed = 1: the first element goes from 0x10 to 0x40,
    // while the second has 0x40 already and keeps its lock, so it stays at 0x48.
    struct Case {
        int16_t hidden, notPrinted, locked, mask;
        uint8_t first, second; // flags & 0x58 afterwards, from 0x10 and 0x48
    } cases[] = {
        {2, 2, 2, 0x58, 0x10, 0x48},                              // request 2 leaves every flag even with the mask
        {1, 1, 1, 0x58, 0x58, 0x58}, {0, 0, 0, 0x58, 0x00, 0x00}, // locked elements are unlocked too
        {1, 0, 1, 0x10, 0x10, 0x58},                              // only the masked request applies
        {0, 1, 2, 0x50, 0x40, 0x48},
    };
    addLabelled(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hidden << c.notPrinted << c.locked << " mask " << c.mask);
        // The flags are written directly to get exact starting values, so selectedCount has to be
        // set by hand below.
        at(1)->flags = elementflag::selected | elementflag::hidden;
        at(2)->flags = elementflag::selected | elementflag::locked | elementflag::notPrinted;
        // The control: hidden but not selected, so no request may reach it.
        at(3)->flags = elementflag::hidden; // not selected
        d->selectedCount = 2;
        const auto before = snapshot();
        // The result is 1 in every row, even in the first, where the requests leave all flags as
        // they are.
        EXPECT_EQ(setSelectionFlags(d, c.hidden, c.notPrinted, c.locked, c.mask), 1);
        EXPECT_EQ(at(1)->flags & 0x58, c.first);
        EXPECT_EQ(at(2)->flags & 0x58, c.second);
        EXPECT_EQ(at(3)->flags, elementflag::hidden);
        EXPECT_EQ(at(1)->flags & elementflag::selected, elementflag::selected);
        EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoAttributes);
        undoStep(frame);
        EXPECT_EQ(snapshot(), before);
        redoStep(frame);
        EXPECT_EQ(at(1)->flags & 0x58, c.first);
        EXPECT_EQ(at(2)->flags & 0x58, c.second);
        undoStep(frame);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(EditOperationsTest, FlagsUnchangedWhenMemoryRunsOut) {
    addLabelled(2);
    selectPositions({1, 2});
    const auto before = snapshot();
    int16_t done = 0;
    // Each round lets the nth allocation fail. The loop ends at the first round in which none
    // failed, that is, when n exceeds the number of allocations the call makes; that round has to
    // succeed.
    for (int32_t n = 1; n <= 8 && !done; ++n) {
        clearShownMessages();
        failAllocation(n);
        done = setSelectionFlags(d, 1, 1, 1, 0x58);
        // Read before failAllocation(0) disarms the failure.
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) break;
        const auto shown = shownMessageIds();
        // A failure has two outcomes. Either the flags changed but the step was lost, or nothing
        // changed at all and the call returned 0 with the out of memory message.
        if (snapshot() != before) {
            // The step itself could not be recorded: the change stays, the
            // user is told and the undo list is empty.
            EXPECT_NE(std::find(shown.begin(), shown.end(), ids::grapheditor::undoAbandoned), shown.end()) << n;
            EXPECT_EQ(at(2)->flags & 0x58, 0x58) << n;
            EXPECT_EQ(steps(), 0) << n;
            // Puts the flags back to selected alone so that the next round starts from the same
            // state; clearing done keeps the loop running.
            at(1)->flags = at(2)->flags = elementflag::selected;
            done = 0;
            continue;
        }
        EXPECT_EQ(done, 0) << n;
        EXPECT_EQ(snapshot(), before) << n;
        EXPECT_NE(std::find(shown.begin(), shown.end(), ids::graph::outOfMemory), shown.end()) << n;
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(at(2)->flags & 0x58, 0x58);
    // Nothing selected: nothing to do.
    deselectAll(d);
    d->selectedCount = 0;
    const int32_t stepsBefore = steps();
    // An empty selection is refused without a step, although the request itself is valid.
    EXPECT_EQ(setSelectionFlags(d, 1, 1, 1, 0x58), 0);
    EXPECT_EQ(steps(), stepsBefore);
}

// ---- alignment and distribution ----

TEST_F(EditOperationsTest, AlignLeftFollowsASelectedLockedElement) {
    addRect(1000, 0, 2000, 500);
    addRect(5000, 3000, 7000, 4000); // the locked reference, not the leftmost
    addRect(9000, 8000, 9500, 9000);
    selectPositions({1, 2, 3});
    // The lock makes this element the reference: the others go to its left edge at 5000, although
    // the leftmost element lies at 1000. The reference itself must not move.
    at(2)->flags |= elementflag::locked;
    const auto before = snapshot();
    const Rect reference = at(2)->bounds;
    EXPECT_EQ(alignSelection(d, alignmode::left, alignmode::noChangeY), 1);
    EXPECT_EQ(at(1)->bounds.x, reference.x);
    EXPECT_EQ(at(3)->bounds.x, reference.x);
    EXPECT_EQ(at(2)->bounds.x, reference.x);
    EXPECT_EQ(at(2)->bounds.y, reference.y);
    // noChangeY leaves the vertical position alone while x is aligned.
    EXPECT_EQ(at(1)->bounds.y, before[0].bounds.y);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoAlign);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    redoStep(frame);
    EXPECT_EQ(at(1)->bounds.x, reference.x);
    EXPECT_EQ(at(3)->bounds.x, reference.x);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EditOperationsTest, AlignModesMeasureEdgesAndCentres) {
    // Boxes 0..1000 x 0..1000, 3000..5000 x 2000..2400, -4001..-1001 x 500..1501.
    const Rect boxes[] = {{0, 0, 1000, 1000}, {3000, 2000, 2000, 400}, {-4001, 500, 3000, 1001}};
    // Left and bottom take the smallest edge, right and top the largest x + w or y + h, such as
    // 3000 + 2000 = 5000. Centring takes the mean of the centres: (500 + 4000 - 2501) / 3 =
    // 666.33, so 666. Distributing returns the smallest and the largest centre; hMax and vMax are
    // 0 in the other modes.
    struct Case {
        AlignMode horizontal, vertical;
        int32_t h, v, hMax, vMax;
    } cases[] = {
        {alignmode::left, alignmode::bottom, -4001, 0, 0, 0},
        {alignmode::right, alignmode::top, 5000, 2400, 0, 0},
        // Centres 500, 4000, -2501 (x); 500, 2200, 1000 (y): means 666.33 and 1233.33.
        {alignmode::centreX, alignmode::centreY, 666, 1233, 0, 0},
        {alignmode::distributeX, alignmode::distributeY, -2501, 500, 4000, 2200},
        {alignmode::pageCentreX, alignmode::pageCentreY, 0, 0, 0, 0},
    };
    for (const Rect& b : boxes) {
        GraphElement* e = &addPlainRect(b.x, b.y, b.x + b.w, b.y + b.h)->header;
        // The box is written over the one from creation, so the expected numbers depend on the
        // measuring alone.
        e->bounds = b;
        e->flags = elementflag::selected;
    }
    for (const Case& c : cases) {
        // Starting at -1 shows that all four results are written, also where the expected value is
        // 0.
        int32_t h = -1, v = -1, hMax = -1, vMax = -1;
        EXPECT_EQ(measureAlignment(d->elements, c.horizontal, c.vertical, &h, &v, &hMax, &vMax), 3);
        EXPECT_EQ(h, c.h) << c.horizontal;
        EXPECT_EQ(v, c.v) << c.vertical;
        EXPECT_EQ(hMax, c.hMax) << c.horizontal;
        EXPECT_EQ(vMax, c.vMax) << c.vertical;
    }
    // A mean of -0.5 rounds away from zero.
    at(1)->bounds = {-1, 0, 0, 0};
    at(2)->bounds = {0, 0, 0, 0};
    // The third box is deselected, so the count returned drops to 2.
    at(3)->flags = 0;
    int32_t h = 0, v = 0, hMax = 0, vMax = 0;
    EXPECT_EQ(measureAlignment(d->elements, alignmode::centreX, alignmode::noChangeY, &h, &v, &hMax, &vMax), 2);
    // The centres are -1 and 0. Plain integer division of their sum by 2 would give 0, not -1.
    EXPECT_EQ(h, -1);
}

TEST_F(EditOperationsTest, DistributingMovesOnlyTheInnerElements) {
    // List order differs from the order by left edge.
    addRect(20000, 0, 21000, 1000);
    addRect(0, 0, 1000, 1000);
    addRect(3000, 5000, 4000, 6000);
    selectPositions({1, 2});
    const auto before = snapshot();
    // With two elements both are outer ones, so there is nothing to spread; the call still reports
    // 1.
    EXPECT_EQ(alignSelection(d, alignmode::distributeX, alignmode::noChangeY), 1);
    EXPECT_EQ(snapshot(), before); // two: nothing moves
    selectPositions({1, 2, 3});
    const auto three = snapshot();
    // Taken before the call because the elements move. Element 2 is leftmost and element 1
    // rightmost, so the third, though last in the list, is the inner one and goes halfway between
    // them.
    const int32_t smallest = centreXOf(2), largest = centreXOf(1);
    EXPECT_EQ(alignSelection(d, alignmode::distributeX, alignmode::distributeY), 1);
    EXPECT_EQ(centreXOf(3), smallest + (largest - smallest) / 2);
    EXPECT_EQ(at(1)->bounds.x, before[0].bounds.x);
    EXPECT_EQ(at(2)->bounds.x, before[1].bounds.x);
    // Vertically the middle one by its lower edge is the first (y 0, as the
    // second); the one at y 5000 is the last and stays.
    EXPECT_EQ(at(3)->bounds.y, 5000);
    // Elements 1 and 2 share the same lower edge, so either may count as the middle one. The sum
    // demands that exactly one of them went to (500 + 5500) / 2 = 3000, without fixing which.
    EXPECT_EQ((centreYOf(1) == 3000) + (centreYOf(2) == 3000), 1);
    // Both directions were distributed by one call, and one undo takes both back.
    undoStep(frame);
    EXPECT_EQ(snapshot(), three);
}

TEST_F(EditOperationsTest, OneElementCentresOnThePage) {
    // The sides are odd, 2001 and 1001, so the centring is also tested where a half has to be cut
    // off.
    addRect(3000, 7000, 5001, 8001);
    selectPositions({1});
    const auto unchanged = snapshot();
    // Aligned to itself it stays.
    EXPECT_EQ(alignSelection(d, alignmode::left, alignmode::top), 1);
    EXPECT_EQ(snapshot(), unchanged);
    EXPECT_EQ(alignSelection(d, alignmode::pageCentreX, alignmode::pageCentreY), 1);
    // The page's centre is the origin of the document coordinates.
    EXPECT_EQ(centreXOf(1), 0);
    EXPECT_EQ(centreYOf(1), 0);
    // The first alignment moved nothing, so undoing the second is enough to return to the starting
    // positions.
    undoStep(frame);
    EXPECT_EQ(snapshot(), unchanged);
}

TEST_F(EditOperationsTest, AlignedGroupTakesItsMembersAndUndoBringsThemBack) {
    RectElement* a = addRect(1000, 0, 2000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    // The group element is appended after its members, so the list is member, member, group, and
    // the rectangle added next is at position 4.
    groupTwo(&a->header, &b->header);
    addRect(-5000, 0, -4000, 1000);
    deselectAll(d);
    d->selectedCount = 0;
    select(at(3)); // the group
    select(at(4));
    const auto before = snapshot();
    // The left edge of the single rectangle, -5000, is the target. The group starts at 1000 and
    // travels -6000, and its members must go with it: 1000 becomes -5000 and 3000 becomes -3000.
    EXPECT_EQ(alignSelection(d, alignmode::left, alignmode::noChangeY), 1);
    EXPECT_EQ(at(3)->bounds.x, at(4)->bounds.x);
    // The members moved with their group, and its box still holds them.
    EXPECT_EQ(rectAt(1)->xMin, -5000);
    EXPECT_EQ(rectAt(2)->xMin, -3000);
    // Not an exact comparison, since the group only has to enclose the member.
    EXPECT_LE(at(3)->bounds.x, at(1)->bounds.x);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rectAt(1)->xMin, 1000);
}

TEST_F(EditOperationsTest, AlignRefusesNothingSelectedAndMemoryShortage) {
    addRect(0, 0, 1000, 1000);
    addRect(5000, 5000, 6000, 6000);
    EXPECT_EQ(alignSelection(d, alignmode::left, alignmode::bottom), 0);
    EXPECT_EQ(steps(), 0);
    selectPositions({1, 2});
    const auto before = snapshot();
    // Each of the first three allocations fails in turn, until a round gets by without a failure.
    // A failed alignment must return 0 and leave neither a move nor a step.
    for (int32_t n = 1; n <= 3; ++n) {
        clearShownMessages();
        failAllocation(n);
        const int16_t done = alignSelection(d, alignmode::left, alignmode::bottom);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) break;
        EXPECT_EQ(done, 0) << n;
        EXPECT_EQ(snapshot(), before) << n;
        EXPECT_EQ(steps(), 0) << n;
    }
}

// ---- multiple copies ----

TEST_F(EditOperationsTest, CopiesStepTheOffsetAndScaleDownToTheFinalFactor) {
    RectElement* r = addPlainRect(0, 0, 1200, 600);
    // An extent of 0 means that the box equals the corners, so the scaled sizes below can be
    // compared exactly.
    ASSERT_EQ(r->header.extent, 0);
    select(&r->header);
    MultiCopyParams p;
    p.count = 3;
    p.dx = 1000;
    p.finalScale = 0.5;
    EXPECT_EQ(makeMultipleCopies(d, p), 1);
    ASSERT_EQ(count(), 4);
    // The factor falls evenly from 1 to finalScale: 1 - 0.5 * j / 3 for copy j. The widths are
    // therefore 1000, 800 and 600 and the heights 500, 400 and 300.
    const double factors[] = {5.0 / 6.0, 2.0 / 3.0, 0.5};
    for (int j = 1; j <= 3; ++j) {
        RectElement* copy = rectAt(j + 1);
        // The low corner lies at the full offset, so scaling shrinks a copy towards that corner
        // and does not shift it.
        EXPECT_EQ(copy->xMin, 1000 * j) << j;
        EXPECT_EQ(copy->yMin, 0) << j;
        EXPECT_EQ(copy->xMax - copy->xMin, std::lround(1200 * factors[j - 1])) << j;
        EXPECT_EQ(copy->yMax - copy->yMin, std::lround(600 * factors[j - 1])) << j;
        EXPECT_EQ(copy->header.flags & (elementflag::selected | elementflag::memberSelected), 0) << j;
    }
    EXPECT_EQ(rectAt(1)->xMax, 1200); // the original stays
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoDuplicate);
    // All three copies form one step.
    undoStep(frame);
    EXPECT_EQ(count(), 1);
    redoStep(frame);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(rectAt(4)->xMin, 3000);
    EXPECT_EQ(rectAt(4)->xMax - rectAt(4)->xMin, 600);
}

TEST_F(EditOperationsTest, CopyColoursAddSubtractOrBlendTowardTheColour) {
    // Blending goes a third of the way per copy: green from 60 to 0 gives 40, 20, 0. Adding and
    // subtracting repeat the full amount and stop at the limits: red 20 + 3 * 100 = 320 becomes
    // 255, and 250 - 300 becomes 0. Black keeps its starting 3 in every mode.
    struct Case {
        int16_t mode;
        ColourRecord colour;
        ColourRecord start;
        ColourRecord expected[3]; // copies 1 to 3
    } cases[] = {
        {copycolour::blend, {255, 0, 90, 7}, {0, 60, 0, 3}, {{85, 40, 30, 3}, {170, 20, 60, 3}, {255, 0, 90, 3}}},
        {copycolour::add, {100, 10, 0, 0}, {20, 250, 5, 3}, {{120, 255, 5, 3}, {220, 255, 5, 3}, {255, 255, 5, 3}}},
        {copycolour::subtract, {100, 10, 0, 0}, {250, 15, 5, 3}, {{150, 5, 5, 3}, {50, 0, 5, 3}, {0, 0, 5, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RectElement* r = addRect(0, 0, 1000, 1000, true, 10);
        r->line.colour = c.start;
        r->fill.colour = c.start;
        deselectAll(d);
        d->selectedCount = 0;
        select(&r->header);
        // The cases add to the same document. The new original is last in the list at this point,
        // so its copies are at first + 1 to first + 3.
        const int32_t first = count();
        MultiCopyParams p;
        p.count = 3;
        p.dy = 2000;
        p.colourMode = c.mode;
        p.colour = c.colour;
        p.fillColour = 1;
        // In the add case only the fill is to change, which shows that the two switches work
        // independently.
        p.lineColour = c.mode != copycolour::add; // a line left alone keeps its colour
        ASSERT_EQ(makeMultipleCopies(d, p), 1);
        for (int j = 1; j <= 3; ++j) {
            const ColourRecord& want = c.expected[j - 1];
            const ColourRecord& fill = rectAt(first + j)->fill.colour;
            EXPECT_EQ((std::vector<int>{fill.red, fill.green, fill.blue, fill.black}),
                      (std::vector<int>{want.red, want.green, want.blue, want.black}))
                << j;
            const ColourRecord& line = rectAt(first + j)->line.colour;
            const ColourRecord& lineWant = p.lineColour ? want : c.start;
            EXPECT_EQ((std::vector<int>{line.red, line.green, line.blue}),
                      (std::vector<int>{lineWant.red, lineWant.green, lineWant.blue}))
                << j;
        }
    }
}

TEST_F(EditOperationsTest, CopiesOfAGroupFormGroupsOfTheirOwn) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(2000, 0, 3000, 1000);
    groupTwo(&a->header, &b->header);
    MultiCopyParams p;
    p.count = 2;
    p.dy = 5000;
    ASSERT_EQ(makeMultipleCopies(d, p), 1);
    // Three groups of three records each: two members and the group element.
    ASSERT_EQ(count(), 9);
    std::map<int16_t, int> members;
    int groups = 0;
    for (int32_t i = 1; i <= count(); ++i) {
        if (at(i)->type == elementtype::group) ++groups;
        // Counts the members by group number. If copies kept the number of the original, there
        // would be fewer than three entries and one of them would hold more than two.
        if (at(i)->groupNumber > 0) ++members[at(i)->groupNumber];
    }
    EXPECT_EQ(groups, 3);
    ASSERT_EQ(members.size(), 3u);
    for (const auto& [number, n] : members) EXPECT_EQ(n, 2) << number;
    // The last group's box holds its moved members.
    EXPECT_EQ(at(9)->bounds.y, at(8)->bounds.y);
    // The second copy has twice the offset: 2 * 5000.
    EXPECT_EQ(rectAt(8)->yMin, 10000);
    undoStep(frame);
    EXPECT_EQ(count(), 3);
}

TEST_F(EditOperationsTest, RotatedCopiesConvertTheSelectionFirst) {
    RectElement* r = addRect(0, 0, 2000, 1000);
    select(&r->header);
    MultiCopyParams p;
    p.count = 1;
    // 900 stands for a quarter turn, as the swapped sides below show.
    p.angleStep = 900;
    ASSERT_EQ(makeMultipleCopies(d, p), 1);
    ASSERT_EQ(count(), 2);
    // The original is converted as well, not just the copy.
    EXPECT_EQ(at(1)->type, elementtype::polyline);
    EXPECT_EQ(at(2)->type, elementtype::polyline);
    // A quarter turn about the box's centre swaps width and height.
    EXPECT_NEAR(at(2)->bounds.w, at(1)->bounds.h, 2);
    EXPECT_NEAR(at(2)->bounds.h, at(1)->bounds.w, 2);
    // The conversion and the copying are separate steps, so it takes two undos to get the
    // rectangle back.
    EXPECT_EQ(steps(), 2);
    undoStep(frame);
    undoStep(frame);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
}

TEST_F(EditOperationsTest, CopiesRefuseHugeCountsAndLeaveTheDocumentOnFailure) {
    addRect(0, 0, 1000, 1000);
    addRect(2000, 0, 3000, 1000);
    selectPositions({1, 2});
    const auto before = snapshot();
    MultiCopyParams p;
    p.dx = 10;
    // A count of zero or less is refused silently, without a message.
    for (int16_t n : {int16_t(0), int16_t(-4)}) {
        p.count = n;
        EXPECT_EQ(makeMultipleCopies(d, p), 0);
    }
    EXPECT_TRUE(shownMessageIds().empty());
    p.count = 32000;
    // Two elements copied 32000 times would make 64000. The time limit shows that the refusal
    // comes before the work and not after it.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(makeMultipleCopies(d, p), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::tooManyCopies}));
    EXPECT_EQ(snapshot(), before);
    // Memory running out at any point leaves the document and its selection
    // as they were, with no step.
    p.count = 4;
    // Each round fails a later allocation, until the copies are made. The limit of 60 only keeps
    // the loop finite.
    for (int32_t n = 1; n < 60; ++n) {
        clearShownMessages();
        failAllocation(n);
        const int16_t done = makeMultipleCopies(d, p);
        const bool failed = allocationFailed();
        failAllocation(0);
        const auto shown = shownMessageIds();
        // Two ways to be finished: no allocation failed, or one failed after the copies were in
        // the document, which then holds more than the two originals.
        if (!failed || count() != 2) {
            // Done; when only its undo step could not be kept the user is told.
            const bool told = std::find(shown.begin(), shown.end(), ids::grapheditor::undoAbandoned) != shown.end();
            EXPECT_EQ(told, failed);
            EXPECT_EQ(done, 1);
            // Two originals and 2 * 4 copies.
            EXPECT_EQ(count(), 10);
            // Without memory for its step the command still stands, but the undo list is empty and
            // the user is told.
            EXPECT_EQ(steps(), failed ? 0 : 1);
            break;
        }
        EXPECT_EQ(done, 0) << n;
        EXPECT_EQ(snapshot(), before) << n;
        EXPECT_EQ(d->selectedCount, 2) << n;
        EXPECT_EQ(steps(), 0) << n;
    }
    // The bound on all new elements: 150 elements 1000 times.
    for (int32_t i = 0; i < 150; ++i) addRect(i, 5000, i + 10, 5010);
    selectAll(d, 1);
    // Counted and not written as a number, because the copies made by the loop above are still in
    // the document.
    const int32_t elements = count();
    clearShownMessages();
    p.count = 1000;
    EXPECT_EQ(makeMultipleCopies(d, p), 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::tooManyCopies}));
    EXPECT_EQ(count(), elements);
}

// ---- conversion to polylines and smoothing ----

TEST_F(EditOperationsTest, ConvertAndSmoothCommandsWithUndoAndRedo) {
    addRect(0, 0, 3000, 2000);
    addRect(5000, 0, 6000, 1000);
    selectPositions({1});
    const auto before = snapshot();
    // Command 129 converts the selection; the rectangle that is not selected must keep its type.
    EXPECT_EQ(runGraphCommand(v, 129), 1);
    EXPECT_EQ(at(1)->type, elementtype::polyline);
    EXPECT_EQ(at(2)->type, elementtype::rectangle);
    // The count before smoothing serves as the measure for both the smoothing and its undo. The
    // element is fetched by position each time, since a command can change what kind of record is
    // there.
    const int32_t corners = reinterpret_cast<PolylineElement*>(at(1))->pointCount;
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoToPolylines);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rectAt(1)->xMax, 3000);
    redoStep(frame);
    EXPECT_EQ(at(1)->type, elementtype::polyline);
    // Smoothing the polyline gives a Bezier path of more points.
    EXPECT_EQ(runGraphCommand(v, 135), 1);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoSmooth);
    EXPECT_GT(reinterpret_cast<PolylineElement*>(at(1))->pointCount, corners);
    // The first undo takes back the smoothing and leaves the polyline; the second takes back the
    // conversion.
    undoStep(frame);
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(1))->pointCount, corners);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    // A locked element is not converted.
    at(1)->flags |= elementflag::locked;
    // The element is still selected, so it is the lock alone that makes the result 0.
    EXPECT_EQ(convertSelectionToPolylines(d), 0);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
}

} // namespace
