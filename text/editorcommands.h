// The commands a user gives to a rich text through its context menu and the
// clipboard: cut, copy and paste as plain text, markup and RTF; text files in
// and out; the font, paragraph, colour and script commands; the special
// character table and the search form. Each command that changes the text is
// one undo step with its label. GUI thread.
#pragma once
#include <cstdint>

#include "views/colourdialog.h"
#include "text/searchdialog.h"
#include "text/texteditor.h"

struct QplWindow;
struct QplMouseEvent;

// Clipboard formats of the commands.
constexpr int32_t kCopyPlainText = 1;
constexpr int32_t kCopyMarkup = 2;
constexpr int32_t kCopyRtf = 4;
constexpr int32_t kCopyAll = 7;

// setSelectionScript kinds.
constexpr int16_t kScriptNormal = 0;
constexpr int16_t kScriptSubscript = 1;
constexpr int16_t kScriptSuperscript = 2;

// Puts the selection (all of the text when it is empty) on the clipboard in
// the formats. 1, or 0 when the plain text could not be written or put.
int16_t copyEditorToClipboard(TextEditor* editor, int32_t formats);
// Inserts the first of RTF, markup and plain text that the formats allow and
// the clipboard holds, replacing the selection; one undo step. The
// insertion's result, 0 when nothing suitable is there.
int16_t pasteIntoEditor(TextEditor* editor, int32_t formats);
// Whether the clipboard holds text in one of the formats that
// pasteIntoEditor takes: Paste on a text is enabled only then.
int16_t canPasteIntoEditor(int32_t formats);
// Copies, then deletes the selection; deletes nothing when the copy failed.
int16_t cutEditorSelection(TextEditor* editor, int32_t formats);
int16_t deleteSelectionAsChange(TextEditor* editor);
// Inserts a text file's characters (carriage returns dropped) in the format
// at the cursor, replacing the selection; one undo step. 1, or 0 after a
// message.
int16_t insertTextFile(TextEditor* editor, const char* path);
// Writes the text (the selection only when asked and not empty) as a plain
// file, CR LF after each paragraph. 1, or 0 after a message.
int16_t writeEditorTextFile(TextEditor* editor, const char* path, int16_t selectionOnly);
// Runs the character table and inserts the characters chosen. 1 when a
// character was inserted.
int16_t insertSpecialChar(TextEditor* editor, int16_t preferSymbolFont);
// The context menu at the pointer and its command. 0 when cancelled.
int16_t runEditorContextMenu(QplWindow* window, TextEditor* editor, const QplMouseEvent* event, int16_t editing);
// The selection's start and length; with extendToWord an empty selection
// inside a word first selects the word.
void getCommandRange(TextEditor* editor, int32_t* start, int32_t* length, int16_t extendToWord);
// The format dialogs on the command range. 1 when a change was applied.
int16_t editSelectionFont(ColourModelPair* model, TextEditor* editor);
int16_t editSelectionParagraph(TextEditor* editor);
int16_t editSelectionColour(ColourModelPair* model, TextEditor* editor);
int16_t setSelectionScript(TextEditor* editor, int16_t kind);

// The program's one search request, shared by every text's context menu.
SearchRequest* getSharedSearchRequest();
