// Thumbnails of graph files for the desktop's file managers: the preview
// picture a graph file keeps, scaled to fit a square of the asked size (never
// enlarged) and written as PNG.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpi/bitmap.h"

// The thumbnail of the graph file's preview in `out`, fitted to a square of
// `size` (fitThumbnailSize). The preview is read one row at a time, run-length
// data unpacked as it goes and averaged over whole cells down to at most
// twice the thumbnail's size before the filter, so that memory stays near
// the thumbnail's size. 0; 1 when the file cannot be read (a FIFO or device
// refused at once), is no graph file or has no usable preview; 3 when the
// preview declares more than kMaxPreviewPixels pixels (nothing of it read).
int16_t makeThumbnail(const char* graphFile, int32_t size, gpi::Bitmap& out);
// The bitmap resampled to width x height with a Lanczos filter of three
// lobes, widened by the reduction (the filter a thumbnail is commonly made
// with, in the same steps: first along the axis reduced less).
gpi::Bitmap resampleBitmap(const gpi::Bitmap& source, int32_t width, int32_t height);
// The size that fits width x height into a square of `size`, proportions
// kept, never larger than the picture.
void fitThumbnailSize(int32_t width, int32_t height, int32_t size, int32_t* outWidth, int32_t* outHeight);
// Writes the thumbnail of the graph file to `out` (a PNG) through a work file
// beside it; nothing goes to the settings directory. 0, or as makeThumbnail
// 1 or 3 (nothing written), 2 when the PNG cannot be written.
int16_t writeThumbnail(const char* graphFile, int32_t size, const char* out);
