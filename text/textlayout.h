// Layout and drawing of a TextEditor: breaking lines, placing characters
// with indents, tabs and alignment, drawing text, selection and caret,
// scrolling, and converting between points and text positions.
#pragma once
#include <cstdint>
#include <vector>

#include "text/texteditor.h"

// The placement of one line's characters, drawing units.
struct LineShape {
    int32_t startX;                // x of the first character from the text's left edge
    int32_t count;                 // characters measured (up to the first newline)
    bool first;                    // the line starts a paragraph
    bool last;                     // the line ends a paragraph
    std::vector<int32_t> advances; // one per measured character, tabs and justification included
};

void setEditorRect(TextEditor* editor, const Rect* box);
// Rebuilds all lines; 1, or 0 with error kEditorNoMemory and the old lines kept.
int16_t layoutEditorText(TextEditor* editor);
// Relayout after characters [start, oldEnd) became [start, newEnd); redraws
// what changed when updates are on. 1, or 0 with the old lines kept.
int16_t relayoutEditorRange(TextEditor* editor, int32_t start, int32_t oldEnd, int32_t newEnd);
void paintEditorRect(TextEditor* editor, const Rect* area);
void repaintEditor(TextEditor* editor);
void showEditorCaret(TextEditor* editor, int16_t show);
void setEditorOrigin(TextEditor* editor, int32_t x, int32_t y);
void scrollEditor(TextEditor* editor, int32_t dy, int32_t dx);
void scrollCursorIntoView(TextEditor* editor);
int16_t hitTestEditor(TextEditor* editor, int32_t x, int32_t y, int32_t* line, int32_t* column);
void getLineAndColumn(const TextEditor* editor, const TextPos* pos, int32_t* line, int32_t* column);
void makeTextPos(const TextEditor* editor, int32_t line, int32_t column, TextPos* out);
int32_t getColumnX(TextEditor* editor, int32_t line, int32_t column, int32_t* width);
int32_t getColumnAtX(TextEditor* editor, int32_t line, int32_t x);
int32_t getLineTextLength(const TextEditor* editor, int32_t line);
int16_t isParagraphEnd(const TextEditor* editor, int32_t line);
int32_t findLineAtY(const TextEditor* editor, int32_t y);
int32_t getLineCount(const TextEditor* editor);
const EditorLine* getEditorLine(const TextEditor* editor, int32_t line);
int32_t getTextHeight(const TextEditor* editor);

// Places the characters of a line (its paragraph format decides indents,
// tabs and alignment).
void measureEditorLine(TextEditor* editor, int32_t line, LineShape* shape);
// Draws one line at the top y from the column on (drawing units).
void drawEditorLine(TextEditor* editor, int32_t line, int32_t top, int32_t column);
// Inverts the selection between two offsets inside the area.
void invertEditorRange(TextEditor* editor, int32_t from, int32_t to, const Rect* area);
// Places cursorLine and cursorX for cursorOffset.
void placeEditorCursor(TextEditor* editor, int16_t placeX);
// Reports the extent to the host (resizeBox, extentChanged).
void reportEditorExtent(TextEditor* editor);
// Gives the context the character attributes of a format.
void selectEditorFormat(TextEditor* editor, const TextFormat* format);
// maxAscender + maxDescender of the format's font, drawing units.
int32_t getFormatFontHeight(TextEditor* editor, const TextFormat* format);
// Calls the host's beginDrawing when the editor is active.
void beginEditorDrawing(TextEditor* editor);
// The paragraph format of a line (the base format for the empty last line).
const TextFormat* getParagraphFormatOfLine(const TextEditor* editor, int32_t line);
// Takes the caret off the screen before an edit, and puts it back after.
void removeEditorCaret(TextEditor* editor);
void restoreEditorCaret(TextEditor* editor);
// Flips the drawn caret (the blink of the timer tick).
void blinkEditorCaret(TextEditor* editor);
