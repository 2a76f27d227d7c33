/*
 * Runs the text list through its life: a text file is read into an array of allocated lines, which
 * is then searched, parsed for keywords or saved again. Tests that need files write them into a
 * ScratchDir, and a List pairs setting up the list with its release. Parsing depends on two pieces
 * of shared state: the table set with setTextListOps and the messages gathered by the message box
 * double. The parse tests therefore set the table first and clear the messages before a parse
 * whose messages they check.
 */
#include "framework/files/textlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A line with a NUL inside comes out cut at that byte, because it is read as a C string.
std::vector<std::string> linesOf(const TextListFile& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.lines.count; ++i) out.push_back(static_cast<const char*>(getArrayPtr(&list.lines, i)));
    return out;
}

struct List {
    TextListFile list;
    List() { initTextList(&list); }
    ~List() { freeTextList(&list); }
};

// Keyword texts as the resource library would give them.
const char* keywordText(StringId id) {
    // The first three are followed by a value on their line; the last two only mark a line, whose
    // index is kept.
    switch (id) {
        case ids::framework::prefixKeyword: return "NAME=";
        case ids::framework::programKeyword: return "PROGRAM=";
        case ids::framework::separatorKeyword: return "MODE=";
        case ids::framework::formatsKeyword: return "FORMATS";
        case ids::framework::optionsKeyword: return "END";
        default: return nullptr;
    }
}
// At namespace scope because setTextListOps takes its address and ParseKeys leaves it set when it
// ends.
constexpr TextListOps kKeywordOps{.findText = keywordText};

TEST(TextList, InitAndFree) {
    List l;
    // -1 means nothing read or found yet, since 0 is a real length and a real index.
    EXPECT_EQ(l.list.longestLine, -1);
    EXPECT_EQ(l.list.keyLine4, -1);
    EXPECT_EQ(l.list.keyLine5, -1);
    EXPECT_STREQ(l.list.keyValue1, "");
    EXPECT_EQ(l.list.lines.data, nullptr);
    EXPECT_EQ(l.list.lines.elementSize, static_cast<int32_t>(sizeof(char*)));
    // The destructor of l frees the list again, so a second release must do no harm.
    freeTextList(&l.list);
    EXPECT_EQ(l.list.lines.count, 0);
}

TEST(TextList, ReadKeepsNonEmptyLinesWithoutLineEnds) {
    ScratchDir dir;
    // The text of a line stops at the first CR, so "cut off" is lost up to its LF. Empty lines are
    // dropped, a line of blanks is kept, and the last line needs no line end. The longest is
    // "second line" with 11 characters.
    std::string path = dir.write("conv.sys", "first\r\n\r\n   \nsecond line\n\nthird\rcut off\nlast");
    List l;
    ASSERT_TRUE(readTextList(&l.list, path.c_str()));
    EXPECT_EQ(linesOf(l.list), (std::vector<std::string>{"first", "   ", "second line", "third", "last"}));
    EXPECT_EQ(l.list.longestLine, 11);
    EXPECT_STREQ(l.list.fileName, "conv.sys");
    // A second read appends.
    std::string more = dir.write("more.txt", "x\n");
    ASSERT_TRUE(readTextList(&l.list, more.c_str()));
    EXPECT_EQ(l.list.lines.count, 6);
    EXPECT_EQ(l.list.longestLine, 1); // a statistic of the last read only
    EXPECT_STREQ(l.list.fileName, "more.txt");
}

TEST(TextList, EmptyMissingAndOddFiles) {
    ScratchDir dir;
    List l;
    EXPECT_FALSE(readTextList(&l.list, dir.file("missing").c_str()));
    EXPECT_EQ(l.list.longestLine, -1);
    ASSERT_TRUE(readTextList(&l.list, dir.write("empty.txt", "\r\n\n\r\n").c_str()));
    EXPECT_EQ(l.list.lines.count, 0);
    EXPECT_EQ(l.list.longestLine, 0);
    ASSERT_TRUE(readTextList(&l.list, dir.write("zero.txt", "").c_str()));
    EXPECT_EQ(l.list.lines.count, 0);
    // A long line (beyond any 16-bit limit) and a NUL byte inside a line.
    std::string longLine(40000, 'a');
    // The NUL is a string of its own, because inside the literal it would end the conversion to
    // std::string.
    ASSERT_TRUE(
        readTextList(&l.list, dir.write("long.txt", longLine + "\nab" + std::string(1, '\0') + "cd\n").c_str()));
    EXPECT_EQ(linesOf(l.list), (std::vector<std::string>{longLine, "ab"}));
    EXPECT_EQ(l.list.longestLine, 40000);
    EXPECT_FALSE(readTextList(&l.list, dir.path.c_str()));
}

TEST(TextList, SaveWritesCrLfBetweenLines) {
    ScratchDir dir;
    std::string path = dir.write("list.txt", "one\ntwo\nthree\n");
    List l;
    ASSERT_TRUE(readTextList(&l.list, path.c_str()));
    // Replace a line with a block of the allocator, as callers do.
    char* repl = static_cast<char*>(allocMem(4));
    std::memcpy(repl, "TWO", 3);
    // The array holds only the pointer, so the old line is freed before its slot is overwritten;
    // otherwise its block would be lost.
    freeMem(getArrayPtr(&l.list.lines, 1));
    *static_cast<char**>(getArrayItem(&l.list.lines, 1)) = repl;
    // Read for others but not for the group is hardly what a new file gets by default, so finding
    // it after the save shows that the mode was carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_TRUE(saveTextList(&l.list, path.c_str()));
    // Line ends stand only between lines: the one after "three" in the input is not written back.
    EXPECT_EQ(dir.read("list.txt"), "one\r\nTWO\r\nthree");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // Nothing but the list itself is left in the directory.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    List empty;
    ASSERT_TRUE(saveTextList(&empty.list, dir.file("new.txt").c_str()));
    EXPECT_EQ(dir.read("new.txt"), "");
}

TEST(TextList, FailedSaveLeavesTheOldFileAndNoWorkFile) {
    ScratchDir dir;
    List l;
    ASSERT_TRUE(readTextList(&l.list, dir.write("a.txt", "line\n").c_str()));
    // The target cannot be replaced: it is a directory that holds a file.
    fs::create_directory(dir.file("target.txt"));
    dir.write("target.txt/keep", "kept");
    EXPECT_FALSE(saveTextList(&l.list, dir.file("target.txt").c_str()));
    EXPECT_EQ(dir.read("target.txt/keep"), "kept");
    // No directory for the work file.
    EXPECT_FALSE(saveTextList(&l.list, dir.file("no/such/dir/x.txt").c_str()));
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1); // a.txt
}

// While saves run, the file is always there with a complete content: the new
// file replaces the old one in one step.
TEST(TextList, TheOldFileStaysUntilTheNewOneIsComplete) {
    ScratchDir dir;
    // This is exactly what a save writes, without a line end at the close, so the watcher can
    // compare with one text before and after every save.
    std::string path = dir.write("live.txt", "aaaa\r\nbbbb");
    List l;
    ASSERT_TRUE(readTextList(&l.list, path.c_str()));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread watcher([&] {
        while (!done) {
            // A failed open means that the name was gone for a moment; a different content means
            // that a half-written file was visible.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                ++bad;
                continue;
            }
            std::string content((std::istreambuf_iterator<char>(in)), {});
            if (content != "aaaa\r\nbbbb") ++bad;
        }
    });
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(saveTextList(&l.list, path.c_str()));
    done = true;
    watcher.join();
    EXPECT_EQ(bad, 0);
}

TEST(TextList, FindLines) {
    ScratchDir dir;
    List l;
    ASSERT_TRUE(readTextList(&l.list, dir.write("f.txt", "X KEY\nKEYWORD\nABC one KEY\nother KEYS\n").c_str()));
    int32_t index = -1, pos = -1;
    // With atStart 0 the first line that holds the text anywhere wins. The result points behind
    // the match, here at the end of "X KEY".
    char* rest = findTextListLine(&l.list, "KEY", 0, 0, &index, &pos);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(pos, 2);
    EXPECT_STREQ(rest, "");
    rest = findTextListLine(&l.list, "KEY", 1, 0, &index, &pos);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "WORD");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pos, 0);
    // With atStart and no line beginning with the text: the last inner match.
    rest = findTextListLine(&l.list, "KEY", 1, 2, &index, &pos);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(pos, 6);
    EXPECT_STREQ(rest, "S");
    EXPECT_EQ(findTextListLine(&l.list, "none", 1, 0, &index, &pos), nullptr);
    EXPECT_EQ(findTextListLine(&l.list, "KEY", 0, 99, &index, &pos), nullptr);
    // The first key value restricts the search to lines that begin with it.
    std::strcpy(l.list.keyValue1, "ABC");
    rest = findTextListLine(&l.list, "KEY", 0, 0, &index, &pos);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(index, 2);
}

TEST(TextList, ParseKeys) {
    ScratchDir dir;
    setTextListOps(&kKeywordOps);
    List l;
    ASSERT_TRUE(readTextList(
        &l.list, dir.write("conv.sys", "; converter\nNAME=Alchemy\nPROGRAM=alchemy -o\nMODE=1\nFORMATS\nGIF gif\nEND\n")
                     .c_str()));
    clearShownMessages();
    EXPECT_TRUE(parseTextListKeys(&l.list));
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_STREQ(l.list.keyValue1, "Alchemy");
    EXPECT_STREQ(l.list.keyValue2, "alchemy -o");
    EXPECT_STREQ(l.list.keyValue3, "1");
    EXPECT_EQ(l.list.keyLine4, 4);
    EXPECT_EQ(l.list.keyLine5, 6);
}

TEST(TextList, ParseKeysReportsEachProblem) {
    ScratchDir dir;
    setTextListOps(&kKeywordOps);
    List l;
    std::string longValue(60, 'v');
    // Four problems: a name of 60 characters, a mode of two characters, and no PROGRAM= or END
    // line.
    ASSERT_TRUE(readTextList(&l.list, dir.write("bad.sys", "NAME=" + longValue + "\nMODE=12\nFORMATS\n").c_str()));
    clearShownMessages();
    EXPECT_FALSE(parseTextListKeys(&l.list));
    EXPECT_EQ(std::string(l.list.keyValue1), longValue); // stored all the same
    EXPECT_STREQ(l.list.keyValue3, "12");
    std::vector<std::string> keywords;
    for (const ShownMessage& m : shownMessages()) {
        EXPECT_EQ(m.id, ids::framework::badKeyword);
        ASSERT_EQ(m.args.size(), 2u);
        EXPECT_EQ(m.args[0], "bad.sys");
        keywords.push_back(m.args[1]);
    }
    // PROGRAM= comes after MODE=, so the missing keywords are reported after the bad values.
    EXPECT_EQ(keywords, (std::vector<std::string>{"NAME=", "MODE=", "PROGRAM=", "END"}));

    // A value longer than its field is cut to 79 characters.
    List l2;
    ASSERT_TRUE(readTextList(&l2.list, dir.write("cut.sys", "PROGRAM=" + std::string(200, 'p') + "\n").c_str()));
    parseTextListKeys(&l2.list);
    EXPECT_EQ(std::strlen(l2.list.keyValue2), 79u);

    setTextListOps(nullptr);
    clearShownMessages();
    // Without a table there are no keyword texts to look for: the parse fails silently, though the
    // same list gave four messages before.
    EXPECT_FALSE(parseTextListKeys(&l.list));
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace
