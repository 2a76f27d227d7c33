// A TextEditor seen as runs of formats, and insertion at its cursor.
#include "text/editorview.h"

#include <algorithm>

#include "text/textedit.h"
#include "text/textruns.h"

namespace {

// Serves as the view's formatRunAt. runEnd is written only when a run is found, so a caller must
// test for -1 before using it.
int32_t editorRunAt(const void* owner, int32_t offset, int32_t* runEnd) {
    const auto* editor = static_cast<const TextEditor*>(owner);
    const int32_t i = findRun(editor, offset);
    if (i < 0) return -1;
    const TextRun* run = getRun(editor, i);
    *runEnd = run->start + run->length;
    return run->format;
}

const TextFormat* editorFormat(const void* owner, int32_t index) {
    return &getFormatEntry(static_cast<const TextEditor*>(owner), index)->format;
}

int16_t insertAtCursor(void* owner, const char* characters, int32_t n, const TextFormat* format) {
    return insertEditorChars(static_cast<TextEditor*>(owner), characters, n, format);
}

} // namespace

FormattedText viewEditorText(const TextEditor* editor, int16_t selectionOnly) {
    int32_t from = 0;
    int32_t to = editor->length;
    if (selectionOnly) {
        // Anchor and cursor may stand in either order: anchor 9 and cursor 4 give from 4 and to 9.
        // Clamping keeps 0 <= from <= to <= length, as the view requires.
        from = std::clamp(std::min(editor->anchor.offset, editor->cursor.offset), 0, editor->length);
        to = std::clamp(std::max(editor->anchor.offset, editor->cursor.offset), 0, editor->length);
    }
    // The values are matched to the members of FormattedText by position alone, so a change of
    // order there must be made here too.
    return FormattedText{editor,      editor->text,        editor->length,        from,
                         to,          &editor->baseFormat, editor->formats.count, editorRunAt,
                         editorFormat};
}

TextInserter editorInserter(TextEditor* editor) { return TextInserter{editor, insertAtCursor}; }
