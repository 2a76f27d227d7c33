// List files (type QLI): the paths of a file list, as a 32-bit count (above
// 0) and then one counted string per path, little-endian, without header.
#pragma once
#include <cstdint>

struct DynArray;

// Writes the paths of `list` (a DynArray of owned char*) in their order to
// `path`, beside it first and in its place only after a complete write. 1, or
// 0 when the file could not be written (an old file there stays whole).
int16_t writeFileListFile(const char* path, const DynArray* list);
// Appends the paths of the list file at `path` to `list`, unsorted and
// unchecked. 1; 0 when the file cannot be opened, its count is 0 or less, or
// a path cannot be read or stored (the paths read before stay in the list).
int16_t readFileListFile(const char* path, DynArray* list);
