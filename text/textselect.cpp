// Setting the selection and moving the caret of a TextEditor.
#include <algorithm>
#include <string_view>

#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textundo.h"

namespace {

// Keeps the anchor and cursor of an editor, its highlight and its caret in step. Caret moves,
// selection extension and word or bracket selection only work out positions; they all end in
// setEditorSelection, which clamps them, redraws and reports a change. After a change the typing
// format is taken from the character before the anchor, or from the one at the anchor when it
// starts a paragraph, so that new text does not continue the previous paragraph's format.
void updateTypingFormat(TextEditor* editor) {
    int32_t at = editor->anchor.offset;
    bool startsParagraph = at == 0 || editor->text[at - 1] == '\n';
    getFormatAt(editor, startsParagraph ? at : at - 1, &editor->typingFormat);
}

} // namespace

// Returns 1 only when an offset or a line-end flag differs after clamping. An unchanged selection
// still gets its cursor placed and scrolled into view, but sends no notification.
int16_t setEditorSelection(TextEditor* editor, const TextPos* anchor, const TextPos* cursor, int16_t placeX,
                           int16_t scroll) {
    TextPos a = *anchor, c = *cursor;
    a.offset = std::clamp(a.offset, 0, editor->length);
    c.offset = std::clamp(c.offset, 0, editor->length);
    // Compared before the new positions are stored, as the old ones are lost afterwards.
    bool changed = a.offset != editor->anchor.offset || c.offset != editor->cursor.offset ||
                   a.atLineEnd != editor->anchor.atLineEnd || c.atLineEnd != editor->cursor.atLineEnd;
    bool updates = (editor->state & kStateUpdates) && editor->vgc;
    // The caret is taken off before any inverting or scrolling and comes back as the last drawing
    // step.
    removeEditorCaret(editor);
    // Inverting the old range a second time removes its highlight, so this has to run while the
    // editor still holds the old offsets and has not scrolled.
    if (updates && editor->anchor.offset != editor->cursor.offset)
        invertEditorRange(editor, editor->anchor.offset, editor->cursor.offset, nullptr);
    editor->anchor = a;
    editor->cursor = c;
    placeEditorCursor(editor, placeX);
    if (scroll && updates) scrollCursorIntoView(editor);
    if (updates && a.offset != c.offset) invertEditorRange(editor, a.offset, c.offset, nullptr);
    restoreEditorCaret(editor);
    if (!changed) return 0;
    // Refreshed before the notification, so that a receiver already sees the format for the new
    // position.
    updateTypingFormat(editor);
    notifyEditorChange(editor, kNotifySelection);
    return 1;
}

void setEditorCaret(TextEditor* editor, int32_t offset, int16_t placeX, int16_t scroll) {
    TextPos pos{offset, 0};
    setEditorSelection(editor, &pos, &pos, placeX, scroll);
}

// The selection collapses to the anchor, not to the cursor, and keeps the anchor's line-end flag.
void clearEditorSelection(TextEditor* editor) {
    TextPos pos = editor->anchor;
    setEditorSelection(editor, &pos, &pos, 1, 1);
}

void moveCaretToLineColumn(TextEditor* editor, int32_t line, int32_t column, int16_t placeX, int16_t extend) {
    TextPos pos;
    makeTextPos(editor, line, column, &pos);
    TextPos anchor = extend ? editor->anchor : pos;
    setEditorSelection(editor, &anchor, &pos, placeX, 1);
}

void moveEditorCaret(TextEditor* editor, int32_t lines, int32_t characters, int16_t extend) {
    int32_t low = std::min(editor->anchor.offset, editor->cursor.offset);
    int32_t high = std::max(editor->anchor.offset, editor->cursor.offset);
    if (lines != 0) {
        int32_t line = editor->cursorLine, column;
        if (!extend && low != high) {
            // Without extension, a selection is left from its edge in the direction of travel:
            // upwards from the lower offset, downwards from the higher one.
            TextPos end{lines < 0 ? low : high, 0};
            getLineAndColumn(editor, &end, &line, &column);
        }
        int32_t target = std::clamp(line + lines, 0, getLineCount(editor) - 1);
        // The column is looked up from cursorX in the target line, since equal column numbers need
        // not lie at the same horizontal position.
        moveCaretToLineColumn(editor, target, getColumnAtX(editor, target, editor->cursorX), 0, extend);
    }
    if (characters != 0) {
        if (extend) {
            TextPos anchor = editor->anchor;
            TextPos cursor{std::clamp(editor->cursor.offset + characters, 0, editor->length), 0};
            setEditorSelection(editor, &anchor, &cursor, 1, 1);
        } else {
            // The sum may fall outside the text; setEditorSelection clamps it.
            setEditorCaret(editor, (characters < 0 ? low : high) + characters, 1, 1);
        }
    }
}

// Bracket pairs are tried in list order, the word only after all of them. The caret is placed
// first, so it is what remains when nothing can be selected.
void selectWordOrBracket(TextEditor* editor, int32_t line, int32_t column) {
    TextPos pos;
    makeTextPos(editor, line, column, &pos);
    setEditorCaret(editor, pos.offset, 1, 0);
    const char* text = editor->text;
    int32_t length = editor->length, at = pos.offset;
    if (at >= length) return;
    // Bracket pairs: "open,close,open,close...".
    const char* pairs = editor->input ? editor->input->brackets : "(,)";
    std::string_view list(pairs);
    size_t from = 0;
    // For "(,),{,}" the first pass finds commas at 1 and 3, takes "(" and ")" and continues at 4;
    // the second finds no further comma and takes the rest as the closing text.
    while (from < list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string_view::npos) break;
        size_t next = list.find(',', comma + 1);
        std::string_view open = list.substr(from, comma - from);
        std::string_view close =
            list.substr(comma + 1, (next == std::string_view::npos ? list.size() : next) - comma - 1);
        from = next == std::string_view::npos ? list.size() : next + 1;
        if (open.empty() || close.empty()) continue;
        // Checks both bounds before comparing, so callers may probe positions near either end of
        // the text.
        auto matchAt = [&](int32_t p, std::string_view s) {
            return p >= 0 && p + int32_t(s.size()) <= length && std::string_view(text + p, s.size()) == s;
        };
        // The opening text around the position, searching forward.
        for (int32_t p = at; p > at - int32_t(open.size()) && p >= 0; --p) {
            if (!matchAt(p, open)) continue;
            // Depth becomes 1 on the opening text itself. In "(a(b)c)" from 0 it goes 1, 2, 1, 0
            // and selects 0 to 7, past the inner pair.
            int32_t depth = 0;
            for (int32_t q = p; q < length; ++q) {
                if (matchAt(q, open)) {
                    ++depth;
                    q += int32_t(open.size()) - 1;
                } else if (matchAt(q, close) && --depth == 0) {
                    TextPos a{p, 0}, c{q + int32_t(close.size()), 0};
                    setEditorSelection(editor, &a, &c, 1, 1);
                    return;
                }
            }
            // An opening text without a partner ends this search; the closing text and the other
            // pairs still get their turn.
            break;
        }
        // The closing text around the position, searching backward.
        for (int32_t p = at; p > at - int32_t(close.size()) && p >= 0; --p) {
            if (!matchAt(p, close)) continue;
            // The mirror image: from the ")" at 4 in "(a(b)c)" the depth returns to 0 at offset 2,
            // which selects 2 to 5.
            int32_t depth = 0;
            for (int32_t q = p; q >= 0; --q) {
                if (matchAt(q, close)) {
                    ++depth;
                } else if (matchAt(q, open) && --depth == 0) {
                    TextPos a{q, 0}, c{p + int32_t(close.size()), 0};
                    setEditorSelection(editor, &a, &c, 1, 1);
                    return;
                }
            }
            break;
        }
    }
    const char* delimiters = editor->input ? editor->input->delimiters : " -";
    // Newline, space and tab separate words whatever the configured delimiters are.
    auto isDelimiter = [&](char c) {
        return c == '\n' || c == ' ' || c == '\t' || std::string_view(delimiters).find(c) != std::string_view::npos;
    };
    if (isDelimiter(text[at])) return;
    // With the default delimiters, offset 5 in "foo-bar" widens to 4 and 7, which selects "bar".
    int32_t start = at, end = at;
    while (start > 0 && !isDelimiter(text[start - 1])) --start;
    while (end < length && !isDelimiter(text[end])) ++end;
    TextPos a{start, 0}, c{end, 0};
    setEditorSelection(editor, &a, &c, 1, 1);
}
