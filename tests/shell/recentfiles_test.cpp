// The recent-file list: its rules for adding, trimming and marking entries,
// the sample entries of a first start, and the File menu items of the open
// graph windows that it drives.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "framework/windows/windowstate.h"
#include "graph/editor/graphwindow.h"
#include "platform/win/menu.h"
#include "platform/win/test.h"
#include "shell/recentfilecommands.h"
#include "shell/recentfiles.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/emptygraph.h"

namespace fs = std::filesystem;

namespace {

// A plain copy of one list entry. The defaulted comparison covers path and flags, so a test can
// compare a whole list, order and marks included, in one expectation.
struct Entry {
    std::string path;
    int16_t flags;
    bool operator==(const Entry&) const = default;
};
// Lets a failed comparison print entries readably: a marked /b.qgf appears as /b.qgf|1.
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.path << "|" << e.flags; }

// Copies the global list from index 0, its oldest entry, to the newest. A null path is read as an
// empty string, so both forms of an empty entry compare equal.
std::vector<Entry> listed() {
    std::vector<Entry> out;
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, i));
        out.push_back({r->path ? r->path : "", r->flags});
    }
    return out;
}

// Puts the entries into the list as they stand (oldest first).
void fill(const std::vector<Entry>& entries) {
    freeRecentFileList(&recentFiles);
    initRecentFileList(&recentFiles);
    // A freshly initialised list already holds five empty entries. Without this cut to zero, the
    // given entries would land behind them and the expected positions would be off by five.
    resizeArray(&recentFiles, 0);
    for (const Entry& e : entries) {
        // The extra byte takes the terminator that the copy below includes. An empty path thus
        // becomes a one-byte string, not a null pointer.
        RecentFile r{static_cast<char*>(allocMem(static_cast<int32_t>(e.path.size() + 1))), e.flags, 0};
        std::memcpy(r.path, e.path.c_str(), e.path.size() + 1);
        appendArrayItem(&recentFiles, &r);
    }
}

// The list is a global shared by the tests, so it is set up and released around each one. The
// program itself is not started here.
class RecentFileList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(initRecentFileList(&recentFiles), 1); }
    void TearDown() override { freeRecentFileList(&recentFiles); }
};

} // namespace

TEST_F(RecentFileList, StartsWithFiveEmptyEntries) {
    EXPECT_EQ(listed(), std::vector<Entry>(5, Entry{"", 0}));
    EXPECT_EQ(getRecentFileList(), &recentFiles);
}

TEST_F(RecentFileList, AddingFollowsTheRulesOfTheList) {
    struct Case {
        const char* name;
        std::vector<Entry> before;
        const char* added;
        std::vector<Entry> after;
    };
    // Three marked entries followed by three unmarked ones. Adding a seventh path must leave five,
    // so two go: 4 and 5, the oldest without a mark, although 1 to 3 are older still.
    const std::vector<Entry> six = {{"/m/1.qgf", 1}, {"/m/2.qgf", 1}, {"/m/3.qgf", 1},
                                    {"/u/4.qgf", 0}, {"/u/5.qtf", 0}, {"/u/6.qgf", 0}};
    const Case cases[] = {
        {"a listed path moves to the newest place with its mark",
         {{"/a.qgf", 0}, {"/b.qgf", 1}, {"/c.qtf", 0}},
         "/b.qgf",
         {{"/a.qgf", 0}, {"/c.qtf", 0}, {"/b.qgf", 1}}},
        {"the oldest unmarked entries go, the marked stay",
         six,
         "/n/7.qge",
         {{"/m/1.qgf", 1}, {"/m/2.qgf", 1}, {"/m/3.qgf", 1}, {"/u/6.qgf", 0}, {"/n/7.qge", 0}}},
        {"a GEM file changes nothing", six, "/n/picture.gem", six},
        {"a table backup changes nothing", six, "/n/table.qt~", six},
        {"a style template is listed",
         {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}},
         "/t/plan.mtl",
         {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"/t/plan.mtl", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.before);
        // The answer is 1 even for the two paths that are not listed, so only comparing the list
        // shows whether a path was taken. The null window means that no graph window is involved.
        EXPECT_EQ(addRecentFile(nullptr, c.added), 1);
        EXPECT_EQ(listed(), c.after);
    }
}

TEST_F(RecentFileList, TrimmingWalksFromTheOldestAndSparesTheMasked) {
    fill({{"/1", 1}, {"/2", 0}, {"/3", 2}, {"/4", 0}, {"/5", 0}, {"/6", 1}, {"/7", 0}});
    // Without a bit of the mask: 2, 3, 4, 5 and 7; the walk stops at three left.
    EXPECT_EQ(trimRecentFiles(&recentFiles, 3, 1), 4);
    // Four removals leave 7 - 4 = 3 entries. /3 goes despite its flag, because 2 shares no bit
    // with the mask 1; /7 survives only because the walk has already reached its limit.
    EXPECT_EQ(listed(), (std::vector<Entry>{{"/1", 1}, {"/6", 1}, {"/7", 0}}));
}

TEST_F(RecentFileList, FlagsAreFoundByPartOfThePathAndClearedForAll) {
    fill({{"/docs/alpha.qgf", 0}, {"/docs/beta.qtf", 1}});
    // Starts at a value no entry here has, so the check below proves that the call wrote the
    // flags.
    int16_t flags = -1;
    EXPECT_EQ(getRecentFileFlags("beta", &flags), 1);
    EXPECT_EQ(flags, 1);
    // Both paths contain this text; the match nearest the oldest end, index 0, is the answer.
    EXPECT_EQ(findRecentFile("/docs/"), 0);
    EXPECT_EQ(findRecentFile("/DOCS/alpha.qgf"), -1); // case counts
    EXPECT_EQ(setRecentFileFlags("alpha", 1, 1), 1);
    EXPECT_EQ(setRecentFileFlags("gamma", 1, 1), 0);
    // A null path addresses all entries, and a last argument of 0 clears the bits instead of
    // setting them. It takes away the mark alpha has just received as well as the one beta began
    // with.
    EXPECT_EQ(setRecentFileFlags(nullptr, 1, 0), 1);
    EXPECT_EQ(listed(), (std::vector<Entry>{{"/docs/alpha.qgf", 0}, {"/docs/beta.qtf", 0}}));
}

TEST_F(RecentFileList, RemovingKeepsTheGivenMinimum) {
    fill({{"/1.qgf", 0}, {"/2.qgf", 0}, {"/3.qgf", 0}});
    // Removing one of three entries would leave two, below the minimum of 3, so the call refuses
    // with 0. With a minimum of 2 the same removal is allowed.
    EXPECT_EQ(removeRecentFile("/2.qgf", 3), 0);
    EXPECT_EQ(removeRecentFile("/2.qgf", 2), 1);
    EXPECT_EQ(listed(), (std::vector<Entry>{{"/1.qgf", 0}, {"/3.qgf", 0}}));
}

TEST_F(RecentFileList, AFirstStartListsTheSampleFilesThatExistAndMarksThreeOfThem) {
    const fs::path program = fs::temp_directory_path() / ("qavo-samples-" + std::to_string(std::random_device{}()));
    fs::create_directories(program / "GRAPHICS");
    fs::create_directories(program / "VORNSWIS");
    for (const char* sample : {"GRAPHICS/GRAPHICS.QGE", "GRAPHICS/CATEGORY.QTF", "VORNSWIS/VORNSWIS.QGE"})
        std::ofstream(program / sample) << "x";
    ASSERT_EQ(openResLib((fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB").c_str()), 1);
    // Samples belong to fixed positions. The empty first entry and the two-character "ab" are
    // replaced, the user's longer path at index 1 stays, and a sample that is absent leaves its
    // place empty instead of letting the next one move up.
    fill({{"", 0}, {"/kept/own.qgf", 0}, {"ab", 0}, {"", 0}, {"", 0}});
    EXPECT_EQ(fillSampleRecentFiles(program.c_str()), 1);
    closeResLib();
    // The sample of the German folder was not installed: its entry stays empty.
    EXPECT_EQ(listed(), (std::vector<Entry>{{(program / "GRAPHICS/GRAPHICS.QGE").string(), 1},
                                            {"/kept/own.qgf", 0},
                                            {(program / "GRAPHICS/CATEGORY.QTF").string(), 1},
                                            {"", 0},
                                            {(program / "VORNSWIS/VORNSWIS.QGE").string(), 0}}));
    fs::remove_all(program);
}

// Files gone since the last run are not listed at start, and not reopened.
TEST_F(RecentFileList, EntriesOfMissingFilesAreForgotten) {
    const fs::path here = fs::temp_directory_path() / ("qavo-kept-" + std::to_string(std::random_device{}()));
    // The member call makes this an expression; without it the line would declare a variable named
    // here. The temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream(here).flush();
    fill({{"/nonexistent/gone.qgf", 1}, {here.string(), 1}, {"", 0}, {"/nonexistent/gone.qtf", 0}});
    forgetMissingRecentFiles();
    // Missing files are blanked in place and lose their mark, so the list still has four entries
    // and the others keep their positions.
    EXPECT_EQ(listed(), (std::vector<Entry>{{"", 0}, {here.string(), 1}, {"", 0}, {"", 0}}));
    fs::remove(here);
}

// ---- the menus of open graph windows ----

namespace {

class RecentFileMenus : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-recent-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        for (const char* name : {"a.qgf", "b.qgf"}) writeEmptyGraphFile(dir / name);
        // Must follow the environment changes above, so that the program starts without a display
        // and finds its settings folder inside the test's own directory.
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
    }
    void TearDown() override {
        // The program ends before its folder is deleted, since its settings directory lies in
        // there.
        endProgram();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Asks the window's menu, not the list's flags, so it shows whether a change of marks has
    // reached that window.
    static bool reopenChecked(QplWindow* frame) {
        return win::queryMenuItemAttr(frame->hasMenu, kReopenItem, true, win::mia::checked) != 0;
    }
};

} // namespace

TEST_F(RecentFileMenus, ClearingTheMarksUnchecksTheReopenItemInEveryGraphWindow) {
    std::vector<QplWindow*> frames;
    for (const char* name : {"a.qgf", "b.qgf"}) {
        const std::string path = (dir / name).string();
        QplWindow* frame = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->hasMenu, 0u);
        // Listed unmarked, the window's item is unchecked; marked, checked.
        ASSERT_EQ(addRecentFile(frame, path.c_str()), 1);
        EXPECT_FALSE(reopenChecked(frame)) << name;
        // This changes the mark in the list. Adding the same path again keeps the mark, as for any
        // listed path, and brings the window's menu item in line with it.
        setRecentFileFlags(path.c_str(), recentflag::reopen, 1);
        ASSERT_EQ(addRecentFile(frame, path.c_str()), 1);
        EXPECT_TRUE(reopenChecked(frame)) << name;
        frames.push_back(frame);
    }
    // The newest file is the first recent-file item of every window.
    for (QplWindow* frame : frames)
        EXPECT_NE(win::queryMenuItemText(frame->hasMenu, kRecentFileItem).find("b.qgf"), std::string::npos);
    // The command goes to the first window only, yet the item must become unchecked in both.
    runCommand(frames[0], kClearReopenMarks);
    // Handles messages still waiting in the queue before the menus are read.
    win::test::processPending();
    for (QplWindow* frame : frames) EXPECT_FALSE(reopenChecked(frame));
    int16_t flags = -1;
    // Still found: the command clears the mark but leaves the file listed.
    EXPECT_EQ(getRecentFileFlags((dir / "a.qgf").c_str(), &flags), 1);
    EXPECT_EQ(flags, 0);
}

TEST_F(RecentFileMenus, ARecentFileItemOpensItsFile) {
    const std::string path = (dir / "a.qgf").string();
    ASSERT_EQ(addRecentFile(nullptr, path.c_str()), 1);
    // Establishes that the file is not open yet, so a window found at the end can only come from
    // the menu command.
    ASSERT_EQ(findGraphWindow(path.c_str()), nullptr);
    EXPECT_EQ(queryRecentFileCommand(kRecentFileItem), 1);
    EXPECT_EQ(runRecentFileCommand(kRecentFileItem), 1);
    EXPECT_NE(findGraphWindow(path.c_str()), nullptr);
}
