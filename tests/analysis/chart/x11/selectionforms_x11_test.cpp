// The histogram's class form, the two-sample test panel and the progress
// box of a nonlinear fit as the x11 presenter shows them, under a virtual X server of its own: the picture of
// each form, taken from the X window, against its golden image
// (QAVO_WRITE_GOLDEN=1 rewrites them; the pictures taken are saved in the
// build folder as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "analysis/chart/histogramoptions.h"
#include "chart/dialogs/twosamplepanel.h"
#include "chart/model/chartrequests.h"
#include "chart/model/fitprogress.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/input.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_picture.h"

namespace selectionforms_x11_test {
namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// Pixels off by more than 24 in a channel, as a share of all.
double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx) {
    const int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const gpi::Colour p = gpi::surfacePixel(a, {x, y});
            const gpi::Colour q = gpi::surfacePixel(b, {std::clamp(x + dx, 0, w - 1), y});
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    return static_cast<double>(off) / static_cast<double>(w * h);
}

// The picture of the window's rectangle on the desktop as the X window
// shows it; null when X gives none.
gpi::Surface* shootBounds(Display* d, ::Window qavo, const win::Bounds& box) {
    const int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    const int32_t bw = gpi::widthOf(box), bh = gpi::heightOf(box);
    XSync(d, False);
    XImage* img = XGetImage(d, qavo, box.left, screenH - box.top, static_cast<unsigned>(bw), static_cast<unsigned>(bh),
                            AllPlanes, ZPixmap);
    if (!img) return nullptr;
    gpi::Surface* shot = x11test::pictureOf(img, 0, 0, bw, bh);
    XDestroyImage(img);
    return shot;
}

// The picture of the active window as the X window shows it; then Esc ends
// the form.
struct FormShot {
    Display* d = nullptr;
    ::Window qavo = 0;
    gpi::Surface* shot = nullptr;
};
FormShot* formShot = nullptr;

win::MsgResult shootProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(h, msg, mp1, mp2);
    win::stopTimer(h, 1);
    FormShot& s = *formShot;
    s.shot = shootBounds(s.d, s.qavo, win::windowBounds(win::queryActiveWindow()));
    win::test::queueKey(win::vk::esc);
    return 0;
}

class SelectionForms : public ::testing::Test {
protected:
    Display* d = nullptr;
    ::Window qavo = 0;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        // A connection held for the whole program, so that the X server
        // does not reset between the tests.
        static Display* keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr);
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-selection-forms"), 1);
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1), nullptr);
        d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(x11test::pumpUntil(
            [&] { return (qavo = x11test::findWindowNamed(d, DefaultRootWindow(d), "Qavo")) != 0; }));
    }
    void TearDown() override {
        if (d) XCloseDisplay(d);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
    // Runs the form, takes its picture and compares it with the golden one.
    void expectPicture(const std::function<void()>& runForm, const std::string& name) {
        FormShot shot{d, qavo};
        formShot = &shot;
        if (!win::classProc("formshot")) {
            ASSERT_TRUE(win::registerClass("formshot", shootProc, 0, 0));
        }
        win::Hwnd shooter = win::createWindow({.className = "formshot"});
        x11test::pumpFor(std::chrono::milliseconds(300));
        win::startTimer(shooter, 1, 1500);
        runForm();
        win::destroyWindow(shooter);
        formShot = nullptr;
        expectShot(shot.shot, name);
    }
    // Compares the picture with the golden one and releases it.
    void expectShot(gpi::Surface* shot, const std::string& name) {
        ASSERT_NE(shot, nullptr);
        const std::string golden = std::string(QAVO_FIXTURES) + "/analysis/" + name;
        if (std::getenv("QAVO_WRITE_GOLDEN")) gpi::saveSurfacePng(shot, golden);
        gpi::saveSurfacePng(shot, std::string(QAVO_BINARY_DIR) + "/" + name);
        gpi::Surface* expected = gpi::loadSurfacePng(golden);
        ASSERT_NE(expected, nullptr) << golden;
        EXPECT_EQ(gpi::surfaceWidth(expected), gpi::surfaceWidth(shot));
        EXPECT_EQ(gpi::surfaceHeight(expected), gpi::surfaceHeight(shot));
        if (gpi::surfaceWidth(expected) == gpi::surfaceWidth(shot) &&
            gpi::surfaceHeight(expected) == gpi::surfaceHeight(shot)) {
            EXPECT_LE(shareOff(shot, expected, 0), 0.001) << name;
            // The comparison notices a picture one pixel off.
            EXPECT_GT(shareOff(shot, expected, 1), 0.001) << name;
        }
        gpi::destroySurface(expected);
        gpi::destroySurface(shot);
    }
};

TEST_F(SelectionForms, HistogramClassForm) {
    double centre = 0.5, width = 1;
    int32_t count = 10;
    expectPicture([&] { EXPECT_EQ(analysis::histogramOptions(&centre, &width, &count), 0); }, "histogram_form.png");
}

TEST_F(SelectionForms, TwoSamplePanel) {
    auto* name = static_cast<char*>(allocMem(16));
    std::snprintf(name, 16, "%s", "Weight before");
    SampleSummary first{2.2268, 9.29743, 30, 1, name, CharStyle{}};
    SampleSummary second{2.0, 2.0, 0, 0, nullptr, CharStyle{}};
    TwoSampleSwitches switches{1, 0, 1, 1};
    QplWindow* target = nullptr;
    expectPicture([&] { EXPECT_EQ(editTwoSampleTests(&target, &first, &second, &switches, 1), 0); },
                  "two_sample_panel.png");
    freeMem(first.name);
}

// The box of a running fit, modeless: its curve, iterations and merit.
TEST_F(SelectionForms, NonlinearFitProgressBox) {
    FitProgress progress{};
    progress.curve = 2;
    ASSERT_EQ(handleFitProgressRequest(&progress, chartrequest::fitProgress), 1);
    ASSERT_EQ(progress.form.open, 1);
    progress.iterations = 1234;
    progress.merit = 1247.402484;
    ASSERT_EQ(handleFitProgressRequest(&progress, chartrequest::fitProgress), 1);
    x11test::pumpFor(std::chrono::milliseconds(700));
    gpi::Surface* shot = shootBounds(d, qavo, win::windowBounds(progress.form.frame));
    handleFitProgressRequest(&progress, chartrequest::fitProgressEnd);
    expectShot(shot, "fit_progress_box.png");
}

} // namespace
} // namespace selectionforms_x11_test
