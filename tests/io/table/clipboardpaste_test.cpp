// Text and CSV that other programs put on the clipboard, pasted into cells
// through the program's table import, as one undo step.
#include <string>

#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "tests/table/tableclipboard_fixture.h"

namespace {

class ClipboardPasteTest : public TableClipboardTest {
protected:
    void SetUp() override {
        TableClipboardTest::SetUp();
        installFakeTableWindowOpsWithImport(importTableFile);
    }
};

} // namespace

using namespace tableclipboardtest;

TEST_F(ClipboardPasteTest, TextAndCsvOfOtherProgramsArePastedIntoCells) {
    selectCells(doc, 1, 1, 1, 1);
    ASSERT_EQ(copyCells(doc), 1);
    putOtherText(kClipText, "p q\tr\r\ns\n");
    EXPECT_EQ(clipboardHoldsTable(), 0); // the other program took the clipboard
    selectCells(doc, 2, 2, 2, 2);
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
    selectCells(doc, 4, 1, 4, 1);
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_EQ(cellTexts(doc, 4, 1, 5, 3), "1|a,b|say \"hi\"\ntwo\nlines||x\n");
    expectOneUndoStep(ids::table::insertion, before, 6, 5);
}
