// The rubber band driven by the pointer on the headless window system.
#include "editing_fixture.h"
#include "graph/editor/rubberband.h"

namespace {

// Keeps what the band's callback was given, for the tests to check afterwards. The -1 in leftwards
// is neither of the values a finished band reports, 0 or 1, so a callback that never ran can be
// told apart.
struct BandResult {
    int calls = 0;
    Rect rect{};
    int16_t leftwards = -1;
};
// Global because the callback is a plain function and the tests pass no user data. SetUp resets
// it, so the call count starts at 0 in each test.
BandResult result;

// Records the arguments first and then hands them on to selectInRect, so one drag tests both the
// band and the selection. The rectangle is copied because it is looked at after the band has
// ended.
void recordBand(GraphDocument* d, RubberBand* band, void* userData, int16_t leftwards) {
    ++result.calls;
    result.rect = band->rect;
    result.leftwards = leftwards;
    selectInRect(d, band, userData, leftwards);
}

} // namespace

class RubberBandTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        result = {};
        const Point c = centre();
        // Left: wholly inside the band below; right: only touched by it.
        inside = addRect(c.x - 20000, c.y - 10000, c.x - 10000, c.y + 10000, true);
        // Spans 10000 to 40000 right of the centre, so a band edge at 20000 cuts through it.
        touched = addRect(c.x + 10000, c.y - 10000, c.x + 40000, c.y + 10000, true);
        outside = addRect(c.x + 60000, c.y + 60000, c.x + 70000, c.y + 70000, true);
        win::test::processPending();
    }
    // Presses at one document point, starts the band there and drags to
    // the other.
    void band(Point from, Point to, bool release = true) {
        win::test::pressButton(onDesktop(from.x, from.y));
        // The band starts with no size at the pressed point. The press alone is not relied on to
        // start it.
        startRubberBand(d, {from.x, from.y, 0, 0}, 0, 0, recordBand, nullptr);
        EXPECT_EQ(isRubberBandActive(), 1);
        win::test::movePointer(onDesktop((from.x + to.x) / 2, (from.y + to.y) / 2));
        win::test::movePointer(onDesktop(to.x, to.y));
        // Without the release the band stays active, and the calling test has to end it itself.
        if (release) win::test::releaseButton(onDesktop(to.x, to.y));
    }
    RectElement* inside = nullptr;
    RectElement* touched = nullptr;
    RectElement* outside = nullptr;
};

TEST_F(RubberBandTest, DraggedRightwardsItSelectsOnlyEnclosedElements) {
    const Point c = centre();
    band({c.x - 30000, c.y - 20000}, {c.x + 20000, c.y + 20000});
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.leftwards, 0);
    EXPECT_EQ(isRubberBandActive(), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_TRUE(inside->header.flags & elementflag::selected);
    EXPECT_FALSE(touched->header.flags & elementflag::selected);
    EXPECT_FALSE(outside->header.flags & elementflag::selected);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_GT(result.rect.w, 0);
    EXPECT_GT(result.rect.h, 0);
}

// Covers the same area as the rightward test with the ends exchanged, so only the direction can
// account for the second selected element.
TEST_F(RubberBandTest, DraggedLeftwardsItSelectsTouchedElementsToo) {
    const Point c = centre();
    band({c.x + 20000, c.y + 20000}, {c.x - 30000, c.y - 20000});
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.leftwards, 1);
    EXPECT_TRUE(inside->header.flags & elementflag::selected);
    EXPECT_TRUE(touched->header.flags & elementflag::selected);
    EXPECT_FALSE(outside->header.flags & elementflag::selected);
    EXPECT_EQ(d->selectedCount, 2);
    // The rectangle comes normalised: its corner is the smaller one.
    EXPECT_LE(result.rect.x, c.x - 29000);
    EXPECT_GT(result.rect.w, 0);
}

// The point lies within the left rectangle, yet the callback still runs once and its empty band
// selects nothing.
TEST_F(RubberBandTest, AClickWithoutMovementSelectsNothing) {
    const Point c = centre();
    const Point p{c.x - 15000, c.y};
    win::test::pressButton(onDesktop(p.x, p.y));
    startRubberBand(d, {p.x, p.y, 0, 0}, 0, 0, recordBand, nullptr);
    win::test::releaseButton(onDesktop(p.x, p.y));
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(d->selectedCount, 0);
    EXPECT_FALSE(inside->header.flags & elementflag::selected);
}

// This band would enclose both the left and the middle rectangle, so a count of 0 shows that the
// cancelled size of -1 kept selectInRect from selecting.
TEST_F(RubberBandTest, EscCallsTheCallbackWithWidthAndHeightMinusOne) {
    const Point c = centre();
    band({c.x - 30000, c.y - 20000}, {c.x + 50000, c.y + 20000}, false);
    EXPECT_EQ(result.calls, 0);
    win::test::pressKey(win::vk::esc);
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.rect.w, -1);
    EXPECT_EQ(result.rect.h, -1);
    EXPECT_EQ(d->selectedCount, 0);
    EXPECT_EQ(isRubberBandActive(), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // The button was still down when Esc ended the band. Its late release must not call the
    // callback a second time.
    win::test::releaseButton(onDesktop(c.x + 50000, c.y + 20000));
    EXPECT_EQ(result.calls, 1);
}

TEST_F(RubberBandTest, TheBandLeavesNoPixelsBehind) {
    const Point c = centre();
    gpi::Surface* before = viewPicture(v);
    band({c.x - 30000, c.y - 20000}, {c.x + 20000, c.y + 20000}, false);
    gpi::Surface* during = viewPicture(v);
    // Shows that the band was visible at all; otherwise equal pictures before and after would
    // prove nothing.
    EXPECT_GT(shareOff(before, during, 0, 0), 0.0);
    win::test::pressKey(win::vk::esc);
    gpi::Surface* after = viewPicture(v);
    EXPECT_EQ(shareOff(before, after, 0, 0), 0.0);
    gpi::destroySurface(before);
    gpi::destroySurface(during);
    gpi::destroySurface(after);
}
