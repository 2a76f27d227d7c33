// Lines of a text file for the text import: a buffered source over an open
// stream and the reading of one line, with line ends inside quotes kept.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"

struct ImportOptions;

// Longest line the import reads; a longer one ends the reading with a
// message, so that a file without line ends cannot take all memory.
constexpr int32_t kMaxTextLineBytes = 16 * 1024 * 1024;

// Reads an open stream in blocks. Lives beside the stream, which stays
// owned by its opener.
struct TextSource {
    StreamFile* stream = nullptr;
    std::vector<char> block;
    size_t at = 0;       // next character in block
    size_t filled = 0;   // characters in block
    int64_t blockAt = 0; // file position of block[0]
    bool ended = false;  // the stream gave its last block
    bool utf8 = false;   // the lines are UTF-8, stored in code page 850
    // Whether the lines are UTF-8 is decided by the first line that holds a
    // character of 128 or more (detectTextEncoding of the file from
    // encodingFrom): the lines before it read alike either way.
    bool encodingPending = false;
    int64_t encodingFrom = 0;
    bool replaced = false; // a UTF-8 character had no place in code page 850
    std::string decoded;   // scratch of the conversion
    // The characters a line's scan stops at (line ends, the quote character
    // and the marked ones of TextLine::marked), for the options of stopsKey.
    uint8_t stops[256] = {};
    int64_t stopsKey = -1;
    // The stops below 128 (those from 128 on are all stops).
    unsigned char stopChars[8] = {};
    int32_t stopCharCount = 0;
};

// How the last line ended.
enum class TextLineEnd : int16_t {
    normal,        // at a line end or the end of the file
    tooLong,       // cut at kMaxTextLineBytes (reading should stop)
    unclosedQuote, // the file ended inside a quoted field
};

// The line buffer: text holds `length` characters and a NUL behind them.
struct TextLine {
    std::vector<char> text;
    int32_t length = 0;
    TextLineEnd end = TextLineEnd::normal;
    // The line as read held a '/', a quote character of the options (with
    // quoting on) or a character of 128 or more. Without them a line holds
    // no line feed either: its fields are their cells' texts as they stand.
    bool marked = false;
};

// Starts reading the stream at its current position.
void openTextSource(TextSource* source, StreamFile* stream);
// The file position of the next character.
int64_t textSourcePosition(const TextSource* source);
// Moves to a file position; 0 when the stream cannot seek there.
int16_t seekTextSource(TextSource* source, int64_t position);

// Reads one line: line end characters (10, 13, 30) before it are passed
// over, and blanks too with skipLeadingBlanks. A line feed followed by a
// carriage return as the first two characters read gives an empty line.
// With quoting on and only one quote character set, line ends inside an odd
// number of quote characters belong to the line. CR LF inside the line
// becomes one line feed. The line of a UTF-8 source is stored in code page
// 850 (io/table/textencoding.h). Without store the characters are only
// passed over.
// false at the end of the file (nothing read).
bool readTextLine(TextSource* source, const ImportOptions* options, TextLine* line, bool skipLeadingBlanks, bool store);
