// The job window of the started program as the X server shows it: a picture
// of the window with two jobs against a golden picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/base/semaphores.h"
#include "framework/base/threads.h"
#include "views/jobwindow.h"
#include "framework/windows/jobs.h"
#include "framework/windows/window.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "automation/pipeserver.h"
#include "shell/startup.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Starts the program on an X server, holds two jobs open on semaphores, and compares the job
// window's pixels with a stored picture. Each job thread reports that it runs, then blocks until
// the test releases it, so both are still open when the picture is taken. The pixels are read back
// from the X server into a surface, which is compared once in place and once shifted. The jobs are
// released after that and must have ended before the program is shut down and their semaphores are
// closed.
struct TestJob {
    EventSemHandle release = createEventSem(0);
    EventSemHandle started = createEventSem(0);
    std::atomic<bool> ended{false};
    ~TestJob() {
        closeEventSem(release);
        closeEventSem(started);
    }
};

void runTestJob(void* raw) {
    auto* job = static_cast<TestJob*>(raw);
    setEventSem(job->started, 1);
    waitEventSem(job->release);
    endJob(getThreadId());
    // Set last: once the test sees it, this thread no longer touches the TestJob, which lives on
    // the test's stack.
    job->ended = true;
}

// Pixels off by more than 24 in a channel, and the share of them.
double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx, int dy) {
    int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            gpi::Colour p = gpi::surfacePixel(a, {x, y});
            // The shift applies to b alone and is clamped at the edges, so with dx = 1 the last
            // column is compared with b's last column again. Both surfaces must have the same
            // size, as only a's is asked for.
            int32_t bx = std::clamp(x + dx, 0, w - 1), by = std::clamp(y + dy, 0, h - 1);
            gpi::Colour q = gpi::surfacePixel(b, {bx, by});
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    // A pixel counts once, however many of its channels are off.
                    break;
                }
        }
    return static_cast<double>(off) / static_cast<double>(w * h);
}

// What the X window shows of a desktop rectangle.
gpi::Surface* grab(Display* d, ::Window qavo, win::Bounds box) {
    const int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    const int32_t bw = gpi::widthOf(box), bh = gpi::heightOf(box);
    XSync(d, False);
    // Desktop y grows upwards and X's downwards: on a screen 768 high, a box whose top is 300
    // starts at X row 468.
    XImage* img = XGetImage(d, qavo, box.left, screenH - box.top, static_cast<unsigned>(bw), static_cast<unsigned>(bh),
                            AllPlanes, ZPixmap);
    if (!img) return nullptr;
    gpi::Surface* shot = gpi::createSurface(bw, bh);
    gpi::PresSpace* ps = gpi::openPresSpace(shot, {0, 0}, gpi::Region(gpi::Bounds{0, 0, bw, bh}));
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) {
            gpi::setColour(ps, static_cast<gpi::Colour>(XGetPixel(img, x, y) & 0xFFFFFF));
            // Image row 0 is the top one and goes to the highest surface row: with bh = 100 it
            // fills y from 99 to 100.
            gpi::fillRect(ps, {x, bh - 1 - y, x + 1, bh - y});
        }
    gpi::closePresSpace(ps);
    XDestroyImage(img);
    // The caller owns the surface and must destroy it.
    return shot;
}

} // namespace

TEST(JobWindowX11, TwoJobsLookAsTheyShould) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    // Stays open past the end of the test, because an X server may reset itself when its last
    // client disconnects.
    static Display* keeper = XOpenDisplay(nullptr);
    ASSERT_NE(keeper, nullptr);
    // A job window left open by an earlier run would open at the start, where
    // that run left it: a settings directory of this run's own.
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("qavo-jobs-x11-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ASSERT_EQ(startProgram(), 1);
    // Only the test's own jobs are listed: the pipe server's threads go.
    stopPipeServer();
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window qavo = 0;
    ASSERT_TRUE(
        x11test::pumpUntil([&] { return (qavo = x11test::findWindowNamed(d, DefaultRootWindow(d), "Qavo")) != 0; }));
    TestJob print, session;
    ASSERT_GT(startJob("Printing report.qgf", runTestJob, 0, &print, jobflag::mustFinish), 0);
    ASSERT_GT(startJob("Pipe session 1", runTestJob, 0, &session, jobflag::mayAbandon), 0);
    waitEventSem(print.started);
    waitEventSem(session.started);
    Rect frame{300, 200, 300, 100};
    // Comes before the window is shown, since the golden picture fits only one window size.
    saveJobWindowPos(&frame);
    showJobWindow();
    x11test::pumpFor(std::chrono::milliseconds(500));
    QplWindow* w = findWindow([](QplWindow* x, void*) -> int32_t { return x->kindCode == 7623; }, nullptr);
    ASSERT_NE(w, nullptr);
    gpi::Surface* shot = grab(d, qavo, win::windowBounds(w->frameHwnd));
    ASSERT_NE(shot, nullptr);
    const std::string golden = std::string(QAVO_FIXTURES) + "/framework/job_window.png";
    // Written before the golden is loaded, so a run with this variable set compares the picture
    // with itself.
    if (std::getenv("QAVO_WRITE_GOLDEN")) gpi::saveSurfacePng(shot, golden);
    gpi::saveSurfacePng(shot, QAVO_BINARY_DIR "/job_window.png");
    gpi::Surface* expected = gpi::loadSurfacePng(golden);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(gpi::surfaceWidth(expected), gpi::surfaceWidth(shot));
    ASSERT_EQ(gpi::surfaceHeight(expected), gpi::surfaceHeight(shot));
    // For a picture of 300 by 100 pixels this lets 30 pixels differ.
    EXPECT_LE(shareOff(shot, expected, 0, 0), 0.001);
    EXPECT_GT(shareOff(shot, expected, 1, 0), 0.001) << "the comparison sees a shift of one pel";
    gpi::destroySurface(expected);
    gpi::destroySurface(shot);
    setEventSem(print.release, 1);
    setEventSem(session.release, 1);
    ASSERT_TRUE(x11test::pumpUntil([&] { return print.ended.load() && session.ended.load(); }));
    endProgram();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(settings, ignored);
    XCloseDisplay(d);
}
