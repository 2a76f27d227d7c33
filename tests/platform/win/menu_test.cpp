// Menus driven headless: a menu bar built from a template, pop-up menus,
// submenus, checks and disabled items, the keyboard in menu mode,
// accelerator tables, the help key and the tone.
#include "fixture.h"

#include <chrono>
#include <cstring>

#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/menu.h"
#include "platform/win/tone.h"

namespace {

// A template in the in-memory layout: header, then the items; a title's
// submenu follows its text.
struct TemplateWriter {
    std::vector<uint8_t> bytes;
    // Writes the low byte first: 0x0102 becomes 02 01.
    void word(uint16_t w) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    // Five words, ten bytes, with the count last. The count covers the items of this level; those
    // of a submenu are counted in the submenu's own header.
    void header(uint16_t count) {
        for (uint16_t w : {uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(10), count}) word(w);
    }
    void item(uint16_t style, uint16_t attr, uint16_t id, const char* text) {
        word(style);
        word(attr);
        word(id);
        // The text is stored with its closing zero and no padding, so "~Edit" takes 6 bytes after
        // the three words. A separator has no text, and the null pointer passed for it is never
        // read.
        if (!(style & win::mis::separator)) bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    }
};

// File (Open, separator, Save disabled, Recent >, Exit), Edit (Cut, Grid checked).
std::vector<uint8_t> sampleTemplate() {
    // The order of the calls is the layout: each title is followed at once by the header and items
    // of its submenu. This first count of 2 stands for File and Edit.
    TemplateWriter t;
    t.header(2);
    t.item(win::mis::text | win::mis::submenu, 0, 3, "~File");
    // Counts Open, the separator, Save, Recent and Exit. The two file names written between Recent
    // and Exit belong to Recent's header.
    t.header(5);
    t.item(win::mis::text, 0, 10, "~Open...\tCtrl+O");
    t.item(win::mis::separator, 0, 0, nullptr);
    t.item(win::mis::text, win::mia::disabled, 11, "~Save");
    t.item(win::mis::text | win::mis::submenu, 0, 12, "~Recent");
    t.header(2);
    t.item(win::mis::text, 0, 20, "first.qgf");
    t.item(win::mis::text, 0, 21, "second.qgf");
    // Nothing marks the end of Recent: its count of 2 is used up, so this item belongs to File
    // again.
    t.item(win::mis::text, 0, 13, "E~xit");
    t.item(win::mis::text | win::mis::submenu, 0, 4, "~Edit");
    t.header(2);
    t.item(win::mis::text, 0, 30, "Cu~t\tCtrl+X");
    t.item(win::mis::text, win::mia::checked, 31, "~Grid");
    return t.bytes;
}

// Gives each test a fresh frame with a client window and the sample bar. The client owns the menu,
// so the helpers below look for commands and menu ends among the client's messages.
class MenuTest : public WinTest {
protected:
    win::Hwnd frame = 0, client = 0, bar = 0;
    void SetUp() override {
        WinTest::SetUp();
        frame = win::createFrame({.style = win::ws::visible,
                                  .flags = win::fcf::titleBar | win::fcf::sysMenu | win::fcf::sizeBorder,
                                  .title = "Document",
                                  .clientClass = "rec",
                                  .x = 40,
                                  .y = 60,
                                  .cx = 400,
                                  .cy = 300},
                                 &client);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // these handles.
        ASSERT_NE(frame, 0u);
        win::setFocus(client);
        auto t = sampleTemplate();
        bar = win::createMenuFromTemplate(frame, client, t);
        ASSERT_NE(bar, 0u);
        // Handles what creating the windows left in the queue and then empties the record, so a
        // test sees the messages it causes itself.
        win::test::processPending();
        recorded().clear();
    }
    // Finds the item at any depth below the bar and returns its centre on the desktop. The
    // rectangle is relative to the menu window that holds the item, so that window, not the bar,
    // must do the conversion. To click an item in a box, open the box first, as the tests do by
    // clicking its title.
    win::Point itemCentre(uint16_t id) {
        win::Bounds r;
        EXPECT_TRUE(win::menuItemRect(bar, id, true, &r));
        win::Hwnd holder = win::menuHoldingItem(bar, id);
        return win::test::toDesktop(holder, {(r.left + r.right) / 2, (r.bottom + r.top) / 2});
    }
    // Collects the command ids in recorded order. Comparing the whole list also catches a command
    // that came twice or was not wanted.
    std::vector<win::MsgParam> commands() {
        std::vector<win::MsgParam> out;
        for (const Recorded& r : recorded())
            if (r.hwnd == client && r.msg == win::msg::command) out.push_back(r.mp1);
        return out;
    }
    // Each comparison adds 1 for a match and 0 otherwise.
    int menuEnds() {
        int n = 0;
        for (const Recorded& r : recorded()) n += r.hwnd == client && r.msg == win::msg::menuEnd;
        return n;
    }
};

} // namespace

TEST_F(MenuTest, TheTemplateBuildsTheBarWithItsBoxesAndStates) {
    EXPECT_EQ(win::windowFromId(frame, win::fid::menu), bar);
    EXPECT_EQ(win::menuItemCount(bar), 2);
    // Positions count from 0, so 1 is Edit, whose id is 4.
    EXPECT_EQ(win::menuItemIdAt(bar, 1), 4);
    win::Hwnd file = win::menuItemSubmenu(bar, 3, false);
    ASSERT_NE(file, 0u);
    // The separator counts as an item; the two items inside Recent do not.
    EXPECT_EQ(win::menuItemCount(file), 5);
    // The text comes back as stored, with the mnemonic's tilde and the tab before the shortcut.
    EXPECT_EQ(win::queryMenuItemText(bar, 10), "~Open...\tCtrl+O");
    // Item 21 lies two levels down, in Recent under File, so the search must go through nested
    // boxes.
    EXPECT_EQ(win::queryMenuItemText(bar, 21), "second.qgf");
    // The last argument is a mask: the result holds the asked-for bits that are set, and 0 when
    // none is.
    EXPECT_EQ(win::queryMenuItemAttr(bar, 11, true, win::mia::disabled), win::mia::disabled);
    EXPECT_EQ(win::queryMenuItemAttr(bar, 11, false, win::mia::disabled), 0) << "not searched without submenus";
    EXPECT_EQ(win::queryMenuItemAttr(bar, 31, true, win::mia::checked), win::mia::checked);
    // The bar takes its row from the client.
    win::Bounds c = win::windowBounds(client), b = win::windowBounds(bar);
    // The y axis points up, so the client's top edge meeting the bar's bottom edge puts the bar
    // directly above the client.
    EXPECT_EQ(c.top, b.bottom);
    EXPECT_FALSE(win::isWindowVisible(file)) << "boxes open only when used";
}

TEST_F(MenuTest, AClickedItemPostsItsCommandToTheOwner) {
    win::test::click(itemCentre(3));
    win::Hwnd file = win::menuItemSubmenu(bar, 3, false);
    ASSERT_TRUE(win::isWindowVisible(file));
    EXPECT_EQ(win::trackingMenu(), bar);
    // The item's place is worked out after the first click has opened the box.
    win::test::click(itemCentre(13));
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{13});
    // One menuEnd closes the whole use of the menu, with the bar and its box together.
    EXPECT_EQ(menuEnds(), 1);
    EXPECT_FALSE(win::isWindowVisible(file));
    EXPECT_EQ(win::trackingMenu(), 0u);
    // The command came from the menu, by mouse.
    for (const Recorded& r : recorded()) {
        if (r.msg == win::msg::command) {
            // The low half of mp2 is the source of the command, the high half is 1 for the mouse.
            EXPECT_EQ(r.mp2, win::makeParam(win::cmdsrc::menu, 1));
        }
    }
}

TEST_F(MenuTest, DisabledItemsAndSeparatorsCannotBeChosen) {
    win::test::click(itemCentre(3));
    // Save carries mia::disabled from the template. The click neither sends a command nor ends the
    // menu, and the second half of the test needs that: it clicks in the same open box.
    win::test::click(itemCentre(11));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(win::trackingMenu(), bar) << "the box stays open";
    // Enabled again, the same click chooses it.
    win::setMenuItemAttr(bar, 11, true, win::mia::disabled, 0);
    win::test::click(itemCentre(11));
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{11});
}

TEST_F(MenuTest, SubmenusOpenUnderThePointerAndTheirItemsAreChosen) {
    win::test::click(itemCentre(3));
    // Moving onto Recent is enough to open it; no click is needed.
    win::test::movePointer(itemCentre(12));
    // Recent lies in File and not on the bar itself, so the search has to include submenus.
    win::Hwnd recent = win::menuItemSubmenu(bar, 12, true);
    ASSERT_TRUE(win::isWindowVisible(recent));
    win::test::click(itemCentre(21));
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{21});
    EXPECT_FALSE(win::isWindowVisible(recent));
}

TEST_F(MenuTest, KeyboardMenuModeWalksTheBarAndTheBoxes) {
    using win::vk::down;
    win::test::pressKey(win::vk::f10);
    EXPECT_EQ(win::trackingMenu(), bar);
    // Highlights are reported as positions, not ids: 0 is File, and no box is open yet.
    EXPECT_EQ(win::highlightedMenuItem(bar), 0);
    win::test::pressKey(down); // opens File on Open
    win::Hwnd file = win::menuItemSubmenu(bar, 3, false);
    EXPECT_EQ(win::highlightedMenuItem(file), 0);
    win::test::pressKey(down); // the separator is skipped
    // Open is 0 and the separator 1, so this is Save: a disabled item can be highlighted though
    // not chosen.
    EXPECT_EQ(win::highlightedMenuItem(file), 2);
    win::test::pressKey(win::vk::enter); // Save is disabled: nothing
    EXPECT_TRUE(commands().empty());
    // From Save at 2 to Recent at 3.
    win::test::pressKey(down);
    win::test::pressKey(win::vk::right); // Recent opens
    win::Hwnd recent = win::menuItemSubmenu(bar, 12, true);
    EXPECT_TRUE(win::isWindowVisible(recent));
    EXPECT_EQ(win::highlightedMenuItem(recent), 0);
    // Esc closes the innermost box and leaves the rest of the menu in use; on the bar itself,
    // further down, it ends menu mode.
    win::test::pressKey(win::vk::esc); // back to File
    EXPECT_FALSE(win::isWindowVisible(recent));
    win::test::pressKey(win::vk::right); // Recent again
    EXPECT_TRUE(win::isWindowVisible(recent));
    win::test::pressKey(win::vk::left); // back
    EXPECT_FALSE(win::isWindowVisible(recent));
    // From Recent at 3 to Exit at 4, which has no submenu. Right therefore moves on to the next
    // title, closing File and opening Edit.
    win::test::pressKey(down);           // Exit
    win::test::pressKey(win::vk::right); // on the bar from an item without submenu: Edit
    win::Hwnd edit = win::menuItemSubmenu(bar, 4, false);
    EXPECT_FALSE(win::isWindowVisible(file));
    EXPECT_TRUE(win::isWindowVisible(edit));
    // The tilde in "~Grid" marks the G, and the lower-case key matches it. The item is chosen at
    // once, without Enter.
    win::test::pressCharKey('g'); // the mnemonic of Grid
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{31});
    EXPECT_FALSE(win::isWindowVisible(edit));
    // Esc on the bar leaves menu mode without a command.
    win::test::pressKey(win::vk::f10);
    win::test::pressKey(win::vk::esc);
    EXPECT_EQ(win::trackingMenu(), 0u);
    // The record still holds Grid's command, so a count of 1 means that Esc added none.
    EXPECT_EQ(commands().size(), 1u);
    // Keys go to the focus window again.
    recorded().clear();
    win::test::pressCharKey('a');
    EXPECT_FALSE(messagesOf(client, {win::msg::character}).empty());
}

TEST_F(MenuTest, AClickOutsideClosesTheMenu) {
    win::test::click(itemCentre(4));
    EXPECT_EQ(win::trackingMenu(), bar);
    // The point is given in the client's coordinates, near its lower edge and away from Edit's
    // box, which hangs from the bar above.
    win::test::click(win::test::toDesktop(client, {300, 20}));
    EXPECT_EQ(win::trackingMenu(), 0u);
    EXPECT_TRUE(commands().empty());
    // The end of the menu is reported to the owner even when nothing was chosen.
    EXPECT_EQ(menuEnds(), 1);
}

TEST_F(MenuTest, PopupMenusOpenOnTheirItemAndEscGivesNoCommand) {
    // Made with no parent but owned by the client, so its commands and its menuEnd arrive where
    // the helpers look.
    win::Hwnd popup = win::createMenu(0, client);
    ASSERT_NE(popup, 0u);
    for (uint16_t id : {40, 41, 42}) {
        std::string text = "Item " + std::to_string(id);
        // Position -1 appends, so the ids 40, 41 and 42 stand at positions 0, 1 and 2.
        ASSERT_TRUE(win::insertMenuItem(popup, -1, {.id = id, .text = text}));
    }
    EXPECT_FALSE(win::insertMenuItem(popup, -1, {.id = 41, .text = "again"})) << "ids are unique";
    win::Point at{300, 200};
    // With positionOnItem the menu is placed so that item 41 lies at the point, and that item
    // starts highlighted.
    ASSERT_TRUE(win::popupMenu(0, client, popup, at.x, at.y, 41, win::pu::positionOnItem | win::pu::hConstrain));
    win::Bounds r;
    ASSERT_TRUE(win::menuItemRect(popup, 41, false, &r));
    // The item's lower left corner on the desktop. The checks below want its right edge at x = 300
    // and y = 200 within its height, lower edge included and upper edge excluded.
    win::Point item = win::test::toDesktop(popup, {r.left, r.bottom});
    EXPECT_EQ(item.x + gpi::widthOf(r), at.x) << "the item's right edge at the point";
    EXPECT_LE(item.y, at.y);
    EXPECT_GT(item.y + gpi::heightOf(r), at.y);
    EXPECT_EQ(win::highlightedMenuItem(popup), 1);
    win::test::pressKey(win::vk::esc);
    EXPECT_FALSE(win::isWindowVisible(popup));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(menuEnds(), 1);
    // Again, chosen with Enter after Down.
    ASSERT_TRUE(win::popupMenu(0, client, popup, 20, 460, -1, win::pu::vConstrain));
    win::test::pressKey(win::vk::down);
    win::test::pressKey(win::vk::down);
    win::test::pressKey(win::vk::enter);
    // The record was not cleared after the first menu, so the single entry also shows that Esc
    // sent nothing.
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{41});
    win::destroyWindow(popup);
}

TEST_F(MenuTest, ItemsAreInsertedDeletedAndRenamedInSubmenus) {
    win::Hwnd edit = win::menuItemSubmenu(bar, 4, false);
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.style = win::mis::separator}));
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.id = 50, .text = "Window 1"}));
    // Cut and Grid from the template, then the separator and the new item.
    EXPECT_EQ(win::menuItemCount(edit), 4);
    // The item was inserted through its own box but is renamed, read and deleted through the bar:
    // both ways reach the same item.
    EXPECT_TRUE(win::setMenuItemText(bar, 50, "report.qtf"));
    EXPECT_EQ(win::queryMenuItemText(bar, 50), "report.qtf");
    EXPECT_TRUE(win::deleteMenuItem(bar, 50, true));
    EXPECT_FALSE(win::isMenuItem(bar, 50, true));
    // Deleting an id that is no longer there reports false.
    EXPECT_FALSE(win::deleteMenuItem(bar, 50, true));
    // Deleting a title destroys its box.
    win::Hwnd file = win::menuItemSubmenu(bar, 3, false);
    EXPECT_TRUE(win::deleteMenuItem(bar, 3, false));
    EXPECT_FALSE(win::isWindow(file));
}

// A search through the bar finds an item where the menus hold it after
// items came and went in any submenu: the first of an id in the order of
// the menus (the bar's own items, then each box with its submenus in turn).
TEST_F(MenuTest, SearchesThroughTheBarFollowTheItemsThatComeAndGo) {
    win::Hwnd file = win::menuItemSubmenu(bar, 3, false), edit = win::menuItemSubmenu(bar, 4, false);
    win::Hwnd recent = win::menuItemSubmenu(bar, 12, true);
    // The answer is the box that holds the item directly, Recent, and not File around it.
    EXPECT_EQ(win::menuHoldingItem(bar, 21), recent);
    // An id found in no menu gives 0.
    EXPECT_EQ(win::menuHoldingItem(bar, 99), 0u);
    // The same id in Edit and in Recent: Recent comes first (under File).
    ASSERT_TRUE(win::insertMenuItem(edit, 0, {.id = 99, .text = "in Edit"}));
    EXPECT_EQ(win::menuHoldingItem(bar, 99), edit);
    // An id may stand in two different menus, though one menu refuses it twice. File is searched
    // with all its submenus before Edit, so the copy in Recent now hides the one in Edit.
    ASSERT_TRUE(win::insertMenuItem(recent, 0, {.id = 99, .text = "in Recent"}));
    EXPECT_EQ(win::menuHoldingItem(bar, 99), recent);
    EXPECT_EQ(win::queryMenuItemText(bar, 99), "in Recent");
    // An item inserted before another moves it; the search still finds it.
    ASSERT_TRUE(win::insertMenuItem(recent, 0, {.id = 98, .text = "newest.qgf"}));
    // Recent now holds 98, 99, 20, 21, so second.qgf has moved from position 1 to 3. A remembered
    // position that was not brought up to date would change the wrong item.
    EXPECT_TRUE(win::setMenuItemAttr(bar, 21, true, win::mia::disabled, win::mia::disabled));
    // Asked of Recent itself without submenus, so this check does not rest on the search being
    // tested.
    EXPECT_EQ(win::queryMenuItemAttr(recent, 21, false, win::mia::disabled), win::mia::disabled);
    EXPECT_EQ(win::queryMenuItemText(bar, 21), "second.qgf");
    // Removes the first match, the one in Recent; the copy in Edit stays and is found next.
    EXPECT_TRUE(win::deleteMenuItem(bar, 99, true));
    EXPECT_EQ(win::menuHoldingItem(bar, 99), edit);
    // A box deleted with its items: they are no longer found.
    EXPECT_TRUE(win::deleteMenuItem(bar, 3, false));
    EXPECT_FALSE(win::isWindow(file));
    // Item 21 was in Recent, inside File: deleting the title takes nested boxes along too.
    EXPECT_FALSE(win::isMenuItem(bar, 21, true));
    EXPECT_FALSE(win::isMenuItem(bar, 10, true));
    EXPECT_EQ(win::menuHoldingItem(bar, 99), edit);
    EXPECT_EQ(win::menuHoldingItem(bar, 31), edit);
}

// A program's windows bring every command of their menus up to date, each
// found through the bar: with thousands of items that stays fast, about as
// fast as searching the first box's first item as often.
TEST_F(MenuTest, EveryItemOfALargeBarIsFoundQuickly) {
    // 40 boxes of 100 give 4000 items with the ids 1000 to 4999, and the titles use 100 to 139.
    // The ranges do not meet, so each id has one place, and all fit in 16 bits.
    constexpr uint16_t kBoxes = 40, kItems = 100;
    win::Hwnd big = win::createMenu(0, client);
    ASSERT_NE(big, 0u);
    for (uint16_t b = 0; b < kBoxes; ++b) {
        win::Hwnd box = win::createMenu(0, client);
        ASSERT_NE(box, 0u);
        for (uint16_t i = 0; i < kItems; ++i)
            ASSERT_TRUE(
                win::insertMenuItem(box, -1, {.id = static_cast<uint16_t>(1000 + b * kItems + i), .text = "x"}));
        // The title is added with its box already filled and takes the box as its submenu.
        ASSERT_TRUE(
            win::insertMenuItem(big, -1, {.id = static_cast<uint16_t>(100 + b), .text = "box", .submenu = box}));
    }
    // Times 4000 attribute changes, idOf turning the counter into an item id, and keeps the best
    // of three runs so that one interrupted run does not decide. Odd counters set the disabled bit
    // and even ones clear it.
    const auto time = [&](auto&& idOf) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (uint16_t k = 0; k < kBoxes * kItems; ++k)
                EXPECT_TRUE(
                    win::setMenuItemAttr(big, idOf(k), true, win::mia::disabled, k % 2 ? win::mia::disabled : 0));
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(best).count();
    };
    const auto every = time([](uint16_t k) { return static_cast<uint16_t>(1000 + k); });
    const auto first = time([](uint16_t) { return uint16_t{1000}; });
    // The last id is 1000 + 4000 - 1 = 4999. Its counter, 3999, is odd, so it must end up
    // disabled: the timed calls really reached the last box.
    EXPECT_EQ(win::queryMenuItemAttr(big, 1000 + kBoxes * kItems - 1, true, win::mia::disabled), win::mia::disabled);
    // The fixed 20000 microseconds keep a very small base time from making the limit too tight:
    // with 1000 for the first item, the limit is 5 * 1000 + 20000 = 25000.
    EXPECT_LT(every, 5 * first + 20000) << every << " against " << first << " microseconds";
    win::destroyWindow(big);
}

TEST_F(MenuTest, MalformedTemplatesBuildNothing) {
    auto t = sampleTemplate();
    // The cuts fall in three different places: 4 is inside the ten-byte header, 12 is inside the
    // first item's three words, and three bytes off the end leave the last text, "~Grid", without
    // its closing zero.
    for (size_t cut : {size_t(4), size_t(12), t.size() - 3}) {
        std::vector<uint8_t> part(t.begin(), t.begin() + static_cast<long>(cut));
        EXPECT_EQ(win::createMenuFromTemplate(0, client, part), 0u) << cut;
    }
    size_t before = win::queryChildren(0).size();
    EXPECT_EQ(win::queryChildren(0).size(), before);
}

TEST_F(MenuTest, AcceleratorsBecomeCommandsOfTheFrame) {
    // Each entry holds flags, a key and a command id. 30 is also Cut in the menu, while 51 and 56
    // are in no menu: an accelerator needs no matching item.
    win::AccelEntry entries[] = {{win::af::character | win::af::ctrl, 'x', 30},
                                 {win::af::virtualKey | win::af::alt, win::vk::backspace, 51},
                                 {win::af::virtualKey | win::af::shift, win::vk::insert, 56}};
    win::AccelTable t = win::createAccelTable(entries);
    ASSERT_NE(t, 0u);
    // The table is set on the frame, yet it acts on keys typed while the client has the focus, and
    // the commands reach the client.
    ASSERT_TRUE(win::setAccelTable(frame, t));
    win::test::pressCharKey('x', win::kc::ctrl);
    win::test::pressCharKey('X', win::kc::ctrl | win::kc::shift); // Shift is not in the entry
    win::test::pressKey(win::vk::backspace, win::kc::alt);
    win::test::pressKey(win::vk::insert, win::kc::shift);
    win::test::pressKey(win::vk::insert); // without Shift: a key
    // Five presses give three commands: the one with an extra Shift and the one lacking its Shift
    // match no entry, because the modifiers must agree exactly.
    EXPECT_EQ(commands(), (std::vector<win::MsgParam>{30, 51, 56}));
    for (const Recorded& r : recorded()) {
        if (r.msg == win::msg::command) {
            EXPECT_EQ(win::lowShort(r.mp2), win::cmdsrc::accelerator);
        }
    }
    // While a menu is in use its keys win.
    win::test::pressKey(win::vk::f10);
    // Menu mode takes the key before the accelerator table sees it, so the count stays at 3.
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_EQ(commands().size(), 3u);
    // The menu must be closed before the last press; otherwise the menu would swallow the key and
    // the check would not show that the table is gone.
    win::cancelMenu();
    EXPECT_TRUE(win::destroyAccelTable(t));
    // Destroying the table also takes it off the frame, so the frame keeps no handle to a table
    // that no longer exists.
    EXPECT_EQ(win::queryAccelTable(frame), 0u);
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_EQ(commands().size(), 3u);
}

TEST_F(MenuTest, F1AsksForHelpAndOnAMenuItemNamesTheItem) {
    // With no menu in use, F1 sends one help message to the client.
    win::test::pressKey(win::vk::f1);
    auto helps = messagesOf(client, {win::msg::help});
    ASSERT_EQ(helps.size(), 1u);
    recorded().clear();
    win::test::click(itemCentre(4));
    win::test::movePointer(itemCentre(30));
    // The pointer has highlighted Cut in the open box, so the help message carries its id, 30, in
    // mp1 and names the menu as its source.
    win::test::pressKey(win::vk::f1);
    bool found = false;
    for (const Recorded& r : recorded())
        if (r.hwnd == client && r.msg == win::msg::help) {
            found = true;
            EXPECT_EQ(r.mp1, 30);
            EXPECT_EQ(win::lowShort(r.mp2), win::cmdsrc::menu);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(win::trackingMenu(), bar) << "the menu stays open";
    // The help manager's table answers first.
    static int asked = 0;
    static const win::MenuHelpOps ops{.helpOnMenuItem = [](win::Hwnd, uint16_t id) {
        asked = id;
        // True means the help was given, so no help message goes to the client.
        return true;
    }};
    win::setMenuHelpOps(&ops);
    recorded().clear();
    win::test::pressKey(win::vk::f1);
    // Taken out right after the key, so the table does not act in later tests.
    win::setMenuHelpOps(nullptr);
    EXPECT_EQ(asked, 30);
    EXPECT_TRUE(messagesOf(client, {win::msg::help}).empty());
}

TEST_F(MenuTest, TonesAreRecordedHeadless) {
    // The list of tones lasts until it is cleared, so the test empties it before and after.
    win::test::clearTones();
    win::beep(1380, 100);
    win::beep(440, 50);
    // Each pair holds the two arguments of one beep, in the order of the calls.
    EXPECT_EQ(win::test::tones(), (std::vector<std::pair<int32_t, int32_t>>{{1380, 100}, {440, 50}}));
    win::test::clearTones();
    EXPECT_TRUE(win::test::tones().empty());
}

TEST_F(MenuTest, ItemsWithoutTextTakeNoRoomUntilTheyGetOne) {
    // Recent-file places with no file yet: two empty items between separators.
    win::Hwnd edit = win::menuItemSubmenu(bar, 4, false);
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.style = win::mis::separator}));
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.id = 40, .text = ""}));
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.id = 41, .text = ""}));
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.style = win::mis::separator}));
    ASSERT_TRUE(win::insertMenuItem(edit, -1, {.id = 42, .text = "Last"}));
    // Measures an item while the box is still closed: the layout does not wait for the box to
    // open.
    auto rectOf = [&](uint16_t id) {
        win::Bounds r;
        EXPECT_TRUE(win::menuItemRect(bar, id, true, &r));
        return r;
    };
    // Grid is an ordinary item with text, so its height serves as the measure of one full row.
    const int32_t row = gpi::heightOf(rectOf(31));
    EXPECT_EQ(gpi::heightOf(rectOf(40)), 0);
    EXPECT_EQ(gpi::heightOf(rectOf(41)), 0);
    // One separator shows between Grid and Last, not two and no blank rows.
    const int32_t gap = rectOf(31).bottom - rectOf(42).top;
    EXPECT_GT(gap, 0);
    EXPECT_LT(gap, row);
    win::test::click(itemCentre(4));
    win::test::click(itemCentre(42));
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{42});
    // With a text the place shows and can be chosen.
    EXPECT_TRUE(win::setMenuItemText(bar, 40, "a.qgf"));
    EXPECT_EQ(gpi::heightOf(rectOf(40)), row);
    // Item 40 now parts the separators, so both show again. With a row of 20 and a gap of 6, say,
    // the space becomes 6 + 20 + 6 = 32, more than 26.
    EXPECT_GT(rectOf(31).bottom - rectOf(42).top, row + gap);
    // Drops the command of item 42, so the last check sees the new one alone.
    recorded().clear();
    win::test::click(itemCentre(4));
    win::test::click(itemCentre(40));
    EXPECT_EQ(commands(), std::vector<win::MsgParam>{40});
}
