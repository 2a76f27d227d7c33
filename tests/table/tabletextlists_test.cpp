// The role pattern and date format lists: reading, the word translation,
// the program's lists in the settings and program directories, writing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/files/places.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tabletextlists.h"
#include "tests/support/confighome.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

// Runs the text list functions on real files below a temporary directory made afresh for each
// test. SetUp points the settings directory into it and frees the program's two lists, so the next
// getter loads them from what the test wrote; TearDown frees them again. A test either reads a
// file into its own `list` or works on the program's lists through their getters, changes them and
// compares the saved bytes.
class TextListTest : public ::testing::Test {
protected:
    fs::path dir;
    DynArray list;
    ConfigHomeOverride configHome;

    void SetUp() override {
        // A static local is initialised once, so the resource library is opened for the first test
        // in the process and later tests only check the result that was kept.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        std::random_device rd;
        dir = fs::temp_directory_path() / ("qavo-lists-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        initArray(&list, sizeof(char*));
        storeProgramDir(); // as the program's start-up does
        configHome.set((dir / "config").string());
        freeTableTextLists();
        clearShownMessages();
    }
    void TearDown() override {
        freeTextListEntries(&list);
        freeTableTextLists();
        configHome.restore();
        std::error_code ec;
        // One test takes the write permission off its file; the rights are given back before the
        // tree is removed. Errors of the calls go to `ec`, as a leftover file is no reason to fail
        // a test.
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Binary mode keeps CR and LF as given. The name may hold directories, such as
    // config/qavo/QDFORMAT.TXT. The temporary stream closes at the end of its statement, so the
    // file is complete before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::vector<std::string> entries(const DynArray* l) const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < l->count; ++i) out.push_back(textListEntry(l, i));
        return out;
    }
};

TEST_F(TextListTest, BlankAndRepeatedLinesYieldEachEntryOnce) {
    // Mixes CR LF and bare LF, blank lines with and without blanks or a stray CR, a byte above 127
    // and a last line without a line end.
    const std::string path = write("QDFORMAT.TXT", "DD.MM.YYYY\r\n\r\n     \r\nhh:mm\nDD.MM.YYYY\r\n \r \n"
                                                   "T\x84gl. MM\r\nDD.MM.YYYY hh:mm:ss:cc XXXXXXXXXXXXXXXXXXX\r\nlast");
    ASSERT_EQ(readTextList(&list, path.c_str(), kMaxDateFormatEntry, 1), 1);
    // The long format is cut to 36 bytes: 23 up to the blank after "cc", then 13 of the X's.
    EXPECT_EQ(entries(&list),
              (std::vector<std::string>{"DD.MM.YYYY", "hh:mm", "T\x84gl. MM",
                                        std::string("DD.MM.YYYY hh:mm:ss:cc XXXXXXXXXXXXXXXXXXX", 36), "last"}));
    // Reading again appends nothing that is already there.
    ASSERT_EQ(readTextList(&list, path.c_str(), kMaxDateFormatEntry, 1), 1);
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(textListContains(&list, "hh:mm"), 1);
    EXPECT_EQ(textListContains(&list, "HH:MM"), 0);
}

TEST_F(TextListTest, DeviationWordTranslatesTheGermanWords) {
    ASSERT_STREQ(getResString(ids::table::deviationWord), "Dev");
    const std::string path = write("QCOLTYPE.TXT", "x/keine\r\nabw+,y\r\nkeine,keine,abw,abw\r\n");
    ASSERT_EQ(readTextList(&list, path.c_str(), kMaxRolePatternEntry, 0), 1);
    // With 0 as the last argument the first "keine" and the first "abw" of a line are translated
    // and all other letters become capitals, so a second "keine" ends as KEINE. With 1, below, the
    // lines stay as they are.
    EXPECT_EQ(entries(&list), (std::vector<std::string>{"X/None", "Dev+,Y", "None,KEINE,Dev,ABW"}));
    freeTextListEntries(&list);
    initArray(&list, sizeof(char*));
    ASSERT_EQ(readTextList(&list, path.c_str(), kMaxRolePatternEntry, 1), 1);
    EXPECT_EQ(entries(&list), (std::vector<std::string>{"x/keine", "abw+,y", "keine,keine,abw,abw"}));
}

TEST_F(TextListTest, LongLinesAndManyLinesReadInOnePass) {
    // A line far over the entry limit gives one entry of 255 characters; its rest is dropped and
    // does not start another entry.
    std::string bytes(10000, 'a');
    bytes += "\r\n";
    for (int i = 0; i < 100000; ++i) bytes += "P" + std::to_string(i) + "\r\n";
    // The same 100,000 texts again with bare LF: the line end is no part of an entry, so all are
    // repeats and the count stays at 1 + 100,000.
    for (int i = 0; i < 100000; ++i) bytes += "P" + std::to_string(i) + "\n";
    const std::string path = write("BIG.TXT", bytes);
    ASSERT_EQ(readTextList(&list, path.c_str(), kMaxRolePatternEntry, 1), 1);
    ASSERT_EQ(list.count, 100001);
    EXPECT_EQ(std::string(textListEntry(&list, 0)), std::string(255, 'a'));
    EXPECT_STREQ(textListEntry(&list, 100000), "P99999");
}

TEST_F(TextListTest, MissingFileLeavesTheListAlone) {
    addTextListEntry(&list, "kept");
    EXPECT_EQ(readTextList(&list, (dir / "NONE.TXT").c_str(), 36, 1), 0);
    EXPECT_EQ(entries(&list), std::vector<std::string>{"kept"});
    EXPECT_TRUE(shownMessageIds().empty());
    // Blanks, CR and LF count as blank, and so do an empty text and a null pointer; a tab does
    // not.
    EXPECT_EQ(isBlankText(" \r\n "), 1);
    EXPECT_EQ(isBlankText(""), 1);
    EXPECT_EQ(isBlankText(nullptr), 1);
    EXPECT_EQ(isBlankText(" x"), 0);
    EXPECT_EQ(isBlankText("\t"), 0);
}

TEST_F(TextListTest, ProgramListsComeFromTheSettingsCopyFirstThenTheShippedOne) {
    // No settings copy: the shipped list beside the program.
    char format[37];
    char shipped[kMaxPath];
    // This lookup only feeds the failure message of the next check.
    const int16_t found = findProgramFile("QDFORMAT.TXT", shipped);
    ASSERT_EQ(getDateFormat(0, format), 1) << "looked for " << shipped << (found ? "" : ", which is missing");
    EXPECT_STREQ(format, "DD.MM.YYYY");
    EXPECT_GT(getRolePatternList()->count, 0);
    EXPECT_STREQ(textListEntry(getRolePatternList(), 0), "X/Y");
    // Without this the shipped formats would stay in memory and the settings copy written next
    // would not be read.
    freeTableTextLists();

    write("config/qavo/QDFORMAT.TXT", "YYYY\r\nMM\r\n");
    // A marker text, to show that a refused index leaves the caller's buffer alone.
    std::strcpy(format, "untouched");
    EXPECT_EQ(getDateFormat(2, format), 0) << "n equal to the number of formats";
    EXPECT_STREQ(format, "untouched");
    EXPECT_EQ(getDateFormat(-1, format), 0);
    EXPECT_STREQ(format, "untouched");
    ASSERT_EQ(getDateFormat(1, format), 1);
    EXPECT_STREQ(format, "MM");

    // A change is written to the settings directory, CR LF after every entry.
    addTextListEntry(getDateFormatList(), "DD. MMMM");
    ASSERT_EQ(saveDateFormats(), 1);
    std::ifstream in(dir / "config/qavo/QDFORMAT.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "YYYY\r\nMM\r\nDD. MMMM\r\n");
    // Loading again replaces the list in memory: 3 entries, not 6.
    loadDateFormats();
    EXPECT_EQ(getDateFormatList()->count, 3);
}

TEST_F(TextListTest, ReadOnlyListFileKeepsTheChangesInMemory) {
    const std::string path = write("config/qavo/QCOLTYPE.TXT", "X/Y\r\n");
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    DynArray* patterns = getRolePatternList();
    ASSERT_EQ(patterns->count, 1);
    addTextListEntry(patterns, "X/Y,Dev");
    EXPECT_EQ(saveRolePatterns(), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
    EXPECT_EQ(getRolePatternList()->count, 2) << "the change stays for the rest of the run";
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "X/Y\r\n");
    // Deleting entry 0 moves the later entry down; an index equal to the count then gives a null
    // pointer.
    deleteTextListEntry(patterns, 0);
    EXPECT_STREQ(textListEntry(patterns, 0), "X/Y,Dev");
    EXPECT_EQ(textListEntry(patterns, 1), nullptr);
}

} // namespace
