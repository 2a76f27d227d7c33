// The table import's entry points: a foreign worksheet file read into a
// table at its cursor by the reader of its kind, as one undoable edit; a
// table document inserted at the cursor; the version test of Excel files;
// and the table window's operations with these in their slots.
#pragma once
#include <cstdint>

struct ImportOptions;
struct TableDocument;
struct TableWindowOps;

// Files larger than this cannot be imported with undo: the user is told
// (information 0x04D200A0), the import runs without recording and the
// window's undo list is emptied.
constexpr int32_t kUndoableImportSize = 100000;

// Reads `path` into the table by the options' kind (0 text, 1 DIF, 2 Lotus,
// 3 dBASE, 4 Excel, 5 KPTS; other values text). redraw repaints the window,
// edit brackets the import as one undoable edit, label finishes the imported
// columns (titles from the file name, cursor, roles); clipboard marks data
// pasted from the clipboard, which is never labelled. `sheetName` is the
// sheet of a workbook (may be null). A missing, unreadable or empty file is
// reported and leaves the table unchanged. 1 read, 0 failed.
int16_t importTableFile(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options,
                        int16_t redraw, int16_t edit, int16_t label, int16_t clipboard);

// Inserts the table document at `path` at the cursor (a cursor line or
// column below 2 counts as 0), after the role options question; cancelling
// it answers 1 with nothing inserted. The source is read through a hidden
// table window. 1 inserted, 0 failed (the table as it was).
int16_t insertTableFile(TableDocument* doc, const char* path, int16_t redraw, int16_t edit);

// The Excel version of a file: 4 (BIFF3 and BIFF4 sheets: the first BOF word
// 0x0209 or 0x0409; BIFF2 sheets: the file begins with 0x0009), 8 (BIFF5
// and later: 0x0809, and every compound document), -1 without a BOF word; 0
// after reporting that the file cannot be opened.
int16_t sniffExcelVersion(TableDocument* doc, const char* path);

// The table window's operations (tableWindowServices) with the import and
// the insertion of table files in their slots; the program installs these.
const TableWindowOps* tableImportServices();
