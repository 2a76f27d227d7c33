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
#include "platform/win/input.h"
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
