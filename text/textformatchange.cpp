// Applying a format change to the selection of a TextEditor.
#include <algorithm>

#include "text/textedit.h"
#include "text/textlayout.h"
#include "graphics/fontman.h"
#include "text/textruns.h"
#include "text/textundo.h"

// Merges chosen fields of one format into another and applies such a merge to an editor's
// selection. applyEditorFormat records an undo step, splits the runs at the ends of the range,
// gives each run inside it a merged format from the shared table, then lays out, repaints and
// notifies. mergeTextFormat reports whether anything changed, which lets runs that already match
// be skipped.
bool mergeTextFormat(TextFormat* format, const TextFormat* changes, int16_t bold, int16_t italic, int32_t changeBits) {
    TextFormat merged = *format;
    if (changeBits & kChangeFont) {
        merged.font = changes->font;
        // A negative bold or italic means no wish for that style; with both negative the font is
        // taken as given. The lookup starts from the new font, not the current one.
        if (bold >= 0 || italic >= 0) merged.font = findStyledFont(changes->font, bold, italic);
    }
    if (changeBits & kChangeSize) merged.size = changes->size;
    if (changeBits & kChangeColour) merged.colour = changes->colour;
    if (changeBits & kChangeAlignment) merged.alignment = changes->alignment;
    if (changeBits & kChangeLineSpacing) merged.lineSpacing = changes->lineSpacing;
    if (changeBits & kChangeSpaceBefore) merged.spaceBefore = changes->spaceBefore;
    if (changeBits & kChangeSpaceAfter) merged.spaceAfter = changes->spaceAfter;
    if (changeBits & kChangeLeftIndent) merged.leftIndent = changes->leftIndent;
    if (changeBits & kChangeRightIndent) merged.rightIndent = changes->rightIndent;
    if (changeBits & kChangeFirstIndent) merged.firstIndent = changes->firstIndent;
    if (changeBits & kChangeTabs) {
        merged.tabCount = std::clamp<int16_t>(changes->tabCount, 0, kMaxTabStops);
        // Stops beyond the count are zeroed because sameTextFormat compares all of them; leftovers
        // would make equal formats look different.
        for (int i = 0; i < kMaxTabStops; ++i) merged.tabs[i] = i < merged.tabCount ? changes->tabs[i] : TabStop{};
    }
    int16_t mask = static_cast<int16_t>(changeBits & 0xFF);
    // The low byte of changeBits is itself a mask over charFlags: a set bit takes the flag from
    // `changes`, a clear one keeps it. Flags 0x01 with mask 0x03 and new flags 0x02 give 0x02, so
    // underline goes off and superscript on.
    merged.charFlags = static_cast<int16_t>((merged.charFlags & ~mask & 0xFF) | (changes->charFlags & mask) |
                                            (merged.charFlags & ~0xFF));
    bool changed = !sameTextFormat(merged, *format);
    *format = merged;
    return changed;
}

int16_t noteFontChange(TextEditor*, const TextFormat*) { return 1; }

int16_t applyEditorFormat(TextEditor* editor, const TextFormat* changes, int16_t bold, int16_t italic,
                          int32_t changeBits, int16_t wholeParagraphs, int16_t redraw) {
    // Recorded before anything is touched, so the step can hold the old formats; if it fails,
    // nothing has changed yet.
    if (!recordFormatStep(editor)) return 0;
    int32_t start = std::min(editor->anchor.offset, editor->cursor.offset);
    int32_t end = std::max(editor->anchor.offset, editor->cursor.offset);
    // Widens the range to whole paragraphs without the closing newline. In "ab\ncd\nef" a caret at
    // 4 gives the range 3 to 5.
    if (wholeParagraphs) {
        while (start > 0 && editor->text[start - 1] != '\n') --start;
        while (end < editor->length && editor->text[end] != '\n') ++end;
    }
    mergeTextFormat(&editor->typingFormat, changes, bold, italic, changeBits);
    // With no characters in range only the typing and base formats change. A layout is needed only
    // for an empty text, whose format is the base format.
    if (start >= end) {
        mergeTextFormat(&editor->baseFormat, changes, bold, italic, changeBits);
        if (editor->length == 0) layoutEditorText(editor);
        return 1;
    }
    // After both splits no run straddles an end of the range, so the loop can change whole runs.
    if (!splitRunAt(editor, start) || !splitRunAt(editor, end)) return 0;
    if (start == 0) mergeTextFormat(&editor->baseFormat, changes, bold, italic, changeBits);
    // Runs stay consistent when interning fails half way: the lines are
    // laid out for what was changed, and the result reports the failure.
    int16_t ok = 1;
    for (int32_t i = findRun(editor, start); i >= 0 && i < getRunCount(editor); ++i) {
        TextRun* run = getRun(editor, i);
        if (run->start >= end) break;
        // A copy, not a reference into the table, because internFormat may add an entry and move
        // the table.
        TextFormat format = getFormatEntry(editor, run->format)->format;
        if (!mergeTextFormat(&format, changes, bold, italic, changeBits)) continue;
        int32_t fresh = internFormat(editor, &format);
        if (fresh < 0) {
            ok = 0;
            break;
        }
        // The run is fetched again after interning, and the old format is released only once the
        // run no longer refers to it.
        int32_t old = getRun(editor, i)->format;
        getRun(editor, i)->format = fresh;
        releaseFormat(editor, old);
    }
    // The caret is taken off before the lines move and put back afterwards, at its place in the
    // new layout.
    removeEditorCaret(editor);
    layoutEditorText(editor);
    if (redraw && (editor->state & kStateUpdates)) repaintEditor(editor);
    restoreEditorCaret(editor);
    editor->state |= kStateChanged;
    notifyEditorChange(editor, kNotifyText);
    return ok;
}
