// The file filter of the graphics import dialog: which files each of its
// filters lists.
#pragma once
#include <cstdint>

// 1 when the file named `path` is listed under `filter` (0 every picture
// kind the import reads, 1 graph files and templates, 2 OS/2 metafiles,
// 3 Windows metafiles, 4 GEM, 5 BMP, 6 TIFF, 7 text, 8 RTF, 9 shapes); the
// parent directory's entry is always listed. Other filters list nothing.
int16_t acceptGraphicsImportFile(const char* path, int16_t filter);
