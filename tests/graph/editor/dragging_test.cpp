// The move and resize drags driven by the pointer on the headless window
// system.
#include <cstdlib>

#include "editing_fixture.h"
#include "graph/editor/dragging.h"
#include "graph/editor/snapping.h"

// The table runs resizeBoxForHandle on its own, without a window or a drag. Boxes are inclusive,
// so the far edge is x + w - 1: handle 4 pulled to (300, 300) gives w = 300 - 100 + 1 = 201 and h
// = 300 - 200 + 1 = 101. Where a handle moves the low side the far edge stays: handle 0 at x 0
// gives 200 - 0 + 1 = 201.
TEST(ResizeBoxTable, HandlesMoveTheirSidesAndKeepTheOpposite) {
    const Rect from = {100, 200, 101, 51}; // right 200, bottom 250
    // Handles 0, 2, 4 and 6 are corners and 1, 3, 5 and 7 edges. An edge row passes 999 for the
    // coordinate its handle must ignore, so a result that used it would show at once.
    struct Case {
        int16_t handle;
        int32_t px, py;
        int16_t keep;
        Rect to;
    } cases[] = {
        {4, 300, 300, 0, {100, 200, 201, 101}},
        {0, 0, 150, 0, {0, 150, 201, 101}},
        {2, 300, 150, 0, {100, 150, 201, 101}},
        {6, 0, 300, 0, {0, 200, 201, 101}},
        {1, 999, 150, 0, {100, 150, 101, 101}},
        {3, 300, 999, 0, {100, 200, 201, 51}},
        {5, 999, 300, 0, {100, 200, 101, 101}},
        {7, 0, 999, 0, {0, 200, 201, 51}},
        // Past the opposite corner: a negative size that mirrors.
        {4, 50, 250, 0, {100, 200, -49, 51}},
        // Proportions: the side that grew less follows.
        {4, 300, 260, 1, {100, 200, 201, 101}},
        {1, 999, 200, 1, {100, 200, 101, 51}},
        // An edge with proportions: the other side follows, the far side stays.
        {3, 300, 999, 1, {100, 200, 201, 101}},
        {0, 0, 200, 1, {0, 150, 201, 101}},
    };
    for (const auto& k : cases) {
        // With proportions kept, handle 4 at (300, 260) first gives 201 by 61. The width grew by
        // more, so its factor 201 / 101 is applied to the height: 51 becomes 101.
        const Rect to = resizeBoxForHandle(from, k.handle, k.px, k.py, k.keep);
        EXPECT_EQ(to.x, k.to.x) << "handle " << k.handle;
        EXPECT_EQ(to.y, k.to.y) << "handle " << k.handle;
        EXPECT_EQ(to.w, k.to.w) << "handle " << k.handle;
        EXPECT_EQ(to.h, k.to.h) << "handle " << k.handle;
    }
}

// Each test starts with one selected rectangle, 60 by 40 view pixels around the centre of the
// visible page. Object snapping and the grid are off, so the distances the pointer travels reach
// the element unaltered.
class DraggingTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        const Point c = centre();
        // Offsets in the tests are multiples of this length, so they mean the same number of view
        // pixels whatever the zoom; the tolerances are given in it too.
        pixel = viewLength(d, 1);
        r = addRect(c.x - 30 * pixel, c.y - 20 * pixel, c.x + 30 * pixel, c.y + 20 * pixel, true);
        selectElement(d, &r->header, 1);
        objectSnapping = 0;
        d->gridShown = 0;
        win::test::processPending();
    }
    void TearDown() override {
        // objectSnapping is a global, not a field of the document, so it has to be put back for
        // the tests that follow.
        objectSnapping = 1;
        EditingTest::TearDown();
    }
    // Presses at a document point and starts a drag there.
    void pressAndMove(Point at) {
        // The button goes down in desktop coordinates while startMoveDrag takes view coordinates;
        // both are derived from the same document point. The drag is started directly and the
        // element handed to it, so no tool or hit test decides what moves.
        win::test::pressButton(onDesktop(at.x, at.y));
        const Point dev = toDevice(at.x, at.y);
        startMoveDrag(d, &r->header, static_cast<int16_t>(dev.x), static_cast<int16_t>(dev.y));
    }
    void pressAndResize(int16_t handle) {
        const Rect& b = r->header.bounds;
        // The far side is at b.x + b.w - 1 because the box is inclusive. An edge handle is pressed
        // at one end of its side instead of the middle, which is enough since the resize ignores
        // the coordinate along that side.
        const int32_t hx = handle == 0 || handle == 6 || handle == 7 ? b.x : b.x + b.w - 1;
        const int32_t hy = handle == 0 || handle == 1 || handle == 2 ? b.y : b.y + b.h - 1;
        win::test::pressButton(onDesktop(hx, hy));
        const Point dev = toDevice(hx, hy);
        startResizeDrag(d, &r->header, static_cast<int16_t>(dev.x), static_cast<int16_t>(dev.y), handle);
        // Kept in document units so that the tests can give their moves relative to the pressed
        // handle.
        start = {hx, hy};
    }
    void moveTo(Point p, uint16_t shift = 0) { win::test::movePointer(onDesktop(p.x, p.y), shift); }
    void releaseAt(Point p, uint16_t shift = 0) { win::test::releaseButton(onDesktop(p.x, p.y), 1, shift); }
    int32_t pixel = 0;
    RectElement* r = nullptr;
    Point start{};
};

TEST_F(DraggingTest, AMoveDragMovesTheSelectionByThePointersTravel) {
    const Point c = centre();
    const auto before = snapshot();
    pressAndMove(c);
    EXPECT_EQ(isDragActive(), 1);
    moveTo({c.x + 20 * pixel, c.y + 10 * pixel});
    // The second move replaces the first: the travel counts from the press, so the result is 40
    // and -30 pixels and not the sum of both moves.
    moveTo({c.x + 40 * pixel, c.y - 30 * pixel});
    releaseAt({c.x + 40 * pixel, c.y - 30 * pixel});
    EXPECT_EQ(isDragActive(), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // Within the rounding of a pixel at either end.
    EXPECT_NEAR(r->xMin - before[0].bounds.x, 40 * pixel, 2 * pixel);
    EXPECT_NEAR(r->yMin - before[0].bounds.y, -30 * pixel, 2 * pixel);
    // A single undo has to restore everything, so the moves and the release together make one
    // step.
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DraggingTest, AltKeepsYAndShiftAltKeepsX) {
    const Point c = centre();
    const Rect before = r->header.bounds;
    pressAndMove(c);
    moveTo({c.x + 40 * pixel, c.y + 30 * pixel}, win::kc::alt);
    releaseAt({c.x + 40 * pixel, c.y + 30 * pixel}, win::kc::alt);
    EXPECT_NEAR(r->header.bounds.x - before.x, 40 * pixel, pixel);
    EXPECT_EQ(r->header.bounds.y, before.y);
    const Rect moved = r->header.bounds;
    // The rectangle now spans 10 to 70 pixels right of c, so this press lies outside it. That does
    // not matter, because pressAndMove hands the element to the drag.
    pressAndMove(c);
    moveTo({c.x + 40 * pixel, c.y + 30 * pixel}, win::kc::alt | win::kc::shift);
    // Shift is let go before the release, since Shift held at the release asks for a duplicate. x
    // must still be unchanged, so the constraint of the last move outlasts the key.
    releaseAt({c.x + 40 * pixel, c.y + 30 * pixel}, win::kc::alt);
    EXPECT_EQ(r->header.bounds.x, moved.x);
    EXPECT_NEAR(r->header.bounds.y - moved.y, 30 * pixel, pixel);
}

TEST_F(DraggingTest, MovesInsideTheDeadZoneAreIgnoredAndAClickSelectsTheElementAlone) {
    const Point c = centre();
    RectElement* other = addRect(c.x + 100 * pixel, c.y, c.x + 120 * pixel, c.y + 20 * pixel, true);
    // Both rectangles are selected here, so the final count of 1 shows that the click reduced the
    // selection and did not merely keep it.
    setElementSelected(d, &other->header, 1);
    const auto before = snapshot();
    pressAndMove(c);
    moveTo({c.x + 2 * pixel, c.y + 2 * pixel});
    releaseAt({c.x + 2 * pixel, c.y + 2 * pixel});
    // Nothing moved; the click leaves the element under it selected alone.
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(r->header.bounds.x, before[0].bounds.x);
    EXPECT_EQ(other->header.bounds.x, before[1].bounds.x);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_TRUE(r->header.flags & elementflag::selected);
    EXPECT_FALSE(other->header.flags & elementflag::selected);
    EXPECT_EQ(countUndoSteps(frame), 0);
}

TEST_F(DraggingTest, ShiftAtTheReleaseDuplicates) {
    const Point c = centre();
    const Rect before = r->header.bounds;
    pressAndMove(c);
    moveTo({c.x + 40 * pixel, c.y + 30 * pixel});
    // Only the keys at the release decide this; the move before it was made without Shift. The
    // original stays first in its old place and unselected, and the copy follows it, moved and
    // selected.
    releaseAt({c.x + 40 * pixel, c.y + 30 * pixel}, win::kc::shift);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(rectAt(1)->header.bounds.x, before.x);
    EXPECT_EQ(rectAt(1)->header.flags, 0);
    EXPECT_NEAR(rectAt(2)->header.bounds.x - before.x, 40 * pixel, pixel);
    EXPECT_EQ(rectAt(2)->header.flags, elementflag::selected);
    undoStep(frame);
    EXPECT_EQ(count(), 1);
}

TEST_F(DraggingTest, EscRestoresEverything) {
    const Point c = centre();
    // Taken before the drag as the reference. The later comparisons demand a difference of 0.0, so
    // no trace of the drag's drawing may stay on the view.
    gpi::Surface* picture = viewPicture(v);
    const auto before = snapshot();
    pressAndMove(c);
    moveTo({c.x + 40 * pixel, c.y + 30 * pixel});
    win::test::pressKey(win::vk::esc);
    EXPECT_EQ(isDragActive(), 0);
    // The button is still down after Esc, so its release arrives with no drag active and must
    // neither move the element nor record a step.
    releaseAt({c.x + 40 * pixel, c.y + 30 * pixel});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(countUndoSteps(frame), 0);
    // Pending messages are run before the view is captured, so that outstanding repainting is
    // included.
    win::test::processPending();
    gpi::Surface* after = viewPicture(v);
    EXPECT_EQ(shareOff(picture, after, 0, 0), 0.0);
    // The same for a resize.
    pressAndResize(resizehandle::bottomRight);
    moveTo({start.x + 40 * pixel, start.y + 30 * pixel});
    win::test::pressKey(win::vk::esc);
    releaseAt({start.x + 40 * pixel, start.y + 30 * pixel});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(countUndoSteps(frame), 0);
    win::test::processPending();
    gpi::Surface* afterResize = viewPicture(v);
    EXPECT_EQ(shareOff(picture, afterResize, 0, 0), 0.0);
    gpi::destroySurface(picture);
    gpi::destroySurface(after);
    gpi::destroySurface(afterResize);
}

TEST_F(DraggingTest, CornersKeepProportionsUnlessShiftIsHeld) {
    const Rect before = r->header.bounds;
    pressAndResize(resizehandle::bottomRight);
    // The pointer asks for twice the width but only 1.2 times the height. Without Shift the larger
    // factor rules both sides; with Shift, further down, each side follows the pointer by itself.
    moveTo({start.x + before.w, start.y + before.h / 5});
    releaseAt({start.x + before.w, start.y + before.h / 5});
    // The width doubled; the height followed it.
    EXPECT_NEAR(r->header.bounds.w, 2 * before.w, 2 * pixel);
    EXPECT_NEAR(r->header.bounds.h, 2 * before.h, 2 * pixel);
    EXPECT_EQ(r->header.bounds.x, before.x);
    EXPECT_EQ(r->header.bounds.y, before.y);
    undoStep(frame);
    EXPECT_EQ(r->header.bounds.w, before.w);
    pressAndResize(resizehandle::bottomRight);
    moveTo({start.x + before.w, start.y + before.h / 5}, win::kc::shift);
    releaseAt({start.x + before.w, start.y + before.h / 5}, win::kc::shift);
    EXPECT_NEAR(r->header.bounds.w, 2 * before.w, 2 * pixel);
    EXPECT_NEAR(r->header.bounds.h, before.h + before.h / 5, 2 * pixel);
}

TEST_F(DraggingTest, ACornerPastTheOppositeCornerMirrorsAndASizeOfZeroCancels) {
    const Rect before = r->header.bounds;
    pressAndResize(resizehandle::bottomRight);
    // y stays at the pressed height and Shift is held, so only the width changes and the mirroring
    // shows in x alone.
    const Point beyond = {before.x - 20 * pixel, start.y};
    moveTo(beyond, win::kc::shift);
    releaseAt(beyond, win::kc::shift);
    // Mirrored about the left edge: the box now ends where it began.
    EXPECT_NEAR(r->header.bounds.x, before.x - 20 * pixel, 2 * pixel);
    // The old left edge becomes the last unit inside the mirrored box, hence x + w = before.x + 1.
    EXPECT_NEAR(r->header.bounds.x + r->header.bounds.w, before.x + 1, 2);
    EXPECT_NEAR(r->header.bounds.h, before.h, 2 * pixel);
    EXPECT_EQ(countUndoSteps(frame), 1);
    undoStep(frame);
    EXPECT_EQ(r->header.bounds.x, before.x);
    // A width of 0: nothing changes and nothing is recorded. On the page
    // grid the handle lands exactly one unit left of the left edge.
    d->gridShown = 1;
    d->snapToGrid = 1;
    d->snapFromStart = 0;
    d->gridStepX = 1.0;
    const Point c = centre();
    // The multiple of 10000 units from the page's edge next to the centre; 10000 is the distance
    // that a gridStepX of 1.0 stands for here.
    const int32_t grid = d->pageX + ((c.x - d->pageX) / 10000) * 10000;
    // Starting one unit right of a grid line makes a width of 0 reachable: with the handle on the
    // line, w = grid - (grid + 1) + 1 = 0.
    RectElement* onGrid = addRect(grid + 1, c.y, grid + 30001, c.y + 10000, true);
    deselectAll(d);
    selectElement(d, &onGrid->header, 1);
    // pressAndResize works on r, so r must point to the new rectangle.
    r = onGrid;
    const Rect gridBox = onGrid->header.bounds;
    const int32_t steps = countUndoSteps(frame);
    pressAndResize(resizehandle::right);
    // The first move gives a real width of 10000, so the drag is well under way before the second
    // brings the width to 0.
    moveTo({grid + 10000, start.y});
    moveTo({grid, start.y});
    releaseAt({grid, start.y});
    EXPECT_EQ(onGrid->header.bounds.w, gridBox.w);
    EXPECT_EQ(onGrid->header.bounds.x, gridBox.x);
    EXPECT_EQ(countUndoSteps(frame), steps);
    // One grid step further right it resizes.
    pressAndResize(resizehandle::right);
    moveTo({grid + 20000, start.y});
    releaseAt({grid + 20000, start.y});
    // From grid + 1 to grid + 20000 inclusive is 20000 units.
    EXPECT_EQ(onGrid->header.bounds.w, 20000);
    undoStep(frame);
    EXPECT_EQ(onGrid->header.bounds.w, gridBox.w);
}
