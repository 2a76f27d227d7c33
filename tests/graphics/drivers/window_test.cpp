// Screen contexts on a window of the window library: the window's shared
// presentation space, its list of contexts, and the height the library
// hands down on size changes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/win/test.h"

namespace {

// Opens screen contexts on windows and checks what they draw by reading pixels back from the
// desktop. SetUp starts the screen driver, the context drivers and the window library in that
// order, then shows doc, the window behind openOnWindow and clientPixel; TearDown ends the library
// before the drivers. Showing, moving or destroying a window is followed by processPending, so
// that pending messages are handled before the test goes on.
int32_t quietHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

class WindowScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-graphics-test"), 1);
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", quietHandler, nullptr, 1);
        doc = createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "doc", quietHandler, nullptr, 0);
        ASSERT_NE(doc, nullptr);
        // Position, then size: the client area is 200 wide and 100 high, which the coordinates in
        // the tests rely on.
        Rect client{40, 60, 200, 100};
        showWindow(doc, &client);
        win::test::processPending();
    }
    void TearDown() override {
        termWindowLibrary();
        shutdownVgcDrivers();
    }
    Vgc* openOnWindow() {
        Vgc* v = openVgc(kDeviceScreen, 0, doc, nullptr);
        if (v) {
            setVgcMapping(v, 0, 0, 80, 80); // page units are pixels, y from the top
        }
        return v;
    }
    // Takes y from the top, like the mapping of openOnWindow, and turns it round for toDesktop: at
    // height 100, 15 becomes 84. The height is asked for at each call, so the result also holds
    // after a size change.
    gpi::Colour clientPixel(int32_t x, int32_t y) {
        int16_t w, h;
        getWindowSize(doc, &w, &h);
        return win::test::desktopPixel(win::test::toDesktop(doc->clientHwnd, {x, h - 1 - y}));
    }
    QplWindow* main = nullptr;
    QplWindow* doc = nullptr;
};

} // namespace

TEST_F(WindowScreenTest, ContextsShareTheWindowsSpaceUntilTheLastCloses) {
    Vgc* a = openOnWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(doc->ps, nullptr);
    EXPECT_EQ(a->ownerWindow, doc);
    Vgc* b = openOnWindow();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->driverState, b->driverState);
    ASSERT_EQ(doc->contexts.count, 2);
    EXPECT_EQ(getArrayPtr(&doc->contexts, 0), b); // newest first
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 0, 255, 0};
    setFillAttr(a, f);
    drawBox(a, CornerBox{10, 10, 30, 20});
    EXPECT_EQ(clientPixel(15, 15), 0x0000FFu);
    // The newer context closes first; the space must outlive it for a, and goes with the second
    // close.
    closeVgc(b);
    EXPECT_NE(doc->ps, nullptr);
    EXPECT_EQ(doc->contexts.count, 1);
    closeVgc(a);
    EXPECT_EQ(doc->ps, nullptr);
    EXPECT_EQ(doc->contexts.count, 0);
}

TEST_F(WindowScreenTest, SizeChangesReachTheContexts) {
    Vgc* a = openOnWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(queryVgcValue(a, 4), 100);
    Rect bigger{40, 60, 260, 150};
    showWindow(doc, &bigger);
    win::test::processPending();
    EXPECT_EQ(queryVgcValue(a, 4), 150);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 160, 0, 0};
    setFillAttr(a, f);
    // The box lies beyond the old area of 200 x 100, so it shows only if the context took over the
    // new size.
    drawBox(a, CornerBox{200, 120, 250, 140});
    EXPECT_EQ(clientPixel(220, 130), 0x00A000u);
    closeVgc(a);
}

TEST_F(WindowScreenTest, DrawingFollowsAMovedWindow) {
    Vgc* a = openOnWindow();
    ASSERT_NE(a, nullptr);
    // The size stays the same, so this checks the position alone.
    Rect moved{140, 90, 200, 100};
    showWindow(doc, &moved);
    win::test::processPending();
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {150, 0, 150, 0};
    setFillAttr(a, f);
    drawBox(a, CornerBox{10, 10, 30, 20});
    EXPECT_EQ(clientPixel(15, 15), 0x960096u);
    closeVgc(a);
}

TEST_F(WindowScreenTest, AContextOpenedBeforeItsWindowShowsDrawsOnceItShows) {
    QplWindow* later =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "later", quietHandler, nullptr, 0);
    ASSERT_NE(later, nullptr);
    // Opened directly, since openOnWindow is tied to doc. No mapping is set, so the box relies on
    // the context's initial one.
    Vgc* v = openVgc(kDeviceScreen, 0, later, nullptr);
    ASSERT_NE(v, nullptr);
    Rect client{300, 200, 120, 80};
    showWindow(later, &client);
    win::test::processPending();
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 0, 200, 0};
    setFillAttr(v, f);
    drawBox(v, CornerBox{10, 10, 30, 20});
    // clientPixel reads doc, so the turn of y is written out here: 80 - 1 - 15 = 64.
    EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(later->clientHwnd, {15, 80 - 1 - 15})), 0x0000C8u);
    closeVgc(v);
}

// A window that covered part of the context's window goes away: drawing
// reaches the part it uncovered, though the window itself neither moved
// nor changed its size.
TEST_F(WindowScreenTest, DrawingReachesThePartAClosedWindowUncovered) {
    QplWindow* cover =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "cover", quietHandler, nullptr, 0);
    ASSERT_NE(cover, nullptr);
    // Spans x 20 to 219 against 40 to 239 for doc, so the left 180 columns of doc lie under it at
    // full height.
    Rect over{20, 40, 200, 120};
    showWindow(cover, &over);
    win::test::processPending();
    Vgc* v = openOnWindow(); // its space is made with the cover in place
    ASSERT_NE(v, nullptr);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 120, 0, 0};
    setFillAttr(v, f);
    drawBox(v, CornerBox{0, 0, 199, 99});
    destroyWindow(cover);
    win::test::processPending();
    // A different colour from the first fill, so that pixels left from before the cover went away
    // cannot pass.
    f.colour = {200, 0, 0, 0};
    setFillAttr(v, f);
    drawBox(v, CornerBox{0, 0, 199, 99});
    // Both points lie in the 180 columns that were covered.
    EXPECT_EQ(clientPixel(100, 50), 0xC80000u);
    EXPECT_EQ(clientPixel(5, 95), 0xC80000u);
    closeVgc(v);
}
