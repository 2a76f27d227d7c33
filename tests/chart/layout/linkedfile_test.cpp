// The search for a linked table file that moved.
#include "chart/layout/linkedfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "chart/model/chartpreferences.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "layoutfixture.h"
#include "resources/stringids.h"

namespace fs = std::filesystem;

namespace {

// Runs locateLinkedFile against a throwaway directory tree and checks its result code, the path it
// settles on and its status text. A test creates files with touch, then passes a stored path to
// locate, which fills the path and status members for the test to compare. The table folder is a
// program-wide preference: SetUp empties it, so a test that wants it searched must set it before
// calling locate.
class LinkedFileTest : public ResultTableTest {
protected:
    void SetUp() override {
        ResultTableTest::SetUp();
        std::random_device rd;
        // create_directories accepts a directory that already exists, so a name clash between
        // parallel runs would go unnoticed and mix their files; the random numbers make one
        // unlikely.
        root = fs::temp_directory_path() / ("qavo-linked-" + std::to_string(rd()) + std::to_string(rd()));
        for (const char* d : {"graphs", "tables", "old", "folder"}) fs::create_directories(root / d);
        chartPreferences.defaultTableFolder[0] = 0;
    }
    void TearDown() override {
        // The preference outlives the fixture, and a later test in the same process would
        // otherwise search a folder that is removed below.
        chartPreferences.defaultTableFolder[0] = 0;
        fs::remove_all(root);
        ResultTableTest::TearDown();
    }
    void touch(const fs::path& p) {
        std::FILE* f = std::fopen(p.string().c_str(), "w");
        // A failed ASSERT returns from touch alone, not from the calling test, and needs the void
        // return type.
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // plot.qgf is never created; its path just tells the search which directory holds the graph.
    int16_t locate(const fs::path& stored) {
        return locateLinkedFile(status, sizeof status, path, (root / "graphs" / "plot.qgf").string().c_str(),
                                stored.string().c_str());
    }

    fs::path root;
    char status[256] = {};
    char path[kMaxPath] = {};
};

TEST_F(LinkedFileTest, FoundWhereStoredBesideTheGraphOrInTheTableFolder) {
    std::snprintf(chartPreferences.defaultTableFolder, sizeof chartPreferences.defaultTableFolder, "%s",
                  (root / "tables").string().c_str());
    touch(root / "old" / "here.qtf");
    touch(root / "graphs" / "beside.qtf");
    touch(root / "tables" / "folder.qtf");
    // A second beside.qtf makes the order of the search visible: with a single copy, either order
    // would find it.
    touch(root / "tables" / "beside.qtf");
    struct Case {
        fs::path stored;
        int16_t result;
        fs::path found;
        StringId statusText; // 0: empty
    };
    // For old/folder.qtf, neither old nor graphs has the file but tables does, hence -2. With
    // result 0 the path comes back as it was stored.
    const Case cases[] = {
        {root / "old" / "here.qtf", 1, root / "old" / "here.qtf", 0},
        // Beside the graph wins over the table folder.
        {root / "old" / "beside.qtf", -1, root / "graphs" / "beside.qtf", ids::analysis::linkFoundBesideDocument},
        {root / "old" / "folder.qtf", -2, root / "tables" / "folder.qtf", ids::analysis::linkFoundInTableFolder},
        {root / "old" / "gone.qtf", 0, root / "old" / "gone.qtf", ids::analysis::linkNotFound},
        // A folder of that name is no file.
        {root / "old" / "folder", 0, root / "old" / "folder", ids::analysis::linkNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locate(c.stored), c.result) << c.stored;
        EXPECT_EQ(std::string(path), c.found.string()) << c.stored;
        EXPECT_EQ(std::string(status), c.statusText ? findResString(c.statusText) : "") << c.stored;
    }
}

TEST_F(LinkedFileTest, WithoutATableFolderOnlyTheGraphsDirectoryIsSearched) {
    // The file does exist in tables, so the 0 below shows that an empty preference keeps that
    // folder out of the search.
    touch(root / "tables" / "folder.qtf");
    EXPECT_EQ(locate(root / "old" / "folder.qtf"), 0);
}

TEST_F(LinkedFileTest, AStoredPathOfAnotherSystemIsSearchedByItsName) {
    touch(root / "graphs" / "DATA.QTF");
    // POSIX treats backslashes as ordinary characters, so there the search itself has to cut the
    // name DATA.QTF from the string before it can match the file in graphs.
    EXPECT_EQ(locate("C:\\MEASURE\\DATA.QTF"), -1);
    EXPECT_EQ(std::string(path), (root / "graphs" / "DATA.QTF").string());
}

} // namespace
