// The stream records of a CharStyle, kept by chart records and the
// configuration file: face name, code page, size, flags, colour, alignment,
// line spacing, in native little-endian order.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"
#include "text/charstyle.h"

// The full record. 1, or 0 at the first failed write.
int16_t writeCharStyle(StreamFile* stream, const CharStyle* style);
// The full record (withCodePage), or the record without the code page.
// 1, or 0 at the first failed read.
int16_t readCharStyle(StreamFile* stream, CharStyle* style, int16_t withCodePage);
// The older record with a three-byte colour (black share read as 0).
int16_t readCharStyleRgb(StreamFile* stream, CharStyle* style);
