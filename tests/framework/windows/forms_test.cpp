// Forms on the window library: registered controls (kind 44) as form items,
// document windows disabled by the modal stack, the owner of top-level forms.
#include "fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../testlibrary.h"
#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/hintnote.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace {

struct ControlLog {
    std::vector<int32_t> codes;
    std::string text;
} control;

struct TextRequest {
    char* buffer;
    int32_t size;
    intptr_t extra;
};

// A text control as the form engine speaks to it.
int32_t textControl(QplWindow*, int32_t msg, intptr_t mp1, intptr_t) {
    control.codes.push_back(msg);
    switch (msg) {
        case 100: control.text = reinterpret_cast<const char*>(mp1); return 1;
        case 101: {
            auto* r = reinterpret_cast<TextRequest*>(mp1);
            std::snprintf(r->buffer, static_cast<size_t>(r->size), "%s", control.text.c_str());
            return 1;
        }
        case 103: *reinterpret_cast<int32_t*>(mp1) = static_cast<int32_t>(control.text.size()); return 1;
        default: return 1;
    }
}

std::string testForms() {
    std::ifstream in(QAVO_FIXTURES "/../../resources/testforms/forms.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(WindowLibTest, RegisteredControlsAreFormItems) {
    control = {};
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    registerControlKind(44, textControl);
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTCTRL", 0, nullptr, formflag::titled), 1);
    win::Hwnd client = formItemWindow(&form, 2);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(win::parentOf(win::parentOf(client)), form.client);
    EXPECT_EQ(static_cast<QplControlData*>(form.items[2].data)->window->clientHwnd, client);
    setFormItemText(&form, 2, "hello");
    EXPECT_EQ(control.text, "hello");
    char buf[16];
    EXPECT_EQ(getFormItemText(&form, 2, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(getFormItemTextLength(&form, 2), 5);
    // The Tab walk reaches the control and knows where it stands.
    showForm(&form);
    activateFormItem(&form, 3);
    win::test::pressKey(win::vk::tab);
    EXPECT_EQ(getFocusedFormItem(), 4);
    win::test::pressKey(win::vk::tab);
    EXPECT_EQ(getFocusedFormItem(), 2);
    hideForm(&form);
    closeForm(&form);
}

TEST_F(WindowLibTest, ModalFormsDisableDocumentWindowsAndAreOwnedByTheLastOne) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    QplWindow* first = openDocument("/data/one.qgf", {20, 20, 200, 150});
    QplWindow* second = openDocument("/data/two.qgf", {60, 60, 200, 150});
    win::setActiveWindow(second->frameHwnd);
    win::test::processPending();
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTPLAIN", 0, nullptr, formflag::titled), 1);
    EXPECT_EQ(win::ownerOf(form.frame), getActiveDocWindow(nullptr)->clientHwnd);
    ASSERT_EQ(showForm(&form), 1);
    EXPECT_FALSE(win::isWindowEnabled(first->frameHwnd));
    EXPECT_FALSE(win::isWindowEnabled(second->clientHwnd));
    EXPECT_EQ(win::ownerOf(second->frameHwnd), first->frameHwnd); // chained behind each other
    hideForm(&form);
    EXPECT_TRUE(win::isWindowEnabled(first->frameHwnd));
    EXPECT_TRUE(win::isWindowEnabled(second->clientHwnd));
    EXPECT_EQ(win::ownerOf(second->frameHwnd), 0u);
    closeForm(&form);
}

TEST_F(WindowLibTest, EmbeddedFormsLiveInTheirWindowAndPassKeysOn) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    QplWindow* doc = openDocument("/data/ruler.qgf", {40, 40, 400, 300});
    QplFormItem* items = getResource("TESTPLAIN", 0);
    ASSERT_NE(items, nullptr);
    items[0].x = 10;
    items[0].y = 20;
    QplForm form{};
    form.flags = formflag::noCentre | formflag::noInset; // as rulers and information bars are
    ASSERT_EQ(openFormTemplate(&form, items, nullptr, doc), 1);
    EXPECT_EQ(win::parentOf(form.frame), doc->clientHwnd);
    EXPECT_EQ(form.accelBlock, nullptr); // embedded forms have no Alt+letter table
    ASSERT_EQ(showForm(&form), 1);
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_TRUE(win::isWindowEnabled(doc->frameHwnd));
    // Placed from the top of the window's client.
    win::Bounds fb = win::windowBounds(form.frame);
    EXPECT_EQ(fb.left, 10);
    EXPECT_EQ(gpi::heightOf(win::windowRect(doc->clientHwnd)) - fb.top, 20);
    // A key the form's controls leave alone goes to the window.
    activateFormItem(&form, 1);
    clearReceived();
    win::test::pressKey(win::vk::esc);
    EXPECT_FALSE(received(doc, qplmsg::key).empty());
    EXPECT_EQ(form.result, -1);
    hideForm(&form);
    destroyFormWindows(&form);
    releaseResource("TESTPLAIN");
}

// Forms attached to a window follow its client whenever it is sized, by the
// program or by the user dragging the frame's border.
TEST_F(WindowLibTest, AttachedFormsFollowTheirWindowWhenItIsResized) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    QplWindow* doc = openDocument("/data/bars.qgf", {40, 40, 400, 300});
    QplFormItem* items = getResource("TESTPLAIN", 0);
    ASSERT_NE(items, nullptr);
    items[0].x = 10;
    items[0].y = 20;
    const int16_t flags[] = {0x0000, 0x0004, 0x0104, 0x0200};
    QplForm forms[4]{};
    win::Bounds sizes[4];
    for (int i = 0; i < 4; ++i) {
        forms[i].flags = formflag::noCentre | formflag::noInset;
        ASSERT_EQ(openFormTemplate(&forms[i], items, nullptr, doc), 1);
        ASSERT_EQ(attachForm(doc, &forms[i], flags[i]), 1);
        ASSERT_EQ(showForm(&forms[i]), 1);
        sizes[i] = win::windowBounds(forms[i].frame);
    }
    const int32_t formWidth = gpi::widthOf(sizes[0]), formHeight = gpi::heightOf(sizes[0]);
    ASSERT_EQ(formHeight, items[0].h);
    auto expectPlaced = [&](const char* after) {
        const win::Bounds client = win::windowRect(doc->clientHwnd);
        const int32_t cw = gpi::widthOf(client), ch = gpi::heightOf(client);
        EXPECT_EQ(doc->client.w, cw) << after;
        EXPECT_EQ(doc->client.h, ch) << after;
        const win::Bounds expected[4] = {
            {10, ch - 20 - formHeight, 10 + formWidth, ch - 20}, // the root item's place, from the top
            {0, 0, formWidth, formHeight},                       // the bottom-left corner
            {0, 0, cw, formHeight},                              // ... as wide as the client
            {10, 0, 10 + formWidth, ch},                         // the client's whole height
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(win::parentOf(forms[i].frame), doc->clientHwnd);
            EXPECT_EQ(win::windowBounds(forms[i].frame), expected[i]) << after << ", flags " << flags[i];
        }
    };
    Rect larger{40, 40, 460, 340};
    setWindowRect(doc, &larger);
    win::test::processPending();
    expectPlaced("setWindowRect");
    // The user drags the right border out and the bottom border down.
    win::Bounds f = win::windowBounds(doc->frameHwnd);
    win::test::drag({f.right - 2, (f.bottom + f.top) / 2}, {f.right + 48, (f.bottom + f.top) / 2});
    f = win::windowBounds(doc->frameHwnd);
    win::test::drag({(f.left + f.right) / 2, f.bottom + 1}, {(f.left + f.right) / 2, f.bottom - 39});
    win::test::processPending();
    EXPECT_EQ(doc->client.w, 510);
    EXPECT_EQ(doc->client.h, 380);
    expectPlaced("dragging the border");
    // A detached form stays where it was.
    detachForm(doc, &forms[1]);
    const win::Bounds kept = win::windowBounds(forms[1].frame);
    Rect smaller{40, 40, 300, 200};
    setWindowRect(doc, &smaller);
    win::test::processPending();
    EXPECT_EQ(win::windowBounds(forms[1].frame), kept);
    EXPECT_EQ(gpi::widthOf(win::windowBounds(forms[2].frame)), 300);
    for (QplForm& form : forms) {
        detachForm(doc, &form);
        hideForm(&form);
        destroyFormWindows(&form);
    }
    releaseResource("TESTPLAIN");
}

// A window of style 0x1000 is modal from its creation to its destruction: it
// stands on the modal stack with the forms, and the other windows wait.
TEST_F(WindowLibTest, ModalWindowsPushAndPopTheModalStack) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    QplWindow* doc = openDocument("/data/one.qgf", {20, 20, 200, 150});
    ASSERT_EQ(modalDepth(), 0);
    QplWindow* modal = createWindow(nullptr, 0x1 | 0x1000, qpltype::document, 7, "Modal", recordingHandler, nullptr, 0);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modalDepth(), 1);
    EXPECT_FALSE(win::isWindowEnabled(doc->frameHwnd));
    EXPECT_TRUE(win::isWindowEnabled(modal->frameHwnd));
    Rect r{60, 60, 160, 100};
    showWindow(modal, &r);
    win::test::processPending();
    EXPECT_TRUE(win::isWindowEnabled(modal->clientHwnd));
    // A form over it stacks on it; closing the form gives the modal window back.
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTPLAIN", 0, nullptr, formflag::titled), 1);
    ASSERT_EQ(showForm(&form), 1);
    EXPECT_EQ(modalDepth(), 2);
    EXPECT_FALSE(win::isWindowEnabled(modal->frameHwnd));
    hideForm(&form);
    EXPECT_EQ(modalDepth(), 1);
    EXPECT_TRUE(win::isWindowEnabled(modal->frameHwnd));
    EXPECT_FALSE(win::isWindowEnabled(doc->frameHwnd));
    // Its destruction pops it and the other windows work again.
    EXPECT_EQ(destroyWindow(modal), 1);
    win::test::processPending();
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_TRUE(win::isWindowEnabled(doc->frameHwnd));
    EXPECT_TRUE(win::isWindowEnabled(doc->clientHwnd));
    // A modal window that goes while a form stands above it leaves the form on top.
    modal = createWindow(nullptr, 0x1 | 0x1000, qpltype::document, 7, "Modal", recordingHandler, nullptr, 0);
    ASSERT_NE(modal, nullptr);
    ASSERT_EQ(showForm(&form), 1);
    EXPECT_EQ(modalDepth(), 2);
    EXPECT_EQ(destroyWindow(modal), 1);
    win::test::processPending();
    EXPECT_EQ(modalDepth(), 1);
    EXPECT_FALSE(win::isWindowEnabled(doc->frameHwnd));
    hideForm(&form);
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_TRUE(win::isWindowEnabled(doc->frameHwnd));
    closeForm(&form);
}

namespace {

// Ticks of a timer while a form runs: the first posts the form's close and
// pumps it itself, as a step that waits for painting does; any later tick
// means the run went on and ends it from the form's own loop.
struct NestedClose {
    QplForm* form = nullptr;
    int ticks = 0;
    bool pumping = false; // ticks inside the first one's pump do not count
} nestedClose;

win::MsgResult nestedCloseTick(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    if (nestedClose.pumping) return 0;
    if (++nestedClose.ticks == 1) {
        win::postMessage(nestedClose.form->client, win::msg::close, 0, 0);
        nestedClose.pumping = true;
        win::test::processPending();
        nestedClose.pumping = false;
    } else if (nestedClose.ticks == 2) {
        win::postMessage(nestedClose.form->client, win::msg::close, 0, 0);
    }
    return 0;
}

} // namespace

// A close taken by a loop nested in the run ends the run: the form's loop
// does not wait for a close of its own that never comes.
TEST_F(WindowLibTest, ACloseTakenInsideANestedLoopEndsTheRun) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    if (!win::classProc("qavo-test-nested-close")) win::registerClass("qavo-test-nested-close", nestedCloseTick, 0, 0);
    win::Hwnd ticker = win::createWindow({.className = "qavo-test-nested-close"});
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTPLAIN", 0, nullptr, formflag::titled), 1);
    nestedClose = {&form, 0, false};
    win::startTimer(ticker, 1, 2);
    runForm(&form, 1);
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    EXPECT_EQ(nestedClose.ticks, 1) << "the run went on after its close";
    EXPECT_EQ(modalDepth(), 0);
    closeForm(&form);
}

// A modal form that ends gives the activation back to the window it was
// opened over, not to a hint note on show beside it: the note takes no
// input, and the keys typed next belong to the document.
TEST_F(WindowLibTest, AnEndedFormGivesTheActivationBackToItsWindowNotToTheNote) {
    TestLibrary lib(testForms());
    ASSERT_EQ(lib.opened, 1);
    QplWindow* doc = openDocument("/data/one.qgf", {20, 20, 200, 150});
    win::setActiveWindow(doc->frameHwnd);
    ASSERT_EQ(showHintNote("TESTPLAIN", 0, 0), 1);
    win::test::processPending();
    ASSERT_EQ(win::queryActiveWindow(), doc->frameHwnd) << "the note took the activation when shown";
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTPLAIN", 0, nullptr, formflag::titled), 1);
    ASSERT_EQ(showForm(&form), 1);
    win::test::processPending();
    EXPECT_EQ(win::queryActiveWindow(), form.frame);
    hideForm(&form);
    win::test::processPending();
    EXPECT_EQ(win::queryActiveWindow(), doc->frameHwnd);
    closeForm(&form);
    closeHintNote();
}
