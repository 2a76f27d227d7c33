// The standard controls driven headless: notifications to their owner,
// keyboard and mouse editing, limits, selections and pages.
#include "fixture.h"

#include <cstring>
#include <string>

#include "platform/win/control_common.h"
#include "platform/win/controls.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scrollbar.h"

namespace {

// Notification codes a control sent to its owner (msg::control), in order.
std::vector<uint16_t> notifications(win::Hwnd owner, uint16_t id) {
    std::vector<uint16_t> out;
    for (const Recorded& r : recorded())
        if (r.hwnd == owner && r.msg == win::msg::control && win::lowUShort(r.mp1) == id)
            out.push_back(win::highUShort(r.mp1));
    return out;
}

std::vector<win::MsgParam> commands(win::Hwnd owner) {
    std::vector<win::MsgParam> out;
    for (const Recorded& r : recorded())
        if (r.hwnd == owner && r.msg == win::msg::command) out.push_back(r.mp1);
    return out;
}

class ControlTest : public WinTest {
protected:
    win::Hwnd owner = 0;
    void SetUp() override {
        WinTest::SetUp();
        owner = makeWindow(0, 0, 0, 600, 400);
    }
    win::Hwnd make(const char* cls, uint32_t style, int32_t x, int32_t y, int32_t cx, int32_t cy, uint16_t id,
                   const char* text = "") {
        return win::createWindow({.parent = owner,
                                  .owner = owner,
                                  .className = cls,
                                  .text = text,
                                  .style = style | win::ws::visible,
                                  .x = x,
                                  .y = y,
                                  .cx = cx,
                                  .cy = cy,
                                  .id = id});
    }
    static win::Point at(win::Hwnd h, int32_t x, int32_t y) { return win::test::toDesktop(h, {x, y}); }
    static win::Point centre(win::Hwnd h) {
        win::Bounds r = win::windowRect(h);
        return at(h, r.right / 2, r.top / 2);
    }
};

} // namespace

TEST_F(ControlTest, PushButtonsCommandAndCheckBoxesNotify) {
    win::Hwnd push = make(win::kButtonClass, win::bs::pushButton, 10, 10, 80, 24, 1, "~Go");
    win::Hwnd box = make(win::kButtonClass, win::bs::autoCheckBox, 10, 40, 120, 20, 2, "Box");
    win::Hwnd plain = make(win::kButtonClass, win::bs::checkBox, 10, 70, 120, 20, 3, "Plain");
    win::test::click(centre(push));
    EXPECT_EQ(commands(owner), std::vector<win::MsgParam>{1});
    EXPECT_EQ(win::queryFocus(), push);
    // A press released outside the button does not click.
    win::test::pressButton(centre(push));
    win::test::releaseButton(at(owner, 300, 300));
    EXPECT_EQ(commands(owner).size(), 1u);
    win::test::click(centre(box));
    EXPECT_EQ(win::sendMessage(box, win::bm::queryCheck, 0, 0), 1);
    win::test::pressKey(win::vk::space); // the focus is on the box now
    EXPECT_EQ(win::sendMessage(box, win::bm::queryCheck, 0, 0), 0);
    EXPECT_EQ(notifications(owner, 2), (std::vector<uint16_t>{win::bn::clicked, win::bn::clicked}));
    win::test::click(centre(plain)); // the owner decides its state
    EXPECT_EQ(win::sendMessage(plain, win::bm::queryCheck, 0, 0), 0);
    EXPECT_EQ(notifications(owner, 3), std::vector<uint16_t>{win::bn::clicked});
    EXPECT_EQ(win::sendMessage(plain, win::bm::setCheck, 1, 0), 0); // answers the old state
    EXPECT_EQ(win::sendMessage(plain, win::bm::queryCheck, 0, 0), 1);
    EXPECT_EQ(win::mnemonicOf("~Go"), 'g');
    EXPECT_EQ(win::mnemonicOf("a~~b"), 0);
    EXPECT_EQ(win::mnemonicOf(nullptr), 0);
}

TEST_F(ControlTest, AutoRadioButtonsAndThreeStateBoxes) {
    win::Hwnd radios[3];
    for (int i = 0; i < 3; ++i)
        radios[i] = make(win::kButtonClass, win::bs::autoRadioButton, 10, 10 + 25 * i, 100, 20,
                         static_cast<uint16_t>(i + 1), "r");
    win::Hwnd three = make(win::kButtonClass, win::bs::autoThreeState, 200, 10, 100, 20, 9, "t");
    win::sendMessage(radios[0], win::bm::click, 0, 0);
    win::sendMessage(radios[2], win::bm::click, 0, 0);
    std::vector<win::MsgResult> checks;
    for (win::Hwnd r : radios) checks.push_back(win::sendMessage(r, win::bm::queryCheck, 0, 0));
    EXPECT_EQ(checks, (std::vector<win::MsgResult>{0, 0, 1}));
    std::vector<win::MsgResult> states;
    for (int i = 0; i < 4; ++i) {
        win::test::click(centre(three));
        states.push_back(win::sendMessage(three, win::bm::queryCheck, 0, 0));
        win::test::movePointer(at(owner, 500 - i * 20, 300)); // no double clicks
        win::test::processPending();
    }
    EXPECT_EQ(states, (std::vector<win::MsgResult>{1, 2, 0, 1}));
}

TEST_F(ControlTest, OwnerDrawnButtonAsksItsOwnerToPaint) {
    win::Hwnd user = make(win::kButtonClass, win::bs::userButton, 10, 10, 60, 24, 4, "U");
    win::test::processPending();
    EXPECT_FALSE(notifications(owner, 4).empty());
    EXPECT_EQ(notifications(owner, 4).front(), win::bn::paint);
    win::test::click(centre(user));
    EXPECT_EQ(commands(owner), std::vector<win::MsgParam>{4});
}

TEST_F(ControlTest, EntryFieldEditsWithinItsLimitAndReportsChanges) {
    win::Hwnd e = make(win::kEntryFieldClass, win::es::margin | win::es::autoScroll, 10, 10, 150, 22, 5, "hello");
    win::sendMessage(e, win::em::setTextLimit, 8, 0);
    win::setFocus(e);
    EXPECT_EQ(win::sendMessage(e, win::em::querySel, 0, 0), win::makeParam(0, 5)); // focus selects all
    win::test::pressKey(win::vk::end);
    win::test::typeText(" world");
    EXPECT_EQ(win::windowText(e), "hello wo");
    std::vector<uint16_t> codes = notifications(owner, 5);
    EXPECT_NE(std::find(codes.begin(), codes.end(), win::en::overflow), codes.end());
    EXPECT_GE(std::count(codes.begin(), codes.end(), win::en::change), 3);
    // Shift+Left selects; typing replaces the selection; Backspace and Delete.
    win::test::pressKey(win::vk::left, win::kc::shift);
    win::test::pressKey(win::vk::left, win::kc::shift);
    EXPECT_EQ(win::sendMessage(e, win::em::querySel, 0, 0), win::makeParam(6, 8));
    win::test::typeText("!");
    EXPECT_EQ(win::windowText(e), "hello !");
    win::test::pressKey(win::vk::home);
    win::test::pressKey(win::vk::del);
    win::test::pressKey(win::vk::end);
    win::test::pressKey(win::vk::backspace);
    EXPECT_EQ(win::windowText(e), "ello ");
    // Setting a longer text cuts it at the limit; read-only refuses typing.
    win::setWindowText(e, "0123456789");
    EXPECT_EQ(win::windowText(e), "01234567");
    win::sendMessage(e, win::em::setReadOnly, 1, 0);
    win::test::typeText("x");
    EXPECT_EQ(win::windowText(e), "01234567");
    EXPECT_EQ(win::sendMessage(e, win::em::queryChanged, 0, 0), 1);
    EXPECT_EQ(win::sendMessage(e, win::em::queryChanged, 0, 0), 0);
    // Enter and Tab go on to the owner.
    size_t before = recorded().size();
    win::test::pressKey(win::vk::enter);
    bool toOwner = false;
    for (size_t i = before; i < recorded().size(); ++i)
        toOwner |= recorded()[i].hwnd == owner && recorded()[i].msg == win::msg::character;
    EXPECT_TRUE(toOwner);
}

// A field that takes the focus by a click selects its whole text, as by
// Tab, so that typing replaces the value (typing 3 into a field showing 1
// gave 13); a click into the focused field places the cursor, a drag from
// an unfocused one selects what it covers, and Ctrl+A selects everything.
TEST_F(ControlTest, EntryFieldTakingTheFocusByAClickSelectsItsText) {
    win::Hwnd a = make(win::kEntryFieldClass, win::es::margin, 10, 10, 150, 22, 5, "Grad");
    win::Hwnd b = make(win::kEntryFieldClass, win::es::margin, 10, 40, 150, 22, 6, "1");
    win::setFocus(a);
    win::test::click(centre(b));
    EXPECT_EQ(win::queryFocus(), b);
    EXPECT_EQ(win::sendMessage(b, win::em::querySel, 0, 0), win::makeParam(0, 1));
    win::test::typeText("3");
    EXPECT_EQ(win::windowText(b), "3");
    // Focused already: the click puts the cursor where it is (past the end);
    // away from the first click, so that it is no double click.
    win::test::click(at(b, win::windowRect(b).right - 12, win::windowRect(b).top / 2));
    win::test::typeText("2");
    EXPECT_EQ(win::windowText(b), "32");
    win::test::pressCharKey('a', win::kc::ctrl);
    EXPECT_EQ(win::sendMessage(b, win::em::querySel, 0, 0), win::makeParam(0, 2));
    win::test::typeText("\xc4\xb5"); // replaced by what is typed, whatever its characters
    EXPECT_EQ(win::windowText(b), "\xc4\xb5");
    // A drag in the field that has not the focus selects from where it began.
    win::setWindowText(a, "0123456789");
    win::setFocus(b);
    win::Bounds r = win::windowRect(a);
    win::test::drag(at(a, 4, r.top / 2), at(a, r.right - 2, r.top / 2));
    EXPECT_EQ(win::queryFocus(), a);
    EXPECT_EQ(win::sendMessage(a, win::em::querySel, 0, 0), win::makeParam(0, 10));
    win::test::pressKey(win::vk::home);
    EXPECT_EQ(win::sendMessage(a, win::em::querySel, 0, 0), win::makeParam(0, 0));
}

// An entry field that paints as its text changes (as form items do), with
// a text longer than it shows: deleting at the end repaints with the text
// already shorter than the old selection.
TEST_F(ControlTest, EntryFieldScrolledToItsEndDeletesBackwards) {
    win::Hwnd e =
        make(win::kEntryFieldClass, win::es::margin | win::es::autoScroll | win::ws::syncPaint, 10, 10, 60, 22, 5, "");
    win::sendMessage(e, win::em::setTextLimit, 200, 0);
    const std::string text = "S1+ LINK(\"/a/long/path/to/a/table.qtf\",1)";
    win::setWindowText(e, text);
    win::setFocus(e);
    win::test::pressKey(win::vk::end);
    for (size_t n = text.size(); n > 0; --n) {
        win::test::pressKey(win::vk::backspace);
        ASSERT_EQ(win::windowText(e), text.substr(0, n - 1));
    }
    win::test::typeText("S2");
    EXPECT_EQ(win::windowText(e), "S2");
}

TEST_F(ControlTest, MultiLineEditWrapsAndKeepsCrLf) {
    win::Hwnd m = make(win::kMleClass, win::mls::wordWrap | win::mls::border | win::mls::vScroll, 10, 10, 120, 80, 6);
    win::setWindowText(m, "alpha beta gamma delta epsilon zeta eta theta iota kappa\r\nsecond\nthird");
    EXPECT_GT(win::sendMessage(m, win::mlm::queryLineCount, 0, 0), 3); // the first line wraps
    EXPECT_EQ(win::sendMessage(m, win::mlm::queryFormatTextLength, 0, 0),
              static_cast<win::MsgResult>(win::windowText(m).size() + 1)); // the bare LF counts twice
    win::setFocus(m);
    win::sendMessage(m, win::mlm::setSel, 0, 0);
    win::test::typeText("A");
    win::test::pressKey(win::vk::enter);
    EXPECT_EQ(win::windowText(m).substr(0, 4), "A\r\na");
    win::test::pressKey(win::vk::backspace); // removes the whole CR LF
    EXPECT_EQ(win::windowText(m).substr(0, 3), "Aal");
    win::sendMessage(m, win::mlm::setReadOnly, 1, 0);
    win::test::typeText("zz");
    EXPECT_EQ(win::windowText(m).substr(0, 3), "Aal");
    EXPECT_EQ(notifications(owner, 6).back(), win::mln::change);
    // Down moves a line; the view follows the cursor.
    for (int i = 0; i < 10; ++i) win::test::pressKey(win::vk::down);
    EXPECT_GT(win::sendMessage(m, win::mlm::queryFirstLine, 0, 0), 0);
}

TEST_F(ControlTest, ListBoxSelectionsAndTopIndex) {
    win::Hwnd single = make(win::kListBoxClass, 0, 10, 10, 150, 100, 7);
    win::Hwnd multi = make(win::kListBoxClass, win::ls::multipleSel, 200, 10, 150, 100, 8);
    const char* names[] = {"cherry", "apple", "banana"};
    for (const char* n : names) {
        win::sendMessage(single, win::lm::insertItem, win::lit::sortAscending, reinterpret_cast<win::MsgParam>(n));
        win::sendMessage(multi, win::lm::insertItem, win::lit::end, reinterpret_cast<win::MsgParam>(n));
    }
    char text[10];
    win::sendMessage(single, win::lm::queryItemText, win::makeParam(0, 10), reinterpret_cast<win::MsgParam>(text));
    EXPECT_STREQ(text, "apple");
    win::sendMessage(single, win::lm::selectItem, 0, 1);
    win::sendMessage(single, win::lm::selectItem, 2, 1);
    EXPECT_EQ(win::sendMessage(single, win::lm::querySelection, win::lit::first, 0), 2);
    EXPECT_EQ(win::sendMessage(single, win::lm::querySelection, 2, 0), win::lit::none);
    win::setFocus(single);
    win::test::pressKey(win::vk::up);
    EXPECT_EQ(win::sendMessage(single, win::lm::querySelection, win::lit::first, 0), 1);
    win::test::pressKey(win::vk::enter);
    EXPECT_EQ(notifications(owner, 7).back(), win::ln::enter);
    // Multiple selection: clicks toggle entries.
    int32_t ih = static_cast<int32_t>(win::sendMessage(multi, win::lm::queryItemHeight, 0, 0));
    win::Bounds r = win::windowRect(multi);
    win::test::click(at(multi, 20, r.top - 2 - ih / 2));
    win::test::click(at(multi, 25, r.top - 2 - 2 * ih - ih / 2));
    EXPECT_EQ(win::sendMessage(multi, win::lm::querySelection, win::lit::first, 0), 0);
    EXPECT_EQ(win::sendMessage(multi, win::lm::querySelection, 0, 0), 2);
    win::test::click(at(multi, 30, r.top - 2 - ih / 2));
    EXPECT_EQ(win::sendMessage(multi, win::lm::querySelection, win::lit::first, 0), 2);
    // Top index, clamped to the last full page.
    for (int i = 0; i < 30; ++i) win::sendMessage(multi, win::lm::insertItem, win::lit::end, 0);
    EXPECT_EQ(win::sendMessage(multi, win::lm::queryItemCount, 0, 0), 33);
    win::sendMessage(multi, win::lm::setTopIndex, 10, 0);
    EXPECT_EQ(win::sendMessage(multi, win::lm::queryTopIndex, 0, 0), 10);
    win::sendMessage(multi, win::lm::setTopIndex, 1000, 0);
    int32_t visible = (r.top - 2) / ih;
    EXPECT_EQ(win::sendMessage(multi, win::lm::queryTopIndex, 0, 0), 33 - visible);
    EXPECT_EQ(win::sendMessage(multi, win::lm::deleteItem, 0, 0), 32);
    win::sendMessage(multi, win::lm::deleteAll, 0, 0);
    EXPECT_EQ(win::sendMessage(multi, win::lm::queryItemCount, 0, 0), 0);
}

// A list box is as high as its frame and the whole rows that fit the height
// it is given, with its top edge where it was asked for: no row shows cut at
// the bottom. A change of its row height (font, owner-set height) trims the
// given height again; a list too low for a row, and one made with
// ls::noAdjustPos, keep the height they were given.
TEST_F(ControlTest, ListBoxesShowWholeRowsKeepingTheirTopEdge) {
    win::Hwnd probe = make(win::kListBoxClass, win::ls::noAdjustPos, 400, 10, 150, 100, 20);
    const auto ih = static_cast<int32_t>(win::sendMessage(probe, win::lm::queryItemHeight, 0, 0));
    ASSERT_GT(ih, 4);
    EXPECT_EQ(gpi::heightOf(win::windowBounds(probe)), 100) << "ls::noAdjustPos keeps the height";
    win::destroyWindow(probe);
    const struct {
        const char* what;
        int32_t given;
        int32_t height; // the height the list takes
        int32_t grown;  // and given a row more
    } cases[] = {
        {"four rows but one pixel", 4 * ih + 1, 3 * ih + 2, 4 * ih + 2},
        {"three rows exactly", 3 * ih + 2, 3 * ih + 2, 4 * ih + 2},
        {"one row and a half", ih + ih / 2 + 2, ih + 2, 2 * ih + 2},
        {"a tall list", 20 * ih + ih - 1, 20 * ih + 2, 21 * ih + 2},
        {"lower than one row", ih, ih, ih + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win::Hwnd list = make(win::kListBoxClass, 0, 10, 10, 150, c.given, 7);
        const win::Bounds b = win::windowBounds(list);
        EXPECT_EQ(gpi::heightOf(b), c.height);
        EXPECT_EQ(b.top, 10 + c.given) << "the top edge stays where it was placed";
        EXPECT_EQ(b.left, 10);
        EXPECT_EQ(gpi::widthOf(b), 150);
        // Sized again: the new height is trimmed, the top edge is the one
        // asked for; a move alone keeps the rows.
        win::setWindowPos(list, 0, 20, 30, 140, c.given + ih, win::swp::move | win::swp::size);
        const win::Bounds sized = win::windowBounds(list);
        EXPECT_EQ(gpi::heightOf(sized), c.grown);
        EXPECT_EQ(sized.top, 30 + c.given + ih);
        win::setWindowPos(list, 0, 25, 40, 0, 0, win::swp::move);
        EXPECT_EQ(win::windowBounds(list).top, 40 + c.grown);
        EXPECT_EQ(gpi::heightOf(win::windowBounds(list)), c.grown);
        win::destroyWindow(list);
    }
    // A size without a move grows the list from its bottom edge, as any
    // window does, and then shows whole rows.
    win::Hwnd list = make(win::kListBoxClass, 0, 10, 10, 150, 4 * ih + 1, 7);
    const int32_t bottom = win::windowBounds(list).bottom;
    win::setWindowPos(list, 0, 0, 0, 150, 6 * ih + 1, win::swp::size);
    EXPECT_EQ(win::windowBounds(list).top, bottom + 6 * ih + 1);
    EXPECT_EQ(gpi::heightOf(win::windowBounds(list)), 5 * ih + 2);
    // Taller rows set by the owner: fewer of them, the same top edge.
    const int32_t top = win::windowBounds(list).top;
    win::sendMessage(list, win::lm::setItemHeight, 2 * ih, 0);
    EXPECT_EQ(gpi::heightOf(win::windowBounds(list)), 2 * (2 * ih) + 2);
    EXPECT_EQ(win::windowBounds(list).top, top);
    win::sendMessage(list, win::lm::setItemHeight, 0, 0);
    EXPECT_EQ(gpi::heightOf(win::windowBounds(list)), 5 * ih + 2) << "back to the font's rows";
    // The small font: its rows again from the height the list was given.
    win::sendMessage(list, win::ctlm::setFont, static_cast<win::MsgParam>(gpi::UiFont::small), 0);
    const auto small = static_cast<int32_t>(win::sendMessage(list, win::lm::queryItemHeight, 0, 0));
    EXPECT_EQ(gpi::heightOf(win::windowBounds(list)), (6 * ih + 1 - 2) / small * small + 2);
    EXPECT_EQ(win::windowBounds(list).top, top);
    // The rows shown are whole: the last page shows the last entry whole.
    for (int i = 0; i < 30; ++i) win::sendMessage(list, win::lm::insertItem, win::lit::end, 0);
    win::sendMessage(list, win::lm::setTopIndex, 1000, 0);
    const int32_t rows = (gpi::heightOf(win::windowBounds(list)) - 2) / small;
    EXPECT_EQ(win::sendMessage(list, win::lm::queryTopIndex, 0, 0), 30 - rows);
    // The list of a combination box fills the room under the entry row.
    win::Hwnd combo = make(win::kComboBoxClass, win::cbs::dropDownList, 350, 100, 150, 4 * ih + 7, 5);
    win::sendMessage(combo, win::cbm::showList, 1, 0);
    const win::Bounds open = win::windowBounds(combo), inside = win::windowBounds(win::windowFromId(combo, 2));
    EXPECT_EQ(inside.bottom, 0) << "the list reaches the bottom of the open box";
    EXPECT_GT(gpi::heightOf(inside), 3 * ih) << gpi::heightOf(open);
}

namespace {
int drawnItems = 0;
win::MsgResult ownerDrawProc(win::Hwnd h, uint32_t m, win::MsgParam mp1, win::MsgParam mp2) {
    if (m == win::ctlmsg::drawItem) {
        auto* item = reinterpret_cast<win::OwnerItem*>(mp2);
        ++drawnItems;
        gpi::setColour(item->ps, item->handle ? 0x00FF00 : 0x0000FF);
        gpi::fillRect(item->ps, item->rect);
        return 1;
    }
    return win::defWindowProc(h, m, mp1, mp2);
}
} // namespace

TEST_F(ControlTest, OwnerDrawnListBoxEntries) {
    ASSERT_TRUE(win::registerClass("drawer", ownerDrawProc, 0, 1));
    win::Hwnd drawer = win::createWindow({.className = "drawer", .style = win::ws::visible, .cx = 300, .cy = 200});
    win::Hwnd list = win::createWindow({.parent = drawer,
                                        .owner = drawer,
                                        .className = win::kListBoxClass,
                                        .style = win::ws::visible | win::ls::ownerDraw,
                                        .x = 10,
                                        .y = 10,
                                        .cx = 120,
                                        .cy = 100,
                                        .id = 1});
    win::sendMessage(list, win::lm::insertItem, win::lit::end, 0);
    win::sendMessage(list, win::lm::insertItem, win::lit::end, 0);
    win::sendMessage(list, win::lm::setItemHandle, 1, 1);
    drawnItems = 0;
    int32_t ih = static_cast<int32_t>(win::sendMessage(list, win::lm::queryItemHeight, 0, 0));
    win::Bounds r = win::windowRect(list);
    EXPECT_EQ(win::test::desktopPixel(at(list, 20, r.top - 2 - ih / 2)), 0x0000FFu);
    EXPECT_EQ(win::test::desktopPixel(at(list, 20, r.top - 2 - ih - ih / 2)), 0x00FF00u);
    EXPECT_EQ(drawnItems, 2);
}

TEST_F(ControlTest, DropDownComboEditsAndPicksFromItsList) {
    win::Hwnd combo = make(win::kComboBoxClass, win::cbs::dropDown, 10, 100, 150, 120, 11);
    win::Bounds closed = win::windowBounds(combo);
    EXPECT_LT(gpi::heightOf(closed), 120);
    EXPECT_EQ(closed.top, 220); // the top edge stays where it was placed
    for (const char* t : {"red", "green", "blue"})
        win::sendMessage(combo, win::lm::insertItem, win::lit::end, reinterpret_cast<win::MsgParam>(t));
    win::setFocus(combo); // the entry takes the focus
    EXPECT_EQ(win::parentOf(win::queryFocus()), combo);
    win::test::typeText("cyan");
    EXPECT_EQ(win::windowText(combo), "cyan");
    EXPECT_EQ(notifications(owner, 11).back(), win::cbn::efChange);
    win::test::pressKey(win::vk::down, win::kc::alt);
    EXPECT_EQ(win::sendMessage(combo, win::cbm::isListShowing, 0, 0), 1);
    EXPECT_EQ(gpi::heightOf(win::windowBounds(combo)), 120);
    // A click on the second entry picks it and closes the list.
    win::Hwnd list = win::windowFromId(combo, 2);
    int32_t ih = static_cast<int32_t>(win::sendMessage(list, win::lm::queryItemHeight, 0, 0));
    win::test::click(at(list, 20, win::windowRect(list).top - 2 - ih - ih / 2));
    EXPECT_EQ(win::windowText(combo), "green");
    EXPECT_EQ(win::sendMessage(combo, win::cbm::isListShowing, 0, 0), 0);
    EXPECT_EQ(win::windowBounds(combo), closed);
    std::vector<uint16_t> codes = notifications(owner, 11);
    EXPECT_NE(std::find(codes.begin(), codes.end(), win::cbn::lbSelect), codes.end());
}

TEST_F(ControlTest, SpinButtonNumbersAndLists) {
    win::Hwnd spin = make(win::kSpinButtonClass, win::spbs::numericOnly | win::spbs::justRight, 10, 10, 80, 22, 12);
    win::sendMessage(spin, win::spbm::setLimits, 10, -10);
    win::sendMessage(spin, win::spbm::setCurrentValue, 50, 0);
    EXPECT_EQ(win::windowText(spin), "10");
    win::sendMessage(spin, win::spbm::spinUp, 3, 0);
    int32_t v = 0;
    EXPECT_EQ(win::sendMessage(spin, win::spbm::queryValue, reinterpret_cast<win::MsgParam>(&v), 0), 1);
    EXPECT_EQ(v, 10);
    win::sendMessage(spin, win::spbm::spinDown, 25, 0);
    win::sendMessage(spin, win::spbm::queryValue, reinterpret_cast<win::MsgParam>(&v), 0);
    EXPECT_EQ(v, -10);
    win::setFocus(spin);
    win::test::typeText("x"); // not a digit: refused
    EXPECT_EQ(win::windowText(spin), "-10");
    std::vector<uint16_t> codes = notifications(owner, 12);
    EXPECT_NE(std::find(codes.begin(), codes.end(), win::spbn::change), codes.end());
    const char* units[] = {"mm", "cm", "in", "pt"};
    win::sendMessage(spin, win::spbm::setArray, reinterpret_cast<win::MsgParam>(units), 4);
    EXPECT_EQ(win::windowText(spin), "mm");
    win::test::pressKey(win::vk::up);
    win::test::pressKey(win::vk::up);
    EXPECT_EQ(win::windowText(spin), "in");
    win::sendMessage(spin, win::spbm::queryValue, reinterpret_cast<win::MsgParam>(&v), 0);
    EXPECT_EQ(v, 2);
    win::sendMessage(spin, win::spbm::setCurrentValue, 9, 0);
    EXPECT_EQ(win::windowText(spin), "pt");
}

// A spin field selects its number when it takes the focus, by Tab or by a
// click, and on Ctrl+A, so that typing replaces it: typing 30 into a turn
// of 90 gave 9030, which the dialog clamped to 180 without a word.
TEST_F(ControlTest, SpinFieldTakingTheFocusSelectsItsNumberSoTypingReplacesIt) {
    win::Hwnd other = make(win::kEntryFieldClass, win::es::margin, 10, 40, 150, 22, 5, "");
    win::Hwnd spin = make(win::kSpinButtonClass, win::spbs::numericOnly | win::spbs::justRight, 10, 10, 80, 22, 12);
    win::sendMessage(spin, win::spbm::setLimits, 360, -360);
    win::sendMessage(spin, win::spbm::setCurrentValue, 90, 0);
    win::setFocus(other);
    win::test::click(at(spin, 20, win::windowRect(spin).top / 2));
    EXPECT_EQ(win::queryFocus(), spin);
    win::test::typeText("30");
    EXPECT_EQ(win::windowText(spin), "30");
    int32_t v = 0;
    win::sendMessage(spin, win::spbm::queryValue, reinterpret_cast<win::MsgParam>(&v), 0);
    EXPECT_EQ(v, 30);
    // A click into the focused field ends the selection: digits are added.
    win::test::click(at(spin, 55, win::windowRect(spin).top / 2));
    win::test::typeText("5");
    EXPECT_EQ(win::windowText(spin), "305");
    win::test::pressCharKey('a', win::kc::ctrl);
    win::test::typeText("-45");
    EXPECT_EQ(win::windowText(spin), "-45");
    // Backspace over the selected number clears it; Tab away and back
    // selects again.
    win::test::pressCharKey('a', win::kc::ctrl);
    win::test::pressKey(win::vk::backspace);
    EXPECT_EQ(win::windowText(spin), "");
    win::test::typeText("7");
    win::setFocus(other);
    win::setFocus(spin);
    win::test::typeText("12");
    EXPECT_EQ(win::windowText(spin), "12");
}

TEST_F(ControlTest, NotebookTurnsPagesAndShowsTheirWindows) {
    win::Hwnd book = make(win::kNotebookClass, win::bks::majorTabRight | win::bks::tabTextCenter, 10, 10, 400, 250, 13);
    win::Hwnd pages[3];
    int32_t ids[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = makeWindow(0, 0, 0, 10, 10, win::ws::visible);
        ids[i] = static_cast<int32_t>(win::sendMessage(book, win::bkm::insertPage, 0, 0));
        win::sendMessage(book, win::bkm::setTabText, ids[i], reinterpret_cast<win::MsgParam>(i == 0 ? "One" : "Other"));
        win::sendMessage(book, win::bkm::setPageWindow, ids[i], static_cast<win::MsgParam>(pages[i]));
    }
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryPageCount, 0, 0), 3);
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryTopPage, 0, 0), ids[0]);
    EXPECT_EQ(win::parentOf(pages[1]), book);
    EXPECT_TRUE(win::isWindowVisible(pages[0]));
    EXPECT_FALSE(win::isWindowVisible(pages[1]));
    win::Bounds area;
    win::sendMessage(book, win::bkm::queryPageArea, reinterpret_cast<win::MsgParam>(&area), 0);
    EXPECT_EQ(win::windowBounds(pages[0]), area);
    recorded().clear();
    win::sendMessage(book, win::bkm::turnToPage, ids[2], 0);
    EXPECT_TRUE(win::isWindowVisible(pages[2]));
    EXPECT_FALSE(win::isWindowVisible(pages[0]));
    ASSERT_EQ(notifications(owner, 13), std::vector<uint16_t>{win::bkn::pageSelected});
    auto* sel = reinterpret_cast<const win::PageSelectNotify*>(recorded().back().mp2);
    (void)sel; // valid only during the call; the ids are checked through the queries
    // Keys turn pages while the notebook has the focus.
    win::setFocus(book);
    win::test::pressKey(win::vk::up);
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryTopPage, 0, 0), ids[1]);
    win::sendMessage(book, win::bkm::deletePage, ids[1], 0);
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryPageCount, 0, 0), 2);
    EXPECT_NE(win::sendMessage(book, win::bkm::queryTopPage, 0, 0), ids[1]);
    win::sendMessage(book, win::bkm::deletePage, 0, win::bkm::deleteAll);
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryPageCount, 0, 0), 0);
    EXPECT_EQ(win::sendMessage(book, win::bkm::queryTopPage, 0, 0), 0);
}

// A tab width the owner sets too narrow for a tab's text is widened to it:
// the page area gives up the room.
TEST_F(ControlTest, NotebookTabsAreAtLeastAsWideAsTheirTexts) {
    win::Hwnd book = make(win::kNotebookClass, win::bks::majorTabRight | win::bks::tabTextCenter, 10, 10, 400, 250, 13);
    const int32_t id = static_cast<int32_t>(win::sendMessage(book, win::bkm::insertPage, 0, 0));
    win::sendMessage(book, win::bkm::setDimensions, win::makeParam(20, 20), win::bkdim::majorTab);
    win::Bounds narrow;
    win::sendMessage(book, win::bkm::queryPageArea, reinterpret_cast<win::MsgParam>(&narrow), 0);
    win::sendMessage(book, win::bkm::setTabText, id, reinterpret_cast<win::MsgParam>("Arrangement of entries"));
    win::Bounds wide;
    win::sendMessage(book, win::bkm::queryPageArea, reinterpret_cast<win::MsgParam>(&wide), 0);
    EXPECT_GE(narrow.right - wide.right, gpi::measureText(win::controlFont(book), "Arrangement of entries") + 16 - 20)
        << "the page gave the tab the room of its text";
}

TEST_F(ControlTest, StaticTextGroupBoxAndImagePaint) {
    win::Hwnd text = make(win::kStaticClass, win::ss::text | win::dt::center, 10, 10, 200, 20, 14, "Centred");
    win::Hwnd group = make(win::kStaticClass, win::ss::groupBox, 10, 40, 200, 80, 15, "Group");
    win::Hwnd image = make(win::kStaticClass, win::ss::image, 220, 10, 40, 40, 16);
    uint8_t bits[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
    win::MonoImage mono{bits, 1, 8, 0xFF0000, 0xFFFFFF, false, false};
    win::sendMessage(image, win::smm::setImage, reinterpret_cast<win::MsgParam>(&mono), 0);
    win::test::processPending();
    // The image's top-left pixel (set) is red, the one inside the frame white.
    win::Bounds ir = win::windowRect(image);
    int32_t left = (ir.right - 8) / 2, top = ir.top - (ir.top - 8) / 2 - 1;
    EXPECT_EQ(win::test::desktopPixel(at(image, left, top)), 0xFF0000u);
    EXPECT_EQ(win::test::desktopPixel(at(image, left + 3, top - 3)), 0xFFFFFFu);
    // The group box draws its frame below the title line.
    win::Bounds gr = win::windowRect(group);
    EXPECT_NE(win::test::desktopPixel(at(group, 0, gr.top / 2)), win::test::desktopPixel(at(group, 5, gr.top / 2)));
    (void)text;
    EXPECT_EQ(win::sendMessage(text, win::ctlm::setFont, static_cast<win::MsgParam>(gpi::UiFont::small), 0), 1);
    EXPECT_EQ(win::sendMessage(text, win::ctlm::queryFont, 0, 0), static_cast<win::MsgResult>(gpi::UiFont::small));
}

TEST_F(ControlTest, KeysTypedAfterAClickGoToTheClickedWindow) {
    win::Hwnd a = make(win::kEntryFieldClass, 0, 10, 10, 100, 22, 21);
    win::Hwnd b = make(win::kEntryFieldClass, 0, 10, 50, 100, 22, 22);
    win::setFocus(a);
    win::test::queueClick(centre(b));
    win::test::queueText("typed");
    win::test::processPending();
    EXPECT_EQ(win::windowText(b), "typed");
    EXPECT_EQ(win::windowText(a), "");
}

// The mouse wheel scrolls what is under the pointer, three lines a notch,
// as the scroll bar's arrows do: a list box, a multi-line entry, the list of
// a combination box, and a frame's client through the frame's scroll bar;
// a control without a bar passes it up to the frame around it. A disabled
// list stays where it is.
TEST_F(ControlTest, TheWheelScrollsTheControlUnderThePointer) {
    win::Hwnd list = make(win::kListBoxClass, 0, 10, 10, 150, 100, 7);
    win::Hwnd mle = make(win::kMleClass, win::mls::border | win::mls::vScroll, 200, 10, 120, 80, 6);
    win::Hwnd combo = make(win::kComboBoxClass, win::cbs::dropDownList, 350, 100, 150, 250, 5);
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        const std::string n = "entry " + std::to_string(i);
        win::sendMessage(list, win::lm::insertItem, win::lit::end, reinterpret_cast<win::MsgParam>(n.c_str()));
        win::sendMessage(combo, win::lm::insertItem, win::lit::end, reinterpret_cast<win::MsgParam>(n.c_str()));
        lines += "line " + std::to_string(i) + "\n";
    }
    win::setWindowText(mle, lines);
    win::sendMessage(combo, win::cbm::showList, 1, 0);
    win::test::processPending();
    const win::Hwnd comboList = win::windowFromId(combo, 2);
    ASSERT_NE(comboList, 0u);
    const auto position = [](win::Hwnd control) {
        return win::sendMessage(win::windowFromId(control, 1), win::sbm::queryPos, 0, 0);
    };
    const struct {
        int notches;
        win::MsgResult top; // the first line shown afterwards
    } turns[] = {{-1, 3}, {-2, 9}, {1, 6}, {5, 0}};
    for (win::Hwnd control : {list, mle, comboList}) {
        for (const auto& t : turns) {
            win::test::turnWheel(centre(control), t.notches);
            EXPECT_EQ(position(control), t.top) << win::windowClassName(control) << " after " << t.notches;
        }
    }
    EXPECT_EQ(win::sendMessage(list, win::lm::queryTopIndex, 0, 0), 0);
    win::test::turnWheel(centre(list), -2);
    EXPECT_EQ(win::sendMessage(list, win::lm::queryTopIndex, 0, 0), 6);
    win::enableWindow(list, false);
    win::test::turnWheel(centre(list), -2);
    EXPECT_EQ(win::sendMessage(list, win::lm::queryTopIndex, 0, 0), 6) << "a disabled list does not scroll";

    // A frame's client, and a control on it without a bar of its own.
    win::Hwnd client = 0;
    const win::Hwnd frame = win::createFrame({.style = win::ws::visible,
                                              .flags = win::fcf::titleBar | win::fcf::vertScroll | win::fcf::horzScroll,
                                              .clientClass = "rec",
                                              .x = 20,
                                              .y = 150,
                                              .cx = 300,
                                              .cy = 200},
                                             &client);
    ASSERT_NE(client, 0u);
    for (uint16_t bar : {win::fid::vertScroll, win::fid::horzScroll})
        win::sendMessage(win::windowFromId(frame, bar), win::sbm::setScrollBar, 50, win::makeParam(0, 100));
    const win::Hwnd label = win::createWindow(
        {.parent = client, .className = win::kStaticClass, .text = "x", .style = win::ws::visible, .cx = 60, .cy = 20});
    const auto scrolls = [&] {
        std::vector<std::pair<uint32_t, int16_t>> out;
        for (const Recorded& r : recorded())
            if (r.hwnd == client && (r.msg == win::msg::vScroll || r.msg == win::msg::hScroll))
                out.emplace_back(r.msg, win::highShort(r.mp2));
        return out;
    };
    using Scroll = std::vector<std::pair<uint32_t, int16_t>>;
    const auto v = win::msg::vScroll, h = win::msg::hScroll;
    const auto down = win::sb::lineDown, up = win::sb::lineUp, end = win::sb::endScroll;
    recorded().clear();
    win::test::turnWheel(centre(client), -1);
    EXPECT_EQ(scrolls(), (Scroll{{v, down}, {v, down}, {v, down}, {v, end}})) << "the frame's bar scrolls the client";
    recorded().clear();
    win::test::turnWheel(centre(label), 1, true);
    EXPECT_EQ(scrolls(), (Scroll{{h, up}, {h, up}, {h, up}, {h, end}})) << "from a control without a bar";
    win::destroyWindow(frame);
}
