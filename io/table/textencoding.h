// The character encoding of an imported text file. The program holds its
// texts in code page 850; text files from other programs on this system are
// UTF-8. A file is read as UTF-8 when it begins with a byte order mark, or
// when it holds multi-byte sequences and every byte of 0x80 or more belongs
// to a valid one; any other file is read byte for byte as code page 850.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct TextEncoding {
    bool utf8 = false;
    int32_t markBytes = 0; // the byte order mark to pass over (3 or 0)
};

// Reads the open file from its current position to its end and goes back
// to that position. Stops at the first byte that UTF-8 cannot hold there,
// so that a single-byte file is seldom read to its end; a file that is
// UTF-8 is read once whole.
TextEncoding detectTextEncoding(std::FILE* file);
// Whether the open file begins a byte order mark at its current position,
// to which it goes back: the one part of detectTextEncoding that a reader
// needs before its first line. Without a mark, a file whose first bytes of
// 0x80 or more come late may be checked when they come (a plain ASCII file
// reads the same either way).
bool startsWithByteOrderMark(std::FILE* file);

// UTF-8 text in code page 850, in place: `*length` bytes at `text` become
// as many or fewer. A character that code page 850 lacks, and each byte of
// a malformed sequence, becomes '?' and sets `*replaced`; the Greek small
// mu becomes the micro sign, the same letter in code page 850.
void decodeUtf8Text(char* text, int32_t* length, std::string* scratch, bool* replaced);
// The same on a string.
void decodeUtf8Text(std::string* text, std::string* scratch, bool* replaced);
