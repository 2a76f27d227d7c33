// A newcomer's first session with the built program on an X display, with
// empty settings, driven only through the X server as a user drives it: a box
// and an oval drawn with the palette's tools, one of them dragged, a line
// chart made from a small table file opened by its absolute path, a line and
// a text typed with letters beyond ASCII drawn beside it and dragged, the
// chart saved under an absolute path, exported to EPS and to a 24-bit TIFF,
// the table saved under an absolute path, Exit with its question answered;
// the next start finds the saved file with its chart. The window is compared
// with golden pictures at each step, the EPS as Ghostscript renders it. A
// second session fits a curve through the fit dialogs, undoes and redoes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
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
// The second graph window (the chart's) stands one title bar lower and to
// the right.
constexpr int kChartPaletteX = 48;
constexpr int kChartPickButtonY = 83, kChartLineButtonY = 223, kChartTextButtonY = 279;
// The table's entry in the Window menu of the chart's window.
constexpr int kTableEntryX = 386, kTableEntryY = 264;
// The export dialog's TIFF entry and OK button.
constexpr int kTiffEntryX = 575, kTiffEntryY = 280, kExportOkX = 318, kExportOkY = 515;
// A pixel of the curve's sample in the chart's legend, in the pictures.
constexpr int kLegendLineX = 440, kLegendLineY = 413;

// What a shell command wrote to standard output and standard error, and its
// exit status.
struct CommandRun {
    std::string out;
    int status = -1;
};
CommandRun runCommand(const std::string& command) {
    CommandRun r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string goldenDir() { return std::string(QAVO_FIXTURES) + "/firstsession/"; }

// The started program, its window on the X server and the user's input.
class Session {
public:
    fs::path dir;
    Display* d = nullptr;
    Window w = 0;
    pid_t pid = -1;
    std::vector<KeyCode> mapped; // keys given a character for the session

    Session() {
        dir = fs::temp_directory_path() / ("qavo-first-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "config");
        d = XOpenDisplay(nullptr);
        // A window gone between a look and a grab is not the test's end.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Session() {
        // The keys given characters of their own go back to none.
        for (KeyCode code : mapped) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(d, code, 1, &none, 1);
        }
        if (d) XSync(d, False);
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
            std::this_thread::sleep_for(milliseconds(50));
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
    // The program takes the input in the order the server hands it over;
    // what follows waits for its answer on the screen or in a file.
    void click(int x, int y) {
        motion(x, y);
        button(true);
        button(false);
    }
    void drag(int x1, int y1, int x2, int y2) {
        motion(x1, y1);
        button(true);
        for (int i = 1; i <= 6; ++i) motion(x1 + (x2 - x1) * i / 6, y1 + (y2 - y1) * i / 6);
        button(false);
    }
    // A key pressed and released, then a moment for the program to answer
    // (a key that opens a dialog); the characters of a text typed into an
    // open field need no moment between them (`settle` false): the server
    // hands them to the window with the focus in the order they came.
    void key(KeySym sym, bool shift = false, bool ctrl = false, bool settle = true) {
        const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L), ctrlKey = XKeysymToKeycode(d, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (shift) XTestFakeKeyEvent(d, shiftKey, True, 0);
        if (ctrl) XTestFakeKeyEvent(d, ctrlKey, True, 0);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        if (ctrl) XTestFakeKeyEvent(d, ctrlKey, False, 0);
        if (shift) XTestFakeKeyEvent(d, shiftKey, False, 0);
        XFlush(d);
        if (settle) std::this_thread::sleep_for(milliseconds(40));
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
            key(named, shift, false, false);
        }
        XSync(d, False);
    }
    // Gives a Latin-1 character a key of its own that no symbol uses, before
    // the program reads the keyboard; the key, 0 when none is spare.
    KeyCode mapCharacter(char32_t ch) {
        int low = 0, high = 0;
        XDisplayKeycodes(d, &low, &high);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
        KeyCode spare = 0;
        for (int code = high; code >= low && map && !spare; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                if (map[(code - low) * perCode + i] != NoSymbol) empty = false;
            if (empty) spare = static_cast<KeyCode>(code);
        }
        if (map) XFree(map);
        if (!spare) return 0;
        KeySym syms[2] = {static_cast<KeySym>(ch), static_cast<KeySym>(ch)};
        XChangeKeyboardMapping(d, spare, 2, syms, 1);
        XSync(d, False);
        mapped.push_back(spare);
        return spare;
    }
    void press(KeyCode code) {
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        XFlush(d);
        std::this_thread::sleep_for(milliseconds(40));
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
        p.pixels.resize(static_cast<size_t>(at.width) * static_cast<size_t>(height));
        uint32_t* out = p.pixels.data();
        // The server's 32-bit pixels of the depth-24 screen are read as rows;
        // any other layout pixel by pixel.
        const bool rows = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
        for (int y = 0; y < height; ++y, out += at.width) {
            if (rows) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line);
                for (int x = 0; x < at.width; ++x) out[x] = row[x] & 0xFFFFFF;
            } else {
                for (int x = 0; x < at.width; ++x) out[x] = static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
            }
        }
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

    // The window once it differs from `before` and shows the golden picture
    // `name`: the program has taken the input and painted its answer. A
    // window that settles on another picture (unchanged for two seconds) is
    // returned as it is, for the comparison to fail.
    screenpicture::Picture shotLike(const screenpicture::Picture& before, const std::string& name) {
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenDir() + name + ".png");
        screenpicture::Picture last = shot();
        if (golden.pixels.empty()) return last;
        auto settledSince = Clock::now();
        const auto end = settledSince + std::chrono::seconds(30);
        while (Clock::now() < end) {
            const bool answered = screenpicture::pixelsDifferent(last, before) != 0;
            if (answered && screenpicture::shareOff(last, golden, 0, 0) <= kTolerance) return last;
            if (answered && Clock::now() - settledSince > std::chrono::seconds(2)) return last;
            std::this_thread::sleep_for(milliseconds(50));
            screenpicture::Picture next = shot();
            if (screenpicture::pixelsDifferent(next, last) != 0) settledSince = Clock::now();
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

// The cells of a table file as qtfdump lists them: (column, line) to text.
std::map<std::pair<int, int>, std::string> cellsOfDump(const std::string& dump) {
    std::map<std::pair<int, int>, std::string> cells;
    std::istringstream lines(dump);
    std::string line;
    int column = -1;
    while (std::getline(lines, line)) {
        int n = 0;
        char rest[256] = {};
        if (std::sscanf(line.c_str(), "  column %d%255[^\n]", &n, rest) == 1) {
            column = n;
        } else if (std::sscanf(line.c_str(), "  line %d \"%255[^\"]\"", &n, rest) == 2 && column >= 0) {
            cells[{column, n}] = rest;
        } else if (line.rfind("record", 0) == 0) {
            column = -1;
        }
    }
    return cells;
}

} // namespace

TEST(FirstSession, DrawsAChartSavesItWhereTypedAndFindsItAtTheNextStart) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    Session s;
    ASSERT_NE(s.d, nullptr);
    const fs::path table = s.dir / "data.csv";
    std::string tableText = "Zeit,Hoehe\n";
    for (int i = 1; i <= 8; ++i) tableText += std::to_string(i) + "," + std::to_string((i - 4) * (i - 4)) + "\n";
    {
        std::ofstream csv(table);
        csv << tableText;
    }
    // Keys for the letters beyond ASCII, before the program reads the keyboard.
    const KeyCode oUmlaut = s.mapCharacter(U'\u00F6'), sharpS = s.mapCharacter(U'\u00DF'),
                  micro = s.mapCharacter(U'\u00B5');
    ASSERT_TRUE(oUmlaut && sharpS && micro) << "no spare keys";
    ASSERT_TRUE(s.start({}, "first.txt")) << s.log("first.txt");
    screenpicture::Picture step = s.shotLike({}, "start");
    expectLikeGolden(step, "start");

    // The first click on the page acts; the hints come at the next move, as
    // a note in the bottom-right corner, and go with its OK.
    s.click(700, 600);
    s.motion(710, 600);
    s.motion(720, 600);
    step = s.shotAfter(step);
    XWindowAttributes at{};
    ASSERT_NE(XGetWindowAttributes(s.d, s.w, &at), 0);
    s.click(at.width - 223, at.height - 26);
    step = s.shotAfter(step);

    // A box and an oval with the palette's tools: thin black outlines.
    s.click(kPaletteX, kBoxButtonY);
    s.drag(150, 350, 270, 430);
    s.click(kPaletteX, kOvalButtonY);
    s.drag(320, 350, 440, 430);
    step = s.shotLike(step, "shapes");
    expectLikeGolden(step, "shapes");

    // The pointer tool: the box selected by its edge and dragged from its
    // inside moves by the pointer's travel.
    s.click(kPaletteX, kPickButtonY);
    s.click(150, 390);
    s.drag(180, 380, 220, 440);
    step = s.shotLike(step, "dragged");
    expectLikeGolden(step, "dragged");

    // The table file opened by its absolute path: its header line gives the
    // titles.
    s.key(XK_o, false, true);
    step = s.shotAfter(step);
    s.type(table.string());
    s.key(XK_Return);
    step = s.shotLike(step, "table");
    expectLikeGolden(step, "table");

    // All of it selected, the line chart command: the table was read from
    // a text file, so the panel first asks whether to save it for the link
    // (Enter: no); the panel, confirmed with Enter, gives a new graph window
    // with the chart of the second column over the first.
    s.key(XK_a, false, true);
    s.menu('c', 'l');
    step = s.shotLike(step, "linkquestion");
    expectLikeGolden(step, "linkquestion");
    s.key(XK_Return);
    step = s.shotLike(step, "linepanel");
    expectLikeGolden(step, "linepanel");
    s.key(XK_Return);
    step = s.shotLike(step, "chart");
    expectLikeGolden(step, "chart");
    {
        // One pixel off fails.
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenDir() + "chart.png");
        EXPECT_GT(screenpicture::shareOff(step, golden, 1, 0), kTolerance);
        EXPECT_GT(screenpicture::shareOff(step, golden, 0, 1), kTolerance);
    }

    // A line and a text drawn with the palette's tools beside the chart; the
    // text typed on the keyboard with letters beyond ASCII. The pointer tool
    // ends the typing.
    s.click(kChartPaletteX, kChartLineButtonY);
    s.drag(150, 180, 300, 250);
    s.click(kChartPaletteX, kChartTextButtonY);
    s.click(150, 300);
    s.type("Gr");
    s.press(oUmlaut);
    s.press(sharpS);
    s.type("e");
    s.key(XK_space);
    s.press(micro);
    s.type("m");
    s.click(kChartPaletteX, kChartPickButtonY);
    step = s.shotLike(step, "drawn");
    expectLikeGolden(step, "drawn");

    // Each selected and, after a pause longer than a double click, dragged
    // from its inside: both move by the pointer's travel.
    s.click(225, 215);
    std::this_thread::sleep_for(milliseconds(700));
    s.drag(225, 215, 265, 195);
    s.click(175, 310);
    std::this_thread::sleep_for(milliseconds(700));
    s.drag(175, 310, 215, 290);
    step = s.shotLike(step, "moved");
    expectLikeGolden(step, "moved");
    const screenpicture::Picture drawing = step;

    // Saved under an absolute path, as typed; the text in the file in the
    // program's code page.
    const fs::path saved = s.dir / "kept" / "saved.qgf";
    fs::create_directories(saved.parent_path());
    s.menu('f', 'a');
    step = s.shotAfter(step);
    s.type(saved.string());
    s.key(XK_Return);
    EXPECT_TRUE(Session::waitFor([&] { return fs::exists(saved); }, std::chrono::seconds(20)));
    EXPECT_EQ(std::distance(fs::directory_iterator(saved.parent_path()), fs::directory_iterator{}), 1);
    step = s.shotAfter(step);
    {
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(bytes.find("Gr\x94\xE1"
                             "e \xE6m"),
                  std::string::npos)
            << "the typed text in code page 850";
    }

    // Exported to EPS, the format the dialog offers first: Ghostscript reads
    // it without complaint and draws what the window shows.
    const fs::path eps = s.dir / "kept" / "graph.eps";
    s.menu('f', 'e');
    step = s.shotAfter(step);
    s.key(XK_Return);
    step = s.shotAfter(step);
    s.type(eps.string());
    s.key(XK_Return);
    ASSERT_TRUE(Session::waitFor([&] { return fs::exists(eps); }, std::chrono::seconds(20)));
    step = s.shotAfter(step);
    const std::string epsPng = std::string(QAVO_BINARY_DIR) + "/firstsession_eps.png";
    const CommandRun gs = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -o '" + epsPng +
                                     "' '" + eps.string() + "'");
    EXPECT_EQ(gs.status, 0) << gs.out;
    EXPECT_EQ(gs.out, "");
    const screenpicture::Picture epsPicture = screenpicture::loadPicture(epsPng);
    {
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenDir() + "eps.png");
        ASSERT_FALSE(golden.pixels.empty());
        EXPECT_LE(screenpicture::shareOff(epsPicture, golden, 0, 0), kTolerance) << "the EPS";
    }

    // Exported to TIFF: 24 bits a pixel by default, the drawing's size at the
    // dialog's resolution, and the screen's colours.
    const fs::path tiff = s.dir / "kept" / "graph.tif";
    s.menu('f', 'e');
    step = s.shotAfter(step);
    s.click(kTiffEntryX, kTiffEntryY);
    s.click(kExportOkX, kExportOkY);
    step = s.shotAfter(step);
    s.type(tiff.string());
    s.key(XK_Return);
    ASSERT_TRUE(Session::waitFor([&] { return fs::exists(tiff); }, std::chrono::seconds(20)));
    step = s.shotAfter(step);
    {
        const CommandRun info = runCommand("tiffinfo '" + tiff.string() + "'");
        EXPECT_EQ(info.status, 0) << info.out;
        EXPECT_NE(info.out.find("Bits/Sample: 8"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Samples/Pixel: 3"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Photometric Interpretation: RGB color"), std::string::npos) << info.out;
        const std::string tiffPng = std::string(QAVO_BINARY_DIR) + "/firstsession_tiff.png";
        const CommandRun convert = runCommand("convert '" + tiff.string() + "' '" + tiffPng + "'");
        ASSERT_EQ(convert.status, 0) << convert.out;
        const screenpicture::Picture picture = screenpicture::loadPicture(tiffPng);
        ASSERT_FALSE(picture.pixels.empty());
        // 150 dots an inch against the EPS's 72 points.
        EXPECT_NEAR(picture.width, epsPicture.width * 150.0 / 72.0, 3.0);
        EXPECT_NEAR(picture.height, epsPicture.height * 150.0 / 72.0, 3.0);
        // The red of the curve's sample in the legend, the page's white and
        // the black of the line and the text, as the screen shows them.
        const uint32_t red = drawing.at(kLegendLineX, kLegendLineY);
        EXPECT_GT((red >> 16) & 0xFF, 150u) << std::hex << red;
        EXPECT_LT((red >> 8) & 0xFF, 80u) << std::hex << red;
        std::map<uint32_t, int64_t> counts;
        for (uint32_t p : picture.pixels) ++counts[p];
        for (uint32_t colour : {red, drawing.at(300, 300), 0u}) EXPECT_GT(counts[colour], 200) << std::hex << colour;
    }

    // The table window by the Window menu; the table saved under an absolute
    // path and read back with its titles and values.
    const fs::path savedTable = s.dir / "kept" / "table.qtf";
    s.key(XK_F10);
    std::this_thread::sleep_for(milliseconds(150));
    s.key(XK_w);
    std::this_thread::sleep_for(milliseconds(400));
    s.click(kTableEntryX, kTableEntryY);
    step = s.shotAfter(step);
    s.menu('f', 'a');
    step = s.shotAfter(step);
    s.type(savedTable.string());
    s.key(XK_Return);
    ASSERT_TRUE(Session::waitFor([&] { return fs::exists(savedTable); }, std::chrono::seconds(20)));
    step = s.shotAfter(step);
    {
        const CommandRun dump =
            runCommand("'" + std::string(QAVO_BINARY_DIR) + "/tools/dump/qtfdump' '" + savedTable.string() + "'");
        EXPECT_EQ(dump.status, 0) << dump.out;
        const std::map<std::pair<int, int>, std::string> cells = cellsOfDump(dump.out);
        EXPECT_EQ(cells.at({1, 0}), "Zeit");
        EXPECT_EQ(cells.at({2, 0}), "Hoehe");
        for (int i = 1; i <= 8; ++i) {
            EXPECT_EQ(cells.at({1, i}), std::to_string(i));
            EXPECT_EQ(cells.at({2, i}), std::to_string((i - 4) * (i - 4)));
        }
    }

    // Exit asks for the first drawing, which is not saved, and for nothing
    // else; it is not kept. The table file stays as it was.
    s.menu('f', 'x');
    step = s.shotLike(step, "question");
    expectLikeGolden(step, "question");
    EXPECT_EQ(s.waitForEnd(milliseconds(0)), -1) << "ended without asking";
    s.key(XK_Tab);
    s.key(XK_Return);
    EXPECT_EQ(s.waitForEnd(std::chrono::seconds(30)), 0) << s.log("first.txt");
    std::ifstream tableIn(table);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tableIn), {}), tableText);

    // The saved files named at the next start: the table, then the graph in
    // front with its chart, line and text.
    ASSERT_TRUE(s.start({savedTable.string(), saved.string()}, "second.txt")) << s.log("second.txt");
    expectLikeGolden(s.shotLike({}, "again"), "again");
    for (const char* log : {"first.txt", "second.txt"})
        EXPECT_EQ(s.log(log).find("Sanitizer"), std::string::npos) << s.log(log);
}

// A nonlinear fit chosen as a newcomer does, with fresh settings (the Recalc
// box off): a line chart of a noisy peak, its curve's context menu (right
// click, Curve settings, Curve fit...), Nonlinear fit and OK, the built-in
// Gaussian with its estimated start values and OK. The window shows the
// fitted curve and its result box at once; Edit > Undo gives back the
// unfitted window pixel for pixel, Edit > Redo the fitted one.
TEST(FirstSession, AFitChosenThroughItsDialogsShowsAtOnceAndFollowsUndoAndRedo) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    Session s;
    ASSERT_NE(s.d, nullptr);
    const fs::path table = s.dir / "peak.csv";
    {
        // A Gaussian peak of height 10 over 1, with fixed noise.
        const char* values[] = {"1.37",  "0.76", "1.65", "1.78", "3.55", "4.56", "7.06", "8.28", "10.61", "10.92",
                                "10.79", "8.46", "6.85", "4.22", "3.38", "1.86", "1.97", "0.94", "1.17",  "0.64"};
        std::ofstream csv(table);
        csv << "Zeit,Signal\n";
        for (int i = 0; i < 20; ++i) csv << i + 1 << "," << values[i] << "\n";
    }
    ASSERT_TRUE(s.start({}, "fit.txt")) << s.log("fit.txt");
    screenpicture::Picture step = s.shotAfter({});
    // The hints that come after the first click on a page, read and closed
    // once.
    s.click(700, 600);
    s.motion(710, 600);
    s.motion(720, 600);
    step = s.shotAfter(step);
    XWindowAttributes at{};
    ASSERT_NE(XGetWindowAttributes(s.d, s.w, &at), 0);
    s.click(at.width - 223, at.height - 26);
    step = s.shotAfter(step);
    s.key(XK_o, false, true);
    step = s.shotAfter(step);
    s.type(table.string());
    s.key(XK_Return);
    step = s.shotAfter(step);
    // The line chart of all of it; the link question answered No, the
    // panel confirmed.
    s.key(XK_a, false, true);
    s.menu('c', 'l');
    step = s.shotAfter(step);
    s.key(XK_Return);
    step = s.shotAfter(step);
    s.key(XK_Return);
    step = s.shotAfter(step);
    // The pointer over the curve's eighth point: the status field shows
    // where; it goes back there after each step, so that the field reads
    // the same in every picture.
    constexpr int kPointX = 280, kPointY = 430;
    s.motion(kPointX, kPointY);
    const screenpicture::Picture before = s.shotAfter(step);
    expectLikeGolden(before, "fit_before");

    // The curve's context menu by the right button, Curve settings, Curve
    // fit...
    s.motion(kPointX, kPointY);
    XTestFakeButtonEvent(s.d, 3, True, 0);
    XTestFakeButtonEvent(s.d, 3, False, 0);
    XFlush(s.d);
    step = s.shotAfter(before);
    s.click(kPointX + 76, kPointY + 53);
    s.click(kPointX + 223, kPointY + 53);
    step = s.shotAfter(step);
    // The fit panel: Nonlinear fit..., OK; the nonlinear fit dialog: the
    // built-in Gaussian peak chosen, Estimate, OK.
    constexpr int kNonlinearX = 306, kNonlinearY = 356, kPanelOkX = 332, kPanelOkY = 512;
    constexpr int kEstimateX = 248, kEstimateY = 330, kDialogOkX = 241, kDialogOkY = 554;
    s.click(kNonlinearX, kNonlinearY);
    s.click(kPanelOkX, kPanelOkY);
    step = s.shotAfter(step);
    s.click(kEstimateX, kEstimateY);
    s.click(kDialogOkX, kDialogOkY);
    s.motion(kPointX, kPointY);
    const screenpicture::Picture fitted = s.shotAfter(step);
    expectLikeGolden(fitted, "fit_fitted");
    EXPECT_GT(screenpicture::pixelsDifferent(fitted, before), 1000) << "the fit shows without Recalculate";

    s.menu('e', 'u');
    s.motion(kPointX, kPointY);
    const screenpicture::Picture undone = s.shotAfter(fitted);
    screenpicture::savePicture(undone, std::string(QAVO_BINARY_DIR) + "/firstsession_fit_undone.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(undone, before), 0) << "Undo shows the unfitted curve";

    s.menu('e', 'r');
    s.motion(kPointX, kPointY);
    const screenpicture::Picture redone = s.shotAfter(undone);
    screenpicture::savePicture(redone, std::string(QAVO_BINARY_DIR) + "/firstsession_fit_redone.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(redone, fitted), 0) << "Redo shows the fitted curve again";
    EXPECT_EQ(s.log("fit.txt").find("Sanitizer"), std::string::npos) << s.log("fit.txt");
}
