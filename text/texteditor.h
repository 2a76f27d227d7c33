// The formatted-text engine's state (TextEditor) and its parts: format table
// entries, runs, broken lines, positions, input state and host callbacks.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/base/stringid.h"
#include "graphics/attributes.h"
#include "text/textformat.h"

struct Vgc;
struct TextEditor;

// One entry of the shared format table. Every entry is referenced by at
// least one run.
struct FormatEntry {
    int32_t refCount;
    TextFormat format;
};

// A stretch of characters in one format; runs are contiguous, cover the text
// and none is empty.
struct TextRun {
    int32_t start;
    int32_t length;
    int32_t format; // index into the format table
};

// One broken line, drawing units. start = previous start + previous length,
// top = previous top + previous height.
struct EditorLine {
    int32_t length; // characters, including a closing newline
    int32_t start;
    int32_t height; // with space before on a first and space after on a last line
    int32_t top;    // from the top of the text
};

// A position between characters; atLineEnd puts the caret at the end of a
// wrapped line rather than at the start of the next (the same offset).
struct TextPos {
    int32_t offset;
    int16_t atLineEnd;
};

// Allocated while the editor takes keyboard and mouse input.
struct EditorInput {
    char delimiters[129]; // word delimiters, " -"
    char brackets[129];   // "(,)": opening text, comma, closing text; pairs by commas
    int16_t selecting;    // button 1 is held
    int16_t dragged;      // the pointer moved since the press
    int32_t scrollStepX;
    int32_t scrollStepY;
    int32_t pressLine;
    int32_t pressColumn;
    int32_t lastX;
    int32_t lastY;
};

// What the editor asks of its owner: one table per kind of host, filled
// once by the host and installed on each of its editors (setEditorHost).
// Each slot gets the editor first; the engine calls them only through the
// wrappers of text/texthost.h, which supply the default of an empty slot (or
// of an editor without table).
struct EditorHost {
    // The view must scroll by a distance (caret kept visible, auto-scroll,
    // page keys). Empty: nothing scrolls.
    void (*scrollBy)(TextEditor* editor, int32_t dy, int32_t dx);
    // After every layout and every edit, for the host's scroll bars.
    // Empty: nothing is told.
    void (*extentChanged)(TextEditor* editor, int32_t originY, int32_t height, int32_t originX, int32_t width);
    // A mouse selection starts (1) or ends (0). Empty: nothing.
    void (*setCapture)(TextEditor* editor, int16_t on);
    // Starts (milliseconds > 0) or stops (0) the host's timer, which calls
    // the editor's timer tick. Empty: nothing.
    void (*setTimer)(TextEditor* editor, int32_t milliseconds);
    // The text no longer fits and the editor grows automatically to `box`.
    // Empty: the box stays as it is.
    void (*resizeBox)(TextEditor* editor, Rect* box);
    // Takes the step list (a DynArray of UndoStep allocated with allocMem)
    // on success and owns it from then on; 0 refuses (the editor keeps it).
    // Empty: 0.
    int16_t (*pushUndo)(TextEditor* editor, DynArray* steps, int32_t totalSize, StringId label, int16_t insideChange);
    // The step list of the host's newest undo entry; a host whose undo list
    // is shared by several editors answers null when that entry is not this
    // editor's, or a typed character would merge into another text's entry.
    // Empty: null, so nothing merges.
    DynArray* (*lastUndo)(TextEditor* editor, int32_t zero);
    // The newest undo entry was extended in place. Empty: nothing.
    void (*undoMerged)(TextEditor* editor, int32_t one);
    // Lines below an edit move by dy; the host moves the pixels. Empty: the
    // moved lines are repainted instead.
    void (*scrollRegion)(TextEditor* editor, Rect* region, int32_t zero, int32_t dy);
    // Before the editor draws on its own while active. Empty: nothing to
    // prepare.
    void (*beginDrawing)(TextEditor* editor);
    // The text (kNotifyText) or the selection (kNotifySelection) changed, or
    // a font was missing while reading RTF (kNotifyMissingFont, the name).
    // Empty: 0.
    int32_t (*notify)(TextEditor* editor, int32_t what, void* argument);
};

// notify codes.
inline constexpr int32_t kNotifyText = 1;
inline constexpr int32_t kNotifyMissingFont = 2;
inline constexpr int32_t kNotifySelection = 3;

// flags bits.
inline constexpr int32_t kEditorWrap = 0x02;
inline constexpr int32_t kEditorWordWrap = 0x04;
inline constexpr int32_t kEditorAutoIndent = 0x08;
inline constexpr int32_t kEditorNoClip = 0x20;
inline constexpr int32_t kEditorBoxIsText = 0x40;
inline constexpr int32_t kEditorAutoGrow = 0x80;
inline constexpr int32_t kEditorGrowKeepLeft = 0x100;
inline constexpr int32_t kEditorReadOnly = 0x200;
inline constexpr int32_t kEditorCreated = 0x400;

// state bits.
inline constexpr uint8_t kStateOvertype = 0x01;
inline constexpr uint8_t kStateOutgrown = 0x02;
inline constexpr uint8_t kStateUpdates = 0x04;
inline constexpr uint8_t kStateCaretDrawn = 0x08;
inline constexpr uint8_t kStateChanged = 0x10;
inline constexpr uint8_t kStateSelectionPending = 0x20;
inline constexpr uint8_t kStateTextPending = 0x40;
inline constexpr uint8_t kStateUndoOn = 0x80;

// changeState bits.
inline constexpr uint8_t kChangeOpen = 0x01;
inline constexpr uint8_t kChangeReplay = 0x02;

inline constexpr int32_t kEditorNoMemory = -10000;

// The state of one rich text. The record and its context belong to the host;
// the editor owns the text buffer, the input state and the four arrays and
// frees them in freeTextEditor. Step lists handed to the host through
// pushUndo belong to the host.
struct TextEditor {
    void* host;
    EditorInput* input;          // null while inactive
    int32_t error;               // kEditorNoMemory after a failed allocation; never reset
    const EditorHost* callbacks; // null: every default (setEditorHost)
    Rect textRect;               // drawing units; y grows downwards
    Rect frameRect;
    int16_t keepVisibleX;
    int16_t keepVisibleY;
    int16_t marginX;
    int16_t marginY;
    int32_t originX; // text point shown at textRect's corner
    int32_t originY;
    int32_t wrapWidth;
    Vgc* vgc;
    TextFormat baseFormat;
    TextFormat typingFormat;
    int16_t tabWidth; // page units
    int16_t tabWidthLetters;
    int32_t flags;
    TextPos anchor;
    TextPos cursor;
    int32_t cursorX;
    FillAttr backgroundInactive;
    FillAttr backgroundActive;
    char* text; // no closing zero
    int32_t length;
    int32_t capacity;
    int32_t growStep;
    int32_t cursorOffset;
    int32_t cursorLine;
    DynArray lines;     // EditorLine
    DynArray formats;   // FormatEntry
    DynArray runs;      // TextRun
    DynArray undoSteps; // UndoStep of the change in progress
    int32_t caretCount;
    uint8_t state;
    uint8_t changeState;
};

// Sets up the editor on the context and box (drawing units): base format in
// the default font at 12 pt, no text, one empty line. 1 when the layout
// succeeded, else 0.
int16_t initTextEditor(TextEditor* editor, Vgc* vgc, const Rect* box);
// Frees pending undo steps, the arrays, the text and the input state; the
// record itself stays.
void freeTextEditor(TextEditor* editor);
// `editor` is a byte copy of `source` (possibly the same record) and still
// shares its storage: gives it own copies of text, lines, formats and runs
// and an empty step list. 1, or 0 with nothing of the copy left allocated.
int16_t copyTextEditor(TextEditor* editor, const TextEditor* source);
int32_t getEditorMemorySize(const TextEditor* editor);
void getEditorExtent(const TextEditor* editor, int32_t* width, int32_t* height);
int16_t editorTextFits(const TextEditor* editor);
void getEditorSelection(const TextEditor* editor, TextPos* anchor, TextPos* cursor);
// The format of the character at the offset (clamped into the text); the
// base format for an empty text.
void getFormatAt(const TextEditor* editor, int32_t offset, TextFormat* out);
void setEditorUpdate(TextEditor* editor, int16_t on);
int16_t setEditorActive(TextEditor* editor, int16_t on);

// Installs the host's call-backs on the editor (kept, not copied; null: the
// default of every slot). initTextEditor starts with none.
void setEditorHost(TextEditor* editor, const EditorHost* host);

// Drawing units of a page measure (1/25400 inch) and of a font size
// (thousandths of a point) in the editor's context.
int32_t pageToDraw(const TextEditor* editor, int32_t measure);
int32_t sizeToDraw(const TextEditor* editor, int32_t size);
