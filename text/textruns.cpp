// The format table and the runs of a TextEditor.
#include "text/textruns.h"

#include <cstring>

// Stores the formatting of an editor's text as two arrays: runs that cover the text end to end in
// order, and a table of formats that the runs name by index. A table entry counts its users, so
// code that adds or drops a run has to raise or release that count. Insertion interns the format
// first, then widens a neighbouring run or adds one; removal shortens runs and releases the
// formats of those that become empty. Lookups find the run by binary search and fall back to the
// base format.
FormatEntry* getFormatEntry(const TextEditor* editor, int32_t index) {
    return static_cast<FormatEntry*>(getArrayItem(&editor->formats, index));
}

TextRun* getRun(const TextEditor* editor, int32_t index) {
    return static_cast<TextRun*>(getArrayItem(&editor->runs, index));
}

int32_t getRunCount(const TextEditor* editor) { return editor->runs.count; }

// Whole formats are compared one by one, so equal formats share an entry. A successful call gives
// the caller one count, which must either pass to a run or be handed back through releaseFormat.
int32_t internFormat(TextEditor* editor, const TextFormat* format) {
    for (int32_t i = 0; i < editor->formats.count; ++i) {
        FormatEntry* entry = getFormatEntry(editor, i);
        if (sameTextFormat(entry->format, *format)) {
            ++entry->refCount;
            return i;
        }
    }
    FormatEntry entry{};
    entry.refCount = 1;
    entry.format = *format;
    if (!appendArrayItem(&editor->formats, &entry)) {
        editor->error = kEditorNoMemory;
        return -1;
    }
    return editor->formats.count - 1;
}

// Callers delete the run before releasing its format: a run that still named a removed index would
// silently refer to the entry that moved into that place. An index held in a local variable is not
// adjusted and may be stale afterwards.
void releaseFormat(TextEditor* editor, int32_t index) {
    if (index < 0 || index >= editor->formats.count) return;
    FormatEntry* entry = getFormatEntry(editor, index);
    if (--entry->refCount > 0) return;
    deleteArrayItem(&editor->formats, index);
    // If entry 2 goes, runs naming 3 and 5 must now name 2 and 4.
    for (int32_t i = 0; i < editor->runs.count; ++i) {
        TextRun* run = getRun(editor, i);
        if (run->format > index) --run->format;
    }
}

int32_t findRun(const TextEditor* editor, int32_t offset) {
    if (offset < 0 || offset >= editor->length || editor->runs.count == 0) return -1;
    // Binary search: runs are contiguous and in text order.
    int32_t low = 0, high = editor->runs.count - 1;
    // With runs starting at 0, 4 and 10, offset 10 first tries the middle run, which ends at 10
    // and so excludes it, then finds the last one.
    while (low <= high) {
        int32_t middle = (low + high) / 2;
        const TextRun* run = getRun(editor, middle);
        if (offset < run->start)
            high = middle - 1;
        else if (offset >= run->start + run->length)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

// An offset on a run boundary or outside the text needs no cut and counts as success.
int16_t splitRunAt(TextEditor* editor, int32_t offset) {
    int32_t index = findRun(editor, offset);
    if (index < 0) return 1;
    TextRun run = *getRun(editor, index);
    if (run.start == offset) return 1;
    // Cutting a run that starts at 10 with length 8 at offset 13 gives a tail {13, 5} and leaves a
    // head of length 3.
    TextRun tail{offset, run.start + run.length - offset, run.format};
    // The tail goes in before the head is shortened, so a failed insertion has changed no run.
    if (!insertArrayItem(&editor->runs, index + 1, &tail)) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    getRun(editor, index)->length = offset - run.start;
    // Two runs now share the format where one did, so it needs a second count.
    ++getFormatEntry(editor, run.format)->refCount;
    return 1;
}

void resizeRun(TextEditor* editor, int32_t index, int32_t delta, int16_t removeEmpty) {
    if (index < 0 || index >= editor->runs.count) return;
    TextRun* run = getRun(editor, index);
    run->length += delta;
    for (int32_t i = index + 1; i < editor->runs.count; ++i) getRun(editor, i)->start += delta;
    if (removeEmpty && getRun(editor, index)->length <= 0) {
        // The index is read before the deletion because the run that holds it disappears.
        int32_t format = getRun(editor, index)->format;
        deleteArrayItem(&editor->runs, index);
        releaseFormat(editor, format);
    }
}

// Removing 4 characters at 3 from runs [0,5), [5,10) and [10,15) moves the last to [6,11), cuts
// the middle one to [3,6) and the first to [0,3), which leaves them contiguous again.
void removeRunRange(TextEditor* editor, int32_t offset, int32_t n) {
    if (n <= 0) return;
    int32_t end = offset + n;
    // From the last affected run backwards, so that indexes stay valid.
    for (int32_t i = editor->runs.count - 1; i >= 0; --i) {
        TextRun* run = getRun(editor, i);
        int32_t runEnd = run->start + run->length;
        // Runs are in text order, so the ones before this end even earlier and are untouched.
        if (runEnd <= offset) break;
        if (run->start >= end) {
            run->start -= n;
            continue;
        }
        int32_t from = run->start > offset ? run->start : offset;
        int32_t to = runEnd < end ? runEnd : end;
        int32_t removed = to - from;
        // A run that began inside the removed range keeps only its tail, which now begins where
        // the range did.
        if (run->start > offset) run->start = offset;
        run->length -= removed;
        if (run->length <= 0) {
            int32_t format = run->format;
            deleteArrayItem(&editor->runs, i);
            releaseFormat(editor, format);
        }
    }
}

int16_t insertRunRange(TextEditor* editor, int32_t offset, int32_t n, const TextFormat* format) {
    if (n <= 0) return 1;
    // The count taken here goes to the new run; the paths that widen an existing run or fail give
    // it back.
    int32_t index = internFormat(editor, format);
    if (index < 0) return 0;
    int32_t count = editor->runs.count;
    // The runs still describe the text without the n characters: find the
    // run that ends just before the offset and the one that starts there.
    int32_t before = -1, at = -1, inside = -1;
    for (int32_t i = 0; i < count; ++i) {
        const TextRun* run = getRun(editor, i);
        if (run->start + run->length == offset) before = i;
        if (run->start == offset) at = i;
        if (run->start < offset && offset < run->start + run->length) inside = i;
        if (run->start > offset) break;
    }
    // The run before already holds a count for this format, so the extra one is released and the
    // entry survives.
    if (before >= 0 && getRun(editor, before)->format == index) {
        resizeRun(editor, before, n, 0);
        releaseFormat(editor, index);
        return 1;
    }
    if (at >= 0 && getRun(editor, at)->format == index) {
        resizeRun(editor, at, n, 0);
        releaseFormat(editor, index);
        return 1;
    }
    if (inside >= 0) {
        // Split and new run need two more elements: reserve both first so
        // that a failure leaves the runs unchanged.
        if (!resizeArray(&editor->runs, count + 2)) {
            editor->error = kEditorNoMemory;
            releaseFormat(editor, index);
            return 0;
        }
        TextRun* runs = static_cast<TextRun*>(editor->runs.data);
        // Moves the runs behind the split one up by two places, making room for the new run and
        // the tail.
        std::memmove(runs + inside + 3, runs + inside + 1, sizeof(TextRun) * (count - inside - 1));
        TextRun& head = runs[inside];
        // The tail is computed from the head's old length, so it must be written before the head
        // is shortened. Inserting 3 characters at 4 into a run {0, 10} gives {0, 4}, {4, 0} and
        // {4, 6}; resizeRun then turns the last two into {4, 3} and {7, 6}.
        runs[inside + 2] = TextRun{offset, head.start + head.length - offset, head.format};
        runs[inside + 1] = TextRun{offset, 0, index};
        head.length = offset - head.start;
        ++getFormatEntry(editor, head.format)->refCount;
        resizeRun(editor, inside + 1, n, 0);
        return 1;
    }
    // Without a run starting at the offset, the offset lies behind the last run or there are no
    // runs, so the new one is appended.
    int32_t place = at >= 0 ? at : editor->runs.count;
    TextRun fresh{offset, 0, index};
    if (!insertArrayItem(&editor->runs, place, &fresh)) {
        editor->error = kEditorNoMemory;
        releaseFormat(editor, index);
        return 0;
    }
    resizeRun(editor, place, n, 0);
    return 1;
}

int32_t getFormatIndexAt(const TextEditor* editor, int32_t offset) {
    int32_t run = findRun(editor, offset);
    return run < 0 ? -1 : getRun(editor, run)->format;
}

// The result points into the editor's own data and is not a copy, so it should not be kept across
// changes to the format table.
const TextFormat* getCharFormat(const TextEditor* editor, int32_t offset) {
    int32_t index = getFormatIndexAt(editor, offset);
    return index < 0 ? &editor->baseFormat : &getFormatEntry(editor, index)->format;
}

const TextFormat* getParagraphFormat(const TextEditor* editor, int32_t offset) {
    if (offset < 0 || offset >= editor->length || editor->runs.count == 0) return &editor->baseFormat;
    // A newline belongs to the paragraph it ends: in "ab\ncd", offset 2 goes back to 0, while
    // offset 4 stops at 3.
    int32_t start = offset;
    while (start > 0 && editor->text[start - 1] != '\n') --start;
    return getCharFormat(editor, start);
}
