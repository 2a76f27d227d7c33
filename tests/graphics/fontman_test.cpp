// The font manager: face names split into families and styles, Type 1 and
// symbol marks, lookups by name with replacements, PostScript names and
// files, styled fonts, and the map files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "graphics/type1font.h"
#include "tests/framework/scratch_dir.h"

namespace {

// One row for the font table. Its position in the list passed to fill() becomes the font id that
// the tests expect, so inserting or reordering rows changes those numbers.
struct Face {
    const char* face;
    const char* family;
    int32_t weight;
    bool italic;
};

// The tests share the global fontTable and fontFamilies. A test fills the table first and then
// calls initFontLists(), which builds the families and marks from it.
class FontManagerTest : public ::testing::Test {
protected:
    // The names are copied without a length check, so they must fit the arrays of FontRecord. A
    // failed ASSERT_TRUE in here returns from fill() and not from the calling test.
    void fill(std::initializer_list<Face> faces) {
        for (const Face& f : faces) {
            FontRecord r{};
            std::strcpy(r.faceName, f.face);
            std::strcpy(r.familyName, f.family);
            std::strcpy(r.outputName, f.face);
            r.codePage = 850;
            r.weight = f.weight;
            r.kindFlags = static_cast<uint8_t>(kFontOutline | (f.italic ? kFontItalic : 0));
            ASSERT_TRUE(appendArrayItem(&fontTable, &r));
        }
    }
    // Runs after a test whether it passed or not. Rows left in the global table would push the ids
    // of the next test away from 0.
    void TearDown() override {
        freeFontLists();
        freeArray(&fontTable);
    }
    // The array hands out untyped pointers and the result is dereferenced at once, so the index
    // must be in range. The reference points into the table and is of no use once the table is
    // freed.
    const FontRecord& font(int i) { return *static_cast<const FontRecord*>(getArrayItem(&fontTable, i)); }
    const FontFamily& family(int i) { return *static_cast<const FontFamily*>(getArrayItem(&fontFamilies, i)); }
    // Returns a std::string so that EXPECT_EQ compares the text of the style and not two
    // addresses.
    std::string styleOf(const FontFamily& f, int i) {
        return static_cast<const FontStyleEntry*>(getArrayItem(&f.styles, i))->styleName;
    }
};

} // namespace

// The style is what remains of the face once the family is taken off its front: "Times New Roman
// Bold" less "Times New Roman" leaves "Bold", and a space or a dash between them is dropped. If
// nothing remains the style is "Normal". With an empty family name the face itself is split, so
// "Helvetica Bold" gives "Helvetica" and "Bold". A family that does not start the face is kept as
// given, as "Foo" is for "Arial Black".
TEST(SplitFaceName, FamilyPrefixStyleWordsAndEmptyFamilies) {
    struct Case {
        const char* face;
        const char* familyName;
        const char* family;
        const char* style;
    } cases[] = {
        {"Times New Roman Bold", "Times New Roman", "Times New Roman", "Bold"},
        {"Helvetica", "Helvetica", "Helvetica", "Normal"},
        {"Helvetica Bold", "", "Helvetica", "Bold"},
        {"Nimbus Sans-Bold", "Nimbus Sans", "Nimbus Sans", "Bold"},
        // Part of the family is a prefix: the style comes from the words, in list order.
        {"Helvetica Bold Italic", "Helvetica Narrow", "Helvetica Narrow", "Bold Italic"},
        {"Arial Black", "Foo", "Foo", "Black"},
        {"Plain", "", "Plain", "Normal"},
        {"Palatino", "Palatino Linotype", "Palatino Linotype", "Normal"},
    };
    for (const Case& c : cases) {
        char family[34], style[34];
        splitFaceName(c.face, c.familyName, family, style);
        EXPECT_STREQ(family, c.family) << c.face;
        EXPECT_STREQ(style, c.style) << c.face;
    }
}

// Bit 0 of type1Flags is set for a font that is not Type 1, so a Type 1 font shows 0 here.
TEST_F(FontManagerTest, MarksType1AndSymbolFontsAndBuildsFamilies) {
    fill({{"Arial", "Arial", 400, false},
          {"Arial Bold", "Arial", 700, false},
          {"Nimbus Sans", "Nimbus Sans", 400, false},
          {"Nimbus Sans Bold", "Nimbus Sans", 700, false},
          {"Standard Symbols PS", "Standard Symbols PS", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    EXPECT_EQ(font(0).type1Flags & 1, 1); // not an installed Type 1 font
    EXPECT_EQ(font(2).type1Flags & 1, 0);
    EXPECT_EQ(font(4).type1Flags & 1, 0);
    EXPECT_EQ(isSymbolFont(4), 1);
    EXPECT_EQ(isSymbolFont(2), 0);
    // An id beyond the five rows is answered with 0, like a font that is not a symbol font.
    EXPECT_EQ(isSymbolFont(99), 0);
    EXPECT_EQ(getSymbolFontId(), 4);
    // Five fonts make three families: two Arial faces, two Nimbus Sans faces and the symbol font
    // alone.
    ASSERT_EQ(fontFamilies.count, 3);
    EXPECT_STREQ(family(0).name, "Arial");
    EXPECT_EQ(family(0).postScript, 0);
    ASSERT_EQ(family(0).styles.count, 2);
    EXPECT_EQ(styleOf(family(0), 0), "Normal");
    EXPECT_EQ(styleOf(family(0), 1), "Bold");
    EXPECT_STREQ(family(1).name, "Nimbus Sans");
    EXPECT_EQ(family(1).postScript, 1);
    EXPECT_EQ(family(2).symbol, 1);
    char fam[34], sty[34];
    // Starts at -1, which is neither answer, so the 1 expected below shows that the call wrote it.
    int16_t ps = -1;
    ASSERT_EQ(getFamilyStyleOfFont(3, -1, fam, sty, &ps), 1);
    EXPECT_STREQ(fam, "Nimbus Sans");
    EXPECT_STREQ(sty, "Bold");
    EXPECT_EQ(ps, 1);
    // The records hold code page 850, yet asking for 123 still finds the bold face.
    EXPECT_EQ(getFontIdByFamilyStyle("Nimbus Sans", "Bold", 123, 1), 3);
    // The last argument decides what a missing style does: with 1 the lookup fails with -1, with 0
    // it falls back to font 2, the normal face of the family. An unknown family gives -1 even with
    // 0.
    EXPECT_EQ(getFontIdByFamilyStyle("Nimbus Sans", "Light", 850, 1), -1);
    EXPECT_EQ(getFontIdByFamilyStyle("Nimbus Sans", "Light", 850, 0), 2);
    EXPECT_EQ(getFontIdByFamilyStyle("Nowhere", "Bold", 850, 0), -1);
    // The two outputs are indexes: the family in fontFamilies, then the style in that family. Font
    // 1 is Arial Bold, so family 0 and style 1.
    int32_t fi = -1, si = -1;
    EXPECT_EQ(findFontInFamilies(1, &fi, &si), 1);
    EXPECT_EQ(fi, 0);
    EXPECT_EQ(si, 1);
    EXPECT_EQ(getFamilyStyle(77), nullptr);
    int16_t similar = -2;
    // The cast is needed because family() returns a const reference and the function takes a plain
    // pointer. Nimbus Sans has no "Heavy" style, and the bold face, font 3, is given for it.
    EXPECT_EQ(findSimilarStyle(const_cast<FontFamily*>(&family(1)), "Heavy", 1, 850, &similar), 1);
    EXPECT_EQ(similar, 3); // same weight as Arial Bold
    freeFontLists();
    freeFontLists(); // a second call finds nothing to do
    EXPECT_EQ(fontFamilies.count, 0);
}

TEST_F(FontManagerTest, Type1FontJoinsOnlyAPostScriptFamily) {
    // A font that is not Type 1 first, then a Type 1 font of the same family: two families.
    fill({{"Nimbus Sans Regular", "Nimbus Sans", 400, false}, {"Nimbus Sans", "Nimbus Sans", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    // Both families carry the same name and differ in the postScript mark, so a name alone does
    // not identify a family.
    ASSERT_EQ(fontFamilies.count, 2);
    EXPECT_EQ(family(0).postScript, 0);
    EXPECT_EQ(family(1).postScript, 1);
    // The second argument picks between the two namesakes. The comparison is of addresses:
    // findFamily() returns a pointer into fontFamilies, not a copy.
    EXPECT_EQ(findFamily("Nimbus Sans", 1), &family(1));
    EXPECT_EQ(findFamily("Nimbus Sans", 0), &family(0));
}

// The reverse order of the test above gives another result: the font that is not Type 1 neither
// joins the PostScript family nor gets one of its own, so the order of the font table matters.
TEST_F(FontManagerTest, OtherFontAfterPostScriptFamilyJoinsNone) {
    fill({{"Nimbus Sans", "Nimbus Sans", 400, false}, {"Nimbus Sans Regular", "Nimbus Sans", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    ASSERT_EQ(fontFamilies.count, 1);
    EXPECT_EQ(family(0).styles.count, 1);
    // Both outputs may be null when the caller only asks whether a font is in some family.
    EXPECT_EQ(findFontInFamilies(1, nullptr, nullptr), 0);
}

TEST_F(FontManagerTest, LookupsByNameGenericNamesAndFallback) {
    fill({{"Courier", "Courier", 400, false},
          {"Helvetica", "Helvetica", 400, false},
          {"Helvetica Bold Italic", "Helvetica", 700, true},
          {"Nimbus Sans", "Nimbus Sans", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    EXPECT_EQ(getFontIdByName(0, 0, "Nimbus Sans", 437, 0), 3);
    // With the name "*" the first two arguments choose the font. 3 with 4 gives the bold italic
    // Helvetica, 0 with 4 the plain one, and 1 with 2 gives Courier.
    EXPECT_EQ(getFontIdByName(3, 4, "*", 0, 0), 2);
    EXPECT_EQ(getFontIdByName(0, 4, "*", 0, 0), 1);
    EXPECT_EQ(getFontIdByName(1, 2, "*", 0, 0), 0);
    EXPECT_EQ(getFontIdByName(3, 1, "Nimbus Sans", 0, 0), 0); // kind 1: at once
    // Font 0 is the answer for a name that nothing matches, so a result of 0 does not tell a
    // caller that Courier was asked for.
    EXPECT_EQ(getFontIdByName(0, 0, "Not Installed", 0, 0), 0);
    EXPECT_EQ(getFontIdByName(0, 0, "*Helvetica", 0, 1), 0);
    // Holds text beforehand so that the empty string expected after the failed call shows that
    // getFontName() clears the buffer.
    char name[32] = "x";
    int16_t cp = 0;
    EXPECT_EQ(getFontName(3, name, &cp), 1);
    EXPECT_STREQ(name, "Nimbus Sans");
    EXPECT_EQ(cp, -1);
    // The table has four fonts, so id 4 is one past the last.
    EXPECT_EQ(getFontName(4, name, &cp), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(getFontCodepage(3), -1);
}

// The steps are tried in turn. "Univers" maps to Optima, which is installed, so font 2. "Zapf"
// maps to a face that is not there, so Helvetica, font 1, takes its place.
TEST_F(FontManagerTest, ReplacementByMapThenHelveticaThenFontZero) {
    fill({{"Arial", "Arial", 400, false}, {"Helvetica", "Helvetica", 400, false}, {"Optima", "Optima", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    DynArray map, made;
    initArray(&map, sizeof(FontMapEntry));
    initArray(&made, sizeof(FontMapEntry));
    FontMapEntry e{"Zapf", "Not Here", 1};
    appendArrayItem(&map, &e);
    FontMapEntry e2{"Univers", "Optima", 1};
    appendArrayItem(&map, &e2);
    EXPECT_EQ(findReplacementFont("Univers", 850, &map, &made), 2);
    EXPECT_EQ(findReplacementFont("Zapf", 850, &map, &made), 1);
    EXPECT_EQ(findReplacementFont("Zapf", -1, &map, &made), 1); // recorded once
    // Three lookups leave two pairs, because the second one for "Zapf" adds nothing even though
    // its code page differs.
    ASSERT_EQ(made.count, 2);
    auto* pair = static_cast<FontMapEntry*>(getArrayItem(&made, 1));
    EXPECT_STREQ(pair->firstName, "Zapf");
    EXPECT_STREQ(pair->secondName, "Helvetica");
    freeArray(&made);
    freeArray(&map);
}

// With neither the mapped face nor Helvetica in the table the last resort is font 0, and the pair
// records its face name, "Arial".
TEST_F(FontManagerTest, WithoutHelveticaFontZeroIsRecorded) {
    fill({{"Arial", "Arial", 400, false}, {"Optima", "Optima", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    DynArray map, made;
    initArray(&map, sizeof(FontMapEntry));
    initArray(&made, sizeof(FontMapEntry));
    FontMapEntry e{"Zapf", "Not Here", 1};
    appendArrayItem(&map, &e);
    EXPECT_EQ(findReplacementFont("Zapf", 850, &map, &made), 0);
    ASSERT_EQ(made.count, 1);
    EXPECT_STREQ(static_cast<FontMapEntry*>(getArrayItem(&made, 0))->secondName, "Arial");
    freeArray(&made);
    freeArray(&map);
}

TEST_F(FontManagerTest, ShippedMapsReplaceStandardNamesAndNamePostScriptFonts) {
    storeProgramDir(); // the test program's directory holds copies of the shipped maps
    fill({{"Arial", "Arial", 400, false},
          {"Nimbus Sans", "Nimbus Sans", 400, false},
          {"Nimbus Sans Bold", "Nimbus Sans", 700, false},
          {"Nimbus Sans Bold Italic", "Nimbus Sans", 700, true},
          {"Nimbus Sans Italic", "Nimbus Sans", 400, true}});
    ASSERT_EQ(initFontLists(), 1);
    // The last argument allows replacement by the map. With 1 "Helvetica Bold" becomes Nimbus Sans
    // Bold, font 2; with 0 the same name ends at font 0.
    EXPECT_EQ(getFontIdByName(0, 0, "Helvetica", 0, 1), 1);
    EXPECT_EQ(getFontIdByName(0, 0, "Helvetica Bold", 0, 1), 2);
    EXPECT_EQ(getFontIdByName(0, 0, "Helvetica Bold", 0, 0), 0);
    char ps[32] = "";
    int16_t resident = -1;
    // The result tells how the name was settled: 0 for Nimbus Sans itself, 1 for Helvetica Bold,
    // which gets the PostScript name of Nimbus Sans Bold, and 2 for an unknown name.
    EXPECT_EQ(mapPsFontName("Nimbus Sans", ps, &resident), 0);
    EXPECT_STREQ(ps, "NimbusSans-Regular");
    EXPECT_EQ(resident, 0);
    EXPECT_EQ(mapPsFontName("Helvetica Bold", ps, &resident), 1);
    EXPECT_STREQ(ps, "NimbusSans-Bold");
    EXPECT_EQ(mapPsFontName("Fancy Unknown", ps, &resident), 2);
    EXPECT_EQ(getType1FontName("Nimbus Sans Bold", ps), 1);
    EXPECT_STREQ(ps, "NimbusSans-Bold");
    EXPECT_EQ(getType1FontName("Arial", ps), 0);
    char path[kMaxPath];
    // Needs the Type 1 font installed where the test runs. Either file format is accepted below,
    // since that depends on the installation.
    ASSERT_EQ(findType1FontFile("NimbusSans-Italic", path), 1);
    const std::string p = path;
    EXPECT_TRUE(p.ends_with(".pfb") || p.ends_with(".t1")) << p;
    EXPECT_EQ(findType1FontFile("Arial", path), 0);
    // Styled fonts of the same family.
    EXPECT_EQ(findStyledFont(1, 1, 1), 3);
    // The second argument asks for bold and the third for italic. From font 3, bold italic, a -1
    // for bold drops the weight to 400, while a -1 for italic leaves the slant, which gives font
    // 4.
    EXPECT_EQ(findStyledFont(3, -1, -1), 4);
    EXPECT_EQ(findStyledFont(1, -1, 0), 1);
    EXPECT_EQ(findStyledFont(0, 1, 0), 0); // no bold Arial: the font itself
    // An id outside the table comes back unchanged.
    EXPECT_EQ(findStyledFont(42, 1, 1), 42);
}

// A document may name hundreds of faces that no font has: the shipped map
// is read at the first of them, not again for each, so that a lookup costs
// about what the replacement by a map in memory costs.
TEST_F(FontManagerTest, FacesNoFontHasAreReplacedWithoutReadingTheMapAgain) {
    storeProgramDir();
    fill({{"Arial", "Arial", 400, false}, {"Nimbus Sans", "Nimbus Sans", 400, false}});
    ASSERT_EQ(initFontLists(), 1);
    DynArray map;
    initArray(&map, sizeof(FontMapEntry));
    // This copy of the map in memory is the yardstick: lookups through it read no file.
    ASSERT_EQ(loadFontMap(&map, "QGFMAP.TXT", "#notify"), 1);
    // An empty or tiny map would make the yardstick too cheap to compare with.
    ASSERT_GT(map.count, 20);
    constexpr int kLookups = 4000;
    // Returns the shortest of three runs in microseconds, since other work on the machine can only
    // lengthen a run.
    const auto time = [](auto&& lookup) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kLookups; ++i) lookup();
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(best).count();
    };
    // The lambdas store their results here so that both ways can be checked to reach the same
    // font.
    int16_t byName = -1, inMemory = -1;
    const auto named = time([&] { byName = getFontIdByName(0, 0, "Helvetica Narrow", 0, 1); });
    // A null last argument means that no list of replacements is kept, so the timing covers the
    // search alone.
    const auto mapped = time([&] { inMemory = findReplacementFont("Helvetica Narrow", -1, &map, nullptr); });
    freeArray(&map);
    // Not installed: Helvetica's stand-in.
    EXPECT_EQ(byName, 1);
    EXPECT_EQ(inMemory, 1);
    // The fixed 20000 microseconds allow 5 for each of the 4000 lookups and keep the limit
    // workable when the yardstick is very small. With 3000 measured for the map in memory the
    // limit is 32000.
    EXPECT_LT(named, 4 * mapped + 20000) << named << " against " << mapped << " microseconds";
}

// The comment and the blank line are skipped, and three entries follow. "Lonely" has no semicolon
// and ends the load, so "After;Never" is not read.
TEST(FontMap, LinesCommentsTagsAndTheEndOfALoad) {
    ScratchDir dir;
    const std::string file = dir.write("MAP.TXT", "; a comment\r\n"
                                                  "\r\n"
                                                  "Helvetica;Nimbus Sans;#notify\r\n"
                                                  "Tms Rmn ; Nimbus Roman Regular #notify\r\n"
                                                  "Plain-Face:1;Other\r\n"
                                                  "Lonely\r\n"
                                                  "After;Never\r\n");
    DynArray list;
    initArray(&list, sizeof(FontMapEntry));
    EXPECT_EQ(loadFontMap(&list, file.c_str(), "#notify"), 1);
    ASSERT_EQ(list.count, 3);
    auto at = [&](int i) { return static_cast<FontMapEntry*>(getArrayItem(&list, i)); };
    EXPECT_STREQ(at(0)->firstName, "Helvetica");
    EXPECT_STREQ(at(0)->secondName, "Nimbus Sans");
    // The tag is 1 when the line holds the text given as third argument, whether a semicolon or a
    // space stands before it. That text is cut from the second name.
    EXPECT_EQ(at(0)->tag, 1);
    EXPECT_STREQ(at(1)->firstName, "Tms Rmn ");
    EXPECT_STREQ(at(1)->secondName, "Nimbus Roman Regular "); // spaces belong to names
    // A dash, a colon or a digit is part of the name; the semicolon separates.
    EXPECT_STREQ(at(2)->firstName, "Plain-Face:1");
    EXPECT_EQ(at(2)->tag, 0);
    // A list that holds entries is left as it is.
    EXPECT_EQ(loadFontMap(&list, dir.write("OTHER.TXT", "A;B\n").c_str(), "#x"), 1);
    EXPECT_EQ(list.count, 3);
    freeArray(&list);
    // A missing file leaves the list empty.
    EXPECT_EQ(loadFontMap(&list, dir.file("NONE.TXT").c_str(), "#x"), 1);
    EXPECT_EQ(list.count, 0);
}

namespace {

// The names in the head of a Type 1 font file, of files shorter and longer
// than the head that is read.
TEST(Type1FontHead, NamesFromTheHeadOfTheFile) {
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because two of the heads contain a NUL in the
        // middle.
        std::string head;
        bool named;
        const char* fullName;
        const char* fontName;
    };
    // Longer than the head that is read, so the name written after it is not seen.
    const std::string padding(5000, ' ');
    // Where a head has a NUL, the byte count is passed to the string, which would otherwise end at
    // the NUL: 32 and 14 are the full lengths. An absent or empty font name is replaced by the
    // full name, but without a full name the head is refused.
    const Case cases[] = {
        {"a short font file", "%!PS-AdobeFont-1.0\n/FullName (Utopia Bold) readonly def\n/FontName /Utopia-Bold def\n",
         true, "Utopia Bold", "Utopia-Bold"},
        {"no font name", "/FullName (Courier)\n", true, "Courier", "Courier"},
        {"an empty font name", "/FullName (Courier)\n/FontName \n", true, "Courier", "Courier"},
        {"names cut to 31 characters",
         "/FullName (" + std::string(40, 'A') + ")\n/FontName /" + std::string(40, 'B') + "\n", true,
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
        {"names that end at a NUL", std::string("/FullName (Co\0ur)\n/FontName /\0X\n", 32), true, "Co", "Co"},
        {"an empty full name", "/FullName ()\n/FontName /X\n", false, "", ""},
        {"a full name of a NUL", std::string("/FullName (\0)\n", 14), false, "", ""},
        {"a full name that never opens", "/FullName Courier\n", false, "", ""},
        {"the names beyond the head", padding + "/FullName (Late)\n", false, "", ""},
        {"an empty file", "", false, "", ""},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // Zeroed anew for each case so that no name from the case before can pass for a result.
        Type1Font font{};
        EXPECT_EQ(readType1FontHead(dir.write("font.pfa", c.head).c_str(), &font), c.named) << c.what;
        if (!c.named) continue;
        EXPECT_STREQ(font.fullName, c.fullName) << c.what;
        EXPECT_STREQ(font.fontName, c.fontName) << c.what;
    }
    Type1Font font{};
    // A file that cannot be opened gives false, the same answer as a head without a name.
    EXPECT_FALSE(readType1FontHead(dir.file("missing.pfa").c_str(), &font));
}

} // namespace
