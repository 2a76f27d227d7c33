// BMP files made into bitmap elements: the Windows and OS/2 layouts,
// uncompressed, run-length encoded (RLE8, RLE4, RLE24) or of 16 and 32 bits
// by colour masks (BI_BITFIELDS), with every header size up to the version 5
// one of 124 bytes. The header and
// pixel-row readers also serve the bitmaps inside Windows metafiles.
#pragma once
#include <cstdint>

#include "framework/files/bitmapfileheader.h"

struct GraphDocument;
struct PixelImage;
struct ProgressBox;
struct StreamFile;

namespace bitmaperror {
constexpr int16_t none = 0;
constexpr int16_t memory = 1;      // lack of memory
constexpr int16_t read = 2;        // a read or format error
constexpr int16_t unsupported = 3; // content the reader does not take, already reported
constexpr int16_t cancelled = 4;   // the user cancelled in the progress box
} // namespace bitmaperror

// The most pixel bytes one picture may take (2^30): a header that claims more
// is refused before anything is allocated.
inline constexpr int64_t kMaxBitmapPixelBytes = int64_t{1} << 30;

// The state of one read.
struct BitmapReader {
    StreamFile* stream = nullptr;
    ProgressBox* progress = nullptr; // may be null
    int32_t palette[256] = {};       // blue, green, red, 0 per entry (as loadLe32 reads it)
    BitmapInfoHeader info{};
    int32_t start = 0;                            // stream position of the file header
    int16_t error = bitmaperror::none;            // bitmaperror
    int64_t maxPixelBytes = kMaxBitmapPixelBytes; // a test or fuzz target may lower it
};

// Reads an information header whose size word (`size`) has been read, then
// its palette (2^bits entries for 8 bits or fewer). 1; 0 without error state
// for a size no layout has; 0 with bitmaperror::read when the file ends.
int16_t readBitmapInfoHeader(BitmapReader* reader, int32_t size);
// Fills `image` (version, depth, resolution, size, stride; no palette, no
// data) from the reader's header: depths 1, 4, 8 and 24 as they are, 16
// and 32 converted to 24 bits by their colour masks (5-5-5 and 8-8-8 unless
// BI_BITFIELDS gives others). 1; 0 with bitmaperror::unsupported
// (reported) for another depth, a compression that does not match it or a
// size beyond the reader's limit, or with bitmaperror::read for a width or
// height that is not positive.
int16_t describeBitmap(BitmapReader* reader, PixelImage* image);
// Reads the pixel rows at the stream's position into `bits` (the image's
// height × bytesPerRow bytes, zeroed by the caller), bottom row first as
// every bitmap of the program holds them, by the header's compression. 1, or 0 with the error state set: an
// uncompressed file that ends early (bitmaperror::read); a run-length line or run that leaves its row or the picture,
// or a compression the reader does not take (bitmaperror::unsupported, reported).
int16_t readBitmapBits(BitmapReader* reader, uint8_t* bits, PixelImage* image);
// Reads the whole file from the stream's position: the new picture (owning
// its palette and data; freeImageData and freeMem release it), or null with
// the error state set (bitmaperror::none: not a bitmap file).
PixelImage* readBitmap(BitmapReader* reader);
// The same from the pixel rows on, for a picture whose information header
// (and palette) the reader has read and whose rows follow at the stream's
// position, as inside a metafile.
PixelImage* readBitmapPicture(BitmapReader* reader);

// Imports the BMP file at the stream's position as one bitmap element at
// (0, 0) in the document's current element list, sized by its resolution.
// `path` may be null; flags bit 2 (value 4), or no path, shows no progress
// box. 1 read; 0 not a bitmap file; -1 read or format error (for the caller
// to report); -2 lack of memory or content the reader does not take
// (reported), or cancelled.
int16_t importBitmapFile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
