// The built program as a user starts it on an X display: it shows a graph
// window and keeps running; a click on the window's close box ends it with
// status 0 after the end has written the settings, which the next start
// reads: a file opened in one run is still in the recent-file list that the
// next run writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emptygraph.h"

// Last: Xlib defines macros that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The top-level window of the name, or 0.
Window findTopLevelWindow(Display* d, const std::string& wanted) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (name == wanted) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// The top-level window named "Qavo", or 0.
Window findQavoWindow(Display* d) { return findTopLevelWindow(d, "Qavo"); }

// A pixel of the window, 0 while it is not mapped (the program maps its
// window once it has painted its start).
unsigned long pixelAt(Display* d, Window w, int x, int y) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

// The program's window once its page is painted: white at (300, 400) and not
// white at (x, y); 0 when that does not come within a minute.
Window waitForPaintedWindow(Display* d, int x, int y) {
    Window w = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!w) w = findQavoWindow(d);
        if (w && pixelAt(d, w, 300, 400) == 0xFFFFFF && pixelAt(d, w, x, y) != 0xFFFFFF) return w;
    }
    return 0;
}

struct ChildProcess {
    pid_t pid = -1;
    ~ChildProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

TEST(QavoProcess, ShowsAGraphAndEndsWhenItsWindowIsClosed) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    const fs::path dir = fs::temp_directory_path() / ("qavo-process-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    writeEmptyGraphFile(dir / "a.qgf");
    struct Case {
        std::vector<std::string> args;
        const char* err; // expected on standard error
    };
    const Case cases[] = {
        {{"a.qgf"}, ""},
        {{}, ""},
        {{"missing.qgf"}, "missing.qgf: no such file"},
    };
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    // One settings directory for the runs, one after the other.
    const fs::path settings = dir / "config";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        ChildProcess run;
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(111);
            setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
            if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
            std::vector<char*> argv{const_cast<char*>("qavo")};
            for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(113);
        }
        Display* d = XOpenDisplay(display);
        ASSERT_NE(d, nullptr);
        // The window appears, and the page is painted white beside the grey client.
        const Window w = waitForPaintedWindow(d, 900, 400);
        ASSERT_NE(w, 0u) << "no graph window shown";
        // It keeps running.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, WNOHANG), 0) << "the program ended by itself";
        // A click on the frame's close box in the upper left corner.
        XTestFakeMotionEvent(d, -1, 22, 22, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        const auto end = Clock::now() + std::chrono::seconds(60);
        pid_t ended = 0;
        while (Clock::now() < end && (ended = waitpid(run.pid, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XCloseDisplay(d);
        ASSERT_EQ(ended, run.pid) << "the program did not end";
        run.pid = -1;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The end wrote the settings; the file opened in the first run is
        // listed, marked for reopening or not, by every later run's end.
        EXPECT_TRUE(fs::exists(settings / "qavo" / "QAVO.PAL"));
        const fs::path cfg = settings / "qavo" / "QAVO.CFG";
        ASSERT_TRUE(fs::exists(cfg));
        const fs::path listing = dir / "cfg.txt";
        const std::string reader = "/usr/bin/python3 '" + std::string(QAVO_FIXTURES) +
                                   "/settings/settings_reader.py' '" + cfg.string() + "' > '" + listing.string() + "'";
        ASSERT_EQ(std::system(reader.c_str()), 0);
        std::ifstream cfgText(listing);
        const std::string records(std::istreambuf_iterator<char>(cfgText), {});
        std::string entry = "=";
        entry += (dir / "a.qgf").string();
        entry += '|';
        EXPECT_NE(records.find(entry), std::string::npos) << records;
        std::ifstream in(dir / "stderr.txt");
        const std::string log(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(log.find(c.err), std::string::npos) << log;
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    }
    fs::remove_all(dir);
}

// Batch printing on a display, with fresh settings and no printer: no box
// waits for a user; the message goes to standard error and the program ends
// with status 1 at once.
TEST(QavoProcess, BatchPrintingWithoutAPrinterEndsAtOnceWithStatusOne) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    const fs::path dir = fs::temp_directory_path() / ("qavo-batch-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    writeEmptyGraphFile(dir / "a.qgf");
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    ChildProcess run;
    const auto started = Clock::now();
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("CUPS_SERVER", (dir / "no-cups-server").c_str(), 1);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("/P"), const_cast<char*>("a.qgf"), nullptr};
        execv(program.c_str(), argv);
        _exit(113);
    }
    // The release program ends within a second; the instrumented one of the
    // tests takes several seconds only to start on a busy machine. A program
    // that waits for a user never ends.
    const auto bound = std::chrono::seconds(30);
    int status = 0;
    pid_t ended = 0;
    while (Clock::now() - started < bound && (ended = waitpid(run.pid, &status, WNOHANG)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ended, run.pid) << "the program waits";
    run.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(dir / "stderr.txt");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("No printer is installed."), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    fs::remove_all(dir);
}

// The release program beside the test build (build/release next to
// build/test), when one was built: batch printing without a printer ends
// within a second, and takes less than half a second of processor time: it
// asks for a printer before it reads the fonts (a whole start takes more).
// Its processor time is measured, which a loaded machine does not stretch as
// it stretches the time on the clock.
TEST(QavoProcess, TheReleaseProgramEndsABatchPrintWithoutAPrinterWithinASecond) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    const fs::path program = fs::path(QAVO_BINARY_DIR).parent_path() / "release" / "shell" / "qavo";
    if (!fs::exists(program)) GTEST_SKIP() << "no release program at " << program;
    // A release program left from an older build says nothing of this one.
    const fs::path tested = fs::path(QAVO_BINARY_DIR) / "shell" / "qavo";
    if (fs::exists(tested) && fs::last_write_time(program) < fs::last_write_time(tested))
        GTEST_SKIP() << "the release program at " << program << " is older than this build";
    const fs::path dir = fs::temp_directory_path() / ("qavo-batch-release-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    writeEmptyGraphFile(dir / "a.qgf");
    ChildProcess run;
    const auto started = Clock::now();
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("CUPS_SERVER", (dir / "no-cups-server").c_str(), 1);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("/P"), const_cast<char*>("a.qgf"), nullptr};
        execv(program.c_str(), argv);
        _exit(113);
    }
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while (Clock::now() - started < std::chrono::seconds(30) && (ended = wait4(run.pid, &status, WNOHANG, &usage)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(ended, run.pid) << "the program waits";
    run.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const double cpu =
        usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    EXPECT_LT(cpu, 0.5) << "processor time; " << wall << " s on the clock";
    std::ifstream in(dir / "stderr.txt");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("No printer is installed."), std::string::npos) << log;
    fs::remove_all(dir);
}

// The rectangle button of the tool palette in the first graph window.
constexpr int kBoxButtonX = 32, kBoxButtonY = 151;

// The user picks the rectangle tool on the palette and drags a rectangle
// open on the page: its outline and handles appear where the page was white.
TEST(QavoProcess, TheRectangleToolOfThePaletteDrawsARectangle) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    const fs::path dir = fs::temp_directory_path() / ("qavo-rect-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    ChildProcess run;
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        char* argv[] = {const_cast<char*>("qavo"), nullptr};
        execv(program.c_str(), argv);
        _exit(113);
    }
    Display* d = XOpenDisplay(display);
    ASSERT_NE(d, nullptr);
    const Window w = waitForPaintedWindow(d, kBoxButtonX, kBoxButtonY);
    ASSERT_NE(w, 0u) << "no graph window shown";
    // The top middle of the rectangle to come: white page before.
    const int x1 = 300, y1 = 350, x2 = 420, y2 = 430;
    ASSERT_EQ(pixelAt(d, w, (x1 + x2) / 2, y1 + 2), 0xFFFFFFu);
    ASSERT_EQ(pixelAt(d, w, x1 + 2, (y1 + y2) / 2), 0xFFFFFFu);
    auto motion = [&](int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    auto button = [&](bool down) {
        XTestFakeButtonEvent(d, 1, down ? True : False, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    // The first click on the page of a first start brings the hints at the
    // next move, as a note beside the work: left on show, it takes none of
    // the clicks and drags after it.
    motion(x2 + 60, y2 + 60);
    button(true);
    button(false);
    motion(x2 + 70, y2 + 60);
    motion(x2 + 80, y2 + 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // A quick click on the palette's rectangle button: no fly-out, the tool.
    motion(kBoxButtonX, kBoxButtonY);
    button(true);
    button(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    motion(x1, y1);
    button(true);
    for (int i = 1; i <= 4; ++i) motion(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4);
    button(false);
    bool drawn = false;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && !drawn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Inside the inverting handles of the top and left edges, beside
        // the outline (which the handles turn white where they cross it).
        drawn = pixelAt(d, w, (x1 + x2) / 2, y1 + 2) != 0xFFFFFF && pixelAt(d, w, x1 + 2, (y1 + y2) / 2) != 0xFFFFFF;
    }
    XCloseDisplay(d);
    EXPECT_TRUE(drawn) << "no rectangle on the page";
    int status = 0;
    EXPECT_EQ(waitpid(run.pid, &status, WNOHANG), 0) << "the program ended";
    std::ifstream in(dir / "stderr.txt");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    fs::remove_all(dir);
}

namespace {

// A program run on a graph file of its own folder, driven through XTest.
struct DrivenProgram {
    fs::path dir;
    fs::path file;
    ChildProcess run;
    Display* d = nullptr;
    Window w = 0;

    explicit DrivenProgram(const std::string& tag) {
        dir = fs::temp_directory_path() / ("qavo-close-" + tag + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        file = dir / "a.qgf";
        writeEmptyGraphFile(file);
    }
    ~DrivenProgram() {
        if (d) XCloseDisplay(d);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Starts the program on the file; false when its window does not show.
    bool start() {
        const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
        run.pid = fork();
        if (run.pid < 0) return false;
        if (run.pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(111);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
            char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("a.qgf"), nullptr};
            execv(program.c_str(), argv);
            _exit(113);
        }
        d = XOpenDisplay(std::getenv("DISPLAY"));
        if (!d) return false;
        w = waitForPaintedWindow(d, kBoxButtonX, kBoxButtonY);
        return w != 0;
    }
    void motion(int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    void button(bool down) {
        XTestFakeButtonEvent(d, 1, down ? True : False, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void click(int x, int y) {
        motion(x, y);
        button(true);
        button(false);
    }
    // After the first click (the hints show beside the work at the next
    // move), the rectangle tool of the palette draws a rectangle; whether it
    // shows.
    bool drawRectangle(int x1, int y1, int x2, int y2) {
        click(x2 + 60, y2 + 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        motion(x2 + 70, y2 + 60);
        motion(x2 + 80, y2 + 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        click(kBoxButtonX, kBoxButtonY);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        motion(x1, y1);
        button(true);
        for (int i = 1; i <= 4; ++i) motion(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4);
        button(false);
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Inside the inverting handle of the top edge, beside the outline.
            if (pixelAt(d, w, (x1 + x2) / 2, y1 + 2) != 0xFFFFFF) return true;
        }
        return false;
    }
    // Waits up to a minute for the program to end; its exit status, or -1.
    int waitForEnd(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < end) {
            if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    std::string log() const {
        std::ifstream in(dir / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

// A changed document closed by its close box asks whether to save: the
// first answer saves into the file and closes, the second closes and leaves
// the file as it was, the third keeps the window and the program.
TEST(QavoProcess, ClosingAChangedGraphAsksAndDoesWhatTheAnswerSays) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    struct Case {
        const char* answer;
        std::vector<KeySym> keys; // in the question box
        bool ends;
        bool saved;
    };
    const Case cases[] = {
        {"save (the default button)", {XK_Return}, true, true},
        {"discard", {XK_Tab, XK_Return}, true, false},
        {"cancel", {XK_Escape}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        DrivenProgram p(std::to_string(&c - cases));
        ASSERT_TRUE(p.start()) << "no graph window shown\n" << p.log();
        const int x1 = 300, y1 = 350, x2 = 420, y2 = 430;
        ASSERT_TRUE(p.drawRectangle(x1, y1, x2, y2)) << p.log();
        const auto empty = fs::file_size(p.file); // the graph without elements
        // The close box, then the answer.
        p.click(22, 22);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_EQ(p.waitForEnd(std::chrono::milliseconds(0)), -1) << "the program ended without asking";
        for (KeySym k : c.keys) p.key(k);
        if (c.ends) {
            EXPECT_EQ(p.waitForEnd(std::chrono::seconds(60)), 0) << p.log();
        } else {
            EXPECT_EQ(p.waitForEnd(std::chrono::milliseconds(1500)), -1) << "the program ended";
            // The window and its rectangle are still there.
            EXPECT_NE(findQavoWindow(p.d), 0u);
            EXPECT_NE(pixelAt(p.d, p.w, (x1 + x2) / 2, y1 + 2), 0xFFFFFFu);
        }
        if (c.saved) {
            // The rectangle went into the file, which held an empty graph.
            EXPECT_GT(fs::file_size(p.file), empty + 16);
        } else {
            EXPECT_EQ(fs::file_size(p.file), empty);
        }
        EXPECT_EQ(p.log().find("Sanitizer"), std::string::npos) << p.log();
    }
}

namespace {

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
void sendDeleteWindow(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

} // namespace

// The program's window is a top-level window as a window manager wants it:
// titled, of a class, resizable from a small minimum, at 85 % of the screen;
// a new size is the desktop's, and the window manager's close is Exit with
// its question about the changed graph.
TEST(QavoProcess, ItsWindowIsATopLevelWindowThatFollowsTheWindowManager) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    DrivenProgram p("wm");
    ASSERT_TRUE(p.start()) << "no graph window shown\n" << p.log();
    Display* d = p.d;
    const Window w = p.w;

    XClassHint cls{};
    ASSERT_NE(XGetClassHint(d, w, &cls), 0) << "no WM_CLASS";
    EXPECT_STREQ(cls.res_name, "qavo");
    EXPECT_STREQ(cls.res_class, "Qavo");
    XFree(cls.res_name);
    XFree(cls.res_class);
    // The process behind the window, for the window manager's "force quit":
    // its id and the machine it runs on.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_TRUE(data && count == 1 && format == 32) << "no _NET_WM_PID";
    EXPECT_EQ(static_cast<pid_t>(*reinterpret_cast<long*>(data)), p.run.pid);
    XFree(data);
    XTextProperty machine{};
    ASSERT_NE(XGetWMClientMachine(d, w, &machine), 0) << "no WM_CLIENT_MACHINE";
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), std::string(host));
    XFree(machine.value);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(d, w, &hints, &supplied), 0) << "no WM_NORMAL_HINTS";
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_LE(hints.min_width, 400);
    EXPECT_LE(hints.min_height, 300);
    if (hints.flags & PMaxSize) {
        EXPECT_GT(hints.max_width, hints.min_width) << "a fixed size";
        EXPECT_GT(hints.max_height, hints.min_height) << "a fixed size";
    }
    const int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
    XWindowAttributes at{};
    ASSERT_NE(XGetWindowAttributes(d, w, &at), 0);
    EXPECT_NEAR(at.width, screenW * 0.85, 1.0);
    EXPECT_NEAR(at.height, screenH * 0.85, 1.0);

    // A changed graph: the window manager's close asks, Escape keeps the
    // program; the next close, answered "do not save", ends it. Between the
    // two the window grows.
    const int x1 = 300, y1 = 350, x2 = 420, y2 = 430;
    const auto unsaved = fs::file_size(p.file); // the graph without elements
    ASSERT_TRUE(p.drawRectangle(x1, y1, x2, y2)) << p.log();
    sendDeleteWindow(d, w);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(p.waitForEnd(std::chrono::milliseconds(0)), -1) << "the program ended without asking";
    p.key(XK_Escape);
    EXPECT_EQ(p.waitForEnd(std::chrono::milliseconds(1500)), -1) << "the program ended on cancel";

    // Made larger (as a window manager's maximise does): the desktop fills
    // the new part, which the X server leaves black until it is drawn.
    const int newW = screenW - 10, newH = screenH - 10;
    ASSERT_GT(newW, at.width + 40);
    XResizeWindow(d, w, static_cast<unsigned>(newW), static_cast<unsigned>(newH));
    XSync(d, False);
    bool followed = false;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && !followed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Read from the screen: the window stands in its upper left corner.
        const Window root = DefaultRootWindow(d);
        followed = pixelAt(d, root, newW - 20, newH - 20) != 0 && pixelAt(d, root, newW - 20, 40) != 0;
    }
    EXPECT_TRUE(followed) << "the desktop kept its size";

    sendDeleteWindow(d, w);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    p.key(XK_Tab);
    p.key(XK_Return);
    EXPECT_EQ(p.waitForEnd(std::chrono::seconds(60)), 0) << p.log();
    EXPECT_EQ(fs::file_size(p.file), unsaved) << "not saved";
    EXPECT_EQ(p.log().find("Sanitizer"), std::string::npos) << p.log();
}

namespace {

// A 24-bit BMP of `width` x `height` pixels, red above and blue below its
// middle row; rows stored bottom-up as the format has them.
void writeRedOverBlueBmp(const fs::path& path, int32_t width, int32_t height) {
    const int32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::string s = "BM";
    auto le = [&s](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
    };
    le(static_cast<uint32_t>(54 + rowBytes * height), 4);
    le(0, 4);
    le(54, 4);
    for (const uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) le(v, 4);
    le(1, 2);
    le(24, 2);
    for (const uint32_t v : {0u, 0u, 3780u, 3780u, 0u, 0u}) le(v, 4);
    // Pixels are blue, green, red; the bottom half comes first.
    const std::string blue("\xFF\0\0", 3), red("\0\0\xFF", 3);
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row += y < height / 2 ? blue : red;
        row.resize(static_cast<size_t>(rowBytes), '\0');
        s += row;
    }
    std::ofstream(path, std::ios::binary) << s;
}

// Where the window shows `colour`: how many pixels, their mean row and
// their leftmost and rightmost columns.
struct ColourPlace {
    long count = 0;
    double meanRow = 0;
    int left = 0, right = 0;
};
ColourPlace placeOf(XImage* img, int width, int height, unsigned long colour) {
    ColourPlace out;
    out.left = width;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) == colour) {
                ++out.count;
                sum += y;
                out.left = std::min(out.left, x);
                out.right = std::max(out.right, x);
            }
    if (out.count) out.meanRow = sum / static_cast<double>(out.count);
    return out;
}

} // namespace

// A picture named on the command line opens in a graph window of its own,
// on the page the window shows and the right way up: red above blue.
TEST(QavoProcess, APictureNamedOnTheCommandLineShowsOnItsPageTheRightWayUp) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    const fs::path dir = fs::temp_directory_path() / ("qavo-picture-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    writeRedOverBlueBmp(dir / "redblue.bmp", 200, 120);
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    ChildProcess run;
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        const std::string path = (dir / "redblue.bmp").string();
        execl(program.c_str(), "qavo", path.c_str(), static_cast<char*>(nullptr));
        _exit(113);
    }
    Display* d = XOpenDisplay(display);
    ASSERT_NE(d, nullptr);
    ColourPlace red, blue, white;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline && (red.count < 100 || blue.count < 100)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Window w = findQavoWindow(d);
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
        XImage* img =
            XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!img) continue;
        red = placeOf(img, a.width, a.height, 0xFF0000);
        blue = placeOf(img, a.width, a.height, 0x0000FF);
        // The page's white along the picture's middle row.
        const int middle = static_cast<int>(red.meanRow + blue.meanRow) / 2;
        white = ColourPlace{0, 0, a.width, 0};
        for (int x = 0; x < a.width; ++x)
            if ((XGetPixel(img, x, middle) & 0xFFFFFF) == 0xFFFFFF) {
                white.left = std::min(white.left, x);
                white.right = std::max(white.right, x);
            }
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    ASSERT_GE(red.count, 100) << "no picture shown";
    ASSERT_GE(blue.count, 100) << "no picture shown";
    EXPECT_LT(red.meanRow, blue.meanRow) << "the picture shows upside down";
    // The whole page is in view: the picture sits in its middle, not in the
    // middle of the view beside it.
    EXPECT_NEAR((red.left + red.right) / 2.0, (white.left + white.right) / 2.0, 3.0)
        << "picture " << red.left << ".." << red.right << ", page " << white.left << ".." << white.right;
    std::ifstream in(dir / "stderr.txt");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    fs::remove_all(dir);
}

// An endless macro named on the command line, which has opened a table and
// changed it: when another program destroys the program's window, or the
// session ends (SIGTERM), the macro is halted and the program ends by
// itself, keeping a recovery copy of the changed table; no process is left
// running without a window. After a macro that ended, the session's end
// still keeps the copy (the interpreter takes the signals for itself).
TEST(QavoProcess, AnEndlessMacroEndsWithTheProgramWhenItsWindowGoesOrTheSessionEnds) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    struct Case {
        const char* name;
        bool endless;
        bool destroyWindow; // else SIGTERM
    };
    const Case cases[] = {
        {"window destroyed", true, true},
        {"SIGTERM", true, false},
        {"SIGTERM after the macro", false, false},
    };
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::temp_directory_path() / ("qavo-endless-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        std::ofstream(dir / "endless.qcd")
            << "t = QR_OPENTAB()\ncall QR_WRITECELL t, 1, 1, 'kept'\ncall QR_SETCOLTYP t, 'XL', 1\n"
            << (c.endless ? "address system 'touch changed'\ni = 0\ndo forever\n  i = i + 1\nend\n"
                          : "address system 'touch ended'\n");
        ChildProcess run;
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(111);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
            char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("endless.qcd"), nullptr};
            execv(program.c_str(), argv);
            _exit(113);
        }
        Display* d = XOpenDisplay(display);
        ASSERT_NE(d, nullptr);
        if (c.endless) {
            // The macro runs once its box offers to stop it, and has
            // changed its table once it leaves its file (on a loaded machine
            // the box can show while the macro still opens the table).
            Window box = 0;
            const auto shown = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < shown && !(box && fs::exists(dir / "changed"))) {
                if (!box) box = findTopLevelWindow(d, "Qavo macro");
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ASSERT_NE(box, 0u) << "no box offers to stop the macro";
            ASSERT_TRUE(fs::exists(dir / "changed")) << "the macro did not change its table";
        } else {
            // The window shows while the macro runs; the macro's last line
            // leaves a file.
            bool viewable = false;
            const auto shown = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < shown && !(viewable && fs::exists(dir / "ended"))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                XWindowAttributes a;
                const Window w = findQavoWindow(d);
                viewable = w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
            }
            ASSERT_TRUE(viewable) << "no window shown";
            ASSERT_TRUE(fs::exists(dir / "ended")) << "the macro did not end";
        }
        const auto acted = Clock::now();
        if (c.destroyWindow) {
            const Window w = findQavoWindow(d);
            ASSERT_NE(w, 0u);
            XDestroyWindow(d, w);
            XSync(d, False);
        } else {
            kill(run.pid, SIGTERM);
        }
        // The program ends within 2 s; the instrumented one on a loaded
        // machine is given more.
        int status = 0;
        pid_t ended = 0;
        while (Clock::now() - acted < std::chrono::seconds(10) && (ended = waitpid(run.pid, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XCloseDisplay(d);
        std::ifstream in(dir / "stderr.txt");
        const std::string log(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(ended, run.pid) << "the program kept running\n" << log;
        run.pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 0) << log;
        EXPECT_NE(log.find("ended from outside; 1 modified document(s) kept"), std::string::npos) << log;
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

// The window manager's close of the program's window while a macro named on
// the command line runs: the macro stops, its boxes say so, and the program
// then ends as any close ends it, asking first about a table the macro
// changed; no new graph window opens after the macro.
TEST(QavoProcess, TheWindowManagersCloseDuringACommandLineMacroEndsTheProgramAfterIt) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    struct Case {
        const char* name;
        const char* before; // the macro's lines before its endless loop
        const char* kept;   // what qtfdump lists of the table file (code page 850) at the end
    };
    const Case cases[] = {
        {"nothing opened", "", nullptr},
        // Return at the question takes its first button: the table is saved.
        {"a changed table", "t = QR_OPENTAB()\ncall QR_SAVETAB t, 'cells.qtf'\ncall QR_WRITECELL t, 1, 1, 'Maß'\n",
         "line 1 \"Ma\\xE1\""},
    };
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::temp_directory_path() / ("qavo-wmclose-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        std::ofstream(dir / "endless.qcd") << c.before << "i = 0\ndo forever\n  i = i + 1\nend\n";
        ChildProcess run;
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(111);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
            char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("endless.qcd"), nullptr};
            execv(program.c_str(), argv);
            _exit(113);
        }
        Display* d = XOpenDisplay(display);
        ASSERT_NE(d, nullptr);
        Window box = 0;
        const auto shown = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < shown && !(box = findTopLevelWindow(d, "Qavo macro")))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(box, 0u) << "no box offers to stop the macro";
        const Window w = findQavoWindow(d);
        ASSERT_NE(w, 0u);
        sendDeleteWindow(d, w);
        // Return takes the boxes of the stopped macro (its error, that it
        // was stopped) and the question, one after the other, until the
        // program has ended.
        const KeyCode enter = XKeysymToKeycode(d, XK_Return);
        int status = 0;
        pid_t ended = 0;
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < limit && (ended = waitpid(run.pid, &status, WNOHANG)) == 0) {
            XTestFakeKeyEvent(d, enter, True, 0);
            XTestFakeKeyEvent(d, enter, False, 0);
            XFlush(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        XCloseDisplay(d);
        std::ifstream in(dir / "stderr.txt");
        const std::string log(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(ended, run.pid) << "the program stayed after the macro\n" << log;
        run.pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 0) << log;
        if (c.kept) {
            const std::string dump = "'" + std::string(QAVO_BINARY_DIR) + "/tools/dump/qtfdump' '" +
                                     (dir / "cells.qtf").string() + "' > '" + (dir / "dump.txt").string() + "'";
            EXPECT_EQ(std::system(dump.c_str()), 0);
            std::ifstream listed(dir / "dump.txt");
            const std::string cells(std::istreambuf_iterator<char>(listed), {});
            EXPECT_NE(cells.find(c.kept), std::string::npos) << "the changed table was not saved\n" << cells;
        }
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

namespace {

// An X server of the test's own, which the test may end: its display name
// (":N", chosen by the server itself), or "" when it did not start.
std::string startOwnXServer(ChildProcess& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1205x904x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(113);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// A client of the program's pipe that begins a session: the connection
// stays open, so that the pipe server's threads watch it at the end.
int beginPipeSession(const fs::path& socketPath) {
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (s < 0 || connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (s >= 0) close(s);
        return -1;
    }
    const unsigned char begin[6] = {0, 0, 0, 0, 0, 0};
    unsigned char id[4];
    if (write(s, begin, sizeof begin) != static_cast<ssize_t>(sizeof begin) || read(s, id, sizeof id) != 4 ||
        id[0] == 0) {
        close(s);
        return -1;
    }
    return s;
}

} // namespace

// The X server goes away under the program (it ended, or its machine went)
// while a macro's table is changed and a pipe client holds a session: the
// program ends in order as at a logout, keeping a recovery copy of the
// table, with none of its threads left to use what the end frees.
TEST(QavoProcess, WhenTheXServerGoesTheProgramEndsInOrderAndKeepsTheChangedTable) {
    const fs::path dir = fs::temp_directory_path() / ("qavo-xgone-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    // The window maps while the macro runs: its last line tells when it ended.
    std::ofstream(dir / "change.qcd") << "t = QR_OPENTAB()\ncall QR_WRITECELL t, 1, 1, 'Maß'\n"
                                         "call lineout 'ended.txt', 'ended'\ncall lineout 'ended.txt'\n";
    ChildProcess server;
    const std::string display = startOwnXServer(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    ChildProcess run;
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        char* argv[] = {const_cast<char*>("qavo"), const_cast<char*>("change.qcd"), nullptr};
        execv(program.c_str(), argv);
        _exit(113);
    }
    {
        // The program's window is shown and the macro has ended.
        Display* d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        bool viewable = false;
        const auto shown = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < shown && !(viewable && fs::exists(dir / "ended.txt"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            XWindowAttributes a;
            const Window w = findQavoWindow(d);
            viewable = w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
        }
        // The test's own connection goes before its server does.
        XCloseDisplay(d);
        ASSERT_TRUE(viewable) << "no window shown";
        ASSERT_TRUE(fs::exists(dir / "ended.txt")) << "the macro did not end";
    }
    const int client = beginPipeSession(dir / "run" / "qavo" / "DOZODIZA");
    EXPECT_GE(client, 0) << "no pipe session";
    const auto gone = Clock::now();
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
    int status = 0;
    pid_t ended = 0;
    while (Clock::now() - gone < std::chrono::seconds(30) && (ended = waitpid(run.pid, &status, WNOHANG)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (client >= 0) close(client);
    std::ifstream in(dir / "stderr.txt");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(ended, run.pid) << "the program kept running without its X server\n" << log;
    run.pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("ended from outside; 1 modified document(s) kept"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    size_t copies = 0;
    for (const auto& e : fs::directory_iterator(dir / "config" / "qavo" / "work"))
        copies += e.path().extension() == ".qtf";
    EXPECT_EQ(copies, 1u);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
