// Boxes, elliptic arcs and pies: natively where the driver can, else as
// polygons and Bezier paths.
#include <utility>

#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Fills that the driver cannot draw itself.
bool needsSoftwareFill(const Vgc* vgc) {
    // Gradients are not covered here; drawBox tests for them itself.
    const VgcDriver* d = vgc->driver;
    const uint8_t kind = vgc->fill.kind;
    return (kind == kFillPattern && !d->capPatternFill) || (kind == kFillHatch && !d->capHatchFill);
}

// The remainder of a negative angle is negative in C++, so a turn is added: -900 becomes 2700. The
// result is 0 to 3599.
int32_t modulo3600(int32_t angle) {
    angle %= 3600;
    return angle < 0 ? angle + 3600 : angle;
}

// Each angle taken mod 3600; equal angles become 0 and 3600 (a full ellipse).
void normaliseAngles(int32_t* start, int32_t* end) {
    *start = modulo3600(*start);
    *end = modulo3600(*end);
    if (*start == *end) {
        *start = 0;
        *end = 3600;
    }
}

// Angles are tenths of a degree, held in 32 bits so that adding rotations to the callers' 16-bit
// values cannot overflow. The driver draws the arc if it can handle the total rotation and the
// current fill or line; otherwise the arc goes out as a path.
void drawArcShape(Vgc* vgc, bool filled, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                  int32_t rotation) {
    const VgcDriver* d = vgc->driver;
    const int32_t r = modulo3600(vgc->toDevice.rotation + rotation);
    if (!filled) prepareLine(vgc);
    // At a multiple of 900 the axes of the ellipse stay parallel to the device's, so even a driver
    // without rotated arcs can draw it.
    bool native = d->drvArc != nullptr && (r % 900 == 0 || d->capRotatedArcs);
    if (filled && needsSoftwareFill(vgc)) native = false;
    if (!filled && needsSoftwareLine(vgc, false)) native = false;

    if (!native) {
        // The path functions get page coordinates and the arc's own rotation only; the page's
        // rotation is not added as it is below.
        normaliseAngles(&start, &end);
        if (filled)
            fillArcPath(vgc, cx, cy, rx, ry, start, end, modulo3600(rotation));
        else
            strokeArcPath(vgc, cx, cy, rx, ry, start, end, modulo3600(rotation));
        return;
    }

    int32_t deviceRotation = r;
    // With no page rotation, radii 100 and 50, angles 0 to 900 and a rotation of 900, this gives
    // radii 50 and 100 and angles 900 to 1800.
    if (!d->capRotatedArcs) {
        // Drawn unrotated: the arc's own turn moves its angles instead.
        if (r == 900 || r == 2700) std::swap(rx, ry);
        deviceRotation = 0;
        start += rotation;
        end += rotation;
    }
    start += vgc->toDevice.rotation;
    end += vgc->toDevice.rotation;
    // Must follow the additions: it brings the angles back to 0 to 3600, which fits the 16-bit
    // casts below.
    normaliseAngles(&start, &end);
    Point centre;
    vgc->toDevice.point(&vgc->toDevice, cx, cy, &centre.x, &centre.y);
    const int32_t drx = vgc->toDevice.lengthX(&vgc->toDevice, rx);
    const int32_t dry = vgc->toDevice.lengthX(&vgc->toDevice, ry);
    drawDriverArc(vgc, filled ? 1 : 0, centre, drx, dry, static_cast<int16_t>(start), static_cast<int16_t>(end),
                  static_cast<int16_t>(deviceRotation));
}

} // namespace

int16_t drawBox(Vgc* vgc, const CornerBox& c) {
    // Two transformed corners describe a box only while its sides stay parallel to the device
    // axes; otherwise all corners go through fillPolygon.
    const bool software = !vgc->toDevice.axisAligned || needsSoftwareFill(vgc) || vgc->fill.kind == kFillGradient;
    if (software) {
        Rect rect = {c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
        Point outline[5];
        rectToPolygon(rect, outline);
        return fillPolygon(vgc, 5, outline);
    }
    Point p0, p1;
    vgc->toDevice.point(&vgc->toDevice, c.x0, c.y0, &p0.x, &p0.y);
    vgc->toDevice.point(&vgc->toDevice, c.x1, c.y1, &p1.x, &p1.y);
    return boxToDriver(vgc, p0, p1);
}

// The far corner is x + w, y + h, from which drawBox gets the same width and height back for its
// polygon.
int16_t drawRect(Vgc* vgc, const Rect& rect) {
    return drawBox(vgc, CornerBox{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h});
}

// Equal start and end angles fill the whole ellipse.
void fillArc(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation) {
    drawArcShape(vgc, true, cx, cy, rx, ry, start, end, rotation);
}

void drawArc(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation) {
    drawArcShape(vgc, false, cx, cy, rx, ry, start, end, rotation);
}
