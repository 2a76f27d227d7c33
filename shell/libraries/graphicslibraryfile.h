// Reading and writing a graphics library's index file on disk, with the
// program's messages for the user.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "shell/libraries/graphicslibraryindex.h"

// The library of the index file `indexPath`. A name without extension, a
// wrong tag or a short body show the not-an-index message; a file that cannot
// be opened the cannot-open message, each with the path. None then.
std::optional<GraphicsLibrary> readGraphicsLibraryIndex(const std::string& indexPath);

// Writes the index of `library` through a work file (a failure keeps the old
// file) and enters it in the recent-file list; 1, or 0 after a message.
int16_t writeGraphicsLibraryIndex(const GraphicsLibrary& library);
