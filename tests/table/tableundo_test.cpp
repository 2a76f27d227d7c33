// Edits, undo steps and their replay through a window undo list.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tablefont.h"
#include "table/tablegeometry.h"
#include "table/tablelines.h"
#include "table/tablerecorders.h"
#include "table/tableprefs.h"
#include "table/tabletitles.h"
#include "tablefixture.h"

namespace {

// Checks that table edits can be undone and redone exactly. Between beginTableEdit and
// endTableEdit the recorders gather entries in the document; the outermost end hands them as one
// step to the fake window's undo list, from which undoTable and redoTable replay them. EditCase
// pairs a name with an edit, and one parameterised test runs each of them on the same filled table
// and compares snapshots. The other tests take single rules: nesting, limits, failed pushes,
// redrawing and the size of the records.
struct EditCase {
    const char* name;
    std::function<void(TableDocument*)> edit;
};

// A filled table with roles, formats, formulas, titles and odd sizes.
void fillTable(TableDocument* doc) {
    resizeTable(doc, 8, 5);
    for (int32_t l = 0; l < 8; ++l)
        for (int32_t c = 0; c < 5; ++c)
            if ((l + c) % 3) {
                // A filled cell holds line * 10 + column, and every third cell stays empty: cell
                // 2,2 is "22", while cell 3,3 is empty as (3 + 3) % 3 is 0. Later tests rely on
                // these texts.
                const std::string text = std::to_string(l * 10 + c);
                putCellText(doc, l, c, text.c_str(), static_cast<int32_t>(text.size()));
            }
    doc->columnRecords[1].roleKind = ColumnRole::x;
    doc->columnRecords[1].roleOrdinal = 1;
    doc->columnRecords[2].roleKind = ColumnRole::y;
    doc->columnRecords[2].roleOrdinal = 1;
    doc->columnRecords[2].roleFlags = kRightAxisFlag;
    doc->columnRecords[3].hasFormat = 1;
    std::strcpy(doc->columnRecords[3].displayFormat, "0.00");
    doc->columnRecords[4].formula = "C2+C3";
    doc->columnRecords[4].formulaMarks = kFormulaMark;
    doc->lineRecords[4].chosen = 0;
    std::strcpy(doc->titles[0], "first");
    setColumnWidth(doc, 2, 90, 0);
    setLineHeight(doc, 3, 35, 0);
}

// Several cases write beyond the 8 lines and 5 columns of the filled table, which makes it grow. A
// new case must change the table, or the test stops at its comparison of before and after.
const EditCase kEditCases[] = {
    {"cell text with naming and sizing",
     [](TableDocument* doc) { setCellText(doc, 9, 6, "a text wide enough to widen", 1); }},
    {"cell emptied", [](TableDocument* doc) { clearCell(doc, 2, 2); }},
    // Line 3 was set to 35 pixels by hand: the edit cuts it to its text.
    {"cell in a line of a height set by hand", [](TableDocument* doc) { setCellText(doc, 3, 2, "x", 1); }},
    {"line height", [](TableDocument* doc) { setLineHeight(doc, 5, 50, 1); }},
    {"rich cell text", [](TableDocument* doc) { setCellText(doc, 2, 3, "one\ntwo\nthree", 1); }},
    {"cell block",
     [](TableDocument* doc) {
         recordCellRange(doc, 2, 1, 5, 3);
         for (int32_t l = 2; l <= 5; ++l)
             for (int32_t c = 1; c <= 3; ++c) putCellText(doc, l, c, "new", l == 3 ? 0 : 3);
         putCellText(doc, 0, 2, "renamed", 7);
         putCellText(doc, 4, 0, "line", 4);
     }},
    {"cell block from line 0 beyond the table",
     [](TableDocument* doc) {
         recordCellRange(doc, 11, 7, 0, 0);
         for (int32_t l = 0; l <= 11; ++l) putCellText(doc, l, l % 8, "z", 1);
     }},
    {"chosen flags",
     [](TableDocument* doc) {
         setLineChosen(doc, 2, 0);
         setLineChosen(doc, 4, 1);
     }},
    {"column record",
     [](TableDocument* doc) {
         ColumnRecord record = doc->columnRecords[4];
         record.formula = "C1*C1";
         record.formulaDecimals = 7;
         record.hasFormat = 1;
         std::strcpy(record.displayFormat, "hh:mm");
         setColumnRecord(doc, 4, record);
         copyColumnRecord(doc, 3, 1);
     }},
    {"column roles",
     [](TableDocument* doc) {
         // Column 2 has a role that changes, column 1 one that is cleared, and column 3 gets its
         // first.
         setColumnRoleFields(doc, 2, 3, ColumnRole::z, 0);
         clearColumnRole(doc, 1);
         setColumnRoleFields(doc, 3, 1, ColumnRole::deviationMinus, -1);
     }},
    {"titles",
     [](TableDocument* doc) {
         const char* titles[3] = {"a", nullptr, "c"};
         setTableTitles(doc, titles);
     }},
    {"column width drag", [](TableDocument* doc) { setColumnWidth(doc, 1, 200, 1); }},
    {"table font", [](TableDocument* doc) { setTableFont(doc, 7, 18000); }},
    {"column edges",
     [](TableDocument* doc) {
         setColumnEdge(doc, 0, 33);
         setColumnEdge(doc, 3, 999);
     }},
    {"column edges and line flags in bulk",
     [](TableDocument* doc) {
         recordCellRange(doc, 3, 2, 6, 4);
         doc->flags &= static_cast<uint8_t>(~tableflag::undoOn); // moves without recording
         for (int32_t c = 2; c < 5; ++c) doc->columnRecords[c].rightEdge += 15;
         setLineChosen(doc, 5, 0);
         setLineChosen(doc, 4, 1);
         doc->flags |= tableflag::undoOn;
     }},
    {"everything at once",
     [](TableDocument* doc) {
         setCellText(doc, 1, 1, "changed", 1);
         setLineChosen(doc, 1, 0);
         setColumnRoleFields(doc, 4, 2, ColumnRole::y, 1);
         setColumnWidth(doc, 4, 10, 0);
         recordRedrawAll(doc);
         // Cell 1,1 is recorded a second time here, after its text has changed. Undo has to replay
         // from the newest entry back, or "changed" would be put back last.
         recordCellRange(doc, 1, 1, 2, 2);
         putCellText(doc, 2, 2, "bulk", 4);
     }},
};

} // namespace

// Joins the table fixture, with its document and fake window, to the edit cases as parameters.
class TableEditCaseTest : public TableTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TableEditCaseTest, UndoAndRedoRestoreTheTableExactly) {
    fillTable(doc);
    const std::string before = snapshot();
    beginTableEdit(doc);
    GetParam().edit(doc);
    endTableEdit(doc, ids::table::cellText);
    const std::string after = snapshot();
    // An edit without effect would pass all the checks below.
    ASSERT_NE(before, after);
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_EQ(fake.undoList[0].menuText, ids::table::cellText);
    // The entries have moved into the pushed step; left here they would join the next one.
    EXPECT_EQ(doc->undoEntries.count, 0);

    // Undo leaves a grown table grown; what was there before comes back
    // exactly and the grown part is empty again.
    ASSERT_TRUE(undoTable(fake));
    // The snapshot is limited to the 8 lines and 5 columns of the filled table because a grown
    // table keeps its size. After a redo the whole table is compared.
    EXPECT_EQ(snapshot(8, 5), before);
    EXPECT_EQ(doc->flags & tableflag::undoReplay, 0);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(fake.undoPos, 0); // the redo step is gone
    EXPECT_FALSE(redoTable(fake));
    // The second round works on the step that the redo itself pushed, so the inverse of an inverse
    // is tested too.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(8, 5), before);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(shownMessageIds().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, TableEditCaseTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             std::string name;
                             // A parameter name may not hold blanks, so "line height" becomes
                             // "lineheight". Case names must still differ once the other
                             // characters are dropped.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(TableTest, UndoGivesAHandSetLineHeightBack) {
    fillTable(doc);
    // Without automatic naming the edit touches only the text and the height of its line.
    tablePreferences.autoNaming = 0;
    ASSERT_EQ(lineHeight(doc, 3), 35);
    const int32_t below = doc->lineRecords[7].bottomEdge;
    beginTableEdit(doc);
    setCellText(doc, 3, 1, "edited", 1);
    endTableEdit(doc, ids::table::cellText);
    EXPECT_EQ(lineHeight(doc, 3), 20); // cut to its text
    EXPECT_EQ(doc->lineRecords[7].bottomEdge, below - 15);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(lineHeight(doc, 3), 35);
    EXPECT_EQ(doc->lineRecords[7].bottomEdge, below);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(lineHeight(doc, 3), 20);
    EXPECT_STREQ(getCellText(doc, 3, 1), "edited");
    // A taller text grows the line; undo cuts it back to the height before.
    beginTableEdit(doc);
    setCellText(doc, 3, 1, "one\ntwo\nthree\nfour", 1);
    endTableEdit(doc, ids::table::cellText);
    // Four text lines of 14 pixels, plus 1 and 4: 61.
    EXPECT_EQ(lineHeight(doc, 3), 4 * 14 + 1 + 4);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(lineHeight(doc, 3), 20);
    EXPECT_EQ(doc->lineRecords[7].bottomEdge, below - 15);
}

TEST_F(TableTest, RecordersStopAtTheLimits) {
    fillTable(doc);
    const std::string before = snapshot();
    beginTableEdit(doc);
    clearShownMessages();
    // recordCellRange would have to grow the table, so it refuses a range beyond the limits: it
    // returns 0, shows one message a call, and neither records nor grows anything. The second call
    // has its corners in reverse order and fails on the column.
    EXPECT_EQ(recordCellRange(doc, 0, 0, INT32_MAX, 2), 0);
    EXPECT_EQ(recordCellRange(doc, 2, INT32_MAX, 1, 1), 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::table::tableTooLarge, ids::table::tableTooLarge}));
    EXPECT_EQ(doc->undoEntries.count, 0);
    EXPECT_EQ(snapshot(), before);
    // A block reaching the largest line records its rectangle cut at the
    // limit, at once.
    ASSERT_EQ(recordCellBlock(doc, 1, 1, INT32_MAX, 3), 1);
    ASSERT_EQ(doc->undoEntries.count, 1);
    const auto* entry = static_cast<const TableUndoEntry*>(getArrayItem(&doc->undoEntries, 0));
    // The data of a block entry starts with five 32-bit numbers, copied out with memcpy rather
    // than read through a cast pointer. Here 0 is the first line, 2 the number of lines and 3 the
    // number of columns.
    int32_t header[5];
    std::memcpy(header, entry->data, sizeof header);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[2], kMaxTableLines - 1); // lines 1 .. 999,999
    EXPECT_EQ(header[3], 3);
    // Empties the gathered entries while the edit stays open, so the step pushed below holds only
    // what follows.
    freeUndoEntries(&doc->undoEntries);
    // So does one reaching the largest column; its undo puts the cells back.
    EXPECT_EQ(recordCellBlock(doc, 1, 1, 7, INT32_MAX), 1);
    // Edges and line flags take any range and are cut to the table as well, even from INT32_MIN
    // on.
    EXPECT_EQ(recordColumnEdges(doc, INT32_MAX, INT32_MAX), 1);
    EXPECT_EQ(recordLineFlags(doc, INT32_MIN, INT32_MAX), 1);
    putCellText(doc, 6, 4, "changed", 7);
    endTableEdit(doc, ids::table::cellText);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(8, 5), before);
}

TEST_F(TableTest, NestedEditsBecomeOneStepWithTheOuterText) {
    fillTable(doc);
    const std::string before = snapshot();
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "outer", 0);
    beginTableEdit(doc);
    setCellText(doc, 2, 2, "inner", 0);
    endTableEdit(doc, ids::table::columnWidth);
    EXPECT_TRUE(fake.undoList.empty());
    setLineChosen(doc, 3, 0);
    endTableEdit(doc, ids::table::macro);
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_EQ(fake.undoList[0].menuText, ids::table::macro);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TableTest, AnEditClosedWithoutTextJoinsTheNextStep) {
    fillTable(doc);
    const std::string before = snapshot();
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "first", 0);
    // Closing with kNoUndoStep leaves the entries in the document. The next edit adds its own to
    // them, and one undo takes back both texts.
    endTableEdit(doc, kNoUndoStep);
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_GT(doc->undoEntries.count, 0);
    beginTableEdit(doc);
    setCellText(doc, 2, 2, "second", 0);
    endTableEdit(doc, ids::table::cellText);
    ASSERT_EQ(fake.undoList.size(), 1u);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TableTest, ANewActionAfterAnUndoKeepsTheOlderSteps) {
    fillTable(doc);
    const std::string s0 = snapshot();
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "A", 0);
    endTableEdit(doc, ids::table::cellText);
    const std::string s1 = snapshot();
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "B", 0);
    endTableEdit(doc, ids::table::cellText);
    // An undo adds its inverse to the list as a redo record and keeps the step it replayed, so a
    // new action finds both still there.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), s1);
    beginTableEdit(doc);
    setCellText(doc, 2, 2, "C", 0);
    endTableEdit(doc, ids::table::cellText);
    // Newest first: C, the redo record of B, B, A.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), s1);
    ASSERT_TRUE(undoTable(fake)); // the redo record of B: B again
    EXPECT_STREQ(getCellText(doc, 1, 1), "B");
    ASSERT_TRUE(undoTable(fake)); // B undone
    ASSERT_TRUE(undoTable(fake)); // A undone
    EXPECT_EQ(snapshot(), s0);
}

TEST_F(TableTest, WithRecordingOffNothingIsRecorded) {
    fillTable(doc);
    switchTableUndo(doc, 0);
    EXPECT_EQ(doc->flags & tableflag::undoOn, 0);
    beginTableEdit(doc);
    // With recording off the recorders still report success, so a caller can treat 0 as a real
    // failure and go on with its edit after 1.
    EXPECT_EQ(recordCellUndo(doc, 1, 1), 1);
    EXPECT_EQ(recordCellBlock(doc, 0, 0, 5, 5), 1);
    EXPECT_EQ(recordColumnEdges(doc, 0, 4), 1);
    EXPECT_EQ(recordLineFlags(doc, 0, 4), 1);
    EXPECT_EQ(recordCellRange(doc, 0, 0, 100, 100), 1);
    EXPECT_EQ(recordRedrawAll(doc), 1);
    setCellText(doc, 1, 1, "x", 0);
    setColumnWidth(doc, 1, 300, 0);
    EXPECT_EQ(doc->undoEntries.count, 0);
    // Not even the array's memory is allocated.
    EXPECT_EQ(doc->undoEntries.data, nullptr);
    EXPECT_EQ(doc->lineCount, 8); // the range was not grown to
    endTableEdit(doc, ids::table::cellText);
    EXPECT_TRUE(fake.undoList.empty());
    // Outside an edit nothing is recorded either.
    switchTableUndo(doc, 1);
    EXPECT_EQ(doc->flags & tableflag::undoOn, tableflag::undoOn);
    endTableEdit(doc, ids::table::cellText); // unbalanced: ignored
    // An end without a begin must not take the depth below 0, or the next begin would not open an
    // edit.
    EXPECT_EQ(doc->undoDepth, 0);
    setCellText(doc, 1, 1, "y", 0);
    EXPECT_EQ(doc->undoEntries.count, 0);
}

TEST_F(TableTest, AFailedPushClearsTheUndoListAndKeepsTheEntries) {
    fillTable(doc);
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "kept", 0);
    endTableEdit(doc, ids::table::cellText);
    ASSERT_EQ(fake.undoList.size(), 1u);
    fake.pushFails = true;
    beginTableEdit(doc);
    setCellText(doc, 2, 2, "pending", 0);
    endTableEdit(doc, ids::table::cellText);
    // A failed push empties the whole list, the older step included, while the entries of the
    // failed edit wait in the document for the next step.
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_GT(doc->undoEntries.count, 0);
    EXPECT_EQ(fake.undoBytes, 0);
    fake.pushFails = false;
    beginTableEdit(doc);
    setCellText(doc, 3, 3, "next", 0);
    endTableEdit(doc, ids::table::cellText);
    ASSERT_TRUE(undoTable(fake));
    // One undo takes back "pending" and "next" together: 2,2 held "22" and 3,3 was empty. "kept"
    // stays, as its step went with the emptied list.
    EXPECT_STREQ(getCellText(doc, 2, 2), "22");
    EXPECT_STREQ(getCellText(doc, 3, 3), "");
    EXPECT_STREQ(getCellText(doc, 1, 1), "kept");
}

TEST_F(TableTest, AnUndoWhoseRedoCannotBePushedEmptiesTheList) {
    fillTable(doc);
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "x", 0);
    endTableEdit(doc, ids::table::cellText);
    fake.pushFails = true;
    // The undo needs to push its inverse as the redo record. When that fails, it reports failure
    // and no step is left to replay.
    EXPECT_FALSE(undoTable(fake));
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_EQ(doc->undoEntries.count, 0); // no stale inverse joins the next step
    EXPECT_EQ(fake.undoBytes, 0);
}

TEST_F(TableTest, UndoBytesFollowTheSteps) {
    fillTable(doc);
    beginTableEdit(doc);
    setCellText(doc, 1, 1, "12345", 0);
    endTableEdit(doc, ids::table::cellText);
    EXPECT_GT(fake.undoBytes, 0);
    // With one step in the list the total equals the bytes of that step.
    EXPECT_EQ(fake.undoBytes, fake.undoList[0].step->bytes);
    // Undo and redo both change the list; the total has to follow each of them, or clearing would
    // not end at 0.
    undoTable(fake);
    redoTable(fake);
    clearFakeUndoList(fake);
    EXPECT_EQ(fake.undoBytes, 0);
}

TEST_F(TableTest, ReplayRedrawsTheUnionOfTheNamedAreas) {
    fillTable(doc);
    beginTableEdit(doc);
    putCellText(doc, 1, 1, "", 0);
    recordCellUndo(doc, 1, 1);
    recordCellUndo(doc, 5, 3);
    endTableEdit(doc, ids::table::cellText);
    fake.invalidated.clear();
    fake.wholeRedraws = 0;
    ASSERT_TRUE(undoTable(fake));
    ASSERT_EQ(fake.invalidated.size(), 1u);
    const Rect& r = fake.invalidated[0];
    EXPECT_EQ(r.x, 60); // left of column 1
    EXPECT_EQ(r.x + r.w, doc->columnRecords[3].rightEdge);
    EXPECT_EQ(r.y, doc->lineRecords[0].bottomEdge); // top of line 1
    EXPECT_EQ(r.y + r.h, doc->lineRecords[5].bottomEdge);
    EXPECT_EQ(fake.wholeRedraws, 0);

    beginTableEdit(doc);
    recordCellUndo(doc, 1, 1);
    // A redraw of everything replaces the single areas: no rectangle is asked for. The inverse
    // carries the request too, so the redo counts a second one.
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::cellText);
    fake.invalidated.clear();
    ASSERT_TRUE(undoTable(fake));
    EXPECT_TRUE(fake.invalidated.empty());
    EXPECT_EQ(fake.wholeRedraws, 1);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(fake.wholeRedraws, 2);
}

TEST_F(TableTest, BlocksAreRecordedInEntriesOfAboutAThousandCells) {
    for (int32_t l = 0; l < 3000; ++l)
        for (int32_t c = 0; c < 4; ++c) putCellText(doc, l, c, "12.5", 4);
    const std::string before = snapshot();
    beginTableEdit(doc);
    ASSERT_EQ(recordCellRange(doc, 1, 1, 2999, 3), 1);
    int64_t recorded = 0;
    for (int32_t i = 0; i < doc->undoEntries.count; ++i) {
        const auto* e = static_cast<const TableUndoEntry*>(getArrayItem(&doc->undoEntries, i));
        // The range also records edges and flags in entries of other kinds, whose data has no such
        // header.
        if (e->kind != tableundo::cellBlock) continue;
        int32_t header[5];
        std::memcpy(header, e->data, sizeof header);
        // Number 4 of the header is the count of cells in the entry.
        EXPECT_LE(header[4], 1000);
        recorded += header[4];
    }
    // With every cell filled this is 3 + 2,999 + 8,997 = 11,999 cells, so nothing is left out or
    // recorded twice where one entry ends and the next begins.
    EXPECT_EQ(recorded, 3 + 2999 + 2999 * 3); // column names, line names, the range
    // Column 0 is emptied as well, so the undo depends on the recorded line names.
    for (int32_t l = 1; l < 3000; ++l)
        for (int32_t c = 0; c < 4; ++c) putCellText(doc, l, c, nullptr, 0);
    putCellText(doc, 0, 2, "renamed", 7);
    endTableEdit(doc, ids::table::macro);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), before);
}

// Recording a bulk change of the whole of the largest table costs its filled
// cells, not its size.
TEST_F(TableTest, BulkRecordsOfALargeSparseTableStaySmall) {
    ASSERT_EQ(resizeTable(doc, kMaxTableLines, kMaxTableColumns), 1);
    const int32_t last = kMaxTableLines - 1, lastColumn = kMaxTableColumns - 1;
    putCellText(doc, 0, 7, "name", 4);
    putCellText(doc, last, lastColumn, "far", 3);
    putCellText(doc, 123456, 654321, "middle", 6);
    beginTableEdit(doc);
    ASSERT_EQ(recordCellRange(doc, 1, 1, last, lastColumn), 1);
    // The bound holds for each entry by itself, not for their sum.
    for (int32_t i = 0; i < doc->undoEntries.count; ++i)
        EXPECT_LT(static_cast<const TableUndoEntry*>(getArrayItem(&doc->undoEntries, i))->size, 4200000);
    putCellText(doc, last, lastColumn, nullptr, 0);
    putCellText(doc, 123456, 654321, "changed", 7);
    // This cell was empty when the range was recorded. Undo has to empty it again although the
    // record has no text for it.
    putCellText(doc, 5, 5, "new", 3);
    endTableEdit(doc, ids::table::macro);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_STREQ(getCellText(doc, last, lastColumn), "far");
    EXPECT_STREQ(getCellText(doc, 123456, 654321), "middle");
    EXPECT_STREQ(getCellText(doc, 5, 5), "");
    EXPECT_STREQ(getCellText(doc, 0, 7), "name");
    ASSERT_TRUE(redoTable(fake));
    EXPECT_STREQ(getCellText(doc, last, lastColumn), "");
    EXPECT_STREQ(getCellText(doc, 5, 5), "new");
}
