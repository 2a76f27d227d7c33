// Code page 850 file names through the framework's file calls: UTF-8 on disk,
// code page 850 in the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/directories.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// "Größe.qtf" and "Maße.qtf" in the program's code page and on disk.
const std::string kSizeCp850 = "Gr\x94\xE1"
                               "e.qtf";
// The literals are split before "e" because a hex escape takes all hex digits that follow it, and
// "e" is one.
const std::string kSizeUtf8 = "Gr\xC3\xB6\xC3\x9F"
                              "e.qtf";
const std::string kMeasureCp850 = "Ma\xE1"
                                  "e.qtf";
const std::string kMeasureUtf8 = "Ma\xC3\x9F"
                                 "e.qtf";

// Names come in the order findFile delivers them, and callers compare that order. The argument
// first is 1 for the call that opens the search and 0 for those that continue it; endFindFile
// closes the search after the last one.
std::vector<std::string> listNames(const ScratchDir& dir, const char* pattern) {
    std::vector<std::string> names;
    FindFileData data;
    std::string full = dir.path.string() + "/" + pattern;
    for (int16_t first = 1; findFile(&data, full.c_str(), 0, first); first = 0) names.push_back(data.name);
    endFindFile(&data);
    return names;
}

TEST(FileNames, StreamFileWithCp850NameLivesOnDiskAsUtf8) {
    ScratchDir dir;
    std::string path = dir.path.string() + "/" + kSizeCp850;
    StreamFile s;
    ASSERT_TRUE(createStream(&s, path.c_str()));
    ASSERT_TRUE(writeText(&s, "table"));
    ASSERT_TRUE(closeStream(&s));
    // Looks for the UTF-8 name through std::filesystem, which knows nothing of code page 850, so a
    // missing conversion in the stream calls would show here.
    EXPECT_TRUE(fs::exists(dir.path / kSizeUtf8));
    EXPECT_EQ(dir.read(kSizeUtf8), "table");

    EXPECT_TRUE(fileExists(path.c_str()));
    FileInfo info;
    ASSERT_TRUE(queryFileInfo(path.c_str(), &info));
    EXPECT_EQ(info.size, 5);
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    char text[16] = {};
    EXPECT_TRUE(readBytes(&s, text, 5));
    EXPECT_STREQ(text, "table");
    closeStream(&s);
    EXPECT_EQ(listNames(dir, "*.qtf"), std::vector<std::string>{kSizeCp850});
    // Matching ignores case and works on code page 850 characters: the two question marks stand
    // for 0x94 and 0xE1, which take four bytes on disk.
    EXPECT_EQ(listNames(dir, "GR??E.*"), std::vector<std::string>{kSizeCp850});

    std::string renamed = dir.path.string() + "/" + kMeasureCp850;
    ASSERT_TRUE(renameFile(path.c_str(), renamed.c_str()));
    EXPECT_FALSE(fs::exists(dir.path / kSizeUtf8));
    EXPECT_TRUE(fs::exists(dir.path / kMeasureUtf8));
    EXPECT_EQ(listNames(dir, "*"), std::vector<std::string>{kMeasureCp850});

    ASSERT_TRUE(deleteFile(renamed.c_str()));
    EXPECT_FALSE(fs::exists(dir.path / kMeasureUtf8));
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(FileNames, Utf8NamesOnDiskListAsCp850) {
    ScratchDir dir;
    dir.write("\xC3\x9C"
              "bersicht.qgf",
              "graph");                         // Übersicht
    dir.write("\xE2\x82\xAC-Kurs.qgf", "euro"); // the euro sign: not in code page 850
    std::vector<std::string> names = listNames(dir, "*.qgf");
    // The euro sign is listed as '?'. That byte, 0x3F, sorts before 0x9A, and the code below
    // relies on this order for names[0] and names[1].
    EXPECT_EQ(names, (std::vector<std::string>{"?-Kurs.qgf", "\x9A"
                                                             "bersicht.qgf"}));

    StreamFile s;
    std::string found = dir.path.string() + "/" + names[1];
    ASSERT_TRUE(openStream(&s, found.c_str(), 'r'));
    closeStream(&s);
    // The lookalike of an unrepresentable name reaches no file: opening fails
    // and deleting touches nothing.
    std::string lookalike = dir.path.string() + "/" + names[0];
    EXPECT_FALSE(fileExists(lookalike.c_str()));
    EXPECT_FALSE(openStream(&s, lookalike.c_str(), 'r'));
    // The result is left unchecked; what counts is that the euro file still has its content
    // afterwards.
    deleteFile(lookalike.c_str());
    EXPECT_EQ(dir.read("\xE2\x82\xAC-Kurs.qgf"), "euro");
}

TEST(FileNames, DirectoriesAndPlacesAreCp850) {
    ScratchDir dir;
    char saved[kMaxPath], now[kMaxPath], out[kMaxPath];
    // The current directory belongs to the whole process, so it is saved here and restored before
    // the folder is removed. getCurrentDir returns 0 for success, unlike the calls checked with
    // ASSERT_TRUE.
    ASSERT_EQ(getCurrentDir(saved), 0);
    std::string folder = dir.path.string() + "/\x8E"
                                             "rger"; // Ärger
    ASSERT_TRUE(makeDir(folder.c_str()));
    EXPECT_TRUE(fs::is_directory(dir.path / "\xC3\x84rger"));
    EXPECT_TRUE(dirExists(folder.c_str()));
    ASSERT_TRUE(changeDir(folder.c_str()));
    ASSERT_EQ(getCurrentDir(now), 0);
    // canonical() resolves symbolic links, as the system reports the current directory without
    // them.
    EXPECT_EQ(std::string(now), fs::canonical(dir.path).string() + "/\x8E"
                                                                   "rger");
    EXPECT_TRUE(changeDir(saved));
    EXPECT_TRUE(removeDir(folder.c_str()));
    EXPECT_FALSE(fs::exists(dir.path / "\xC3\x84rger"));

    setenv("QAVOTMP",
           "/tmp/gr\xC3\xB6\xC3\x9F"
           "er",
           1);
    getTempDir(out);
    EXPECT_STREQ(out, "/tmp/gr\x94\xE1"
                      "er");
    setenv("QAVOTMP", "/tmp/\xE2\x82\xAC", 1); // no exact name: the next choice
    setenv("TMPDIR", "/var/tmp", 1);
    getTempDir(out);
    EXPECT_STREQ(out, "/var/tmp");
    unsetenv("QAVOTMP");
    unsetenv("TMPDIR");

    // This value has no exact form in code page 850, so the settings go to .config below HOME
    // instead, where the u with umlaut comes back as 0x81.
    setenv("XDG_CONFIG_HOME", "/home/\xE2\x82\xAC/.config", 1);
    setenv("HOME", (dir.path.string() + "/J\xC3\xBCrgen").c_str(), 1); // Jürgen
    ASSERT_TRUE(getSettingsDir(out));
    EXPECT_EQ(std::string(out), dir.path.string() + "/J\x81rgen/.config/qavo");
    // The folders on this path do not exist yet below the scratch directory, so the call has to
    // create the parents too.
    EXPECT_TRUE(makeSettingsDir());
    EXPECT_TRUE(fs::is_directory(dir.path / "J\xC3\xBCrgen/.config/qavo"));
}

// A name given in another case than the file's (scripts and stored
// documents of the older platform) finds the file, folders included; the
// exact name wins over one that differs only in case; a name nothing
// matches finds nothing and leaves the answer alone.
TEST(FileNames, ANameGivenInAnyCaseFindsTheFileAndTheExactNameWins) {
    ScratchDir dir;
    fs::create_directories(dir.path / "Daten" / "Mai 2024");
    std::ofstream(dir.path / "Daten" / "Mai 2024" / "X.QGF") << "only";
    // Two names that differ in case alone can lie side by side on a case-sensitive file system,
    // which this test needs.
    std::ofstream(dir.path / "Daten" / "both.qgf") << "lower";
    std::ofstream(dir.path / "Daten" / "BOTH.QGF") << "upper";
    // "Größe.qgf" on disk (UTF-8), named in code page 850 and upper case.
    std::ofstream(dir.path / "Daten" /
                  "Gr\xC3\xB6\xC3\x9F"
                  "e.qgf")
        << "umlaut";
    const std::string base = dir.path.string();
    struct Case {
        std::string given;
        std::string found; // "" none
    };
    // Both.qgf matches neither file exactly, so byte order decides: 'B' is 0x42 and 'b' is 0x62,
    // which puts BOTH.QGF first. For the name with umlauts the bytes 0x94 and 0xE1 are equal on
    // both sides and just the ASCII letters differ in case.
    const Case cases[] = {
        {base + "/Daten/Mai 2024/x.qgf", base + "/Daten/Mai 2024/X.QGF"},
        {base + "/DATEN/mai 2024/X.qgf", base + "/Daten/Mai 2024/X.QGF"},
        {base + "/Daten/both.qgf", base + "/Daten/both.qgf"},
        {base + "/Daten/BOTH.QGF", base + "/Daten/BOTH.QGF"},
        {base + "/Daten/Both.qgf", base + "/Daten/BOTH.QGF"}, // the first in byte order
        {base + "/Daten/GR\x94\xE1"
                "E.QGF",
         base + "/Daten/Gr\x94\xE1"
                "e.qgf"},
        {base + "/Daten/none.qgf", ""},
        {base + "/Nirgends/x.qgf", ""},
    };
    for (const Case& c : cases) {
        // Preset to a marker, so that a failed lookup which writes to the buffer is noticed.
        char out[kMaxPath] = "untouched";
        const int16_t found = findFileInAnyCase(c.given.c_str(), out);
        EXPECT_EQ(found, c.found.empty() ? 0 : 1) << c.given;
        EXPECT_EQ(std::string(out), c.found.empty() ? "untouched" : c.found) << c.given;
    }
    // A relative name is looked up from the current folder.
    char saved[kMaxPath];
    ASSERT_EQ(getCurrentDir(saved), 0);
    ASSERT_TRUE(changeDir((base + "/Daten").c_str()));
    char out[kMaxPath] = "";
    EXPECT_EQ(findFileInAnyCase("mai 2024/x.QGF", out), 1);
    // The answer stays relative: the folder and file names take their spelling from the disk, but
    // no base path is put before them.
    EXPECT_STREQ(out, "Mai 2024/X.QGF");
    EXPECT_TRUE(changeDir(saved));
}

} // namespace
