// Recording undo steps inside change brackets, handing them to the host,
// merging typed characters, and replaying step lists.
#include "text/textundo.h"

#include <cstring>

#include "framework/base/memory.h"
#include "text/textedit.h"
#include "text/texthost.h"
#include "text/textlayout.h"
#include "text/textruns.h"
#include "text/textsnapshot.h"

namespace {

// Hands out the step in place, which lets replaySteps change its kind through the pointer.
UndoStep* stepAt(const DynArray* steps, int32_t index) { return static_cast<UndoStep*>(getArrayItem(steps, index)); }

int32_t readTextUndoInt(const void* data, int32_t at) {
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(data) + at, sizeof value);
    return value;
}

void writeInt(void* data, int32_t at, int32_t value) {
    std::memcpy(static_cast<char*>(data) + at, &value, sizeof value);
}

// Takes over data in both outcomes: the list owns it on success, and it is freed here on failure.
// Callers must not free it after a failed append.
bool appendStep(TextEditor* editor, int16_t kind, void* data, int32_t size) {
    UndoStep step{kind, size, data};
    if (appendArrayItem(&editor->undoSteps, &step)) return true;
    freeMem(data);
    editor->error = kEditorNoMemory;
    return false;
}

void freeStep(UndoStep* step) {
    freeMem(step->data);
    step->data = nullptr;
}

// Puts the runs, format table, base format and cursor of a format step back.
bool restoreFormats(TextEditor* editor, const void* data) {
    const char* bytes = static_cast<const char*>(data);
    int32_t at = 0;
    TextFormat base;
    std::memcpy(&base, bytes, sizeof base);
    at += sizeof base;
    // Three integers follow the base format: cursor, run count and format count. The two tables
    // start 12 bytes further on, in the order recordFormatStep wrote them.
    int32_t cursor = readTextUndoInt(bytes, at);
    int32_t runCount = readTextUndoInt(bytes, at + 4);
    int32_t formatCount = readTextUndoInt(bytes, at + 8);
    at += 12;
    // Both arrays get their new sizes before anything is copied, as the copies below write
    // straight into their storage.
    if (!resizeArray(&editor->runs, runCount) || !resizeArray(&editor->formats, formatCount)) {
        editor->error = kEditorNoMemory;
        return false;
    }
    if (runCount > 0) std::memcpy(editor->runs.data, bytes + at, sizeof(TextRun) * size_t(runCount));
    at += int32_t(sizeof(TextRun)) * runCount;
    if (formatCount > 0) std::memcpy(editor->formats.data, bytes + at, sizeof(FormatEntry) * size_t(formatCount));
    editor->baseFormat = base;
    // The caret is taken away before the cursor moves and put back only after the new layout,
    // since the restored formats can change where it belongs.
    removeEditorCaret(editor);
    // Anchor and cursor end up equal, so no selection remains after a format step.
    editor->anchor = TextPos{cursor, 0};
    editor->cursor = editor->anchor;
    editor->cursorOffset = cursor;
    layoutEditorText(editor);
    if (editor->state & kStateUpdates) repaintEditor(editor);
    restoreEditorCaret(editor);
    return true;
}

// Works from the newest step to the oldest, because a step's offsets are valid only for the text
// as it stood right after that step. If characters went in at 5 and then others at 0, the ones at
// 0 must go first or offset 5 points at the wrong place.
int16_t replaySteps(TextEditor* editor, DynArray* steps, bool undo) {
    int16_t ok = 1;
    for (int32_t i = steps->count - 1; i >= 0; --i) {
        UndoStep* step = stepAt(steps, i);
        switch (step->kind) {
            case kStepTyped:
                // Once undone, the step no longer counts as typing, so commitUndoSteps cannot
                // extend it with a new character.
                if (undo) step->kind = kStepInsert;
                [[fallthrough]];
            case kStepInsert: {
                int32_t start = readTextUndoInt(step->data, 0), length = readTextUndoInt(step->data, 4);
                if (!deleteEditorText(editor, start, start + length)) ok = 0;
                break;
            }
            case kStepDelete: {
                int32_t start = readTextUndoInt(step->data, 0), size = readTextUndoInt(step->data, 4);
                // The snapshot goes in at the cursor, so the cursor first has to stand where the
                // deleted range began.
                setEditorCaret(editor, start, 1, 1);
                if (!insertTextSnapshot(editor, static_cast<const char*>(step->data) + 8, size)) ok = 0;
                break;
            }
            case kStepFormat:
                // The current formats are recorded before they are overwritten, which is what
                // makes the replay itself reversible.
                if (!recordFormatStep(editor) || !restoreFormats(editor, step->data)) ok = 0;
                break;
            default: break;
        }
        // Older steps rely on the newer ones having been reversed, so the first failure ends the
        // replay.
        if (!ok) break;
    }
    return ok;
}

} // namespace

bool isRecordingUndo(const TextEditor* editor) {
    // Both conditions are needed: recording is switched on, and a bracket or a replay is in
    // progress.
    return (editor->state & kStateUndoOn) && (editor->changeState & (kChangeOpen | kChangeReplay));
}

void bracketEditorChange(TextEditor* editor, int16_t begin, StringId label) {
    if (begin) {
        editor->changeState |= kChangeOpen;
        // Forgets notifications left from earlier, so the closing call reports just what happened
        // inside this bracket.
        editor->state &= static_cast<uint8_t>(~(kStateSelectionPending | kStateTextPending));
        return;
    }
    // Steps are committed while kChangeOpen is still set, because commitUndoSteps passes that
    // state on to the host.
    if (editor->state & kStateUndoOn) commitUndoSteps(editor, label);
    editor->changeState &= static_cast<uint8_t>(~kChangeOpen);
    // The flags are saved and cleared, and the bracket is closed, before the host is called. A
    // change made from within its handler is then reported directly and not held back.
    uint8_t pending = editor->state;
    editor->state &= static_cast<uint8_t>(~(kStateSelectionPending | kStateTextPending));
    if (pending & kStateSelectionPending) notifyHost(editor, kNotifySelection, nullptr);
    if (pending & kStateTextPending) notifyHost(editor, kNotifyText, nullptr);
}

void notifyEditorChange(TextEditor* editor, int32_t what) {
    // Outside a bracket the host hears at once. Inside, a flag is set, so ten text changes lead to
    // one text notification at the end.
    if (!(editor->changeState & kChangeOpen)) {
        notifyHost(editor, what, nullptr);
        return;
    }
    if (what == kNotifySelection) editor->state |= kStateSelectionPending;
    if (what == kNotifyText) editor->state |= kStateTextPending;
}

int16_t recordInsertStep(TextEditor* editor, int32_t start, int32_t length, int16_t typed) {
    // Not recording counts as success, so a caller can treat 0 as a real failure and give up its
    // edit.
    if (!isRecordingUndo(editor)) return 1;
    void* data = allocMem(8);
    if (!data) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    writeInt(data, 0, start);
    writeInt(data, 4, length);
    return appendStep(editor, typed ? kStepTyped : kStepInsert, data, 8) ? 1 : 0;
}

int16_t recordDeleteStep(TextEditor* editor, int32_t start, int32_t length) {
    if (!isRecordingUndo(editor)) return 1;
    // The snapshot is read from the live text, so this must run before the characters are removed.
    int32_t size = measureTextSnapshot(editor, start, length);
    void* data = allocMem(8 + size);
    if (!data) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    writeInt(data, 0, start);
    writeInt(data, 4, size);
    writeTextSnapshot(editor, start, length, static_cast<char*>(data) + 8);
    // The stored size covers the two leading integers as well, while the integer at offset 4 holds
    // the snapshot's size alone.
    return appendStep(editor, kStepDelete, data, 8 + size) ? 1 : 0;
}

int16_t recordFormatStep(TextEditor* editor) {
    if (!isRecordingUndo(editor)) return 1;
    int32_t runBytes = int32_t(sizeof(TextRun)) * editor->runs.count;
    int32_t formatBytes = int32_t(sizeof(FormatEntry)) * editor->formats.count;
    // The 12 bytes hold the cursor and the two counts. Runs and format entries are stored whole,
    // so a format step costs memory in proportion to both tables, however small the change was.
    int32_t size = int32_t(sizeof(TextFormat)) + 12 + runBytes + formatBytes;
    char* data = static_cast<char*>(allocMem(size));
    if (!data) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    std::memcpy(data, &editor->baseFormat, sizeof(TextFormat));
    int32_t at = sizeof(TextFormat);
    writeInt(data, at, editor->cursor.offset);
    writeInt(data, at + 4, editor->runs.count);
    writeInt(data, at + 8, editor->formats.count);
    at += 12;
    if (runBytes > 0) std::memcpy(data + at, editor->runs.data, size_t(runBytes));
    at += runBytes;
    if (formatBytes > 0) std::memcpy(data + at, editor->formats.data, size_t(formatBytes));
    return appendStep(editor, kStepFormat, data, size) ? 1 : 0;
}

int16_t commitUndoSteps(TextEditor* editor, StringId label) {
    DynArray* steps = &editor->undoSteps;
    // An empty bracket succeeds without giving the host an entry.
    if (steps->count == 0) return 1;
    // A lone typed character continues the host's newest typing entry.
    UndoStep* fresh = stepAt(steps, 0);
    if (steps->count == 1 && fresh->kind == kStepTyped && readTextUndoInt(fresh->data, 4) == 1) {
        DynArray* last = getHostLastUndo(editor);
        UndoStep* s = nullptr;
        if (last && last->count == 1) s = stepAt(last, 0);
        // Typing over a selection leaves a delete step followed by a typed step, and such an entry
        // can be continued too.
        if (last && last->count == 2 && stepAt(last, 0)->kind == kStepDelete) s = stepAt(last, 1);
        // The new character must follow directly: an entry with start 10 and length 3 accepts a
        // character at 13 and becomes length 4. One typed at 12 starts a new entry.
        if (s && s->kind == kStepTyped &&
            readTextUndoInt(s->data, 0) + readTextUndoInt(s->data, 4) == readTextUndoInt(fresh->data, 0)) {
            writeInt(s->data, 4, readTextUndoInt(s->data, 4) + 1);
            // The host's step now covers the character, so the fresh step's data is released and
            // the editor's list emptied for the next bracket.
            freeStep(fresh);
            steps->count = 0;
            resizeArray(steps, 0);
            tellHostUndoMerged(editor);
            return 1;
        }
    }
    int32_t total = 0;
    // The total given to the host counts 12 bytes plus the data for each step, so two insert steps
    // come to 2 * (12 + 8) = 40.
    for (int32_t i = 0; i < steps->count; ++i) total += 12 + stepAt(steps, i)->size;
    auto* list = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    if (!list) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    *list = *steps;
    // The new record shares its item storage with the editor's list. If the host refuses it, only
    // the record is freed and the editor keeps its steps.
    if (!pushHostUndo(editor, list, total, label, (editor->changeState & kChangeOpen) ? 1 : 0)) {
        freeMem(list);
        return 0;
    }
    // The storage now belongs to the pushed list, so the editor's array is started afresh and not
    // freed.
    initArray(steps, sizeof(UndoStep));
    return 1;
}

int16_t undoEditorSteps(TextEditor* editor, DynArray* steps, StringId label) {
    // This flag turns recording on even without an open bracket, so the replayed edits are
    // collected as new steps. It has to stay set until they are committed.
    editor->changeState |= kChangeReplay;
    clearEditorSelection(editor);
    int16_t ok = replaySteps(editor, steps, true);
    // Runs even after a failed replay, so the steps recorded up to the failure still reach the
    // host.
    if (editor->state & kStateUndoOn) commitUndoSteps(editor, label);
    editor->changeState &= static_cast<uint8_t>(~kChangeReplay);
    return ok;
}

// Unlike undoing, this sets no replay flag and commits nothing itself: steps are recorded only if
// the caller has a bracket open. Typed steps keep their kind.
int16_t redoEditorSteps(TextEditor* editor, DynArray* steps, StringId) {
    clearEditorSelection(editor);
    return replaySteps(editor, steps, false);
}

void freeUndoSteps(DynArray* steps) {
    for (int32_t i = 0; i < steps->count; ++i) freeStep(stepAt(steps, i));
    freeArray(steps);
}

void freeUndoBlock(DynArray* steps) {
    // A null list is accepted and ignored.
    if (!steps) return;
    freeUndoSteps(steps);
    freeMem(steps);
}
