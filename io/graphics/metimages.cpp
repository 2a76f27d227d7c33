// Image objects: the image segment header makes the picture, the image data
// fills it row by row, the last data moves it into the image directory;
// Bitblt draws a picture of the directory as a bitmap element.
#include "io/graphics/metimages.h"

#include <algorithm>
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/pixelimage.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metstate.h"

namespace {

// The image segment header: each step reads its identifier byte and acts only
// when it matches; the bits per element are kept.
void readImageSegmentHeader(MetImportState* s, MetCursor& in) {
    if (in.u8() == 0x91) in.skip(2);
    if (in.u8() == 0x94) in.skip(1 + 1 + 8);
    if (in.u8() == 0x95) in.skip(1 + 2);
    if (in.u8() == 0x96) {
        in.skip(1);
        s->bitsPerElement = in.u8();
    }
    const uint8_t id = in.u8();
    if (id == 0x97)
        in.skip(2);
    else if (id == 0x9B)
        in.skip(1 + 1 + 1 + 6);
}

int32_t bytesPerRow(int32_t bits, int32_t width) {
    const int64_t bytes = (int64_t{bits} * width + 7) / 8;
    return static_cast<int32_t>((bytes + 3) / 4 * 4);
}

// The picture the header describes, zeroed, with the image colour table;
// null with the status set.
PixelImage* makeImage(MetImportState* s) {
    const int32_t bits = s->bitsPerElement;
    const int32_t stride = bytesPerRow(bits, s->imageWidth);
    const int64_t dataBytes = int64_t{stride} * s->imageHeight;
    if (dataBytes > kMaxUnpackedImageBytes) {
        s->status = metstatus::memory;
        return nullptr;
    }
    auto* image = static_cast<PixelImage*>(allocMem(sizeof(PixelImage)));
    if (!image) {
        s->status = metstatus::memory;
        return nullptr;
    }
    *image = PixelImage{101,
                        0,
                        static_cast<uint16_t>(bits),
                        static_cast<int16_t>(roundToInt(s->xPixelsPerMetre * 2.54 / 100)),
                        stride,
                        s->imageWidth,
                        s->imageHeight,
                        nullptr,
                        0,
                        nullptr,
                        static_cast<int32_t>(dataBytes)};
    bool ok = true;
    if (bits <= 8) {
        const int32_t entries = 1 << bits;
        image->palette = static_cast<int32_t*>(allocMem(entries * 4));
        image->paletteBytes = static_cast<uint16_t>(entries * 4);
        if (image->palette)
            for (int32_t i = 0; i < entries; ++i)
                image->palette[i] =
                    static_cast<int32_t>(os::loadLe32(s->imageColourTable[static_cast<size_t>(i)].data()));
        ok = image->palette != nullptr;
    }
    image->data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(std::max<int64_t>(dataBytes, 1))));
    if (!ok || !image->data) {
        freeMetImage(image);
        s->status = metstatus::memory;
        return nullptr;
    }
    std::memset(image->data, 0, static_cast<size_t>(dataBytes));
    return image;
}

// The rows were sent top first; the picture keeps them bottom first.
void reverseRows(PixelImage* image) {
    const int32_t stride = image->bytesPerRow;
    for (int32_t top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image->data + int64_t{top} * stride, image->data + int64_t{top + 1} * stride,
                         image->data + int64_t{bottom} * stride);
}

void readImageData(MetImportState* s, MetCursor& in) {
    const uint16_t n = in.be16();
    PixelImage* image = s->currentImage;
    // Data before any header, or past the picture's rows, cannot be placed.
    if (!image || int64_t{s->imageOffset} + n > image->dataBytes) {
        s->status = metstatus::format;
        return;
    }
    in.bytes.need(in.at, n);
    std::memcpy(image->data + s->imageOffset, in.bytes.data + in.at, n);
    in.at += n;
    s->imageOffset += n;
    if (in.size() - n <= 4) return;
    reverseRows(image);
    in.skip(4);
    ImageDirectoryEntry entry = s->building;
    entry.image = image;
    s->images.push_back(entry);
    s->currentImage = nullptr;
}

// A copy of the picture with copies of its colour table and pixel data;
// false when memory runs out.
bool copyImage(const PixelImage& from, PixelImage* to) {
    *to = from;
    to->palette = nullptr;
    to->data = nullptr;
    if (from.palette && from.paletteBytes > 0) {
        to->palette = static_cast<int32_t*>(allocMem(from.paletteBytes));
        if (!to->palette) return false;
        std::memcpy(to->palette, from.palette, from.paletteBytes);
    }
    to->data = static_cast<uint8_t*>(allocMem(std::max(from.dataBytes, 1)));
    if (!to->data) {
        freeMem(to->palette);
        return false;
    }
    std::memcpy(to->data, from.data, static_cast<size_t>(from.dataBytes));
    return true;
}

} // namespace

void readBeginImageObject(MetImportState* s, MetCursor& in) {
    in.name8(s->building.name);
    s->inImageObject = 1;
}

void readEndImageObject(MetImportState* s, MetCursor& in) {
    in.skip(8);
    s->inImageObject = 0;
}

void readImageDataDescriptor(MetImportState* s, MetCursor& in) {
    const uint8_t unit = in.u8();
    const uint16_t xResolution = in.be16();
    in.be16();
    s->imageWidth = in.be16();
    s->imageHeight = in.be16();
    // Ten inches: pixels per ten inches to pixels per metre.
    s->xPixelsPerMetre = unit != 0 ? xResolution * 10 : roundToInt(xResolution * 100 / 25.4);
}

void readImagePictureData(MetImportState* s, MetCursor& in) {
    const uint8_t first = in.u8();
    in.u8();
    if (first == 0xFE) {
        readImageData(s, in);
        return;
    }
    readImageSegmentHeader(s, in);
    PixelImage* image = makeImage(s);
    if (!image) return;
    freeMetImage(s->currentImage);
    s->currentImage = image;
    s->imageOffset = 0;
}

void readMapDataResource(MetImportState* s, MetCursor& in) {
    in.be16();
    in.skip(2 + 1 + 1);
    char name[9];
    in.name8(name);
    in.skip(2 + 1);
    const auto handle = static_cast<int32_t>(in.be32());
    for (ImageDirectoryEntry& e : s->images)
        if (std::strcmp(e.name, name) == 0) {
            e.handle = handle;
            return;
        }
    s->status = metstatus::format;
}

void readMetBitblt(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    in.le16();
    in.le16();
    const int32_t handle = in.le32();
    Point corner[2];
    for (Point& p : corner) {
        const int32_t x = readCoordinate(s, in);
        const int32_t y = readCoordinate(s, in);
        p = gpsToPage(s, x, y);
        s->previous = s->current;
        s->current = p;
    }
    for (int i = 0; i < 4; ++i) in.le32();
    const ImageDirectoryEntry* entry = nullptr;
    for (const ImageDirectoryEntry& e : s->images)
        if (e.handle == handle && e.image) entry = &e;
    // A handle that no picture has is a damaged file.
    if (!entry) {
        s->status = metstatus::format;
        return;
    }
    const Point lowerLeft = corner[0], upperRight = corner[1];
    ElementParams e{};
    e.bitmap = BitmapParams{
        lowerLeft.x, upperRight.y, upperRight.x - lowerLeft.x + 1, lowerLeft.y - upperRight.y + 1, 0, {}, ""};
    if (!copyImage(*entry->image, &e.bitmap.image)) {
        s->status = metstatus::memory;
        return;
    }
    if (!createGraphObject(s->document, elementtype::bitmap, &e, -1, 0)) {
        freeMem(e.bitmap.image.palette);
        freeMem(e.bitmap.image.data);
        s->status = metstatus::memory;
    }
}
