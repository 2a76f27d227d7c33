// The table clipboard with the program's clipboard on the headless window
// system: copy, cut, delete and paste as one undo step each, pasting the
// program's own block whatever else the clipboard holds, text and CSV from
// other programs, the rendered formats and the question at the program's end.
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
#include "tablefixture.h"

namespace fs = std::filesystem;

namespace {

int32_t mainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// Another program's copy: it takes the clipboard with text or CSV.
int32_t otherRenderer(int16_t, void*) { return 0; }

std::string cellTexts(const TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    std::string out;
    for (int32_t l = line1; l <= line2; ++l) {
        for (int32_t c = column1; c <= column2; ++c)
            out += std::string(c > column1 ? "|" : "") + getCellText(doc, l, c);
        out += "\n";
    }
    return out;
}

void select(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    doc->selLine1 = line1, doc->selColumn1 = column1, doc->selLine2 = line2, doc->selColumn2 = column2;
}

// The clipboard's bytes of a format, read as another program reads them.
std::string clipboardBytes(const char* format) {
    if (!openClipboard()) return "<not opened>";
    ClipboardBlock block{};
    std::string out = "<none>";
    if (getClipboardData(&block, format, 0)) out.assign(reinterpret_cast<const char*>(block.data));
    closeClipboard();
    return out;
}

void putOtherText(const char* format, const std::string& text) {
    ASSERT_EQ(setClipboardOwner(otherRenderer, 0), 1);
    ASSERT_EQ(putClipboardData(format, kClipText0, text.data(), static_cast<int32_t>(text.size())), 1);
}

} // namespace

class TableClipboardTest : public TableTest {
protected:
    fs::path dir;
    void SetUp() override {
        TableTest::SetUp();
        ::unsetenv("DISPLAY");
        dir = fs::temp_directory_path() / ("qavo-tabclip-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        installMessageRecorder();
        clearShownMessages();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", mainHandler, nullptr, 1), nullptr);
        startTableModule();
        installFakeTableWindowOpsWithoutImport();
        switchTableUndo(doc, 1);
        resizeTable(doc, 6, 5);
        for (int32_t l = 0; l < 6; ++l)
            for (int32_t c = 0; c < 5; ++c) {
                const std::string t = "\x84" + std::to_string(l) + std::to_string(c);
                putCellText(doc, l, c, t.c_str(), static_cast<int32_t>(t.size()));
            }
    }
    void TearDown() override {
        endTableModule();
        termWindowLibrary();
        installMessageRecorder();
        setMessageAnswer(0);
        ::unsetenv("QAVOTMP");
        fs::remove_all(dir);
        TableTest::TearDown();
    }
    void expectOneUndoStep(StringId menuText, const std::string& before, int32_t lines, int32_t columns) {
        ASSERT_EQ(fake.undoList.size(), 1u);
        EXPECT_EQ(fake.undoList[0].menuText, menuText);
        const std::string after = snapshot();
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(snapshot(lines, columns), before);
        ASSERT_TRUE(redoTable(fake));
        EXPECT_EQ(snapshot(), after);
        clearFakeUndoList(fake);
    }
};

TEST_F(TableClipboardTest, CopyCutDeleteAndPasteAreOneUndoStepEach) {
    const std::string block = cellTexts(doc, 1, 1, 3, 2);
    select(doc, 3, 2, 1, 1);
    ASSERT_EQ(copyCells(doc), 1);
    EXPECT_EQ(clipboardHoldsTable(), 1);
    EXPECT_EQ(cellTexts(getClipboardTable(), 0, 0, 2, 1), block);
    EXPECT_TRUE(fake.undoList.empty()); // a copy changes nothing

    std::string before = snapshot();
    ASSERT_EQ(cutCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 1, 1, 3, 2), "|\n|\n|\n");
    expectOneUndoStep(ids::table::cutting, before, 6, 5);

    before = snapshot();
    select(doc, 2, 3, 2, 4);
    ASSERT_EQ(deleteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 2, 3, 2, 4), "|\n");
    expectOneUndoStep(ids::table::deletion, before, 6, 5);

    // Pasted at (4, 3): the table grows to hold the block.
    before = snapshot();
    select(doc, 4, 3, 5, 4);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 4, 3, 6, 4), block);
    EXPECT_EQ(doc->lineCount, 7);
    expectOneUndoStep(ids::table::insertion, before, 6, 5);
}

TEST_F(TableClipboardTest, TheProgramsOwnBlockIsPastedWhateverElseTheClipboardHolds) {
    select(doc, 1, 1, 2, 1);
    ASSERT_EQ(copyCells(doc), 1);
    // Text put on the clipboard beside the block (no other owner).
    const char other[] = "other\tprogram";
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, other, sizeof other - 1), 1);
    select(doc, 1, 4, 1, 4);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 1, 4, 2, 4), cellTexts(doc, 1, 1, 2, 1));
    EXPECT_STREQ(getCellText(doc, 1, 3), "\x84"
                                         "13");
}

TEST_F(TableClipboardTest, TheBlockIsRenderedAsCsvAndTabText) {
    setCellText(doc, 1, 1, "a,\"b\"", 0);
    setCellText(doc, 2, 2, "12.5", 0);
    select(doc, 1, 1, 2, 2);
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

TEST_F(TableClipboardTest, TextAndCsvOfOtherProgramsArePastedIntoCells) {
    select(doc, 1, 1, 1, 1);
    ASSERT_EQ(copyCells(doc), 1);
    putOtherText(kClipText, "p q\tr\r\ns\n");
    EXPECT_EQ(clipboardHoldsTable(), 0); // the other program took the clipboard
    select(doc, 2, 2, 2, 2);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 2, 2, 3, 4), "p|q|r\ns|\x84"
                                          "33|\x84"
                                          "34\n");
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_EQ(fake.undoList[0].menuText, ids::table::insertion);
    clearFakeUndoList(fake);

    // CSV comes before text, with quotes, the separator and line feeds.
    const std::string before = snapshot();
    ASSERT_EQ(setClipboardOwner(otherRenderer, 0), 1);
    const std::string csv = "1,\"a,b\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",,x\r\n";
    ASSERT_EQ(putClipboardData(kClipCsv, kClipText0, csv.data(), static_cast<int32_t>(csv.size())), 1);
    const char text[] = "not this";
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, text, sizeof text - 1), 1);
    select(doc, 4, 1, 4, 1);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 4, 1, 5, 3), "1|a,b|say \"hi\"\ntwo\nlines||x\n");
    expectOneUndoStep(ids::table::insertion, before, 6, 5);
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
        select(doc, 1, 1, c.lines, c.columns);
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
