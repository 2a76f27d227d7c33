// Sizing a bulk fill at its end against sizing after every cell: the same
// widths and heights on tables of varied texts and fonts, one undo step, and
// wide fills in linear time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "tests/table/tablefixture.h"

namespace {

// A table font: the advance of each character class.
struct FontCase {
    const char* name;
    int32_t digit, letter, other;
    int32_t defaultLineHeight, minLineHeight, minColumnWidth;
    bool autoNaming;
};

constexpr FontCase kFonts[] = {
    {"even", 7, 7, 7, 20, 20, 60, false},
    {"proportional", 6, 9, 4, 20, 16, 40, false},
    {"large with names", 11, 14, 8, 31, 24, 30, true},
};

void setFont(TableDocument* doc, const FontCase& font) {
    doc->defaultColumnWidth = 60;
    doc->minColumnWidth = font.minColumnWidth;
    doc->defaultLineHeight = font.defaultLineHeight;
    doc->minLineHeight = font.minLineHeight;
    for (int c = 0; c < 256; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
        doc->charWidths[c].advance = digit ? font.digit : letter ? font.letter : font.other;
    }
}

// Numbers, dates, words, non-ASCII text (code page 850), rich texts of one to
// four lines and the empty text.
const char* const kTexts[] = {
    "1",
    "3.14159",
    "-2.5e-10",
    "14.12.2026",
    "2026-12-14 11:31",
    "Temperatur",
    "",
    "Gr\x81\xe1"
    "e",
    "a/Bbold/b",
    "x\ny",
    "a\nb\nc\nd",
    "1234567890123",
    "",
    "very long label of a column with words",
    "n/a",
    "//",
    "tall\none",
    "",
};

struct Step {
    int32_t line, column;
    const char* text;
};

// A deterministic fill: mostly in reading order (as an import writes),
// with overwrites, emptied cells and cells far beyond the table.
std::vector<Step> fillSteps() {
    std::vector<Step> steps;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    constexpr int32_t kTextCount = sizeof kTexts / sizeof kTexts[0];
    for (int32_t line = 1; line < 30; ++line)
        for (int32_t column = 1; column < 12; ++column)
            if (next() % 5 != 0) steps.push_back({line, column, kTexts[next() % kTextCount]});
    for (int k = 0; k < 300; ++k)
        steps.push_back(
            {static_cast<int32_t>(next() % 40), static_cast<int32_t>(next() % 16), kTexts[next() % kTextCount]});
    steps.push_back({55, 21, "far out\nand tall"});
    return steps;
}

// The table before the fill: some cells, a tall and a thin line, a wide and
// a narrow column.
void prepare(TableDocument* doc, const FontCase& font) {
    setFont(doc, font);
    tablePreferences.autoNaming = font.autoNaming;
    resizeTable(doc, 20, 8);
    setCellText(doc, 2, 2, "a\nb\nc", 0);
    setCellText(doc, 3, 3, "pre-existing", 0);
    setCellText(doc, 4, 1, "x/Iy/i", 0);
    setLineHeight(doc, 5, 90, 0);
    setLineHeight(doc, 6, 6, 0);
    setLineHeight(doc, 2, 120, 0);
    setColumnWidth(doc, 4, 300, 0);
    setColumnWidth(doc, 5, 3, 0);
}

void fill(TableDocument* doc, const std::vector<Step>& steps) {
    for (const Step& step : steps) setCellText(doc, step.line, step.column, step.text, 0);
}

class CellFittingTest : public TableTest {};

TEST_F(CellFittingTest, BulkFitGivesTheWidthsAndHeightsOfFittingEveryCell) {
    const std::vector<Step> steps = fillSteps();
    for (const FontCase& font : kFonts) {
        SCOPED_TRACE(font.name);
        TableDocument* each = newTableDocument();
        TableDocument* bulk = newTableDocument();
        prepare(each, font);
        prepare(bulk, font);
        ASSERT_EQ(tableSnapshot(each), tableSnapshot(bulk));
        fill(each, steps);
        {
            CellFittingScope fitting(bulk);
            fill(bulk, steps);
            // Nothing is sized before the scope ends.
            EXPECT_EQ(lineHeight(bulk, 55), bulk->defaultLineHeight);
        }
        EXPECT_EQ(tableSnapshot(bulk), tableSnapshot(each));
        // The fill did move widths and heights.
        EXPECT_GT(columnWidth(bulk, 11), 60);
        EXPECT_GT(lineHeight(bulk, 55), bulk->defaultLineHeight);
        deleteTableDocument(each);
        deleteTableDocument(bulk);
    }
}

TEST_F(CellFittingTest, NestedScopesFitOnceAtTheOutermostEnd) {
    tablePreferences.autoNaming = false;
    resizeTable(doc, 5, 5);
    beginCellFitting(doc);
    beginCellFitting(doc);
    setCellText(doc, 1, 1, "a long text that needs room", 0);
    endCellFitting(doc, 0);
    EXPECT_EQ(columnWidth(doc, 1), 60);
    EXPECT_TRUE(isFittingDeferred(doc));
    const int scrollUpdates = fake.scrollUpdates;
    endCellFitting(doc, 1);
    EXPECT_FALSE(isFittingDeferred(doc));
    EXPECT_EQ(columnWidth(doc, 1), 27 * 7 + 5);
    EXPECT_GT(fake.scrollUpdates, scrollUpdates);
    EXPECT_GT(fake.wholeRedraws, 0);
    // Without an open scope each cell is fitted at once again.
    setCellText(doc, 2, 2, "another long text, fitted now", 0);
    EXPECT_EQ(columnWidth(doc, 2), 29 * 7 + 5);
}

TEST_F(CellFittingTest, BulkFitIsOneUndoStepWithTheCells) {
    const std::vector<Step> steps = fillSteps();
    prepare(doc, kFonts[1]);
    const std::string before = snapshot();
    switchTableUndo(doc, 1);
    beginTableEdit(doc);
    {
        CellFittingScope fitting(doc);
        fill(doc, steps);
    }
    endTableEdit(doc, static_cast<int32_t>(ids::table::insertion));
    expectOneUndoStep(ids::table::insertion, before, 20, 8);
}

TEST_F(CellFittingTest, FillingManyColumnsAndLinesIsLinear) {
    // Titles of 200,000 columns, from the last one back, and one cell far
    // out: fitted after every cell, each width moved the edges of all later
    // columns.
    tablePreferences.autoNaming = false;
    constexpr int32_t kColumns = 200000;
    const auto start = std::chrono::steady_clock::now();
    {
        CellFittingScope fitting(doc);
        for (int32_t column = kColumns - 1; column >= 0; --column)
            ASSERT_EQ(setCellText(doc, 0, column, "a column title", 0), 1);
        ASSERT_EQ(setCellText(doc, 900000, kColumns - 1, "far\nout", 0), 1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(columnWidth(doc, 0), 14 * 7 + 5);
    EXPECT_EQ(columnWidth(doc, kColumns - 1), 14 * 7 + 5);
    EXPECT_EQ(doc->columnRecords[kColumns - 1].rightEdge, int64_t{kColumns} * (14 * 7 + 5));
    EXPECT_EQ(lineHeight(doc, 900000), 2 * 14 + 1 + 4);
}

} // namespace
