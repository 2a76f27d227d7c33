// A small reader of delimited text into a table, standing in for the table
// import until that fills the import slot of the window operations: it is
// what the slot does while it is empty.
#pragma once
#include <cstdint>

struct TableDocument;
struct ImportOptions;

// Reads the text file into the table from the selection's first corner on,
// one line of text a table line: fields separated by the options' separator
// (0 white space, a run counting as one; 9 tab; else the character, each
// one ending a field with everySeparator, a run counting as one without),
// with quoted fields when the options say so (a doubled quote is one quote;
// separators and line breaks inside quotes belong to the field). Each field
// is stored as a cell edit (recorded for undo); with ownEditGroup inside one
// table edit. Only text imports are read. 1, or 0 when the file cannot be
// read (message) or a cell cannot be stored.
int16_t readTextIntoTable(TableDocument* doc, const char* path, const ImportOptions* options, int16_t redraw,
                          int16_t ownEditGroup);
