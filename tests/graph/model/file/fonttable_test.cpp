// The font table of graph files: one entry per font used, names mapped back
// to installed fonts, replacements from QGFMAP.TXT and their log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graph/model/graphprefs.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

// A document file whose font table names a font that is not installed.
std::string fileWithMissingFont() {
    Bytes fonts;
    fonts.le16(2).u8(8).raw("Nonesuch").le16(-1).u8(9).raw("Helvetica").le16(-1);
    Bytes labels;
    labels.le32(3);
    for (int index : {0, 1, 5}) labels.raw(element(12, Bytes{}.le16(index).coord(index).coord(0)).s);
    return magic()
        .chunk(7, version(0x60002))
        .chunk(10, Bytes{}.le16(1).sub("Font", fonts))
        .chunk(11, labels)
        .chunk(13, Bytes{}.le16(0).le16(3))
        .s;
}

int16_t fontOf(TestDocument& t, int32_t position) { return reinterpret_cast<LabelElement*>(t.at(position))->fontId; }

class FontTableTest : public GraphFileTest {
protected:
    std::string savedConfig;
    bool hadConfig = false;
    void SetUp() override {
        GraphFileTest::SetUp();
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
            hadConfig = true;
            savedConfig = v;
        }
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        graphPreferences().logFontReplacements = 0;
    }
    void TearDown() override {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        graphPreferences().logFontReplacements = 0;
        GraphFileTest::TearDown();
    }
    void writeMap(const std::string& text) {
        std::filesystem::create_directories(dir.file("config/qavo"));
        dir.write("config/qavo/QGFMAP.TXT", text);
    }
};

// A font that is not installed is replaced; the log lists it only when
// asked for; an index beyond the table reads as font 1.
TEST_F(FontTableTest, MissingFontLoadsReplaced) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fileWithMissingFont(), graphread::withCharts, "PLOT.QGF"), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(fontOf(t, 1), 1) << "replaced by Helvetica";
    EXPECT_EQ(fontOf(t, 2), 1);
    EXPECT_EQ(fontOf(t, 3), 1) << "index beyond the table";
    EXPECT_FALSE(std::filesystem::exists(dir.file("PLOT.LOG")));
}

// The first installed font is a font like any other: a file that names it
// keeps it, and nothing is logged as replaced.
TEST_F(FontTableTest, TheFirstInstalledFontIsKept) {
    char first[40] = {};
    ASSERT_EQ(getFontName(0, first, nullptr), 1);
    ASSERT_NE(first[0], 0);
    graphPreferences().logFontReplacements = 1;
    const std::string name(first);
    Bytes fonts;
    fonts.le16(2).u8(uint8_t(name.size())).raw(name).le16(-1).u8(9).raw("Helvetica").le16(-1);
    Bytes labels;
    labels.le32(2);
    for (int index : {0, 1}) labels.raw(element(12, Bytes{}.le16(index).coord(index).coord(0)).s);
    const std::string file = magic()
                                 .chunk(7, version(0x60002))
                                 .chunk(10, Bytes{}.le16(1).sub("Font", fonts))
                                 .chunk(11, labels)
                                 .chunk(13, Bytes{}.le16(0).le16(2))
                                 .s;
    TestDocument t;
    ASSERT_EQ(load(&t.d, file, graphread::withCharts, "FIRST.QGF"), 1);
    EXPECT_EQ(fontOf(t, 1), 0) << name;
    EXPECT_EQ(fontOf(t, 2), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("FIRST.LOG")));
}

// The map of the settings directory chooses the replacement, and the log
// beside the file names it, with CR LF line ends.
TEST_F(FontTableTest, MapChoosesTheReplacementAndTheLogListsIt) {
    writeMap("Nonesuch;Times Roman\n");
    graphPreferences().logFontReplacements = 1;
    TestDocument t;
    ASSERT_EQ(load(&t.d, fileWithMissingFont(), graphread::withCharts, "PLOT.QGF"), 1);
    EXPECT_EQ(fontOf(t, 1), 2);
    EXPECT_EQ(fontOf(t, 2), 1);
    const std::string expected = "#Font-replacements in file:\r\n#" + dir.file("PLOT.QGF") +
                                 "\r\n#\r\n"
                                 "#Found font-name:               replaced by: \r\n"
                                 "#\r\n"
                                 "Nonesuch;                       Times Roman;\r\n";
    EXPECT_EQ(dir.read("PLOT.LOG"), expected);
}

// A graph file whose name ends in "LOG" keeps its bytes: the log gets ".LOG".
TEST_F(FontTableTest, LogOfAFileNamedLikeALogGetsItsOwnName) {
    const std::string file = fileWithMissingFont();
    graphPreferences().logFontReplacements = 1;
    for (const char* name : {"CATALOG", "catalog"}) {
        TestDocument t;
        ASSERT_EQ(load(&t.d, file, graphread::withCharts, name), 1) << name;
        EXPECT_EQ(dir.read(name), file) << name;
        EXPECT_NE(dir.read(std::string(name) + ".LOG").find("Nonesuch;"), std::string::npos) << name;
    }
    char path[64];
    makeFontLogPath("/d/PLOT.QGF", path, sizeof path);
    EXPECT_STREQ(path, "/d/PLOT.LOG");
}

// Fonts are collected once per font id, in the order the elements use them.
TEST_F(FontTableTest, EachFontIsStoredOnce) {
    TestDocument t;
    t.label(2, 0, 0);
    t.label(1, 0, 0);
    t.label(2, 0, 0);
    const std::string bytes = save(&t.d);
    const std::string table = std::string("Font") + std::string("\x1c\0\0\0\2\0", 6) + "\x0bTimes Roman" +
                              std::string("\xff\xff", 2) + "\x09Helvetica" + std::string("\xff\xff", 2);
    EXPECT_NE(bytes.find(table), std::string::npos);
    TestDocument back;
    ASSERT_EQ(load(&back.d, bytes), 1);
    EXPECT_EQ(fontOf(back, 1), 2);
    EXPECT_EQ(fontOf(back, 2), 1);
    EXPECT_EQ(fontOf(back, 3), 2);
}

// An element whose font is not in the table fails the write.
TEST_F(FontTableTest, ElementWithoutCollectedFontFailsTheWrite) {
    TestDocument t;
    t.label(1, 0, 0);
    installElementClass(12, nullptr);
    ElementClass noCollect = kLabelClass;
    noCollect.collectFonts = nullptr;
    installElementClass(12, &noCollect);
    save(&t.d, "X.QGF", 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    installElementClass(12, &kLabelClass);
}

} // namespace
