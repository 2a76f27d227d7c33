// The table view in a window on the headless window system: layout metrics,
// coordinates under scrolling, the selection on the screen, the table font of
// a window, role labels and what the painter puts on the screen.
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <tuple>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "graphics/drivers/drivers.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "table/cellmeasure.h"
#include "table/tablecells.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/tableview_fixture.h"
#include "text/textmeasure.h"

namespace {

// Answers 1 to whatever it is sent and draws nothing, so the main window made in SetUp adds no
// content of its own to the pictures compared below.
int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// Brings up the drivers, window library, resource library and a fresh document for one test, and
// takes them down in TearDown. A test normally calls show() first, which opens the window and
// sizes the table; it then changes cells or records through put() or directly, calls repaint()
// where the change needs drawing, and reads layout fields or pixels. Tests that write doc or
// window fields by hand must themselves call computeTableLayout or updateTableScrollRange where
// the result depends on it.
class TableViewTest : public ::testing::Test {
protected:
    // Made in SetUp and deleted in TearDown; the window shows it but is closed first.
    TableDocument* doc = nullptr;
    // Stays null until show() has run, which is why TearDown tests it before closing.
    QplWindow* window = nullptr;

    // The order matters: drivers come before the window library, and the main window and the view
    // operations before the document. A failing ASSERT here makes gtest skip the test body, yet
    // TearDown still runs.
    void SetUp() override {
        ::unsetenv("DISPLAY");
        // DISPLAY is removed before this point so that the outcome does not depend on a screen the
        // machine happens to have.
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-table-view-test"), 1);
        // The resource library is read from the build tree, so it has to be built before the tests
        // run. Role words, axis texts and menu texts are looked up in it.
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        // Message boxes are recorded, so a test can ask shownMessageIds() what the code reported;
        // the list is emptied because it may hold entries of an earlier test.
        installMessageRecorder();
        clearShownMessages();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1), nullptr);
        // Preferences, view operations and the pushed step list are globals shared by all tests of
        // the process, so they are set anew here and no test sees what another one left behind.
        tablePreferences = TablePreferences{};
        setTableWindowOps(&tableViewTestOps());
        pushedSteps = {};
        doc = newTableDocument();
        ASSERT_NE(doc, nullptr);
        // With the formula and format lines off, the header has just the role line and the number
        // line, which gives the 2 * unitHeight + 1 pixels that several tests count on. The cast is
        // there because ~ widens the flag to int.
        doc->flags &= static_cast<uint8_t>(~tableflag::formulaLine);
        doc->viewFlags &= static_cast<uint8_t>(~tableview::formatLine);
    }
    // Undoes SetUp from the inside out: the window is detached from the document before the
    // document goes, the view operations stay installed until the document is deleted, and the
    // drivers are shut down last.
    void TearDown() override {
        if (window) closeTableWindow(window);
        deleteTableDocument(doc);
        setTableWindowOps(nullptr);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
    // Shows the document in a window of a client of width x height, then
    // gives it `lines` x `columns` (sized in the window's font).
    void show(int32_t lines, int32_t columns, int32_t width = 480, int32_t height = 320) {
        // The window comes before resizeTable because the view supplies the font metrics from
        // which default line heights and column widths are taken. The scroll range is then updated
        // again, as the one set while opening belongs to the old table size.
        window = showTableInWindow(doc, Rect{40, 40, width, height});
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(resizeTable(doc, lines, columns), 1);
        updateTableScrollRange(window);
        repaint();
    }
    // Marks the whole client as dirty and handles the messages at once, so pixels read afterwards
    // come from a complete paint and not from partial updates.
    void repaint() {
        invalidateWindow(window, nullptr);
        win::test::processPending();
    }
    // Returns void because gtest's ASSERT macros may only stand in functions without a result. It
    // changes the document; tests that look at pixels call repaint() afterwards.
    void put(int32_t line, int32_t column, const char* text) {
        ASSERT_NE(putCellText(doc, line, column, text, static_cast<int32_t>(std::strlen(text))), nullptr);
    }
};

// ---- Layout ----------------------------------------------------------------

TEST_F(TableViewTest, LayoutFollowsTheFontAndTheShownHeaderLines) {
    show(3, 3);
    const int64_t dpi = queryVgcValue(doc->vgc, kQueryResolutionY);
    // Font size is in thousandths of a point and 72000 of them make an inch. At 96 dpi: 12000 * 11
    // / 8 = 16500, times 96 / 72000 gives 22, so the unit height is 26 and the baseline 22 * 3 / 4
    // = 16. Integer division cuts at each step, so the order of the factors has to match the
    // layout code.
    const int32_t textHeight = static_cast<int32_t>(int64_t{12000} * 11 / 8 * dpi / 72000);
    EXPECT_EQ(doc->textHeight, textHeight);
    EXPECT_EQ(doc->unitHeight, textHeight + 4);
    EXPECT_EQ(doc->baseline, textHeight * 3 / 4);
    EXPECT_EQ(doc->defaultLineHeight, doc->unitHeight);
    // The digit 9 is the yardstick for widths: a default column holds twelve of them and the
    // padding is two.
    const int32_t nine = doc->charWidths[static_cast<unsigned char>('9')].advance;
    ASSERT_GT(nine, 0);
    EXPECT_EQ(doc->defaultColumnWidth, 12 * nine);
    EXPECT_EQ(doc->cellPadding, 2 * nine);
    EXPECT_EQ(doc->charWidths[static_cast<unsigned char>('W')].advance >
                  doc->charWidths[static_cast<unsigned char>('i')].advance,
              true);
    const int32_t u = doc->unitHeight;
    struct Case {
        bool formula, format;
        int32_t formatTop, roleTop;
    } cases[] = {{false, false, 0, 0}, {true, false, u, u}, {false, true, 0, u}, {true, true, u, 2 * u}};
    // From the top the header holds formula, format, role and number line. A hidden line takes no
    // height, so the tops below it move up; with the formula line alone, format and role top are
    // both u.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "formula " << c.formula << " format " << c.format);
        doc->flags = c.formula ? doc->flags | tableflag::formulaLine : doc->flags & ~tableflag::formulaLine;
        doc->viewFlags = c.format ? doc->viewFlags | tableview::formatLine : doc->viewFlags & ~tableview::formatLine;
        // Flags alone move nothing. This call recomputes the document's tops and also the window's
        // view rectangle and line steps, which are checked right after it.
        computeTableLayout(doc);
        EXPECT_EQ(doc->formatLineTop, c.formatTop);
        EXPECT_EQ(doc->roleLineTop, c.roleTop);
        // The role line and the number line below it add two unit heights, and one pixel follows.
        // With both optional lines shown that is 2u + 2u + 1 = 4u + 1.
        const int32_t hh = c.roleTop + 2 * u + 1;
        const int32_t hw = window->view.x;
        // Together the three checks allow exactly one width: 6 nines plus 8, rounded up to a
        // multiple of 8. With a 9 that is 9 pixels wide, 62 becomes 64.
        EXPECT_EQ(hw % 8, 0);
        EXPECT_GE(hw, 6 * nine + 8);
        EXPECT_LT(hw, 6 * nine + 16);
        const TableViewRects r = tableViewRects(window);
        const int32_t cw = window->client.w, ch = window->client.h;
        EXPECT_EQ(r.data.y, hh);
        EXPECT_EQ(r.data.w, cw - hw);
        EXPECT_EQ(r.data.h, ch - hh);
        // The strips overlap the headers on purpose: the column strip runs the full client height
        // and so includes the column headers, the line strip runs the full width and includes the
        // line headers. The corner belongs to neither.
        EXPECT_TRUE(r.columnStrip.x == hw && r.columnStrip.y == 0 && r.columnStrip.w == cw - hw &&
                    r.columnStrip.h == ch);
        EXPECT_TRUE(r.lineStrip.x == 0 && r.lineStrip.y == hh && r.lineStrip.w == cw && r.lineStrip.h == ch - hh);
        EXPECT_TRUE(r.corner.w == hw && r.corner.h == hh);
        EXPECT_EQ(window->lineStepX, u);
        EXPECT_EQ(window->lineStepY, u);
    }
}

// A resize may change only the extent of the data area. Its origin depends on font and header
// lines, so it has to stay, while the scroll areas grow with the client.
TEST_F(TableViewTest, TheRectanglesFollowTheClientWhenTheWindowIsResized) {
    show(3, 3);
    const Rect before = window->view;
    Rect bigger{40, 40, 640, 500};
    setWindowRect(window, &bigger);
    win::test::processPending();
    EXPECT_EQ(window->view.x, before.x);
    EXPECT_EQ(window->view.y, before.y);
    EXPECT_EQ(window->view.w, window->client.w - before.x);
    EXPECT_EQ(window->view.h, window->client.h - before.y);
    EXPECT_EQ(window->vScrollArea.w, window->client.w);
    EXPECT_EQ(window->hScrollArea.h, window->client.h);
}

// ---- Coordinates -----------------------------------------------------------

TEST_F(TableViewTest, ColumnAtXAgreesWithTheEdgesInsideAndCountsDefaultWidthsBeyond) {
    show(4, 5);
    // The widths add up to 191, with edges at 30, 80, 81, 151 and 191. The column of one pixel is
    // there to catch off-by-one errors: only offset 80 belongs to it.
    const int32_t widths[] = {30, 50, 1, 70, 40};
    for (int32_t c = 0; c < 5; ++c) ASSERT_EQ(setColumnWidth(doc, c, widths[c], 0), 1);
    updateTableScrollRange(window);
    const int32_t dw = doc->defaultColumnWidth;
    for (int32_t scroll : {0, 37}) {
        // Written directly, since the coordinate functions read the position from the window and
        // nothing needs to be drawn here.
        window->scrollX = scroll;
        SCOPED_TRACE(scroll);
        // Every x from the header strip to well beyond the table.
        const int32_t dataX = window->view.x;
        for (int32_t x = dataX - 5; x < dataX + 191 + 3 * dw; ++x) {
            const int32_t t = x + scroll - dataX;
            // Walks the edges one by one as an independent answer to compare with. Scrolled by 37,
            // the first data pixel has t = 37 and lies in column 1 (30 to 79). From 191 on,
            // default widths count further, so t = 191 + dw gives column 6. A negative t, left of
            // the table, counts as column 0.
            int32_t expected = 0, edge = 0;
            while (expected < 5 && t >= edge + widths[expected]) edge += widths[expected++];
            if (expected == 5) expected = 5 + (t - 191) / dw;
            if (t < 0) expected = 0;
            ASSERT_EQ(columnAtX(window, x), expected) << "x " << x;
        }
        // The left edge of every column, inside the table and beyond.
        for (int32_t c = 0; c < 9; ++c) {
            // A left edge belongs to its own column and the pixel before it to the previous one.
            // Columns 5 to 8 do not exist in the table and still obey this.
            EXPECT_EQ(columnAtX(window, columnLeftX(window, c)), c);
            if (c > 0) {
                EXPECT_EQ(columnAtX(window, columnLeftX(window, c) - 1), c - 1);
            }
        }
    }
    EXPECT_EQ(columnOffset(window, 0), 0);
    EXPECT_EQ(columnOffset(window, 5), 191);
    EXPECT_EQ(columnOffset(window, 8), 191 + 3 * dw);
}

// Checks line lookup at the largest table size, where offsets run into the millions of pixels,
// around the taller lines and at both ends.
TEST_F(TableViewTest, LineAtYOnAMillionLinesFindsEveryProbedLine) {
    show(kMaxTableLines, 2);
    const int32_t u = doc->unitHeight;
    // A few taller lines early on shift every later edge.
    setLineHeight(doc, 10, 3 * u, 0);
    setLineHeight(doc, 500000, 2 * u, 0);
    updateTableScrollRange(window);
    auto expectedTop = [&](int64_t line) { return line * u + (line > 10 ? 2 * u : 0) + (line > 500000 ? u : 0); };
    for (int32_t line : {0, 1, 10, 11, 499999, 500000, 500001, kMaxTableLines - 1}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(lineOffset(window, line), expectedTop(line));
        window->scrollY = std::max(0, lineOffset(window, line) - 3 * u);
        const int32_t y = lineTopY(window, line);
        EXPECT_EQ(lineAtY(window, y), line);
        EXPECT_EQ(lineAtY(window, y + lineHeight(doc, line) - 1), line);
        if (line > 0) {
            EXPECT_EQ(lineAtY(window, y - 1), line - 1);
        }
    }
    // Beyond the last line, default heights count on.
    const int32_t bottom = lineOffset(window, kMaxTableLines);
    // The end of the table now lies in the middle of the data area. A point 2u + 1 pixels further
    // down has passed two whole default lines, hence the index kMaxTableLines + 2.
    window->scrollY = bottom - window->view.h / 2;
    EXPECT_EQ(lineAtY(window, window->view.y + window->view.h / 2 + 2 * u + 1), kMaxTableLines + 2);
    EXPECT_EQ(lastVisibleLine(window), lineAtY(window, window->view.y + window->view.h - 1));
}

// Uses scroll positions of 11 and 7 that match no cell edge, so an offset that is left out or
// applied twice shows up in the results.
TEST_F(TableViewTest, CellLineAndColumnRectanglesUnderScrolling) {
    show(6, 6);
    ASSERT_EQ(setColumnWidth(doc, 2, 90, 0), 1);
    setLineHeight(doc, 3, 2 * doc->unitHeight, 0);
    updateTableScrollRange(window);
    window->scrollX = 11;
    window->scrollY = 7;
    const Rect d = window->view;
    const Rect cell = cellRect(window, 3, 2);
    EXPECT_EQ(cell.x, d.x + columnOffset(window, 2) - 11);
    EXPECT_EQ(cell.y, d.y + 3 * doc->unitHeight - 7);
    EXPECT_EQ(cell.w, 90);
    EXPECT_EQ(cell.h, 2 * doc->unitHeight);
    const Rect inner = cellRectInner(window, 3, 2);
    // The inner rectangle drops the last pixel column and row of the cell, which is where the grid
    // is drawn.
    EXPECT_TRUE(inner.x == cell.x && inner.y == cell.y && inner.w == 89 && inner.h == cell.h - 1);
    const Rect line = lineRect(window, 3);
    EXPECT_TRUE(line.x == d.x && line.w == d.w && line.y == cell.y && line.h == cell.h);
    // Column 0 is cut at the data area's left edge by the scroll position.
    const Rect first = columnRect(window, 0);
    EXPECT_TRUE(first.x == d.x && first.y == d.y && first.w == columnOffset(window, 1) - 11 && first.h == d.h);
    // A column right of the window shows nothing.
    const Rect far = columnRect(window, lastVisibleColumn(window) + 2);
    // A width and height of -1 mark an empty result; code that uses columnRect has to expect
    // negative sizes.
    EXPECT_EQ(far.w, -1);
    EXPECT_EQ(far.h, -1);
    const int32_t u = doc->unitHeight;
    EXPECT_EQ(visibleLineCount(window), (d.h + u - 1) / u);
}

TEST_F(TableViewTest, RequiredColumnWidthTakesTheWidestOfCellsFormatAndMinimum) {
    show(5, 4);
    put(1, 1, "12345678901234567890123456789");
    put(1, 2, "1");
    // Written straight into the record, so hasFormat has to be set by hand too. The text takes 38
    // bytes with its terminator, and displayFormat must stay large enough for that.
    std::strcpy(doc->columnRecords[3].displayFormat, "DD.MM.YYYY hh:mm:ss.sss and more text");
    doc->columnRecords[3].hasFormat = 1;
    // Cell text gets 5 extra pixels and a format text 9; the single digit in column 2 needs less
    // than the minimum, so the minimum wins.
    EXPECT_EQ(requiredColumnWidth(window, 1), plainTextWidth(doc, "12345678901234567890123456789") + 5);
    EXPECT_EQ(requiredColumnWidth(window, 2), doc->minColumnWidth);
    EXPECT_EQ(requiredColumnWidth(window, 3), plainTextWidth(doc, doc->columnRecords[3].displayFormat) + 9);
}

// ---- Selection -------------------------------------------------------------

TEST_F(TableViewTest, SelectingBeyondTheTableGrowsItToHoldTheFarCorner) {
    show(3, 3);
    // Indexes count from 0, so the far corner 7, 8 needs 8 lines and 9 columns.
    selectCells(window, 5, 5, 7, 8, 0, 0);
    EXPECT_EQ(doc->lineCount, 8);
    EXPECT_EQ(doc->columnCount, 9);
    EXPECT_TRUE(doc->selLine1 == 5 && doc->selColumn1 == 5 && doc->selLine2 == 7 && doc->selColumn2 == 8);
    // Negative corners become 0.
    selectCells(window, -4, 2, 1, -1, 0, 0);
    // Corners are cut one at a time and not sorted: the first column stays 2 although the second
    // one becomes 0. Code reading the selection cannot assume that the first corner is the upper
    // left one.
    EXPECT_TRUE(doc->selLine1 == 0 && doc->selColumn1 == 2 && doc->selLine2 == 1 && doc->selColumn2 == 0);
    // Past the limits the table cannot grow: the corners are cut to it.
    clearShownMessages();
    // The list was emptied just before, so the message found below comes from this call. The
    // refused growth leaves 8 lines, and the line corner is cut to 7 while column 4 fits and is
    // kept.
    selectCells(window, 2, 2, kMaxTableLines + 5, 4, 0, 0);
    EXPECT_EQ(doc->lineCount, 8);
    EXPECT_TRUE(doc->selLine2 == 7 && doc->selColumn2 == 4);
    ASSERT_FALSE(shownMessageIds().empty());
    EXPECT_EQ(shownMessageIds().back(), ids::table::tableTooLarge);
}

TEST_F(TableViewTest, TheSelectionOnTheScreenMatchesAFreshPaintAfterEveryChange) {
    show(30, 12, 420, 300);
    for (int32_t l = 0; l < 30; l += 3) put(l, 1, "7.25");
    repaint();
    struct Step {
        int32_t l1, c1, l2, c2;
    } steps[] = {{1, 1, 1, 1}, {1, 1, 4, 3}, {1, 1, 2, 5}, {3, 2, 0, 0}, {8, 4, 9, 6}, {2, 2, 2, 2}, {0, 0, 40, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.l1 << "," << s.c1 << " - " << s.l2 << "," << s.c2);
        selectCells(window, s.l1, s.c1, s.l2, s.c2, 0, 0);
        win::test::processPending();
        // This picture is what the selection change itself left on the screen. The full repaint
        // then gives the reference, so a cell inverted twice or forgotten makes the two differ.
        const std::vector<gpi::Colour> shown = clientPixels(window);
        repaint();
        ASSERT_EQ(shown, clientPixels(window));
    }
    // The selected cell is inverted, one outside it is not.
    selectCells(window, 2, 2, 3, 3, 0, 0);
    win::test::processPending();
    // Cell 2, 2 is empty, so its white ground turns black when inverted. Cell 6, 1 holds a text,
    // but numbers are right-aligned and the pixel near its left corner stays white.
    const Rect in = cellRect(window, 2, 2), out = cellRect(window, 6, 1);
    EXPECT_EQ(clientPixel(window, in.x + 3, in.y + 3), 0x000000u);
    EXPECT_EQ(clientPixel(window, out.x + 3, out.y + 3), 0xFFFFFFu);
}

TEST_F(TableViewTest, SelectCellsScrollsOnlyInTheDirectionsAsked) {
    show(200, 40);
    struct Case {
        int16_t scrollX, scrollY;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scrollX << c.scrollY);
        // Scrolling back by the current position returns to 0, 0, so no case profits from where
        // the previous one ended.
        scrollWindow(window, -window->scrollX, -window->scrollY);
        selectCells(window, 1, 1, 150, 30, c.scrollX, c.scrollY);
        // The second corner is the one brought into view: cell 150, 30 is checked, while the
        // selection starts at 1, 1.
        const Rect cell = cellRect(window, 150, 30);
        const Rect& d = window->view;
        if (c.scrollX) {
            EXPECT_GE(cell.x, d.x);
            EXPECT_LE(cell.x + cell.w, d.x + d.w);
        } else {
            EXPECT_EQ(window->scrollX, 0);
        }
        if (c.scrollY) {
            EXPECT_GE(cell.y, d.y);
            EXPECT_EQ(cell.y + cell.h, d.y + d.h); // the smallest distance: the cell ends at the bottom
        } else {
            EXPECT_EQ(window->scrollY, 0);
        }
    }
}

TEST_F(TableViewTest, ScrollRectIntoViewPrefersTheLeftAndTopEdgeOfALargeRectangle) {
    show(200, 40);
    const Rect d = window->view;
    // The rectangle is given in window coordinates under the current scroll position and is 50
    // pixels larger than the data area both ways. It cannot fit, so its left and top edges are
    // moved to those of the data area.
    scrollRectIntoView(window, Rect{d.x + 300, d.y + 500, d.w + 50, d.h + 50});
    EXPECT_EQ(window->scrollX, 300);
    EXPECT_EQ(window->scrollY, 500);
    // Back up to a rectangle above and left of the data area.
    scrollRectIntoView(window, Rect{d.x - 20, d.y - 30, 10, 10});
    EXPECT_EQ(window->scrollX, 280);
    EXPECT_EQ(window->scrollY, 470);
}

// ---- Font ------------------------------------------------------------------

TEST_F(TableViewTest, ChangingTheFontRelaysFitsTheColumnsAndMakesOneUndoStep) {
    show(6, 4);
    // Undo is switched on here so that the font change hands over a step; keepStepName of the
    // fixture notes its menu text and releases the step.
    switchTableUndo(doc, 1);
    put(2, 1, "1234567890123456789012345");
    put(2, 2, "x");
    selectCells(window, 2, 1, 4, 3, 0, 0);
    const int32_t oldUnit = doc->unitHeight;
    // Keeps the font and doubles the size from 12000 to 24000. At 96 dpi the text height goes from
    // 22 to 44 and the unit height from 26 to 48.
    ASSERT_EQ(changeTableFont(window, doc->fontId, 24000), 1);
    EXPECT_EQ(doc->fontSize, 24000);
    EXPECT_EQ(doc->cellStyle.size, 24000);
    EXPECT_GT(doc->unitHeight, oldUnit + 8);
    EXPECT_EQ(window->lineStepY, doc->unitHeight);
    EXPECT_EQ(window->view.y, 2 * doc->unitHeight + 1);
    // All four columns are fitted, also those without text or outside the old selection.
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(columnWidth(doc, c), requiredColumnWidth(window, c)) << c;
    EXPECT_EQ(columnWidth(doc, 1), plainTextWidth(doc, "1234567890123456789012345") + 5);
    // The selection shrinks to its first corner.
    EXPECT_TRUE(doc->selLine1 == 2 && doc->selColumn1 == 1 && doc->selLine2 == 2 && doc->selColumn2 == 1);
    // One entry covers both the font and the changed column widths, so a single undo can take the
    // whole change back.
    ASSERT_EQ(pushedSteps.menuTexts.size(), 1u);
    EXPECT_EQ(pushedSteps.menuTexts[0], ids::table::tableFont);
}

// ---- Role labels -----------------------------------------------------------

TEST_F(TableViewTest, RoleLabelsJoinTheRoleWordTheOrdinalAndTheAxis) {
    show(2, 3);
    const std::string dev = getResString(ids::table::deviationWord);
    const std::string xdev = getResString(ids::table::xDeviationWord);
    const std::string left = getResString(ids::table::leftAxisText), right = getResString(ids::table::rightAxisText);
    const std::string upper = getResString(ids::table::upperAxisText), lower = getResString(ids::table::lowerAxisText);
    struct Case {
        uint8_t kind, flags;
        int32_t ordinal;
        std::string label, axis;
    } cases[] = {
        {ColumnRole::y, 0, 1, "Y 1", left},
        {ColumnRole::y, kRightAxisFlag, 3, "Y 3", right},
        {ColumnRole::x, 0, 1, "X 1", lower},
        {ColumnRole::x, kRightAxisFlag, 2, "X 2", upper},
        {ColumnRole::z, 0, 12, "Z 12", left},
        {ColumnRole::deviation, 0, 1, dev + " 1", left},
        {ColumnRole::deviationPlus, 0, 2, dev + "+ 2", left},
        {ColumnRole::deviationMinus, kRightAxisFlag, 4, dev + "- 4", right},
        {ColumnRole::deviationX, 0, 1, xdev + " 1", lower},
        {ColumnRole::deviationX, kRightAxisFlag, 5, xdev + " 5", upper},
        {ColumnRole::none, kRightAxisFlag, 0, "", ""},
    };
    // The flag chooses right over left for y, z and the plain deviations, but upper over lower for
    // x and its deviation. A column without a role yields two empty texts even with the flag set.
    for (const Case& c : cases) {
        doc->columnRecords[1].roleKind = c.kind;
        doc->columnRecords[1].roleFlags = c.flags;
        doc->columnRecords[1].roleOrdinal = c.ordinal;
        const RoleLabels got = columnRoleLabels(doc, 1);
        EXPECT_EQ(got.label, c.label);
        EXPECT_EQ(got.axis, c.axis) << c.label;
    }
    // The expected labels above are built from the same resource words as the result, so a wrong
    // word would go unnoticed there. This line pins it to a literal.
    EXPECT_EQ(dev + "+ 2", "Dev+ 2");
    // Beyond the table both are empty.
    doc->columnRecords[2].roleKind = ColumnRole::y;
    // The last column, index 2, has a role now. If index 3 were cut back to it, the label would
    // not be empty.
    EXPECT_TRUE(columnRoleLabels(doc, 3).label.empty() && columnRoleLabels(doc, 3).axis.empty());
}

// ---- Painting --------------------------------------------------------------

// The text engine's output, recorded on its way to the context.
std::vector<std::string> engineTexts;
// Notes the piece and then passes it on unchanged, so the screen shows the same as without the
// recorder. The length comes from n, as the characters need not end with a zero.
void recordEngineText(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets) {
    engineTexts.emplace_back(chars, static_cast<size_t>(n));
    kContextTextMeasure.drawTextPositioned(vgc, x, y, n, chars, offsets);
}
// Measuring goes straight to the normal functions; only drawing is diverted, so the layout stays
// as it is without the recorder.
const TextMeasureOps kRecordingMeasure{.getCharWidths = kContextTextMeasure.getCharWidths,
                                       .getFontMetrics = kContextTextMeasure.getFontMetrics,
                                       .drawTextPositioned = recordEngineText};

// Looks for the text inside single recorded pieces. A word drawn in two calls would not be found,
// so tests should search for short runs.
bool engineDrew(const std::string& text) {
    for (const std::string& t : engineTexts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(TableViewTest, MarkupLineBreaksAndLongTextsGoThroughTheTextEngine) {
    show(6, 4, 600, 360);
    // The two lengths lie on either side of the limit: 254 characters go through the text engine,
    // 253 are still drawn directly. Different digits tell them apart in the record.
    const std::string longText(254, '8');
    const std::string shortEnough(253, '7');
    put(1, 1, "/c{255,0,0,0}RED");
    put(2, 1, "upper\nlower");
    put(3, 1, longText.c_str());
    put(4, 1, shortEnough.c_str());
    put(5, 1, "12.5");
    // Three unit heights give the two text lines room below each other.
    setLineHeight(doc, 2, 3 * doc->unitHeight, 0);
    ASSERT_EQ(setColumnWidth(doc, 1, 300, 0), 1);
    updateTableScrollRange(window);
    // Moves the selection to an empty cell away from column 1, because inverted colours would
    // upset the red and dark pixel counts.
    selectCells(window, 0, 3, 0, 3, 0, 0);
    engineTexts.clear();
    setTextMeasureOps(&kRecordingMeasure);
    repaint();
    // Taken out right after the repaint, so painting set off by the pixel counts below is not
    // recorded.
    setTextMeasureOps(nullptr);
    EXPECT_TRUE(engineDrew("RED"));
    EXPECT_FALSE(engineDrew("/c{"));
    EXPECT_TRUE(engineDrew("upper"));
    EXPECT_TRUE(engineDrew("lower"));
    EXPECT_TRUE(engineDrew("8888"));
    EXPECT_FALSE(engineDrew("7777"));
    EXPECT_FALSE(engineDrew("12.5"));
    // The markup's colour reaches the screen; the second text line lies
    // below the first line's height.
    const Rect red = cellRect(window, 1, 1);
    EXPECT_GT(countPixels(window, red, isRed), 5);
    const Rect two = cellRect(window, 2, 1);
    EXPECT_GT(
        countPixels(window, Rect{two.x + 1, two.y + doc->unitHeight, two.w - 2, two.h - doc->unitHeight - 1}, isDark),
        5);
    // A plain text still shows, right-aligned 4 pixels before the edge.
    const Rect plain = cellRect(window, 5, 1);
    EXPECT_GT(countPixels(window,
                          Rect{plain.x + plain.w - 4 - plainTextWidth(doc, "12.5"), plain.y + 1,
                               plainTextWidth(doc, "12.5"), plain.h - 2},
                          isDark),
              5);
    // The column is 300 pixels wide and the short number sits at its right end, so the left half
    // has to be free of ink.
    EXPECT_EQ(countPixels(window, Rect{plain.x + 1, plain.y + 1, plain.w / 2, plain.h - 2}, isDark), 0);
}

TEST_F(TableViewTest, MeasuringARichCellAsksTheTextEngine) {
    show(2, 2);
    int32_t w = 0, h = 0;
    // The markup doubles the size of the same word, so both extents must exceed the plain ones. No
    // painting is involved.
    measureCellText(doc, "/p{24000}Big", &w, &h);
    int32_t plainW = 0, plainH = 0;
    measureCellText(doc, "Big", &plainW, &plainH);
    EXPECT_GT(w, plainW);
    EXPECT_GT(h, plainH + 1);
}

TEST_F(TableViewTest, NamesAreLeftAlignedAndDataRightAligned) {
    show(4, 4);
    put(0, 2, "Name");
    put(2, 0, "Row");
    repaint();
    for (const auto& [line, column, text] : {std::tuple{0, 2, "Name"}, std::tuple{2, 0, "Row"}}) {
        const Rect cell = cellRect(window, line, column);
        const int32_t width = plainTextWidth(doc, text);
        EXPECT_GT(countPixels(window, Rect{cell.x + 2, cell.y + 1, width, cell.h - 2}, isDark), 5) << text;
        EXPECT_EQ(countPixels(window, Rect{cell.x + width + 4, cell.y + 1, cell.w - width - 6, cell.h - 2}, isDark), 0)
            << text;
    }
}

TEST_F(TableViewTest, AnUnchosenLineShowsARedDottedStrikeThrough) {
    show(8, 5);
    doc->lineRecords[3].chosen = 0;
    repaint();
    const Rect d = window->view;
    // The stroke is two pixels thick and centred on half a unit height; both rows are checked.
    const int32_t y = lineTopY(window, 3) + doc->unitHeight / 2 - 1;
    for (int32_t row : {y, y + 1}) {
        int red = 0, alternations = 0;
        // The loop compares each pixel with its right neighbour and stops 4 pixels before the
        // edge, so x + 1 is still inside the data area.
        for (int32_t x = d.x + 4; x < d.x + d.w - 4; ++x) {
            const bool r = isRed(clientPixel(window, x, row));
            red += r ? 1 : 0;
            if (r != isRed(clientPixel(window, x + 1, row))) ++alternations;
        }
        const int32_t span = d.w - 8;
        // Every other pixel: about half red, the colour changing at almost
        // every step (a solid line would change only at grid crossings).
        EXPECT_GT(red, span * 2 / 5) << row;
        EXPECT_LT(red, span * 3 / 5) << row;
        EXPECT_GT(alternations, span * 4 / 5) << row;
    }
    // Chosen lines have no red.
    const Rect other = lineRect(window, 5);
    EXPECT_EQ(countPixels(window, other, isRed), 0);
}

TEST_F(TableViewTest, TheGridIsDottedBlack) {
    show(8, 5);
    const Rect d = window->view;
    // The grid lies on the last pixel of a column, one before the next column's left edge. The
    // range below keeps clear of the horizontal grid lines.
    const int32_t x = columnLeftX(window, 2) - 1;
    int dark = 0, alternations = 0;
    const int32_t from = lineTopY(window, 1) + 2, to = lineTopY(window, 2) - 3;
    for (int32_t y = from; y < to; ++y) {
        const bool k = isDark(clientPixel(window, x, y));
        dark += k ? 1 : 0;
        if (k != isDark(clientPixel(window, x, y + 1))) ++alternations;
    }
    // One missing change is allowed over the whole height.
    EXPECT_GE(alternations, to - from - 1);
    EXPECT_GT(dark, 0);
    const int32_t y = lineTopY(window, 2) - 1;
    int darkAcross = 0;
    for (int32_t px = d.x + 2; px < d.x + 42; ++px) darkAcross += isDark(clientPixel(window, px, y)) ? 1 : 0;
    // Of 40 neighbouring pixels exactly half are dark, which holds whether the run starts on a dot
    // or on a gap.
    EXPECT_EQ(darkAcross, 20);
}

TEST_F(TableViewTest, ScrollingLeavesTheSameScreenAsAFullRepaint) {
    show(200, 30, 420, 300);
    for (int32_t l = 0; l < 200; l += 2) put(l, 2, "3.125");
    doc->lineRecords[9].chosen = 0;
    selectCells(window, 3, 1, 12, 4, 0, 0);
    repaint();
    struct Step {
        // The steps add up and are not taken back. Grid dots repeat every two pixels, so after an
        // odd step such as 1 or -3 the moved dots and newly painted ones could fall out of step.
        int32_t dx, dy;
    } steps[] = {{0, 1}, {1, 0}, {0, 3 * 23 + 1}, {5, 7}, {0, -2}, {-3, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.dx << "," << s.dy);
        scrollWindow(window, s.dx, s.dy);
        win::test::processPending();
        const std::vector<gpi::Colour> shown = clientPixels(window);
        repaint();
        const std::vector<gpi::Colour> fresh = clientPixels(window);
        int diffs = 0;
        // Counts all differing pixels but reports the first 11 only, because the counter rises
        // just for a mismatch. Pixels are stored row by row: index % width is x, index / width is
        // y.
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != fresh[i] && ++diffs < 12)
                ADD_FAILURE() << "x " << i % window->client.w << " y " << i / window->client.w << " shown " << std::hex
                              << shown[i] << " fresh " << fresh[i] << std::dec;
        ASSERT_EQ(diffs, 0);
    }
}

TEST_F(TableViewTest, TheHeaderHeightAndTheCornerCaptionsFollowTheShownLines) {
    show(4, 4);
    const int32_t u = doc->unitHeight, hw = window->view.x;
    EXPECT_EQ(window->view.y, 2 * u + 1);
    // Only the role caption: ink in the first header line, none in the
    // number line beside the edges.
    auto inkInLine = [&](int32_t top) { return countPixels(window, Rect{2, top + 2, hw - 6, u - 4}, isDark); };
    EXPECT_GT(inkInLine(0), 5);
    EXPECT_EQ(inkInLine(u), 0);
    doc->flags |= tableflag::formulaLine;
    doc->viewFlags |= tableview::formatLine;
    // Has to come before the repaint: the painter would otherwise work with tops computed for two
    // header lines.
    computeTableLayout(doc);
    repaint();
    EXPECT_EQ(window->view.y, 4 * u + 1);
    EXPECT_GT(inkInLine(0), 5);
    EXPECT_GT(inkInLine(u), 5);
    EXPECT_GT(inkInLine(2 * u), 5);
    EXPECT_EQ(inkInLine(3 * u), 0);
    // The format line of a column without format shows the none word.
    const Rect column = cellRect(window, 0, 2);
    EXPECT_GT(countPixels(window, Rect{column.x + 2, u + 2, column.w - 4, u - 4}, isDark), 5);
    // The number line shows the column's number.
    EXPECT_GT(countPixels(window, Rect{column.x + 2, 3 * u + 2, column.w - 4, u - 4}, isDark), 3);
}

TEST_F(TableViewTest, RoleLabelsShowRightAlignedInTheRoleLine) {
    show(4, 4);
    doc->columnRecords[2].roleKind = ColumnRole::deviationPlus;
    doc->columnRecords[2].roleOrdinal = 2;
    repaint();
    const Rect column = cellRect(window, 0, 2);
    const int32_t u = doc->unitHeight, roleTop = doc->roleLineTop;
    const int32_t width = plainTextWidth(doc, columnRoleLabels(doc, 2).label.c_str());
    const int32_t axis = plainTextWidth(doc, columnRoleLabels(doc, 2).axis.c_str());
    // The label ends 3 pixels before the column's right edge, while the axis text starts 2 pixels
    // after its left edge.
    EXPECT_GT(countPixels(window, Rect{column.x + column.w - 3 - width, roleTop + 2, width, u - 4}, isDark), 10);
    // Between the axis text and the label the role line is empty.
    const int32_t gapFrom = column.x + 2 + axis + 2, gapTo = column.x + column.w - 3 - width - 1;
    // Without a real gap the rectangle below would be empty and its count of 0 would prove
    // nothing.
    ASSERT_LT(gapFrom, gapTo);
    EXPECT_EQ(countPixels(window, Rect{gapFrom, roleTop + 2, gapTo - gapFrom, u - 4}, isDark), 0);
}

// ---- The model's window operations ----------------------------------------

TEST_F(TableViewTest, TheModelsAreaRectanglesAreClippedToTheirStrips) {
    show(10, 6);
    window->scrollY = doc->unitHeight * 2;
    const Rect d = window->view;
    struct Case {
        TableArea area;
        int32_t line, column;
        Rect clip;
    } cases[] = {
        {TableArea::cell, 1, 1, d},
        {TableArea::line, 1, 0, window->vScrollArea},
        {TableArea::columnHeader, 0, 2, window->hScrollArea},
        {TableArea::columnRoleBand, 0, 2, window->hScrollArea},
        {TableArea::columnsFrom, 0, 3, window->hScrollArea},
        {TableArea::linesFrom, 1, 0, window->vScrollArea},
    };
    // Cells are held to the data area, line areas to the strip that includes the line headers, and
    // column areas to the strip that includes the column headers.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.area));
        Rect r{};
        ASSERT_EQ(tableAreaRect(doc, c.area, c.line, c.column, &r), 1);
        EXPECT_GE(r.x, c.clip.x);
        EXPECT_GE(r.y, c.clip.y);
        EXPECT_LE(r.x + r.w, c.clip.x + c.clip.w);
        EXPECT_LE(r.y + r.h, c.clip.y + c.clip.h);
    }
    Rect band{};
    tableAreaRect(doc, TableArea::columnRoleBand, 0, 2, &band);
    EXPECT_TRUE(band.y == doc->roleLineTop && band.h == doc->unitHeight && band.x == columnLeftX(window, 2));
    Rect below{};
    tableAreaRect(doc, TableArea::linesFrom, 4, 0, &below);
    // The area below a line starts at x = 0, so the line headers are redrawn with it, and it
    // reaches to the bottom of the client.
    EXPECT_TRUE(below.x == 0 && below.y == lineTopY(window, 4) && below.y + below.h == window->client.h);
    // Line 1 is scrolled above the data area: nothing of it is left.
    Rect gone{};
    tableAreaRect(doc, TableArea::cell, 0, 1, &gone);
    EXPECT_TRUE(gone.w <= 0 || gone.h <= 0);
}

} // namespace
