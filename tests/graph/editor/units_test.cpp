/*
 * Checks the length conversions between centimetres, whole document units (10000 to the
 * centimetre) and the five units numbered 0 to 4. Tables run the conversions in both directions,
 * and the last two tests set just the fields they need in a zeroed GraphDocument, so no window is
 * involved.
 */
#include "graph/editor/units.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/model/graphdocument.h"

TEST(Units, CentimetresToDocumentUnitsRoundHalvesAwayFromZero) {
    struct Case {
        double cm;
        int32_t units;
    };
    // 0.00005 cm is half a unit and gives 1, while 0.000049 gives 0. The negative rows catch
    // rounding by adding a half and truncating, which would turn -10000.5 into -10000 instead of
    // -10001.
    const Case cases[] = {
        {0.00005, 1}, {-0.00005, -1}, {0.000049, 0},    {-0.000049, 0}, {0.000151, 2}, {-1.00005, -10001},
        {1.0, 10000}, {2.54, 25400},  {-10.5, -105000}, {29.7, 297000}, {0.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cmToUnits(c.cm), c.units) << c.cm;
    EXPECT_DOUBLE_EQ(unitsToCm(105000), 10.5);
    EXPECT_DOUBLE_EQ(unitsToCm(-1), -0.0001);
    EXPECT_DOUBLE_EQ(unitsToCm(cmToUnits(14.85)), 14.85);
}

TEST(Units, TheFiveUnitsConvertBothWays) {
    struct Case {
        int16_t unit;
        const char* name;
        double value, cm;
    };
    // A unit's factor is its length in centimetres: 100 pt * 0.0351 = 3.51 cm.
    const Case cases[] = {
        {0, "mm", 10, 1.0},   {1, "cm", 3.5, 3.5}, {2, "in", 1, 2.54},
        {3, "pt", 100, 3.51}, {4, "p", 100, 3.76}, {2, "in", 0.5, 1.27},
    };
    for (const Case& c : cases) {
        char name[8] = {};
        getUnitName(c.unit, name);
        EXPECT_STREQ(name, c.name);
        EXPECT_NEAR(unitToCm(c.unit, c.value), c.cm, 1e-12) << c.name;
        EXPECT_NEAR(cmToUnit(c.unit, c.cm), c.value, 1e-9) << c.name;
        EXPECT_NEAR(cmToUnit(c.unit, unitToCm(c.unit, c.value)), c.value, 1e-12) << c.name;
    }
    // The stored factors are not 72 points per inch.
    EXPECT_DOUBLE_EQ(getUnitFactor(3), 0.0351);
    EXPECT_DOUBLE_EQ(getUnitFactor(4), 0.0376);
}

TEST(Units, DocumentLengthsInEachUnitCarryTheName) {
    struct Case {
        int16_t unit;
        int32_t units;
        double value;
        const char* name;
    };
    // 35100 units are 3.51 cm, and 3.51 / 0.0351 = 100 pt. The row with -5 shows that sign and
    // fraction survive.
    const Case cases[] = {
        {0, 210000, 210.0, "mm"}, {1, 210000, 21.0, "cm"}, {2, 25400, 1.0, "in"},
        {3, 35100, 100.0, "pt"},  {4, 3760, 10.0, "p"},    {1, -5, -0.0005, "cm"},
    };
    for (const Case& c : cases) {
        char name[8] = {};
        EXPECT_NEAR(docUnitsToUnit(c.unit, c.units, name), c.value, 1e-9) << c.name;
        EXPECT_STREQ(name, c.name);
    }
}

TEST(Units, DocumentUnitFollowsTheDocument) {
    GraphDocument document{};
    document.unit = 2;
    char name[8] = {};
    getCurrentUnitName(&document, name);
    EXPECT_STREQ(name, "in");
    EXPECT_DOUBLE_EQ(currentUnitToCm(&document, 2), 5.08);
    EXPECT_DOUBLE_EQ(cmToCurrentUnit(&document, 5.08), 2);
    double presets[6] = {};
    getGridPresets(&document, presets);
    EXPECT_DOUBLE_EQ(presets[0], 0.03125);
    EXPECT_DOUBLE_EQ(presets[5], 1.0);
    // Changing the field is enough: the next call overwrites all six presets with those of the new
    // unit.
    document.unit = 3;
    getGridPresets(&document, presets);
    const double points[6] = {3, 5, 10, 25, 50, 100};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(presets[i], points[i]);
}

TEST(Units, PageRectangleInCentimetresStartsAtTheCorner) {
    GraphDocument document{};
    document.pageWidth = 210000;
    document.pageHeight = 297000;
    // The page is centred on the origin, yet the expected rectangle starts at 0, so the offset
    // must not reach the result.
    document.pageX = -105000;
    document.pageY = -148500;
    double rect[4] = {};
    getPageRectCm(&document, rect);
    EXPECT_DOUBLE_EQ(rect[0], 0.0);
    EXPECT_DOUBLE_EQ(rect[1], 0.0);
    EXPECT_DOUBLE_EQ(rect[2], 21.0);
    EXPECT_DOUBLE_EQ(rect[3], 29.7);
}
