// A line chart made from a table file in the started program shown by the
// x11 presenter: the columns are selected with clicks sent to the X server,
// and the new graph window's view, grabbed from the X server, matches the
// same golden picture as the headless run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/win/system.h"
#include "tests/shell/chartscenario.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;

class ChartRoadX11 : public chartscenario::ChartScenario {
protected:
    Display* x = nullptr;
    ::Window qavo = 0;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under xvfb-run";
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
        ChartScenario::SetUp();
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        qavo = x11test::waitForViewableQavo(x);
        ASSERT_NE(qavo, 0u);
    }
    void TearDown() override {
        ChartScenario::TearDown();
        if (x) XCloseDisplay(x);
    }

    // The click goes to the X server, which hands it to the presenter.
    void clickAt(win::Point at, bool shift) override {
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, qavo, DefaultRootWindow(x), at.x, height - 1 - at.y, &rootX, &rootY, &child);
        const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
        XTestFakeMotionEvent(x, -1, rootX, rootY, 0);
        if (shift) XTestFakeKeyEvent(x, shiftKey, True, 0);
        XTestFakeButtonEvent(x, 1, True, 0);
        XTestFakeButtonEvent(x, 1, False, 0);
        if (shift) XTestFakeKeyEvent(x, shiftKey, False, 0);
        XSync(x, False);
        x11test::pumpFor(std::chrono::milliseconds(300));
    }

    // What the X server shows of the view's client.
    screenpicture::Picture grabbedView(QplWindow* frame) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        invalidateWindow(view, nullptr);
        x11test::pumpFor(std::chrono::seconds(2)); // let the presenter settle
        const int32_t width = win::querySysValue(win::SysValue::screenWidth);
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        XSync(x, False);
        XImage* img =
            XGetImage(x, qavo, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!img) return {};
        const win::Point topLeft = win::test::toDesktop(view->clientHwnd, {0, view->client.h - 1});
        gpi::Surface* shot = x11test::pictureOf(img, topLeft.x, height - 1 - topLeft.y, view->client.w, view->client.h);
        XDestroyImage(img);
        screenpicture::Picture p = screenpicture::pictureOf(shot);
        gpi::destroySurface(shot);
        return p;
    }
};

} // namespace

TEST_F(ChartRoadX11, TheNewGraphWindowOnTheXServerShowsTheGoldenLineChart) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    const screenpicture::Picture shot = grabbedView(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/linechart_view_x11.png");
    const screenpicture::Picture golden = screenpicture::loadPicture(chartscenario::goldenPath());
    ASSERT_FALSE(golden.pixels.empty()) << chartscenario::goldenPath();
    EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
    // One pixel off fails.
    EXPECT_GT(screenpicture::shareOff(shot, golden, 1, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(shot, golden, 0, 1), kTolerance);
}
