// Line preparation, polylines and stroked paths: to the driver where its
// capability flags allow, otherwise through the software stroker.
#include <algorithm>

#include "graphics/draw.h"
#include "graphics/pointbuffer.h"
#include "graphics/softline.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

void prepareLine(Vgc* vgc) {
    vgc->line.dashMask = getDashMask(vgc->line.style, vgc->line.dashMask);
    if (vgc->line.width > 0) {
        const int32_t w = vgc->toDevice.lengthX(&vgc->toDevice, vgc->line.width);
        vgc->deviceLineWidth = static_cast<int16_t>(std::clamp<int32_t>(w, 0, INT16_MAX));
    } else {
        vgc->deviceLineWidth = 1;
    }
}

bool needsSoftwareLine(const Vgc* vgc, bool forPolyline) {
    const VgcDriver* d = vgc->driver;
    const bool wide = d->capLineWidth < vgc->deviceLineWidth;
    const bool dashed = vgc->line.dashMask != 0xFFFF;
    const bool roundEnds = vgc->line.lineEnd == 1 || vgc->line.lineJoin == 1;
    // A wide line with round ends and joins goes to every driver that draws
    // wide lines itself, the screen included: the screen, the memory bitmaps
    // and the PostScript output then draw it alike (the software stroker
    // widens an even width by one and builds the ends from polygons).
    if (roundEnds && !d->capRoundEnds) return true;
    if (wide && !d->capWideLines) return true;
    if (wide && dashed && !d->capWideDashed) return true;
    if (forPolyline && vgc->kind == kDevicePrinter && dashed) return true;
    return false;
}

int16_t strokeDevicePolyline(Vgc* vgc, int32_t n, const Point* devicePoints) {
    if (n < 2) return 0;
    if (needsSoftwareLine(vgc, true)) {
        strokePolylineSoftware(vgc, n, devicePoints);
        return 1;
    }
    return strokeDriverPolyline(vgc, n, devicePoints);
}

int16_t drawPolyline(Vgc* vgc, int32_t n, const Point* points) {
    prepareLine(vgc);
    if (n < 2) return 0;
    PointBuffer device(n);
    if (!device.data()) return 0;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    return strokeDevicePolyline(vgc, n, device.data());
}

int16_t strokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    if (n < 1) return 0;
    PointBuffer device(n);
    if (!device.data()) return 0;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    prepareLine(vgc);
    if (vgc->driver->drvStrokePath && !needsSoftwareLine(vgc, false))
        return strokeDriverPath(vgc, n, types, device.data());
    drawPathSoftware(vgc, n, device.data(), types, 0, getCurveSteps(vgc));
    return 1;
}
