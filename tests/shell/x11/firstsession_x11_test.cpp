// A newcomer's first session with the built program on an X display, with
// empty settings, driven only through the X server as a user drives it: a box
// and an oval drawn with the palette's tools, one of them dragged, a line
// chart made from a small table file opened by its absolute path, the chart
// saved under an absolute path, Exit with its questions answered; the next
// start finds the saved file with its chart. The window is compared with
// golden pictures at each step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/screenpicture.h"

// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kTolerance = 0.001;
// The rows of the title bars left out of the pictures.
constexpr int kTitleBands = 52;

// Palette buttons of the first graph window (centres, window coordinates).
constexpr int kPaletteX = 32;
constexpr int kPickButtonY = 67, kBoxButtonY = 151, kOvalButtonY = 179;

std::string goldenDir() { return std::string(QAVO_FIXTURES) + "/firstsession/"; }

// The started program, its window on the X server and the user's input.
class Session {
public:
    fs::path dir;
    Display* d = nullptr;
    Window w = 0;
    pid_t pid = -1;

    Session() {
        dir = fs::temp_directory_path() / ("qavo-first-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "config");
        d = XOpenDisplay(nullptr);
        // A window gone between a look and a grab is not the test's end.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Session() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (d) XCloseDisplay(d);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Starts the program with `args` in the session's folder; true when its
    // window shows a painted page.
    bool start(const std::vector<std::string>& args, const char* errName) {
        const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(111);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            if (!freopen((dir / errName).c_str(), "w", stderr)) _exit(112);
            std::vector<char*> argv{const_cast<char*>("qavo")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(113);
        }
        w = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(200));
            if (!w) w = findWindow();
            if (w && pixel(300, 400) == 0xFFFFFF && pixel(kPaletteX, kBoxButtonY) != 0xFFFFFF) return true;
        }
        return false;
    }

    // The program's exit status once it ended within `limit`; -1 while it runs.
    int waitForEnd(milliseconds limit) {
        const auto end = Clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(milliseconds(50));
        } while (Clock::now() < end);
        return -1;
    }

    Window findWindow() {
        Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) && name) {
                if (std::string(name) == "Qavo") found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }

    // 0 while the window is not mapped (the program maps it once it has
    // painted its start).
    unsigned long pixel(int x, int y) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
        XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0;
        const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }

    // Waits up to `limit` for `done`; whether it came.
    static bool waitFor(const std::function<bool()>& done, milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return done();
    }

    void motion(int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XFlush(d);
        std::this_thread::sleep_for(milliseconds(60));
    }
    void button(bool down) {
        XTestFakeButtonEvent(d, 1, down ? True : False, 0);
        XFlush(d);
        std::this_thread::sleep_for(milliseconds(60));
    }
    void click(int x, int y) {
        motion(x, y);
        button(true);
        button(false);
        std::this_thread::sleep_for(milliseconds(200));
    }
    void drag(int x1, int y1, int x2, int y2) {
        motion(x1, y1);
        button(true);
        for (int i = 1; i <= 6; ++i) motion(x1 + (x2 - x1) * i / 6, y1 + (y2 - y1) * i / 6);
        button(false);
        std::this_thread::sleep_for(milliseconds(300));
    }
    void key(KeySym sym, bool shift = false, bool ctrl = false) {
        const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L), ctrlKey = XKeysymToKeycode(d, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (shift) XTestFakeKeyEvent(d, shiftKey, True, 0);
        if (ctrl) XTestFakeKeyEvent(d, ctrlKey, True, 0);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        if (ctrl) XTestFakeKeyEvent(d, ctrlKey, False, 0);
        if (shift) XTestFakeKeyEvent(d, shiftKey, False, 0);
        XFlush(d);
        std::this_thread::sleep_for(milliseconds(40));
    }
    // Characters typed on the keyboard the X server maps.
    void type(const std::string& text) {
        for (char c : text) {
            const KeySym sym = XStringToKeysym(std::string(1, c).c_str());
            KeySym named = sym;
            if (c == '/') named = XK_slash;
            if (c == '.') named = XK_period;
            if (c == '-') named = XK_minus;
            if (c == '_') named = XK_underscore;
            const KeyCode code = XKeysymToKeycode(d, named);
            const bool shift = XkbKeycodeToKeysymCompat(code) != named;
            key(named, shift);
        }
    }
    KeySym XkbKeycodeToKeysymCompat(KeyCode code) {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(d, code, 1, &per);
        const KeySym first = syms && per > 0 ? syms[0] : NoSymbol;
        if (syms) XFree(syms);
        return first;
    }
    // A command of the menu bar: F10, the title's and the item's mnemonics.
    void menu(char title, char item) {
        key(XK_F10);
        std::this_thread::sleep_for(milliseconds(150));
        key(XStringToKeysym(std::string(1, title).c_str()));
        std::this_thread::sleep_for(milliseconds(150));
        key(XStringToKeysym(std::string(1, item).c_str()));
        std::this_thread::sleep_for(milliseconds(400));
    }

    // The window below its title bars (which name the session's folder) as
    // the X server shows it; empty once the window is gone.
    screenpicture::Picture shot() {
        screenpicture::Picture p;
        XSync(d, False);
        if (findWindow() != w) return p;
        XWindowAttributes at{};
        if (!XGetWindowAttributes(d, w, &at) || at.height <= kTitleBands) return p;
        const int height = at.height - kTitleBands;
        XImage* img = XGetImage(d, w, 0, kTitleBands, static_cast<unsigned>(at.width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
        if (!img) return p;
        p.width = at.width;
        p.height = height;
        p.pixels.reserve(static_cast<size_t>(at.width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < at.width; ++x)
                p.pixels.push_back(static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF));
        XDestroyImage(img);
        return p;
    }
    // The window once it differs from `before` and two grabs a moment apart
    // agree: the program took the input and painted its answer.
    screenpicture::Picture shotAfter(const screenpicture::Picture& before) {
        screenpicture::Picture last = shot();
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end && screenpicture::pixelsDifferent(last, before) == 0) {
            std::this_thread::sleep_for(milliseconds(100));
            last = shot();
        }
        while (Clock::now() < end) {
            std::this_thread::sleep_for(milliseconds(300));
            screenpicture::Picture next = shot();
            if (screenpicture::pixelsDifferent(next, last) == 0) return next;
            last = std::move(next);
        }
        return last;
    }

    std::string log(const char* name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Saves the picture beside the build for a look, compares it with its golden
// picture.
void expectLikeGolden(const screenpicture::Picture& p, const std::string& name) {
    screenpicture::savePicture(p, std::string(QAVO_BINARY_DIR) + "/firstsession_" + name + ".png");
    const screenpicture::Picture golden = screenpicture::loadPicture(goldenDir() + name + ".png");
    ASSERT_FALSE(golden.pixels.empty()) << goldenDir() + name + ".png";
    EXPECT_LE(screenpicture::shareOff(p, golden, 0, 0), kTolerance) << name;
}

} // namespace

TEST(FirstSession, DrawsAChartSavesItWhereTypedAndFindsItAtTheNextStart) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under xvfb-run";
    Session s;
    ASSERT_NE(s.d, nullptr);
    const fs::path table = s.dir / "data.csv";
    std::string tableText = "Zeit,Hoehe\n";
    for (int i = 1; i <= 8; ++i) tableText += std::to_string(i) + "," + std::to_string((i - 4) * (i - 4)) + "\n";
    {
        std::ofstream csv(table);
        csv << tableText;
    }
    ASSERT_TRUE(s.start({}, "first.txt")) << s.log("first.txt");
    screenpicture::Picture step = s.shotAfter({});
    expectLikeGolden(step, "start");

    // The first click on the page acts; the hints come at the next move and
    // go with Return.
    s.click(700, 600);
    s.motion(710, 600);
    s.motion(720, 600);
    step = s.shotAfter(step);
    s.key(XK_Return);
    step = s.shotAfter(step);

    // A box and an oval with the palette's tools: thin black outlines.
    s.click(kPaletteX, kBoxButtonY);
    s.drag(150, 350, 270, 430);
    s.click(kPaletteX, kOvalButtonY);
    s.drag(320, 350, 440, 430);
    step = s.shotAfter(step);
    expectLikeGolden(step, "shapes");

    // The pointer tool: the box selected by its edge and dragged from its
    // inside moves by the pointer's travel.
    s.click(kPaletteX, kPickButtonY);
    s.click(150, 390);
    s.drag(180, 380, 220, 440);
    step = s.shotAfter(step);
    expectLikeGolden(step, "dragged");

    // The table file opened by its absolute path: its header line gives the
    // titles.
    s.key(XK_o, false, true);
    step = s.shotAfter(step);
    s.type(table.string());
    s.key(XK_Return);
    step = s.shotAfter(step);
    expectLikeGolden(step, "table");

    // All of it selected, the line chart command: a new graph window with
    // the chart of the second column over the first.
    s.key(XK_a, false, true);
    s.menu('c', 'l');
    step = s.shotAfter(step);
    expectLikeGolden(step, "chart");
    {
        // One pixel off fails.
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenDir() + "chart.png");
        EXPECT_GT(screenpicture::shareOff(step, golden, 1, 0), kTolerance);
        EXPECT_GT(screenpicture::shareOff(step, golden, 0, 1), kTolerance);
    }

    // Saved under an absolute path, as typed.
    const fs::path saved = s.dir / "kept" / "saved.qgf";
    fs::create_directories(saved.parent_path());
    s.menu('f', 'a');
    step = s.shotAfter(step);
    s.type(saved.string());
    s.key(XK_Return);
    EXPECT_TRUE(Session::waitFor([&] { return fs::exists(saved); }, std::chrono::seconds(20)));
    EXPECT_EQ(std::distance(fs::directory_iterator(saved.parent_path()), fs::directory_iterator{}), 1);
    step = s.shotAfter(step);

    // Exit asks for the drawing and the table, which are not saved; neither
    // is kept. The table file stays as it was.
    s.menu('f', 'x');
    step = s.shotAfter(step);
    expectLikeGolden(step, "question");
    EXPECT_EQ(s.waitForEnd(milliseconds(0)), -1) << "ended without asking";
    s.key(XK_Tab);
    s.key(XK_Return);
    step = s.shotAfter(step);
    EXPECT_EQ(s.waitForEnd(milliseconds(0)), -1) << "ended without asking for the table";
    s.key(XK_Tab);
    s.key(XK_Return);
    EXPECT_EQ(s.waitForEnd(std::chrono::seconds(30)), 0) << s.log("first.txt");
    std::ifstream tableIn(table);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tableIn), {}), tableText);

    // A plain start opens the saved graph again, with its chart.
    ASSERT_TRUE(s.start({}, "second.txt")) << s.log("second.txt");
    expectLikeGolden(s.shotAfter({}), "again");
    for (const char* log : {"first.txt", "second.txt"})
        EXPECT_EQ(s.log(log).find("Sanitizer"), std::string::npos) << s.log(log);
}
