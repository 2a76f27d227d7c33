// Reading the rows of a pixel image one after another.
#include "graphics/imagerows.h"

#include <algorithm>
#include <cstring>

namespace {

// One row of run-length data: a code byte below 192 stands for itself; 192
// and above repeat the byte after it (the low six bits, 0 read as 1).
// Runs carry over from one row to the next.
void unpackRow(ImageRowReader* r) {
    const PixelImage& im = *r->image;
    uint8_t* out = r->row.data();
    const int32_t size = im.bytesPerRow;
    int32_t o = 0;
    while (o < size) {
        if (r->pending > 0) {
            const int32_t n = std::min(r->pending, size - o);
            std::memset(out + o, r->value, static_cast<size_t>(n));
            o += n;
            r->pending -= n;
            continue;
        }
        if (r->at >= im.dataBytes) break;
        const uint8_t b = im.data[r->at++];
        if (b < 192) {
            out[o++] = b;
            continue;
        }
        if (r->at >= im.dataBytes) break;
        r->pending = std::max(b & 0x3F, 1);
        r->value = im.data[r->at++];
    }
    if (o < size) std::memset(out + o, 0, static_cast<size_t>(size - o));
}

} // namespace

bool startImageRows(ImageRowReader* reader, const PixelImage* image) {
    *reader = ImageRowReader{};
    if (!image || !isImageUsable(*image)) return false;
    if (image->encoding != 0 && image->encoding != 255 && image->encoding != 1) return false;
    reader->image = image;
    reader->row.assign(static_cast<size_t>(image->bytesPerRow), 0);
    return true;
}

const uint8_t* readImageRow(ImageRowReader* reader) {
    const PixelImage* im = reader->image;
    if (!im || reader->next >= im->height) return nullptr;
    const int32_t y = reader->next++;
    if (im->encoding != 1) return im->data + int64_t{y} * im->bytesPerRow;
    unpackRow(reader);
    return reader->row.data();
}
