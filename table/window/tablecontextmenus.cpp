// The context menus of the table window: cells, column header and line
// header. Each menu is built from the selection when it opens, runs as a
// pop-up menu and does the chosen item through the table's own operations.
#include "table/window/tablecontextmenus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/messageformat.h"
#include "framework/resources/reslib.h"
#include "views/colourdialog.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "table/columnformats.h"
#include "table/columnroles.h"
#include "table/tableclipboard.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableinsert.h"
#include "table/tablelines.h"
#include "table/tableundo.h"
#include "table/window/celledit.h"
#include "table/window/tablecommandops.h"
#include "table/window/tablemenus.h"
#include "table/window/tablemouse.h"
#include "table/window/tableview.h"
#include "text/textformatdialog.h"

namespace {

namespace text = ids::table;

// A menu being built; the first failure (already reported) stops the rest.
struct MenuBuilder {
    // Members are initialised in declaration order, so popup has to stay ahead of ok, which tests
    // it. When creation fails, ok starts false: the adds then do nothing and run answers -1.
    PopupMenu* popup = createPopupMenu();
    bool ok = popup != nullptr;

    // The builder owns the popup and frees it when the menu function returns, after the chosen
    // item has run. Pass the builder by reference, as addRoleItems and addFormatItems take it; a
    // copy would destroy the same popup twice.
    ~MenuBuilder() { destroyPopupMenu(popup); }
    void add(int16_t submenu, const std::string& label, int16_t id, bool enabled, bool checked = false) {
        // Bit 0 enables the item and bit 1 checks it, so an enabled, checked item gets 3 and a
        // disabled, unchecked one 0.
        const auto flags = static_cast<uint8_t>((enabled ? 1 : 0) | (checked ? 2 : 0));
        // The && skips the call once ok is false, so a null popup is not passed on and a later
        // success cannot hide an earlier failure.
        ok = ok && addPopupMenuItem(popup, submenu, label.c_str(), id, flags);
    }
    void add(int16_t submenu, StringId label, int16_t id, bool enabled, bool checked = false) {
        add(submenu, std::string(getResString(label)), id, enabled, checked);
    }
    // An item that opens an empty submenu with the id `id`.
    void addSubmenu(StringId label, int16_t id, bool enabled) {
        // Bit 2 marks the item as a submenu opener: 5 when enabled, 4 when disabled. Later calls
        // to add pass the same id as their submenu argument to fill it, so the opener has to be
        // added first.
        ok = ok && addPopupMenuItem(popup, 0, getResString(label), id, static_cast<uint8_t>(4 | (enabled ? 1 : 0)));
    }
    // Submenu 0 is the menu's top level. The separator's id 0 fails the callers' test for id > 0.
    void separator(int16_t submenu = 0) { ok = ok && addPopupMenuItem(popup, submenu, "-", 0, 1); }
    // Shows the menu with its top-left corner at the client point; the chosen
    // id, or -1.
    int32_t run(QplWindow* window, int32_t x, int32_t y) {
        // An incomplete menu is not shown at all; -1 matches no item, so the callers change
        // nothing.
        if (!ok) return -1;
        mapWindowPoint(nullptr, window, &x, &y);
        // Limits the mapped coordinates to the 16 bits that runPopupMenu is given. A plain cast
        // would wrap: 40000 would become -25536, while here it becomes 32767.
        const auto clamp = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
        return runPopupMenu(popup, clamp(x), clamp(y));
    }
};

// A menu text with the word for what the selection holds put in.
std::string withWord(StringId label, StringId word) {
    std::string out;
    const MessageArg arg = makeMessageArg(getResString(word));
    // The span covers the single local argument, so the label can have a place for one word only.
    formatMessageText(getResString(label), std::span<const MessageArg>(&arg, 1), out);
    return out;
}

// The selection's corners in order.
struct Range {
    int32_t first, last;
};
// The corners can stand in either order: selLine1 7 and selLine2 3 give {3, 7}. Both ends belong
// to the range.
Range selectedLines(const TableDocument* doc) {
    return {std::min(doc->selLine1, doc->selLine2), std::max(doc->selLine1, doc->selLine2)};
}
// Only the returned copy is ordered. The document keeps its first corner, which chooseOtherFormat
// still needs as the anchor.
Range selectedColumns(const TableDocument* doc) {
    return {std::min(doc->selColumn1, doc->selColumn2), std::max(doc->selColumn1, doc->selColumn2)};
}

// All four edges count as inside, so a click on the only selected cell leaves the selection alone.
bool insideSelection(const TableDocument* doc, int32_t line, int32_t column) {
    const Range lines = selectedLines(doc), columns = selectedColumns(doc);
    return line >= lines.first && line <= lines.last && column >= columns.first && column <= columns.last;
}

// Makes the clicked cell the selection unless it lies inside it.
void selectClickedCell(QplWindow* window, int32_t line, int32_t column) {
    TableDocument* doc = tableDocumentOf(window);
    // Keeping a selection that holds the click lets the menu act on the whole block instead of
    // shrinking it to one cell.
    if (!insideSelection(doc, line, column)) selectCells(window, line, column, line, column, 1, 1);
}

// The column and line menus' selection: the clicked column (line) joins the
// selection, alone when it lies outside it, and the selection is widened to
// whole columns (lines). The selected range afterwards.
using Corner = int32_t TableDocument::*;
// The member pointers and the callback let one function serve both headers. With corners 5 and 2,
// a click on 3 selects 5 to 2 and keeps the corners' order; a click on 8 selects 8 to 8.
Range selectWholeAround(QplWindow* window, int32_t clicked, Corner corner1, Corner corner2,
                        void (*selectWhole)(QplWindow*, int32_t, int32_t)) {
    TableDocument* doc = tableDocumentOf(window);
    const int32_t a = doc->*corner1, b = doc->*corner2;
    if (clicked >= std::min(a, b) && clicked <= std::max(a, b))
        selectWhole(window, a, b);
    else
        selectWhole(window, clicked, clicked);
    // Read again from the document, because selectWhole has set the corners since a and b were
    // taken.
    return {std::min(doc->*corner1, doc->*corner2), std::max(doc->*corner1, doc->*corner2)};
}

// ---- Cells -----------------------------------------------------------------

void runCellItem(QplWindow* window, TableDocument* doc, int32_t id) {
    // Most of these operations take only the document and work on its selection, so the selection
    // has to be fitted to the click before this runs.
    switch (id) {
        case cellmenu::cut: cutCells(doc); break;
        case cellmenu::copy: copyCells(doc); break;
        case cellmenu::paste: pasteCells(doc); break;
        case cellmenu::clear: deleteCells(doc); break;
        // The 1 sets the two cell items apart from the line menu, which calls the same functions
        // with 0.
        case cellmenu::insertCells: insertLines(doc, 1); break;
        case cellmenu::deleteCells: deleteLines(doc, 1); break;
        case cellmenu::font: {
            ColourModelPair model{doc->colorModel, doc->cmykAllowed};
            // The dialog edits local copies of the font and size; the table changes only through
            // changeTableFont, once chooseFont has answered non-zero.
            int16_t fontId = doc->fontId;
            int32_t size = doc->fontSize;
            if (chooseFont(&model, &fontId, &size)) changeTableFont(window, fontId, size);
            break;
        }
        // The menu enables this item for a single selected cell only, so the first corner is that
        // cell.
        case cellmenu::editCell: startCellEdit(window, doc->selLine1, doc->selColumn1, 0); break;
        default: break;
    }
}

// ---- Column header ---------------------------------------------------------

// The role kinds of the items 20 to 27.
constexpr std::array<uint8_t, 8> kItemRoles = {ColumnRole::none,
                                               ColumnRole::x,
                                               ColumnRole::y,
                                               ColumnRole::z,
                                               ColumnRole::deviation,
                                               ColumnRole::deviationPlus,
                                               ColumnRole::deviationMinus,
                                               ColumnRole::deviationX};

void addRoleItems(MenuBuilder& m, int16_t checkedKind) {
    const std::string dev = getResString(text::deviationWord);
    // Labels, ids and kItemRoles share one index and have to stay in the same order: k = 4 gives
    // the deviation word, id 24 and ColumnRole::deviation.
    const std::string labels[8] = {getResString(text::noRoleWord),    "X", "Y", "Z", dev, dev + "+", dev + "-",
                                   getResString(text::xDeviationWord)};
    // A checkedKind that equals no entry of kItemRoles leaves all eight items unchecked.
    for (int16_t k = 0; k < 8; ++k)
        m.add(columnmenu::roleSubmenu, labels[k], static_cast<int16_t>(columnmenu::firstRole + k), true,
              checkedKind == kItemRoles[static_cast<size_t>(k)]);
}

// The roles of the role cell's list by kind: none, Y, X, Z, deviation,
// deviation plus, deviation minus, X deviation.
std::string roleKindLabel(uint8_t kind) {
    // Goes by the role kind, not by the position in the column menu, where X comes before Y. Any
    // kind without a case gets the "none" word.
    const std::string dev = getResString(text::deviationWord);
    switch (kind) {
        case ColumnRole::y: return "Y";
        case ColumnRole::x: return "X";
        case ColumnRole::z: return "Z";
        case ColumnRole::deviation: return dev;
        case ColumnRole::deviationPlus: return dev + "+";
        case ColumnRole::deviationMinus: return dev + "-";
        case ColumnRole::deviationX: return getResString(text::xDeviationWord);
        default: return getResString(text::noRoleWord);
    }
}

void addFormatItems(MenuBuilder& m, const TableDocument* doc, const std::vector<std::string>& formats) {
    const Range columns = selectedColumns(doc);
    std::string common;
    // An empty common text means "no format" only when shared is true. Columns with differing
    // formats therefore check no item, not even "none".
    const bool shared = commonColumnFormat(doc, columns.first, columns.last, &common) != 0;
    constexpr int16_t sub = columnmenu::formatSubmenu;
    m.add(sub, text::noneWord, columnmenu::noFormat, true, shared && common.empty());
    // The id carries only the position in the list: the third format gets 44. runColumnItem turns
    // it back into a text, so it needs this same list, unchanged.
    for (size_t k = 0; k < formats.size(); ++k)
        m.add(sub, formats[k], static_cast<int16_t>(columnmenu::firstFormat + k), true, shared && common == formats[k]);
    m.separator(sub);
    m.add(sub, text::otherFormatItem, columnmenu::otherFormat, true);
}

// Item 40: the date format dialog, starting from the anchor column's format.
void chooseOtherFormat(QplWindow* window, TableDocument* doc) {
    const Range columns = selectedColumns(doc);
    char format[kMaxDisplayFormatLength + 1] = {};
    // Column 0 carries no display format, so a selection starting there takes column 1 as its
    // anchor. An anchor past the last column gives no record, and the dialog starts with the
    // "none" word.
    const int32_t anchor = std::max(doc->selColumn1, 1);
    const ColumnRecord* record = anchor < doc->columnCount ? &doc->columnRecords[anchor] : nullptr;
    const char* start = record && record->hasFormat ? record->displayFormat : getResString(text::noneWord);
    // The dialog writes its answer into this buffer, so the start text is copied, cut to fit if it
    // is too long.
    std::snprintf(format, sizeof format, "%s", start);
    if (!chooseColumnDateFormat(format, 1)) return;
    // Confirming the untouched "none" word clears the format, as applyColumnFormatChoice
    // recognises that word.
    applyColumnFormatChoice(window, columns.first, columns.last, format);
}

void runColumnItem(QplWindow* window, TableDocument* doc, int32_t id, const std::vector<std::string>& formats) {
    const Range columns = selectedColumns(doc);
    if (id >= columnmenu::firstRole && id <= columnmenu::lastRole) {
        // The item order differs from the order of the kinds, so the role is looked up: id 22
        // gives index 2, which is Y.
        setColumnsRole(doc, columns.first, columns.last, kItemRoles[static_cast<size_t>(id - columnmenu::firstRole)]);
        return;
    }
    // The upper bound follows the list's length: three formats take ids 42 to 44. Items 40 and 41
    // lie below the range and reach the switch.
    if (id >= columnmenu::firstFormat && id < columnmenu::firstFormat + static_cast<int32_t>(formats.size())) {
        applyColumnFormatChoice(window, columns.first, columns.last,
                                formats[static_cast<size_t>(id - columnmenu::firstFormat)].c_str());
        return;
    }
    switch (id) {
        case columnmenu::leftAxis: setColumnsAxis(doc, columns.first, columns.last, 0); break;
        case columnmenu::rightAxis: setColumnsAxis(doc, columns.first, columns.last, 1); break;
        case columnmenu::noFormat: applyColumnFormatChoice(window, columns.first, columns.last, nullptr); break;
        case columnmenu::otherFormat: chooseOtherFormat(window, doc); break;
        case columnmenu::insertColumn: insertColumn(doc); break;
        case columnmenu::deleteColumns: deleteColumns(doc); break;
        default: break;
    }
}

// ---- Line header -----------------------------------------------------------

void runLineItem(TableDocument* doc, int32_t id) {
    // The line menu has already widened the selection to whole lines, so this range is the one the
    // menu's texts and enabled items were built from.
    const Range lines = selectedLines(doc);
    switch (id) {
        case linemenu::insertLines: insertLines(doc, 0); break;
        case linemenu::deleteLines: deleteLines(doc, 0); break;
        case linemenu::choose: setLinesChosen(doc, lines.first, lines.last, 1); break;
        case linemenu::unchoose: setLinesChosen(doc, lines.first, lines.last, 0); break;
        default: break;
    }
}

} // namespace

void cellContextMenu(QplWindow* window, int32_t line, int32_t column, int32_t x, int32_t y) {
    TableDocument* doc = tableDocumentOf(window);
    // The helpers below use the document without testing it, so this check has to come first.
    if (!doc) return;
    selectClickedCell(window, line, column);
    // Computed after the selection was fitted to the click: a click outside a large block counts
    // as one cell.
    const bool oneCell = doc->selLine1 == doc->selLine2 && doc->selColumn1 == doc->selColumn2;
    const StringId word = oneCell ? text::cellWord : text::cellsWord;
    MenuBuilder m;
    m.add(0, text::cutItem, cellmenu::cut, true);
    m.add(0, text::copyItem, cellmenu::copy, true);
    m.add(0, text::pasteItem, cellmenu::paste, canPaste() != 0);
    m.add(0, text::clearItem, cellmenu::clear, true);
    m.separator();
    m.add(0, text::fontItem, cellmenu::font, true);
    m.separator();
    m.add(0, withWord(text::insertCellsItem, word), cellmenu::insertCells, true);
    m.add(0, withWord(text::deleteCellsItem, word), cellmenu::deleteCells, true);
    m.add(0, text::editCellItem, cellmenu::editCell, oneCell);
    // The menu opens a little left of and below the pointer: a click at (100, 50) puts its corner
    // at (84, 66).
    const int32_t id = m.run(window, x - 16, y + 16);
    if (id > 0) runCellItem(window, doc, id);
    // Needed even when no item was chosen, since opening the menu may already have changed the
    // selection.
    updateWindowMenus(window);
}

void columnContextMenu(QplWindow* window, int32_t column, int32_t x, int32_t y) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    const Range columns =
        selectWholeAround(window, column, &TableDocument::selColumn1, &TableDocument::selColumn2, selectWholeColumns);
    const StringId word = columns.first == columns.last ? text::oneColumnWord : text::previewColumns;
    // Roles and formats belong to the data columns from column 1 on.
    const bool dataColumns = std::max(columns.first, 1) <= std::min(columns.last, doc->columnCount - 1);
    // Built once, before the menu, and used both to add the items and to run the choice, so an id
    // cannot point to a different format.
    const std::vector<std::string> formats = listFormatChoices(doc);
    MenuBuilder m;
    // With only column 0 selected, the test compares 1 <= 0 and fails, so the role, axis and
    // format submenus are disabled; inserting and deleting stay enabled.
    m.addSubmenu(text::roleItem, columnmenu::roleSubmenu, dataColumns);
    addRoleItems(m, commonColumnRoleKind(doc, columns.first, columns.last));
    m.addSubmenu(text::axisItem, columnmenu::axisSubmenu, dataColumns);
    const int16_t side = commonColumnAxis(doc, columns.first, columns.last);
    m.add(columnmenu::axisSubmenu, text::leftAxisItem, columnmenu::leftAxis, true, side == 0);
    // The right side is reported as kRightAxisFlag, not as 1. A side equal to neither value leaves
    // both axis items unchecked.
    m.add(columnmenu::axisSubmenu, text::rightAxisItem, columnmenu::rightAxis, true, side == kRightAxisFlag);
    m.addSubmenu(text::formatItem, columnmenu::formatSubmenu, dataColumns);
    addFormatItems(m, doc, formats);
    m.separator();
    m.add(0, text::insertColumnItem, columnmenu::insertColumn, true);
    m.add(0, withWord(text::deleteColumnsItem, word), columnmenu::deleteColumns, true);
    // Below the pointer; for a narrow column at its right edge.
    if (columnWidth(doc, column) < 200) x = columnLeftX(window, column) + columnWidth(doc, column);
    const int32_t id = m.run(window, x, y + 16);
    if (id > 0) runColumnItem(window, doc, id, formats);
    updateWindowMenus(window);
}

void lineContextMenu(QplWindow* window, int32_t line, int32_t x, int32_t y) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return;
    const Range lines =
        selectWholeAround(window, line, &TableDocument::selLine1, &TableDocument::selLine2, selectWholeLines);
    const StringId word = lines.first == lines.last ? text::oneLineWord : text::previewLines;
    MenuBuilder m;
    m.add(0, withWord(text::insertLinesItem, word), linemenu::insertLines, true);
    m.add(0, withWord(text::deleteLinesItem, word), linemenu::deleteLines, true);
    m.separator();
    // Each item needs at least one line it would change, so a range holding both chosen and
    // unchosen lines enables both.
    m.add(0, withWord(text::chooseLinesItem, word), linemenu::choose, hasLineChosenAs(doc, lines.first, lines.last, 0));
    m.add(0, withWord(text::unchooseLinesItem, word), linemenu::unchoose,
          hasLineChosenAs(doc, lines.first, lines.last, 1));
    const int32_t id = m.run(window, x - 16, y + 16);
    if (id > 0) runLineItem(doc, id);
    updateWindowMenus(window);
}

void roleCellList(QplWindow* window, int32_t column, int32_t x, int32_t y) {
    TableDocument* doc = tableDocumentOf(window);
    // Column 0 and columns past the table's last have no role to choose, so no list opens for
    // them.
    if (!doc || column < 1 || column >= doc->columnCount) return;
    const uint8_t current = getColumnRoleKind(doc, column);
    MenuBuilder m;
    // Steps through the kinds by value, so they have to stay consecutive from none to deviationX.
    // The id is the kind plus 50, an order that differs from the column menu's.
    for (uint8_t kind = ColumnRole::none; kind <= ColumnRole::deviationX; ++kind)
        m.add(0, roleKindLabel(kind), static_cast<int16_t>(rolelist::firstRole + kind), true, kind == current);
    // Has to come before popup is used below, because ok is also false when the popup is null.
    if (!m.ok) return;
    // The column's role opens under the pointer, so that Down and Up step
    // to the role after or before it.
    m.popup->preselected = rolelist::firstRole + current;
    // No offset here, unlike the other menus: the preselected role is meant to lie under the
    // pointer.
    const int32_t id = m.run(window, x, y);
    // Tests the full range because the id is turned straight into a role kind; -1 from a failed
    // menu also ends here.
    if (id < rolelist::firstRole || id > rolelist::firstRole + ColumnRole::deviationX) return;
    const auto kind = static_cast<uint8_t>(id - rolelist::firstRole);
    if (kind != current) {
        // The right axis adds 7 to the kinds 1 to 7, giving 8 to 14: Y is 1 on the left and 8 on
        // the right. "None" has no side and stays 0.
        const int16_t side = kind != ColumnRole::none && isColumnOnRightAxis(doc, column) ? 7 : 0;
        beginTableEdit(doc);
        const int16_t done = setColumnRole(doc, column, static_cast<int16_t>(kind + side), 1);
        // Called on failure too, so that the edit begun above is closed; kNoUndoStep then stands
        // in place of the step's name.
        endTableEdit(doc, done ? static_cast<int32_t>(text::columnRoles) : kNoUndoStep);
        if (done) doc->flags |= tableflag::modified;
    }
    updateWindowMenus(window);
}

int16_t applyColumnFormatChoice(QplWindow* window, int32_t first, int32_t last, const char* format) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    // The menu and the dialog can hand over the "none" word as text, which must not be stored as a
    // format. Null is tested first because strcmp cannot take it.
    if (format && std::strcmp(format, getResString(text::noneWord)) == 0) format = nullptr;
    return applyColumnFormat(doc, first, last, format);
}

void runTableContextMenu(QplWindow* window, TableContextMenu menu, const QplMouseEvent* event) {
    if (!window || !event) return;
    // A click beyond the largest possible table is taken as its last line or column. Only the
    // upper end is limited here, and the column may still lie past the table's current column
    // count.
    const int32_t line = std::min(lineAtY(window, event->y), kMaxTableLines - 1);
    const int32_t column = std::min(columnAtX(window, event->x), kMaxTableColumns - 1);
    switch (menu) {
        case TableContextMenu::cell: cellContextMenu(window, line, column, event->x, event->y); break;
        case TableContextMenu::column: columnContextMenu(window, column, event->x, event->y); break;
        case TableContextMenu::line: lineContextMenu(window, line, event->x, event->y); break;
    }
}
