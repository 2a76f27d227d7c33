// Owned strings in files as counted strings: int32 n (little-endian), the
// length with its terminator or 0 for a null string, then the n bytes.
#pragma once
#include <cstdint>

struct StreamFile;

// Writes the owned string as a counted string (only the 0 length for null).
// 1 when every write succeeded.
int16_t writeCountedString(StreamFile* stream, char* const* owned);
// Reads a counted string into a new block and stores it in *owned, without
// releasing what *owned held. n = 0 stores null and gives 1. 0 when the length
// cannot be read (*owned unchanged), when the length is negative or runs past
// the end of the file (null stored), when the block cannot be allocated (the
// out-of-memory box is shown, null stored) or when the bytes cannot be read
// (null stored). The string read is always terminated.
int16_t readCountedString(StreamFile* stream, char** owned);
