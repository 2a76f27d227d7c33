// Curve style set files: QLO (line and marker sets) and QFO (curve fills) in
// today's version, in version 4200 and in the oldest form, and their names.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "chart/model/stylesets.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"
#include "shell/stylesetfile.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/filesizelimit.h"

namespace stylesetfile_test {

namespace fs = std::filesystem;

namespace {

// Checks how the global curveStyleSets goes out to style set files and comes back. The tests fill
// the sets or build a file byte by byte, call the read or write function, and compare the global
// entry by entry. Reading fills that same global, so a test that writes changed sets first puts
// the defaults back before it reads; otherwise the old values would still be there and prove
// nothing. The fixture gives each test its own directory, default sets and an empty record of
// shown messages.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The temporary stream closes at the end of the statement, so the bytes are written out before a
// reader opens the file.
void spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// Low byte first: 4201 (0x1069) gives 0x69, 0x10, and -1 gives 0xFF, 0xFF. The braces build a
// string of exactly two characters, so zero bytes count as well.
std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

bool sameColour(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}
bool sameFill(const FillStyleEntry& a, const FillStyleEntry& b) {
    return a.kind == b.kind && a.style == b.style && a.spacing == b.spacing && sameColour(a.colour, b.colour) &&
           sameColour(a.background, b.background) && a.angle == b.angle && a.hatchA == b.hatchA &&
           a.hatchB == b.hatchB && a.hatchC == b.hatchC && a.hatchD == b.hatchD;
}

// Every entry of the sets changed from the defaults, within what the files keep.
void changeEverything() {
    CurveStyleSets& s = curveStyleSets;
    for (int i = 0; i < 32; ++i) {
        // 1000 and -5 do not fit a byte, so they come back right only if the file keeps colour
        // parts wider than that.
        s.curveLineSet[i] = {{static_cast<int16_t>(i), 1000, -5, 7}, static_cast<int16_t>(10 + i), 0x1FFF};
        s.markerLineSet[i] = {{1, 2, 3, static_cast<int16_t>(i)}, 77, linebits::pack(1, 2, 99, 1)};
        // Sizes from 70000 up exceed 16 bits, so a size cut to a word shows. Symbols run from 0 to
        // 12 and start again at entry 13.
        s.curveMarkerSet[i] = {70000 + i, static_cast<int16_t>(i % 13)};
        s.markerFillSet[i] = {3, 0xE5, -12, {4, 5, 6, 7}, {8, 9, 10, 11}, 450, -1, 2, 5, 0xFE};
        // The red part carries the index, so entries read in the wrong order are noticed.
        s.curveFillSet[i] = {5, 0x81, 33, {static_cast<int16_t>(i), 0, 0, 0}, {255, 255, 255, 0}, 900, 3, 4, 7, 1};
    }
}

class StyleSetFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the random number gives each its
    // own directory.
    fs::path dir = fs::temp_directory_path() / ("qavo-styles-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        fs::create_directories(dir);
        // The sets are a global that outlives a test, hence the reset here and again in TearDown:
        // no change leaks into the next one.
        curveStyleSets = defaultCurveStyleSets();
        installMessageRecorder();
        clearShownMessages();
    }
    void TearDown() override {
        curveStyleSets = defaultCurveStyleSets();
        // With an error code remove_all does not throw on file system errors, so a failed clean-up
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

} // namespace

TEST_F(StyleSetFileTest, BothFilesHaveTheirSizesAndReadBackWhatWasWritten) {
    changeEverything();
    const CurveStyleSets changed = curveStyleSets;
    const fs::path qlo = dir / "sets.qlo", qfo = dir / "fills.qfo";
    ASSERT_EQ(writeLineStyleSetFile(qlo.c_str()), 1);
    ASSERT_EQ(writeFillStyleSetFile(qfo.c_str()), 1);
    // 2242 is the version word and 32 entries of 70 bytes; the 898 below is a leading word and 32
    // fills of 28 bytes.
    EXPECT_EQ(fs::file_size(qlo), 2242u);
    EXPECT_EQ(fs::file_size(qfo), 898u);
    EXPECT_EQ(slurp(qlo).substr(0, 2), le16(4201));
    curveStyleSets = defaultCurveStyleSets();
    ASSERT_EQ(readLineStyleSetFile(qlo.c_str()), 1);
    ASSERT_EQ(readFillStyleSetFile(qfo.c_str()), 1);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const CurveStyleSets& s = curveStyleSets;
        EXPECT_TRUE(sameColour(s.curveLineSet[i].colour, changed.curveLineSet[i].colour));
        EXPECT_EQ(s.curveLineSet[i].width, changed.curveLineSet[i].width);
        EXPECT_EQ(s.curveLineSet[i].packed, 0x1FFF);
        EXPECT_EQ(s.markerLineSet[i].packed, changed.markerLineSet[i].packed);
        EXPECT_EQ(s.curveMarkerSet[i].size, changed.curveMarkerSet[i].size);
        EXPECT_EQ(s.curveMarkerSet[i].symbol, changed.curveMarkerSet[i].symbol);
        EXPECT_TRUE(sameFill(s.markerFillSet[i], changed.markerFillSet[i]));
        EXPECT_TRUE(sameFill(s.curveFillSet[i], changed.curveFillSet[i]));
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(StyleSetFileTest, Version4200ReadsColoursOfFourPackedBytes) {
    std::string file = le16(4200);
    for (int i = 0; i < 32; ++i) {
        const std::string colour = i == 0 ? bytes({1, 2, 3, 4}) : bytes({9, 9, 9, 9});
        // Four colour bytes, the width and four more words make 14 bytes. Those four words, 0, 0,
        // 3 and 1, are expected back in one field, as linebits::pack(0, 0, 3, 1).
        const std::string line = colour + le16(250) + le16(0) + le16(0) + le16(3) + le16(1);
        const std::string fill =
            bytes({5, 6, 7, 8}) + bytes({0, 0, 0, 0}) + le16(0) + le16(0x1002) + le16(80) + le16(6) + le16(6) + le16(0);
        // Curve line (14 bytes), marker size and symbol (6), marker outline (14) and marker fill
        // (20) make the 54 bytes of an entry.
        file += line + le16(1500) + le16(0) + le16(4) + line + fill;
    }
    ASSERT_EQ(file.size(), 2u + 32 * 54);
    spit(dir / "old.qlo", file);
    ASSERT_EQ(readLineStyleSetFile((dir / "old.qlo").c_str()), 1);
    EXPECT_TRUE(sameColour(curveStyleSets.curveLineSet[0].colour, {1, 2, 3, 4}));
    EXPECT_EQ(curveStyleSets.curveLineSet[0].packed, linebits::pack(0, 0, 3, 1));
    EXPECT_EQ(curveStyleSets.curveMarkerSet[0].size, 1500);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[0].symbol, 4);
    // Entry 31 starts 31 * 54 bytes after the version word, so a wrong entry length would garble
    // its fields.
    EXPECT_TRUE(sameColour(curveStyleSets.markerFillSet[31].colour, {5, 6, 7, 8}));
    // The word 0x1002 splits into its low byte 2 as the kind and its high byte 0x10 as the style.
    EXPECT_EQ(curveStyleSets.markerFillSet[31].kind, 2);
    EXPECT_EQ(curveStyleSets.markerFillSet[31].style, 0x10);
}

TEST_F(StyleSetFileTest, TheOldestFormTranslatesSymbolsAndWhitensTheOpenOnes) {
    struct Old {
        int symbol, expected;
        bool white;
    };
    const Old olds[] = {{2, 4, true},   {1, 1, false},   {3, 5, false},  {10, 8, true},
                        {11, 3, false}, {15, 12, false}, {16, 16, false}};
    std::string file;
    for (int i = 0; i < 32; ++i) {
        const Old& o = olds[i % 7];
        // An entry has 11 bytes and no version word comes before the first: symbol, marker size,
        // line width and line type as words, then red, green and blue. Size 25 and width 3 come
        // back times 100, as 2500 and 300.
        file += le16(o.symbol) + le16(25) + le16(3) + le16(2) + bytes({10 + i, 20, 30});
    }
    spit(dir / "oldest.qlo", file);
    ASSERT_EQ(readLineStyleSetFile((dir / "oldest.qlo").c_str()), 1);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const Old& o = olds[i % 7];
        // The one colour of an entry serves curve line, marker outline and, unless the symbol is
        // an open one, marker fill. Black is not in the file and becomes 0.
        const ColourRecord line = {static_cast<int16_t>(10 + i), 20, 30, 0};
        EXPECT_EQ(curveStyleSets.curveMarkerSet[i].symbol, o.expected);
        EXPECT_EQ(curveStyleSets.curveMarkerSet[i].size, 2500);
        EXPECT_EQ(curveStyleSets.curveLineSet[i].width, 300);
        EXPECT_EQ(linebits::lineType(curveStyleSets.curveLineSet[i].packed), 2u);
        EXPECT_TRUE(sameColour(curveStyleSets.curveLineSet[i].colour, line));
        EXPECT_TRUE(sameColour(curveStyleSets.markerLineSet[i].colour, line));
        EXPECT_EQ(curveStyleSets.markerLineSet[i].width, 300);
        EXPECT_TRUE(
            sameColour(curveStyleSets.markerFillSet[i].colour, o.white ? ColourRecord{255, 255, 255, 0} : line));
    }
}

TEST_F(StyleSetFileTest, AFillFileEndingAfterTenEntriesReportsItAndKeepsTheRest) {
    changeEverything();
    ASSERT_EQ(writeFillStyleSetFile((dir / "full.qfo").c_str()), 1);
    // 295 bytes: the leading word, ten whole entries of 28 bytes and 13 bytes of the eleventh.
    spit(dir / "short.qfo", slurp(dir / "full.qfo").substr(0, 2 + 10 * 28 + 13));
    curveStyleSets = defaultCurveStyleSets();
    const fs::path path = dir / "short.qfo";
    EXPECT_EQ(readFillStyleSetFile(path.c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
    EXPECT_EQ(ids::graph::fileDamaged, 0x15370005u);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path.string()});
    const CurveStyleSets defaults = defaultCurveStyleSets();
    // Entries 0 to 9 must differ from the defaults and 10 to 31 equal them: what was read whole
    // stays although the call returns 0, and the partial entry 10 does not reach the sets.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(sameFill(curveStyleSets.curveFillSet[i], defaults.curveFillSet[i]), i >= 10) << i;
}

TEST_F(StyleSetFileTest, TheOldestFillFormTakesPatternsAndColours) {
    std::string file;
    // The first word tells the form, so the first pattern is not -1.
    for (int i = 0; i < 32; ++i) file += le16(i == 1 ? -1 : 2) + bytes({7, 8, 9});
    spit(dir / "oldest.qfo", file);
    ASSERT_EQ(readFillStyleSetFile((dir / "oldest.qfo").c_str()), 1);
    // Pattern -1 becomes kind 1, pattern 2 kind 3.
    EXPECT_EQ(curveStyleSets.curveFillSet[1].kind, 1);
    EXPECT_EQ(curveStyleSets.curveFillSet[0].kind, 3);
    EXPECT_EQ(curveStyleSets.curveFillSet[31].kind, 3);
    EXPECT_TRUE(sameColour(curveStyleSets.curveFillSet[31].colour, {7, 8, 9, 0}));
}

TEST_F(StyleSetFileTest, ANameWithoutExtensionIsSavedAndLoadedAsQlo) {
    char saved[kMaxPath], loaded[kMaxPath];
    styleSetSavePath((dir / "mine").c_str(), "QLO", saved);
    EXPECT_EQ(fs::path(saved), dir / "mine.qlo");
    changeEverything();
    ASSERT_EQ(writeLineStyleSetFile(saved), 1);
    curveStyleSets = defaultCurveStyleSets();
    styleSetLoadPath((dir / "mine").c_str(), "QLO", loaded);
    // No file has the bare name, so loading settles on mine.qlo, the path that saving gave.
    EXPECT_STREQ(loaded, saved);
    ASSERT_EQ(readLineStyleSetFile(loaded), 1);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[5].size, 70005);
    // Saving forces the extension; loading keeps a name that exists.
    styleSetSavePath((dir / "other.txt").c_str(), "QFO", saved);
    EXPECT_EQ(fs::path(saved), dir / "other.qfo");
    spit(dir / "plain", "x");
    styleSetLoadPath((dir / "plain").c_str(), "QLO", loaded);
    EXPECT_EQ(fs::path(loaded), dir / "plain");
}

// The set is written beside the old file, which a failed write keeps.
TEST_F(StyleSetFileTest, AFailedSaveKeepsTheOldFile) {
    const fs::path qlo = dir / "sets.qlo";
    spit(qlo, "old sets");
    // A line set file takes 2242 bytes, so a limit of 1000 makes the write fail.
    const int16_t result = writeUnderFileSizeLimit(1000, [&] { return writeLineStyleSetFile(qlo.c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(slurp(qlo), "old sets");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
}

} // namespace stylesetfile_test
