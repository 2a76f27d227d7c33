// Keys of the table window. Moving makes the selection the one cell at the
// anchor plus an offset; extending moves the selection's second corner.
// Most keys finish in-cell editing first; the keys an edited cell needs
// (characters, arrows, Home, End, Backspace) go to its editor.
#include "table/window/tablekeys.h"

#include <algorithm>

#include "framework/windows/dragdrop.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowmessages.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tableclipboard.h"
#include "table/tabledocument.h"
#include "table/window/celledit.h"
#include "table/window/tableview.h"
#include "text/editorcommands.h"

namespace {

// Decides for one key event whether the table, the editor of the open cell or neither takes it; a
// result of 0 leaves the key to the caller. handleTableKey sorts events by kind, namedKey maps the
// named keys, and arrowKey settles the arrows. The selection lives in the document as an anchor
// (selLine1, selColumn1) and a second corner (selLine2, selColumn2), which the helpers read there
// and change through selectCells. No state is kept here between keys, so each event asks the
// document anew whether a cell is being edited.
constexpr int16_t kEscCharacter = 27;

TableDocument* tableOf(QplWindow* window) { return tableDocumentOf(window); }

// True only when every bit of the mask is set; further modifiers do not matter, so Ctrl+Shift also
// counts as Shift.
bool has(const QplKeyEvent* e, int16_t bits) { return (e->shift & bits) == bits; }

// The bound is the largest table allowed, not the document's present line count, so the selection
// may go past the last line in use. Callers add in 64 bits, so a sum cannot wrap before it is
// clamped.
int32_t clampLine(int64_t line) { return static_cast<int32_t>(std::clamp<int64_t>(line, 0, kMaxTableLines - 1)); }
int32_t clampColumn(int64_t column) {
    return static_cast<int32_t>(std::clamp<int64_t>(column, 0, kMaxTableColumns - 1));
}

void moveSelection(QplWindow* window, int32_t dLine, int32_t dColumn) {
    const TableDocument* doc = tableOf(window);
    const int32_t line = clampLine(int64_t{doc->selLine1} + dLine);
    const int32_t column = clampColumn(int64_t{doc->selColumn1} + dColumn);
    selectCells(window, line, column, line, column, 1, 1);
}

void extendSelection(QplWindow* window, int32_t dLine, int32_t dColumn) {
    const TableDocument* doc = tableOf(window);
    selectCells(window, doc->selLine1, doc->selColumn1, clampLine(int64_t{doc->selLine2} + dLine),
                clampColumn(int64_t{doc->selColumn2} + dColumn), 1, 1);
}

void moveOrExtend(QplWindow* window, const QplKeyEvent* e, int32_t dLine, int32_t dColumn) {
    if (has(e, qplshift::shift))
        extendSelection(window, dLine, dColumn);
    else
        moveSelection(window, dLine, dColumn);
}

// Moves to (line, column), or with Shift makes it the second corner.
void goToCell(QplWindow* window, const QplKeyEvent* e, int32_t line, int32_t column) {
    const TableDocument* doc = tableOf(window);
    if (has(e, qplshift::shift))
        selectCells(window, doc->selLine1, doc->selColumn1, line, column, 1, 1);
    else
        selectCells(window, line, column, line, column, 1, 1);
}

// The column right of the last cell of the line with other than blanks; 0
// when there is none.
int32_t endColumnOfLine(const TableDocument* doc, int32_t line) {
    // Starts at the smaller of the two counts because cells may hold fewer columns than
    // columnCount. With text in columns 0 and 3 and only blanks in 5, the result is 4.
    for (int32_t c = std::min(doc->columnCount, static_cast<int32_t>(doc->cells.size())) - 1; c >= 0; --c)
        if (isTextUsed(cellTextAt(doc->cells[c], line))) return c + 1;
    return 0;
}

// The last line whose column-0 cell holds other than blanks; 0 when none.
int32_t lastNamedLine(const TableDocument* doc) {
    if (doc->cells.empty() || doc->lineCount == 0) return 0;
    int32_t line = doc->lineCount - 1;
    while (line >= 0) {
        // Moves line to the filled cell it finds. A cell of mere blanks counts as filled, hence
        // the isTextUsed test and the step to the line above before the next look.
        const char* text = previousFilledCell(doc->cells[0], &line);
        if (!text) return 0;
        if (isTextUsed(text)) return line;
        --line;
    }
    return 0;
}

int16_t arrowKey(QplWindow* window, const QplKeyEvent* e, int32_t dLine, int32_t dColumn) {
    TableDocument* doc = tableOf(window);
    if (isEditingCell(doc)) {
        // Without Ctrl the arrow belongs to the editor. With Ctrl the edit is closed, the
        // selection changed and editing started again at the anchor; with Shift as well the anchor
        // does not move, so the same cell is opened again.
        if (!has(e, qplshift::ctrl)) return sendKeyToCellEditor(window, e);
        finishCellEdit(window);
        moveOrExtend(window, e, dLine, dColumn);
        startCellEdit(window, doc->selLine1, doc->selColumn1, 0);
        return 1;
    }
    moveOrExtend(window, e, dLine, dColumn);
    return 1;
}

int16_t namedKey(QplWindow* window, const QplKeyEvent* e) {
    TableDocument* doc = tableOf(window);
    const bool editing = isEditingCell(doc);
    switch (e->code) {
        case qplkey::enter:
            // Tested before finishCellEdit, since the editor must still be open to receive the
            // key.
            if (editing && (has(e, qplshift::ctrl) || has(e, qplshift::alt))) return sendKeyToCellEditor(window, e);
            finishCellEdit(window);
            moveSelection(window, 1, 0);
            return 1;
        case qplkey::f1:
            finishCellEdit(window);
            showHelpPanel(window->helpPanel);
            return 1;
        case qplkey::up: return arrowKey(window, e, -1, 0);
        case qplkey::down: return arrowKey(window, e, 1, 0);
        case qplkey::left: return arrowKey(window, e, 0, -1);
        case qplkey::right: return arrowKey(window, e, 0, 1);
        case qplkey::tab:
            finishCellEdit(window);
            moveSelection(window, 0, has(e, qplshift::shift) ? -1 : 1);
            return 1;
        case qplkey::esc:
            finishCellEdit(window);
            collapseTableSelection(window);
            return 1;
        case qplkey::pageUp:
        case qplkey::pageDown: {
            finishCellEdit(window);
            const int32_t page = std::max(visibleLineCount(window), 1);
            moveOrExtend(window, e, e->code == qplkey::pageUp ? -page : page, 0);
            return 1;
        }
        case qplkey::home:
            if (editing) return sendKeyToCellEditor(window, e);
            // Without Ctrl the line is that of the second corner, so Shift+Home changes only the
            // column of an extended selection.
            if (has(e, qplshift::ctrl))
                goToCell(window, e, 0, 0);
            else
                goToCell(window, e, doc->selLine2, 0);
            return 1;
        case qplkey::end: {
            if (editing) return sendKeyToCellEditor(window, e);
            // With Ctrl the line is chosen by column 0 alone; text further right in a lower line
            // does not count.
            const int32_t line = has(e, qplshift::ctrl) ? lastNamedLine(doc) : doc->selLine2;
            goToCell(window, e, line, endColumnOfLine(doc, line));
            return 1;
        }
        case qplkey::insert:
            // Shift is tested before Ctrl and Alt, so Ctrl+Shift+Insert pastes.
            if (has(e, qplshift::shift)) {
                if (editing)
                    return canPasteIntoEditor(kCopyPlainText) ? pasteIntoEditor(&doc->cellEditor, kCopyPlainText) : 1;
                // The key counts as taken even when there is nothing to paste.
                if (canPaste()) pasteCells(doc);
                return 1;
            }
            if (has(e, qplshift::ctrl)) {
                if (editing) {
                    // Equal offsets mean that no text is selected. The key is still taken then, so
                    // it never falls through to copying the table's cells.
                    if (doc->cellEditor.anchor.offset != doc->cellEditor.cursor.offset)
                        copyEditorToClipboard(&doc->cellEditor, kCopyAll);
                    return 1;
                }
                copyCells(doc);
                return 1;
            }
            if (has(e, qplshift::alt)) {
                if (!editing) return 0;
                insertSpecialChar(&doc->cellEditor, 0);
                return 1;
            }
            return editing ? sendKeyToCellEditor(window, e) : 0;
        case qplkey::del:
            if (has(e, qplshift::shift)) {
                if (editing) {
                    if (doc->cellEditor.anchor.offset != doc->cellEditor.cursor.offset)
                        cutEditorSelection(&doc->cellEditor, kCopyAll);
                    return 1;
                }
                cutCells(doc);
                return 1;
            }
            // Outside editing, Del without Shift is not handled here and goes back to the caller.
            return editing ? sendKeyToCellEditor(window, e) : 0;
        default: return editing ? sendKeyToCellEditor(window, e) : 0;
    }
}

} // namespace

void collapseTableSelection(QplWindow* window) {
    const TableDocument* doc = tableOf(window);
    // A single cell stays where it is, even (0, 0); the shift to (1, 1) below applies only to a
    // larger selection.
    if (doc->selLine1 == doc->selLine2 && doc->selColumn1 == doc->selColumn2) return;
    int32_t line = doc->selLine1, column = doc->selColumn1;
    if (line == 0 && column == 0) line = column = 1;
    selectCells(window, line, column, line, column, 1, 1);
}

int16_t handleTableKey(QplWindow* window, const QplKeyEvent* e) {
    TableDocument* doc = window && e ? tableOf(window) : nullptr;
    if (!doc) return 0;
    switch (e->kind) {
        case qplkey::named: return namedKey(window, e);
        case qplkey::function:
            if (e->code == 2 && !isEditingCell(doc)) {
                startCellEdit(window, doc->selLine1, doc->selColumn1, 0);
                return 1;
            }
            return isEditingCell(doc) ? sendKeyToCellEditor(window, e) : 0;
        case qplkey::character:
            // Esc may come as its control character; no other control
            // character is typed into a cell.
            if (e->code == kEscCharacter) {
                // Rebuilt as the named key with the same modifiers, so both forms of Esc take one
                // path. This must come before the test for codes below 32, which would reject 27.
                const QplKeyEvent esc{qplkey::esc, qplkey::named, e->shift, 0};
                return namedKey(window, &esc);
            }
            if (e->code < 32) return 0;
            if (!isEditingCell(doc)) {
                // With Ctrl or Alt a character does not open a cell and is left to the caller; in
                // an open cell it goes to the editor.
                if (has(e, qplshift::ctrl) || has(e, qplshift::alt)) return 0;
                // When editing cannot start, the character is dropped but the key still counts as
                // taken.
                if (!startCellEdit(window, doc->selLine1, doc->selColumn1, 1)) return 1;
            }
            return sendKeyToCellEditor(window, e);
        case qplkey::unmappable:
            // Nothing is entered, and a cell not yet edited keeps its text.
            if (has(e, qplshift::ctrl) || has(e, qplshift::alt)) return 0;
            tellCharacterNotTyped();
            return 1;
        default: return 0;
    }
}
