// Operations of screen contexts outside the driver table: copying areas of
// a presentation space and drawing one-bit pictures (icons, symbol previews).
#include <algorithm>

#include "framework/base/colour.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/renderer.h"
#include "graphics/vgc.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/ps.h"

namespace {

gpi::PresSpace* spaceOf(Vgc* vgc) {
    if (!vgc || vgc->kind != kDeviceScreen || !vgc->driverState) return nullptr;
    return static_cast<RendererState*>(vgc->driverState)->ps;
}

} // namespace

int16_t copyScreenAreaFrom(Vgc* vgc, Vgc* source, Point a0, Point a1, Point b0) {
    if (!spaceOf(vgc) || !spaceOf(source)) return 0;
    // The copy lands under the target context's own bounds and clip (which may
    // also give a moved window a fresh space: the spaces are read after it).
    auto* state = static_cast<RendererState*>(vgc->driverState);
    if (state->prepare) state->prepare(vgc);
    gpi::PresSpace* to = spaceOf(vgc);
    gpi::PresSpace* from = spaceOf(source);
    const gpi::Point origin = gpi::presSpaceOrigin(from);
    const int32_t x0 = std::min(a0.x, a1.x), x1 = std::max(a0.x, a1.x);
    const int32_t y0 = std::min(a0.y, a1.y), y1 = std::max(a0.y, a1.y);
    const gpi::Bounds area{origin.x + x0, origin.y + y0, origin.x + x1 + 1, origin.y + y1 + 1};
    gpi::setMix(to, gpi::Mix::overpaint);
    state->mixCache = -1;
    gpi::bitBlt(to, {b0.x - (a0.x - x0), b0.y - (a0.y - y0)}, gpi::presSpaceSurface(from), area, gpi::kRopSrcCopy);
    return 1;
}

int16_t copyScreenArea(Vgc* vgc, Point a0, Point a1, Point b0) { return copyScreenAreaFrom(vgc, vgc, a0, a1, b0); }

namespace {

// The device rectangle spanned by two page corners: its lowest corner and
// its size, both far edges included.
struct DeviceArea {
    Point low;
    int32_t w, h;
};

DeviceArea deviceAreaOf(Vgc* vgc, const Point corners[2]) {
    Point d[2];
    vgc->toDevice.points(&vgc->toDevice, corners, d, 2);
    const Point low{std::min(d[0].x, d[1].x), std::min(d[0].y, d[1].y)};
    return {low, std::max(d[0].x, d[1].x) - low.x + 1, std::max(d[0].y, d[1].y) - low.y + 1};
}

} // namespace

int16_t copyFromVgc(Vgc* target, Vgc* source, const Point points[4]) {
    if (!spaceOf(target) || !spaceOf(source)) return 0;
    const DeviceArea to = deviceAreaOf(target, points);
    const DeviceArea from = deviceAreaOf(source, points + 2);
    const int32_t w = std::min(to.w, from.w), h = std::min(to.h, from.h);
    return copyScreenAreaFrom(target, source, from.low, {from.low.x + w - 1, from.low.y + h - 1}, to.low);
}

int16_t copyVgcArea(Vgc* vgc, int16_t, const Point points[4]) { return copyFromVgc(vgc, vgc, points); }

void drawMonoBitmap(Vgc* vgc, const Rect* target, int16_t mode, const MonoBitmap* bitmap,
                    const ColourRecord colours[2]) {
    gpi::PresSpace* ps = spaceOf(vgc);
    if (!ps || !bitmap || !bitmap->bits || bitmap->width <= 0 || bitmap->height <= 0) return;
    int32_t x0, y0, x1, y1;
    vgc->driverMatrix.point(&vgc->driverMatrix, target->x, target->y, &x0, &y0);
    vgc->driverMatrix.point(&vgc->driverMatrix, target->x + target->w, target->y + target->h, &x1, &y1);
    gpi::Bitmap b = gpi::makeBitmap(bitmap->width, bitmap->height, 1);
    const int32_t inStride = (bitmap->width + 15) / 16 * 2;
    const int32_t outStride = gpi::bitmapStride(bitmap->width, 1);
    for (int32_t y = 0; y < bitmap->height; ++y)
        for (int32_t i = 0; i < inStride && i < outStride; ++i)
            b.bits[static_cast<size_t>(y * outStride + i)] = bitmap->bits[y * inStride + i];
    const gpi::Bounds dest{std::min(x0, x1), std::min(y0, y1) + 1, std::max(x0, x1), std::max(y0, y1) + 1};
    gpi::setMix(ps, gpi::Mix::overpaint);
    static_cast<RendererState*>(vgc->driverState)->mixCache = -1;
    if (mode == 2) {
        // Clear the ink to black, then paint it in the foreground colour.
        const gpi::Colour blackInk[2] = {0xFFFFFF, 0x000000};
        gpi::drawBitmap(ps, b, dest, gpi::kRopSrcAnd, blackInk);
        const gpi::Colour ink[2] = {0x000000, toDeviceColour(colours[0])};
        gpi::drawBitmap(ps, b, dest, gpi::kRopSrcPaint, ink);
        return;
    }
    const gpi::Colour pair[2] = {toDeviceColour(colours[1]), toDeviceColour(colours[0])};
    gpi::drawBitmap(ps, b, dest, gpi::kRopSrcCopy, pair);
}
