// A run of one column's cells stored in one pass leaves the table as storing
// each cell on its own does: texts, widths, heights, names and the saved file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "table/cellfitting.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "tests/support/allocfail.h"
#include "tests/table/tablefixture.h"

namespace {

// Stores the same cells once through storeColumnCells and once, as the reference, one by one
// through storeCellText, in two documents set up alike, then compares the results. cases() gives
// the starting cells, the run and the settings; the fixture's prepare brings a document into that
// state, and runOf puts the cells into the form storeColumnCells takes. Two further tests look
// closely at sizes with uneven character advances, and the last makes allocations fail in turn.
// Both documents need equal metrics and preferences before storing, or a difference would say
// nothing about the run.
struct Cell {
    int32_t line;
    std::string text; // stored with its full length, NULs included
};

// Texts of every kind the store tells apart: short, 8 to 15 bytes, a
// number kept as its 8 bytes, a block of its own, rich (a markup code, a
// line feed: wider and taller), empty, one with a NUL inside and one with a
// carriage return.
const std::vector<std::string>& kindsOfText() {
    // The text with a NUL inside is built with its length, 5, since building it from the literal
    // alone would stop at "ab".
    static const std::vector<std::string> texts = {"12.5",
                                                   "12500.000",
                                                   "99999.259",
                                                   "a text too long for the page itself",
                                                   "",
                                                   "tall\ntext\nhere",
                                                   "1//2",
                                                   std::string("ab\0cd", 5),
                                                   "-0.001234567",
                                                   "x",
                                                   "cr\rinside"};
    return texts;
}

std::vector<Cell> cellsAt(const std::vector<int32_t>& lines, size_t shift = 0) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < lines.size(); ++i)
        cells.push_back({lines[i], kindsOfText()[(i + shift) % kindsOfText().size()]});
    return cells;
}

// Both ends count when the step reaches them: 0 to 300 by 3 gives 101 lines.
std::vector<int32_t> lineRange(int32_t first, int32_t last, int32_t step = 1) {
    std::vector<int32_t> lines;
    for (int32_t l = first; l <= last; l += step) lines.push_back(l);
    return lines;
}

// The defaults are the settings of an ordinary import; a case changes one of them at most, so a
// failure points at that setting.
struct Case {
    const char* what;
    int32_t column;
    std::vector<Cell> before; // stored first, cell by cell, in the same column
    std::vector<Cell> run;
    bool autoSize = true;
    // When false, the cells are stored without begin being called on the CellFittingScope.
    bool fittingScope = true;
    bool naming = true;
    bool recordUndo = false;
    bool columnZeroFormula = false;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({"a fresh column over many pages", 2, {}, cellsAt(lineRange(1, 150))});
    all.push_back({"a fresh column from line 0, every third line", 1, {}, cellsAt(lineRange(0, 300, 3))});
    all.push_back({"pages holding cells before and after the run's lines", 2, cellsAt(lineRange(0, 200, 7), 3),
                   cellsAt({3, 5, 6, 40, 41, 42, 43, 70, 150, 151, 199, 230})});
    all.push_back({"cells replaced and emptied", 3, cellsAt(lineRange(1, 64), 5), cellsAt(lineRange(1, 64, 2), 4)});
    all.push_back({"a run that starts within a page after its cells", 2, cellsAt(lineRange(32, 40), 2),
                   cellsAt(lineRange(41, 100))});
    all.push_back({"column 0 names nothing", 0, {}, cellsAt(lineRange(1, 70))});
    {
        Case c{"column 0 computed: no line names", 2, {}, cellsAt(lineRange(1, 40))};
        c.columnZeroFormula = true;
        all.push_back(c);
    }
    {
        Case c{"without automatic naming", 2, {}, cellsAt(lineRange(1, 70))};
        c.naming = false;
        all.push_back(c);
    }
    {
        Case c{"without automatic sizing", 2, cellsAt({5, 80}), cellsAt(lineRange(1, 70))};
        c.autoSize = false;
        all.push_back(c);
    }
    {
        Case c{"automatic sizing outside a bulk fill", 2, cellsAt({5, 80}), cellsAt(lineRange(1, 70))};
        c.fittingScope = false;
        all.push_back(c);
    }
    {
        Case c{"while undo is recorded", 2, cellsAt({5, 33, 80}), cellsAt(lineRange(1, 70))};
        c.recordUndo = true;
        all.push_back(c);
    }
    all.push_back({"lines out of order", 2, cellsAt({10}), cellsAt({40, 3, 10, 10, 64, 2})});
    all.push_back({"lines beyond the table grow it", 4, {}, cellsAt({3, 60, 500})});
    return all;
}

// Gives an empty string when the file can't be opened; saved() has checked the result of the write
// before it calls this.
std::string slurp(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
        std::fclose(f);
    }
    return bytes;
}

class ColumnCellsTest : public TableTest {
protected:
    // The second document has a window of its own, so its undo steps stay apart from those of doc.
    FakeTableWindow otherWindow;
    TableDocument* other = nullptr;

    void SetUp() override {
        TableTest::SetUp();
        other = newTableDocument();
        otherWindow.show(other);
        // Widths and heights of both documents are compared, so these values have to match the
        // ones doc gets from the base fixture.
        other->defaultColumnWidth = other->minColumnWidth = 60;
        other->defaultLineHeight = other->minLineHeight = other->unitHeight = 20;
        for (auto& w : other->charWidths) w.advance = 7;
    }
    void TearDown() override {
        // The undo steps go first, while the document they were recorded for still exists.
        clearFakeUndoList(otherWindow);
        deleteTableDocument(other);
        TableTest::TearDown();
    }
    // Expects an emptied table and autoNaming already set, because the starting cells are stored
    // under that preference too.
    void prepare(TableDocument* d, const Case& c) {
        resizeTable(d, 100, 6);
        for (const Cell& cell : c.before)
            storeCellText(d, cell.line, c.column, cell.text.data(), static_cast<int32_t>(cell.text.size()), 0);
        // Cleared after the starting cells are stored, so they are still stored with automatic
        // sizing on and the run alone meets the cleared flag.
        if (!c.autoSize) d->flags &= ~tableflag::autoSize;
        if (c.columnZeroFormula) {
            d->columnRecords[0].formula = "LINK(\"a.csv\",1)";
            d->columnRecords[0].formulaMarks = kFormulaMark;
        }
    }
    std::string saved(TableDocument* d, const char* name) {
        // The process id keeps test processes running side by side from writing to the same file.
        const std::string path = ::testing::TempDir() + "columncells_" + std::to_string(::getpid()) + name;
        // EXPECT rather than ASSERT, as a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_EQ(writeTableFile(d, path.c_str()), 1);
        std::string bytes = slurp(path);
        std::remove(path.c_str());
        return bytes;
    }
};

// Each entry carries the address of a cell's text and its full length, so a NUL inside doesn't end
// it. The cells must stay alive and unchanged while the run is in use.
std::vector<CellBytes> runOf(const std::vector<Cell>& cells) {
    std::vector<CellBytes> run;
    for (const Cell& cell : cells) run.push_back({cell.line, static_cast<int32_t>(cell.text.size()), cell.text.data()});
    return run;
}

TEST_F(ColumnCellsTest, ARunLeavesTheTableAsStoringEachCellDoes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        tablePreferences.autoNaming = c.naming;
        prepare(doc, c);
        prepare(other, c);
        const std::string before = snapshot();
        // The reference: each cell on its own, as an import stored them.
        {
            // The edit encloses the fitting scope, and the scope ends first, so the sizing done at
            // its end still belongs to the undo step.
            if (c.recordUndo) beginTableEdit(other);
            CellFittingScope fitting;
            if (c.fittingScope) fitting.begin(other);
            for (const Cell& cell : c.run)
                ASSERT_EQ(storeCellText(other, cell.line, c.column, cell.text.data(),
                                        static_cast<int32_t>(cell.text.size()), 0),
                          1);
            fitting.end(0);
            if (c.recordUndo) endTableEdit(other, 1);
        }
        {
            if (c.recordUndo) beginTableEdit(doc);
            CellFittingScope fitting;
            if (c.fittingScope) fitting.begin(doc);
            const std::vector<CellBytes> run = runOf(c.run);
            ASSERT_EQ(storeColumnCells(doc, c.column, run.data(), static_cast<int32_t>(run.size())), 1);
            fitting.end(0);
            if (c.recordUndo) endTableEdit(doc, 1);
        }
        EXPECT_EQ(tableSnapshot(doc), tableSnapshot(other));
        EXPECT_EQ(saved(doc, "_run.qtf"), saved(other, "_each.qtf"));
        if (c.recordUndo) {
            ASSERT_TRUE(undoTable(fake));
            EXPECT_EQ(snapshot(100, 6), before);
        }
        clearFakeUndoList(fake);
        clearFakeUndoList(otherWindow);
        // Both documents serve the next case as well, so the cells, the flag and the formula that
        // a case may have changed are put back before the table shrinks to one cell.
        for (TableDocument* d : {doc, other}) {
            for (int32_t column = 0; column < d->columnCount; ++column) clearCells(d->cells[column]);
            d->flags |= tableflag::autoSize;
            d->columnRecords[0].formula.clear();
            d->columnRecords[0].formulaMarks = 0;
            resizeTable(d, 1, 1);
        }
    }
}

// A run widens its column to each text as storing the cells one by one
// does, in a font whose advances differ from character to character: plain
// texts of every length up to the longest measured as plain and beyond it,
// and the texts that end the plain part (NUL, '/', line ends).
TEST_F(ColumnCellsTest, ARunWidensItsColumnAsEachCellDoes) {
    tablePreferences.autoNaming = false;
    std::string mixed;
    // Every third character comes from the letters and signs, the others are digits: the text
    // begins "W12e45:78-". None of them is a NUL, a slash or a line end, so nothing but the length
    // can end the plain part.
    for (int32_t i = 0; i < 260; ++i) mixed += static_cast<char>(i % 3 ? '0' + i % 10 : "W.-e+i:"[i % 7]);
    std::vector<std::string> texts;
    // The lengths lie on both sides of 4, 8, 16 and 253, where measuring several characters at a
    // time or stopping at a limit would go wrong by one.
    for (size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 252, 253, 254, 260}) texts.push_back(mixed.substr(0, n));
    for (const char* text : {"12500.000", "99999.259", "-0.001234567", "1e+22", "-1.7976931348623157e+308",
                             "123456789012345680", "1//2", "tall\ntext", "cr\rhere", "\x81\xe9t\xe9"})
        texts.push_back(text);
    texts.push_back(std::string("ab\0cd", 5));
    // The NUL and the slash come right after eight plain characters; the length of 10 takes both
    // in.
    texts.push_back(std::string("abcdefgh\0/", 10));
    // Column 0 stays free: the text at index k goes into column k + 1, which is why the loops
    // start at 1 and read texts[c - 1].
    const auto columns = static_cast<int32_t>(texts.size()) + 1;
    for (TableDocument* d : {doc, other}) {
        // With a minimum of 1 even a one-character text decides its column's width; a larger
        // minimum would hide differences between short texts.
        d->minColumnWidth = 1;
        // Advances run from 3 to 13: '0' (48) gets 7 and 'W' (87) gets 13, so a character left out
        // or counted twice shows in the sum.
        for (int c = 0; c < 256; ++c) d->charWidths[c].advance = 3 + c % 11;
        resizeTable(d, 4, columns);
    }
    {
        CellFittingScope fitting(other);
        for (int32_t c = 1; c < columns; ++c)
            for (int32_t line = 1; line <= 3; ++line) {
                const std::string& text = texts[static_cast<size_t>(c - 1)];
                ASSERT_EQ(storeCellText(other, line, c, text.data(), static_cast<int32_t>(text.size()), 0), 1);
            }
    }
    {
        CellFittingScope fitting(doc);
        for (int32_t c = 1; c < columns; ++c) {
            const std::vector<Cell> cells(3, Cell{0, texts[static_cast<size_t>(c - 1)]});
            std::vector<CellBytes> run = runOf(cells);
            for (int32_t j = 0; j < 3; ++j) run[static_cast<size_t>(j)].line = j + 1;
            ASSERT_EQ(storeColumnCells(doc, c, run.data(), 3), 1);
        }
    }
    for (int32_t c = 1; c < columns; ++c) {
        SCOPED_TRACE(texts[static_cast<size_t>(c - 1)].size());
        EXPECT_EQ(columnWidth(doc, c), columnWidth(other, c));
        // Equal widths would also come out if neither document had widened the column, so the
        // width must have left its minimum.
        EXPECT_GT(columnWidth(doc, c), 1);
    }
    for (int32_t line = 0; line < 4; ++line) EXPECT_EQ(lineHeight(doc, line), lineHeight(other, line));
}

// A run over two pages (and one over several) is measured cell by cell:
// the widest number on the first page, narrower ones after it.
TEST_F(ColumnCellsTest, ARunOverPagesWidensItsColumnToItsWidestNumber) {
    tablePreferences.autoNaming = false;
    for (int32_t last : {kCellPageLines + 19, 90}) {
        SCOPED_TRACE(last);
        std::vector<Cell> cells{{20, "-123456.78901"}};
        for (int32_t line = 21; line <= last; ++line) cells.push_back({line, "12345.678"});
        for (TableDocument* d : {doc, other}) {
            d->minColumnWidth = 1;
            for (int c = 0; c < 256; ++c) d->charWidths[c].advance = 3 + c % 11;
            resizeTable(d, 100, 2);
        }
        {
            CellFittingScope fitting(other);
            for (const Cell& cell : cells)
                ASSERT_EQ(
                    storeCellText(other, cell.line, 1, cell.text.data(), static_cast<int32_t>(cell.text.size()), 0), 1);
        }
        {
            CellFittingScope fitting(doc);
            const std::vector<CellBytes> run = runOf(cells);
            ASSERT_EQ(storeColumnCells(doc, 1, run.data(), static_cast<int32_t>(run.size())), 1);
        }
        // The expected width is added up here, so the reference is checked too and not just
        // compared. "-123456.78901" comes to 99, and 5 more make 104; "12345.678" comes to 80, so
        // a width taken from the later pages alone would be too small.
        int32_t widest = 0;
        for (const char c : cells[0].text) widest += 3 + static_cast<unsigned char>(c) % 11;
        EXPECT_EQ(columnWidth(other, 1), widest + 5);
        EXPECT_EQ(columnWidth(doc, 1), widest + 5);
        // Column 1 is dropped, so the second pass starts with a new one instead of the width
        // reached in the first.
        for (TableDocument* d : {doc, other}) {
            clearCells(d->cells[1]);
            resizeTable(d, 1, 1);
        }
    }
}

// Storing texts of their own blocks fails at each allocation in turn: the
// cells before the failure are stored and sized, the others are not, and
// nothing leaks (the sanitizer build checks that).
TEST_F(ColumnCellsTest, LackOfMemoryKeepsTheCellsStoredBeforeIt) {
    tablePreferences.autoNaming = false;
    std::vector<Cell> cells;
    // At 30 characters and more, each text is past the 15 bytes that fit in a slot and needs an
    // allocation of its own.
    for (int32_t line = 1; line <= 80; ++line)
        cells.push_back({line, "a long text of its own, line " + std::to_string(line)});
    const std::vector<CellBytes> run = runOf(cells);
    // Each round lets a later allocation fail, until one round gets through without a failure and
    // ends the loop.
    for (int32_t n = 1; n <= 90; ++n) {
        SCOPED_TRACE(n);
        for (int32_t column = 0; column < doc->columnCount; ++column) clearCells(doc->cells[column]);
        resizeTable(doc, 100, 3);
        clearShownMessages();
        // Set up before the failure is armed, so the allocation count starts with storing the run.
        CellFittingScope fitting(doc);
        failAllocation(n);
        const int16_t stored = storeColumnCells(doc, 1, run.data(), static_cast<int32_t>(run.size()));
        // Asked before failAllocation(0) disarms the failure, which in turn comes before
        // fitting.end, so that sizing the stored cells isn't what fails.
        const bool failed = allocationFailed();
        failAllocation(0);
        fitting.end(0);
        EXPECT_EQ(stored, failed ? 0 : 1);
        int32_t filled = 0;
        for (const Cell& cell : cells) {
            const char* text = getCellText(doc, cell.line, 1);
            if (*text) {
                EXPECT_EQ(text, cell.text);
                EXPECT_EQ(filled + 1, cell.line) << "the stored cells come first";
                ++filled;
            }
        }
        if (!failed) {
            EXPECT_EQ(filled, 80);
            break;
        }
        EXPECT_LT(filled, 80);
        // One message for the whole run, not one for each cell that was left out.
        EXPECT_EQ(shownMessageIds().size(), 1u);
        // The stored cells were sized: the column is as wide as its widest.
        if (filled > 0) EXPECT_GE(columnWidth(doc, 1), static_cast<int32_t>(cells[0].text.size()) * 7 + 5);
    }
}

} // namespace
