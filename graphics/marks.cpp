// Markers, selection handles, single pixels and clip paths of a context.
#include "graphics/draw.h"
#include "graphics/marker.h"
#include "graphics/pointbuffer.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

// Markers go on with the context's own symbol and size, while handles, pixels and clip paths are
// turned into device coordinates in a temporary buffer and handed to the driver. Those three do
// nothing when the driver lacks the entry or the buffer has no memory.
void drawMarker(Vgc* vgc, int32_t x, int32_t y, int16_t option) {
    drawMarkerSymbol(vgc, x, y, vgc->markerSymbol, vgc->markerSize, option);
}

void drawHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled) {
    if (!vgc->driver->drvHandles || n < 1) return;
    PointBuffer device(n);
    if (!device.data()) return;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    drawDriverHandles(vgc, n, device.data(), filled);
}

void drawPixels(Vgc* vgc, int32_t n, const Point* points) {
    if (!vgc->driver->drvPixels || n < 1) return;
    PointBuffer device(n);
    if (!device.data()) return;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    drawDriverPixels(vgc, n, device.data());
}

void setVgcClipPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    if (!vgc->driver->drvClipPath) return;
    // An empty path is still passed on, as zero points, whereas handles and pixels stop at a count
    // below 1.
    if (!points || n < 1) {
        clipDriverPath(vgc, 0, nullptr, nullptr);
        return;
    }
    PointBuffer device(n);
    // Without a buffer the driver is not called, so the earlier clip path stays.
    if (!device.data()) return;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    clipDriverPath(vgc, n, types, device.data());
}
