// Inserting, typing and deleting characters in a TextEditor; every change
// keeps runs and lines consistent, relayouts the touched paragraphs and
// records its undo step.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/base/memory.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textruns.h"
#include "text/textundo.h"

namespace {

// Makes room for n more characters; false with error set when memory runs out.
bool reserveText(TextEditor* editor, int32_t n) {
    if (editor->length + n <= editor->capacity) return true;
    int32_t capacity = editor->capacity + std::max(editor->growStep, n);
    auto* text = static_cast<char*>(reallocMem(editor->text, capacity, editor->capacity));
    if (!text) {
        editor->error = kEditorNoMemory;
        return false;
    }
    editor->text = text;
    editor->capacity = capacity;
    return true;
}

// Takes n characters at the offset out of the buffer and the runs.
void takeOut(TextEditor* editor, int32_t offset, int32_t n) {
    removeRunRange(editor, offset, n);
    std::memmove(editor->text + offset, editor->text + offset + n, static_cast<size_t>(editor->length - offset - n));
    editor->length -= n;
}

// A character typed in one of the non-Type 1 "Euro" fonts is their euro
// sign, which those fonts keep at 179.
bool isEuroFont(int16_t font) {
    if (font < 0 || font >= fontTable.count) return false;
    const auto* record = static_cast<const FontRecord*>(getArrayItem(&fontTable, font));
    if (!(record->type1Flags & 1)) return false;
    std::string_view face(record->faceName, strnlen(record->faceName, sizeof record->faceName));
    return face.find("Euro Serif") != face.npos || face.find("Euro Sans") != face.npos ||
           face.find("Euro Monospace") != face.npos;
}

void placeCaretAfterEdit(TextEditor* editor, int32_t offset) {
    editor->anchor = TextPos{offset, 0};
    editor->cursor = editor->anchor;
    placeEditorCursor(editor, 1);
    if (editor->state & kStateUpdates) scrollCursorIntoView(editor);
}

} // namespace

int16_t insertEditorText(TextEditor* editor, const char* characters, int32_t n, int16_t mergeable,
                         const TextFormat* format) {
    if (editor->anchor.offset != editor->cursor.offset && !deleteEditorSelection(editor)) return 0;
    if (n <= 0) return 1;
    removeEditorCaret(editor);
    editor->state &= static_cast<uint8_t>(~kStateOutgrown);
    int32_t at = std::clamp(editor->cursor.offset, 0, editor->length);
    TextFormat use;
    if (format)
        use = *format;
    else
        getFormatAt(editor, at, &use);
    if (!reserveText(editor, n)) {
        restoreEditorCaret(editor);
        return 0;
    }
    std::memmove(editor->text + at + n, editor->text + at, static_cast<size_t>(editor->length - at));
    std::memcpy(editor->text + at, characters, static_cast<size_t>(n));
    if (n == 1 && isEuroFont(use.font)) editor->text[at] = static_cast<char>(179);
    editor->length += n;
    if (!insertRunRange(editor, at, n, &use)) {
        std::memmove(editor->text + at, editor->text + at + n, static_cast<size_t>(editor->length - at - n));
        editor->length -= n;
        restoreEditorCaret(editor);
        return 0;
    }
    editor->anchor = TextPos{at + n, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = at + n;
    if (!relayoutEditorRange(editor, at, at, at + n) || !recordInsertStep(editor, at, n, mergeable)) {
        takeOut(editor, at, n);
        editor->anchor = TextPos{at, 0};
        editor->cursor = editor->anchor;
        layoutEditorText(editor);
        restoreEditorCaret(editor);
        return 0;
    }
    placeCaretAfterEdit(editor, at + n);
    restoreEditorCaret(editor);
    editor->state |= kStateChanged;
    notifyEditorChange(editor, kNotifyText);
    notifyEditorChange(editor, kNotifySelection);
    return 1;
}

int16_t insertEditorChars(TextEditor* editor, const char* characters, int32_t n, const TextFormat* format) {
    return insertEditorText(editor, characters, n, 0, format);
}

int16_t deleteEditorText(TextEditor* editor, int32_t from, int32_t to) {
    int32_t start = std::clamp(std::min(from, to), 0, editor->length);
    int32_t end = std::clamp(std::max(from, to), 0, editor->length);
    if (start >= end) return 1;
    int32_t n = end - start;
    TextFormat last;
    getFormatAt(editor, end - 1, &last);
    if (!recordDeleteStep(editor, start, n)) return 0;
    if (start == 0 && end == editor->length) getFormatAt(editor, 0, &editor->baseFormat);
    beginEditorDrawing(editor);
    removeEditorCaret(editor);
    editor->state &= static_cast<uint8_t>(~kStateOutgrown);
    takeOut(editor, start, n);
    editor->anchor = TextPos{start, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = start;
    if (!relayoutEditorRange(editor, start, end, start)) layoutEditorText(editor);
    placeCaretAfterEdit(editor, start);
    restoreEditorCaret(editor);
    editor->typingFormat = last;
    editor->state |= kStateChanged;
    notifyEditorChange(editor, kNotifyText);
    notifyEditorChange(editor, kNotifySelection);
    return 1;
}

int16_t deleteEditorSelection(TextEditor* editor) {
    if (editor->anchor.offset == editor->cursor.offset) return 1;
    return deleteEditorText(editor, editor->anchor.offset, editor->cursor.offset);
}

void typeEditorChar(TextEditor* editor, char character) {
    bracketEditorChange(editor, 1, 0);
    if (character == '\r') character = '\n';
    if (editor->state & kStateOvertype) {
        deleteEditorSelection(editor);
        if (editor->cursor.offset < editor->length)
            deleteEditorText(editor, editor->cursor.offset, editor->cursor.offset + 1);
    }
    TextFormat format = editor->typingFormat;
    bool ok = insertEditorText(editor, &character, 1, character != '\n', &format) != 0;
    if (ok && character == '\n' && (editor->flags & kEditorAutoIndent) && editor->cursorLine > 0) {
        // The spaces and tabs that begin the line before the new one.
        const EditorLine* previous = getEditorLine(editor, editor->cursorLine - 1);
        int32_t n = 0;
        while (n < previous->length && (editor->text[previous->start + n] == ' ' || editor->text[previous->start + n] == '\t'))
            ++n;
        if (n > 0) {
            std::string indent(editor->text + previous->start, static_cast<size_t>(n));
            insertEditorText(editor, indent.data(), n, 1, nullptr);
        }
    }
    bracketEditorChange(editor, 0, ids::framework::typing);
}
