// Help: the shipped help file, the help window showing panels by id, F1 in
// windows, on menu items and in forms, the window menu's help items, and a
// program without its help file.
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "framework/windows/form.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/menus.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/windowlist.h"
#include "platform/help/help.h"
#include "platform/help/helpfile.h"
#include "platform/win/input.h"
#include "platform/win/menu.h"
#include "platform/win/queue.h"
#include "platform/win/messages.h"
#include "tests/framework/testlibrary.h"

namespace {

constexpr const char* kHelpFile = QAVO_BINARY_DIR "/shell/ZOZORO2.HLP";

// Asks the help instance anew and returns a copy. A view kept in a variable does not change when
// another panel is shown, so the tests call this again after each step.
help::HelpView shownHelp() { return help::queryHelpView(getHelpInstance()); }

// A window handler that shows its panel on message 11, as the program's do.
int32_t helpfulHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    // Showing the panel does not end the handling: message 11 still falls through to
    // recordingHandler, so a test can count it in the log. The two command messages return early
    // instead, which keeps them out of the log and independent of answers().
    if (msg == qplmsg::help) showHelpPanel(w->helpPanel);
    if (msg == qplmsg::commandState) return 1;
    if (msg == qplmsg::command) return 1;
    return recordingHandler(w, msg, mp1, mp2);
}

// Only command 54 gets a panel of its own; any other id gives 10001, so a wrong menu item shows up
// as the wrong panel.
int16_t panelOfCommand(int16_t id) { return id == 54 ? 21002 : 10001; }

std::string readTestForms() {
    std::ifstream in(QAVO_FIXTURES "/../../resources/testforms/forms.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpTest : public WindowLibTest {
protected:
    // The base class goes first because initHelp takes the main window it creates. TearDown runs
    // the other way round, ending help while that window and the library still exist.
    void SetUp() override {
        WindowLibTest::SetUp();
        ASSERT_EQ(initHelp(main, "Qavo Help", kHelpFile), 1);
    }
    void TearDown() override {
        termHelp(main);
        WindowLibTest::TearDown();
    }
    QplWindow* openHelpful(const char* title, Rect client) {
        QplWindow* w =
            createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, title, helpfulHandler, nullptr, 0);
        showWindow(w, &client);
        win::test::processPending();
        return w;
    }
};

} // namespace

TEST(HelpFile, TheShippedFileHoldsThePanelsTheProgramNames) {
    help::HelpFile file;
    std::string error;
    ASSERT_TRUE(help::readHelpFile(kHelpFile, file, &error)) << error;
    // The chart settings pages of bubble, star, range, rose and area charts
    // among them.
    for (int32_t id :
         {10001, 0x53FD, 0x5401, 0x5402, 0x520A, 0x521B, 0x5BD4, 0x5BD5, 0x528A, 26032, 26121, 26125, 26128, 26095}) {
        const help::HelpPanel* p = help::findHelpPanel(file, id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_FALSE(p->title.empty()) << id;
        EXPECT_FALSE(p->paragraphs.empty()) << id;
    }
    EXPECT_FALSE(file.index.empty());
    // Starts at 1 to compare each entry with the one before it. Equal neighbours pass, so a
    // keyword may occur more than once.
    for (size_t i = 1; i < file.index.size(); ++i) EXPECT_LE(file.index[i - 1].keyword, file.index[i].keyword);
}

TEST(HelpFile, ParsingFindsMistakes) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The first case links forward to panel 2 before it is defined, so a link can only be judged
    // once the whole text is read. The failing ones are text outside a panel, a number used twice,
    // a link to a panel that is not there, a number that does not parse and a character the code
    // page lacks.
    const Case cases[] = {
        {"panel 1 One\nText\nsee 2\npanel 2 Two\nMore\n", true},
        {"Text before any panel\n", false},
        {"panel 1 One\npanel 1 Again\n", false},
        {"panel 1 One\nsee 7\n", false},
        {"panel x Bad number\n", false},
        {"panel 0x10 Hex\nindex Sixteen\n", true},
        {"panel 1 Ma\xC3\x9F\n", true},
        {"panel 1 \xE2\x82\xAC\n", false}, // the euro sign is not in code page 850
    };
    for (const Case& c : cases) {
        help::HelpFile f;
        std::string error;
        EXPECT_EQ(help::parseHelpText(c.text, f, &error), c.ok) << c.text << ": " << error;
    }
    help::HelpFile f;
    // A single line break joins lines with a space and an empty line starts a new paragraph, so
    // the four lines of text make two paragraphs.
    ASSERT_TRUE(help::parseHelpText("panel 3 T\nfirst line\nsecond line\n\nnext paragraph\n", f, nullptr));
    ASSERT_EQ(f.panels[0].paragraphs.size(), 2u);
    EXPECT_EQ(f.panels[0].paragraphs[0], "first line second line");
    // The same file object is parsed into again. Finding the new title at panels[0] also shows
    // that parsing replaces the earlier content instead of adding to it. The two UTF-8 bytes C3 9F
    // become the one byte E1.
    ASSERT_TRUE(help::parseHelpText("panel 3 Ma\xC3\x9F\n", f, nullptr));
    EXPECT_EQ(f.panels[0].title, "Ma\xE1") << "code page 850";
}

TEST_F(WindowLibTest, WithoutItsHelpFileTheProgramRunsWithoutHelp) {
    // A failed start returns 0 and leaves the library usable. The three show calls below, and
    // termHelp at the end, must then simply return.
    EXPECT_EQ(initHelp(main, "Qavo Help", "/nonexistent/ZOZORO2.HLP"), 0);
    EXPECT_EQ(hasHelp(), 0);
    showHelpPanel(10001);
    showHelpContents();
    showHelpIndex();
    QplWindow* w = openDocument("/data/a.qgf", {40, 40, 200, 150});
    win::test::pressKey(win::vk::f1);
    EXPECT_EQ(received(w, qplmsg::help).size(), 1u) << "the window still hears the help key";
    termHelp(main);
}

TEST_F(HelpTest, F1ShowsTheWindowsPanel) {
    QplWindow* w = openHelpful("/data/a.qgf", {40, 40, 300, 200});
    // The handler reads helpPanel when the help message arrives, so setting it after the window is
    // created is early enough.
    w->helpPanel = 0x520A;
    win::test::pressKey(win::vk::f1);
    help::HelpView v = shownHelp();
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.page, help::HelpPage::panel);
    EXPECT_EQ(v.panel, 0x520A);
    EXPECT_EQ(v.activeWindow, w->frameHwnd) << "the window told the help instance it is active";
    // The help window shows the panel's title and text.
    auto lines = help::helpWindowLines(getHelpInstance());
    // An assertion that stops the test, since lines[0] is read next.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Selecting a file");
    // An unknown panel says so.
    showHelpPanel(999);
    EXPECT_EQ(shownHelp().page, help::HelpPage::missing);
}

TEST_F(HelpTest, TheHelpWindowShowsPanelsContentsAndIndexAndFollowsLinks) {
    showHelpPanel(10001);
    help::HelpView v = shownHelp();
    ASSERT_TRUE(v.visible);
    // Enter follows the first link of 10001 (to 21002).
    win::test::pressKey(win::vk::enter);
    EXPECT_EQ(shownHelp().panel, 21002);
    showHelpContents();
    EXPECT_EQ(shownHelp().page, help::HelpPage::contents);
    showHelpIndex();
    EXPECT_EQ(shownHelp().page, help::HelpPage::index);
    // Esc hides the window.
    win::test::pressKey(win::vk::esc);
    EXPECT_FALSE(shownHelp().visible);
}

TEST_F(HelpTest, F1OnAMenuItemShowsThePanelOfItsCommand) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    QplWindow* w =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "/data/a.qgf", helpfulHandler, nullptr, 0);
    // The menu's resources come from the library opened above, which therefore stays open until
    // the end of the test.
    ASSERT_EQ(loadWindowMenu(w, "SG", 0, 41), 1);
    Rect client{40, 40, 600, 300};
    showWindow(w, &client);
    ASSERT_EQ(showWindowMenu(w, 1), 1);
    w->menuHelpCallback = panelOfCommand;
    // Differs from the 21002 that the call-back gives for command 54, so the panel shown tells
    // which of the two sources was used.
    w->helpPanel = 0x5401;
    win::test::processPending();
    // F10, Right to Edit, Down to Cut's box... Cut is Edit's fourth line.
    win::test::pressKey(win::vk::f10);
    win::test::pressKey(win::vk::right);
    win::test::pressKey(win::vk::down);
    for (int i = 0; i < 2; ++i) win::test::pressKey(win::vk::down);
    // Checks that the keys really reached command 54 before F1 is pressed; otherwise a changed
    // menu would look like a fault in help.
    ASSERT_EQ(win::menuItemIdAt(win::openMenuWindow(), win::highlightedMenuItem(win::openMenuWindow())), 54);
    win::test::pressKey(win::vk::f1);
    EXPECT_EQ(shownHelp().page, help::HelpPage::panel);
    EXPECT_EQ(shownHelp().panel, 21002);
    // Without a menu-help call-back the help manager shows its contents.
    w->menuHelpCallback = nullptr;
    // The menu is still open on the same item, so only the missing call-back can account for the
    // different page.
    win::test::pressKey(win::vk::f1);
    EXPECT_EQ(shownHelp().page, help::HelpPage::contents);
    EXPECT_TRUE(received(w, qplmsg::help).empty()) << "the window's own help is not asked";
    win::cancelMenu();
    // The window menu's help items: this window, the index, the contents.
    int16_t base = w->windowMenuBase;
    win::test::pressKey(win::vk::f10);
    win::cancelMenu();
    // The menu's command ids are offsets from the window's own base. The command is sent, not
    // posted, so its effect can be checked on the next line.
    win::sendMessage(w->frameHwnd, win::msg::command, base + winmenu::helpIndex, 0);
    EXPECT_EQ(shownHelp().page, help::HelpPage::index);
    win::sendMessage(w->frameHwnd, win::msg::command, base + winmenu::helpContents, 0);
    EXPECT_EQ(shownHelp().page, help::HelpPage::contents);
    win::sendMessage(w->frameHwnd, win::msg::command, base + winmenu::windowHelp, 0);
    // This item leads to the window's own helpPanel, set to 0x5401 above, and not to the
    // call-back's panel.
    EXPECT_EQ(shownHelp().panel, 0x5401);
    closeResLib();
}

TEST_F(HelpTest, AFormShowsItsPanelOrItsNotebookPagesPanel) {
    TestLibrary lib(readTestForms());
    ASSERT_EQ(lib.opened, 1);
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTFORM", 0, nullptr, formflag::titled), 1);
    form.helpId = 0x5BD4;
    // The keys are queued beforehand because runForm returns only when the form has ended. They
    // are taken in order, so the first Esc goes to the help window and only the second reaches the
    // form.
    win::test::queueKey(win::vk::f1);
    win::test::queueKey(win::vk::esc); // hides the help window
    win::test::queueKey(win::vk::esc); // ends the form
    runForm(&form, 0);
    // The help window is hidden by now, but its view still reports the last panel shown.
    EXPECT_EQ(shownHelp().panel, 0x5BD4);
    EXPECT_EQ(shownHelp().activeWindow, form.frame);
    closeForm(&form);

    // The notebook's current page gives its panel (the run ends the pages).
    for (int16_t turnTo : {0, 1}) {
        // New forms for each round, since the run before has ended the pages of the old ones.
        QplForm book{}, page1{}, page2{};
        ASSERT_EQ(openForm(&book, "TESTBOOK", 0, nullptr, formflag::titled), 1);
        ASSERT_EQ(addNotebookPage(&book, 2, 0, &page1, "TESTPAGE", 0, nullptr), 1);
        ASSERT_EQ(addNotebookPage(&book, 2, 0, &page2, "TESTPAGE", 1, nullptr), 1);
        page1.helpId = 0x5BD5;
        page2.helpId = 0x528A;
        // Turned before the run, so F1 meets the chosen page: turnTo 0 is page1 with 0x5BD5, 1 is
        // page2 with 0x528A.
        turnNotebookPage(&book, 2, turnTo);
        win::test::queueKey(win::vk::f1);
        win::test::queueKey(win::vk::esc);
        win::test::queueKey(win::vk::esc);
        runForm(&book, 0);
        EXPECT_EQ(shownHelp().panel, turnTo ? 0x528A : 0x5BD5);
        closeForm(&page1);
        closeForm(&page2);
        closeForm(&book);
    }
}

TEST(LibraryHelp, TheEightPanelsAreStored) {
    // The eight values all differ, so an id stored in the wrong place would be noticed. The checks
    // take the first, fifth and eighth; index 8 lies just past the last and gives 0.
    setLibraryHelpIds(0x53FD, 0x5401, 0x5402, 0x520A, 0x521B, 0x5BD4, 0x5BD5, 0x528A);
    EXPECT_EQ(getLibraryHelpId(libhelp::kTextFormat), 0x53FD);
    EXPECT_EQ(getLibraryHelpId(libhelp::kJobWindow), 0x521B);
    EXPECT_EQ(getLibraryHelpId(libhelp::kPasteFormat), 0x528A);
    EXPECT_EQ(getLibraryHelpId(8), 0);
}
