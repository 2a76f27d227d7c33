// The names in the head of a Type 1 font file, which list the installed
// Type 1 fonts (loadType1Fonts of fontman.h).
#pragma once
#include <cstdint>

#include "graphics/fontman.h"

// The full and PostScript names of a Type 1 font from the first `n` bytes of
// its file (its "/FullName (...)" and "/FontName /..."; the full name stands
// for a missing PostScript name), each ending at a control character (the
// PostScript name at a space too) and cut to 31 characters; false when the
// bytes name no font.
bool readType1Names(const char* head, int32_t n, Type1Font* out);
// The same from the head (up to 4096 bytes) of the file; false when it
// cannot be read or names no font. `path` is not taken.
bool readType1FontHead(const char* path, Type1Font* out);
