// Changing a TextEditor: selection and caret movement, inserting, typing
// and deleting characters, applying formats, and the key, mouse and timer
// input that drives them.
#pragma once
#include <cstdint>

#include "text/texteditor.h"

struct QplKeyEvent;
struct RunList;
struct QplMouseEvent;

// applyEditorFormat change bits (the low byte masks charFlags).
inline constexpr int32_t kChangeFont = 0x100;
inline constexpr int32_t kChangeSize = 0x200;
inline constexpr int32_t kChangeColour = 0x400;
inline constexpr int32_t kChangeAlignment = 0x800;
inline constexpr int32_t kChangeLineSpacing = 0x1000;
inline constexpr int32_t kChangeSpaceBefore = 0x2000;
inline constexpr int32_t kChangeSpaceAfter = 0x4000;
inline constexpr int32_t kChangeLeftIndent = 0x8000;
inline constexpr int32_t kChangeRightIndent = 0x10000;
inline constexpr int32_t kChangeFirstIndent = 0x20000;
inline constexpr int32_t kChangeTabs = 0x40000;

// Key event shift bits.
inline constexpr int16_t kKeyShift = 3;
inline constexpr int16_t kKeyCtrl = 4;
inline constexpr int16_t kKeyAlt = 8;

int16_t setEditorSelection(TextEditor* editor, const TextPos* anchor, const TextPos* cursor, int16_t placeX,
                           int16_t scroll);
void setEditorCaret(TextEditor* editor, int32_t offset, int16_t placeX, int16_t scroll);
void clearEditorSelection(TextEditor* editor);
void moveCaretToLineColumn(TextEditor* editor, int32_t line, int32_t column, int16_t placeX, int16_t extend);
void moveEditorCaret(TextEditor* editor, int32_t lines, int32_t characters, int16_t extend);

// Replaces the selection by n characters in the format (null: the format at
// the cursor), one undoable insertion (typed when mergeable). 1 or 0.
int16_t insertEditorText(TextEditor* editor, const char* characters, int32_t n, int16_t mergeable,
                         const TextFormat* format);
int16_t insertEditorChars(TextEditor* editor, const char* characters, int32_t n, const TextFormat* format);
// Replaces the selection by the characters of the list in their formats as
// one insertion: the touched paragraphs are laid out once and one undo step
// is recorded, however many runs the list has. An empty list changes
// nothing. 1, or 0 when memory ran out (nothing inserted; the selection may
// already be gone).
int16_t insertEditorRuns(TextEditor* editor, const RunList& list);
int16_t deleteEditorText(TextEditor* editor, int32_t from, int32_t to);
int16_t deleteEditorSelection(TextEditor* editor);
int16_t applyEditorFormat(TextEditor* editor, const TextFormat* changes, int16_t bold, int16_t italic,
                          int32_t changeBits, int16_t wholeParagraphs, int16_t redraw);
int16_t noteFontChange(TextEditor* editor, const TextFormat* changes);
// Merges the fields selected by the change bits; true when the format changed.
bool mergeTextFormat(TextFormat* format, const TextFormat* changes, int16_t bold, int16_t italic, int32_t changeBits);
void typeEditorChar(TextEditor* editor, char character);
void selectWordOrBracket(TextEditor* editor, int32_t line, int32_t column);

// Input with the fields of the window library's key and mouse records:
// a key (kind 1 character, 2 named key; shift kKeyShift | kKeyCtrl |
// kKeyAlt); button 1 events and moves at a pointer point in device units of
// the context (y downwards).
int16_t handleEditorKey(TextEditor* editor, int16_t code, int16_t kind, int16_t shift);
int16_t handleEditorMouseButton(TextEditor* editor, int16_t button, int16_t down, int16_t clicks, int32_t x, int32_t y,
                                int16_t shift);
int16_t handleEditorMouseMove(TextEditor* editor, int32_t x, int32_t y);
void editorTimerTick(TextEditor* editor);
// The same for the window library's key and mouse records (messages 4, 3, 13).
int16_t editorKeyEvent(TextEditor* editor, const QplKeyEvent* event);
int16_t editorMouseButton(TextEditor* editor, const QplMouseEvent* event);
int16_t editorMouseMove(TextEditor* editor, const QplMouseEvent* event);
