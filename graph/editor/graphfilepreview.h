// The preview picture of graph files in the file dialogs: the image that a
// graph file keeps in its preview chunk, and its drawing.
#pragma once
#include <cstdint>

struct PixelImage;
struct Rect;
struct Vgc;

// The most pixels a preview may declare (width x height), checked before
// any of its data is read: a preview the program writes has about
// 200 x 140, and a file from elsewhere whose preview claims millions of
// pixels in a few bytes of run-length data is shown without it.
inline constexpr int64_t kMaxPreviewPixels = int64_t{1} << 22;

// Reads the first preview chunk of the graph file. 1 and a new image
// (freeImageData, then freeMem, by the caller), or 0 and null: without a
// preview chunk, with a picture of no width or height, or of more than
// kMaxPreviewPixels, silently; a file that cannot be opened (a FIFO or
// device among them, refused at once) or is no graph file after a message
// with its path.
// The image comes in the program's order of rows (bottom row first) with
// raw rows (encoding 0).
int16_t readGraphPreview(const char* path, PixelImage** image);
enum class PreviewRead { read, none, tooLarge, cannotOpen, notGraphFile };
// readGraphPreview without messages: what came of it.
PreviewRead readGraphPreviewQuietly(const char* path, PixelImage** image);
// The preview's image record as the file stores it: rows from the
// picture's top down, raw or run-length (readers that walk the rows
// themselves keep memory small). Otherwise as readGraphPreviewQuietly.
PreviewRead readGraphPreviewRecord(const char* path, PixelImage** image);
// The preview function of the graph file dialogs: a graph document or
// template with a preview shows its image at its own size on white, centred
// in the area when smaller, cut to it when larger; any other file a light
// grey area. Always 1.
int16_t drawGraphFilePreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height,
                             Rect* update);
