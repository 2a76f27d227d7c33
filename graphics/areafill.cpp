// Filling polygons and paths with the context's fill attributes: solid and
// native fills go to the driver, hatch, dot and gradient fills are drawn in
// software over the area's bounding rectangle, clipped to the area.
#include "graphics/areafill.h"

#include <algorithm>
#include <vector>

#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/pointbuffer.h"
#include "graphics/softfill.h"
#include "graphics/softline.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Decides for each fill whether the driver or the software fillers draw it, and carries the points
// there. fillPolygon and fillPath choose a route from the context's fill and the driver's
// capability flags; the software fillers receive the page points as they came, while the driver
// route first converts them to device units through vgc->toDevice. fillDevicePath is the last step
// for paths on that route and can put another fill in the context for one call.
enum class FillRoute { Driver, Dots, Software };

// Hatch and pattern share the first test, so the kFillDots bit picks the route for both: an
// unsupported hatch with flags 0x01 goes to Software, with 0x21 to Dots. A kFillGradient fill goes
// to Software without asking the driver.
FillRoute chooseFillRoute(const Vgc* vgc) {
    const VgcDriver* d = vgc->driver;
    const FillAttr& f = vgc->fill;
    if ((f.kind == kFillPattern && !d->capPatternFill) || (f.kind == kFillHatch && !d->capHatchFill))
        return (f.flags & kFillDots) ? FillRoute::Dots : FillRoute::Software;
    if (f.kind == kFillGradient) return FillRoute::Software;
    return FillRoute::Driver;
}

// Hatch lines or gradient bands over the area, clipped by the device's clip
// path where it has one, else cut to the area itself.
void fillInSoftware(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    const bool hatch = vgc->fill.kind == kFillHatch;
    const ClipArea area = {points, types, n};
    if (queryVgcValue(vgc, kQueryClipPaths)) {
        setVgcClipPath(vgc, n, types, points);
        if (hatch) {
            fillBackground(vgc, n, types, points);
            hatchFill(vgc, n, points, nullptr);
        } else {
            gradientFill(vgc, n, points, nullptr);
        }
        // Takes the clip off again before returning; left set, it would cut whatever is drawn next
        // on this context.
        setVgcClipPath(vgc, 0, nullptr, nullptr);
        return;
    }
    if (hatch) {
        fillBackground(vgc, n, types, points);
        hatchFill(vgc, n, points, &area);
        return;
    }
    // Each band is cut to the area; curves are flattened for the cut first.
    const bool curved = types && std::any_of(types, types + n, [](uint8_t t) { return (t & 1) != 0; });
    if (!curved) {
        gradientFill(vgc, n, points, &area);
        return;
    }
    // Goes in as the room in both buffers and afterwards serves as the number of flattened points:
    // 100 points get the minimum of 2048 entries, 1100 points get 2216.
    int32_t count = std::max<int32_t>(2048, 2 * n + 16);
    std::vector<Point> flat(static_cast<size_t>(count));
    std::vector<uint8_t> flatTypes(static_cast<size_t>(count));
    flattenPath(n, points, types, &count, flat.data(), flatTypes.data(), 90, 1);
    const ClipArea flatArea = {flat.data(), flatTypes.data(), count};
    gradientFill(vgc, n, points, &flatArea);
}

} // namespace

int16_t fillPolygon(Vgc* vgc, int32_t n, const Point* points) {
    if (n < 1) return 0;
    const FillRoute route = chooseFillRoute(vgc);
    if (route == FillRoute::Driver) return drawDevicePolygon(vgc, n, nullptr, points);
    TypeBuffer types(n);
    if (!types.data()) return 0;
    if (route == FillRoute::Dots)
        dotFill(vgc, n, types.data(), points, 0);
    else
        fillInSoftware(vgc, n, types.data(), points);
    return 1;
}

int16_t fillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    if (n < 1) return 0;
    const FillRoute route = chooseFillRoute(vgc);
    if (route == FillRoute::Dots) {
        dotFill(vgc, n, types, points, 1);
        return 1;
    }
    if (route == FillRoute::Software) {
        fillInSoftware(vgc, n, types, points);
        return 1;
    }
    PointBuffer device(n);
    if (!device.data()) return 0;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    return fillDevicePath(vgc, n, types, device.data(), nullptr);
}

int16_t drawDevicePolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    // A driver without drvPolygon gives 0 here; nothing is drawn in software instead.
    if (!vgc->driver->drvPolygon || n < 1) return 0;
    PointBuffer device(n);
    if (!device.data()) return 0;
    vgc->toDevice.points(&vgc->toDevice, points, device.data(), n);
    return fillDriverPolygon(vgc, n, types, device.data());
}

int16_t polygonToDriver(Vgc* vgc, int32_t n, const Point* devicePoints) {
    return fillDriverPolygon(vgc, n, nullptr, devicePoints);
}

int16_t boxToDriver(Vgc* vgc, Point corner0, Point corner1) { return fillDriverBox(vgc, corner0, corner1); }

int16_t fillDevicePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* devicePoints, const FillAttr* fill) {
    // The fill is swapped inside the context because the drawing calls below take no fill of their
    // own. The single exit puts the saved copy back even when the driver reports failure.
    const FillAttr saved = vgc->fill;
    if (fill) vgc->fill = *fill;
    int16_t result = 1;
    if (vgc->driver->drvFillPath)
        result = fillDriverPath(vgc, n, types, devicePoints);
    else
        drawPathSoftware(vgc, n, devicePoints, types, 1, getCurveSteps(vgc));
    vgc->fill = saved;
    return result;
}
