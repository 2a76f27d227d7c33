// The import format table: its rows in order, their file-name tests, and the
// view of it that the formula editor's link button and the main window's
// Import table command filter with.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/resources/reslib.h"
#include "io/table/importformats.h"
#include "resources/stringids.h"
#include "table/importformatops.h"
#include "table/importoptions.h"

namespace {

TEST(ImportFormatsTest, ElevenRowsInTheOrderOfTheKinds) {
    const int16_t kinds[] = {0, 0, 0, 0, 0, 1, 2, 2, 3, 4, 5};
    const int16_t textOptions[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    const uint32_t separatorChoice[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const StringId names[] = {0x04D20044, 0x04D20045, 0x04D20046, 0x04D20058, 0x04D20059, 0x04D20047,
                              0x04D20048, 0x04D20049, 0x04D20050, 0x04D20057, 0x04D2004C};
    ASSERT_EQ(kImportFormatCount, 11);
    for (int16_t row = 0; row < kImportFormatCount; ++row) {
        SCOPED_TRACE(row);
        const ImportFormat* f = importFormatAt(row);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, kinds[row]);
        EXPECT_EQ(f->textOptions, textOptions[row]);
        EXPECT_EQ(f->separatorChoice, separatorChoice[row]);
        EXPECT_EQ(f->name, names[row]);
    }
    EXPECT_EQ(importFormatAt(-1), nullptr);
    EXPECT_EQ(importFormatAt(11), nullptr);
    EXPECT_EQ(importFormatAt(kCsvSemicolonRow)->name, ids::table::csvSemicolonFormat);
}

TEST(ImportFormatsTest, EachRowAcceptsTheFilesOfItsType) {
    // Rows that accept the file, as a string of row digits ("a" for 10).
    struct Case {
        const char* path;
        const char* rows;
    } cases[] = {
        {"/d/messung.TXT", "01"},       {"/d/messung.asc", "01"},  {"/d/messung.Dat", "01"},
        {"/d/messung.prn", "01"},       {"/d/messung.xyz", "01"}, // an extension the program does not know
        {"/d/messung", "01a"},                                    // no extension: text, and the KPTS worksheets
        {"/d/messung.csv", "234"},      {"/d/messung.dif", "5"},   {"/d/messung.wks", "67"},
        {"/d/messung.WK1", "67"},       {"/d/messung.wk3", "6"},   {"/d/messung.dbf", "8"},
        {"/d/messung.xls", "9"},        {"/d/messung.LSS", "01a"}, // unknown to the file types, so also text
        {"/d/messung.LSS2", "01a"},                                // any extension that begins with LSS
        {"/d/messung.lss", "01"},                                  // compared with case
        {"/d/messung.qtf", ""},                                    // a table document is no import
        {"/d/ordner.dbf/datei", "01a"},                            // only the name's extension counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string rows;
        for (int16_t row = 0; row < kImportFormatCount; ++row)
            if (importFormatAt(row)->acceptsFile(c.path)) rows += row < 10 ? static_cast<char>('0' + row) : 'a';
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(ImportFormatsTest, TheLowerLayersSeeTheTableOnceItIsInstalled) {
    setImportFormatOps(nullptr);
    EXPECT_EQ(countImportFormats(), 0);
    EXPECT_EQ(anyImportFormatAccepts("/d/a.csv"), 0);
    setImportFormatOps(&kImportFormatOps);
    EXPECT_EQ(countImportFormats(), 11);
    EXPECT_EQ(importFormatName(8), ids::table::dbaseFormat);
    EXPECT_EQ(importFormatName(11), 0u);
    EXPECT_EQ(importFormatAccepts(9, "/d/a.XLS"), 1);
    EXPECT_EQ(importFormatAccepts(8, "/d/a.XLS"), 0);
    EXPECT_EQ(anyImportFormatAccepts("/d/a.dif"), 1);
    EXPECT_EQ(anyImportFormatAccepts("/d/a.qgf"), 0);
    setImportFormatOps(nullptr);
}

TEST(ImportFormatsTest, EveryNameIsADistinctTextOfTheLibrary) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    std::set<std::string> seen;
    for (int16_t row = 0; row < kImportFormatCount; ++row) {
        const char* name = getResString(importFormatAt(row)->name);
        ASSERT_NE(name, nullptr) << row;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}

} // namespace
