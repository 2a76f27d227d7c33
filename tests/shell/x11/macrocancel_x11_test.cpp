// An endless macro started with the graph window's Run macro command, on a
// real X server: the program's window paints what another window had
// covered while the macro still runs, and the box that offers to stop it
// shows; its Cancel button, Escape in it or Ctrl+Break in the program's
// window stops the macro at once, the box goes, and the next macro runs.
// The window manager's close of the program's window stops the macro as
// well, and the program then closes as it does at any other time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "automation/rexxmacro.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/unattended.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "tests/support/filedialogscript.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Global: what the macros said, in the GUI thread.
std::vector<std::string> macroTexts;
void recordMacroText(const char* title, const char* text) { macroTexts.push_back(std::string(title) + text); }
constexpr RexxTerminalOps kRecordingTerminal{.showText = recordMacroText};

unsigned long pixelOf(Display* d, ::Window w, int x, int y) {
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFF;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

bool isViewable(Display* d, ::Window w) {
    XWindowAttributes a;
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// How the user stops the macro.
enum class Stop { button, escapeInBox, breakInWindow, windowManagerClose };

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
void sendDeleteWindow(Display* d, ::Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
}

// The user, on a connection of its own: waits for the box, covers a part
// of the program's window (as a window moved over it and away again),
// watches it painted again while the macro runs, and stops the macro.
struct User {
    Stop stop = Stop::button;
    ::Window qavo = 0;
    int coverX = 0, coverY = 0;
    unsigned long painted = 0; // the pixel at the point before
    std::atomic<bool> boxShown{false};
    std::atomic<unsigned long> coveredPixel{0};
    std::atomic<bool> repaintedWhileRunning{false};
    Clock::time_point cancelledAt{};

    // Waits (bounded) for the covered point to show the program's painting
    // again; true when it did while the macro still ran.
    bool waitForRepaint(Display* d) const {
        const auto given = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < given && isRexxMacroRunning()) {
            if (pixelOf(d, qavo, coverX, coverY) == painted) return isRexxMacroRunning();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void play() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        ::Window box = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && !isViewable(d, box)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            box = x11test::findWindowNamed(d, DefaultRootWindow(d), "Qavo macro");
        }
        boxShown = isViewable(d, box);
        if (boxShown) {
            // Cleared to the window's black background, and exposed: the
            // program paints it again. The server serves no other client
            // until the cleared pixel is read.
            XGrabServer(d);
            XClearArea(d, qavo, coverX - 20, coverY - 20, 40, 40, True);
            XSync(d, False);
            coveredPixel = pixelOf(d, qavo, coverX, coverY);
            XUngrabServer(d);
            XSync(d, False);
            repaintedWhileRunning = waitForRepaint(d);
            if (stop == Stop::windowManagerClose) {
                cancelledAt = Clock::now();
                sendDeleteWindow(d, qavo);
            } else if (stop == Stop::breakInWindow) {
                // Ctrl+Break with the keyboard in the program's window.
                XSetInputFocus(d, qavo, RevertToParent, CurrentTime);
                XSync(d, False);
                const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L), pause = XKeysymToKeycode(d, XK_Pause);
                cancelledAt = Clock::now();
                XTestFakeKeyEvent(d, ctrl, True, 0);
                XTestFakeKeyEvent(d, pause, True, 0);
                XTestFakeKeyEvent(d, pause, False, 0);
                XTestFakeKeyEvent(d, ctrl, False, 0);
            } else if (stop == Stop::escapeInBox) {
                // The box takes the keyboard once it is shown.
                ::Window focus = 0;
                int revert = 0;
                while (Clock::now() < deadline && focus != box) {
                    XGetInputFocus(d, &focus, &revert);
                    if (focus != box) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                const KeyCode esc = XKeysymToKeycode(d, XK_Escape);
                cancelledAt = Clock::now();
                XTestFakeKeyEvent(d, esc, True, 0);
                XTestFakeKeyEvent(d, esc, False, 0);
            } else {
                // The button in the middle of the box's lower edge.
                XWindowAttributes a;
                XGetWindowAttributes(d, box, &a);
                int x = 0, y = 0;
                ::Window child = 0;
                XTranslateCoordinates(d, box, DefaultRootWindow(d), a.width / 2, a.height - 20 - 14, &x, &y, &child);
                cancelledAt = Clock::now();
                XTestFakeMotionEvent(d, -1, x, y, 0);
                XTestFakeButtonEvent(d, 1, True, 0);
                XTestFakeButtonEvent(d, 1, False, 0);
            }
            XSync(d, False);
            // A stop that does not work fails the test instead of leaving
            // it waiting for ever.
            const auto given = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < given && isRexxMacroRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (isRexxMacroRunning()) haltRexxMacro();
        } else {
            // No box: the test ends instead of waiting for ever.
            haltRexxMacro();
        }
        XCloseDisplay(d);
    }
};

// The started program with an empty graph window on the X server, the
// macros in a folder of their own; taken down again at the end.
struct Session {
    fs::path dir = fs::temp_directory_path() / ("qavo-macro-x11-" + std::to_string(::getpid()));
    Display* d = nullptr;
    ::Window qavo = 0;
    QplWindow* frame = nullptr;
    QplWindow* view = nullptr;
    int coverX = 0, coverY = 0;
    unsigned long painted = 0;

    // Fails the test (fatally) when the program or its window does not come.
    void start() {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        qavo = x11test::waitForViewableQavo(d);
        ASSERT_NE(qavo, 0u);
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        view = graphDocumentOf(frame)->viewWindow;
        x11test::pumpFor(std::chrono::milliseconds(300));
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, qavo, &a));
        // Above the middle, where the box that offers to stop the macro
        // shows.
        coverX = a.width / 2;
        coverY = a.height / 4;
        painted = pixelOf(d, qavo, coverX, coverY);
        ASSERT_NE(painted, 0u) << "the point shows the program's painting, not the window's background";
        std::ofstream(dir / "endless.qcd") << "i = 0\ndo forever\n  i = i + 1\nend\n";
        std::snprintf(programSettings.macroDir, sizeof programSettings.macroDir, "%s", dir.c_str());
        setRexxTerminalOps(&kRecordingTerminal);
        // The message that the macro was stopped goes to standard error.
        win::setUnattendedBoxes(true);
    }
    ~Session() {
        win::setUnattendedBoxes(false);
        setRexxTerminalOps(nullptr);
        if (frame && indexOfWindow(frame) >= 0) destroyWindow(frame);
        if (d) XCloseDisplay(d);
        endProgram();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // The user of the case, for the endless macro.
    void prepare(User& user, Stop stop) const {
        user.stop = stop;
        user.qavo = qavo;
        user.coverX = coverX;
        user.coverY = coverY;
        user.painted = painted;
    }
    // Runs the endless macro from the graph window's Run macro command while
    // the user plays; the number of file dialogs that came.
    int runEndlessMacro(User& user) const {
        macroTexts.clear();
        std::thread playing([&user] { user.play(); });
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, 36, 0); }, {typeFileName("endless.qcd")});
        playing.join();
        return dialogs;
    }
};

std::string saidByMacros() {
    std::string said;
    for (const std::string& text : macroTexts) said += text + "\n";
    return said;
}

} // namespace

TEST(MacroCancelX11, TheBoxStopsAnEndlessMacroAndTheWindowRepaints) {
    Session session;
    session.start();
    if (HasFatalFailure()) return;
    Display* d = session.d;
    const ::Window qavo = session.qavo;
    const fs::path& dir = session.dir;
    QplWindow* view = session.view;
    const fs::path saved = dir / "after.qgf";
    std::ofstream(dir / "save.qcd") << "parse arg w\nreturn QR_SAVEGRAPH(w, '" << saved.string() << "')\n";

    const struct {
        const char* name;
        Stop stop;
    } cases[] = {
        {"the box's Cancel button", Stop::button},
        {"Escape in the box", Stop::escapeInBox},
        {"Ctrl+Break in the program's window", Stop::breakInWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(saved);
        User user;
        session.prepare(user, c.stop);
        EXPECT_EQ(session.runEndlessMacro(user), 1);
        const auto ended = Clock::now();
        ASSERT_TRUE(user.boxShown) << "no box offered to stop the macro";
        // The macro stops at once (a second on a loaded machine running the
        // instrumented program would be tight).
        EXPECT_LT(ended - user.cancelledAt, std::chrono::seconds(3));
        EXPECT_EQ(user.coveredPixel, 0u) << "the part was not cleared";
        EXPECT_TRUE(user.repaintedWhileRunning) << "the window did not paint while the macro ran";
        EXPECT_NE(saidByMacros().find("REXX ERROR:Error 4"), std::string::npos) << saidByMacros();
        // The window shows its painting; the box is gone.
        EXPECT_TRUE(x11test::pumpUntil([&] {
            return pixelOf(d, qavo, session.coverX, session.coverY) == session.painted;
        })) << "the window was not repainted";
        EXPECT_EQ(x11test::findWindowNamed(d, DefaultRootWindow(d), "Qavo macro"), 0u);
        // The program goes on: the next macro saves the graph.
        macroTexts.clear();
        EXPECT_EQ(
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, 36, 0); }, {typeFileName("save.qcd")}),
            1);
        EXPECT_EQ(macroTexts, std::vector<std::string>{"REXX macro:1"});
        EXPECT_TRUE(fs::exists(saved));
    }
}

// The window manager's close of the program's window while the macro runs
// stops the macro within two seconds (as Cancel does); the close then goes
// its usual way: the unchanged graph window closes and the program ends.
TEST(MacroCancelX11, TheWindowManagersCloseStopsTheMacroAndThenClosesTheProgram) {
    Session session;
    session.start();
    if (HasFatalFailure()) return;
    // Unchanged: the close asks nothing.
    graphDocumentOf(session.frame)->modified = 0;
    User user;
    session.prepare(user, Stop::windowManagerClose);
    EXPECT_EQ(session.runEndlessMacro(user), 1);
    const auto ended = Clock::now();
    ASSERT_TRUE(user.boxShown) << "no box offered to stop the macro";
    EXPECT_TRUE(user.repaintedWhileRunning) << "the window did not paint while the macro ran";
    EXPECT_LT(ended - user.cancelledAt, std::chrono::seconds(2)) << "the close did not stop the macro";
    EXPECT_NE(saidByMacros().find("REXX ERROR:Error 4"), std::string::npos) << saidByMacros();
    // The close: the document windows go, then the message loop ends.
    bool quit = false;
    EXPECT_TRUE(x11test::pumpUntil([&] {
        win::Message m;
        quit = quit || (win::peekMessage(m, 0, false) && m.msg == win::msg::quit);
        return quit && indexOfWindow(session.frame) < 0;
    })) << "the program did not close";
}
