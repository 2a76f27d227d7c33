#include "framework/files/userdatafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/framework/scratch_dir.h"

namespace {

// HOME and XDG_DATA_HOME as a test sets them, restored afterwards.
struct SavedHome {
    std::string oldHome, oldData;
    bool hadHome = false, hadData = false;
    SavedHome() {
        if (const char* v = std::getenv("HOME")) hadHome = true, oldHome = v;
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadData = true, oldData = v;
    }
    ~SavedHome() {
        hadHome ? setenv("HOME", oldHome.c_str(), 1) : unsetenv("HOME");
        hadData ? setenv("XDG_DATA_HOME", oldData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    }
};

TEST(UserDataFile, DataHomeIsAnAbsoluteXdgPathElseBelowHome) {
    SavedHome saved;
    struct Case {
        const char* home;
        const char* data; // null: unset
        const char* expected;
    };
    // The environment is UTF-8; the paths come back in code page 850 (ë is 0x89).
    const Case cases[] = {
        {"/home/zoë", "/srv/data", "/srv/data"},
        {"/home/zoë", nullptr, "/home/zo\x89/.local/share"},
        {"/home/zoë", "relative/data", "/home/zo\x89/.local/share"},
        {"", "", ""},
        {"relative", nullptr, ""},
    };
    for (const Case& c : cases) {
        setenv("HOME", c.home, 1);
        c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(getUserDataHome(), c.expected) << c.home << " " << (c.data ? c.data : "(unset)");
    }
}

TEST(UserDataFile, WritesTheWholeFileWithItsFoldersOrNothing) {
    ScratchDir dir;
    const std::string path = dir.file("a/b c/mime/packages/qavo-Grafik.xml");
    const std::string text = "<comment>Qavo-Grafik für Zoë</comment>\n";
    ASSERT_TRUE(writeUserDataFile(path, text));
    EXPECT_EQ(dir.read("a/b c/mime/packages/qavo-Grafik.xml"), text);
    // A shorter text replaces the longer one whole.
    ASSERT_TRUE(writeUserDataFile(path, "x"));
    EXPECT_EQ(dir.read("a/b c/mime/packages/qavo-Grafik.xml"), "x");
    // A folder of the path that is a plain file: refused, the file kept.
    dir.write("plain", "keep");
    EXPECT_FALSE(writeUserDataFile(dir.file("plain/sub/entry.desktop"), text));
    EXPECT_EQ(dir.read("plain"), "keep");
    EXPECT_FALSE(writeUserDataFile("no-folder.desktop", text));
}

} // namespace
