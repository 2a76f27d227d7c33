// Transforms built from rectangles, and the undoable move, nudge,
// duplicate and resize of the selection.
#include "editing_fixture.h"
#include "framework/base/memory.h"
#include "graph/editor/arrange.h"
#include "graph/editor/deletion.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "graph/editor/statustext.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphundo.h"
#include "graph/model/elementtransform.h"

// Sizes count both edges, so a scale is (to - 1) / (from - 1): 101 to 201 gives 200 / 100 = 2. The
// same rule gives -1 for 11 to -9, as -10 / 10. Flag 1 stands for a scale and flag 2 for a shift,
// and the first row needs both.
TEST(ElementTransformTable, RectanglesGiveMovesAndScales) {
    struct Case {
        Rect from, to;
        int16_t flags;
        int32_t dx, dy, originX, originY;
        double scaleX, scaleY;
        Rect toAfter;
    } cases[] = {
        {{0, 0, 101, 51}, {10, 20, 201, 101}, 3, 10, 20, 10, 20, 2.0, 2.0, {10, 20, 201, 101}},
        // A source width of 1 divides by 1; a target width of 1 becomes 2.
        {{0, 0, 1, 11}, {0, 0, 5, 11}, 1, 0, 0, 0, 0, 4.0, 1.0, {0, 0, 5, 11}},
        {{0, 0, 11, 11}, {0, 0, 1, 1}, 1, 0, 0, 0, 0, 0.1, 0.1, {0, 0, 2, 2}},
        // Equal sizes: a pure move; equal rectangles: nothing.
        {{5, 5, 10, 10}, {7, 3, 10, 10}, 2, 2, -2, 0, 0, 0.0, 0.0, {7, 3, 10, 10}},
        {{5, 5, 10, 10}, {5, 5, 10, 10}, 0, 0, 0, 0, 0, 0.0, 0.0, {5, 5, 10, 10}},
        // Negative sizes mirror.
        {{0, 0, 11, 11}, {0, 0, -9, 11}, 1, 0, 0, 0, 0, -1.0, 1.0, {0, 0, -9, 11}},
    };
    for (const Case& k : cases) {
        ElementTransform t{};
        // A copy, because makeRectTransform may correct the target: a width of 1 comes back as 2,
        // which avoids a scale of 0.
        Rect to = k.to;
        makeRectTransform(&t, k.from, &to, 1);
        EXPECT_EQ(t.flags, k.flags);
        EXPECT_EQ(t.scaleSizes, 1);
        EXPECT_EQ(t.scaleLineWidth, 1);
        EXPECT_EQ(t.dx, k.dx);
        EXPECT_EQ(t.dy, k.dy);
        // Without the scale flag the origin and factors are not compared, so the zeros in the rows
        // of pure moves are mere fillers.
        if (k.flags & transformflag::scale) {
            EXPECT_EQ(t.originX, k.originX);
            EXPECT_EQ(t.originY, k.originY);
            EXPECT_DOUBLE_EQ(t.scaleX, k.scaleX);
            EXPECT_DOUBLE_EQ(t.scaleY, k.scaleY);
        }
        EXPECT_EQ(to.w, k.toAfter.w);
        EXPECT_EQ(to.h, k.toAfter.h);
    }
}

// The limit has to be applied while the value is still a double. 1e300 does not fit an int32_t,
// and converting it first would be undefined in C++. 6000000.5 shows that rounding up can't step
// past the limit either.
TEST(ElementTransformTable, ClampCoordinateRoundsHalvesAwayAndStopsAtTheLimit) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {{6000000.5, 6000000}, {-2.5, -3},         {2.5, 3}, {-6000000.5, -6000000},
                 {1e300, 6000000},     {-1e300, -6000000}, {0.49, 0}};
    for (const auto& k : cases) EXPECT_EQ(clampCoordinate(k.in), k.out) << k.in;
}

class ArrangeTest : public EditingTest {};

// Nudges that follow one another share one undo step, which keeps the position before the first of
// them. Undo therefore goes from (1100, 950) straight to (1000, 1000), and redo goes back over
// both.
TEST_F(ArrangeTest, TwoNudgesLeaveOneUndoStepBackToTheFirstPosition) {
    RectElement* r = addRect(1000, 1000, 2000, 2000);
    select(&r->header);
    nudgeSelection(d, 100, 0);
    nudgeSelection(d, 0, -50);
    EXPECT_EQ(rectAt(1)->xMin, 1100);
    EXPECT_EQ(rectAt(1)->yMin, 950);
    EXPECT_EQ(countUndoSteps(frame), 1);
    undoStep(frame);
    EXPECT_EQ(rectAt(1)->xMin, 1000);
    EXPECT_EQ(rectAt(1)->yMin, 1000);
    redoStep(frame);
    EXPECT_EQ(rectAt(1)->xMin, 1100);
    EXPECT_EQ(rectAt(1)->yMin, 950);
    // A command between two nudges starts a new step.
    const int32_t steps = countUndoSteps(frame);
    // Clearing the flag does here what a command in between would do: the next nudge can't join
    // the earlier step. Done twice, it gives two steps and a final x of 1100 + 10 + 10.
    d->nudging = 0;
    nudgeSelection(d, 10, 0);
    d->nudging = 0;
    nudgeSelection(d, 10, 0);
    EXPECT_EQ(countUndoSteps(frame), steps + 2);
    EXPECT_EQ(rectAt(1)->xMin, 1120);
}

TEST_F(ArrangeTest, MoveAndResizeAreUndoneExactlyGroupsIncluded) {
    // The last argument is a line width of 20, which the resize below has to double and its undo
    // has to restore.
    RectElement* a = addRect(0, 0, 1000, 1000, false, 20);
    RectElement* b = addRect(3000, 2000, 4000, 5000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    // Whole snapshots are compared after undo and redo, so a change left behind in a member or in
    // the group shows up, not just a wrong corner.
    const auto before = snapshot();
    moveSelectionBy(d, 500, -700);
    EXPECT_EQ(rectAt(1)->xMin, 500);
    EXPECT_EQ(rectAt(2)->yMax, 4300);
    // The group's own box has to follow its members. It started at (0, 0), the corner of the first
    // rectangle.
    EXPECT_EQ(g->header.bounds.x, 500);
    EXPECT_EQ(g->header.bounds.y, -700);
    const auto moved = snapshot();
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    redoStep(frame);
    EXPECT_EQ(snapshot(), moved);
    // Resize the group's box to twice its size.
    const Rect from = at(3)->bounds;
    // 2 * w - 1 is the size that doubles exactly, as (2w - 1 - 1) / (w - 1) = 2. Plain 2 * w would
    // give a factor slightly above 2.
    const Rect to = {from.x, from.y, 2 * from.w - 1, 2 * from.h - 1};
    // The last argument of 1 asks for line widths to be scaled too, which takes the 20 to 40.
    resizeSelection(d, from, to, 1);
    EXPECT_EQ(at(3)->bounds.w, to.w);
    EXPECT_EQ(at(3)->bounds.h, to.h);
    EXPECT_EQ(rectAt(1)->line.width, 40);
    undoStep(frame);
    EXPECT_EQ(snapshot(), moved);
    EXPECT_EQ(rectAt(1)->line.width, 20);
    // Equal rectangles change nothing and record nothing.
    const int32_t steps = countUndoSteps(frame);
    resizeSelection(d, from, from, 0);
    EXPECT_EQ(countUndoSteps(frame), steps);
}

// The list holds three rectangles and their group as elements 1 to 4, and the copies follow in the
// same order: 5 and 6 are the group's members, 7 is the loose rectangle and 8 the group.
TEST_F(ArrangeTest, DuplicateOffsetsSelectsTheCopiesAndUndoRemovesThem) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    RectElement* c = addRect(6000, 0, 7000, 1000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    select(&c->header);
    // With no grid shown the command uses its fixed offset of 2000; the end of the test turns the
    // grid on.
    d->gridShown = 0;
    const auto before = snapshot();
    ASSERT_EQ(duplicateCommand(d), 1);
    ASSERT_EQ(count(), 8);
    // The sources are deselected, the copies selected and offset by 2000.
    EXPECT_EQ(g->header.flags & elementflag::selected, 0);
    EXPECT_EQ(at(1)->flags, 0);
    EXPECT_EQ(at(3)->flags, 0);
    // The group and the loose rectangle count as selected. The two members carry memberSelected
    // instead and are left out of the number.
    EXPECT_EQ(d->selectedCount, 2);
    const int16_t copyGroup = reinterpret_cast<GroupElement*>(at(8))->ownGroupNumber;
    // The copied group needs a number of its own, and the copied members must carry it. With the
    // old number they would belong to the source group.
    EXPECT_NE(copyGroup, g->ownGroupNumber);
    EXPECT_EQ(at(8)->type, elementtype::group);
    EXPECT_EQ(at(8)->flags, elementflag::selected);
    EXPECT_EQ(at(5)->groupNumber, copyGroup);
    EXPECT_EQ(at(6)->groupNumber, copyGroup);
    EXPECT_EQ(at(5)->flags, elementflag::memberSelected);
    EXPECT_EQ(rectAt(5)->xMin, 2000);
    EXPECT_EQ(rectAt(5)->yMin, 2000);
    EXPECT_EQ(rectAt(7)->xMin, 8000);
    EXPECT_EQ(at(8)->bounds.x, 2000);
    undoStep(frame);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(countGroups(d->elements), 1);
    redoStep(frame);
    EXPECT_EQ(count(), 8);
    // Redo has to bring back the link between members and group, not just the number of elements.
    EXPECT_EQ(at(5)->groupNumber, reinterpret_cast<GroupElement*>(at(8))->ownGroupNumber);
    EXPECT_EQ(rectAt(7)->xMin, 8000);
    undoStep(frame);
    ASSERT_EQ(count(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(snapshot()[i].bounds.x, before[i].bounds.x);
    // On a shown grid the offset is one grid step.
    d->gridShown = 1;
    d->snapToGrid = 1;
    d->gridStepX = 0.5;
    selectAll(d, 1);
    ASSERT_EQ(duplicateCommand(d), 1);
    // A grid step of 0.5 comes to 5000 units. The last copy is the group, so the one before it is
    // the rectangle that stood at 6000.
    EXPECT_EQ(rectAt(count() - 1)->xMin, 6000 + 5000);
}

TEST_F(ArrangeTest, FitKeepsTheSizeCentredOrTheProportions) {
    // Corners are inclusive: 0 to 999 is a width of 1000, and 0 to 499 a height of 500.
    RectElement* r = addRect(0, 0, 999, 499);
    select(&r->header);
    Rect target = {10000, 10000, 2000, 2000};
    fitSelectionToRect(d, &target, 8);
    EXPECT_EQ(rectAt(1)->header.bounds.w, 1000);
    // The centre of the target is x + ((w - 1) >> 1).
    EXPECT_EQ(rectAt(1)->header.bounds.x, 10000 + 999 - 500);
    target = {0, 0, 2000, 2000};
    // Mode 1 takes the target's height and lets the width follow: 500 to 2000 is a factor of 4, so
    // 1000 becomes about 4000, twice as wide as the target.
    fitSelectionToRect(d, &target, 1);
    EXPECT_NEAR(rectAt(1)->header.bounds.w, 4000, 2);
    EXPECT_EQ(rectAt(1)->header.bounds.h, 2000);
}

// Both calls change the elements and mark the document as modified but leave the undo list alone.
// Code that wants the change to be undoable has to record it itself.
TEST_F(ArrangeTest, TransformAndShiftDoNotRecordUndo) {
    RectElement* r = addRect(0, 0, 100, 100);
    select(&r->header);
    shiftSelection(d, 10, 10);
    Rect to = {10, 10, 202, 202};
    transformSelection(d, r->header.bounds, &to, 0);
    EXPECT_EQ(rectAt(1)->header.bounds.w, 202);
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_EQ(d->modified, 1);
}

TEST_F(ArrangeTest, RestoreElementsPutsSavedBytesBackOverChangedElements) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(2000, 0, 3000, 1000, false, 0, "b");
    select(&a->header);
    select(&b->header);
    ElementSelectionCopies saved{};
    saved.selection.selectionRef = -1;
    ASSERT_EQ(snapshotSelectionCopies(d, &saved, nullptr), 1);
    // Taken after the saved copies but before the changes, so it describes the same state that
    // restoreElements has to bring back.
    const auto before = snapshot();
    shiftSelection(d, 500, 500);
    // A longer name makes the current record larger than the saved one.
    ASSERT_NE(setElementProperty(d, at(2), propertycode::name, "a much longer name"), nullptr);
    ASSERT_EQ(restoreElements(d, saved.copies, saved.selection.positions, saved.selection.count), 1);
    EXPECT_EQ(snapshot(), before);
    char name[32] = {};
    getElementProperty(at(2), propertycode::name, name);
    EXPECT_STREQ(name, "b");
    // The name is stored behind the fixed part of the record: "b" and its terminator make the 2
    // extra bytes. The record must have shrunk back from the longer name.
    EXPECT_EQ(getRecordSize(d->elements, 2), static_cast<int32_t>(sizeof(RectElement)) + 2);
    // The copies and the array of positions stay with the caller after a restore, so both are
    // released here.
    freeElementList(saved.copies);
    freeMem(saved.selection.positions);
}

TEST_F(ArrangeTest, StatusTextsAndAutoScroll) {
    EXPECT_EQ(formatPointerPosition(d, d->pageX, d->pageY, 0), "x=0.000  y=0.000 mm");
    // 1000 units make a millimetre, and values are shown with four significant digits: 25000 units
    // read 25.00 in mm and 2.500 in cm.
    EXPECT_EQ(formatSizeStatus(d, 25000, 1000), "w=25.00  h=1.000 mm");
    d->unit = 1;
    EXPECT_EQ(formatSizeStatus(d, 25000, 1000), "w=2.500  h=0.1000 cm");
    // A device point: the page corner mapped to the view.
    const Point corner = toDevice(d->pageX, d->pageY);
    EXPECT_EQ(formatPointerPosition(d, corner.x, corner.y, 1).substr(0, 8), "x=0.000 ");
    // Without an object palette nothing is shown (and nothing fails).
    showPointerPosition(d, 0, 0, 0);
    showSizeStatus(d, 1, 1);
    const Rect& view = v->view;
    // The right and lower edges, x + w and y + h, already count as outside. The first row is
    // outside both at the left and at the top, yet scrolls in x alone.
    struct Case {
        int32_t x, y;
        int16_t result;
        int32_t dx, dy;
    } cases[] = {
        {view.x - 1, view.y - 5, 1, -16, 0},     // x first
        {view.x + view.w, view.y + 3, 1, 16, 0}, //
        {view.x + 3, view.y - 1, 1, 0, -16},     //
        {view.x + 3, view.y + view.h, 1, 0, 16}, //
        {view.x + 3, view.y + 3, 0, 0, 0},       // inside: the timer stops
    };
    for (const Case& k : cases) {
        // Starting at 99 shows that both distances are written by the call, the zeros included.
        int32_t dx = 99, dy = 99;
        EXPECT_EQ(checkAutoScroll(d, k.x, k.y, &dx, &dy), k.result);
        EXPECT_EQ(dx, k.dx);
        EXPECT_EQ(dy, k.dy);
    }
    // The element classes reach the same through the editor's table.
    int32_t dx = 0, dy = 0;
    EXPECT_EQ(checkEditorAutoScroll(d, view.x - 1, view.y + 3, &dx, &dy), 1);
    EXPECT_EQ(dx, -16);
    // Ends with the pointer inside the view, so that no scroll timer is left running after the
    // test.
    checkEditorAutoScroll(d, view.x + 3, view.y + 3, &dx, &dy);
}

// Makes a later allocation fail in each round until one fails between the copies, when some exist
// and others don't. What is checked then is that the finished copies stay usable and that no undo
// step was recorded for them.
TEST_F(ArrangeTest, ADuplicateThatRunsOutOfMemoryKeepsItsCopiesAndRecordsNothing) {
    addRect(0, 0, 1000, 1000);
    addRect(3000, 0, 4000, 1000);
    addRect(6000, 0, 7000, 1000);
    selectAll(d, 1);
    bool failedInTheCopies = false;
    for (int32_t k = 1; k < 60 && !failedInTheCopies; ++k) {
        // Old messages would hide which failure this round reported.
        clearShownMessages();
        const int16_t undoBefore = canUndoRedo(frame, 1);
        failAllocation(k);
        const int16_t result = duplicateSelection(d, 2000, 2000);
        // Disarmed right after the call, so that the checks and the cleanup can allocate again.
        failAllocation(0);
        if (result == 0) {
            const auto ids = shownMessageIds();
            ASSERT_FALSE(ids.empty());
            // A failure reported with another message is not the case looked for; the next round
            // tries the following allocation.
            if (ids.back() != ids::graph::outOfMemory) continue;
            // More than the three originals means that at least one copy was finished before
            // memory ran out. Otherwise the search goes on.
            failedInTheCopies = count() > 3;
            EXPECT_LT(count(), 6);
            EXPECT_EQ(canUndoRedo(frame, 1), undoBefore);
            // The list stays sound: every copy is a rectangle in the document.
            for (int32_t i = 1; i <= count(); ++i) EXPECT_EQ(at(i)->type, elementtype::rectangle);
            while (count() > 3) {
                deselectAll(d);
                select(at(count()));
                // Undo is switched off around the cleanup, so that removing leftover copies
                // records no step of its own.
                d->undoEnabled = 0;
                deleteSelection(d);
                d->undoEnabled = 1;
            }
        } else {
            // The duplicate succeeded, so its step is undone to get back to the three originals.
            undoStep(frame);
            ASSERT_EQ(count(), 3);
        }
        // The next round must duplicate just the originals, so the selection is built anew.
        deselectAll(d);
        selectAll(d, 1);
    }
    // Without this the test would pass if no round ever failed among the copies, for instance
    // because 60 allocations no longer reach that far.
    EXPECT_TRUE(failedInTheCopies);
}
