// The table window as the user works in it: scrolling, selecting with the
// mouse and the keys, the header bands, the column border, typing into
// cells with their one undo step, and dropping files.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/filetype.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/pointers.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecolumns.h"
#include "table/tablegeometry.h"
#include "table/window/celledit.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/tableinput_fixture.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "tests/support/screenpicture.h"
#include "text/textformat.h"

namespace {

// ---- Scrolling ----

TEST_F(TableInputTest, TheScrollBarAndPageDownScrollTheTable) {
    openTable(400, 8);
    ASSERT_EQ(window->scrollY, 0);
    // The bar is looked up in the frame window, not the client, so points on it are taken in the
    // bar's own coordinates, with y counted from the bottom.
    const win::Hwnd bar = win::windowFromId(window->frameHwnd, win::fid::vertScroll);
    ASSERT_NE(bar, 0u);
    const win::Bounds r = win::windowRect(bar);
    // The height of the bar's arrow button. As y counts from the bottom, arrow + 3 lies just above
    // the lower arrow, and with scrollY at 0 the thumb is at the other end, so the click hits the
    // trough.
    const int32_t arrow = win::querySysValue(win::SysValue::vertScrollWidth);
    // The trough below the thumb: one page down.
    win::test::click(win::test::toDesktop(bar, {r.right / 2, arrow + 3}));
    const int32_t afterBar = window->scrollY;
    EXPECT_GT(afterBar, 0) << "the scroll bar scrolled the table";
    // The scroll offset and the line geometry are checked separately: a changed scrollY has to
    // show in which line lies at the top of the view.
    EXPECT_GT(lineAtY(window, window->view.y), 0) << "the first visible line moved";

    // PgDn moves the selection by a page of lines and keeps it in view.
    selectOne(1, 1);
    // The page is asked of the window rather than fixed, as it depends on the line height. With 20
    // visible lines, PgDn goes from 1 to 21 and then 41, and Shift+PgUp takes only the moving
    // corner back to 21 while the anchor stays at 41.
    const int32_t page = visibleLineCount(window);
    ASSERT_GT(page, 1);
    key(win::vk::pageDown);
    EXPECT_EQ(selection(), (Sel{1 + page, 1, 1 + page, 1}));
    key(win::vk::pageDown);
    EXPECT_EQ(selection(), (Sel{1 + 2 * page, 1, 1 + 2 * page, 1}));
    // The whole rectangle of the anchor cell has to lie inside the view, so a line cut off at the
    // bottom edge fails.
    const Rect c = cellRect(window, doc->selLine1, 1);
    EXPECT_GE(c.y, window->view.y);
    EXPECT_LE(c.y + c.h, window->view.y + window->view.h) << "the new anchor is scrolled into view";
    key(win::vk::pageUp, win::kc::shift);
    EXPECT_EQ(selection(), (Sel{1 + 2 * page, 1, 1 + page, 1})) << "Shift+PgUp extends";
}

// The editor belongs to a place on the screen, so scrolling must store its text first. The edit is
// ended by the click on the bar alone, without Enter or Esc.
TEST_F(TableInputTest, ScrollingFinishesTheCellBeingEdited) {
    openTable(400, 8);
    selectOne(2, 2);
    type("7");
    ASSERT_TRUE(editing());
    const win::Hwnd bar = win::windowFromId(window->frameHwnd, win::fid::vertScroll);
    const win::Bounds r = win::windowRect(bar);
    win::test::click(win::test::toDesktop(bar, {r.right / 2, win::querySysValue(win::SysValue::vertScrollWidth) + 3}));
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(2, 2), "7");
}

// ---- Selecting with the mouse and the keys ----

TEST_F(TableInputTest, DraggingOverCellsSelectsTheRectangle) {
    win::test::drag(cellPoint(2, 1), cellPoint(5, 3));
    EXPECT_EQ(selection(), (Sel{2, 1, 5, 3}));
    // A mouse capture left over would send later clicks to the drag that has ended.
    EXPECT_EQ(window->captured, 0) << "the release ends the drag";
    // A Shift click extends from the anchor.
    win::test::click(cellPoint(7, 2), 1, win::kc::shift);
    // Only the moving corner changes: the line grows from 5 to 7 while the column shrinks from 3
    // to 2, and the anchor (2, 1) stays.
    EXPECT_EQ(selection(), (Sel{2, 1, 7, 2}));
}

// The cases form one sequence, each starting from the selection the one before it left. Their
// order therefore matters, and a new case in the middle shifts the expectations after it.
TEST_F(TableInputTest, ShiftArrowsExtendAndArrowsMove) {
    selectOne(3, 3);
    struct Case {
        uint16_t vk;
        uint16_t shift;
        Sel after;
    };
    // A plain arrow starts from the anchor, not from the moving corner: after the Shift keys the
    // selection is (3, 3)-(4, 3), and Right gives (3, 4), not (4, 4).
    const Case cases[] = {
        {win::vk::down, win::kc::shift, {3, 3, 4, 3}},
        {win::vk::down, win::kc::shift, {3, 3, 5, 3}},
        {win::vk::right, win::kc::shift, {3, 3, 5, 4}},
        {win::vk::left, win::kc::shift, {3, 3, 5, 3}},
        {win::vk::up, win::kc::shift, {3, 3, 4, 3}},
        {win::vk::right, 0, {3, 4, 3, 4}},
        {win::vk::up, 0, {2, 4, 2, 4}},
        {win::vk::left, 0, {2, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        key(c.vk, c.shift);
        EXPECT_EQ(selection(), c.after) << "key " << c.vk << " shift " << c.shift;
    }
    // At the first cell both directions are blocked, so neither index may turn negative or wrap
    // round to the far end.
    selectOne(0, 0);
    key(win::vk::up);
    key(win::vk::left);
    EXPECT_EQ(selection(), (Sel{0, 0, 0, 0})) << "the selection stays at the first cell";
}

TEST_F(TableInputTest, DraggingOverTheLineHeaderSelectsWholeLinesAndScrollsOutsideTheWindow) {
    openTable(400, 6);
    // The button stays down from here to releaseButton, so every move in between belongs to one
    // drag.
    win::test::pressButton(lineHeaderPoint(2));
    EXPECT_EQ(currentPointerShape(), 8) << "the line pointer";
    win::test::movePointer(lineHeaderPoint(5));
    // Whole lines reach to the last table column or the last visible one, whichever is further
    // right, so empty columns on the screen are selected too. With 6 columns and column 7 still
    // visible this gives 7, not 5.
    const int32_t lastColumn = std::max(doc->columnCount - 1, lastVisibleColumn(window));
    EXPECT_EQ(selection(), (Sel{2, 0, 5, lastColumn})) << "whole lines from the pressed one";
    // Below the window: every timer tick scrolls and takes in more lines.
    win::test::movePointer(at(window->client.w / 2, window->client.h + 30));
    // Taken once the pointer rests outside the window. No further move is sent, so any growth
    // after this comes from the timer. The point is 30 below the client height, which at() turns
    // into a client y of -31.
    const int32_t before = doc->selLine2;
    // Three more lines are awaited, not one, so that the extension by the move itself is not
    // enough. waitFor keeps running the messages, without which the timer would have no effect.
    ASSERT_TRUE(waitFor([&] { return doc->selLine2 >= before + 3; })) << "auto-scroll grew the selection";
    EXPECT_GT(window->scrollY, 0) << "the table scrolled";
    EXPECT_EQ(doc->selColumn2, lastColumn) << "columns stay whole";
    win::test::releaseButton(at(window->client.w / 2, window->client.h + 30));
    // The selection is noted after the release and compared after a pause with the messages run: a
    // timer still alive would have extended it by then.
    const Sel released = selection();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    win::test::processPending();
    EXPECT_EQ(selection(), released) << "the timer stopped with the release";
    EXPECT_EQ(window->captured, 0);
}

// What a drag over the column titles leaves on the screen is the selection
// it made, also when the pointer jumps over columns, the table scrolls
// sideways to show the last one, and the drag comes back: the view drawn
// anew from the table shows the same pixels.
TEST_F(TableInputTest, ADragOverColumnTitlesShowsTheSelectionItMade) {
    // A few cells get text so that the pictures compare inverted text as well as inverted
    // background.
    put(1, 1, "3");
    put(2, 3, "4,5");
    // Pending messages are run before the capture, so that paints still queued by the drag are in
    // the picture.
    const auto shown = [&] {
        win::test::processPending();
        return screenpicture::clientPicture(window->clientHwnd, window->client.w, window->client.h);
    };
    // Invalidates the whole client area, so this picture owes nothing to what the drag drew step
    // by step.
    const auto redrawn = [&] {
        win::invalidateRect(window->clientHwnd, nullptr, true);
        return shown();
    };
    // Starts from a complete paint; the picture itself is not needed.
    redrawn();
    const int32_t band = numberBandTop();
    // Asked before the first drag, since a drag to this column may scroll sideways and change
    // which columns are visible.
    const int32_t last = lastVisibleColumn(window);
    ASSERT_GE(last, 3);
    struct Step {
        const char* what;
        std::vector<int32_t> columns; // pressed on the first, moved over the others
    };
    const Step steps[] = {
        {"jumping over two columns", {1, 4}},
        {"to the last visible column, which scrolls", {1, last}},
        {"out and back", {2, last, 1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        win::test::pressButton(columnHeaderPoint(s.columns.front(), band));
        // Each point is computed just before it is used. After a sideways scroll the column has
        // another x, and a point worked out earlier would hit a different column. The same holds
        // for the release.
        for (size_t i = 1; i < s.columns.size(); ++i) win::test::movePointer(columnHeaderPoint(s.columns[i], band));
        win::test::releaseButton(columnHeaderPoint(s.columns.back(), band));
        // This picture has to be taken before redrawn() runs, because that call paints over
        // whatever the drag left behind.
        const screenpicture::Picture after = shown();
        EXPECT_EQ(screenpicture::pixelsDifferent(after, redrawn()), 0);
    }
}

TEST_F(TableInputTest, TheTitleBandSelectsWholeColumnsAndTheCornerEverything) {
    win::test::click(columnHeaderPoint(3, numberBandTop()));
    const int32_t lastLine = std::max(doc->lineCount - 1, lastVisibleLine(window));
    EXPECT_EQ(selection(), (Sel{0, 3, lastLine, 3}));
    win::test::click(columnHeaderPoint(5, numberBandTop()), 1, win::kc::shift);
    EXPECT_EQ(selection(), (Sel{0, 3, lastLine, 5})) << "Shift takes columns from the anchor's";
    // The corner is left of the cells and at the height of the number band, where the line header
    // and the column header meet.
    win::test::click(at(window->view.x / 2, numberBandTop() + doc->unitHeight / 2));
    EXPECT_EQ(selection(), (Sel{0, 0, lastLine, std::max(doc->columnCount - 1, lastVisibleColumn(window))}));
}

// A part of the cells painted again (as when a menu or a panel above them
// closes) leaves no clip behind: the selection grown afterwards shows
// inverted everywhere, not only inside that part.
TEST_F(TableInputTest, TheSelectionGrowsOnScreenAfterAPartialRepaint) {
    win::test::click(columnHeaderPoint(1, numberBandTop()));
    // Cell (3, 3) is not yet selected when it is repainted; the Shift click below brings it into
    // the selection.
    const Rect part = cellRect(window, 3, 3);
    invalidateWindow(window, &part);
    win::test::processPending();
    win::test::click(columnHeaderPoint(3, numberBandTop()), 1, win::kc::shift);
    ASSERT_EQ(doc->selColumn2, 3);
    // Cell (3, 3) lies inside the repainted part and the other three outside it. A clip left
    // behind would let only (3, 3) change.
    for (const auto& [line, column] : {std::pair{5, 2}, std::pair{5, 3}, std::pair{3, 3}, std::pair{1, 2}}) {
        const gpi::Colour shown = win::test::desktopPixel(cellPoint(line, column));
        // The cells are empty, so their centre shows plain background. The three channels must add
        // up to less than 192, an average below 64, whereas a white cell gives 765.
        EXPECT_LT(gpi::redOf(shown) + gpi::greenOf(shown) + gpi::blueOf(shown), 3 * 64)
            << "cell " << line << ", " << column << " shows inverted";
    }
}

// The table starts with columns 0 to 2. Clicking the title of column 5 makes the count 6, so
// columns 3 and 4 come into being as well, and the clicked column is selected.
TEST_F(TableInputTest, AClickBeyondTheLastColumnAddsColumns) {
    openTable(10, 3);
    // A cell rectangle is also given for a column the table does not have yet. The check below
    // makes sure the click can land on it.
    const Rect beyond = cellRect(window, 1, 5);
    ASSERT_LT(beyond.x + beyond.w, window->view.x + window->view.w) << "column 5 is visible";
    win::test::click(columnHeaderPoint(5, numberBandTop()));
    EXPECT_EQ(doc->columnCount, 6);
    EXPECT_EQ(doc->selColumn1, 5);
}

// ---- The column border ----

struct BorderCase {
    const char* what;
    int32_t dx; // from the border's place; big values leave the window
    // Where the border must end up: at the width the texts need, at the right edge of the view, or
    // at the pointer itself.
    enum { required, visible, exact } expect;
};

TEST_F(TableInputTest, ADraggedColumnBorderStaysWithinTheTextsAndTheVisibleArea) {
    // A text wider than the minimum width in column 2.
    const std::string wide(30, '8');
    put(3, 2, wide.c_str());
    // The lower limit of a drag is the larger of the width the texts need and the column minimum.
    // The assertion below makes sure the text decides here, so the first case really tests the
    // text's limit.
    const int32_t need = std::max(requiredColumnWidth(window, 2), doc->minColumnWidth);
    ASSERT_GT(need, doc->minColumnWidth) << "the text needs more than the minimum";
    // Starting 20 above the limit leaves room to shrink. The undo count after the first drag is 1,
    // so this call must not record a step of its own.
    ASSERT_EQ(setColumnWidth(doc, 2, need + 20, 0), 1);
    updateTableScrollRange(window);
    win::test::processPending();
    // Each drag starts from the width the previous one left. The first ends at need, the second
    // adds 14 to that, and the third runs into the edge of the view.
    const BorderCase cases[] = {
        {"narrower than the texts", -400, BorderCase::required},
        {"in between", 15, BorderCase::exact},
        {"past the visible area", 5000, BorderCase::visible},
    };
    int32_t steps = 0;
    for (const BorderCase& c : cases) {
        const int32_t left = columnLeftX(window, 2);
        // The border is the column's last pixel. With left 50 and width 100 it is at 149; dragged
        // by 15 the pointer is at 164 and the new width is 164 - 50 = 114, which is why the exact
        // case has no -1.
        const int32_t border = left + columnWidth(doc, 2) - 1;
        const int32_t y = doc->roleLineTop + doc->unitHeight + doc->unitHeight / 2;
        win::test::pressButton(at(border, y));
        EXPECT_EQ(currentPointerShape(), 7) << c.what;
        // A halfway move comes first, so the drag consists of several moves and still has to leave
        // only one undo step.
        win::test::movePointer(at(border + c.dx / 2, y));
        win::test::movePointer(at(border + c.dx, y));
        win::test::releaseButton(at(border + c.dx, y));
        const int32_t width = columnWidth(doc, 2);
        switch (c.expect) {
            case BorderCase::required: EXPECT_EQ(width, need) << c.what; break;
            case BorderCase::visible: EXPECT_EQ(left + width, window->view.x + window->view.w) << c.what; break;
            case BorderCase::exact: EXPECT_EQ(left + width, border + c.dx) << c.what; break;
        }
        ++steps;
        // One step for each drag, also when the width was held at a limit.
        EXPECT_EQ(undoSteps(), steps) << c.what;
        EXPECT_EQ(undoText(), ids::table::columnWidth) << c.what;
        EXPECT_EQ(cell(3, 2), wide) << "the text stays";
    }
    // Undo takes back only the last drag, so the width is compared with the one that drag left,
    // not with the starting width.
    const int32_t dragged = columnWidth(doc, 2);
    undoStep(window);
    EXPECT_NE(columnWidth(doc, 2), dragged) << "undo gives the width back";
}

// ---- The role band ----

// The axis mark at the left end of the role band; a click elsewhere in the
// band opens the list of roles (tablecontextmenus_test.cpp).
TEST_F(TableInputTest, TheAxisMarkTogglesTheSideOfARole) {
    // The mark switches the side of a y column. The role is checked after the click too, since
    // only the axis may change, and a second click brings back the first state.
    ASSERT_EQ(setColumnRole(doc, 3, ColumnRole::y, 0), 1);
    const Rect r = cellRect(window, 0, 3);
    win::test::click(at(r.x + 6, doc->roleLineTop + doc->unitHeight / 2));
    EXPECT_EQ(getColumnRoleKind(doc, 3), ColumnRole::y);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 1);
    win::test::click(at(r.x + 6, doc->roleLineTop + doc->unitHeight / 2));
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 0);
}

// ---- Typing into cells ----

TEST_F(TableInputTest, ALetterReplacesTheTextAndF2OrADoubleClickKeepIt) {
    // These texts go in through put(), past the editor, and leave no undo steps: the count of 3 at
    // the end stands for the three edits.
    put(1, 1, "123");
    put(2, 1, "abc");
    put(3, 1, "xyz");
    selectOne(1, 1);
    type("9");
    EXPECT_TRUE(editing());
    key(win::vk::enter);
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(1, 1), "9") << "typing replaced the text";
    EXPECT_EQ(selection(), (Sel{2, 1, 2, 1})) << "Enter moved one line down";

    // Enter has already moved the selection to (2, 1), so F2 opens that cell without another
    // selection. The caret starts behind the text, which is why "d" gives "abcd".
    key(win::vk::f2);
    EXPECT_TRUE(editing());
    type("d");
    key(win::vk::enter);
    EXPECT_EQ(cell(2, 1), "abcd") << "F2 kept the text";

    win::test::doubleClick(cellPoint(3, 1));
    EXPECT_TRUE(editing());
    EXPECT_EQ(selection(), (Sel{3, 1, 3, 1}));
    type("!");
    key(win::vk::tab);
    EXPECT_EQ(cell(3, 1), "xyz!") << "a double click kept the text";
    EXPECT_EQ(selection(), (Sel{3, 2, 3, 2})) << "Tab moved one column right";
    // Three edits ended by Enter, Enter and Tab give three steps, and one undo takes back only the
    // latest, "xyz!" to "xyz".
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_EQ(undoText(), ids::table::cellText);
    undoStep(window);
    EXPECT_EQ(cell(3, 1), "xyz");
}

TEST_F(TableInputTest, CtrlDownStoresTheCellAndOpensTheOneBelow) {
    put(5, 2, "below");
    selectOne(4, 2);
    type("up");
    // With Ctrl the arrow leaves the cell: the text is stored and the cell below is opened with
    // its own text kept, as F2 would do. The "!" typed next is therefore added to "below".
    key(win::vk::down, win::kc::ctrl);
    EXPECT_EQ(cell(4, 2), "up") << "stored";
    EXPECT_TRUE(editing()) << "the cell below is edited";
    EXPECT_EQ(selection(), (Sel{5, 2, 5, 2}));
    type("!");
    // Esc ends the edit but keeps what was typed; it does not bring back the old text.
    key(win::vk::esc);
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(5, 2), "below!") << "its text was kept";
    EXPECT_EQ(undoSteps(), 2);
    // Without Ctrl an arrow moves the caret inside the cell.
    selectOne(5, 2);
    // F2 puts the caret behind "below!". Two steps left take it between "o" and "w", so the dash
    // gives "belo-w!".
    key(win::vk::f2);
    key(win::vk::left);
    key(win::vk::left);
    type("-");
    key(win::vk::enter);
    EXPECT_EQ(cell(5, 2), "belo-w!");
}

TEST_F(TableInputTest, EscHomeEndAndTabMoveTheSelection) {
    put(4, 0, "name");
    put(4, 3, "x");
    put(4, 5, "  ");
    put(9, 0, "last");
    put(12, 0, "   ");
    put(9, 2, "y");
    struct Case {
        const char* what;
        Sel before;
        uint16_t vk, shift;
        Sel after;
    };
    const Case cases[] = {
        {"Esc collapses to the anchor", {4, 2, 6, 4}, win::vk::esc, 0, {4, 2, 4, 2}},
        {"Esc on (0, 0) goes to (1, 1)", {0, 0, 3, 3}, win::vk::esc, 0, {1, 1, 1, 1}},
        {"Home: column 0 of the line", {4, 3, 4, 3}, win::vk::home, 0, {4, 0, 4, 0}},
        {"Shift+Home keeps the anchor", {4, 3, 4, 3}, win::vk::home, win::kc::shift, {4, 3, 4, 0}},
        {"Ctrl+Home: (0, 0)", {6, 3, 6, 3}, win::vk::home, win::kc::ctrl, {0, 0, 0, 0}},
        {"End: right of the last text, blanks skipped", {4, 1, 4, 1}, win::vk::end, 0, {4, 4, 4, 4}},
        {"End of an empty line: column 0", {7, 3, 7, 3}, win::vk::end, 0, {7, 0, 7, 0}},
        {"Ctrl+End: the last named line", {1, 1, 1, 1}, win::vk::end, win::kc::ctrl, {9, 3, 9, 3}},
        {"Tab: one column right", {2, 2, 2, 2}, win::vk::tab, 0, {2, 3, 2, 3}},
        {"Shift+Tab: one column left", {2, 2, 2, 2}, win::vk::backtab, win::kc::shift, {2, 1, 2, 1}},
        {"Enter: one line down", {2, 2, 2, 2}, win::vk::enter, 0, {3, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting selection, so unlike the arrow key cases these do not
        // depend on their order.
        selectCells(window, c.before.l1, c.before.c1, c.before.l2, c.before.c2, 1, 1);
        key(c.vk, c.shift);
        EXPECT_EQ(selection(), c.after) << c.what;
        EXPECT_FALSE(editing()) << c.what;
    }
    // Home and End go to the editor while a cell is edited.
    selectOne(4, 3);
    // Had Home or End reached the table, the selection would have left (4, 3); instead the caret
    // moves within "x" and the two marks land on either side of it.
    key(win::vk::f2);
    key(win::vk::home);
    type(">");
    key(win::vk::end);
    type("<");
    key(win::vk::esc);
    EXPECT_EQ(cell(4, 3), ">x<");
    EXPECT_EQ(selection(), (Sel{4, 3, 4, 3}));
}

TEST_F(TableInputTest, ALongTextWidensTheColumnAndOneUndoRestoresWidthAndText) {
    put(2, 2, "old");
    const int32_t width = columnWidth(doc, 2);
    // The left edge of the next column is kept as well, to see that the columns to the right are
    // laid out anew while typing, before anything is stored.
    const int32_t nextLeft = columnLeftX(window, 3);
    selectOne(2, 2);
    type("a");
    const std::string typed = "a" + std::string(40, 'W');
    // The first letter opened the edit and replaced "old"; the remaining 40 go into the running
    // editor, which has to widen the column as they come.
    type(typed.substr(1));
    ASSERT_TRUE(editing());
    EXPECT_GT(columnWidth(doc, 2), width) << "the column grew while typing";
    EXPECT_GT(columnLeftX(window, 3), nextLeft) << "the columns right of it moved";
    key(win::vk::enter);
    EXPECT_EQ(cell(2, 2), typed);
    // Text and width must share a step. With two steps, a single undo would bring back "old" and
    // leave the column wide, or the reverse.
    EXPECT_EQ(undoSteps(), 1) << "one step for text and width";
    undoStep(window);
    EXPECT_EQ(cell(2, 2), "old");
    EXPECT_EQ(columnWidth(doc, 2), width);
    redoStep(window);
    EXPECT_EQ(cell(2, 2), typed);
    EXPECT_GT(columnWidth(doc, 2), width);
}

TEST_F(TableInputTest, AnEditWithoutChangeLeavesNoUndoStep) {
    put(1, 1, "same");
    selectOne(1, 1);
    key(win::vk::f2);
    ASSERT_TRUE(editing());
    key(win::vk::esc);
    EXPECT_FALSE(editing());
    // Opening and closing the editor with the same text records nothing, so undo never takes a
    // step that changes nothing.
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(cell(1, 1), "same");
    // A click elsewhere finishes too.
    win::test::doubleClick(cellPoint(1, 1));
    ASSERT_TRUE(editing());
    // One click does two things: it ends the edit and selects the clicked cell.
    win::test::click(cellPoint(4, 4));
    EXPECT_FALSE(editing());
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(selection(), (Sel{4, 4, 4, 4}));
}

TEST_F(TableInputTest, EmptyingATypedOverCellIsStillAnUndoableChange) {
    put(3, 3, "keep me");
    selectOne(3, 3);
    // Typing replaces "keep me", so the editor is empty again after Backspace. What counts as a
    // change is the cell's old text against the stored one, not what the editor held when typing
    // began.
    type("x");
    key(win::vk::backspace);
    key(win::vk::enter);
    EXPECT_EQ(cell(3, 3), "");
    ASSERT_EQ(undoSteps(), 1);
    undoStep(window);
    EXPECT_EQ(cell(3, 3), "keep me") << "the old text comes back with its own step";
}

TEST_F(TableInputTest, NamesAreEditedLeftAlignedAndDataRightAligned) {
    struct Case {
        int32_t line, column;
        int16_t alignment;
    };
    const Case cases[] = {{0, 3, kAlignLeft}, {3, 0, kAlignLeft}, {0, 0, kAlignLeft}, {2, 1, kAlignRight}};
    for (const Case& c : cases) {
        selectOne(c.line, c.column);
        key(win::vk::f2);
        ASSERT_TRUE(editing());
        EXPECT_EQ(doc->cellEditor.baseFormat.alignment, c.alignment) << c.line << ", " << c.column;
        type("n");
        // Checked again after a letter, because the format used for typing is separate from the
        // base format and has to carry the same alignment.
        EXPECT_EQ(doc->cellEditor.typingFormat.alignment, c.alignment);
        key(win::vk::esc);
    }
}

TEST_F(TableInputTest, CtrlEnterBreaksTheLineInsideTheCell) {
    selectOne(1, 2);
    type("a");
    // Plain Enter would finish the edit; with Ctrl it stays open, so "b" goes into the same cell.
    key(win::vk::enter, win::kc::ctrl);
    type("b");
    EXPECT_TRUE(editing());
    key(win::vk::enter);
    const std::string text = cell(1, 2);
    EXPECT_NE(text.find('a'), std::string::npos);
    EXPECT_NE(text.find('b'), std::string::npos);
    // The test does not fix how a break is stored: a line feed, a carriage return or a slash is
    // accepted.
    EXPECT_TRUE(text.find('\n') != std::string::npos || text.find('\r') != std::string::npos ||
                text.find('/') != std::string::npos)
        << "a line break in the cell: " << text;
}

// Typed text as the keyboard gives it (UTF-8): what code page 850 holds is
// stored as its byte ("°" 0xF8, "é" 0x82); what it lacks ("€", "Δ") is
// not entered, no '?' in its place, and the user is told once per edit.
TEST_F(TableInputTest, ACharacterTheCodePageLacksIsRefusedWithOneMessage) {
    struct Case {
        const char* typed;
        std::string stored;
        size_t messages;
    };
    // The literal for "20 °C" is split because the C would otherwise be read as a further hex
    // digit of \xF8. In "5 € · 3 €Δ x" three characters are refused with one message, and the
    // blanks on both sides of each gap stay, hence the double blanks.
    const Case cases[] = {
        {"20 °C",
         "20 \xF8"
         "C",
         0},
        {"Café", "Caf\x82", 0},
        {"€5", "5", 1},
        {"Δt = 0,5 s", "t = 0,5 s", 1},
        {"5 € · 3 €Δ x", "5  \xFA 3  x", 1},
        {"°€°", "\xF8\xF8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        put(2, 2, "alt");
        selectOne(2, 2);
        // The edit is opened before typing, so a refused first character, as in "€5", meets a
        // running editor. "alt" is in none of the expected texts: this start replaces the cell's
        // text.
        ASSERT_EQ(startCellEdit(window, 2, 2, 1), 1);
        clearShownMessages();
        win::test::typeUtf8(c.typed);
        EXPECT_TRUE(editing());
        key(win::vk::enter);
        EXPECT_EQ(cell(2, 2), c.stored);
        EXPECT_EQ(cell(2, 2).find('?'), std::string::npos);
        // The parentheses build a list of c.messages equal ids, so zero expects no message at all
        // and one expects exactly one.
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>(c.messages, ids::table::characterNotTyped));
    }
    // Typed over a cell not being edited, it starts no edit: the cell keeps
    // its text, and the user learns why nothing happened.
    put(3, 3, "12,5");
    selectOne(3, 3);
    clearShownMessages();
    // Two refused characters, and still only one message, although no edit is open to remember
    // that the user was told.
    win::test::typeUtf8("€€");
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(3, 3), "12,5");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::characterNotTyped});
    // A letter the code page has starts the edit as ever.
    win::test::typeUtf8("ü");
    EXPECT_TRUE(editing());
    key(win::vk::enter);
    EXPECT_EQ(cell(3, 3), "\x81");
}

TEST_F(TableInputTest, TheCloseRequestFinishesTheEditBeforeTheSaveQuestion) {
    selectOne(1, 1);
    type("42");
    clearShownMessages();
    setMessageAnswer(2); // Cancel: the window stays
    // The reply 0 keeps the window open and 1 lets it close. Even when the user cancels, the edit
    // has ended and its text is stored, since the question has to cover the typed text too.
    EXPECT_EQ(sendWindowMessage(window, qplmsg::hideQuery, 0, 0), 0);
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(1, 1), "42") << "stored before the question";
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::saveChangesAsk});
    setMessageAnswer(1); // Discard: the window may close
    // The message only asks for permission; the window still exists and TearDown destroys it.
    EXPECT_EQ(sendWindowMessage(window, qplmsg::hideQuery, 0, 0), 1);
    setMessageAnswer(0);
}

// ---- The hints of the first click ----

TEST_F(TableInputTest, TheFirstClickActsAndTheHintsShowBesideTheWorkTakingNoInput) {
    // SetUp marks the hints as seen so that the note stays out of the other tests; here the mark
    // is taken off again.
    graphPreferences().preferenceFlags &= ~kTableHintsShown;
    selectOne(1, 1);
    // The first click selects its cell; the note comes at the next move.
    win::test::click(cellPoint(4, 3));
    win::test::processPending();
    EXPECT_EQ(selection(), (Sel{4, 3, 4, 3})) << "the click selected its cell before the hints";
    // Two pixels to the side stay within the same cell: the move is needed only to bring up the
    // note, not to change the selection.
    win::test::movePointer({cellPoint(4, 3).x + 2, cellPoint(4, 3).y});
    win::test::processPending();
    QplForm* note = shownHintNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->helpId, 10002);
    EXPECT_EQ(modalDepth(), 0) << "the note is no modal dialog";
    // The mark is set as soon as the note shows, not when OK is pressed.
    EXPECT_TRUE(graphPreferences().preferenceFlags & kTableHintsShown);
    // With the note on show, the first shift-click extends the selection and
    // a drag selects its block.
    win::test::click(cellPoint(6, 4), 1, win::kc::shift);
    win::test::processPending();
    EXPECT_EQ(selection(), (Sel{4, 3, 6, 4})) << "the shift-click extended the selection";
    win::test::drag(cellPoint(2, 1), cellPoint(3, 2));
    win::test::processPending();
    EXPECT_EQ(selection(), (Sel{2, 1, 3, 2})) << "the drag selected its block";
    // OK puts it away; once.
    win::sendMessage(formItemWindow(note, 7), win::bm::click, 0, 0);
    win::test::processPending();
    EXPECT_EQ(shownHintNote(), nullptr);
    // The same click and move that brought up the note the first time must now bring up nothing.
    win::test::click(cellPoint(5, 2));
    win::test::movePointer({cellPoint(5, 2).x + 2, cellPoint(5, 2).y});
    win::test::processPending();
    EXPECT_EQ(shownHintNote(), nullptr) << "once";
    EXPECT_EQ(selection(), (Sel{5, 2, 5, 2}));
    closeHintNote();
}

// ---- Dropping files ----

std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // Binary mode keeps the line ends as given. The stream is a temporary, so the file is written
    // and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST_F(TableInputTest, ADroppedCsvFileReachesTheImportAndAGraphIsRefused) {
    const std::string csv = writeFile("dropped.csv", "1,2\n3,4\n");
    // The reply 1 accepts the file and 0 refuses it. Only the graph file is refused; a file with
    // an unknown extension may be dropped.
    EXPECT_EQ(sendWindowMessage(window, qplmsg::dragOver, getFileType(csv.c_str()), 0), 1);
    EXPECT_EQ(sendWindowMessage(window, qplmsg::dragOver, getFileType("picture.qgf"), 0), 0);
    EXPECT_EQ(sendWindowMessage(window, qplmsg::dragOver, getFileType("data.unknownext"), 0), 1);
    EXPECT_EQ(sendWindowMessage(window, qplmsg::dragOver, getFileType("t.qtf"), 0), 1);

    // The import slot gets it.
    TableWindowOps ops = tableinputtest::windowOps();
    // The slot is changed in a local copy, so windowOps() keeps its own and can be installed again
    // below.
    ops.importTableFile = tableinputtest::recordImport;
    setTableWindowOps(&ops);
    selectOne(2, 1);
    // The path travels as a pointer in the first parameter. recordImport notes it and writes
    // "imported" at the selection's anchor, so the drop goes to the selected cell (2, 1).
    EXPECT_EQ(sendWindowMessage(window, qplmsg::drop, reinterpret_cast<intptr_t>(csv.c_str()), 0), 1);
    ASSERT_EQ(tableinputtest::importCalls().size(), 1u);
    EXPECT_EQ(tableinputtest::importCalls()[0].path, csv);
    EXPECT_EQ(cell(2, 1), "imported");

    // Without a slot nothing is imported and the drop fails.
    setTableWindowOps(&tableinputtest::windowOps());
    selectOne(5, 1);
    EXPECT_EQ(sendWindowMessage(window, qplmsg::drop, reinterpret_cast<intptr_t>(csv.c_str()), 0), 0);
    // Imported at (5, 1), the two lines of two values would reach from there to (6, 2), so both
    // corners are checked to be empty.
    EXPECT_EQ(cell(5, 1), "");
    EXPECT_EQ(cell(6, 2), "");
    std::remove(csv.c_str());
}

} // namespace
