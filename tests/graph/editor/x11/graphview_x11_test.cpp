// An A4 graph window with rulers and grid (cm, zoom 1) shown by the x11
// presenter: the view grabbed from the X server matches the golden image,
// with a tolerance that the same picture shifted by one pixel fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/sysvalues.h"
#include "platform/win/styles.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "platform/win/test.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_picture.h"

namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The share of pixels of `a` off by more than 24 in a channel from `b` read
// shifted by (dx, dy).
double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx, int dy) {
    const int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
    if (w != gpi::surfaceWidth(b) || h != gpi::surfaceHeight(b)) return 1.0;
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const gpi::Colour p = gpi::surfacePixel(a, {x, y});
            const gpi::Colour q = gpi::surfacePixel(b, {std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)});
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    return static_cast<double>(off) / static_cast<double>(w * h);
}

} // namespace

TEST(GraphViewX11, AnA4PageWithRulersAndGridMatchesTheGoldenImage) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    installScreenDriver();
    initVgcDrivers();
    ASSERT_EQ(initWindowLibrary("qavo-graph-x11-test"), 1);
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(lib.c_str()), 1);
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    graphPreferences().paperFormat = 1; // A4 portrait in centimetres
    graphPreferences().unit = 1;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    toggleRulers(view);
    d->gridShown = 1;
    invalidateWindow(view, nullptr);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const ::Window w = x11test::waitForViewableQavo(x);
    ASSERT_NE(w, 0u);
    x11test::pumpFor(std::chrono::seconds(3)); // let the presenter settle
    const int32_t width = win::querySysValue(win::SysValue::screenWidth);
    const int32_t height = win::querySysValue(win::SysValue::screenHeight);
    XImage* img =
        XGetImage(x, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    // The view's client on the desktop, y from the top.
    const win::Point topLeft = win::test::toDesktop(view->clientHwnd, {0, view->client.h - 1});
    gpi::Surface* shot = x11test::pictureOf(img, topLeft.x, height - 1 - topLeft.y, view->client.w, view->client.h);
    // Both scroll bars of the view show on the screen inside the frame's
    // client: their arrows (dark marks at both ends) are on the X picture.
    const win::Bounds client = win::windowRect(frame->clientHwnd);
    const win::Point clientLow = win::test::toDesktop(frame->clientHwnd, {client.left, client.bottom});
    const win::Point clientHigh = win::test::toDesktop(frame->clientHwnd, {client.right - 1, client.top - 1});
    for (uint16_t id : {win::fid::vertScroll, win::fid::horzScroll}) {
        SCOPED_TRACE(id);
        const win::Hwnd bar = win::windowFromId(view->frameHwnd, id);
        ASSERT_NE(bar, 0u);
        const win::Bounds b = win::windowRect(bar);
        const win::Point low = win::test::toDesktop(bar, {b.left, b.bottom});
        const win::Point high = win::test::toDesktop(bar, {b.right - 1, b.top - 1});
        EXPECT_GE(low.x, clientLow.x);
        EXPECT_GE(low.y, clientLow.y);
        EXPECT_LE(high.x, clientHigh.x);
        EXPECT_LE(high.y, clientHigh.y);
        const bool vertical = id == win::fid::vertScroll;
        const int32_t length = vertical ? high.y - low.y + 1 : high.x - low.x + 1;
        auto darkAt = [&](int32_t from, int32_t to) {
            int dark = 0;
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x) {
                    const int32_t along = vertical ? y - low.y : x - low.x;
                    if (along < from || along >= to) continue;
                    const unsigned long p = XGetPixel(img, x, height - 1 - y) & 0xFFFFFF;
                    if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) ++dark;
                }
            return dark;
        };
        EXPECT_GT(darkAt(0, 16), 3);
        EXPECT_GT(darkAt(length - 16, length), 3);
    }
    XDestroyImage(img);
    XCloseDisplay(x);
    gpi::saveSurfacePng(shot, QAVO_SCREENSHOT);
    gpi::Surface* golden = gpi::loadSurfacePng(std::string(QAVO_FIXTURES) + "/graph/graphview_a4.png");
    constexpr double kTolerance = 0.002;
    const double same = golden ? shareOff(shot, golden, 0, 0) : 1.0;
    const double shifted = golden ? shareOff(shot, golden, 1, 0) : 0.0;
    const double shiftedDown = golden ? shareOff(shot, golden, 0, 1) : 0.0;
    gpi::destroySurface(shot);
    if (golden) gpi::destroySurface(golden);
    EXPECT_NE(golden, nullptr);
    EXPECT_LE(same, kTolerance);
    // The same picture one pixel off fails the tolerance.
    EXPECT_GT(shifted, kTolerance);
    EXPECT_GT(shiftedDown, kTolerance);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
