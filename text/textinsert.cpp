// Inserting, typing and deleting characters in a TextEditor; every change
// keeps runs and lines consistent, relayouts the touched paragraphs and
// records its undo step.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/base/memory.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/textedit.h"
#include "text/runlist.h"
#include "text/textlayout.h"
#include "text/textruns.h"
#include "text/textundo.h"

namespace {

// Makes room for n more characters; false with error set when memory runs out.
bool reserveText(TextEditor* editor, int32_t n) {
    // Grows by the larger of the editor's step and n, which is enough because length is within
    // capacity. From capacity 100 and step 64, a lack of room for 20 characters gives 164, and for
    // 200 gives 300. On failure the editor keeps its old pointer and capacity.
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
    // The line table isn't touched here, so the caller must lay out again before lines are used.
    // The range must lie inside the text: with length 10, offset 3 and n 2, the last 5 characters
    // move down.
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
    // The length is bounded by the array because a name may fill it without a terminating zero.
    // The match is by substring, so a style word after the family name doesn't matter.
    std::string_view face(record->faceName, strnlen(record->faceName, sizeof record->faceName));
    return face.find("Euro Serif") != face.npos || face.find("Euro Sans") != face.npos ||
           face.find("Euro Monospace") != face.npos;
}

void placeCaretAfterEdit(TextEditor* editor, int32_t offset) {
    // Collapses the selection to the offset. Callers have laid the text out by now, so the cursor
    // is placed on current lines.
    editor->anchor = TextPos{offset, 0};
    editor->cursor = editor->anchor;
    placeEditorCursor(editor, 1);
    if (editor->state & kStateUpdates) scrollCursorIntoView(editor);
}

} // namespace

int16_t insertEditorText(TextEditor* editor, const char* characters, int32_t n, int16_t mergeable,
                         const TextFormat* format) {
    // Replaces the selection, then inserts at the cursor. The deletion comes before the test of n,
    // so n of 0 acts as a plain delete, and it stays done if the insertion fails afterwards.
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
    // Opens the gap using the old length, so the length may grow only afterwards. With length 10,
    // at 4 and n 3, 6 characters move from 4 to 7.
    std::memmove(editor->text + at + n, editor->text + at, static_cast<size_t>(editor->length - at));
    std::memcpy(editor->text + at, characters, static_cast<size_t>(n));
    if (n == 1 && isEuroFont(use.font)) editor->text[at] = static_cast<char>(179);
    editor->length += n;
    // On failure just the buffer and length are put back, which relies on the call leaving the
    // runs as they were.
    if (!insertRunRange(editor, at, n, &use)) {
        std::memmove(editor->text + at, editor->text + at + n, static_cast<size_t>(editor->length - at - n));
        editor->length -= n;
        restoreEditorCaret(editor);
        return 0;
    }
    editor->anchor = TextPos{at + n, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = at + n;
    // The range arguments are the start, the end before the edit and the end after it: 3
    // characters put in at 4 pass 4, 4, 7. The undo step is recorded after a successful relayout,
    // so none is left for text that is taken out again. The rollback lays out the whole text
    // because a failed relayout may have left the lines half updated.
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
    // The host hears of the change last, when text, runs, lines and caret agree again.
    notifyEditorChange(editor, kNotifyText);
    notifyEditorChange(editor, kNotifySelection);
    return 1;
}

int16_t insertEditorChars(TextEditor* editor, const char* characters, int32_t n, const TextFormat* format) {
    // Passes mergeable as 0, so the insertion isn't offered for merging with neighbouring typing.
    return insertEditorText(editor, characters, n, 0, format);
}

namespace {

// The format table index of every format of the list, appending the formats
// the table lacks (with no references yet). *added counts the appended ones;
// false when memory ran out, with nothing appended.
bool mapListFormats(TextEditor* editor, const RunList& list, std::vector<int32_t>* indexes, int32_t* added) {
    *added = 0;
    // Indexes below old name table entries; those from old on name entries of fresh, which join
    // the table at the end. With 5 formats in the table and a list holding the table's format 2
    // and one new format twice, the indexes are 2, 5, 5 and one format is appended.
    const int32_t old = editor->formats.count;
    // Different formats can share a hash, so the map holds several entries per key and
    // sameTextFormat decides.
    std::unordered_multimap<uint64_t, int32_t> known;
    known.reserve(static_cast<size_t>(old) + list.formats.size());
    for (int32_t i = 0; i < old; ++i) known.emplace(hashTextFormat(getFormatEntry(editor, i)->format), i);
    std::vector<const TextFormat*> fresh;
    indexes->assign(list.formats.size(), -1);
    for (size_t f = 0; f < list.formats.size(); ++f) {
        const TextFormat& format = list.formats[f];
        const uint64_t hash = hashTextFormat(format);
        auto [from, to] = known.equal_range(hash);
        for (auto it = from; it != to && (*indexes)[f] < 0; ++it) {
            const TextFormat& other =
                it->second < old ? getFormatEntry(editor, it->second)->format : *fresh[size_t(it->second - old)];
            if (sameTextFormat(other, format)) (*indexes)[f] = it->second;
        }
        if ((*indexes)[f] >= 0) continue;
        (*indexes)[f] = old + static_cast<int32_t>(fresh.size());
        known.emplace(hash, (*indexes)[f]);
        // Points into the list, which must stay unchanged until the formats are copied below.
        fresh.push_back(&format);
    }
    if (fresh.empty()) return true;
    // The table grows after the containers here have done their allocating, so an exception from
    // them leaves it as it was and *added at 0.
    if (!resizeArray(&editor->formats, old + static_cast<int32_t>(fresh.size()))) {
        editor->error = kEditorNoMemory;
        return false;
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        FormatEntry* entry = getFormatEntry(editor, old + static_cast<int32_t>(i));
        // spliceListRuns counts the references once the runs are really stored.
        entry->refCount = 0;
        entry->format = *fresh[i];
    }
    *added = static_cast<int32_t>(fresh.size());
    return true;
}

// Takes the unreferenced formats that mapListFormats appended off the table.
void dropAddedFormats(TextEditor* editor, int32_t added) {
    // Works only while the appended formats are still the last entries and no run uses them, as
    // after a failed spliceListRuns.
    resizeArray(&editor->formats, editor->formats.count - added);
}

// The index of the first run that starts at or after the offset.
int32_t firstRunFrom(const TextEditor* editor, int32_t offset) {
    // Binary search, which relies on runs being in order of start. With starts 0, 4 and 9, offset
    // 4 gives 1, offset 5 gives 2, and offset 10 gives 3, the run count.
    int32_t low = 0, high = editor->runs.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (getRun(editor, middle)->start < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Gives the n characters just placed at the offset the runs of the list
// (format indexes already mapped), joining a neighbour in the same format,
// and moves the later runs behind them. The runs still describe the text
// without the n characters. false when memory ran out (runs unchanged but
// for a run cut at the offset).
bool spliceListRuns(TextEditor* editor, int32_t at, int32_t n, const RunList& list,
                    const std::vector<int32_t>& indexes) {
    // Neighbouring list runs that map to the same format are joined first. The list must have at
    // least one run, since fresh.front() is read below, and its runs must cover the n characters
    // in order for the later starts to be right.
    std::vector<TextRun> fresh;
    fresh.reserve(list.runs.size());
    for (const RunListRun& r : list.runs) {
        const int32_t format = indexes[static_cast<size_t>(r.format)];
        if (!fresh.empty() && fresh.back().format == format)
            fresh.back().length += r.length;
        else
            fresh.push_back(TextRun{at + r.start, r.length, format});
    }
    // After the cut no run reaches across the offset, so the new runs fit between two whole runs.
    if (!splitRunAt(editor, at)) return false;
    const int32_t count = editor->runs.count;
    const int32_t place = firstRunFrom(editor, at);
    size_t skipFront = 0;
    // The run before the insertion absorbs the first new run when the formats match, and skipFront
    // keeps that run from being stored as well.
    if (place > 0 && getRun(editor, place - 1)->format == fresh.front().format) {
        getRun(editor, place - 1)->length += fresh.front().length;
        skipFront = 1;
    }
    int32_t extendBack = 0; // characters the run after the insertion takes over
    // The size test keeps a single new run, already absorbed on the left, from being given to the
    // right neighbour too.
    if (fresh.size() > skipFront && place < count && getRun(editor, place)->format == fresh.back().format) {
        extendBack = fresh.back().length;
        fresh.pop_back();
    }
    const int32_t added = static_cast<int32_t>(fresh.size() - skipFront);
    if (!resizeArray(&editor->runs, count + added)) {
        // Takes back the lengthening of the left neighbour. fresh.front() still exists here: with
        // skipFront set, the pop above needs at least two runs.
        if (skipFront) getRun(editor, place - 1)->length -= fresh.front().length;
        editor->error = kEditorNoMemory;
        return false;
    }
    auto* runs = static_cast<TextRun*>(editor->runs.data);
    std::memmove(runs + place + added, runs + place, sizeof(TextRun) * static_cast<size_t>(count - place));
    for (int32_t i = 0; i < added; ++i) runs[place + i] = fresh[skipFront + static_cast<size_t>(i)];
    for (int32_t i = place + added; i < count + added; ++i) runs[i].start += n;
    if (extendBack > 0) {
        // The following run was already moved by n and now reaches back over the popped run. At 4
        // with n 5, a run at 4 of length 6 goes to 9; taking over 2 characters makes it start at 7
        // with length 8, still ending at 15.
        runs[place + added].start -= extendBack;
        runs[place + added].length += extendBack;
    }
    // Counts one reference per stored run. Runs absorbed by a neighbour add none, as the neighbour
    // already holds its own.
    for (size_t i = skipFront; i < fresh.size(); ++i) ++getFormatEntry(editor, fresh[i].format)->refCount;
    return true;
}

} // namespace

int16_t insertEditorRuns(TextEditor* editor, const RunList& list) {
    // An empty list leaves the selection alone, unlike insertEditorText with no characters.
    if (list.text.empty() || list.runs.empty()) return 1;
    if (editor->anchor.offset != editor->cursor.offset && !deleteEditorSelection(editor)) return 0;
    // Offsets and lengths are 32-bit, so a text that would pass INT32_MAX is refused before any
    // sum can overflow.
    if (list.text.size() > static_cast<size_t>(INT32_MAX - editor->length)) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    const auto n = static_cast<int32_t>(list.text.size());
    const int32_t at = std::clamp(editor->cursor.offset, 0, editor->length);
    std::vector<int32_t> indexes;
    int32_t added = 0;
    try {
        if (!mapListFormats(editor, list, &indexes, &added)) return 0;
    } catch (const std::bad_alloc&) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    removeEditorCaret(editor);
    editor->state &= static_cast<uint8_t>(~kStateOutgrown);
    bool placed = false;
    try {
        // Buffer room and runs come before any character moves, so a failure here needs no repair
        // of the text; at worst the buffer stays larger or a run stays cut.
        placed = reserveText(editor, n) && spliceListRuns(editor, at, n, list, indexes);
    } catch (const std::bad_alloc&) {
        editor->error = kEditorNoMemory;
    }
    if (!placed) {
        dropAddedFormats(editor, added);
        restoreEditorCaret(editor);
        return 0;
    }
    std::memmove(editor->text + at + n, editor->text + at, static_cast<size_t>(editor->length - at));
    std::memcpy(editor->text + at, list.text.data(), static_cast<size_t>(n));
    editor->length += n;
    editor->anchor = TextPos{at + n, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = at + n;
    // Recorded as not mergeable, so the inserted list is an undo step of its own. On failure the
    // characters and their runs come out again and the whole text is laid out.
    if (!relayoutEditorRange(editor, at, at, at + n) || !recordInsertStep(editor, at, n, 0)) {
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

int16_t deleteEditorText(TextEditor* editor, int32_t from, int32_t to) {
    // The ends may come in either order and outside the text. With length 10, 8 and 3 give 3..8,
    // while 10 and 11 give an empty range, which counts as success.
    int32_t start = std::clamp(std::min(from, to), 0, editor->length);
    int32_t end = std::clamp(std::max(from, to), 0, editor->length);
    if (start >= end) return 1;
    int32_t n = end - start;
    TextFormat last;
    // Read before the characters go: the format of the last deleted one becomes the typing format
    // below, so typing goes on in the look of the deleted text.
    getFormatAt(editor, end - 1, &last);
    // The step must be recorded while the characters and their runs are still there. If that
    // fails, nothing has been deleted.
    if (!recordDeleteStep(editor, start, n)) return 0;
    // When the whole text goes, no characters remain to carry a format, so the first one's is kept
    // as the base format.
    if (start == 0 && end == editor->length) getFormatAt(editor, 0, &editor->baseFormat);
    beginEditorDrawing(editor);
    removeEditorCaret(editor);
    editor->state &= static_cast<uint8_t>(~kStateOutgrown);
    takeOut(editor, start, n);
    editor->anchor = TextPos{start, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = start;
    // The deletion is already recorded and done, so a failed partial relayout falls back to a full
    // one instead of undoing it.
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
    // The brackets make one change of the overtyped character, the typed one and any automatic
    // indent.
    bracketEditorChange(editor, 1, 0);
    if (character == '\r') character = '\n';
    if (editor->state & kStateOvertype) {
        deleteEditorSelection(editor);
        // At the end of the text there is nothing to overtype, so the character is just added.
        if (editor->cursor.offset < editor->length)
            deleteEditorText(editor, editor->cursor.offset, editor->cursor.offset + 1);
    }
    // Read after the overtype deletion, which sets the typing format to that of the deleted
    // character. It is copied because insertEditorText may first delete a selection and so rewrite
    // typingFormat.
    TextFormat format = editor->typingFormat;
    // A line break is marked as not mergeable, so it isn't joined to the typing before it.
    bool ok = insertEditorText(editor, &character, 1, character != '\n', &format) != 0;
    if (ok && character == '\n' && (editor->flags & kEditorAutoIndent) && editor->cursorLine > 0) {
        // The spaces and tabs that begin the line before the new one.
        const EditorLine* previous = getEditorLine(editor, editor->cursorLine - 1);
        // For a previous line of a tab, two spaces and "abc", n ends at 3. The test against the
        // line's length stops the scan on a line of blanks alone.
        int32_t n = 0;
        while (n < previous->length &&
               (editor->text[previous->start + n] == ' ' || editor->text[previous->start + n] == '\t'))
            ++n;
        if (n > 0) {
            // Copied out first because insertEditorText may reallocate the buffer and moves
            // characters within it, so a pointer into the text could go stale before it is read.
            std::string indent(editor->text + previous->start, static_cast<size_t>(n));
            insertEditorText(editor, indent.data(), n, 1, nullptr);
        }
    }
    bracketEditorChange(editor, 0, ids::framework::typing);
}
