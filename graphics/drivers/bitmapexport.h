// The bitmap exports: a page rendered into a memory bitmap and handed to one
// of the bitmap file writers.
#pragma once
#include <cstdint>

#include "graphics/bitmapfile.h"
#include "graphics/drivers/filedevice.h"

struct ProgressBox;
struct StreamFile;

// How the page becomes pixels.
struct BitmapExportOptions {
    int16_t bitsPerPixel; // 1, 4, 8 or 24
    int16_t resolutionX;  // dots per inch
    int16_t resolutionY;
    int16_t noFileHeader; // writeBmp: leave out the file header
};

// The size in pixels of the page at a resolution, the width widened so that
// its rows fill whole 4-byte words (for 24 bits: a multiple of 4).
int32_t bitmapWidth(const VectorPage& page, const BitmapExportOptions& options);
int32_t bitmapHeight(const VectorPage& page, const BitmapExportOptions& options);

// Renders the page into a memory bitmap (kind 8), reads its bits (escape 5),
// runs `writer` on the caller's open stream and frees the bits (escape 6).
// The writer's result (kBitmapWritten, kBitmapFailed, kBitmapCancelled), or
// kBitmapFailed when the bitmap could not be made (reported). The caller
// closes the stream and decides what happens to the file.
int16_t renderBitmap(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapWriter writer,
                     const BitmapExportOptions& options, const VectorPage& page);

// Creates the file `path`, renders into it and closes it; a failed or
// cancelled write removes the file. The result of renderBitmap, or
// kBitmapFailed when the file could not be created or closed (reported).
int16_t exportBitmap(const char* path, BitmapWriter writer, const BitmapExportOptions& options, const VectorPage& page,
                     ProgressBox* box);
