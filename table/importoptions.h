// The settings of a table import and their text form, the option string
// ("Q7LINK SEP=; REP1000=. REPDEC=,"), which LINK() formulas, automation
// open requests and imports into a table window carry.
#pragma once
#include <cstdint>

struct TableDocument;

// Kinds of table import.
namespace ImportKind {
constexpr int16_t text = 0; // delimited or fixed-column text
constexpr int16_t dif = 1;
constexpr int16_t lotus = 2;
constexpr int16_t dbase = 3;
constexpr int16_t excel = 4;
constexpr int16_t kpts = 5;
} // namespace ImportKind

// Bits of ImportOptions::options that the option string sets; the import
// dialog sets further bits for the readers.
namespace importopt {
constexpr uint32_t everySeparator = 0x001; // clear: a run of separators counts as one
constexpr uint32_t everyNthLine = 0x002;   // read only every lineStep-th line
constexpr uint32_t blockMinMax = 0x004;    // with everyNthLine: each block's minimum and maximum instead
constexpr uint32_t detectTitles = 0x008;   // detect a title line and a label column
constexpr uint32_t progressBox = 0x010;    // a progress box for large files
constexpr uint32_t ownNumberChars = 0x020; // thousandsChar and decimalChar replace the national ones
constexpr uint32_t linkFormulas = 0x040;   // LINK() formulas into the imported columns
constexpr uint32_t quoted = 0x200;         // quoted fields (quote1, quote2)
constexpr uint32_t fromLinkString = 0x400; // the settings came from a Q7LINK string
} // namespace importopt

// Built by the caller of an import and passed by pointer; owns nothing
// (excelState belongs to the Excel import while it runs).
struct ImportOptions {
    int16_t kind = ImportKind::text;
    uint32_t options = 0;
    int16_t quote1 = 0;    // first quote character, 0 for none
    int16_t quote2 = 0;    // second quote character, 0 for none
    int16_t separator = 0; // 0 white space, 9 tab, 255 fixed columns, else the character
    int16_t lineStep = 10;
    int32_t skipLines = 0;
    int16_t thousandsChar = 0; // 0: the national one
    int16_t decimalChar = 0;   // 0: the national one
    void* excelState = nullptr;
};
constexpr int16_t kFixedColumnsSeparator = 255;

// The row of the import format table that reads files of a file type: 5 DIF,
// 6 Lotus worksheets, 2 CSV, 8 dBASE, 9 Excel, 0 text for everything else.
int16_t importFormatRow(int32_t fileType);

// Reads an option string for the file at `path` into options (set up from
// the defaults first). An empty "SEP=" value shows emptySeparator naming the
// string and falls back to white space. Never fails: text that does not
// match is skipped.
void parseImportOptions(const char* path, const char* optionString, ImportOptions* options);

// Parses the option string and imports `path` into the table at the
// selection (column 1); the result of the import. With `progress` a large
// file shows the import's progress box (a file the user opened into a
// window; hidden tables read without one).
int16_t importWithOptions(TableDocument* doc, const char* path, const char* optionString, int16_t progress = 0);

// The double quote character when the text begins with "DQ", else its first
// character.
char parseQuoteValue(const char* text);
