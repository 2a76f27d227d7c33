// Creating, copying and releasing a TextEditor, and its simple queries.
#include "text/texteditor.h"

#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/muldiv.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "text/textlayout.h"
#include "text/textmeasure.h"
#include "text/textruns.h"
#include "text/textundo.h"

namespace {

// Builds, copies, releases and queries the editor record. initTextEditor zeroes it, fills in
// defaults and ends with a first layout, so the fields layout works from must be set by then.
// copyTextEditor turns a byte copy into an independent editor, and freeTextEditor releases what
// either of them owns. The unit conversions share this resolution lookup: without a context, or
// with a resolution of zero or less, it answers 25400, which makes one drawing unit equal to one
// page unit.
int32_t unitsPerInch(const TextEditor* editor) {
    if (!editor->vgc || editor->vgc->unitsPerInch[1] <= 0) return 25400;
    return editor->vgc->unitsPerInch[1];
}

} // namespace

// At 600 units per inch a measure of 12700 (half an inch) gives 300; without a context the measure
// comes back unchanged.
int32_t pageToDraw(const TextEditor* editor, int32_t measure) { return mulDiv(measure, unitsPerInch(editor), 25400); }

// 72000 is 72 points per inch times 1000, so at 600 units per inch size 12000 gives 12000 * 600 /
// 72000 = 100.
int32_t sizeToDraw(const TextEditor* editor, int32_t size) { return mulDiv(size, unitsPerInch(editor), 72000); }

int16_t initTextEditor(TextEditor* editor, Vgc* vgc, const Rect* box) {
    // Overwrites the pointers without freeing them, so an editor that still owns storage must go
    // through freeTextEditor first.
    std::memset(static_cast<void*>(editor), 0, sizeof *editor);
    editor->marginX = 2;
    editor->marginY = 2;
    setEditorRect(editor, box);
    editor->wrapWidth = 400;
    // kEditorCreated, kEditorWordWrap and kEditorWrap: 0x400 + 0x04 + 0x02.
    editor->flags = 0x406;
    editor->vgc = vgc;

    TextFormat& base = editor->baseFormat;
    base.font = getFontIdByName(0, 4, "*", 0, 0);
    base.size = 12000;
    base.colour = ColourRecord{0, 0, 0, 255};
    base.alignment = kAlignLeft;
    // 125 percent of the font size in page units: 12000 * 1270 / 2880 = 5291, which is 15 points.
    base.lineSpacing = base.size * 1270 / 2880;
    editor->typingFormat = base;

    // measureCharAdvance is given only the context and a letter, no format, so the base format is
    // selected before it is called.
    selectEditorFormat(editor, &base);
    editor->tabWidthLetters = 4;
    int32_t n = vgc ? measureCharAdvance(vgc, 'n') : 0;
    // The reverse of pageToDraw: with an advance of 30 at 600 units per inch, 120 * 25400 / 600 =
    // 5080 page units. Without a context the advance, and so the tab width, is 0.
    editor->tabWidth = static_cast<int16_t>(mulDiv(4 * n, 25400, unitsPerInch(editor)));

    FillAttr white{};
    white.kind = kFillSolid;
    white.colour = ColourRecord{255, 255, 255, 0};
    editor->backgroundInactive = white;
    editor->backgroundActive = white;

    editor->growStep = 1000;
    initArrayStep(&editor->lines, sizeof(EditorLine), 25);
    initArray(&editor->undoSteps, sizeof(UndoStep));
    initArray(&editor->formats, sizeof(FormatEntry));
    initArrayStep(&editor->runs, sizeof(TextRun), 16);
    editor->callbacks = nullptr;
    // Must stay last: layout fills the line array and needs the formats, the wrap width and the
    // initialised arrays.
    return layoutEditorText(editor);
}

// Clearing the length along with the pointer keeps the record consistent: getFormatAt then takes
// its empty-text path and never looks for a run.
void freeTextEditor(TextEditor* editor) {
    freeUndoSteps(&editor->undoSteps);
    freeArray(&editor->lines);
    freeArray(&editor->formats);
    freeArray(&editor->runs);
    freeMem(editor->text);
    editor->text = nullptr;
    editor->length = 0;
    editor->capacity = 0;
    freeMem(editor->input);
    editor->input = nullptr;
}

int16_t copyTextEditor(TextEditor* editor, const TextEditor* source) {
    // Take what is shared first: `editor` and `source` may be one record.
    char* text = source->text;
    int32_t capacity = source->capacity;
    DynArray lines = source->lines, formats = source->formats, runs = source->runs;
    DynArray undo = source->undoSteps;

    char* ownText = nullptr;
    // Copies the whole capacity, not just the length, so the capacity field stays true for the new
    // buffer. A capacity of 0 leaves the text null.
    if (capacity > 0) {
        ownText = static_cast<char*>(allocMem(capacity));
        if (!ownText) {
            editor->error = kEditorNoMemory;
            return 0;
        }
        std::memcpy(ownText, text, static_cast<size_t>(capacity));
    }
    DynArray ownLines{}, ownFormats{}, ownRuns{};
    // All three arrays are initialised before the first copy, so the failure path can free each of
    // them no matter which copy failed.
    initArrayStep(&ownLines, lines.elementSize, lines.growStep);
    initArrayStep(&ownFormats, formats.elementSize, formats.growStep);
    initArrayStep(&ownRuns, runs.elementSize, runs.growStep);
    if (!copyArray(&ownLines, &lines) || !copyArray(&ownFormats, &formats) || !copyArray(&ownRuns, &runs)) {
        freeMem(ownText);
        freeArray(&ownLines);
        freeArray(&ownFormats);
        freeArray(&ownRuns);
        editor->error = kEditorNoMemory;
        return 0;
    }
    // The record changes only after every allocation succeeded. After a failure it still points at
    // the source's storage, so it must not be passed to freeTextEditor.
    editor->text = ownText;
    editor->lines = ownLines;
    editor->formats = ownFormats;
    editor->runs = ownRuns;
    // Steps in progress stay with the source. An element size of 0 means the source's list was
    // never initialised, so the size of UndoStep is used.
    initArrayStep(&editor->undoSteps, undo.elementSize ? undo.elementSize : int32_t(sizeof(UndoStep)), undo.growStep);
    // The input state belongs to the source; sharing the pointer would free it twice. The copy
    // therefore starts inactive.
    editor->input = nullptr;
    editor->changeState = 0;
    return 1;
}

int32_t getEditorMemorySize(const TextEditor* editor) {
    // Arrays count the elements in use, the text its full capacity. Undo steps and the input state
    // are left out.
    return editor->runs.elementSize * editor->runs.count + editor->lines.elementSize * editor->lines.count +
           editor->formats.elementSize * editor->formats.count + editor->capacity;
}

// The width is the wrap width that was set, not the width of the longest line.
void getEditorExtent(const TextEditor* editor, int32_t* width, int32_t* height) {
    *width = editor->wrapWidth;
    *height = getTextHeight(editor);
}

int16_t editorTextFits(const TextEditor* editor) { return getTextHeight(editor) <= editor->textRect.h ? 1 : 0; }

void getEditorSelection(const TextEditor* editor, TextPos* anchor, TextPos* cursor) {
    *anchor = editor->anchor;
    *cursor = editor->cursor;
}

// Hands out a copy, so the result stays valid when the format table changes later.
void getFormatAt(const TextEditor* editor, int32_t offset, TextFormat* out) {
    if (editor->length == 0 || editor->runs.count == 0) {
        *out = editor->baseFormat;
        return;
    }
    if (offset < 0) offset = 0;
    // With 5 characters, offset 5 (after the last one) reads the format of character 4.
    if (offset > editor->length - 1) offset = editor->length - 1;
    *out = *getCharFormat(editor, offset);
}

void setEditorUpdate(TextEditor* editor, int16_t on) {
    if (on)
        editor->state |= kStateUpdates;
    else
        editor->state &= static_cast<uint8_t>(~kStateUpdates);
}

// The input pointer doubles as the active flag, so asking for the state the editor is already in
// succeeds without allocating or freeing anything.
int16_t setEditorActive(TextEditor* editor, int16_t on) {
    if ((editor->input != nullptr) == (on != 0)) return 1;
    if (on) {
        auto* input = static_cast<EditorInput*>(allocMem(sizeof(EditorInput)));
        if (!input) {
            editor->error = kEditorNoMemory;
            return 0;
        }
        std::strcpy(input->delimiters, " -");
        std::strcpy(input->brackets, "(,)");
        editor->input = input;
        if (editor->flags & kEditorBoxIsText) {
            const Rect& t = editor->textRect;
            // With margins of 2, a text box of 100 by 50 at (10, 10) gets a frame of 104 by 54 at
            // (8, 8). Deactivating sets the frame back to the text box.
            editor->frameRect = Rect{t.x - editor->marginX, t.y - editor->marginY, t.w + 2 * editor->marginX,
                                     t.h + 2 * editor->marginY};
        }
        return 1;
    }
    freeMem(editor->input);
    editor->input = nullptr;
    if (editor->flags & kEditorBoxIsText) editor->frameRect = editor->textRect;
    return 1;
}
