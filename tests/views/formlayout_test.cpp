// Every titled form of the shipped library, built as the program builds it,
// keeps its controls inside its window: nothing hides under the title bar or
// runs past the border, no control lies over another, and every text fits
// its control in the font the controls draw with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/windows/notebookpages.h"
#include "platform/gpi/font.h"
#include "platform/win/sysvalues.h"
#include "tests/views/dialog_fixture.h"
#include "tools/qrc/qrcmodel.h"

namespace {

constexpr uint16_t kRootType = 0x0014;    // kind 0, subkind 20
constexpr uint16_t kCaptionType = 0x131C; // kind 19, subkind 28
constexpr int kComboKind = 35;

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

// The items whose windows leave their form's client, with their rectangles.
std::string findOverflows(QplForm* form) {
    std::ostringstream out;
    win::Bounds client = win::windowRect(form->client);
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = formItemWindow(form, i);
        if (!h || win::parentOf(h) != form->client) continue;
        win::Bounds b = win::windowBounds(h);
        // A combination box's window reaches down over its drop-down list.
        bool combo = itemKind(form->items[i]) == kComboKind;
        bool inside = b.left >= client.left && b.right <= client.right && b.top <= client.top &&
                      (combo || b.bottom >= client.bottom);
        if (!inside)
            out << " item " << i << " at (" << b.left << ", " << b.bottom << ", " << b.right << ", " << b.top
                << ") in (" << client.right << " x " << client.top << ");";
    }
    return out.str();
}

// What a control covers of its form: a combination box only its entry row
// (its window reaches down over the list, hidden until dropped).
win::Bounds coveredBy(win::Hwnd h) {
    win::Bounds b = win::windowBounds(h);
    if (win::windowClassName(h) == win::kComboBoxClass)
        if (win::Hwnd list = win::windowFromId(h, 2)) b.bottom += win::windowBounds(list).top;
    return b;
}

bool isGroupBox(win::Hwnd h) {
    return win::windowClassName(h) == win::kStaticClass && (win::windowStyle(h) & win::ss::groupBox);
}

bool contains(const win::Bounds& outer, const win::Bounds& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

bool isPushButton(win::Hwnd h) {
    return win::windowClassName(h) == win::kButtonClass &&
           (win::windowStyle(h) & win::bs::typeMask) == win::bs::pushButton;
}

// The room a control keeps clear around it: a push button's bevel and a
// group box's frame need a few pixels before the next control, or a text
// seems to run into them (a check box flush on an OK button).
constexpr int32_t kClearance = 2;
win::Bounds keptClear(win::Hwnd h, int32_t clearance) {
    win::Bounds b = coveredBy(h);
    if (isPushButton(h) || isGroupBox(h))
        b = {b.left - clearance, b.bottom - clearance, b.right + clearance, b.top + clearance};
    return b;
}

// The pairs of controls of the form that overlap or crowd each other, with
// their rectangles, leaving out hidden ones (the form itself is not shown):
// a group box may only hold a control whole, and a push button or a group
// box keeps `clearance` pixels free around it.
std::string findOverlaps(QplForm* form, int32_t clearance) {
    std::vector<std::pair<int16_t, win::Hwnd>> shown;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = formItemWindow(form, i);
        if (h && win::parentOf(h) == form->client && (win::windowStyle(h) & win::ws::visible)) shown.emplace_back(i, h);
    }
    std::ostringstream out;
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const win::Bounds ra = coveredBy(shown[a].second), rb = coveredBy(shown[b].second);
            const win::Bounds ca = keptClear(shown[a].second, clearance), cb = keptClear(shown[b].second, clearance);
            if (gpi::isEmpty(gpi::intersectBounds(ca, rb)) && gpi::isEmpty(gpi::intersectBounds(ra, cb))) continue;
            if ((isGroupBox(shown[a].second) && contains(ra, cb)) || (isGroupBox(shown[b].second) && contains(rb, ca)))
                continue;
            out << " items " << shown[a].first << " (" << ra.left << ", " << ra.bottom << ", " << ra.right << ", "
                << ra.top << ") and " << shown[b].first << " (" << rb.left << ", " << rb.bottom << ", " << rb.right
                << ", " << rb.top << ");";
        }
    return out.str();
}

// A control's text as it is drawn: without its mnemonic marks ("~~" is a
// plain '~') and without the trailing blanks of a place-holder.
std::string drawnText(win::Hwnd h) {
    const std::string text = win::windowText(h);
    const bool literal = win::windowClassName(h) == win::kStaticClass && (win::windowStyle(h) & win::dt::literal);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && !literal) {
            if (i + 1 < text.size() && text[i + 1] == '~') out += text[++i];
            continue;
        }
        out += text[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The width a control leaves its text, as the controls draw it: a static
// text its whole width, a group box its title between the frame's corner
// and a gap before the frame's end, a check box or radio button the width
// beside its mark, a push button the width inside its bevel (and inside the
// heavy border of a default button). -1: a control whose text is not
// measured (owner-drawn, wrapped, entry fields and lists).
int32_t textRoomOf(win::Hwnd h) {
    const std::string cls = win::windowClassName(h);
    const uint32_t style = win::windowStyle(h);
    const int32_t width = gpi::widthOf(win::windowRect(h));
    if (cls == win::kStaticClass) {
        switch (style & win::ss::kindMask) {
            case win::ss::text: return (style & win::dt::wordBreak) ? -1 : width;
            case win::ss::groupBox: return width - 9 - 6;
            default: return -1;
        }
    }
    if (cls != win::kButtonClass) return -1;
    switch (style & win::bs::typeMask) {
        case win::bs::pushButton: return width - 4 - ((style & win::bs::defaultButton) ? 2 : 0);
        case win::bs::userButton: return -1;
        default: return width - 13 - 6;
    }
}

// The shown controls whose text is wider than the room the control gives
// it, in the font the control draws with: the text is cut at its right edge.
std::string findCutTexts(QplForm* form) {
    std::ostringstream out;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = formItemWindow(form, i);
        if (!h || win::parentOf(h) != form->client || !(win::windowStyle(h) & win::ws::visible)) continue;
        const int32_t room = textRoomOf(h);
        if (room < 0) continue;
        const std::string text = drawnText(h);
        const auto font = static_cast<gpi::UiFont>(win::sendMessage(h, win::ctlm::queryFont, 0, 0));
        const int32_t wide = gpi::measureText(font, text);
        if (wide > room) out << " item " << i << " \"" << text << "\" " << wide << " px in " << room << " px;";
    }
    return out.str();
}

// The dialog unit the program takes from the window system: the row height
// of its user-interface font, as on the X server (the built-in 16 lays the
// forms out larger than the program shows them).
int32_t programDialogUnit() { return win::querySysValue(win::SysValue::dialogUnitY); }
constexpr SystemValueOps kProgramSystemValues{.queryDialogUnitHeight = programDialogUnit};

class FormLayoutTest : public DialogTest {
protected:
    void SetUp() override {
        setSystemValueOps(&kProgramSystemValues);
        DialogTest::SetUp();
    }
    void TearDown() override {
        DialogTest::TearDown();
        setSystemValueOps(nullptr);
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

TEST_F(FormLayoutTest, EveryPageOfANotebookFitsItsPageArea) {
    for (const NotebookForms& b : notebooks()) {
        QplForm book{};
        ASSERT_EQ(openForm(&book, b.resource, b.tree, nullptr, 5), 1);
        std::vector<QplForm> pages(b.pages.size());
        for (size_t k = 0; k < b.pages.size(); ++k)
            ASSERT_EQ(addNotebookPage(&book, b.item, 0, &pages[k], b.resource, b.pages[k], nullptr), 1);
        EXPECT_EQ(findOverflows(&book), "");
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
        }
        deleteNotebookPages(&book);
        for (QplForm& page : pages) closeForm(&page);
        closeForm(&book);
    }
}

} // namespace
