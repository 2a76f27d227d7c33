// Table edits on a document alone: without window operations installed, and
// on a document that no window shows (the clipboard table).
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablefont.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "tablefixture.h"

namespace {

// An edit of every kind that asks the window for something: a rich text
// (measured, sized, named, redrawn), a font (laid out again), a size change
// (scroll range) and the edit bracket (undo list).
void editAlone(TableDocument* d) {
    beginTableEdit(d);
    ASSERT_EQ(setCellText(d, 2, 3, "first line\nsecond", 1), 1);
    ASSERT_EQ(setColumnWidth(d, 1, 90, 1), 1);
    ASSERT_EQ(setTableFont(d, 4, 9000), 1);
    endTableEdit(d, ids::table::cellText);
    ASSERT_EQ(resizeTableWindow(d, 6, 5), 1);
}

void setMetrics(TableDocument* d) {
    d->defaultColumnWidth = d->minColumnWidth = 60;
    d->defaultLineHeight = d->minLineHeight = d->unitHeight = 20;
    for (auto& w : d->charWidths) w.advance = 7;
}

} // namespace

TEST_F(TableTest, WithoutWindowOperationsAnEditWorksOnTheDocumentAlone) {
    setTableWindowOps(nullptr);
    editAlone(doc);
    EXPECT_STREQ(getCellText(doc, 2, 3), "first line\nsecond");
    EXPECT_STREQ(getCellText(doc, 2, 0), "Line 2");
    EXPECT_STREQ(getCellText(doc, 0, 3), "Column 3");
    // Nothing measures markup: the rich text is as wide as its characters
    // (17 x 7 + 5) and one default line high (16 + 1 + 4).
    EXPECT_EQ(columnWidth(doc, 3), 124);
    EXPECT_EQ(lineHeight(doc, 2), 21);
    EXPECT_EQ(columnWidth(doc, 1), 90);
    EXPECT_EQ(doc->fontId, 4);
    EXPECT_EQ(doc->fontSize, 9000);
    EXPECT_EQ(doc->lineCount, 6);
    // No undo list takes the step: its entries stay gathered in the document
    // (freed with it), and no window was touched.
    EXPECT_GT(doc->undoEntries.count, 0);
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_EQ(fake.scrollUpdates + fake.relayouts + fake.wholeRedraws, 0);
    EXPECT_TRUE(fake.invalidated.empty());
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(TableTest, ADocumentWithoutWindowAsksNoWindowButStillMeasures) {
    TableDocument* lone = newTableDocument();
    ASSERT_NE(lone, nullptr);
    setMetrics(lone);
    editAlone(lone);
    // The installed operations measure the markup (2 lines of 14 + 1 + 4)...
    EXPECT_EQ(lineHeight(lone, 2), 33);
    EXPECT_EQ(columnWidth(lone, 3), 175);
    EXPECT_STREQ(getCellText(lone, 0, 3), "Column 3");
    // ...but no window is asked to redraw, scroll, lay out or keep undo steps.
    EXPECT_EQ(fake.scrollUpdates + fake.relayouts + fake.wholeRedraws, 0);
    EXPECT_TRUE(fake.invalidated.empty());
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_EQ(fake.undoBytes, 0);
    EXPECT_GT(lone->undoEntries.count, 0);
    deleteTableDocument(lone);

    // The same edit on the shown document reaches its window.
    editAlone(doc);
    EXPECT_GT(fake.scrollUpdates, 0);
    EXPECT_EQ(fake.relayouts, 1);
    EXPECT_FALSE(fake.invalidated.empty());
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_GT(fake.undoBytes, 0);
}
