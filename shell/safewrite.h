// Writing the program's own files (settings, style sets) so that a failed
// write never costs the old file.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct StreamFile;

// Writes `path` through `write` into a work file beside it, which replaces
// the file only when complete. A read-only file is refused with the
// read-only message; a work file that cannot be created shows
// `openFailed`, a failed write or replacement the not-saved message, each
// with the path. 1, or 0 with the old file as it was.
int16_t writeFileSafely(const char* path, int16_t (*write)(StreamFile*), StringId openFailed);
