// File types: the table that tells by its extension what a file is.
#pragma once
#include <cstdint>

// A file's kind by extension; 0 when the extension is not in the table.
using FileType = int32_t;

constexpr int kFileTypeRows = 50;

// The code of the first row whose extension equals the path's extension,
// compared without regard to case; 0 when there is none.
FileType getFileType(const char* path);
// 1 and the main (first) extension of the code, upper case, without the dot;
// 0 when no row has it. out holds at least 4 bytes.
int16_t getFileTypeExt(FileType code, char* out);
// 1 and the extension of the row; 0 when the row is outside 0-49.
int16_t getFileTypeExtAt(int16_t row, char* out);
