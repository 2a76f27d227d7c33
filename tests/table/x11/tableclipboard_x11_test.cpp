// The table clipboard under a virtual X server with xclip as the other
// program: a copied block is read as tab text (UTF-8).
#include <gtest/gtest.h>

#include "tests/table/x11/tableclipboard_x11_fixture.h"

using x11test::runPumping;

TEST_F(TableClipboardX11, XclipPrintsTheTabTextOfACopiedBlock) {
    // "Größe" and "µm" in code page 850.
    setCellText(doc, 1, 1,
                "Gr\x94\xe1"
                "e",
                0);
    setCellText(doc, 1, 2, "5 \xe6m", 0);
    setCellText(doc, 2, 1, "1.5", 0);
    doc->selLine1 = 1, doc->selColumn1 = 1, doc->selLine2 = 2, doc->selColumn2 = 2;
    ASSERT_EQ(copyCells(doc), 1);
    // UTF-8, and the lines end as other programs expect them.
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "Größe\t5 µm\n1.5\t\n");
}
