// Image records in files: a PixelImage stored in graph files (version 101
// layout, little-endian) and read back, older records included.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"
#include "graphics/pixelimage.h"

// Reads one image record at the stream's position into `image`, or into a
// new record (allocMem) when it is null. The record, or null on failure:
// what was allocated here is released, lack of memory sets the stream's
// status to 1, and a record whose sizes do not fit together (an unknown
// depth, negative or overflowing sizes, a palette or data reaching past the
// file's end, rows narrower than the width) is refused with status 4.
PixelImage* readImage(StreamFile* stream, PixelImage* image);
// readImage for pictures from anywhere (previews of other people's files):
// a record that declares more than `maxPixels` pixels (width x height) is
// refused from its header alone, before its palette or data is read, with
// status kImageTooLarge.
PixelImage* readImageWithin(StreamFile* stream, PixelImage* image, int64_t maxPixels);
inline constexpr StreamStatus kImageTooLarge = 9;
// Writes the record in the version-101 layout; 1, or 0 when a write fails.
int16_t writeImage(StreamFile* stream, const PixelImage* image);
// Releases the palette and data that a record owns and clears them.
void freeImageData(PixelImage* image);
