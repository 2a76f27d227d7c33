// A table window on the headless window system as the user meets it: the
// real handler, the table view, the window's own undo list, the shipped
// resource library and fonts, and input sent as the presenter's mouse and
// keys.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/messages.h"
#include "platform/win/test.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/tablewindowops.h"
#include "table/window/celledit.h"
#include "table/window/tablehints.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tablewindowservices.h"
#include "table/window/tablewindowhandler.h"
#include "table/window/tableview.h"
#include "table/window/tableviewops.h"
#include "tests/support/messagebox_double.h"

namespace tableinputtest {

inline int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// What the import slot was asked, when a test records it.
struct ImportCall {
    std::string path;
    int16_t ownEditGroup = -1;
};
inline std::vector<ImportCall>& importCalls() {
    static std::vector<ImportCall> calls;
    return calls;
}
inline int16_t recordImport(TableDocument* doc, const char* path, const char*, ImportOptions*, int16_t,
                            int16_t ownEditGroup, int16_t, int16_t) {
    importCalls().push_back({path, ownEditGroup});
    return setCellText(doc, doc->selLine1, doc->selColumn1, "imported", 1);
}

// The table window's operations as the program installs them, in a copy
// that tests may change.
inline TableWindowOps& windowOps() {
    static TableWindowOps ops = [] {
        TableWindowOps o = *tableWindowServices();
        return o;
    }();
    return ops;
}

} // namespace tableinputtest

// A selection: anchor corner, then moving corner.
struct Sel {
    int32_t l1, c1, l2, c2;
    bool operator==(const Sel&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Sel& s) {
    return os << "(" << s.l1 << ", " << s.c1 << ")-(" << s.l2 << ", " << s.c2 << ")";
}

class TableInputTest : public ::testing::Test {
protected:
    gpi::Surface* fontSurface = nullptr;
    gpi::PresSpace* fontSpace = nullptr;
    Vgc* measure = nullptr;
    QplWindow* main = nullptr;
    QplWindow* window = nullptr;
    TableDocument* doc = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        tablePreferences = TablePreferences{};
        // The hints of the first click were seen (their own test clears it).
        graphPreferences().preferenceFlags |= kTableHintsShown;
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-table-window-test"), 1);
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(0);
        fontSurface = gpi::createSurface(100, 100);
        fontSpace = gpi::openPresSpace(fontSurface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, 100, 100}));
        measure = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), fontSpace, nullptr);
        ASSERT_NE(measure, nullptr);
        ASSERT_EQ(initFontLists(), 1);
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", tableinputtest::quietMain, nullptr, 1);
        ASSERT_NE(main, nullptr);
        tableinputtest::importCalls().clear();
        setTableWindowOps(&tableinputtest::windowOps());
        openTable(30, 8);
    }
    void TearDown() override {
        closeUnasked(window);
        window = nullptr;
        setTableWindowOps(nullptr);
        freeFontLists();
        closeVgc(measure);
        gpi::closePresSpace(fontSpace);
        gpi::destroySurface(fontSurface);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
        setMessageAnswer(0);
    }

    // Closes a table window without the save question (its own tests ask it).
    static void closeUnasked(QplWindow* w) {
        if (!w) return;
        finishCellEdit(w);
        if (TableDocument* d = tableDocumentOf(w)) d->flags &= static_cast<uint8_t>(~tableflag::modified);
        destroyWindow(w);
    }
    // A shown table window of lines x columns with undo recording on.
    void openTable(int32_t lines, int32_t columns) {
        // The new window is shown first: the program closes when its last
        // shown document window goes.
        QplWindow* old = window;
        tablePreferences.undoOn = 1;
        window = newTableWindow(0, lines, columns);
        ASSERT_NE(window, nullptr);
        doc = tableDocumentOf(window);
        ASSERT_NE(doc, nullptr);
        const Rect client{40, 40, 640, 420};
        showWindow(window, &client);
        win::test::processPending();
        closeUnasked(old);
        win::test::processPending();
        ASSERT_TRUE(doc->flags & tableflag::undoOn);
    }

    // A client point (y from the top) on the desktop.
    win::Point at(int32_t x, int32_t y) const {
        return win::test::toDesktop(window->clientHwnd, {x, window->client.h - 1 - y});
    }
    // The centre of a cell on the desktop.
    win::Point cellPoint(int32_t line, int32_t column) const {
        const Rect r = cellRect(window, line, column);
        return at(r.x + r.w / 2, r.y + r.h / 2);
    }
    // Header points: a column's band at the band's middle height, a line's
    // number in the line header.
    win::Point columnHeaderPoint(int32_t column, int32_t bandTop) const {
        const Rect r = cellRect(window, 0, column);
        return at(r.x + r.w / 2, bandTop + doc->unitHeight / 2);
    }
    win::Point lineHeaderPoint(int32_t line) const {
        const Rect r = cellRect(window, line, 0);
        return at(window->view.x / 2, r.y + r.h / 2);
    }
    int32_t numberBandTop() const { return doc->roleLineTop + doc->unitHeight; }

    void key(uint16_t vk, uint16_t shift = 0) { win::test::pressKey(vk, shift); }
    void type(std::string_view text) { win::test::typeText(text); }

    std::string cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }
    void put(int32_t line, int32_t column, const char* text) {
        putCellText(doc, line, column, text, static_cast<int32_t>(std::strlen(text)));
    }
    void selectOne(int32_t line, int32_t column) { selectCells(window, line, column, line, column, 1, 1); }
    Sel selection() const { return {doc->selLine1, doc->selColumn1, doc->selLine2, doc->selColumn2}; }
    bool editing() const { return (doc->flags & tableflag::cellEditing) != 0; }
    int32_t undoSteps() const { return countUndoSteps(window); }
    StringId undoText() const {
        UndoEntry* e = peekUndoEntry(window);
        return e ? e->textId : StringId{};
    }

    // Runs the window's messages until the condition holds, waiting for
    // timers; false when it does not hold within a generous time.
    static bool waitFor(const std::function<bool()>& done, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            win::test::processPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};
