// Texts that another X client (xclip) puts on the clipboard pasted into a
// graph window shown by the x11 presenter with Shift+Insert typed on the X
// server: each becomes a text element holding the text in code page 850.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

using x11test::runPumping;

// The cast relies on the element header standing at the start of a TextElement. The length comes
// from the editor and not from a terminator, so a null text must go with a length of 0.
std::string textOf(const GraphElement* e) {
    const auto* t = reinterpret_cast<const TextElement*>(e);
    return std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
}

} // namespace

TEST(PasteX11, TextFromAnotherClientPastesAsATextElement) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (./setup installs it)";
    // The test's own connection to the server, over which it sends the keys and the pointer
    // movement.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
    const KeyCode insertKey = XKeysymToKeycode(x, XK_Insert);
    // XKeysymToKeycode answers 0 for a key that the server's keyboard map lacks, and no press
    // could be sent for it.
    ASSERT_TRUE(shiftKey && insertKey);
    // The process id keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qavo-paste-x11-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    installScreenDriver();
    initVgcDrivers();
    ASSERT_EQ(initWindowLibrary("qavo-paste-x11-test"), 1);
    // The keys below are typed on the X server, so they reach the program only through this
    // presenter.
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(lib.c_str()), 1);
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    ASSERT_EQ(registerClipboardFormats(), 1);
    ASSERT_EQ(initInternalClipboard(), 1);
    graphPreferences().paperFormat = 1;
    graphPreferences().unit = 1;
    graphPreferences().preferenceFlags |= kHintsShown;
    initGraphEditor();
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    const ::Window w = x11test::waitForViewableQavo(x);
    ASSERT_NE(w, 0u);
    x11test::pumpFor(std::chrono::seconds(1));
    // The pointer over the view, so that the keys go to the program's window.
    int rootX = 0, rootY = 0;
    x11test::rootPointOf(x, w, view->clientHwnd, {view->client.w / 2, view->client.h / 2}, &rootX, &rootY);
    XTestFakeMotionEvent(x, -1, rootX, rootY, 0);
    // Xlib buffers requests, so without the flush the movement could still sit in this connection
    // while the program is pumped.
    XFlush(x);
    x11test::pumpFor(std::chrono::milliseconds(200));

    // In code page 850 the letters and signs outside ASCII take one byte each: 94, E1, F1 and E6
    // in hex. The literal is cut after E1 and F1 because a hex escape swallows all hex digits that
    // follow, and the next characters, e and 5, are such digits.
    struct Case {
        const char* what;
        std::string utf8;  // what xclip offers
        std::string cp850; // what the text element holds
    } cases[] = {
        {"plain ASCII", "plain words", "plain words"},
        {"non-ASCII UTF-8 over two lines", "Gr\u00F6\u00DFe \u00B15 \u00B5m\nzweite Zeile",
         "Gr\x94\xE1"
         "e \xF1"
         "5 \xE6m\nzweite Zeile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "clip.txt").string();
        std::ofstream(path, std::ios::binary) << c.utf8;
        // xclip stays in the background to serve the selection, so its output is sent away rather
        // than left on a stream that it would hold open.
        ASSERT_EQ(runPumping("xclip -selection clipboard -i '" + path + "' >/dev/null 2>&1"), "");
        ASSERT_TRUE(x11test::pumpUntil([] { return isClipboardFormatAvailable(kClipText) != 0; }));
        // The text of the first case stays in the document, so the count is taken anew and the
        // pasted element is expected right behind the existing ones.
        const int32_t before = countRecords(d->elements, 1);
        // Shift goes down first and up last, so that it is held for both events of the Insert key.
        XTestFakeKeyEvent(x, shiftKey, True, 0);
        XTestFakeKeyEvent(x, insertKey, True, 0);
        XTestFakeKeyEvent(x, insertKey, False, 0);
        XTestFakeKeyEvent(x, shiftKey, False, 0);
        XFlush(x);
        ASSERT_TRUE(x11test::pumpUntil([&] { return countRecords(d->elements, 1) == before + 1; }))
            << "Shift+Insert pasted nothing";
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, before + 1));
        EXPECT_EQ(e->type, elementtype::text);
        EXPECT_EQ(textOf(e), c.cp850);
        EXPECT_TRUE(e->flags & elementflag::selected);
    }
    // The bridge takes text and pictures from other clients, no rich text:
    // an X client offering only "text/rtf" gives nothing to paste.
    const std::string rtf = (dir / "clip.rtf").string();
    std::ofstream(rtf, std::ios::binary) << "{\\rtf1\\ansi rich}";
    ASSERT_EQ(runPumping("xclip -selection clipboard -t text/rtf -i '" + rtf + "' >/dev/null 2>&1"), "");
    // The checks that follow expect something to be absent, so there is no condition to wait for
    // and a fixed time has to do.
    x11test::pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(isClipboardFormatAvailable(kClipRtf));
    // The new owner of the selection replaces the old one, so the plain text of the last case must
    // be gone as well.
    EXPECT_FALSE(isClipboardFormatAvailable(kClipText));

    XCloseDisplay(x);
    // The document is marked unchanged before its window goes, and the messages this leaves are
    // worked off while the element classes and the window library still exist.
    d->modified = 0;
    destroyWindow(frame);
    win::test::processPending();
    freeInternalClipboard();
    clearElementClasses();
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
    fs::remove_all(dir);
}
