// QTF saves killed at random moments: the table file is always whole, its
// backup always there, and the next start leaves no work file behind.
#include <gtest/gtest.h>

#include <string>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tableprefs.h"
#include "tablefixture.h"
#include "tests/support/killedsaves.h"

namespace {

class TableKilledSaveTest : public TableTest {
protected:
    KilledSaveFolders folders;
    int16_t hadBackups = 0;
    void SetUp() override {
        TableTest::SetUp();
        hadBackups = tablePreferences.makeBackups;
        tablePreferences.makeBackups = 1;
    }
    void TearDown() override {
        tablePreferences.makeBackups = hadBackups;
        TableTest::TearDown();
    }
};

TEST_F(TableKilledSaveTest, AKilledSaveLeavesTheTableWholeItsBackupAndNoWorkFile) {
    // About 130 KB of numbers and texts: long enough a save for the kills to
    // fall inside it, short enough for a hundred saves under the sanitizers.
    for (int32_t l = 1; l <= 700; ++l)
        for (int32_t c = 1; c <= 12; ++c) {
            const std::string cell = c % 4 ? std::to_string(l * 1000.25 + c) : "line " + std::to_string(l) + " text";
            ASSERT_EQ(setCellText(doc, l, c, cell.c_str(), 0), 1);
        }
    const std::string target = folders.docs() + "/DATA.QTF";
    runKilledSaves(
        folders, target,
        [&](int version) {
            if (version == 1) setCellText(doc, 1, 1, "the other version", 0);
            return writeTableFile(doc, target.c_str()) == 1;
        },
        100, 144u);
}

} // namespace
