// The sizing of imported cells: done once at the end of an import, with the
// widths and heights of fitting every cell as it is stored, one undo step,
// and linear time for very wide and very long files.
#include <chrono>
#include <string>
#include <vector>

#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "table/window/roleoptionsdialog.h"
#include "tests/framework/scratch_dir.h"
#include "tests/table/tablefixture.h"

namespace {

class ImportSizingTest : public TableTest {
protected:
    ScratchDir dir;
    void SetUp() override {
        TableTest::SetUp();
        setImportHostOps(nullptr);
        tablePreferences.autoNaming = 0;
    }
    static ImportOptions csvOptions() {
        ImportOptions o;
        o.kind = ImportKind::text;
        o.separator = ',';
        o.options = importopt::everySeparator | importopt::quoted;
        o.quote1 = '"';
        return o;
    }
};

TEST_F(ImportSizingTest, ImportedCellsAreSizedAsFittingEachCellWouldAndUndoneInOneStep) {
    switchTableUndo(doc, 1);
    resizeTable(doc, 3, 3);
    setLineHeight(doc, 2, 70, 0); // taller than its texts: fitting shrinks it
    const std::string before = snapshot();
    const std::string path = dir.write("sizes.csv", "1,2.5,14.12.2026,short\n"
                                                    "\"two\nlines\",Gr\x81\xe1"
                                                    "e,a much longer text than the others,x\n"
                                                    "-1e-300,,\"/Bbold/b\",\"one\ntwo\nthree\"\n");
    ImportOptions o = csvOptions();
    doc->selLine1 = doc->selLine2 = 1;
    doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(importTableFile(doc, path.c_str(), nullptr, &o, 1, 1, 0, 0), 1);
    // The same cells stored one by one into a copy of the table as it was,
    // each fitted at once.
    TableDocument* each = newTableDocument();
    each->defaultColumnWidth = each->minColumnWidth = doc->defaultColumnWidth;
    each->defaultLineHeight = each->minLineHeight = each->unitHeight = doc->defaultLineHeight;
    for (auto& w : each->charWidths) w.advance = 7;
    resizeTable(each, 3, 3);
    setLineHeight(each, 2, 70, 0);
    for (int32_t line = 1; line < doc->lineCount; ++line)
        for (int32_t column = 1; column < doc->columnCount; ++column)
            setCellText(each, line, column, getCellText(doc, line, column), 0);
    resizeTable(each, doc->lineCount, doc->columnCount);
    EXPECT_EQ(snapshot(), tableSnapshot(each));
    EXPECT_EQ(columnWidth(doc, 3), 34 * 7 + 5); // "a much longer text than the others"
    EXPECT_EQ(lineHeight(doc, 2), 2 * 14 + 1 + 4);
    EXPECT_EQ(lineHeight(doc, 3), 3 * 14 + 1 + 4);
    deleteTableDocument(each);
    expectOneUndoStep(ids::table::importing, before, 3, 3);
}

TEST_F(ImportSizingTest, WideAndLongFilesImportInLinearTime) {
    // 100,000 titles over 100,000 numbers, a column of zeros, then a cell at
    // line 900,000 of column 100,000: fitted cell by cell, every label moved
    // the edges of all later columns.
    constexpr int32_t kColumns = 100000;
    constexpr int32_t kFarLine = 900000;
    std::string bytes;
    for (int32_t c = 0; c < kColumns; ++c) bytes += "Title " + std::to_string(c) + (c + 1 < kColumns ? "," : "\n");
    for (int32_t c = 0; c < kColumns; ++c) bytes += std::to_string(c) + (c + 1 < kColumns ? "," : "\n");
    for (int32_t line = 2; line < kFarLine; ++line) bytes += "0\n";
    bytes += std::string(static_cast<size_t>(kColumns - 1), ',') + "far\n";
    const std::string path = dir.write("wide.csv", bytes);
    doc->roleOptions |= roleoption::titlesFromTable;
    doc->selLine1 = doc->selLine2 = 0;
    doc->selColumn1 = doc->selColumn2 = 1;
    ImportOptions o = csvOptions();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(importTableFile(doc, path.c_str(), nullptr, &o, 1, 1, 1, 0), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(usedLineCount(doc), kFarLine + 1);
    EXPECT_EQ(std::string(getCellText(doc, kFarLine, kColumns)), "far");
    EXPECT_EQ(std::string(getCellText(doc, 1, kColumns)), std::to_string(kColumns - 1));
    // The titles are labelled with the file's name and their columns fitted
    // to the labelled titles (two lines: "wide" over the title).
    const std::string title = getCellText(doc, 0, kColumns);
    EXPECT_EQ(title, "wide\nTitle " + std::to_string(kColumns - 1));
    EXPECT_EQ(columnWidth(doc, kColumns), static_cast<int32_t>(title.size()) * 10 + 5);
    EXPECT_EQ(lineHeight(doc, 0), 2 * 14 + 1 + 4);
    // Every column fitted to its labelled title.
    int64_t edge = columnWidth(doc, 0);
    for (int32_t c = 0; c < kColumns; ++c)
        edge += int64_t{11 + static_cast<int64_t>(std::to_string(c).size())} * 10 + 5;
    EXPECT_EQ(doc->columnRecords[kColumns].rightEdge, edge);
}

} // namespace
