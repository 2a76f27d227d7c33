/*
 * Checks the paper format lookups and the page setup of a document against a local table of
 * expected sizes. The lookups by index come first, then setPageSize, which turns a requested width
 * and height into a format and an orientation and fills in the document's page size, origin and
 * grid steps. The later tests start from a document set up that way, then change it or read it
 * back. Two scales run through the numbers: sizes are requested in tenths of a millimetre, while
 * the document holds its page in units a hundred times finer.
 */
#include "graph/editor/pageformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

struct Format {
    int32_t shortSide, longSide;
};
// Indexed by format number, so the order of the rows matters. Row 1, A4, is also what the size
// matching falls back to.
const Format kFormats[10] = {
    {1480, 2100}, {2100, 2970}, {2970, 4200}, {1778, 2667}, {2159, 2794},
    {2159, 3302}, {2794, 4318}, {4200, 5940}, {5940, 8400}, {8400, 11880},
};

} // namespace

TEST(PageFormat, TenPaperFormatsInBothOrientations) {
    for (int16_t i = 0; i < 10; ++i) {
        int32_t w = -1, h = -1;
        ASSERT_EQ(getPaperSize(i, kPortrait, &w, &h), 1);
        EXPECT_EQ(w, kFormats[i].shortSide) << i;
        EXPECT_EQ(h, kFormats[i].longSide) << i;
        ASSERT_EQ(getPaperSize(i, kLandscape, &w, &h), 1);
        EXPECT_EQ(w, kFormats[i].longSide) << i;
        EXPECT_EQ(h, kFormats[i].shortSide) << i;
        // Orientation comes before the index here, the other way round from getPaperSize.
        ASSERT_EQ(getPaperSizeUnits(kPortrait, i, &w, &h), 1);
        EXPECT_EQ(w, kFormats[i].shortSide * 100) << i; // a tenth of a millimetre is 100 units
        EXPECT_EQ(h, kFormats[i].longSide * 100) << i;
    }
}

TEST(PageFormat, IndexBeyondTheTableIsRefusedAndOutputsStay) {
    // No format has these sizes, so a refused call that still wrote its outputs would show up
    // below.
    int32_t w = 7, h = 8;
    EXPECT_EQ(getPaperSize(10, kPortrait, &w, &h), 0);
    EXPECT_EQ(getPaperSize(-1, kPortrait, &w, &h), 0);
    EXPECT_EQ(getPaperSizeUnits(kPortrait, 10, &w, &h), 0);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);
    char name[31] = "unchanged";
    EXPECT_EQ(getPaperName(10, name), 0);
    EXPECT_STREQ(name, "unchanged");
}

TEST(PageFormat, PaperNamesComeFromTheLibraryOrThePlainNames) {
    char name[31] = {};
    // This runs before openResLib, so the name has to come from the plain names.
    ASSERT_EQ(getPaperName(1, name), 1);
    EXPECT_STREQ(name, "A4");
    std::string path = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(path.c_str()), 1) << path;
    for (int16_t i = 0; i < 10; ++i) {
        ASSERT_EQ(getPaperName(i, name), 1);
        const char* text = findResString(ids::graph::firstPaperName + i);
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(std::string(name), std::string(text).substr(0, 30)) << i;
    }
    // findResString takes no handle, so the open library is shared state; closing it keeps it from
    // reaching later tests.
    closeResLib();
}

TEST(PageFormat, PageSizeIsMatchedToItsFormat) {
    struct Case {
        int32_t width, height;
        // With 0 only an exact fit counts; with 1 the format that holds the page with the least
        // excess width plus height is taken. 2159 x 2800 passes over format 4, whose long side of
        // 2794 is 6 too short, and takes format 5.
        int16_t nearest;
        int16_t format, orientation;
        const char* why;
    };
    const Case cases[] = {
        {2100, 2970, 0, 1, kPortrait, "A4 portrait"},
        {2970, 2100, 0, 1, kLandscape, "A4 landscape"},
        {2794, 2159, 0, 4, kLandscape, "letter landscape"},
        {11880, 8400, 0, 9, kLandscape, "largest format"},
        {1480, 2100, 0, 0, kPortrait, "smallest format"},
        {2000, 2000, 0, 1, kPortrait, "square: portrait, no exact format: fallback"},
        {2101, 2970, 0, 1, kPortrait, "exact matching only"},
        {2200, 3000, 1, 6, kPortrait, "nearest: 594 + 1318 beats format 2's 770 + 1200"},
        {3000, 2200, 1, 6, kLandscape, "nearest, landscape"},
        {2100, 2970, 1, 1, kPortrait, "nearest takes an exact fit"},
        {1000, 1000, 1, 0, kPortrait, "nearest: the smallest format holds it"},
        {2159, 2800, 1, 5, kPortrait, "nearest: legal (0 + 502) before tabloid"},
        {8401, 11880, 1, 1, kPortrait, "larger than every format: fallback"},
        {12000, 9000, 1, 1, kLandscape, "larger than every format, landscape"},
    };
    for (const Case& c : cases) {
        GraphDocument document{};
        setPageSize(&document, c.width, c.height, 1, c.nearest);
        EXPECT_EQ(document.paperFormat, c.format) << c.why;
        EXPECT_EQ(document.orientation, c.orientation) << c.why;
        // The page takes the chosen format's size, not the size asked for.
        const Format& f = kFormats[c.format];
        int32_t w = c.orientation == kPortrait ? f.shortSide : f.longSide;
        int32_t h = c.orientation == kPortrait ? f.longSide : f.shortSide;
        EXPECT_EQ(document.pageWidth, w * 100) << c.why;
        EXPECT_EQ(document.pageHeight, h * 100) << c.why;
        // The document's origin is the middle of the page: A4 portrait is 210000 units wide and
        // starts at x = -105000.
        EXPECT_EQ(document.pageX, -(w * 100 / 2)) << c.why;
        EXPECT_EQ(document.pageY, -(h * 100 / 2)) << c.why;
    }
}

TEST(PageFormat, GridStepsFollowTheUnit) {
    // Indexed by unit: 0 and 1 get half steps, 2 to 4 whole ones.
    const double steps[5] = {0.5, 0.5, 1.0, 1.0, 1.0};
    for (int16_t unit = 0; unit < 5; ++unit) {
        GraphDocument document{};
        setPageSize(&document, 2100, 2970, unit, 0);
        EXPECT_EQ(document.unit, unit);
        EXPECT_DOUBLE_EQ(document.gridStepX, steps[unit]) << unit;
        EXPECT_DOUBLE_EQ(document.gridStepY, steps[unit]) << unit;
    }
}

TEST(PageFormat, ApplyingAFormatTellsWhatChanged) {
    GraphDocument document{};
    setPageSize(&document, 2100, 2970, 1, 0);
    // The calls build on each other. After this first one, each changes a single argument, so the
    // result can be put down to it.
    EXPECT_EQ(applyPageFormat(&document, 1, 1, kPortrait), PageChange::none);
    EXPECT_EQ(applyPageFormat(&document, 1, 0, kPortrait), PageChange::unitChanged);
    EXPECT_EQ(document.unit, 0);
    EXPECT_EQ(applyPageFormat(&document, 1, 0, kLandscape), PageChange::pageChanged);
    EXPECT_EQ(document.pageWidth, 297000);
    EXPECT_EQ(applyPageFormat(&document, 6, 0, kLandscape), PageChange::pageChanged);
    EXPECT_EQ(document.paperFormat, 6);
    EXPECT_EQ(document.pageHeight, 279400);
    int16_t orientation = -1, format = -1, unit = -1;
    getPageFormat(&document, &orientation, &format, &unit);
    EXPECT_EQ(orientation, kLandscape);
    EXPECT_EQ(format, 6);
    EXPECT_EQ(unit, 0);
}

TEST(PageFormat, PrintAreaInDocumentUnitsFromThePageCorner) {
    GraphDocument document{};
    setPageSize(&document, 2100, 2970, 1, 0);
    // Left, top, width and height in centimetres: A4 is 21.0 x 29.7, less 1 cm at each edge.
    const double area[4] = {1.0, 1.0, 19.0, 27.7};
    for (int i = 0; i < 4; ++i) document.printArea[i] = area[i];
    Rect rect{};
    getPrintAreaUnits(&document, &rect);
    // One centimetre is 10000 units, counted from the page corner at x = -105000, which gives
    // -95000.
    EXPECT_EQ(rect.x, 10000 - 105000);
    EXPECT_EQ(rect.y, 10000 - 148500);
    EXPECT_EQ(rect.w, 190000);
    EXPECT_EQ(rect.h, 277000);
}
