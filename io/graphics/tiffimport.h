// TIFF files made into bitmap elements: the first image of a file, bilevel,
// 4- and 8-bit grey or palette, 24-bit RGB or RGB with alpha (composited on
// white), stored in strips, uncompressed or compressed with CCITT modified
// Huffman, CCITT T.4 one-dimensional (Group 3 fax), LZW or PackBits, in
// either byte order.
#pragma once
#include <cstdint>

struct GraphDocument;
struct PixelImage;
struct ProgressBox;
struct StreamFile;

// The most pixel bytes one picture may take (2^30): a directory that claims
// more is refused before anything is allocated.
inline constexpr int64_t kMaxTiffPixelBytes = int64_t{1} << 30;

// Reads the first image of the TIFF file at the stream's position into
// `*image` (a new picture owning its colour table and pixel data, rows from
// the bottom as every bitmap of the program; freeImageData and freeMem
// release it), updating `progress` (may be null) once per strip. 1 read,
// `*image` null for a file that holds no image; 0 a strip that could not be
// decoded (after its message where it has one); -1 a read or seek failure
// (for the caller to report); -2 a picture refused (after its message), lack
// of memory (after the message) or a cancel in the progress box.
int16_t readTiffFile(StreamFile* stream, ProgressBox* progress, PixelImage** image,
                     int64_t maxPixelBytes = kMaxTiffPixelBytes);

// Imports the TIFF file at the stream's position as one bitmap element at
// (0, 0) in the document's current element list, sized by its resolution.
// `path` may be null; flags bit 2 (value 4), or no path, shows no progress
// box. The results of readTiffFile; 1 also for a file without an image
// (no element).
int16_t importTiffFile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
