// Typing into a new text element of a graph window shown by the x11
// presenter: the keys come from the X server (XTest), the text tool's click
// starts editing, and the characters land in the element in code page 850.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/toolselect.h"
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

namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// Gives each character of `text` (Latin-1 keysyms) a keycode of its own that
// no other symbol uses, so that no shift state is needed; the map must be
// set before the presenter reads the keyboard. The keycodes in text order.
std::vector<KeyCode> mapCharacters(Display* x, const std::u32string& text) {
    int low = 0, high = 0;
    XDisplayKeycodes(x, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(low), high - low + 1, &perCode);
    std::vector<KeyCode> spare;
    for (int code = high; code >= low && map; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            if (map[(code - low) * perCode + i] != NoSymbol) empty = false;
        if (empty) spare.push_back(static_cast<KeyCode>(code));
    }
    if (map) XFree(map);
    std::vector<KeyCode> codes;
    std::u32string assigned;
    for (char32_t ch : text) {
        const size_t known = assigned.find(ch);
        if (known != std::u32string::npos) {
            codes.push_back(codes[known]);
            assigned.push_back(ch);
            continue;
        }
        if (spare.empty()) return {};
        const KeyCode code = spare.back();
        spare.pop_back();
        KeySym syms[2] = {static_cast<KeySym>(ch), static_cast<KeySym>(ch)};
        XChangeKeyboardMapping(x, code, 2, syms, 1);
        codes.push_back(code);
        assigned.push_back(ch);
    }
    XSync(x, False);
    return codes;
}

} // namespace

TEST(TextTypingX11, KeysTypedOnTheServerLandInANewTextInCodePage850) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    const std::u32string typed = U"Gr\u00F6\u00DFe \u00B15 \u00B5m"; // "Größe ±5 µm"
    const std::vector<KeyCode> codes = mapCharacters(x, typed);
    ASSERT_EQ(codes.size(), typed.size());

    installScreenDriver();
    initVgcDrivers();
    ASSERT_EQ(initWindowLibrary("qavo-text-x11-test"), 1);
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(lib.c_str()), 1);
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    graphPreferences().paperFormat = 1;
    graphPreferences().unit = 1;
    graphPreferences().preferenceFlags |= kHintsShown; // no hints panel on the first click
    initGraphEditor();
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    d->snapToGrid = 0;
    const ::Window w = x11test::waitForViewableQavo(x);
    ASSERT_NE(w, 0u);
    x11test::pumpFor(std::chrono::seconds(2));

    // The middle of the view on the X screen.
    int rootX = 0, rootY = 0;
    x11test::rootPointOf(x, w, view->clientHwnd, {view->client.w / 2, view->client.h / 2}, &rootX, &rootY);
    selectTool(frame, graphtool::text, 0);
    XTestFakeMotionEvent(x, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XFlush(x);
    ASSERT_TRUE(x11test::pumpUntil([&] { return d->activeElement != nullptr; })) << "no text is edited";
    auto* t = reinterpret_cast<TextElement*>(d->activeElement);
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(x, code, True, 0);
        XTestFakeKeyEvent(x, code, False, 0);
    }
    XFlush(x);
    const std::string expected = "Gr\x94\xE1"
                                 "e \xF1"
                                 "5 \xE6m";
    EXPECT_TRUE(x11test::pumpUntil([&] { return t->editor.length >= static_cast<int32_t>(expected.size()); }));
    EXPECT_EQ(std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length)), expected);
    XCloseDisplay(x);
    d->modified = 0;
    destroyWindow(frame);
    win::test::processPending();
    clearElementClasses();
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
