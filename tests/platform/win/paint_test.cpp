// Painting: update regions, paint only of what is invalid, clipping of
// children and siblings, scrolling, invalidation from other threads.
#include <thread>

#include "fixture.h"
#include "platform/gpi/ps.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"

using namespace win;

namespace {

constexpr gpi::Colour kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

struct PaintLog {
    Hwnd hwnd;
    Bounds area;
};
std::vector<PaintLog>& paints() {
    static std::vector<PaintLog> list;
    return list;
}

// Fills what it is asked to paint with the colour in window word 0.
MsgResult painterProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m == msg::paint) {
        Bounds area;
        gpi::PresSpace* ps = beginPaint(h, &area);
        paints().push_back({h, area});
        gpi::setColour(ps, static_cast<gpi::Colour>(windowPtr(h, 0)));
        gpi::fillRect(ps, windowRect(h));
        endPaint(ps);
        return 0;
    }
    if (m == msg::eraseBackground) return 0;
    return defWindowProc(h, m, a, b);
}

} // namespace

class PaintTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        paints().clear();
        ASSERT_TRUE(registerClass("painter", painterProc, 0, 1));
    }
    Hwnd painter(Hwnd parent, Bounds b, gpi::Colour c, uint32_t style = ws::visible) {
        Hwnd h = createWindow({.parent = parent,
                               .className = "painter",
                               .style = style,
                               .x = b.left,
                               .y = b.bottom,
                               .cx = gpi::widthOf(b),
                               .cy = gpi::heightOf(b)});
        setWindowPtr(h, 0, static_cast<MsgParam>(c));
        invalidateRect(h, nullptr, false);
        return h;
    }
    gpi::Colour at(int x, int y) { return win::test::desktopPixel({x, y}); }
};

TEST_F(PaintTest, NewWindowsPaintOnceAndThenOnlyWhatIsInvalid) {
    Hwnd h = painter(0, {10, 10, 110, 60}, kRed);
    win::test::processPending();
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(109, 59), kRed);
    EXPECT_EQ(at(110, 60), querySysColour(SysColour::desktop));
    paints().clear();
    win::test::processPending();
    EXPECT_TRUE(paints().empty()); // nothing is invalid any more
    setWindowPtr(h, 0, kGreen);
    Bounds part{20, 5, 30, 15};
    invalidateRect(h, &part, false);
    EXPECT_EQ(queryUpdateRegion(h).extents(), part);
    win::test::processPending();
    ASSERT_EQ(paints().size(), 1u);
    EXPECT_EQ(paints()[0].area, part);
    EXPECT_TRUE(queryUpdateRegion(h).isEmpty());
    EXPECT_EQ(at(10 + 20, 10 + 5), kGreen);
    EXPECT_EQ(at(10 + 29, 10 + 14), kGreen);
    EXPECT_EQ(at(10 + 30, 10 + 5), kRed); // outside the invalid part
    EXPECT_EQ(at(10 + 19, 10 + 14), kRed);
}

TEST_F(PaintTest, ParentPaintLeavesClippedChildrenAlone) {
    Hwnd parent = painter(0, {0, 0, 200, 200}, kRed, ws::visible | ws::clipChildren);
    Hwnd child = painter(parent, {50, 50, 100, 100}, kGreen);
    win::test::processPending();
    EXPECT_EQ(at(60, 60), kGreen);
    paints().clear();
    setWindowPtr(parent, 0, kBlue);
    invalidateRect(parent, nullptr, false);
    win::test::processPending();
    EXPECT_EQ(at(10, 10), kBlue);
    EXPECT_EQ(at(60, 60), kGreen);
    ASSERT_EQ(paints().size(), 1u);
    EXPECT_EQ(paints()[0].hwnd, parent);
    // With children included the child paints too.
    invalidateRect(parent, nullptr, true);
    paints().clear();
    win::test::processPending();
    EXPECT_EQ(paints().size(), 2u);
    (void)child;
}

// A parent that does not clip its children paints over them; what it
// paints over a child the child paints again, whichever painted first. A
// form shrunk with its items moved back to its top (a palette in a frame
// the cascade made smaller) had its items painted before the form's stale
// update, and showed the form's background over their lower parts.
TEST_F(PaintTest, WhatAParentPaintsOverAChildTheChildPaintsAgain) {
    struct Case {
        const char* what;
        bool childFirst; // the child painted before its parent
        bool clipping;   // the parent clips its children
    };
    const Case cases[] = {
        {"child first", true, false},
        {"parent first", false, false},
        {"clipping parent, child first", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t style = ws::visible | (c.clipping ? ws::clipChildren : 0u);
        Hwnd parent = painter(0, {0, 0, 200, 200}, kRed, style);
        Hwnd child = painter(parent, {20, 120, 80, 160}, kGreen);
        win::test::processPending();
        // The parent's update is taken with the child where it stands; the
        // child then moves down into that part.
        invalidateRect(parent, nullptr, false);
        setWindowPos(child, 0, 20, 100, 0, 0, swp::move);
        if (c.childFirst) updateWindow(child);
        updateWindow(parent);
        win::test::processPending();
        for (const Point p : {Point{30, 105}, Point{30, 125}, Point{70, 139}})
            EXPECT_EQ(at(p.x, p.y), kGreen) << p.x << "," << p.y;
        EXPECT_EQ(at(30, 145), kRed) << "where the child stood";
        destroyWindow(parent);
        win::test::processPending();
    }
}

TEST_F(PaintTest, DrawingOutsidePaintIsClippedByChildrenAndSiblingsAbove) {
    Hwnd parent = painter(0, {0, 0, 300, 300}, kRed, ws::visible | ws::clipChildren);
    Hwnd lower = painter(parent, {10, 10, 110, 110}, kGreen, ws::visible | ws::clipSiblings);
    Hwnd upper = painter(parent, {60, 60, 160, 160}, kBlue, ws::visible | ws::clipSiblings);
    Hwnd inner = painter(lower, {0, 0, 20, 20}, kBlue);
    win::test::processPending();
    // Paint the lower sibling white outside a paint message.
    gpi::PresSpace* ps = getPresSpace(lower);
    gpi::setColour(ps, 0xFFFFFF);
    gpi::fillRect(ps, windowRect(lower));
    releasePresSpace(ps);
    EXPECT_EQ(at(30, 30), 0xFFFFFFu);
    EXPECT_EQ(at(70, 70), kBlue);     // the upper sibling is untouched
    EXPECT_EQ(at(15, 15), 0xFFFFFFu); // lower does not clip its child: drawn over
    // A parent that clips children draws nowhere inside them.
    ps = getPresSpace(parent);
    gpi::setColour(ps, 0x000000);
    gpi::fillRect(ps, windowRect(parent));
    releasePresSpace(ps);
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(30, 30), 0xFFFFFFu);
    EXPECT_EQ(at(150, 150), kBlue);
    (void)upper;
    (void)inner;
}

TEST_F(PaintTest, MovingAWindowRepaintsWhatItUncovers) {
    Hwnd below = painter(0, {0, 0, 200, 200}, kGreen);
    Hwnd above = painter(0, {20, 20, 70, 70}, kRed);
    win::test::processPending();
    paints().clear();
    setWindowPos(above, 0, 100, 100, 0, 0, swp::move);
    win::test::processPending();
    EXPECT_EQ(at(30, 30), kGreen);
    EXPECT_EQ(at(110, 110), kRed);
    bool belowPainted = false;
    for (auto& p : paints())
        if (p.hwnd == below) {
            belowPainted = true;
            EXPECT_EQ(p.area, (Bounds{20, 20, 70, 70}));
        }
    EXPECT_TRUE(belowPainted);
    showWindow(above, false);
    EXPECT_EQ(at(110, 110), kGreen);
}

TEST_F(PaintTest, ScrollingMovesPixelsAndInvalidatesTheUncoveredStrip) {
    Hwnd h = painter(0, {0, 0, 100, 100}, kRed);
    win::test::processPending();
    gpi::PresSpace* ps = getPresSpace(h);
    gpi::setColour(ps, kBlue);
    gpi::fillRect(ps, {0, 0, 10, 10});
    releasePresSpace(ps);
    paints().clear();
    scrollWindow(h, 20, 30, nullptr, nullptr, false);
    EXPECT_EQ(queryUpdateRegion(h).rects().size(), 2u);
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {25, 35}), kBlue);
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {95, 95}), kRed);
    setWindowPtr(h, 0, kGreen);
    win::test::processPending();
    EXPECT_EQ(at(5, 5), kGreen);  // uncovered strip was painted again
    EXPECT_EQ(at(25, 35), kBlue); // moved pixels were not
    EXPECT_EQ(at(50, 50), kRed);
}

TEST_F(PaintTest, InvalidationFromAWorkerThreadArrives) {
    Hwnd h = painter(0, {0, 0, 100, 100}, kRed);
    win::test::processPending();
    setWindowPtr(h, 0, kGreen);
    std::thread t([&] {
        Bounds b{0, 0, 10, 10};
        EXPECT_TRUE(postInvalidateRect(h, &b));
    });
    t.join();
    win::test::processPending();
    EXPECT_EQ(at(5, 5), kGreen);
    EXPECT_EQ(at(50, 50), kRed);
    std::thread t2([&] { EXPECT_TRUE(invalidateRect(h, nullptr, false)); });
    t2.join();
    win::test::processPending();
    EXPECT_EQ(at(50, 50), kGreen);
}

TEST_F(PaintTest, SyncPaintWindowsPaintAtOnce) {
    Hwnd h = painter(0, {0, 0, 50, 50}, kRed, ws::visible | ws::syncPaint);
    EXPECT_TRUE(queryUpdateRegion(h).isEmpty());
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {5, 5}), kRed);
}

TEST_F(PaintTest, LongLivedSpacesFollowTheWindow) {
    Hwnd h = painter(0, {0, 0, 100, 100}, kRed);
    win::test::processPending();
    gpi::PresSpace* ps = getPresSpace(h);
    setWindowPos(h, 0, 200, 200, 0, 0, swp::move);
    win::test::processPending();
    ASSERT_TRUE(syncPresSpace(h, ps));
    gpi::setColour(ps, kBlue);
    gpi::fillRect(ps, {0, 0, 10, 10});
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {205, 205}), kBlue);
    EXPECT_NE(gpi::surfacePixel(desktopSurface(), {5, 5}), kBlue);
    // Painting into it: only the update area, then back to the whole window.
    Bounds part{50, 50, 60, 60};
    invalidateRect(h, &part, false);
    Bounds got;
    ASSERT_TRUE(beginPaintInto(h, ps, &got));
    EXPECT_EQ(got, part);
    EXPECT_TRUE(queryUpdateRegion(h).isEmpty());
    gpi::setColour(ps, kGreen);
    gpi::fillRect(ps, windowRect(h));
    endPaintInto(h, ps);
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {255, 255}), kGreen);
    EXPECT_EQ(gpi::surfacePixel(desktopSurface(), {245, 245}), kRed);
    EXPECT_EQ(gpi::presSpaceClip(ps).extents(), windowRect(h));
    releasePresSpace(ps);
}

TEST_F(PaintTest, ScrollingCanMoveChildrenAlong) {
    Hwnd parent = painter(0, {0, 0, 200, 200}, kRed, ws::visible | ws::clipChildren);
    Hwnd child = painter(parent, {10, 10, 30, 30}, kGreen);
    Hwnd outside = painter(parent, {150, 150, 170, 170}, kGreen);
    win::test::processPending();
    Bounds area{0, 0, 100, 100};
    scrollWindow(parent, 5, 7, &area, nullptr, true);
    EXPECT_EQ(windowBounds(child), (Bounds{15, 17, 35, 37}));
    EXPECT_EQ(windowBounds(outside), (Bounds{150, 150, 170, 170}));
    EXPECT_EQ(at(16, 18), kGreen);
    EXPECT_EQ(at(11, 11), kRed);
}
