// Arranging document windows (tile, cascade), the short title of minimized
// document frames, the recent-file order keys the main window's close sets,
// and the system values the library hands to the framework.
#include <cstring>

#include "fixture.h"
#include "framework/files/directories.h"
#include "framework/files/places.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/windowlist.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/styles.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "tests/support/allocfail.h"

namespace {

// A frame's rectangle, top-down on the desktop.
Rect frameRect(const QplWindow* w) {
    win::Bounds b = win::windowBounds(w->frameHwnd);
    int32_t h = win::querySysValue(win::SysValue::screenHeight);
    return {b.left, h - b.top, gpi::widthOf(b), gpi::heightOf(b)};
}

} // namespace

TEST_F(WindowLibTest, TileAndCascadeArrangeTheVisibleDocumentWindows) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* b = openDocument("/data/b.qgf", {300, 40, 200, 150});
    QplWindow* c = openDocument("/data/c.qgf", {500, 40, 200, 150});
    int32_t W = win::querySysValue(win::SysValue::screenWidth), H = win::querySysValue(win::SysValue::screenHeight);
    tileDocWindows();
    // Three windows: round(sqrt 3) = 2 rows, 2 columns; the most recent (c) first.
    int32_t cw = (W - 16) / 2, ch = (H - 16) / 2;
    Rect rc = frameRect(c), rb = frameRect(b), ra = frameRect(a);
    EXPECT_EQ(rc.x, 8);
    EXPECT_EQ(rc.y, 8);
    EXPECT_EQ(rc.w, cw - 8);
    EXPECT_EQ(rc.h, ch - 8);
    EXPECT_EQ(rb.x, 8 + cw);
    EXPECT_EQ(rb.y, 8);
    EXPECT_EQ(ra.x, 8);
    EXPECT_EQ(ra.y, 8 + ch);
    cascadeDocWindows();
    rc = frameRect(c), rb = frameRect(b), ra = frameRect(a);
    EXPECT_EQ(rc.x, 8);
    EXPECT_EQ(rc.y, 8);
    EXPECT_EQ(rb.x, 24);
    EXPECT_EQ(ra.x, 40);
    EXPECT_EQ(rc.w, W - 8 - 32 - 8);
    EXPECT_EQ(ra.w, rc.w);
    EXPECT_EQ(ra.h, H - 40 - 8);
}

TEST_F(WindowLibTest, AMinimizedDocumentFrameShowsItsFileName) {
    QplWindow* a = openDocument("/data/projects/result.qgf", {40, 40, 200, 150});
    setWindowTitle(a, "/data/projects/result.qgf");
    EXPECT_EQ(win::windowText(a->frameHwnd), "/data/projects/result.qgf");
    win::setWindowPos(a->frameHwnd, 0, 0, 0, 0, 0, win::swp::minimize);
    EXPECT_EQ(win::windowText(a->frameHwnd), "result.qgf");
    win::setWindowPos(a->frameHwnd, 0, 0, 0, 0, 0, win::swp::restore);
    EXPECT_EQ(win::windowText(a->frameHwnd), "/data/projects/result.qgf");
    EXPECT_STREQ(a->title, "/data/projects/result.qgf");
}

TEST_F(WindowLibTest, ClosingTheProgramNumbersTheRecentFilesOfOpenWindows) {
    char p0[] = "/data/old.qgf", p1[] = "/data/b.qgf", p2[] = "/data/a.qgf";
    DynArray recent;
    initArray(&recent, sizeof(RecentFile));
    for (char* p : {p0, p1, p2}) {
        RecentFile r{p, 0, 9};
        appendArrayItem(&recent, &r);
    }
    setRecentFileList(&recent);
    openDocument("/data/a.qgf", {40, 40, 200, 150});
    openDocument("/data/b.qgf", {300, 40, 200, 150});
    closeMainWindow();
    win::test::processPending();
    auto key = [&](int i) { return static_cast<RecentFile*>(getArrayItem(&recent, i))->orderKey; };
    EXPECT_EQ(key(0), 0);
    EXPECT_EQ(key(2), 1); // a comes first in the registry
    EXPECT_EQ(key(1), 2);
    EXPECT_EQ(countWindows(qpltype::document, -1, 0), 0);
    setRecentFileList(nullptr);
    freeArray(&recent);
    // The close ended the program: the loop has a quit waiting.
    runMessageLoop();
}

TEST_F(WindowLibTest, SystemColoursComeFromTheWindowSystem) {
    ColourRecord c;
    getSystemColour(1, &c);
    gpi::Colour dialog = win::querySysColour(win::SysColour::dialogBackground);
    EXPECT_EQ(c.red, gpi::redOf(dialog));
    EXPECT_EQ(c.green, gpi::greenOf(dialog));
    EXPECT_EQ(c.blue, gpi::blueOf(dialog));
    EXPECT_EQ(getSystemMetric(2), win::querySysValue(win::SysValue::dialogUnitY));
    // A second start while running is refused.
    EXPECT_EQ(initWindowLibrary("again"), 0);
}

TEST_F(WindowLibTest, StartEntersTheProgramDirectoryAndRemembersTheOneBefore) {
    char start[1025], current[1025], module[1025];
    getStartDirectory(start);
    EXPECT_NE(start[0], 0);
    ASSERT_EQ(getCurrentDir(current), 0);
    ASSERT_NE(queryModuleDir(module), 0);
    EXPECT_STREQ(current, module);
    int16_t w = 0, h = 0;
    getWindowSize(main, &w, &h);
    EXPECT_EQ(w, win::querySysValue(win::SysValue::screenWidth));
    EXPECT_EQ(h, win::querySysValue(win::SysValue::screenHeight));
}

// A floating palette has a mini title strip instead of a title bar; dragging
// the strip moves the palette, never off the desktop.
TEST_F(WindowLibTest, FloatingPalettesMoveByTheirMiniTitleWithinTheDesktop) {
    ASSERT_NE(registerWindowClass("QC_FLOATING", recordingHandler), 0);
    Rect r{600, 40, 100, 200};
    QplWindow* palette = createClassWindow(nullptr, nullptr, 0x2 | 0x10, "QC_FLOATING", "Tools", &r, 1, nullptr);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(palette->classMiniTitle, 0u);
    EXPECT_EQ(win::windowClassName(palette->classMiniTitle), "QPLMiniTitleClass");
    EXPECT_EQ(win::frameFlags(palette->frameHwnd) & win::fcf::titleBar, 0u);
    // Without 0x2 a class frame with 0x4 has a title bar and no strip.
    QplWindow* titled = createClassWindow(nullptr, nullptr, 0x4 | 0x10, "QC_FLOATING", "Titled", &r, 2, nullptr);
    ASSERT_NE(titled, nullptr);
    EXPECT_EQ(titled->classMiniTitle, 0u);
    EXPECT_NE(win::frameFlags(titled->frameHwnd) & win::fcf::titleBar, 0u);
    destroyWindow(titled);

    const win::Bounds before = win::windowBounds(palette->frameHwnd);
    auto grab = [&] { return win::test::toDesktop(palette->classMiniTitle, {50, 8}); };
    win::Point from = grab();
    win::test::drag(from, {from.x - 30, from.y + 20});
    EXPECT_EQ(win::windowBounds(palette->frameHwnd), gpi::offsetBounds(before, -30, 20));

    const int32_t W = win::querySysValue(win::SysValue::screenWidth),
                  H = win::querySysValue(win::SysValue::screenHeight);
    const int32_t w = gpi::widthOf(before), h = gpi::heightOf(before);
    struct Case {
        win::Point to;     // where the pointer goes
        int32_t left, top; // where the frame stops
    };
    const Case cases[] = {
        {{W - 1, H / 2}, W - w, -1}, // beyond the right edge
        {{0, 0}, 0, h},              // beyond the bottom-left corner
        {{W / 2, H - 1}, -1, H},     // beyond the top
    };
    for (const Case& c : cases) {
        win::test::drag(grab(), c.to);
        const win::Bounds b = win::windowBounds(palette->frameHwnd);
        EXPECT_GE(b.left, 0) << c.to.x << "," << c.to.y;
        EXPECT_GE(b.bottom, 0) << c.to.x << "," << c.to.y;
        EXPECT_LE(b.right, W) << c.to.x << "," << c.to.y;
        EXPECT_LE(b.top, H) << c.to.x << "," << c.to.y;
        if (c.left >= 0) {
            EXPECT_EQ(b.left, c.left) << c.to.x << "," << c.to.y;
        }
        if (c.top >= 0) {
            EXPECT_EQ(b.top, c.top) << c.to.x << "," << c.to.y;
        }
        EXPECT_EQ(gpi::widthOf(b), w);
        EXPECT_EQ(gpi::heightOf(b), h);
    }
    // The arrow keys stop at the edge as well (the frame's top is at the top now).
    from = grab();
    win::test::pressButton(from);
    win::test::pressKey(win::vk::up);
    win::test::pressKey(win::vk::left);
    win::test::pressKey(win::vk::enter);
    win::test::releaseButton(from);
    const win::Bounds b = win::windowBounds(palette->frameHwnd);
    EXPECT_EQ(b.top, H);
    EXPECT_GE(b.left, 0);
    destroyWindow(palette);
}

// A palette whose creation fails part way (here the registry cannot grow for
// its class window) leaves no trace in the palette list, which document
// frames walk whenever they are activated.
TEST_F(WindowLibTest, AFailedPaletteLeavesNoTraceInThePaletteList) {
    ASSERT_NE(registerWindowClass("QC_FAILING", recordingHandler), 0);
    QplWindow* doc = openDocument("/data/a.qgf", {40, 40, 200, 150});
    // Fill the registry to the end of its block, so that the class window's
    // entry needs a new one.
    while (countWindows(-1, -1, 0) % 16 != 0)
        ASSERT_NE(createWindow(nullptr, 0, qpltype::plain, 3, "", recordingHandler, nullptr, 4), nullptr);
    int failed = 0;
    for (int32_t n = 1; n <= 6; ++n) {
        Rect r{600, 40, 100, 200};
        failAllocation(n);
        QplWindow* palette = createClassWindow(nullptr, nullptr, 0x2 | 0x10, "QC_FAILING", "Tools", &r, 1, nullptr);
        failAllocation(0);
        if (palette) {
            destroyWindow(palette);
        } else {
            ++failed;
        }
        win::test::processPending();
        // Raising a document frame puts it behind the first palette.
        raiseWindow(doc);
        win::test::processPending();
    }
    EXPECT_GE(failed, 2); // the record itself, and the class window's registry entry
}
