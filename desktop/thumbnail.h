// Thumbnails of graph files for the desktop's file managers: the preview
// picture a graph file keeps, scaled to fit a square of the asked size (never
// enlarged) and written as PNG.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpi/bitmap.h"

// The preview of the graph file as a 24-bit bitmap; false when the file
// cannot be read, is no graph file or has no usable preview.
bool readPreviewBitmap(const char* path, gpi::Bitmap& out);
// The bitmap resampled to width x height with a Lanczos filter of three
// lobes, widened by the reduction (the filter a thumbnail is commonly made
// with, in the same steps: first along the axis reduced less).
gpi::Bitmap resampleBitmap(const gpi::Bitmap& source, int32_t width, int32_t height);
// The size that fits width x height into a square of `size`, proportions
// kept, never larger than the picture.
void fitThumbnailSize(int32_t width, int32_t height, int32_t size, int32_t* outWidth, int32_t* outHeight);
// Writes the thumbnail of the graph file to `out` (a PNG). 0, or 1 when the
// file has no preview or cannot be read (nothing written), 2 when the PNG
// cannot be written.
int16_t writeThumbnail(const char* graphFile, int32_t size, const char* out);
