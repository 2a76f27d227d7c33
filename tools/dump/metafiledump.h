// The dump of an OS/2 metafile as the graphics import reads it: its
// structured fields, the picture scale and tables they set, the graphics
// segments, and every order with the attribute state it leaves.
#pragma once
#include <string>

// Appends the dump of the file at `path` to `out`. 0 when the import read
// the file (to its end or keeping what it read), 1 for a file it refused, 2
// when the file cannot be opened.
int dumpOs2Metafile(const std::string& path, std::string& out);
