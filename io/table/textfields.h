// Fields of a line of delimited text: which characters separate, and the
// cutting of a line into fields with optional quoting.
#pragma once
#include <cstddef>
#include <cstdint>

struct ImportOptions;
struct TextLine;

// 1 when the character separates fields under the separator: with 0 (white
// space) tab, blank, the control characters 1 to 31 and ! # $ % & ( ) * ; < =
// >; with any other separator only that character.
bool isFieldSeparator(unsigned char c, int16_t separator);

// One field of a line: `length` characters from `text` (not terminated).
struct TextField {
    const char* text = nullptr;
    int32_t length = 0;
    bool quoted = false;     // held a quote character; the enclosing ones are dropped
    bool emptyFirst = false; // the empty field before a separator that starts the line
    bool stray = false;      // closed quotes that do not enclose the field (text beside them)
};

// The tokenizer's state for one line.
struct FieldCursor {
    const char* line = nullptr;
    size_t length = 0;
    size_t position = 0;
    bool started = false;
    bool separates[256] = {};
    int quote1 = -1, quote2 = -1; // active quote characters, -1 for none
    // Next occurrence of each quote character at or after `position`, so
    // that choosing the quote of a field never scans the rest of the line
    // again (a line of many fields stays linear).
    size_t nextQuote1 = 0, nextQuote2 = 0;
};

// Sets the cursor up for the options (separator table, quote characters).
void prepareFieldCursor(FieldCursor* cursor, const ImportOptions* options);
// The next field: of `line` from its start when it is given, else of the
// same line. With flag 0x1 one separator is stepped over (at the very start
// of a line that gives the empty first field), without it every one. false
// at the end of the line.
bool cutField(FieldCursor* cursor, const TextLine* line, const ImportOptions* options, TextField* out);
