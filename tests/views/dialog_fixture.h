// The headless window system with forms, the shipped QAVO.LIB, the screen
// driver painting user-drawn items, the installed fonts and the recorder of
// message boxes: the library's dialogs as the program runs them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/formevents.h"
#include "framework/windows/smallcontrols.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/progressbar.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/input.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "tests/support/messagebox_double.h"

inline Vgc* openItemContext(gpi::PresSpace* ps, int32_t itemHeight) {
    Vgc* vgc = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
    if (!vgc) return nullptr;
    setVgcValue(vgc, kSetHeight, itemHeight);
    updateVgcTransform(vgc);
    return vgc;
}
inline void closeItemContext(Vgc* vgc) { closeVgc(vgc); }
inline constexpr UserItemContextOps kItemContextOps{.open = openItemContext, .close = closeItemContext};

class DialogTest : public ::testing::Test {
protected:
    gpi::Surface* fontSurface = nullptr;
    gpi::PresSpace* fontSpace = nullptr;
    Vgc* measure = nullptr;
    // Set before SetUp: the whole window library runs, as in the program,
    // and builds the forms' registered controls (without it, items of a
    // registered kind get no window).
    bool withWindowLibrary = false;

    void SetUp() override {
        clearShownMessages();
        clearDebugLines();
        setMessageAnswer(0);
        ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 1024, 768));
        if (withWindowLibrary) {
            ASSERT_EQ(initWindowLibrary("qavo-dialog-test"), 1);
            libraryRunning = true;
            installMessageRecorder();
        } else {
            ASSERT_EQ(registerFormClass(), 1);
        }
        installScreenDriver();
        initVgcDrivers();
        registerGpiDrivers();
        setUserItemContextOps(&kItemContextOps);
        setProgressBoxOps(&progressBarOps);
        std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        // A context that text is measured through builds the font table.
        fontSurface = gpi::createSurface(100, 100);
        fontSpace = gpi::openPresSpace(fontSurface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, 100, 100}));
        measure = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), fontSpace, nullptr);
        ASSERT_NE(measure, nullptr);
        ASSERT_EQ(initFontLists(), 1);
    }
    void TearDown() override {
        freeFontLists();
        closeVgc(measure);
        gpi::closePresSpace(fontSpace);
        gpi::destroySurface(fontSurface);
        closeResLib();
        setProgressBoxOps(nullptr);
        setUserItemContextOps(nullptr);
        shutdownVgcDrivers();
        if (libraryRunning) {
            termWindowLibrary();
            libraryRunning = false;
            installMessageRecorder();
        }
        win::termWindowSystem();
        freeModalStack();
        setFormWindowOps(nullptr);
        setMessageAnswer(0);
    }
    bool libraryRunning = false;

    // The centre of an item's window, as a desktop point.
    static win::Point centreOf(QplForm* form, int16_t id) {
        win::Hwnd h = formItemWindow(form, id);
        win::Bounds r = win::windowRect(h);
        return win::test::toDesktop(h, {r.right / 2, r.top / 2});
    }
    // A point of an item's window, (x, y) from its top-left corner.
    static win::Point pointOf(QplForm* form, int16_t id, int32_t x, int32_t y) {
        win::Hwnd h = formItemWindow(form, id);
        win::Bounds r = win::windowRect(h);
        return win::test::toDesktop(h, {x, r.top - 1 - y});
    }
};

// Steps run one per tick of a timer while a dialog's modal loop runs, each
// with the running dialog's form: a step looks at the form and queues the
// input that the loop takes before the next tick.
struct DialogScript {
    std::vector<std::function<void(QplForm*)>> steps;
    size_t next = 0;
    win::Hwnd ticker = 0;
    QplForm* stepDialog = nullptr; // the dialog the running step plays into
};
inline DialogScript*& currentScript() {
    static DialogScript* script = nullptr;
    return script;
}
// The form of the active top-level dialog, null when none runs.
inline QplForm* runningForm() {
    // The client that holds the focus window, else the active frame's client.
    for (win::Hwnd h = win::queryFocus(); h; h = win::parentOf(h))
        if (QplForm* form = formOfClient(h)) return form;
    win::Hwnd frame = win::queryActiveWindow();
    if (!frame) return nullptr;
    for (win::Hwnd child : win::queryChildren(frame))
        if (QplForm* form = formOfClient(child)) return form;
    return nullptr;
}
// The dialog a form belongs to: a notebook page's is its notebook's.
inline QplForm* dialogOf(QplForm* form) {
    while (form && form->ownerForm) form = form->ownerForm;
    return form;
}
inline win::MsgResult scriptTickProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    DialogScript* script = currentScript();
    QplForm* form = runningForm();
    if (!script || !form || script->next >= script->steps.size()) return 0;
    // A step that pumps messages (to let painting finish) must not play the
    // next steps into its own dialog meanwhile; a dialog it opens gets them.
    QplForm* dialog = dialogOf(form);
    if (dialog == script->stepDialog) return 0;
    QplForm* outer = script->stepDialog;
    script->stepDialog = dialog;
    script->steps[script->next++](form);
    script->stepDialog = outer;
    return 0;
}
// Runs `dialog` with the steps played into its loop; the steps not reached
// make the test fail.
template <class F>
auto runScripted(std::vector<std::function<void(QplForm*)>> steps, F dialog) {
    // Each test may start a new window system: register the class whenever
    // the current one does not know it.
    if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
    DialogScript script;
    script.steps = std::move(steps);
    script.ticker = win::createWindow({.className = "qavo-test-script"});
    currentScript() = &script;
    win::startTimer(script.ticker, 1, 2);
    auto result = dialog();
    win::stopTimer(script.ticker, 1);
    win::destroyWindow(script.ticker);
    currentScript() = nullptr;
    EXPECT_EQ(script.next, script.steps.size()) << "steps left when the dialog ended";
    return result;
}
// An item's text without the blanks a fixed-width item pads it with.
inline std::string trimmedItemText(QplForm* form, int16_t item) {
    char text[64] = "";
    getFormItemText(form, item, text, sizeof text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// The texts of a list item's entries.
inline std::vector<std::string> listTexts(QplForm* form, int16_t id) {
    std::vector<std::string> out;
    win::Hwnd h = formItemWindow(form, id);
    const auto n = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemCount, 0, 0));
    for (int32_t i = 0; i < n; ++i) {
        char text[300];
        win::sendMessage(h, win::lm::queryItemText, win::makeParam(static_cast<int16_t>(i), sizeof text),
                         reinterpret_cast<win::MsgParam>(text));
        out.emplace_back(text);
    }
    return out;
}
inline win::Point itemCentre(QplForm* form, int16_t id) {
    win::Hwnd h = formItemWindow(form, id);
    win::Bounds r = win::windowRect(h);
    return win::test::toDesktop(h, {r.right / 2, r.top / 2});
}
// A point of an item, (x, y) pixels from its top-left corner, on the desktop.
inline win::Point pointOfItem(QplForm* form, int16_t id, int32_t x, int32_t y) {
    win::Hwnd h = formItemWindow(form, id);
    win::Bounds r = win::windowRect(h);
    return win::test::toDesktop(h, {x, r.top - y});
}
