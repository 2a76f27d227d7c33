// The table clipboard with the program's clipboard on the headless window
// system: copy, cut, delete and paste as one undo step each, pasting the
// program's own block whatever else the clipboard holds, the rendered formats
// and the question at the program's end.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/windows/clipboard.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tableclipboard.h"
#include "table/tabletextwriter.h"
#include "table/tableundo.h"
#include "tests/table/tableclipboard_fixture.h"

namespace fs = std::filesystem;

namespace {

// The clipboard's bytes of a format, read as another program reads them.
std::string clipboardBytes(const char* format) {
    if (!openClipboard()) return "<not opened>";
    ClipboardBlock block{};
    std::string out = "<none>";
    if (getClipboardData(&block, format, 0)) out.assign(reinterpret_cast<const char*>(block.data));
    closeClipboard();
    return out;
}

} // namespace

using namespace tableclipboardtest;

TEST_F(TableClipboardTest, CopyCutDeleteAndPasteAreOneUndoStepEach) {
    const std::string block = cellTexts(doc, 1, 1, 3, 2);
    selectCells(doc, 3, 2, 1, 1);
    ASSERT_EQ(copyCells(doc), 1);
    EXPECT_EQ(clipboardHoldsTable(), 1);
    EXPECT_EQ(cellTexts(getClipboardTable(), 0, 0, 2, 1), block);
    EXPECT_TRUE(fake.undoList.empty()); // a copy changes nothing

    std::string before = snapshot();
    ASSERT_EQ(cutCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 1, 1, 3, 2), "|\n|\n|\n");
    expectOneUndoStep(ids::table::cutting, before, 6, 5);

    before = snapshot();
    selectCells(doc, 2, 3, 2, 4);
    ASSERT_EQ(deleteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 2, 3, 2, 4), "|\n");
    expectOneUndoStep(ids::table::deletion, before, 6, 5);

    // Pasted at (4, 3): the table grows to hold the block.
    before = snapshot();
    selectCells(doc, 4, 3, 5, 4);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 4, 3, 6, 4), block);
    EXPECT_EQ(doc->lineCount, 7);
    expectOneUndoStep(ids::table::insertion, before, 6, 5);
}

TEST_F(TableClipboardTest, TheProgramsOwnBlockIsPastedWhateverElseTheClipboardHolds) {
    selectCells(doc, 1, 1, 2, 1);
    ASSERT_EQ(copyCells(doc), 1);
    // Text put on the clipboard beside the block (no other owner).
    const char other[] = "other\tprogram";
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, other, sizeof other - 1), 1);
    selectCells(doc, 1, 4, 1, 4);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 1, 4, 2, 4), cellTexts(doc, 1, 1, 2, 1));
    EXPECT_STREQ(getCellText(doc, 1, 3), "\x84"
                                         "13");
}

TEST_F(TableClipboardTest, TheBlockIsRenderedAsCsvAndTabText) {
    setCellText(doc, 1, 1, "a,\"b\"", 0);
    setCellText(doc, 2, 2, "12.5", 0);
    selectCells(doc, 1, 1, 2, 2);
    ASSERT_EQ(copyCells(doc), 1);
    EXPECT_EQ(canPaste(), 1);
    const char* decimal = "12.5";
    EXPECT_EQ(clipboardBytes(kClipCsv), std::string("\"a,\"\"b\"\"\",\x84"
                                                    "12\r\n\x84"
                                                    "21,") +
                                            decimal + "\r\n");
    EXPECT_EQ(clipboardBytes(kClipText), std::string("a,\"b\"\t\x84"
                                                     "12\r\n\x84"
                                                     "21\t") +
                                             decimal + "\r\n");
    // The exchange files are gone once read.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(TableClipboardTest, EndingTheProgramWithALargeBlockAsks) {
    struct Case {
        int32_t lines, columns;
        bool asks;
    };
    for (const Case& c : {Case{30, 20, true}, Case{20, 25, false}}) {
        SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.columns));
        clearShownMessages();
        resizeTable(doc, 40, 30);
        for (int32_t l = 0; l < 40; ++l)
            for (int32_t col = 0; col < 30; ++col) putCellText(doc, l, col, "1", 1);
        selectCells(doc, 1, 1, c.lines, c.columns);
        ASSERT_EQ(copyCells(doc), 1);
        setMessageAnswer(1); // "No": the block is not kept
        // What the main window does when the program ends.
        renderClipboard(kClipboardClosing, nullptr);
        setMessageAnswer(0);
        EXPECT_EQ(shownMessageIds() == std::vector<StringId>{ids::graph::keepClipboardBlock}, c.asks);
        EXPECT_EQ(clipboardHoldsTable(), c.asks ? 0 : 1);
        EXPECT_EQ(getClipboardTable()->lineCount, c.asks ? 0 : c.lines);
    }
}
