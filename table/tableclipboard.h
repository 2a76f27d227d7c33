// The table clipboard: copying, cutting, clearing and pasting blocks of
// cells through one program-wide clipboard table, which other programs
// read as CSV ("Csv") and tab text ("QPLPlainText") by delayed rendering and
// which pastes CSV and text from other programs through the table import.
#pragma once
#include <cstdint>

struct TableDocument;

// The private clipboard format of tables.
constexpr const char* kClipCsv = "Csv";
// A second table format that pasting lists and recognises but does not read.
constexpr const char* kClipCsq = "CSQ";

// Copies the selected block into the clipboard table (resized to it), takes
// the clipboard with clipboardRender as its renderer and offers "Csv" and
// "QPLPlainText". 1, or 0 when the clipboard could not be taken (the
// clipboard table keeps the copy, but pasting then reads the clipboard).
int16_t copyCells(TableDocument* doc);
// copyCells, then clearSelectedCells as one table edit ("Cut").
int16_t cutCells(TableDocument* doc);
// clearSelectedCells as one table edit ("Delete").
int16_t deleteCells(TableDocument* doc);
// Marks the table modified and empties every cell of the selected block
// (recorded for undo), then redraws. 1, or 0 when a change could not be
// recorded.
int16_t clearSelectedCells(TableDocument* doc);
// Pastes at the selection's first corner as one table edit ("Insert"): the
// clipboard table while the program owns the clipboard with it (whatever
// else the clipboard holds); otherwise "Csv" (national list separator,
// quotes) or else "QPLPlainText" (white space) through the table import.
// 1, or 0 when nothing could be pasted.
int16_t pasteCells(TableDocument* doc);
// Lets the user choose among "QPLPlainText", "Csv" and "CSQ" as the
// clipboard holds them; text and CSV are read from the clipboard as
// pasteCells reads them, "CSQ" does nothing. 1 when something was pasted.
int16_t pasteSpecial(TableDocument* doc);
// 1 when the clipboard holds "QPLPlainText", "Csv" or "CSQ".
int16_t canPaste();
// The renderer: the clipboard was emptied (another program's copy): the
// clipboard table is no longer on it; a format is wanted: both are put on
// the clipboard; the program is closing: with more than 500 used cells the
// user is asked whether to keep the block for other programs (the second
// button empties the clipboard table and gives the clipboard up), else the
// formats are rendered so that they outlive the program.
int32_t clipboardRender(int16_t reason, void* argument);

// 1 while the clipboard holds the clipboard table.
int16_t clipboardHoldsTable();
// The clipboard table (its line 0 and column 0 are the block's first).
const TableDocument* getClipboardTable();

// The table module's start: the clipboard table (no window, no automatic
// sizing, no undo, 0 x 0) and the "Csv" format. Its end frees the
// clipboard table, removes "Csv" and frees the text lists.
void startTableModule();
void endTableModule();
