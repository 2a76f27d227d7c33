// Every titled form of the shipped library, built as the program builds it,
// keeps its controls inside its window: nothing hides under the title bar or
// runs past the border, no control lies over another, and every text fits
// its control in the font the controls draw with.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/windows/notebookpages.h"
#include "framework/windows/window.h"
#include "platform/win/sysvalues.h"
#include "tests/views/dialog_fixture.h"
#include "tests/views/formlayout.h"
#include "text/textcontrol.h"
#include "tools/qrc/qrcmodel.h"

namespace {

using formlayout::findCutTexts;
using formlayout::findOverflows;
using formlayout::findOverlaps;
using formlayout::kClearance;

constexpr uint16_t kRootType = 0x0014;    // kind 0, subkind 20
constexpr uint16_t kCaptionType = 0x131C; // kind 19, subkind 28

struct FormName {
    std::string resource;
    int16_t tree = 0;
};

// The trees of the shipped library that open as titled dialogs or notebook
// pages: a form root with a caption item among its children.
std::vector<FormName> titledForms() {
    std::ifstream in(std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qrc::Library lib = qrc::readLibrary(bytes);
    std::vector<FormName> out;
    for (const qrc::Resource& r : lib.resources)
        for (size_t t = 0; t < r.trees.size(); ++t) {
            const std::vector<qrc::Item>& items = r.trees[t].items;
            if (items.empty() || items[0].type != kRootType) continue;
            bool titled = false;
            for (int16_t c = items[0].head; c > 0 && c < static_cast<int16_t>(items.size()); c = items[c].next) {
                if (items[c].type == kCaptionType) titled = true;
                if (c == items[0].tail) break;
            }
            if (titled) out.push_back({r.name, static_cast<int16_t>(t)});
        }
    return out;
}

// The notebooks and their pages: a notebook sizes a page to its page area,
// so pages are checked inside their notebook.
struct NotebookForms {
    const char* resource;
    int16_t tree;
    int16_t item;
    std::vector<int16_t> pages;
};
const std::vector<NotebookForms>& notebooks() {
    static const std::vector<NotebookForms> books{
        {"RSCPREF", 0, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"RSCAXIS", 7, 2, {0, 1, 2, 5, 3, 6, 4, 8}},
        {"RSCLETT", 1, 2, {2, 3, 5}},
        {"RSCSPEC", 17, 2, {16, 18, 19, 25}},
        {"RSCSPEC", 21, 2, {10, 11, 12, 13}},
    };
    return books;
}

bool isNotebookPage(const FormName& f) {
    for (const NotebookForms& book : notebooks())
        if (f.resource == book.resource)
            for (int16_t page : book.pages)
                if (page == f.tree) return true;
    return false;
}

// The dialog unit the program takes from the window system: the row height
// of its user-interface font, as on the X server (the built-in 16 lays the
// forms out larger than the program shows them).
int32_t programDialogUnit() { return win::querySysValue(win::SysValue::dialogUnitY); }
constexpr SystemValueOps kProgramSystemValues{.queryDialogUnitHeight = programDialogUnit};

// The room between a form's top edge and the highest of its items.
int32_t roomAboveItems(win::Hwnd client) {
    int32_t highest = 0;
    for (win::Hwnd child : win::queryChildren(client)) highest = std::max(highest, win::windowBounds(child).top);
    return gpi::heightOf(win::windowRect(client)) - highest;
}

// The forms are built as the program builds them: by the window library,
// with the program's text box for the items of kind 44 (without them those
// items have no window, and no check sees them).
class FormLayoutTest : public DialogTest {
protected:
    void SetUp() override {
        withWindowLibrary = true;
        DialogTest::SetUp();
        if (HasFatalFailure()) return;
        setSystemValueOps(&kProgramSystemValues);
        registerControlKind(kTextControlKind, textControlHandler);
    }
    void TearDown() override {
        setSystemValueOps(nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(FormLayoutTest, EveryTitledFormKeepsItsControlsInsideItsWindow) {
    std::vector<FormName> forms = titledForms();
    ASSERT_GT(forms.size(), 50u) << "the shipped library lost its dialogs";
    for (const FormName& f : forms) {
        if (isNotebookPage(f)) continue;
        SCOPED_TRACE(f.resource + " " + std::to_string(f.tree));
        QplForm form{};
        ASSERT_EQ(openForm(&form, f.resource.c_str(), f.tree, nullptr, 5), 1);
        EXPECT_EQ(findOverflows(&form), "");
        EXPECT_EQ(findOverlaps(&form, kClearance), "") << "overlapping controls";
        EXPECT_EQ(findCutTexts(&form), "") << "texts wider than their controls";
        closeForm(&form);
    }
}

// Every field of every titled form, shown as the user meets it, shows its
// frame on all four sides, and keeps room from the fields beside it: the
// text boxes of the number format of labels drew their right and bottom
// edges in the white of their inside and stood flush on each other, so that
// they seemed cut by the dialog's edge and by their neighbour.
TEST_F(FormLayoutTest, EveryFieldShowsItsWholeFrameApartFromTheNext) {
    int32_t textBoxes = 0;
    for (const FormName& f : titledForms()) {
        if (isNotebookPage(f)) continue;
        SCOPED_TRACE(f.resource + " " + std::to_string(f.tree));
        QplForm form{};
        ASSERT_EQ(openForm(&form, f.resource.c_str(), f.tree, nullptr, 5), 1);
        for (int16_t i = 1; i <= form.lastItem; ++i)
            if (itemKind(form.items[i]) == itemKindControl && formlayout::controlOfItem(&form, i)) ++textBoxes;
        win::showWindow(form.frame, true);
        win::test::processPending();
        EXPECT_EQ(formlayout::findUnframedFields(&form), "");
        EXPECT_EQ(formlayout::findCrowdedFields(&form, kClearance, true), "") << "a text box flush on another field";
        closeForm(&form);
    }
    EXPECT_GE(textBoxes, 6) << "the text boxes are built";
}

// Entry fields on consecutive rows keep room between their frames.
TEST_F(FormLayoutTest, EntryFieldsOnNeighbouringRowsKeepApart) {
    const FormName forms[] = {{"RSCSPEC", 29}};
    for (const FormName& f : forms) {
        SCOPED_TRACE(f.resource + " " + std::to_string(f.tree));
        QplForm form{};
        ASSERT_EQ(openForm(&form, f.resource.c_str(), f.tree, nullptr, 5), 1);
        EXPECT_EQ(formlayout::findCrowdedFields(&form, kClearance), "");
        EXPECT_EQ(findOverlaps(&form, kClearance), "");
        closeForm(&form);
    }
}

// The link check box of each chart kind's panel stands clear below the list
// of graph windows, whether or not the list is shown yet (the general check
// above passes over hidden controls): in the object panel it lay over the
// list's bottom and cut off its last row.
TEST_F(FormLayoutTest, TheKindPanelsKeepTheirLinkBoxClearOfTheGraphWindowList) {
    struct Panel {
        const char* resource;
        int16_t tree, list, link;
    };
    const Panel panels[] = {
        {"RSCLINE", 0, 26, 30}, {"RSCLINE", 1, 14, 18},  {"RSCLINE", 2, 11, 15},  {"RSCBALK", 0, 39, 43},
        {"RSCTORT", 0, 14, 15}, {"RSCFLAEC", 0, 22, 26}, {"RSCTAB", 0, 16, 17},   {"RSCSPTYP", 0, 37, 33},
        {"RSCPROF", 0, 18, 19}, {"RSC3DLIN", 0, 17, 18}, {"RSCPOLAR", 0, 23, 24}, {"RSCNOBJ", 0, 5, 6},
        {"RSCSPEC", 8, 9, 8},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(std::string(p.resource) + " " + std::to_string(p.tree));
        QplForm form{};
        ASSERT_EQ(openForm(&form, p.resource, p.tree, nullptr, 5), 1);
        const win::Hwnd list = formlayout::controlOfItem(&form, p.list);
        const win::Hwnd link = formlayout::controlOfItem(&form, p.link);
        ASSERT_NE(list, 0u);
        ASSERT_NE(link, 0u);
        const win::Bounds box = win::windowBounds(list), under = win::windowBounds(link);
        EXPECT_GE(box.bottom - under.top, kClearance)
            << "the list (" << box.bottom << " to " << box.top << ") and the link box (" << under.bottom << " to "
            << under.top << ")";
        closeForm(&form);
    }
}

// The trees of the shipped library that hold a list box (kind 36).
std::vector<FormName> formsWithListBoxes() {
    constexpr uint16_t kListBoxType = 0x2414; // kind 36, subkind 20
    std::ifstream in(std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qrc::Library lib = qrc::readLibrary(bytes);
    std::vector<FormName> out;
    for (const qrc::Resource& r : lib.resources)
        for (size_t t = 0; t < r.trees.size(); ++t) {
            const std::vector<qrc::Item>& items = r.trees[t].items;
            if (items.empty() || items[0].type != kRootType) continue;
            if (std::any_of(items.begin(), items.end(), [](const qrc::Item& it) { return it.type == kListBoxType; }))
                out.push_back({r.name, static_cast<int16_t>(t)});
        }
    return out;
}

// Every list box of every form shows whole rows: its height is its frame and
// whole rows of its entries, at least one, and at most a row less than its
// template gives it, with its top edge where the template puts it (the
// lists of graph windows in the kind panels showed a cut fourth row).
TEST_F(FormLayoutTest, EveryListBoxShowsWholeRows) {
    const std::vector<FormName> forms = formsWithListBoxes();
    ASSERT_GT(forms.size(), 30u) << "the shipped library lost its lists";
    int lists = 0;
    for (const FormName& f : forms) {
        SCOPED_TRACE(f.resource + " " + std::to_string(f.tree));
        QplForm form{};
        ASSERT_EQ(openForm(&form, f.resource.c_str(), f.tree, nullptr, 5), 1);
        const win::Bounds client = win::windowRect(form.client);
        for (int16_t i = 1; i <= form.lastItem; ++i) {
            if (itemKind(form.items[i]) != 36) continue;
            SCOPED_TRACE("item " + std::to_string(i));
            const win::Hwnd h = formItemWindow(&form, i);
            ASSERT_NE(h, 0u);
            ++lists;
            const auto ih = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemHeight, 0, 0));
            const win::Bounds b = win::windowBounds(h);
            const int32_t rows = (gpi::heightOf(b) - 2) / ih;
            EXPECT_GE(rows, 1);
            EXPECT_EQ(gpi::heightOf(b), rows * ih + 2) << "a row of " << ih << " shows cut";
            EXPECT_LT(form.items[i].h - gpi::heightOf(b), ih) << "a whole row more would fit";
            int16_t x = 0, y = 0;
            getFormItemPos(form.items, i, &x, &y);
            EXPECT_EQ(client.top - b.top, y - form.items[0].y - 7 - formCaptionBand(&form))
                << "the list's top edge moved";
        }
        closeForm(&form);
    }
    EXPECT_GT(lists, 40);
}

TEST_F(FormLayoutTest, EveryPageOfANotebookFitsItsPageArea) {
    for (const NotebookForms& b : notebooks()) {
        QplForm book{};
        ASSERT_EQ(openForm(&book, b.resource, b.tree, nullptr, 5), 1);
        std::vector<QplForm> pages(b.pages.size());
        for (size_t k = 0; k < b.pages.size(); ++k)
            ASSERT_EQ(addNotebookPage(&book, b.item, 0, &pages[k], b.resource, b.pages[k], nullptr), 1);
        EXPECT_EQ(findOverflows(&book), "");
        win::showWindow(book.frame, true);
        win::Hwnd notebook = formItemWindow(&book, b.item);
        win::Bounds area{};
        win::sendMessage(notebook, win::bkm::queryPageArea, reinterpret_cast<win::MsgParam>(&area), 0);
        for (size_t k = 0; k < b.pages.size(); ++k) {
            SCOPED_TRACE(std::string(b.resource) + " " + std::to_string(b.pages[k]));
            ASSERT_EQ(turnNotebookPage(&book, b.item, static_cast<int16_t>(k)), 1);
            QplForm& page = pages[k];
            win::Bounds placed = win::windowBounds(page.client);
            EXPECT_EQ(placed, area) << "the page does not fill the page area";
            EXPECT_EQ(findOverflows(&page), "");
            EXPECT_EQ(findOverlaps(&page, kClearance), "") << "overlapping controls";
            EXPECT_EQ(findCutTexts(&page), "") << "texts wider than their controls";
            win::test::processPending();
            EXPECT_EQ(formlayout::findUnframedFields(&page), "");
            // The page area is taller than the page's own form: the items
            // stand as far below the page's top as below the template's
            // title band, not low in the page.
            QplForm alone{};
            ASSERT_EQ(openForm(&alone, b.resource, b.pages[k], nullptr, 0), 1);
            EXPECT_GT(gpi::heightOf(area), gpi::heightOf(win::windowRect(alone.client)));
            const int32_t room = roomAboveItems(alone.client) + formCaptionBand(&alone);
            EXPECT_EQ(roomAboveItems(page.client), room) << "the items sit low in the page";
            EXPECT_LT(room, 20);
            closeForm(&alone);
        }
        deleteNotebookPages(&book);
        for (QplForm& page : pages) closeForm(&page);
        closeForm(&book);
    }
}

} // namespace
