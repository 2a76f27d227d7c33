// Reading and drawing the preview of graph files.
#include "graph/editor/graphfilepreview.h"

#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/chunkfile.h"
#include "framework/files/filetype.h"
#include "framework/files/regularstream.h"
#include "framework/files/streamfile.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Tag of the one chunk this code reads; acceptPreviewChunk and the check after nextChunk both test
// for it.
constexpr int16_t kPreviewChunk = 1;
// The file types that keep a preview: documents, templates and their two
// later kinds.
constexpr FileType kPreviewTypes[] = {1, 2, 40, 41};
constexpr ColourRecord kPreviewBackground{255, 255, 255, 0};
constexpr ColourRecord kNoPreview{222, 222, 222, 33};

// The tag filter that readGraphPreviewRecord puts into its ChunkFile: 1 takes a chunk, 0 refuses
// it.
int16_t acceptPreviewChunk(int16_t tag) { return tag == kPreviewChunk ? 1 : 0; }

bool keepsPreview(FileType type) {
    for (FileType t : kPreviewTypes)
        if (t == type) return true;
    return false;
}

// Takes a size and turns it into the corners that drawBox wants. The draw mode is put back
// afterwards, but the fill attribute set here stays in the context.
void fillBox(Vgc* vgc, const ColourRecord& colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    const int16_t oldMode = vgc->drawMode;
    vgc->drawMode = 1;
    drawBox(vgc, CornerBox{x, y, x + w, y + h});
    vgc->drawMode = oldMode;
}

// The pixel data goes first, because the record that points to it is freed next. Null is accepted.
void releaseImage(PixelImage* image) {
    if (!image) return;
    freeImageData(image);
    freeMem(image);
}

// The preview record holds its rows from the picture's top down; the
// program's bitmaps run from the bottom up. The rows unpacked and put in
// the program's order; false (the record as it was) when the record is not
// usable or memory is short.
bool turnToProgramRows(PixelImage* image) {
    // This test has to come first: the unpacking and the row swap below rely on the record's
    // height, row length and data.
    if (!isImageUsable(*image)) return false;
    if (image->encoding == 1) {
        PixelImage raw{};
        // Unpacking goes into a separate record, so a failure leaves the caller's image untouched.
        if (!unpackImage(&raw, image)) return false;
        // The packed data is given up only once the raw rows exist. The image then owns raw.data,
        // so raw must not be freed as well.
        freeMem(image->data);
        image->data = raw.data;
        image->dataBytes = raw.dataBytes;
        image->encoding = 0;
    }
    // The row length comes from the record itself and is not taken over from raw, so it has to be
    // the length of an unpacked row.
    const size_t stride = static_cast<size_t>(image->bytesPerRow);
    std::vector<uint8_t> swap(stride);
    // Swaps rows in pairs from both ends towards the middle. With height 5 it swaps 0 with 4 and 1
    // with 3, and row 2 stays; height 1 swaps nothing.
    for (int32_t top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image->data + top * stride;
        uint8_t* b = image->data + bottom * stride;
        std::memcpy(swap.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, swap.data(), stride);
    }
    return true;
}

} // namespace

int16_t readGraphPreview(const char* path, PixelImage** image) {
    const PreviewRead result = readGraphPreviewQuietly(path, image);
    if (result == PreviewRead::cannotOpen) showMessage(ids::graph::fileCannotOpen, 1, path);
    if (result == PreviewRead::notGraphFile) showMessage(ids::grapheditor::notGraphFile, 1, path);
    return result == PreviewRead::read ? 1 : 0;
}

PreviewRead readGraphPreviewQuietly(const char* path, PixelImage** image) {
    const PreviewRead result = readGraphPreviewRecord(path, image);
    if (result != PreviewRead::read) return result;
    if (!turnToProgramRows(*image)) {
        // An image that cannot be turned is given up here, so callers get a non-null image only
        // together with PreviewRead::read.
        releaseImage(*image);
        *image = nullptr;
        return PreviewRead::none;
    }
    return result;
}

PreviewRead readGraphPreviewRecord(const char* path, PixelImage** image) {
    *image = nullptr;
    StreamFile stream{};
    if (!openRegularStream(&stream, path)) return PreviewRead::cannotOpen;
    ChunkFile file{&stream, acceptPreviewChunk, 1, -1, 0};
    // A false result is taken to mean that the file is no graph file. The stream is already open
    // here, so this early return has to close it too.
    if (!writeChunkMagic(&file, kGraphFileMagic)) {
        closeStream(&stream);
        return PreviewRead::notGraphFile;
    }
    int16_t tag = 0;
    // nextChunk is called once, so later preview chunks are not looked at. The pixel limit goes
    // along to the reader, which reports an excess through the stream's status.
    if (nextChunk(&file, &tag) && tag == kPreviewChunk) *image = readImageWithin(&stream, nullptr, kMaxPreviewPixels);
    // Has to be worked out before closeStream, while the status still belongs to this read.
    const bool tooLarge = !*image && stream.status == kImageTooLarge;
    closeStream(&stream);
    if (tooLarge) return PreviewRead::tooLarge;
    // A picture without pixels shows as none.
    if (*image && ((*image)->width <= 0 || (*image)->height <= 0)) {
        releaseImage(*image);
        *image = nullptr;
    }
    return *image ? PreviewRead::read : PreviewRead::none;
}

int16_t drawGraphFilePreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height, Rect*) {
    PixelImage* image = nullptr;
    // Files of other types skip the read, so they get the grey box without a message.
    if (keepsPreview(getFileType(path))) readGraphPreview(path, &image);
    if (!image) {
        // The 3 extra units reach the right edge of the image box used below, which begins at x +
        // 3.
        fillBox(vgc, kNoPreview, x, y, width + 3, height + 3);
        return 1;
    }
    fillBox(vgc, kPreviewBackground, x, y, width, height);
    const Rect box{x + 3, y + 1, width, height};
    Rect place{box.x, box.y, image->width, image->height};
    // Each direction is centred on its own. In an area 200 wide an image of 120 moves right by 40;
    // one of 260 stays at the box's left edge and is clipped.
    if (image->width < width) place.x += (width - image->width) / 2;
    if (image->height < height) place.y += (height - image->height) / 2;
    const bool clipped = image->width > width || image->height > height;
    // One direction being too large is enough to clip. The same condition guards the call after
    // drawImage, so the clip does not outlast this image.
    if (clipped) setVgcClipRect(vgc, &box);
    drawImage(vgc, place, image, 0);
    if (clipped) setVgcClipRect(vgc, nullptr);
    releaseImage(image);
    return 1;
}
