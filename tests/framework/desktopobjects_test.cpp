/*
 * Checks how the calls that create desktop objects write them as desktop entry files below
 * XDG_DATA_HOME. An object's id is its key: the text between the angle brackets names the file, a
 * second create with the same id replaces it, and destroyObject finds it again by the id alone.
 * DataHome has to be built before the first create call, because it points the variable at the
 * scratch directory whose files the tests then read back.
 */
#include "framework/files/desktopobjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "framework/files/streamfile.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct DataHome {
    ScratchDir dir;
    DataHome() { setenv("XDG_DATA_HOME", dir.path.c_str(), 1); }
    std::string read(const std::string& rel) const { return dir.read(rel); }
};

TEST(DesktopObjects, ProgramObjectBecomesADesktopEntry) {
    DataHome home;
    int32_t h = createProgramObject("Qavo", "-b", "<WP_DESKTOP>", "<VADAZAVE>", "/opt/qavo/qavo");
    EXPECT_GT(h, 0);
    EXPECT_EQ(home.read("applications/qavo-VADAZAVE.desktop"), "[Desktop Entry]\n"
                                                               "Type=Application\n"
                                                               "Name=Qavo\n"
                                                               "Exec=/opt/qavo/qavo -b\n"
                                                               "X-Qavo-ObjectId=<VADAZAVE>\n");
    // The same id replaces the entry; handles differ.
    int32_t h2 = createProgramObject("Qavo 2", "", "<WP_DESKTOP>", "<VADAZAVE>", "/opt/qavo/qavo");
    EXPECT_GT(h2, 0);
    EXPECT_NE(h2, h);
    // Empty parameters leave no blank behind the program: the line ends right after the path.
    EXPECT_NE(home.read("applications/qavo-VADAZAVE.desktop").find("Name=Qavo 2\nExec=/opt/qavo/qavo\n"),
              std::string::npos);
    EXPECT_TRUE(destroyObject("<VADAZAVE>"));
    EXPECT_FALSE(fs::exists(home.dir.file("applications/qavo-VADAZAVE.desktop")));
    EXPECT_FALSE(destroyObject("<VADAZAVE>"));
    EXPECT_FALSE(destroyObject(kDesktopObjectId));
}

TEST(DesktopObjects, EntriesAreWrittenInUtf8) {
    DataHome home;
    // "Größe", a program under "/opt/Jürgen": code page 850 inside the program.
    ASSERT_GT(createProgramObject("Gr\x94\xE1"
                                  "e",
                                  "", "<WP_DESKTOP>", "<U>", "/opt/J\x81rgen/qavo"),
              0);
    // Each byte above 0x7F becomes a two-byte sequence: 0x94 gives C3 B6, 0xE1 gives C3 9F and
    // 0x81 gives C3 BC. The literals are split before "e" because a hex escape would otherwise
    // take that letter as one more digit.
    EXPECT_EQ(home.read("applications/qavo-U.desktop"), "[Desktop Entry]\n"
                                                        "Type=Application\n"
                                                        "Name=Gr\xC3\xB6\xC3\x9F"
                                                        "e\n"
                                                        "Exec=/opt/J\xC3\xBCrgen/qavo\n"
                                                        "X-Qavo-ObjectId=<U>\n");
}

TEST(DesktopObjects, TextsCannotAddKeysOrChangeTheCommand) {
    DataHome home;
    ASSERT_GT(
        createProgramObject("Evil\nExec=rm -rf ~", "\"two words\" $HOME `id` 50% a\\b", "", "<X>", "/opt/my prog/qavo"),
        0);
    // The newline in the title is written as a backslash and an n, so "Exec=rm" stays part of the
    // name. In the command, escaping happens twice: quoting doubles the backslash of a\b, and the
    // entry's string rules double both again, which makes four. A dollar sign or backquote gets
    // one backslash from quoting, hence two in the file. The percent sign is doubled because a
    // single one would start a field code.
    EXPECT_EQ(home.read("applications/qavo-X.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Evil\\nExec=rm -rf ~\n"
              "Exec=\"/opt/my prog/qavo\" \"two words\" \"\\\\$HOME\" \"\\\\`id\\\\`\" 50%% \"a\\\\\\\\b\"\n"
              "X-Qavo-ObjectId=<X>\n");
    EXPECT_EQ(createProgramObject("bell\x07", "", "", "<Y>", "/bin/x"), 0);
    EXPECT_EQ(createProgramObject("t", "", "", "<Y>", ""), 0);
}

TEST(DesktopObjects, IdsStayInsideTheEntryDirectory) {
    DataHome home;
    char path[kMaxPath];
    ASSERT_TRUE(getDesktopEntryPath("<a/../../etc/passwd>", 0, path));
    // Slashes turn into underscores, so a/../../etc/passwd becomes one file name in the
    // applications folder. An id that is empty or begins with a dot is refused instead.
    EXPECT_EQ(std::string(path), home.dir.file("applications/qavo-a_.._.._etc_passwd.desktop"));
    EXPECT_FALSE(getDesktopEntryPath("<../x>", 0, path));
    EXPECT_FALSE(getDesktopEntryPath("<>", 0, path));
    EXPECT_FALSE(getDesktopEntryPath("<.hidden>", 0, path));
    EXPECT_EQ(createFolderObject("F", "", "<>"), 0);
}

TEST(DesktopObjects, FoldersAndAssociations) {
    DataHome home;
    ASSERT_GT(createFolderObject("Qavo folder", "<WP_DESKTOP>", "<QAVO_FOLDER>"), 0);
    EXPECT_EQ(home.read("desktop-directories/qavo-QAVO_FOLDER.directory"),
              "[Desktop Entry]\nType=Directory\nName=Qavo folder\nX-Qavo-ObjectId=<QAVO_FOLDER>\n");
    // The parent folder's id is passed but does not appear in the entry; start directory, filter
    // and type follow as extra keys after the object's own id.
    ASSERT_GT(createAssociatedProgramObject("Qavo", "/opt/qavo/qavo", "/opt/qavo", "<QAVO_FOLDER>", "<QAVO_PROG>",
                                            "*.QGF", "QAVO-Graph"),
              0);
    EXPECT_EQ(home.read("applications/qavo-QAVO_PROG.desktop"),
              "[Desktop Entry]\nType=Application\nName=Qavo\nExec=/opt/qavo/qavo\n"
              "X-Qavo-ObjectId=<QAVO_PROG>\nPath=/opt/qavo\n"
              "X-Qavo-AssociationFilter=*.QGF\nX-Qavo-AssociationType=QAVO-Graph\n");
    EXPECT_TRUE(destroyObject("<QAVO_FOLDER>"));
    EXPECT_FALSE(fs::exists(home.dir.file("desktop-directories/qavo-QAVO_FOLDER.directory")));
}

} // namespace
