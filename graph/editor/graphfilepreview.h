// The preview picture of graph files in the file dialogs: the image that a
// graph file keeps in its preview chunk, and its drawing.
#pragma once
#include <cstdint>

struct PixelImage;
struct Rect;
struct Vgc;

// Reads the first preview chunk of the graph file. 1 and a new image
// (freeImageData, then freeMem, by the caller), or 0 and null: without a
// preview chunk, or with a picture of no width or height, silently; a file
// that cannot be opened or is no graph file after a message with its path.
int16_t readGraphPreview(const char* path, PixelImage** image);
enum class PreviewRead { read, none, cannotOpen, notGraphFile };
// readGraphPreview without messages: what came of it.
PreviewRead readGraphPreviewQuietly(const char* path, PixelImage** image);
// The preview function of the graph file dialogs: a graph document or
// template with a preview shows its image at its own size on white, centred
// in the area when smaller, cut to it when larger; any other file a light
// grey area. Always 1.
int16_t drawGraphFilePreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height,
                             Rect* update);
