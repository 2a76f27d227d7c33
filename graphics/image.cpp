// Drawing pixel images: unpacking, rotation in software by quarter turns and
// resampling to the device rectangle where the driver cannot do it.
#include <utility>

#include "framework/base/memory.h"
#include "graphics/draw.h"
#include "graphics/pixelimage.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Data blocks made here for one call; the caller's image is never touched.
struct PrivateImages {
    uint8_t* blocks[3] = {};
    int used = 0;
    void keep(uint8_t* data) { blocks[used++] = data; }
    ~PrivateImages() {
        for (int i = 0; i < used; ++i) freeMem(blocks[i]);
    }
};

// Moves the device rectangle so that the image turned clockwise on the
// device by `turn` about the corner (x, y) lies where the turn puts it. A
// device rectangle names its top left corner, y upward, and the image covers
// y - h to y: turned by 900 it lies left of and below the corner, by 1800 left
// of and above it, by 2700 right of and above it.
void placeRotatedRect(Rect* rect, int32_t turn) {
    if (turn == 1800) {
        rect->x -= rect->w;
        rect->y += rect->h;
    } else if (turn == 900) {
        rect->x -= rect->h;
        std::swap(rect->w, rect->h);
    } else if (turn == 2700) {
        rect->y += rect->w;
        std::swap(rect->w, rect->h);
    }
}

// The turn `r` as the device shows it, clockwise: a page whose y runs the
// other way from the device's (a document counted from the top on a device
// counted from the bottom) sees every turn mirrored.
int32_t deviceTurn(const VgcTransform& t, int32_t r) {
    const double* m = t.matrix;
    const bool mirrored = m[0] * m[3] - m[1] * m[2] < 0;
    return mirrored ? (3600 - r) % 3600 : r;
}

int32_t paddedStride(int64_t bits) { return static_cast<int32_t>(((bits + 31) / 32) * 4); }

} // namespace

int16_t drawImage(Vgc* vgc, const Rect& pageRect, const PixelImage* image, int16_t rotation) {
    if (!vgc->driver->drvImage || !image || image->version < 100) return 0;
    if (image->encoding != 0 && image->encoding != 255 && image->encoding != 1) return 0;
    if (!isImageUsable(*image)) return 0;

    PrivateImages owned;
    PixelImage current = *image;
    if (image->encoding == 1) {
        if (!unpackImage(&current, image)) return -1;
        owned.keep(current.data);
    }

    Rect rect;
    vgc->toDevice.rect(&vgc->toDevice, &pageRect, &rect);
    int32_t r = (vgc->toDevice.rotation + rotation) % 3600;
    if (r < 0) r += 3600;

    if (r != 0 && !queryVgcValue(vgc, kQueryRotatesImages)) {
        if (r % 900 == 0) {
            const int32_t turn = deviceTurn(vgc->toDevice, r);
            placeRotatedRect(&rect, turn);
            PixelImage turned = current;
            if (turn == 1800) turned.data = nullptr;
            if (!rotateImage(&turned, &current, static_cast<int16_t>(turn))) return -1;
            owned.keep(turned.data);
            current = turned;
        }
        r = 0;
    }

    if (queryVgcValue(vgc, kQueryDrawsImages)) return drawDriverImage(vgc, &rect, &current, static_cast<int16_t>(r));

    if (rect.w <= 0 || rect.h <= 0) return 0;
    PixelImage scaled = current;
    scaled.bytesPerRow = paddedStride(int64_t{current.bitsPerPixel} * rect.w);
    const int64_t rows = rect.h > current.height ? rect.h : current.height;
    const int64_t size = int64_t{scaled.bytesPerRow} * rows;
    if (size > INT32_MAX) return -1;
    scaled.data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(size)));
    if (!scaled.data) return -1;
    owned.keep(scaled.data);
    scaled.dataBytes = static_cast<int32_t>(int64_t{scaled.bytesPerRow} * rect.h);
    if (!scaleImage(&scaled, &current, rect.w, rect.h)) return -1;
    return drawDriverImage(vgc, &rect, &scaled, static_cast<int16_t>(r));
}
