// The common end of every table reader: the imported columns' titles get the
// file's name, the cursor moves behind them and they get their roles.
#pragma once
#include <cstdint>

struct TableDocument;

// A first column above this (or a negative last column) means that no column
// received a cell.
constexpr int32_t kNoImportedColumn = 0x7FFFFFCF;

// Called by a reader with the first and last table column that received a
// cell. With role option 0x1 the titles (line 0) of those columns are
// labelled with the file name (never for clipboard data); the cursor column
// becomes last + 1 (the number of used columns when nothing was imported);
// the anchor cell is selected; the imported columns up to the used end get
// their roles (assignImportedColumnRoles). 1, or 0 when labelling failed.
int16_t finishTableImport(TableDocument* doc, const char* path, int32_t firstColumn, int32_t lastColumn,
                          int16_t clipboard);

// Labels the titles (in `titleLine`) of columns firstColumn to endColumn - 1
// with the file name without directory and without its last extension:
// an empty title becomes the name, a line feed, the word "Column", a blank
// and the column number; a title that begins with the name (also when both
// are upper-cased) stays; any other title gets the name and a line feed in
// front. Nothing is done for an empty name or for clipboard data. Recorded
// for undo. 1, or 0 after reporting lack of memory.
int16_t labelImportedColumns(TableDocument* doc, const char* path, int32_t titleLine, int32_t firstColumn,
                             int32_t endColumn, int16_t clipboard);
