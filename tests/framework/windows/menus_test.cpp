// Menus built from menu trees: the mask test, item texts and shortcuts, the
// template, command list and accelerators of a window, the undo item, clicks
// and accelerators reaching the handler, command states, the shipped "SG"
// tree, the window menu and the recent files, and context menus.
#include <cstring>
#include <map>

#include "fixture.h"
#include "framework/base/alert.h"
#include "framework/windows/menus.h"
#include "framework/windows/messagebox.h"
#include "framework/windows/undolist.h"
#include "framework/windows/windowlist.h"
#include "platform/win/input.h"
#include "platform/win/menu.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "tests/framework/testlibrary.h"
#include "tests/support/messagebox_double.h"

namespace {

// A small menu tree: titles of every kind of window, a last box with the
// window menu block (40 to 48) and eight masked items, and a tree whose last
// title has no box.
const char* kTestMenus = R"(strings 0x07B4
0x0008 "3@The menu in the resource library is inconsistent.@OK@0@"
0x000A "Ctrl"
0x000B "Alt"
0x000C "Shift"
0x000D "Backspace"
0x000E "Del"
strings 0x0A02
0x0001 "Typing"
0x0002 "Deleting"
resource TSTMENU
tree
item at=0 kind=0 sub=20
  item at=1 kind=0 sub=20
    item at=2 kind=0 sub=20
      item at=3 kind=0 sub=32 text="Desk"
      item at=4 kind=0 sub=32 text=" [File "
      item at=5 kind=1 sub=32 text=" [Graph "
      item at=6 kind=2 sub=32 text=" [Table "
      item at=7 kind=16 sub=32 text=" Other "
      item at=8 kind=0 sub=32 text=" [Window "
  item at=9 kind=0 sub=20
    item at=10 kind=0 sub=20
      item at=11 kind=0 sub=28 text=" "
    item at=12 kind=0 sub=20
      item at=13 kind=0 sub=28 text="  Cu[t    ^X  "
      item at=14 kind=0 sub=28 text="  Copy   ~C"
      item at=15 kind=0 sub=28 text="---------"
      item at=16 kind=0 sub=28 text="  [Undo ()  #UNDO"
      item at=17 kind=0 sub=28 text="  [Redo ()  #REDO"
      item at=18 kind=1 sub=28 text="  Graph only"
      item at=19 kind=2 sub=28 text="  Table only"
      item at=20 kind=16 sub=28 text="  Never"
      item at=21 kind=17 sub=28 text="  Graph, not 0x10 windows"
      item at=22 kind=32 sub=28 text="  Both"
    item at=23 kind=0 sub=20
      item at=24 kind=0 sub=28 text="  Zoom"
    item at=25 kind=0 sub=20
      item at=26 kind=0 sub=28 text="  Sort"
    item at=27 kind=0 sub=20
      item at=28 kind=0 sub=28 text="  Hidden"
    item at=29 kind=0 sub=20
      item at=40 kind=0 sub=28 text="  About"
      item at=41 kind=0 sub=28 text="-----"
      item at=42 kind=0 sub=28 text="  Help for this window"
      item at=43 kind=0 sub=28 text="  Help index"
      item at=44 kind=0 sub=28 text="  Help contents"
      item at=45 kind=0 sub=28 text="-----"
      item at=46 kind=0 sub=28 text="  Next window"
      item at=47 kind=0 sub=28 text="  Tile"
      item at=48 kind=0 sub=28 text="  Cascade"
      item at=49 kind=33 sub=28 text="  Masked 1"
      item at=50 kind=33 sub=28 text="  Masked 2"
      item at=51 kind=33 sub=28 text="  Masked 3"
      item at=52 kind=33 sub=28 text="  Masked 4"
      item at=53 kind=33 sub=28 text="  Masked 5"
      item at=54 kind=33 sub=28 text="  Masked 6"
      item at=55 kind=33 sub=28 text="  Masked 7"
      item at=56 kind=33 sub=28 text="  Masked 8"
      item at=30 kind=0 sub=28 text="  Spare"
      item at=31 kind=0 sub=28 text="  Spare"
      item at=32 kind=0 sub=28 text="  Spare"
      item at=33 kind=0 sub=28 text="  Spare"
      item at=34 kind=0 sub=28 text="  Spare"
      item at=35 kind=0 sub=28 text="  Spare"
      item at=36 kind=0 sub=28 text="  Spare"
      item at=37 kind=0 sub=28 text="  Spare"
      item at=38 kind=0 sub=28 text="  Spare"
      item at=39 kind=0 sub=28 text="  Spare"
tree
item kind=0 sub=20
  item kind=0 sub=20
    item kind=0 sub=20
      item kind=0 sub=32 text="Desk"
      item kind=0 sub=32 text=" File "
      item kind=0 sub=32 text=" Boxless "
  item kind=0 sub=20
    item kind=0 sub=20
      item kind=0 sub=28 text=" "
    item kind=0 sub=20
      item kind=0 sub=28 text="  Open"
)";

// The masks are bit sets: 41 is 32+8+1 and 46 is 32+8+4+2. Bits 8 and 32 are in both, so an item
// of kind 32 shows in either window, while kind 1 fits only the first mask and kinds 2 and 4 only
// the second.
constexpr int16_t kGraphMask = 41, kTableMask = 46;

// Copies the command ids out in the order the window holds them. The result is a snapshot: call it
// again after the menu is rebuilt or freed.
std::vector<int16_t> commandsOf(QplWindow* w) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < w->menuCommands.count; ++i)
        out.push_back(*static_cast<int16_t*>(getArrayItem(&w->menuCommands, i)));
    return out;
}

// Unpacks the window's accelerator block: two 16-bit words, the count and a zero, then entries 6
// bytes apart, so entry 2 starts at byte 4 + 12 = 16. A window without a block gives an empty
// list, and the header count must agree with accelCount.
std::vector<MenuAccel> accelsOf(QplWindow* w) {
    std::vector<MenuAccel> out;
    if (!w->accelerators) return out;
    auto* header = static_cast<int16_t*>(w->accelerators);
    EXPECT_EQ(header[0], w->accelCount);
    EXPECT_EQ(header[1], 0);
    for (int16_t i = 0; i < w->accelCount; ++i) {
        MenuAccel a;
        // Copied bytewise, so the entry's place in the raw block need not suit the alignment of
        // MenuAccel.
        std::memcpy(&a, static_cast<uint8_t*>(w->accelerators) + 4 + 6 * i, sizeof a);
        out.push_back(a);
    }
    return out;
}

// What the menu windows' handler hears, and the states it answers.
struct MenuProbe {
    std::vector<intptr_t> commands;
    // Keyed by command id. As the tests use them, bit 1 enables the item, 2 checks it, 4 takes the
    // check away and 8 hands the question to the main window; 0 disables.
    std::map<intptr_t, int32_t> states; // default 1: enabled
    int helps = 0;
};
// Global because the window handler is a plain function with no room for test data. SetUp replaces
// it, so nothing heard in one test is left for the next.
MenuProbe probe;

// Answers commands and state questions itself and passes the rest to recordingHandler. A command
// or state question therefore never appears in received() for such a window; look in the probe. A
// help message is counted and still passed on.
int32_t menuHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::command) {
        probe.commands.push_back(mp1);
        // 1 says that the command was taken.
        return 1;
    }
    if (msg == qplmsg::commandState) {
        auto it = probe.states.find(mp1);
        return it == probe.states.end() ? 1 : it->second;
    }
    if (msg == qplmsg::help) ++probe.helps;
    return recordingHandler(w, msg, mp1, mp2);
}

// Fixture for windows with real menus. Tests open them with openMenuWindow, steer the answers
// through probe and read the results back from the platform menu, so they check what the user
// would see and not just the fields of the window.
class MenuLibTest : public WindowLibTest {
protected:
    void SetUp() override {
        WindowLibTest::SetUp();
        probe = MenuProbe{};
    }
    void TearDown() override {
        // The list a test registers is a local of its body and has already been destroyed here, so
        // the pointer is dropped before the base teardown runs.
        setRecentFileList(nullptr);
        WindowLibTest::TearDown();
    }
    // Opens a document window and gives it the first tree of the resource, filtered by mask. The
    // menu is loaded before the window is shown and made visible after it; the pending messages
    // are then worked off, so the caller meets a settled window. Null means the window could not
    // be created; a menu that fails to load is only reported as a failed expectation.
    QplWindow* openMenuWindow(const char* title, Rect client, const char* resource, int16_t mask) {
        QplWindow* w = createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, title, menuHandler, nullptr, 0);
        if (!w) return nullptr;
        EXPECT_EQ(loadWindowMenu(w, resource, 0, mask), 1);
        showWindow(w, &client);
        EXPECT_EQ(showWindowMenu(w, 1), 1);
        win::test::processPending();
        return w;
    }
    // Gives the middle of an item in desktop coordinates, for clicking. The rectangle is relative
    // to the menu window that holds the item, which for an item in a box is not the menu bar, so
    // that holder is looked up for the conversion. Tests click the title first and ask for the
    // item's place afterwards, when its box is open.
    win::Point itemCentre(QplWindow* w, int16_t id) {
        win::Bounds r;
        EXPECT_TRUE(win::menuItemRect(w->hasMenu, static_cast<uint16_t>(id), true, &r));
        return win::test::toDesktop(win::menuHoldingItem(w->hasMenu, static_cast<uint16_t>(id)),
                                    {(r.left + r.right) / 2, (r.bottom + r.top) / 2});
    }
    static bool isEnabled(QplWindow* w, int16_t id) {
        // The platform keeps a "disabled" attribute, so enabled is its absence. The true argument
        // extends the search to the boxes below the bar.
        return !win::queryMenuItemAttr(w->hasMenu, static_cast<uint16_t>(id), true, win::mia::disabled);
    }
    static bool isChecked(QplWindow* w, int16_t id) {
        return win::queryMenuItemAttr(w->hasMenu, static_cast<uint16_t>(id), true, win::mia::checked);
    }
};

// A recent file list for setRecentFileList. The records point into the strings of paths, so
// neither paths nor its strings may change while the list is in use, and the object must outlive
// the calls that read the list.
struct RecentList {
    DynArray list{};
    std::vector<std::string> paths;
    explicit RecentList(std::vector<std::string> p) : paths(std::move(p)) {
        initArray(&list, sizeof(RecentFile));
        // The loop must go by reference: with a copy, the record would point at a string that ends
        // with the iteration.
        for (std::string& s : paths) {
            RecentFile r{s.data(), 0, 0};
            appendArrayItem(&list, &r);
        }
    }
    ~RecentList() { freeArray(&list); }
};

} // namespace

// Checks the mask test on its own, without a window or a resource.
TEST(MenuMask, KindAndMaskChooseTheItems) {
    struct Case {
        int16_t kind, mask, included;
    };
    // The expected values fit one rule: kind 0 or mask 0 includes the item, bit 0x10 set in both
    // excludes it, and otherwise one shared bit is enough. So 0x11 passes mask 41 through bit 1
    // but fails mask 0x11, and 0x21 passes 0x30 through bit 0x20.
    const Case cases[] = {
        {0, kGraphMask, 1},    {0x10, 0, 1},          {1, kGraphMask, 1},    {1, kTableMask, 0},
        {2, kGraphMask, 0},    {2, kTableMask, 1},    {8, kGraphMask, 1},    {8, kTableMask, 1},
        {0x10, kGraphMask, 0}, {0x10, kTableMask, 0}, {0x11, kGraphMask, 1}, {0x11, kTableMask, 0},
        {0x11, 0x11, 0},       {0x10, 0x30, 0},       {0x21, 0x30, 1},       {4, kTableMask, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(isMenuItemIncluded(c.kind, c.mask), c.included) << c.kind << " " << c.mask;
}

// Runs the parser over each form of shortcut and checks text, length, key and flags together,
// since the menu template and the accelerator table both depend on them.
TEST(MenuTexts, ShortcutsBecomeTextAndAccelerators) {
    TestLibrary lib(kTestMenus);
    ASSERT_EQ(lib.opened, 1);
    struct Case {
        const char* text;
        const char* out;
        uint8_t key;
        int16_t flags;
    };
    // The flags add up from 0x01 for a character key, 0x02 for a virtual key, 0x08 Shift, 0x10
    // Ctrl and 0x20 Alt: Ctrl+X is 0x11 and Alt+Shift+Backspace is 0x2A. Character keys are stored
    // in lower case although the text shows a capital. Key 0 with flags 0 means that the shortcut
    // is only shown. Each text that gets a tab has at least two spaces before its shortcut; "Fit
    // for F 10" has single ones and stays whole.
    const Case cases[] = {
        {"  Cut     ^X", "Cut\tCtrl+X", 'x', 0x11},
        {"  [Paste  ^V", "~Paste\tCtrl+V", 'v', 0x11},
        {"  Copy    ^Ins", "Copy\tCtrl+Ins", 26, 0x12},
        {"  Erase   ^Del", "Erase\tCtrl+Del", 27, 0x12},
        {"  Group   \x07G", "Group\tAlt+G", 'g', 0x21},
        {"  Paste   ~Ins", "Paste\tShift+Ins", 26, 0x0A},
        {"  Cut     ~Del", "Cut\tShift+Del", 27, 0x0A},
        {"  Select  ~A", "Select\tShift+A", 0, 0},
        {"  Close   #ESC", "Close\tEsc", 0, 0},
        {"  [Undo ()  #UNDO", "~Undo\tAlt+Backspace", 5, 0x22},
        {"  Redo ()  #REDO", "Redo\tAlt+Shift+Backspace", 5, 0x2A},
        {"  Delete  #DEL", "Delete\tDel", 27, 0x02},
        {"  Number  #42", "Number\t#42", 0, 0},
        {"  Close   F3", "Close\tF3", 0, 0},
        {"  Fit for F 10", "Fit for F 10", 0, 0},
        {"  Plain [item", "Plain ~item", 0, 0},
    };
    for (const Case& c : cases) {
        char out[128];
        // Key and flags start with values that no case expects, so the parser has to write the
        // zeros of a text without accelerator itself.
        uint8_t key = 0xFF;
        int16_t flags = -1;
        int16_t n = parseMenuItemText(nullptr, 10, c.text, out, &key, &flags);
        EXPECT_STREQ(out, c.out) << c.text;
        // The length counts the terminating zero: "Close", a tab and "F3" are 8 characters, so the
        // answer is 9.
        EXPECT_EQ(n, static_cast<int16_t>(std::strlen(c.out) + 1)) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
        // With null for all three outputs the parser only measures. Both ways must agree, or a
        // buffer sized by the first call would not fit the second.
        EXPECT_EQ(parseMenuItemText(nullptr, 10, c.text, nullptr, nullptr, nullptr), n) << "measured alike";
    }
    char title[32];
    // Titles have a copier of their own: outer blanks go, the bracket becomes the tilde, and the 6
    // is five characters plus the terminating zero.
    EXPECT_EQ(copyMenuTitleText("  [File  ", title), 6);
    EXPECT_STREQ(title, "~File");
}

// Builds the menus of two windows from one tree with different masks and compares titles,
// commands, special ids and accelerators.
TEST_F(MenuLibTest, MasksPickTheItemsOfEachKindOfWindow) {
    TestLibrary lib(kTestMenus);
    ASSERT_EQ(lib.opened, 1);
    QplWindow* graph = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "TSTMENU", kGraphMask);
    ASSERT_NE(graph, nullptr);
    // Titles from the second on; the Other title (kind 0x10) is in neither.
    std::vector<int16_t> titles;
    for (int32_t i = 0; i < win::menuItemCount(graph->hasMenu); ++i)
        titles.push_back(static_cast<int16_t>(win::menuItemIdAt(graph->hasMenu, i)));
    // The first title, item 3, is left out for every window. Of the rest, kind 0 fits always and
    // kind 1 shares bit 1 with 41, while kinds 2 and 16 share nothing with it.
    EXPECT_EQ(titles, (std::vector<int16_t>{4, 5, 8}));
    // The command list skips separators; the last box takes its first six masked items.
    std::vector<int16_t> expected{13, 14, 16, 17, 18, 21, 22, 24, 40, 42, 43, 44, 46, 47, 48, 49, 50, 51, 52, 53, 54};
    // Commands come in tree order, not by number: the spare items have lower ids but stand behind
    // the masked ones, so they close the list.
    for (int16_t spare = 30; spare <= 39; ++spare) expected.push_back(spare);
    // Boxes follow their titles. 24 is here because title 5 is, while 26 and 28 are missing
    // although their own kind is 0, because titles 6 and 7 were masked out.
    EXPECT_EQ(commandsOf(graph), expected);
    EXPECT_EQ(graph->windowSubmenuId, 8);
    // The first item of the last box; the window menu commands are counted from it.
    EXPECT_EQ(graph->windowMenuBase, 40);
    EXPECT_EQ(graph->recentMenuBase, 16) << "the undo item";
    EXPECT_EQ(graph->redoMenuId, 17);
    // Cut gets Ctrl+x; the '~' item only a shortcut text.
    EXPECT_EQ(win::queryMenuItemText(graph->hasMenu, 13), "Cu~t\tCtrl+X  ");
    EXPECT_EQ(win::queryMenuItemText(graph->hasMenu, 14), "Copy\tShift+C");
    auto accels = accelsOf(graph);
    // One from the ^X of item 13 and one each from #UNDO and #REDO. Shift+C of item 14 adds none.
    ASSERT_EQ(accels.size(), 3u);
    EXPECT_EQ(accels[0].flags, 0x11);
    EXPECT_EQ(accels[0].key, 'x');
    EXPECT_EQ(accels[0].command, 13);
    EXPECT_EQ(accels[1].command, 16);
    EXPECT_EQ(accels[2].command, 17);
    EXPECT_NE(graph->accelTable, 0u);

    // The first window stays open with its own menu, so the two builds must not disturb each
    // other.
    QplWindow* table = openMenuWindow("/data/b.qtf", {400, 40, 300, 200}, "TSTMENU", kTableMask);
    ASSERT_NE(table, nullptr);
    titles.clear();
    for (int32_t i = 0; i < win::menuItemCount(table->hasMenu); ++i)
        titles.push_back(static_cast<int16_t>(win::menuItemIdAt(table->hasMenu, i)));
    EXPECT_EQ(titles, (std::vector<int16_t>{4, 6, 8}));
    auto tableCommands = commandsOf(table);
    // A count of 1 also rules out an item entered twice. Item 19 shares bit 2 with mask 46; 18 and
    // 21 share nothing with it, and 26 comes in with title 6.
    EXPECT_EQ(std::count(tableCommands.begin(), tableCommands.end(), 19), 1);
    EXPECT_EQ(std::count(tableCommands.begin(), tableCommands.end(), 18), 0);
    EXPECT_EQ(std::count(tableCommands.begin(), tableCommands.end(), 21), 0);
    EXPECT_EQ(std::count(tableCommands.begin(), tableCommands.end(), 26), 1);
    freeWindowMenu(graph);
    // Read after the free, so the fields must have been reset and not merely had their contents
    // released.
    EXPECT_EQ(graph->accelCount, 0);
    EXPECT_EQ(graph->accelTable, 0u);
    EXPECT_EQ(graph->menuCommands.count, 0);
}

// Uses the second tree, which has three titles but only two boxes. The load must fail as a whole,
// with a message and without leaving half a menu in the window.
TEST_F(MenuLibTest, ATitleWithoutBoxFailsTheBuild) {
    TestLibrary lib(kTestMenus);
    installMessageRecorder();
    clearShownMessages();
    QplWindow* w = createWindow(nullptr, 0x1, qpltype::document, 7, "x", menuHandler, nullptr, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(loadWindowMenu(w, "TSTMENU", 1, kGraphMask), 0);
    // The id is the string table 0x07B4 in the upper half and the entry 0x0008 in the lower.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{0x07B40008u});
    EXPECT_EQ(w->menuTemplate, nullptr);
    EXPECT_EQ(w->accelCount, 0);
    // Fetched directly to try the building steps one by one; releaseResource below is the
    // counterpart.
    QplFormItem* tree = getResource("TSTMENU", 1);
    // Forgets the message of the failed load, so that the next one can only come from findMenuBox.
    clearShownMessages();
    EXPECT_EQ(findMenuBox(tree, 5), -1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{0x07B40008u});
    EXPECT_EQ(measureMenuTemplate(w, tree, kGraphMask), 0);
    releaseResource("TSTMENU");
    // A resource that does not exist fails with the same 0 as an inconsistent one.
    EXPECT_EQ(loadWindowMenu(w, "NOSUCH", 0, kGraphMask), 0);
}

// Follows the undo item from empty list to named step and back, first through updateWindowMenus
// and then by calling updateUndoMenuText directly.
TEST_F(MenuLibTest, TheUndoItemShowsTheLastActionBetweenItsParentheses) {
    TestLibrary lib(kTestMenus);
    QplWindow* w = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "TSTMENU", kGraphMask);
    ASSERT_NE(w, nullptr);
    // Two lists are set up, one under null and one for the window; both are freed at the end of
    // the test.
    initUndoList(nullptr);
    initUndoList(w);
    // With nothing to undo the items read plainly, without empty parentheses.
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 16), "~Undo\tAlt+Backspace");
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 17), "~Redo\tAlt+Shift+Backspace");
    // Only the addresses matter, as two distinct records for the entries; the test never reads the
    // values.
    static int records[2];
    ASSERT_EQ(pushUndoEntry(w, {&records[0], 0x0A020001}, 1), 1);
    updateWindowMenus(w);
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 16), "~Undo (Typing)\tAlt+Backspace");
    // The window remembers which name is shown. 0x0A020001 is entry 1 of string table 0x0A02,
    // "Typing".
    EXPECT_EQ(w->undoTextId, 0x0A020001);
    ASSERT_EQ(pushUndoEntry(w, {&records[1], 0x0A020002}, 1), 1);
    updateWindowMenus(w);
    // The newest entry names the step, and its name replaces the old one instead of being added to
    // it.
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 16), "~Undo (Deleting)\tAlt+Backspace");
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 17), "~Redo\tAlt+Shift+Backspace");
    // The name goes with its parentheses when the step is gone.
    EXPECT_EQ(updateUndoMenuText(w, nullptr, 0x0A020002, 16), 0);
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 16), "~Undo\tAlt+Backspace");
    UndoEntry e{nullptr, 0x0A020001};
    // The third argument is the id shown so far, 0 for none; the answer is the id shown now, for
    // the caller to pass next time.
    EXPECT_EQ(updateUndoMenuText(w, &e, 0, 16), 0x0A020001);
    EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 16), "~Undo (Typing)\tAlt+Backspace");
    // Here 0 means that nothing was done, whereas above, with a null entry, it went with a removed
    // name. The result alone does not tell the two apart.
    EXPECT_EQ(updateUndoMenuText(w, &e, 0x0A020001, 17), 0) << "the same id: nothing";
    clearUndoList(w);
    freeUndoList(w);
    freeUndoList(nullptr);
}

// Message one is the command message. The mouse and the keyboard must bring the same id to the
// handler.
TEST_F(MenuLibTest, AClickedItemAndItsAcceleratorBringMessageOne) {
    TestLibrary lib(kTestMenus);
    QplWindow* w = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "TSTMENU", kGraphMask);
    ASSERT_NE(w, nullptr);
    // Opens the box of title 4. This alone is no command, so the probe holds just the 13 of the
    // second click.
    win::test::click(itemCentre(w, 4));
    win::test::click(itemCentre(w, 13));
    EXPECT_EQ(probe.commands, std::vector<intptr_t>{13});
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_EQ(probe.commands, (std::vector<intptr_t>{13, 13}));
    // A command the handler does not take reaches the main window.
    clearReceived();
    win::test::click(itemCentre(w, 4));
    win::test::click(itemCentre(w, 22));
    EXPECT_EQ(probe.commands.back(), 22);
}

// Sets an answer for each state bit and checks its effect on the item, then on the click and on
// the accelerator.
TEST_F(MenuLibTest, CommandStatesDisableAndCheckItems) {
    TestLibrary lib(kTestMenus);
    QplWindow* w = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "TSTMENU", kGraphMask);
    ASSERT_NE(w, nullptr);
    probe.states = {{13, 0}, {14, 1 | 2}, {18, 1 | 4}, {22, 8}};
    answers().commandState = 0; // the main window disables what it is asked about
    // The check is set by hand first; otherwise the unchecked item 18 below would prove nothing
    // about bit 4.
    win::setMenuItemAttr(w->hasMenu, 18, true, win::mia::checked, win::mia::checked);
    updateWindowMenus(w);
    EXPECT_FALSE(isEnabled(w, 13));
    EXPECT_TRUE(isEnabled(w, 14));
    EXPECT_TRUE(isChecked(w, 14));
    EXPECT_FALSE(isChecked(w, 18));
    EXPECT_FALSE(isEnabled(w, 22)) << "bit 8 asks the main window";
    // Neither a click nor the accelerator runs a disabled command.
    win::test::click(itemCentre(w, 4));
    win::test::click(itemCentre(w, 13));
    // The click on a disabled item chooses nothing, so the menu is put away before the key is
    // tried on its own.
    win::cancelMenu();
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_TRUE(probe.commands.empty());
    probe.states[13] = 1;
    // The new answer is fetched by this refresh; after it the same key runs the command.
    updateWindowMenus(w);
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_EQ(probe.commands, std::vector<intptr_t>{13});
}

// Uses the resource library of the build instead of the test tree, so a change to the shipped menu
// that drops or moves a command shows up here.
TEST_F(MenuLibTest, TheShippedTreeGivesGraphAndTableWindowsTheirCommands) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    RecentList recent({"/a.qgf", "/b.qgf", "/c.qtf", "/d.qgf", "/e.qgf"});
    // Registered before the windows open, so the list is there when their menus are built.
    setRecentFileList(&recent.list);
    QplWindow* graph = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "SG", kGraphMask);
    QplWindow* table = openMenuWindow("/data/b.qtf", {400, 40, 300, 200}, "SG", kTableMask);
    ASSERT_TRUE(graph && table);
    auto has = [](QplWindow* w, int16_t id) {
        auto c = commandsOf(w);
        return std::find(c.begin(), c.end(), id) != c.end();
    };
    // Commands the graph and table windows name.
    for (int16_t id : {23, 24, 26, 27, 28, 43, 47, 49, 51, 52, 54, 55, 56, 58, 64, 139, 151, 168, 169, 170}) {
        EXPECT_TRUE(has(graph, id)) << id;
        EXPECT_TRUE(has(table, id)) << id;
    }
    for (int16_t id : {29, 60, 87, 90, 96, 97, 98, 104, 109, 124, 137, 153, 165}) {
        EXPECT_TRUE(has(graph, id)) << id;
        EXPECT_FALSE(has(table, id)) << id;
    }
    for (int16_t id : {67, 68, 69, 71, 72, 74, 76, 77, 78, 80, 81, 83, 84, 85, 166}) {
        EXPECT_TRUE(has(table, id)) << id;
        EXPECT_FALSE(has(graph, id)) << id;
    }
    for (QplWindow* w : {graph, table}) {
        EXPECT_EQ(w->windowMenuBase, 180);
        EXPECT_EQ(w->recentMenuBase, 51);
        EXPECT_EQ(w->redoMenuId, 52);
        // The recent-file items show the newest file first.
        EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 43), "/e.qgf");
        EXPECT_EQ(win::queryMenuItemText(w->hasMenu, 47), "/a.qgf");
    }
    EXPECT_EQ(win::queryMenuItemText(graph->hasMenu, 54), "Cu~t\tCtrl+X");
    // Ctrl+x runs Cut in both windows.
    win::setActiveWindow(table->frameHwnd);
    // Both windows hold this accelerator but the key goes to the active one, so exactly one 54
    // arrives.
    win::test::pressCharKey('x', win::kc::ctrl);
    EXPECT_EQ(probe.commands, std::vector<intptr_t>{54});
    closeResLib();
}

// Opens three windows, activates one through the menu and destroys another, checking the list of
// windows after each step. The recent file items are checked along the way.
TEST_F(MenuLibTest, TheWindowMenuListsTheDocumentWindows) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    std::string longPath = "/home/someone/projects/2026/measurements/series/a-quite-long-name-of-result12.qgf";
    RecentList recent({longPath, "/b.qgf", "/c.qtf", "/d.qgf", "/e.qgf"});
    setRecentFileList(&recent.list);
    QplWindow* a = openMenuWindow("/data/a.qgf", {40, 40, 300, 200}, "SG", kGraphMask);
    ASSERT_NE(a, nullptr);
    // Entries for the windows start at base + 10; the fixed commands lie below that.
    int16_t base = a->windowMenuBase;
    // One window: next, tile and cascade are disabled.
    EXPECT_FALSE(isEnabled(a, static_cast<int16_t>(base + winmenu::next)));
    EXPECT_FALSE(isEnabled(a, static_cast<int16_t>(base + winmenu::tile)));
    EXPECT_FALSE(isEnabled(a, static_cast<int16_t>(base + winmenu::cascade)));
    EXPECT_EQ(win::queryMenuItemText(a->hasMenu, static_cast<int16_t>(base + 10)), "a.qgf");
    // The file name has 34 characters with its extension. The menu shows the first 25, a to y, and
    // three dots.
    std::string thirty = "/data/abcdefghijklmnopqrstuvwxyz1234.qtf";
    QplWindow* b = openMenuWindow(thirty.c_str(), {400, 40, 300, 200}, "SG", kTableMask);
    QplWindow* c = openMenuWindow("/data/c.qgf", {200, 300, 300, 200}, "SG", kGraphMask);
    ASSERT_TRUE(b && c);
    win::test::processPending();
    // Every window carries the whole list, itself included, in the order of opening.
    for (QplWindow* w : {a, b, c}) {
        EXPECT_EQ(win::queryMenuItemText(w->hasMenu, static_cast<int16_t>(base + 10)), "a.qgf");
        EXPECT_EQ(win::queryMenuItemText(w->hasMenu, static_cast<int16_t>(base + 11)), "abcdefghijklmnopqrstuvwxy...");
        EXPECT_EQ(win::queryMenuItemText(w->hasMenu, static_cast<int16_t>(base + 12)), "c.qgf");
        EXPECT_TRUE(win::isMenuItem(w->hasMenu, static_cast<uint16_t>(base + winmenu::separator), true));
        // Three windows take the ids base + 10 to base + 12, so the next one must not exist.
        EXPECT_FALSE(win::isMenuItem(w->hasMenu, static_cast<uint16_t>(base + 13), true));
        // A recent file of more than 45 characters is shortened.
        std::string shown = win::queryMenuItemText(w->hasMenu, 47);
        EXPECT_LE(shown.size(), 45u) << shown;
        EXPECT_EQ(shown.substr(0, 4), "/...");
    }
    // The active one is checked; next, tile and cascade are enabled now.
    updateWindowMenus(c);
    // c was opened last and is therefore the active window.
    EXPECT_TRUE(isChecked(c, static_cast<int16_t>(base + 12)));
    EXPECT_FALSE(isChecked(c, static_cast<int16_t>(base + 10)));
    EXPECT_TRUE(isEnabled(c, static_cast<int16_t>(base + winmenu::tile)));
    // Choosing an entry raises its window.
    win::test::click(itemCentre(c, 11));
    // The place is worked out only now, with the box of title 11 open from the click before.
    win::test::click(itemCentre(c, static_cast<int16_t>(base + 10)));
    EXPECT_EQ(win::queryActiveWindow(), a->frameHwnd);
    // A window that goes leaves every list.
    destroyWindow(b);
    win::test::processPending();
    // The entries close up: c moves from base + 12 to base + 11. An entry's id is a position in
    // the list and not tied to a window, so it must not be kept across a change.
    EXPECT_EQ(win::queryMenuItemText(a->hasMenu, static_cast<int16_t>(base + 11)), "c.qgf");
    EXPECT_FALSE(win::isMenuItem(a->hasMenu, static_cast<uint16_t>(base + 12), true));
    closeResLib();
}

// Runs a context menu with scripted input. The input is queued before each runPopupMenu, because
// that call returns only when the menu has ended, with the chosen id or -1 for no choice.
TEST_F(MenuLibTest, ContextMenusReturnTheChosenCommand) {
    PopupMenu* popup = createPopupMenu();
    ASSERT_NE(popup, nullptr);
    // The second argument names the submenu to add to, 0 for the top level. In the last one bit 1
    // enables, 2 checks and 4 makes the item a submenu, unlike the command states, where 4 removes
    // a check.
    ASSERT_EQ(addPopupMenuItem(popup, 0, "Cut", 1, 1), 1);
    ASSERT_EQ(addPopupMenuItem(popup, 0, "Copy", 2, 1 | 2), 1);
    ASSERT_EQ(addPopupMenuItem(popup, 0, "Paste", 3, 0), 1); // disabled
    ASSERT_EQ(addPopupMenuItem(popup, 0, "-", 9, 1), 1);
    // The submenu must exist before items can go into it: 21 and 22 name 20 as their parent.
    ASSERT_EQ(addPopupMenuItem(popup, 0, "Role", 20, 1 | 4), 1);
    ASSERT_EQ(addPopupMenuItem(popup, 20, "X", 21, 1), 1);
    ASSERT_EQ(addPopupMenuItem(popup, 20, "Y", 22, 1 | 2), 1);
    EXPECT_EQ(addPopupMenuItem(popup, 99, "Lost", 23, 1), 0) << "no such submenu";
    EXPECT_EQ(win::queryMenuItemAttr(popup->menu, 2, true, win::mia::checked), win::mia::checked);
    // Esc gives -1.
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(runPopupMenu(popup, 100, 100), -1);
    // Down, Down, Enter: Copy.
    win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    // Nothing is selected at first: one Down reaches Cut, the second Copy.
    EXPECT_EQ(runPopupMenu(popup, 100, 100), 2);
    // The disabled item cannot be chosen: Enter on it does nothing, Esc ends.
    for (int i = 0; i < 3; ++i) win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    win::test::queueKey(win::vk::esc);
    // Enter on the disabled item leaves the menu open, which is why the script needs Esc to end
    // the call.
    EXPECT_EQ(runPopupMenu(popup, 100, 100), -1);
    // The submenu opens and its item is chosen.
    win::test::queueKey(win::vk::up);
    win::test::queueKey(win::vk::right);
    win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    // Up from no selection wraps to the last item, Role. Right opens its submenu on X, and Down
    // moves to Y, which is 22.
    EXPECT_EQ(runPopupMenu(popup, 100, 100), 22);
    // A preselected item opens under the pointer, and a click chooses it.
    popup->preselected = 3;
    int16_t px = 300, py = 250; // y from the top
    int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    // runPopupMenu takes y from the top while the desktop counts from the bottom: on a screen 600
    // high, 250 becomes 350.
    win::Point pointer{px, screenH - py};
    win::test::queueClick(pointer);
    // The click falls on the disabled item: no choice; Esc ends.
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(runPopupMenu(popup, px, py), -1);
    win::Bounds r;
    ASSERT_TRUE(win::menuItemRect(popup->menu, 3, false, &r));
    // The lower left corner, since y grows upwards. The pointer must lie within the item's width
    // and height from there, which shows that item 3 opened under it.
    win::Point corner = win::test::toDesktop(popup->menu, {r.left, r.bottom});
    EXPECT_LE(corner.x, pointer.x);
    EXPECT_GT(corner.x + gpi::widthOf(r), pointer.x);
    EXPECT_LE(corner.y, pointer.y);
    EXPECT_GT(corner.y + gpi::heightOf(r), pointer.y);
    popup->preselected = 1;
    win::test::queueClick(pointer);
    EXPECT_EQ(runPopupMenu(popup, px, py), 1);
    // The main window's other commands are untouched meanwhile; without a
    // script (headless) the menu answers -1 at once.
    EXPECT_EQ(runPopupMenu(popup, px, py), -1);
    destroyPopupMenu(popup);
    // The choice comes back only as the return value; no command message is sent to the main
    // window for it.
    EXPECT_TRUE(received(main, qplmsg::command).empty());
}
