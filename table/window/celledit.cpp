// In-cell editing: the table document's text editor over the anchor cell,
// its owner call-backs (capture, timer, growth of the cell, drawing bounds)
// and the table edit that stores its markup.
#include "table/window/celledit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graphics/transform.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableundo.h"
#include "table/window/tablepens.h"
#include "table/window/tableview.h"
#include "text/editormarkup.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/textlayout.h"

namespace {

// Whether the user was told that a character typed is not in the character
// set, since the last edit started or ended (one edit at a time runs in the
// GUI thread).
bool gToldUnmappable = false;

// Editor options of a cell: no clip of its own, the box is the text, the box
// grows with the text and keeps its left edge; no wrapping.
constexpr int32_t kCellEditorOptions = kEditorNoClip | kEditorBoxIsText | kEditorAutoGrow | kEditorGrowKeepLeft;
// Space between the cell's edges and the editor's text.
constexpr int32_t kCellInset = 2;
// What a cell grows by beyond the text the editor asks room for.
constexpr int32_t kGrowSpare = 5;

TableDocument* tableOf(QplWindow* window) { return tableDocumentOf(window); }

TableDocument* tableOf(TextEditor* editor) { return static_cast<TableDocument*>(editor->host); }

Rect insetCell(const Rect& cell) {
    return Rect{cell.x + kCellInset, cell.y + kCellInset, std::max(cell.w - 2 * kCellInset, 1),
                std::max(cell.h - 2 * kCellInset, 1)};
}

void hostCapture(TextEditor* editor, int16_t on) {
    TableDocument* doc = tableOf(editor);
    if (!doc) return;
    if (on)
        doc->flags |= tableflag::editorCapture;
    else
        doc->flags &= static_cast<uint8_t>(~tableflag::editorCapture);
    if (doc->window) setWindowCapture(doc->window, on);
}

void hostTimer(TextEditor* editor, int32_t milliseconds) {
    TableDocument* doc = tableOf(editor);
    if (doc && doc->window) setWindowTimer(doc->window, milliseconds);
}

// The text outgrows the cell: the column and line grow to hold it (both
// recorded in the open table edit) and the editor takes the larger box.
void hostGrow(TextEditor* editor, Rect* box) {
    TableDocument* doc = tableOf(editor);
    if (!doc || !box) return;
    const int32_t line = doc->selLine1, column = doc->selColumn1;
    const bool wider = columnWidth(doc, column) - 4 < box->w;
    const bool taller = lineHeight(doc, line) - 4 < box->h;
    if (!wider && !taller) return;
    const uint8_t updates = editor->state & kStateUpdates;
    editor->state &= static_cast<uint8_t>(~kStateUpdates);
    if (wider) setColumnWidth(doc, column, box->w + kGrowSpare, 1);
    if (taller) setLineHeight(doc, line, box->h + kGrowSpare, 1);
    // The box keeps the cell's left edge whatever the alignment: the column
    // grows to the right.
    const Rect grown{editor->textRect.x, editor->textRect.y, std::max(box->w, editor->textRect.w),
                     std::max(box->h, editor->textRect.h)};
    setEditorRect(editor, &grown);
    editor->state |= updates;
    if (doc->window) invalidateWindow(doc->window, nullptr);
}

// The editor draws only inside the data area of the window.
void hostBeginDrawing(TextEditor* editor) {
    TableDocument* doc = tableOf(editor);
    if (!doc || !doc->window || !doc->vgc) return;
    const Rect area = doc->window->view;
    setVgcClipRect(doc->vgc, &area);
}

constexpr EditorHost kCellEditorHost{
    .scrollBy = nullptr,      // the cell grows instead of scrolling
    .extentChanged = nullptr, // no scroll bars of its own
    .setCapture = hostCapture,
    .setTimer = hostTimer,
    .resizeBox = hostGrow,
    .pushUndo = nullptr, // the edit is one table edit, not steps of its own
    .lastUndo = nullptr,
    .undoMerged = nullptr,
    .scrollRegion = nullptr, // moved lines are repainted
    .beginDrawing = hostBeginDrawing,
    .notify = nullptr,
};

void releaseEditor(TableDocument* doc) {
    TextEditor* ed = &doc->cellEditor;
    showEditorCaret(ed, 0);
    setEditorUpdate(ed, 0);
    setEditorActive(ed, 0);
    setEditorHost(ed, nullptr);
    freeTextEditor(ed);
    *ed = TextEditor{};
    if (doc->vgc && doc->window) unclipTableVgc(doc->vgc, doc->window->client);
}

void invalidateEditedCell(QplWindow* window, const TableDocument* doc) {
    const Rect cell = cellRect(window, doc->selLine1, doc->selColumn1);
    invalidateWindow(window, &cell);
}

} // namespace

bool isEditingCell(const TableDocument* doc) { return doc && (doc->flags & tableflag::cellEditing); }

void cellEditFormat(const TableDocument* doc, int32_t line, int32_t column, TextFormat* out) {
    *out = TextFormat{};
    charStyleToFormat(out, &doc->cellStyle);
    out->lineSpacing = 0;
    out->alignment = line >= 1 && column >= 1 ? kAlignRight : kAlignLeft;
}

int16_t startCellEdit(QplWindow* window, int32_t line, int32_t column, int16_t clear) {
    TableDocument* doc = tableOf(window);
    if (!doc || !doc->vgc || isEditingCell(doc) || line < 0 || column < 0) return 0;
    if (!growTableToHold(doc, line, column)) return 0;
    beginTableEdit(doc);
    // The cell keeps its text until the editing ends: the text typed over it
    // is compared with what the cell held, so that emptying it and typing
    // nothing still counts (and undoes) as a change.
    TextEditor* ed = &doc->cellEditor;
    *ed = TextEditor{};
    gToldUnmappable = false;
    const Rect box = insetCell(cellRect(window, line, column));
    if (!initTextEditor(ed, doc->vgc, &box)) {
        freeTextEditor(ed);
        *ed = TextEditor{};
        endTableEdit(doc, kNoUndoStep);
        return 0;
    }
    setEditorUpdate(ed, 0);
    ed->host = doc;
    setEditorHost(ed, &kCellEditorHost);
    ed->flags = (ed->flags | kCellEditorOptions) & ~kEditorWrap;
    ed->marginX = ed->marginY = 2;
    setEditorRect(ed, &box);
    ed->wrapWidth = box.w;
    ed->state &= static_cast<uint8_t>(~kStateUndoOn); // the table records the edit
    TextFormat format{};
    cellEditFormat(doc, line, column, &format);
    ed->baseFormat = ed->typingFormat = format;
    if (!layoutEditorText(ed)) {
        releaseEditor(doc);
        endTableEdit(doc, kNoUndoStep);
        return 0;
    }
    doc->flags |= tableflag::cellEditing;
    const char* text = getCellText(doc, line, column);
    if (!clear && text[0] != '\0' && !loadEditorMarkup(ed, text, static_cast<int32_t>(std::strlen(text)), &format)) {
        doc->flags &= static_cast<uint8_t>(~tableflag::cellEditing);
        releaseEditor(doc);
        endTableEdit(doc, kNoUndoStep);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    ed->typingFormat = format;
    if (!setEditorActive(ed, 1)) {
        doc->flags &= static_cast<uint8_t>(~tableflag::cellEditing);
        releaseEditor(doc);
        endTableEdit(doc, kNoUndoStep);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // The caret after the text, as the user continues typing.
    setEditorCaret(ed, ed->length, 1, 0);
    invalidateEditedCell(window, doc);
    setEditorUpdate(ed, 1);
    showEditorCaret(ed, 1);
    doc->flags |= tableflag::modified;
    updateWindowMenus(window);
    return 1;
}

void finishCellEdit(QplWindow* window) {
    TableDocument* doc = tableOf(window);
    if (!isEditingCell(doc)) return;
    gToldUnmappable = false;
    TextEditor* ed = &doc->cellEditor;
    const int32_t line = doc->selLine1, column = doc->selColumn1;
    doc->flags |= tableflag::modified;
    TextFormat format{};
    cellEditFormat(doc, line, column, &format);
    TextFormat written{};
    bool changed = false;
    const int32_t length = getEditorMarkupLength(ed, &written, &format, 0);
    std::vector<char> markup;
    bool haveText = false;
    try {
        markup.resize(static_cast<size_t>(std::max(length, 0)) + 1);
        haveText = getEditorMarkup(ed, markup.data(), length, &written, &format, 0) != 0;
    } catch (const std::bad_alloc&) {
        haveText = false;
    }
    if (!haveText) {
        alertMessage(ids::graph::outOfMemory); // the cell keeps its text
    } else {
        const char* old = getCellText(doc, line, column);
        changed = static_cast<int32_t>(std::strlen(old)) != length ||
                  std::memcmp(old, markup.data(), static_cast<size_t>(length)) != 0;
        // storeCellText reports its own failures.
        if (changed) storeCellText(doc, line, column, markup.data(), length, 0);
    }
    releaseEditor(doc);
    doc->flags &= static_cast<uint8_t>(~(tableflag::cellEditing | tableflag::editorCapture));
    endTableEdit(doc, changed ? static_cast<int32_t>(ids::table::cellText) : kNoUndoStep);
    updateWindowMenus(window);
    invalidateWindow(window, nullptr);
}

void cancelCellEdit(QplWindow* window) {
    TableDocument* doc = tableOf(window);
    if (!isEditingCell(doc)) return;
    gToldUnmappable = false;
    releaseEditor(doc);
    doc->flags &= static_cast<uint8_t>(~(tableflag::cellEditing | tableflag::editorCapture));
    endTableEdit(doc, kNoUndoStep);
    updateWindowMenus(window);
    invalidateWindow(window, nullptr);
}

void paintCellEditor(QplWindow* window, const Rect* update) {
    TableDocument* doc = tableOf(window);
    if (!isEditingCell(doc)) return;
    TextEditor* ed = &doc->cellEditor;
    const Rect area = window->view;
    setVgcClipRect(doc->vgc, &area);
    paintEditorRect(ed, update ? update : &ed->frameRect);
    unclipTableVgc(doc->vgc, window->client);
}

void tellCharacterNotTyped() {
    // Nothing stands in for the character (a '?' would change the user's
    // text); said once, not at every such key, until the next edit starts.
    if (gToldUnmappable) return;
    gToldUnmappable = true;
    showMessage(ids::table::characterNotTyped, 0);
}

int16_t sendKeyToCellEditor(QplWindow* window, const QplKeyEvent* event) {
    TableDocument* doc = tableOf(window);
    if (!isEditingCell(doc) || !event) return 0;
    TextEditor* ed = &doc->cellEditor;
    if (event->kind == qplkey::character) {
        TextFormat format{};
        cellEditFormat(doc, doc->selLine1, doc->selColumn1, &format);
        ed->typingFormat = format;
        typeEditorChar(ed, static_cast<char>(event->code));
        return 1;
    }
    if (event->kind == qplkey::unmappable) {
        tellCharacterNotTyped();
        return 1;
    }
    // Ctrl+Enter is a line break inside the cell.
    const int16_t shift = event->kind == qplkey::named && event->code == qplkey::enter ? 0 : event->shift;
    return handleEditorKey(ed, event->code, event->kind, shift);
}

int16_t sendMouseToCellEditor(QplWindow* window, const QplMouseEvent* event) {
    TableDocument* doc = tableOf(window);
    return isEditingCell(doc) && event ? editorMouseButton(&doc->cellEditor, event) : 0;
}

int16_t sendMoveToCellEditor(QplWindow* window, const QplMouseEvent* event) {
    TableDocument* doc = tableOf(window);
    return isEditingCell(doc) && event ? editorMouseMove(&doc->cellEditor, event) : 0;
}

void tickCellEditor(QplWindow* window) {
    TableDocument* doc = tableOf(window);
    if (isEditingCell(doc)) editorTimerTick(&doc->cellEditor);
}
