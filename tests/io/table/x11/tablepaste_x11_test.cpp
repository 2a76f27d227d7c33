// Text that xclip puts on the clipboard under a virtual X server, pasted
// into cells through the program's table import.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "io/table/importformats.h"
#include "io/table/tableimport.h"
#include "table/importformatops.h"
#include "table/tablewindowops.h"
#include "tests/table/x11/tableclipboard_x11_fixture.h"

using x11test::runPumping;

namespace {

// Drives the paste path from a foreign clipboard owner to the table's cells. SetUp installs the
// import services and format operations that pasteCells works through, after the base fixture is
// ready, and TearDown removes them before the base goes. The test first copies a cell, so that the
// program owns the clipboard and its loss to xclip can be observed.
class TablePasteX11 : public TableClipboardX11 {
protected:
    void SetUp() override {
        TableClipboardX11::SetUp();
        setTableWindowOps(tableImportServices());
        setImportFormatOps(&kImportFormatOps);
    }
    void TearDown() override {
        setImportFormatOps(nullptr);
        setTableWindowOps(nullptr);
        TableClipboardX11::TearDown();
    }
};

} // namespace

TEST_F(TablePasteX11, TextFromXclipIsPastedIntoCells) {
    doc->selLine1 = doc->selLine2 = 1, doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(copyCells(doc), 1);
    const std::string path = (dir / "in.txt").string();
    std::ofstream(path, std::ios::binary) << "Größe\t7\n8\t9\n";
    ASSERT_EQ(runPumping("xclip -selection clipboard -i '" + path + "' >/dev/null 2>&1"), "");
    // The program hears that another client took the clipboard.
    x11test::pumpUntil([] { return clipboardHoldsTable() == 0; });
    // Had the program still held its own table, the paste below could return the copied cell and
    // not the text from xclip.
    EXPECT_EQ(clipboardHoldsTable(), 0);
    doc->selLine1 = doc->selLine2 = 2, doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(pasteCells(doc), 1);
    // The UTF-8 input arrives as code page 850, one byte per letter.
    EXPECT_STREQ(getCellText(doc, 2, 1), "Gr\x94\xe1"
                                         "e");
    EXPECT_STREQ(getCellText(doc, 2, 2), "7");
    EXPECT_STREQ(getCellText(doc, 3, 1), "8");
    EXPECT_STREQ(getCellText(doc, 3, 2), "9");
}
