// Writing a table as text: CSV with the national list separator and
// decimal character, or plain text with tabs. Used by the clipboard's
// rendering and by the table export.
#pragma once
#include <cstdint>
#include <vector>

struct TableDocument;
struct StreamFile;

struct TableTextOptions {
    int16_t csv = 1;          // CSV, else plain text with tabs
    char separator = ',';     // the CSV field separator
    char decimalChar = '.';   // replaces the decimal point of numbers
    int16_t lineFeedOnly = 0; // lines end with LF alone, else CR LF
    char quote = '"';         // CSV: the quote character, doubled inside a field
    int16_t utf8 = 0;         // the text in UTF-8 (files), else in code page 850 as held
    // The lines and columns written, in this order; null: 0 to the last
    // used one.
    const std::vector<int32_t>* lines = nullptr;
    const std::vector<int32_t>* columns = nullptr;
    // Called after each line written with the lines done and their number;
    // 0 stops the writing (a cancel), which then fails. Null: never stops.
    int16_t (*progress)(void* context, int32_t done, int32_t total) = nullptr;
    void* progressContext = nullptr;
};

// CSV or plain-text options with the national list separator and decimal
// character.
TableTextOptions nationalTableTextOptions(int16_t csv);

// Writes the lines and columns of the options (lines 0 to the last used one
// and columns 0 to the last used one unless they name others): markup
// becomes plain text, the decimal point of a cell that is a number
// becomes the decimal character; in CSV a field holding the quote character,
// a line break or the separator is quoted with its quotes doubled; in plain
// text the fields are separated by tabs and line breaks inside a field
// become blanks. Each line ends with CR LF (LF alone with lineFeedOnly),
// and is written in UTF-8 with utf8 (no byte order mark). 1,
// or 0 when a write failed.
int16_t writeTableTextStream(const TableDocument* doc, StreamFile* stream, const TableTextOptions& options);
// The same into a new file at path; on failure the file is deleted after
// the message. 1/0.
int16_t writeTableText(const TableDocument* doc, const char* path, const TableTextOptions& options);
