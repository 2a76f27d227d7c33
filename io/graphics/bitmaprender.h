// The bitmap renderers of graph documents: the drawing in a memory bitmap
// of the chosen depth and resolution, handed to a bitmap file writer or put
// on the clipboard; the file entries of TIFF, PCX and the two BMPs, the
// clipboard bitmap and the small preview of graph files.
#pragma once
#include <cstdint>

#include "graphics/bitmapfile.h"

struct GraphDocument;
struct RecordList;
struct StreamFile;

// Drawing bounds of an empty list for bitmaps, micrometres.
constexpr int32_t kEmptyBitmapSide = 10000;
// The largest preview of a graph file, pixels.
constexpr int32_t kGraphPreviewWidth = 200;
constexpr int32_t kGraphPreviewHeight = 140;

// The size of the bitmap of a drawing: one pixel of margin on each side,
// the width widened so that rows fill whole 4-byte words.
struct BitmapLayout {
    int16_t bitsPerPixel;
    int16_t dotsPerInch;
    int32_t width; // pixels, widened
    int32_t height;
    int32_t bytesPerRow;
};
// Bits per pixel of a depth code: 0 -> 1, 1 -> 4, 2 -> 8, 3 -> 16, 4 -> 24,
// any other -> 1.
int16_t bitsOfDepthCode(int16_t depthCode);
// The layout of a drawing `width` x `height` micrometres at `resolution`
// dots per inch (rounded half away from zero).
BitmapLayout layoutBitmap(int32_t width, int32_t height, int16_t depthCode, double resolution);

// Renders the list's drawing: with a stream, `writer` writes it (its result,
// -1 after a cancel in the box); without, the bitmap goes onto the open
// clipboard as "QPLBitmap". `path` names the file in messages. `title` heads
// the progress box (the preview title with `previewTitle`); the clipboard
// flag shows no box. 1, 0 (reported) or -1.
int16_t renderBitmap(GraphDocument* document, RecordList* list, StreamFile* stream, const char* path,
                     BitmapWriter writer, const char* title, int16_t depthCode, double resolution, int16_t previewTitle,
                     int16_t clipboard);
// The file entries on a stream open for writing.
int16_t exportTiff(GraphDocument* document, StreamFile* stream, const char* path, int16_t depthCode, double resolution,
                   int16_t previewTitle);
int16_t exportPcx(GraphDocument* document, StreamFile* stream, const char* path, int16_t depthCode, double resolution);
int16_t exportOs2Bmp(GraphDocument* document, StreamFile* stream, const char* path, int16_t depthCode,
                     double resolution);
int16_t exportWindowsBmp(GraphDocument* document, StreamFile* stream, const char* path, int16_t depthCode,
                         double resolution);
// The clipboard bitmap at the depth and resolution of the clipboard
// settings: of the graph clipboard (`fromClipboard` 1) or the document.
int16_t renderClipboardBitmap(GraphDocument* document, int16_t depthCode, double resolution, int16_t fromClipboard);
// The drawing fitted into 200 x 140 pixels as the program's image file on
// the stream. 0 without writing for a drawing of no width or height.
int16_t renderGraphPreview(GraphDocument* document, StreamFile* stream, const char* path, int16_t depthCode);
