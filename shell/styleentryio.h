// The file form of the curve style entries, shared by the settings file and
// the style set files: a line entry in 18 bytes, a fill entry in 28, a marker
// in 6, every value little-endian. The readers take a flag for the older
// colour form of four packed bytes (red, green, blue, black share).
#pragma once
#include <cstdint>

#include "chart/model/stylesets.h"
#include "framework/files/streamfile.h"

// Each returns 1, or 0 at the first failed read or write (stream status set).
int16_t writeColourEntry(StreamFile* stream, const ColourRecord* colour);
int16_t readColourEntry(StreamFile* stream, ColourRecord* colour, int16_t packedColour);
int16_t writeLineStyleEntry(StreamFile* stream, const LineStyleEntry* entry);
// Bits of the packed word outside the four fields are zero after reading.
int16_t readLineStyleEntry(StreamFile* stream, LineStyleEntry* entry, int16_t packedColour);
int16_t writeFillStyleEntry(StreamFile* stream, const FillStyleEntry* entry);
// The entry is cleared first.
int16_t readFillStyleEntry(StreamFile* stream, FillStyleEntry* entry, int16_t packedColour);
int16_t writeMarkerEntry(StreamFile* stream, const MarkerEntry* entry);
int16_t readMarkerEntry(StreamFile* stream, MarkerEntry* entry);
