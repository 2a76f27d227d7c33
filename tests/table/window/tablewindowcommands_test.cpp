// The table window's commands and their states, through the window's
// messages: which commands a single cell, a range and a cell being edited
// allow, and what the switch, clipboard and undo commands do.
#include <algorithm>

#include "framework/windows/crossthread.h"
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "table/tableclipboard.h"
#include "table/window/celledit.h"
#include "table/window/tablecommandops.h"
#include "text/editorcommands.h"
#include "text/textedit.h"
#include "tests/table/window/tableinput_fixture.h"

namespace {

// Every command the table window knows.
std::vector<int16_t> allCommands() {
    std::vector<int16_t> ids = {26, 27, 28, 31, 32, 36, 39, 51, 52, 54, 55, 56, 57,  58,  64,  65,  67, 68,
                                69, 71, 72, 74, 76, 77, 78, 80, 81, 83, 84, 85, 161, 166, 168, 169, 170};
    for (int16_t id = 139; id <= 151; ++id)
        if (id != 144) ids.push_back(id);
    return ids;
}

// Hooks that count their calls, every one installed.
struct HookCalls {
    int32_t calls = 0;
    int16_t chartKind = -1;
    int16_t reopenMark = 0;
};
HookCalls hookCalls;
int16_t countCall(QplWindow*) {
    ++hookCalls.calls;
    return 1;
}
int16_t recordChart(QplWindow*, int16_t kind) {
    hookCalls.chartKind = kind;
    return 1;
}
int16_t flipReopen(const char*, int16_t flip) {
    if (flip) hookCalls.reopenMark = static_cast<int16_t>(!hookCalls.reopenMark);
    return hookCalls.reopenMark;
}
constexpr TableCommandOps kEveryOp{
    .importIntoTable = countCall,
    .exportTable = countCall,
    .runMacro = countCall,
    .createChart = recordChart,
    .showStatistics = countCall,
    .runStatisticalTests = countCall,
    .showHistogram = countCall,
    .chartsFromTemplate = countCall,
    .openAtStart = flipReopen,
    .textExchangeSettings = countCall,
};

class TableCommandTest : public TableInputTest {
protected:
    void SetUp() override {
        TableInputTest::SetUp();
        startTableModule();
        hookCalls = HookCalls{};
        setTableCommandOps(&kEveryOp);
    }
    void TearDown() override {
        setTableCommandOps(nullptr);
        TableInputTest::TearDown();
        endTableModule();
    }
    int32_t state(int16_t id) { return sendWindowMessage(window, qplmsg::commandState, id, 0); }
    int32_t run(int16_t id) { return sendWindowMessage(window, qplmsg::command, id, 0); }
};

} // namespace

// One cell, a range and a cell being edited, on a table without file, with
// nothing to undo and the table's own copy on the clipboard.
TEST_F(TableCommandTest, EveryCommandIsEnabledAsTheSelectionAndEditingAllow) {
    put(2, 2, "12.5");
    selectOne(2, 2);
    ASSERT_EQ(copyCells(doc), 1);
    ASSERT_EQ(countUndoSteps(window), 0);

    // Disabled everywhere: save (no file), undo and redo (nothing there),
    // paste special (our own copy pending), open at start (no table file).
    const std::vector<int16_t> neverHere = {27, 51, 52, 57, 161};
    // One cell only.
    const std::vector<int16_t> oneCellOnly = {31, 72, 78, 80};
    // Kept while editing: close and save as; cut and copy need an editor
    // selection, which a freshly started edit does not have; paste needs
    // plain text, which the copy offers.
    const std::vector<int16_t> whileEditing = {26, 28, 56};
    auto in = [](const std::vector<int16_t>& v, int16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); };

    auto bandBits = [&](int16_t id) { return id == 67 || id == 68 ? state(id) & 6 : 0; };
    ASSERT_NE(bandBits(67), 0);
    ASSERT_NE(bandBits(68), 0);
    for (int16_t id : allCommands()) {
        const int32_t band = bandBits(id);
        const int32_t on = in(neverHere, id) ? 0 : 1;
        EXPECT_EQ(state(id), band + on) << "one cell, command " << id;
    }
    selectCells(window, 1, 1, 3, 2, 1, 1);
    for (int16_t id : allCommands()) {
        const int32_t band = bandBits(id);
        const int32_t on = in(neverHere, id) || in(oneCellOnly, id) ? 0 : 1;
        EXPECT_EQ(state(id), band + on) << "range, command " << id;
    }
    selectOne(2, 2);
    ASSERT_EQ(startCellEdit(window, 2, 2, 0), 1);
    for (int16_t id : allCommands()) {
        const int32_t band = bandBits(id);
        EXPECT_EQ(state(id), band + (in(whileEditing, id) ? 1 : 0)) << "editing, command " << id;
    }
    // Running a disabled command does nothing: the band stays hidden.
    const int32_t formulaBand = state(67);
    EXPECT_EQ(run(67), 1);
    EXPECT_EQ(state(67), formulaBand);
    finishCellEdit(window);

    EXPECT_EQ(state(999), 8);
    EXPECT_EQ(state(144), 8);
}

// A cell being edited in a table with a QTF file, a step to undo and one to
// redo, and a selection in the editor: close, save, save as, undo, redo and
// open at start keep their own rules, cut, copy and paste work on the editor,
// and everything else is disabled.
TEST_F(TableCommandTest, WhileEditingTheFileAndUndoCommandsStayAndTheClipboardOnesActOnTheEditor) {
    put(2, 2, "abcdef");
    put(5, 5, "x");
    put(6, 6, "y");
    for (int32_t line : {5, 6}) {
        selectOne(line, line);
        ASSERT_EQ(run(58), 1);
    }
    ASSERT_EQ(run(51), 1);
    doc->flags |= tableflag::hasFile;
    std::snprintf(doc->path, sizeof doc->path, "%s", "/tmp/tabelle-ä.QTF");
    selectOne(2, 2);
    ASSERT_EQ(startCellEdit(window, 2, 2, 0), 1);
    const TextPos from{0, 0}, to{3, 0};
    ASSERT_EQ(setEditorSelection(&doc->cellEditor, &from, &to, 0, 0), 1);
    const bool plainText = canPasteIntoEditor(kCopyPlainText) != 0;

    const std::vector<int16_t> kept = {26, 27, 28, 51, 52, 54, 55, 161};
    for (int16_t id : allCommands()) {
        const bool on = std::find(kept.begin(), kept.end(), id) != kept.end() || (id == 56 && plainText);
        const int32_t band = id == 67 || id == 68 ? state(id) & 6 : 0;
        EXPECT_EQ(state(id), band + (on ? 1 : 0)) << "editing, command " << id;
    }

    // Cut takes "abc" out of the editor onto the clipboard; the cells and
    // the table's clipboard copy are not touched until the edit ends.
    EXPECT_EQ(run(54), 1);
    ASSERT_TRUE(editing());
    EXPECT_EQ(cell(2, 2), "abcdef");
    EXPECT_EQ(state(56), 1) << "the cut text is plain text for the editor";
    // Copy "de" of what is left ("def").
    const TextPos d{0, 0}, e{2, 0};
    ASSERT_EQ(setEditorSelection(&doc->cellEditor, &d, &e, 0, 0), 1);
    EXPECT_EQ(run(55), 1);
    finishCellEdit(window);
    EXPECT_EQ(cell(2, 2), "def");
    // Paste into another cell's editor puts the copied text there.
    selectOne(8, 3);
    ASSERT_EQ(startCellEdit(window, 8, 3, 0), 1);
    EXPECT_EQ(run(56), 1);
    finishCellEdit(window);
    EXPECT_EQ(cell(8, 3), "de");

    // Open at start belongs to QTF files only.
    std::snprintf(doc->path, sizeof doc->path, "%s", "/tmp/tabelle.csv");
    EXPECT_EQ(state(161), 0);
}

TEST_F(TableCommandTest, ColumnFormulaNeedsOneCellRightOfColumnZero) {
    struct Case {
        Sel sel;
        int32_t expected;
    };
    const Case cases[] = {
        {{3, 0, 3, 0}, 0},                    // the line titles
        {{3, 1, 3, 1}, 1}, {{0, 4, 0, 4}, 1}, // a column title: its column
        {{3, 1, 4, 1}, 0},                    // two cells of one column
        {{3, 7, 3, 7}, 1},                    // the last column
    };
    for (const Case& c : cases) {
        selectCells(window, c.sel.l1, c.sel.c1, c.sel.l2, c.sel.c2, 1, 1);
        EXPECT_EQ(state(80), c.expected) << c.sel;
    }
}

TEST_F(TableCommandTest, HookedCommandsAreDisabledUntilTheirPartIsInstalled) {
    setTableCommandOps(nullptr);
    for (int16_t id : {31, 32, 36, 83, 84, 85, 139, 151, 161, 166, 170}) {
        EXPECT_EQ(state(id), 0) << id;
        EXPECT_EQ(run(id), 1) << id; // known, does nothing
    }
    // The table's own commands stay.
    EXPECT_EQ(state(76), 1);
    EXPECT_EQ(state(81), 1);
}

TEST_F(TableCommandTest, NewChartCommandsPassTheirChartKind) {
    const std::pair<int16_t, int16_t> kinds[] = {{139, 1}, {140, 12}, {143, 5}, {145, 11}, {149, 6}, {151, 13}};
    for (auto [id, kind] : kinds) {
        hookCalls.chartKind = -1;
        EXPECT_EQ(run(id), 1);
        EXPECT_EQ(hookCalls.chartKind, kind) << id;
    }
}

TEST_F(TableCommandTest, BandSwitchesFlipAndShowTheirCheck) {
    // Each switch flips its own band only, and its check follows.
    for (int16_t id : {67, 68}) {
        const int16_t other = id == 67 ? 68 : 67;
        const int32_t before = state(id), otherBefore = state(other);
        ASSERT_TRUE(before == 3 || before == 5) << before;
        const int32_t topBefore = doc->roleLineTop;
        EXPECT_EQ(run(id), 1);
        EXPECT_EQ(state(id), before == 3 ? 5 : 3) << id;
        EXPECT_EQ(state(other), otherBefore) << id;
        EXPECT_NE(doc->roleLineTop, topBefore) << "the band's room above the roles, " << id;
        EXPECT_EQ(run(id), 1);
        EXPECT_EQ(state(id), before);
        EXPECT_EQ(doc->roleLineTop, topBefore);
    }
}

TEST_F(TableCommandTest, CutAndPasteWorkOnTheCellWhileEditingAndOnCellsOtherwise) {
    put(2, 2, "abc");
    put(4, 3, "xyz");
    selectOne(4, 3);
    EXPECT_EQ(run(55), 1); // copy the cell
    selectOne(2, 2);
    ASSERT_EQ(startCellEdit(window, 2, 2, 0), 1);
    EXPECT_EQ(run(56), 1); // paste into the editor, not over cells
    finishCellEdit(window);
    EXPECT_NE(cell(2, 2), "xyz");
    EXPECT_NE(cell(2, 2).find("xyz"), std::string::npos) << cell(2, 2);
    EXPECT_NE(cell(2, 2).find("abc"), std::string::npos) << cell(2, 2);
    EXPECT_EQ(cell(4, 3), "xyz");

    // Not editing: cut empties the selected cells as one undo step.
    selectCells(window, 4, 3, 4, 3, 1, 1);
    const int32_t steps = undoSteps();
    EXPECT_EQ(run(54), 1);
    EXPECT_EQ(cell(4, 3), "");
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(state(51), 1);
    EXPECT_EQ(run(51), 1);
    EXPECT_EQ(cell(4, 3), "xyz");
    EXPECT_EQ(state(52), 1);
}

TEST_F(TableCommandTest, UndoEndsTheCellEditFirst) {
    put(2, 2, "1");
    put(5, 5, "x");
    selectOne(5, 5);
    ASSERT_EQ(run(58), 1); // a step before the edit, so that undo is enabled
    selectOne(2, 2);
    ASSERT_EQ(startCellEdit(window, 2, 2, 1), 1);
    type("7");
    EXPECT_EQ(run(51), 1); // the edit ends as a step, which undo takes back
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(2, 2), "1");
    EXPECT_EQ(cell(5, 5), "");
    EXPECT_EQ(run(52), 1);
    EXPECT_NE(cell(2, 2).find('7'), std::string::npos);
}

TEST_F(TableCommandTest, OpenAtStartNeedsATableFileAndFlipsItsMark) {
    EXPECT_EQ(state(161), 0);
    doc->flags |= tableflag::hasFile;
    std::snprintf(doc->path, sizeof doc->path, "%s", "/tmp/données.qtf");
    EXPECT_EQ(state(161), 1);
    EXPECT_EQ(run(161), 1);
    EXPECT_EQ(hookCalls.reopenMark, 1);
    EXPECT_EQ(run(161), 1);
    EXPECT_EQ(hookCalls.reopenMark, 0);
}

TEST_F(TableCommandTest, RunMacroIsOneUndoStepNamedChanges) {
    auto macroEdits = +[](QplWindow* w) -> int16_t {
        TableDocument* d = tableDocumentOf(w);
        setCellText(d, 1, 1, "a", 1);
        setCellText(d, 2, 1, "b", 1);
        return 1;
    };
    const TableCommandOps macroOnly{.runMacro = macroEdits};
    setTableCommandOps(&macroOnly);
    const int32_t steps = undoSteps();
    EXPECT_EQ(run(36), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undoText(), ids::table::macro);
    EXPECT_EQ(cell(2, 1), "b");
}
