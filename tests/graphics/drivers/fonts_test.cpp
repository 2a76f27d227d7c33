// The font table that the first screen open builds from the installed fonts,
// and the font manager's lists on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "tests/graphics/drivers/drivers_fixture.h"

namespace {

// Checks the font table in two passes: first the order of neighbouring records, then lookups that
// must agree on the same ids. The ids of the regular and bold italic faces are fetched once by
// exact name and serve as the reference for the family, style and replacement lookups. The font
// lists are built before those lookups and freed at the end.
int16_t idOf(const char* face) { return getFontIdByName(0, 0, face, 0, 0); }

const FontRecord& record(int16_t id) { return *static_cast<const FontRecord*>(getArrayItem(&fontTable, id)); }

} // namespace

TEST_F(ScreenTest, FontTableIsSortedAndTheFamiliesListTheirStyles) {
    storeProgramDir();
    ASSERT_GT(fontTable.count, 30);
    for (int32_t i = 1; i < fontTable.count; ++i) {
        const FontRecord& a = record(static_cast<int16_t>(i - 1));
        const FontRecord& b = record(static_cast<int16_t>(i));
        // Pairs that straddle two families are skipped, so the order of the families themselves is
        // not checked.
        if (std::strcmp(a.familyName, b.familyName) != 0) continue;
        // Within a run of one family: upright before italic, then by weight.
        const int ia = a.kindFlags & kFontItalic, ib = b.kindFlags & kFontItalic;
        // An upright 700 may stand before an italic 400: 0 is below the italic bit, so the weights
        // are not compared.
        EXPECT_TRUE(ia < ib || (ia == ib && a.weight <= b.weight)) << a.faceName << " / " << b.faceName;
    }
    ASSERT_EQ(initFontLists(), 1);
    const int16_t sans = idOf("Nimbus Sans");
    const int16_t boldItalic = idOf("Nimbus Sans Bold Italic");
    ASSERT_GT(sans, 0);
    EXPECT_EQ(record(sans).type1Flags & 1, 0);
    EXPECT_EQ(record(boldItalic).weight, 700);
    EXPECT_TRUE(record(boldItalic).kindFlags & kFontItalic);
    char family[34], style[34];
    // Hides the fixture's ps within this test; starting at 0 shows that the call below really sets
    // it to 1.
    int16_t ps = 0;
    ASSERT_EQ(getFamilyStyleOfFont(boldItalic, -1, family, style, &ps), 1);
    EXPECT_STREQ(family, "Nimbus Sans");
    EXPECT_STREQ(style, "Bold Italic");
    EXPECT_EQ(ps, 1);
    // The face name without a style suffix is listed under the style "Normal".
    EXPECT_EQ(getFontIdByFamilyStyle("Nimbus Sans", "Normal", -1, 1), sans);
    EXPECT_EQ(findStyledFont(sans, 1, 1), boldItalic);
    // Standard names through the replacement map; generic names; the fallback.
    EXPECT_EQ(getFontIdByName(0, 0, "Helvetica Bold Italic", 0, 1), boldItalic);
    EXPECT_EQ(getFontIdByName(3, 4, "*", 0, 1), boldItalic);
    EXPECT_EQ(getFontIdByName(0, 0, "No Such Font", 0, 1), idOf("Nimbus Sans"));
    // With a last argument of 0 an unknown name gives 0 instead of the fallback, which is why idOf
    // can expose a missing face.
    EXPECT_EQ(getFontIdByName(0, 0, "No Such Font", 0, 0), 0);
    // PostScript names and files.
    char psName[32];
    int16_t resident = -1;
    EXPECT_EQ(mapPsFontName("Nimbus Sans Bold Italic", psName, &resident), 0);
    EXPECT_STREQ(psName, "NimbusSans-BoldItalic");
    char path[kMaxPath];
    EXPECT_EQ(findType1FontFile("NimbusRoman-Regular", path), 1);
    const int16_t symbol = getSymbolFontId();
    EXPECT_STREQ(record(symbol).faceName, "Standard Symbols PS");
    EXPECT_EQ(isSymbolFont(symbol), 1);
    freeFontLists();
}
