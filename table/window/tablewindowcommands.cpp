// The table window's menu commands (message 1) and their states (message
// 10), from one table: the command, when it is enabled and what it runs.

#include "framework/files/filetype.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "resources/stringids.h"
#include "table/formularecalc.h"
#include "table/rolepatterns.h"
#include "table/tableclipboard.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tableundo.h"
#include "table/window/celledit.h"
#include "table/window/tablecommanddialogs.h"
#include "table/window/roleoptionsdialog.h"
#include "table/window/tablecommandops.h"
#include "table/window/dateformatdialog.h"
#include "table/window/gotocell.h"
#include "table/window/tablefind.h"
#include "table/window/tablemenus.h"
#include "table/window/tablepropertiesdialog.h"
#include "table/window/tablesave.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tableview.h"
#include "text/editorcommands.h"
#include "text/texteditor.h"

namespace {
// Null until a set is installed. Only the pointer is kept, so the installed set must stay alive as
// long as commands can run.
const TableCommandOps* installedCommandOps = nullptr;
constexpr TableCommandOps kNoCommandOps{};
} // namespace

void setTableCommandOps(const TableCommandOps* ops) { installedCommandOps = ops; }
// The result is a valid set even when nothing is installed, so callers test single hooks and never
// the set itself.
const TableCommandOps& getTableCommandOps() { return installedCommandOps ? *installedCommandOps : kNoCommandOps; }

// An installed chooser takes precedence; without one the table's own dialog is used.
int16_t chooseColumnDateFormat(char* format, int16_t withNone) {
    const TableCommandOps& ops = getTableCommandOps();
    return ops.chooseDateFormat ? ops.chooseDateFormat(format, withNone) : chooseDateFormat(format, withNone);
}

namespace {

// Lies outside the values 0 to 5 that a known command can return, so the two cannot be confused.
constexpr int32_t kStateUnknown = 8;
constexpr FileType kQtfFileType = 5;
constexpr int32_t kStateChecked = 2;
constexpr int32_t kStateUnchecked = 4;

// When a command is enabled.
enum class Rule : uint8_t {
    always,
    hasFile,      // the document has a file
    undo,         // an undo step is there
    redo,         // a redo step is there
    clipboard,    // cut, copy: while editing, a selection in the editor
    paste,        // while editing, plain text on the clipboard; else canPaste
    pasteSpecial, // canPaste, no copy of this program pending, not editing
    notEditing,
    oneCell, // one cell, not editing
    formula, // one cell, not editing, not in column 0
    qtfFile, // open at start: the document is a QTF file
};

using Run = int32_t (*)(QplWindow* window, TableDocument* doc, int16_t id);
using Hook = int16_t (*)(QplWindow*);

// One row ties a command to its condition and its action. `run` gets the id so that one function
// can serve several commands, as the band toggles and the new-chart commands do, and its result
// becomes the result of tableWindowCommand.
struct TableCommand {
    int16_t id;
    Rule rule;
    Run run;
    // The operation lives in another part: installed or not (null: always there).
    bool (*offered)() = nullptr;
};

bool editing(const TableDocument* doc) { return isEditingCell(doc); }
bool oneCellSelected(const TableDocument* doc) {
    return doc->selLine1 == doc->selLine2 && doc->selColumn1 == doc->selColumn2;
}
// Equal offsets of anchor and cursor mean that nothing is selected, whichever direction the
// selection was made in.
bool editorHasSelection(const TableDocument* doc) {
    TextPos anchor{}, cursor{};
    getEditorSelection(&doc->cellEditor, &anchor, &cursor);
    return anchor.offset != cursor.offset;
}

// The commands that start by ending the cell edit.
int32_t closeTable(QplWindow* window, TableDocument*, int16_t) {
    destroyWindow(window);
    return 1;
}
int32_t save(QplWindow* window, TableDocument* doc, int16_t) {
    // Text still in the cell editor has to reach the table before the file is written, or the save
    // would miss it.
    finishCellEdit(window);
    // The modified mark goes only after a successful write; after a failed one the document still
    // counts as changed.
    if (writeTableFile(doc, doc->path)) doc->flags = static_cast<uint8_t>(doc->flags & ~tableflag::modified);
    return 1;
}
int32_t saveAs(QplWindow* window, TableDocument* doc, int16_t) {
    finishCellEdit(window);
    saveTableAs(window, doc->path);
    return 1;
}
int32_t undo(QplWindow* window, TableDocument*, int16_t) {
    // The undo rule does not exclude editing, so a cell may be open here. Its edit is ended before
    // the step changes the table underneath it; redo does the same.
    finishCellEdit(window);
    undoStep(window);
    return 1;
}
int32_t redo(QplWindow* window, TableDocument*, int16_t) {
    finishCellEdit(window);
    redoStep(window);
    return 1;
}

// Cut, copy and paste work on the cell editor while a cell is edited.
int32_t cut(QplWindow*, TableDocument* doc, int16_t) {
    if (editing(doc))
        cutEditorSelection(&doc->cellEditor, kCopyAll);
    else
        cutCells(doc);
    return 1;
}
int32_t copy(QplWindow*, TableDocument* doc, int16_t) {
    if (editing(doc))
        copyEditorToClipboard(&doc->cellEditor, kCopyAll);
    else
        copyCells(doc);
    return 1;
}
int32_t paste(QplWindow*, TableDocument* doc, int16_t) {
    if (editing(doc))
        pasteIntoEditor(&doc->cellEditor, kCopyPlainText);
    else
        pasteCells(doc);
    return 1;
}

template <int16_t (*op)(TableDocument*)>
int32_t onDocument(QplWindow*, TableDocument* doc, int16_t) {
    // The operation's own result is dropped: the command counts as handled even if the operation
    // did nothing or failed.
    op(doc);
    return 1;
}

int32_t selectAll(QplWindow* window, TableDocument* doc, int16_t) {
    // The two zeros ask for no scrolling, so the view stays where it is instead of jumping to the
    // table's last cell.
    selectCells(window, 0, 0, doc->lineCount - 1, doc->columnCount - 1, 0, 0);
    return 1;
}
int32_t collapse(QplWindow* window, TableDocument* doc, int16_t) {
    // Both corners become the first one, and the two ones scroll that cell into view in both
    // directions.
    selectCells(window, doc->selLine1, doc->selColumn1, doc->selLine1, doc->selColumn1, 1, 1);
    return 1;
}

// The two header bands.
int32_t toggleBand(QplWindow* window, TableDocument* doc, int16_t id) {
    // The two bands keep their bits in different fields, `flags` and `viewFlags`. bandShown
    // repeats this mapping from id to bit, so change both together.
    if (id == 67)
        doc->flags ^= tableflag::formulaLine;
    else
        doc->viewFlags ^= tableview::formatLine;
    // Showing or hiding a band changes the header height and with it the data area. The layout
    // therefore has to run before the scroll range, which is computed from the data area's size.
    computeTableLayout(doc);
    updateTableScrollRange(window);
    invalidateWindow(window, nullptr);
    return 1;
}
bool bandShown(const TableDocument* doc, int16_t id) {
    return id == 67 ? (doc->flags & tableflag::formulaLine) != 0 : (doc->viewFlags & tableview::formatLine) != 0;
}

int32_t applyRolePattern(QplWindow*, TableDocument* doc, int16_t) {
    applyRolePatternToTable(doc, 1);
    return 1;
}
int32_t properties(QplWindow* window, TableDocument*, int16_t) {
    editTableProperties(window);
    return 1;
}
int32_t columnFormula(QplWindow* window, TableDocument* doc, int16_t) {
    // The formula rule has already made sure that one cell outside column 0 is selected, so the
    // first corner names the column.
    editColumnFormula(window, doc->selColumn1);
    return 1;
}
int32_t recalculate(QplWindow*, TableDocument* doc, int16_t) {
    recalcColumns(doc, -1);
    // The charts come after the recalculation so that they pick up the new values. This hook is
    // tested here because the command is offered without it.
    if (getTableCommandOps().refreshChartsOfTable) getTableCommandOps().refreshChartsOfTable(doc);
    return 1;
}

// Open at start: the mark of the table's entry in the recent files.
int32_t openAtStart(QplWindow* window, TableDocument* doc, int16_t id) {
    const int16_t marked = getTableCommandOps().openAtStart(doc->path, 1);
    // The check mark is set on the menu item directly, since getTableCommandState reports check
    // states only for the two band commands.
    setMenuItemTextCheck(window, id, getResString(ids::graph::reopenItemText), marked);
    return 1;
}

// Commands that run an installed hook.
template <Hook TableCommandOps::*hook>
int32_t viaHook(QplWindow* window, TableDocument*, int16_t) {
    (getTableCommandOps().*hook)(window);
    return 1;
}
// Goes in the same row as the function that calls the hook. viaHook, runMacro, openAtStart and
// newChart call their hooks without a null test and rely on this check having been made first.
// `auto` lets it accept hooks of differing signatures.
template <auto TableCommandOps::*hook>
bool installed() {
    return getTableCommandOps().*hook != nullptr;
}
int32_t runMacro(QplWindow* window, TableDocument* doc, int16_t) {
    // The begin and end calls bracket the macro, so that its changes to this table become one undo
    // step named by the macro string. They must stay paired.
    beginTableEdit(doc);
    getTableCommandOps().runMacro(window);
    endTableEdit(doc, static_cast<int32_t>(ids::table::macro));
    return 1;
}

int32_t goTo(QplWindow* window, TableDocument*, int16_t) {
    goToCell(window);
    return 1;
}
int32_t find(QplWindow* window, TableDocument*, int16_t) {
    findInTable(window, tableSearchRequest());
    return 1;
}

// The kind of chart of each new-chart command, from 139 on (144 is none).
constexpr int16_t kChartKinds[] = {1, 12, 2, 3, 5, 0, 11, 8, 4, 7, 6, 10, 13};
// The id minus 139 is the index: 141 takes entry 2, kind 2, and 145 takes entry 6, kind 11. Entry
// 5 belongs to 144, which findCommand refuses, and only keeps the later entries in place.
int32_t newChart(QplWindow* window, TableDocument*, int16_t id) {
    getTableCommandOps().createChart(window, kChartKinds[id - 139]);
    return 1;
}

// Rows are found by id, so their order is free but each id may occur only once. A row without a
// fourth entry is offered in every installation; one whose action calls a hook directly needs the
// matching `installed` entry.
constexpr TableCommand kCommands[] = {
    {26, Rule::always, closeTable},
    {27, Rule::hasFile, save},
    {28, Rule::always, saveAs},
    {31, Rule::oneCell, viaHook<&TableCommandOps::importIntoTable>, installed<&TableCommandOps::importIntoTable>},
    {32, Rule::notEditing, viaHook<&TableCommandOps::exportTable>, installed<&TableCommandOps::exportTable>},
    {36, Rule::notEditing, runMacro, installed<&TableCommandOps::runMacro>},
    {39, Rule::notEditing, properties},
    {51, Rule::undo, undo},
    {52, Rule::redo, redo},
    {54, Rule::clipboard, cut},
    {55, Rule::clipboard, copy},
    {56, Rule::paste, paste},
    {57, Rule::pasteSpecial, onDocument<pasteSpecial>},
    {58, Rule::notEditing, onDocument<deleteCells>},
    {64, Rule::notEditing, selectAll},
    {65, Rule::notEditing, collapse},
    {67, Rule::notEditing, toggleBand},
    {68, Rule::notEditing, toggleBand},
    {69, Rule::notEditing, onDocument<editTableRoleOptions>},
    {71, Rule::notEditing, onDocument<editTableTitles>},
    {72, Rule::oneCell, onDocument<fillSeries>},
    {74, Rule::notEditing, applyRolePattern},
    {76, Rule::notEditing, onDocument<transposeTable>},
    {77, Rule::notEditing, onDocument<reformatNumbers>},
    {78, Rule::oneCell, onDocument<sortTableByColumn>},
    {80, Rule::formula, columnFormula},
    {81, Rule::notEditing, recalculate},
    {83, Rule::notEditing, viaHook<&TableCommandOps::showStatistics>, installed<&TableCommandOps::showStatistics>},
    {84, Rule::notEditing, viaHook<&TableCommandOps::runStatisticalTests>,
     installed<&TableCommandOps::runStatisticalTests>},
    {85, Rule::notEditing, viaHook<&TableCommandOps::showHistogram>, installed<&TableCommandOps::showHistogram>},
    {161, Rule::qtfFile, openAtStart, installed<&TableCommandOps::openAtStart>},
    {166, Rule::notEditing, viaHook<&TableCommandOps::textExchangeSettings>,
     installed<&TableCommandOps::textExchangeSettings>},
    {168, Rule::notEditing, goTo},
    {169, Rule::notEditing, find},
    {170, Rule::notEditing, viaHook<&TableCommandOps::chartsFromTemplate>,
     installed<&TableCommandOps::chartsFromTemplate>},
};

// One row stands for all the new-chart commands. Its id 0 is not used; newChart receives the id
// that was actually sent.
const TableCommand kNewChart{0, Rule::notEditing, newChart, installed<&TableCommandOps::createChart>};

const TableCommand* findCommand(int16_t id) {
    // This range must agree with kChartKinds, whose 13 entries cover 139 to 151, because newChart
    // indexes the table without a check of its own.
    if (id >= 139 && id <= 151 && id != 144) return &kNewChart;
    for (const TableCommand& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// Commands without an `offered` test are always offered, and offersCommand is not asked about
// them. For the others the hook must be installed, and then offersCommand, if there is one, can
// still turn the single id down.
bool offered(const TableCommand& c, int16_t id) {
    if (c.offered && !c.offered()) return false;
    const TableCommandOps& ops = getTableCommandOps();
    return !c.offered || !ops.offersCommand || ops.offersCommand(id);
}

// Decides from the current state of the document, the clipboard and the undo list. Both the menu
// states and the running of commands go through it, so a changed rule takes effect in both.
bool enabled(QplWindow* window, const TableDocument* doc, Rule rule) {
    const bool edit = editing(doc);
    switch (rule) {
        case Rule::always: return true;
        case Rule::hasFile: return (doc->flags & tableflag::hasFile) != 0;
        case Rule::undo: return canUndoRedo(window, 1) != 0;
        case Rule::redo: return canUndoRedo(window, 0) != 0;
        case Rule::clipboard: return !edit || editorHasSelection(doc);
        case Rule::paste: return edit ? canPasteIntoEditor(kCopyPlainText) != 0 : canPaste() != 0;
        // A clipboard that holds a table is excluded here, while plain paste accepts whatever
        // canPaste does.
        case Rule::pasteSpecial: return !edit && canPaste() && !clipboardHoldsTable();
        case Rule::notEditing: return !edit;
        case Rule::oneCell: return !edit && oneCellSelected(doc);
        case Rule::formula: return !edit && oneCellSelected(doc) && doc->selColumn1 != 0;
        // The file type is looked up only for a document that has a file, as the path is
        // meaningful only then.
        case Rule::qtfFile: return (doc->flags & tableflag::hasFile) != 0 && getFileType(doc->path) == kQtfFileType;
    }
    // A rule added to the enumeration without a case above ends here and leaves its commands
    // disabled.
    return false;
}

} // namespace

// Returns 0 only when the window has no table document or the id is not a table command. A known
// command that is disabled returns 1, so it counts as handled although nothing ran.
int32_t tableWindowCommand(QplWindow* window, int16_t command, intptr_t /*parameter*/) {
    TableDocument* doc = tableDocumentOf(window);
    const TableCommand* c = findCommand(command);
    if (!doc || !c) return 0;
    // A command the state shows disabled does nothing (a shortcut key may
    // still send it).
    if (!offered(*c, command) || !enabled(window, doc, c->rule)) return 1;
    const int32_t result = c->run(window, doc, command);
    updateWindowMenus(window);
    return result;
}

// Needs no window and ignores the enabling rules: -1 means the id is not a table command, 0 that
// it is not offered, 1 that it is.
int16_t offersTableCommand(int16_t command) {
    const TableCommand* c = findCommand(command);
    if (!c) return -1;
    return offered(*c, command) ? 1 : 0;
}

int32_t getTableCommandState(QplWindow* window, int16_t command) {
    TableDocument* doc = tableDocumentOf(window);
    const TableCommand* c = findCommand(command);
    if (!doc || !c) return kStateUnknown;
    const int32_t on = offered(*c, command) && enabled(window, doc, c->rule) ? 1 : 0;
    // The check state and the enabled bit are added together. A band that is shown gives 3, or 2
    // while a cell is being edited; a hidden one gives 5 or 4. Other commands return plain 1 or 0.
    if (command == 67 || command == 68) return (bandShown(doc, command) ? kStateChecked : kStateUnchecked) + on;
    return on;
}
