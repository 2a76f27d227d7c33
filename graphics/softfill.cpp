// Software hatch, dot and gradient fills: hatch line sets at an angle, a dot
// grid anchored at the page origin, and overlapping gradient bands in RGB or
// HSV, each clipped to the area by the device or in software.
#include "graphics/softfill.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/base/colour.h"
#include "framework/base/muldiv.h"
#include "framework/base/numfunc.h"
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/polyclip.h"
#include "graphics/softline.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

constexpr int16_t kUnitsPerInchFill = 1524; // sixtieths of a millimetre

int16_t toPageUnits(const Vgc* vgc, int16_t sixtieths) {
    return mulDivRoundShort(sixtieths, vgc->unitsPerInch[0], kUnitsPerInchFill);
}

// Folds an angle in degrees into 0..89 or 270..359.
int32_t foldAngle(int32_t degrees) {
    degrees %= 360;
    if (degrees < 0) degrees += 360;
    if (degrees >= 180 && degrees < 270) return degrees - 180;
    if (degrees >= 90 && degrees < 180) return degrees + 180;
    return degrees;
}

struct Frame {
    double dx, dy;                 // direction
    double nx, ny;                 // normal
    double sMin, sMax, tMin, tMax; // extents of the rectangle along both
};

Frame frameFor(const Rect& r, int32_t degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Frame f{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 1e300, -1e300, 1e300, -1e300};
    const double xs[2] = {static_cast<double>(r.x), static_cast<double>(r.x) + r.w};
    const double ys[2] = {static_cast<double>(r.y), static_cast<double>(r.y) + r.h};
    for (double x : xs)
        for (double y : ys) {
            const double s = x * f.dx + y * f.dy, t = x * f.nx + y * f.ny;
            f.sMin = std::min(f.sMin, s);
            f.sMax = std::max(f.sMax, s);
            f.tMin = std::min(f.tMin, t);
            f.tMax = std::max(f.tMax, t);
        }
    return f;
}

Point framePoint(const Frame& f, double s, double t) {
    return {roundToInt(s * f.dx + t * f.nx), roundToInt(s * f.dy + t * f.ny)};
}

// Cuts the line through `p` along (dx, dy) to the rectangle; false when it misses.
bool cutToRect(const Rect& r, double px, double py, double dx, double dy, Point* a, Point* b) {
    double lo = -1e300, hi = 1e300;
    const double mins[2] = {static_cast<double>(r.x), static_cast<double>(r.y)};
    const double maxs[2] = {static_cast<double>(r.x) + r.w, static_cast<double>(r.y) + r.h};
    const double p[2] = {px, py}, d[2] = {dx, dy};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-12) {
            if (p[k] < mins[k] || p[k] > maxs[k]) return false;
            continue;
        }
        double t0 = (mins[k] - p[k]) / d[k], t1 = (maxs[k] - p[k]) / d[k];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    if (lo > hi) return false;
    *a = {roundToInt(px + dx * lo), roundToInt(py + dy * lo)};
    *b = {roundToInt(px + dx * hi), roundToInt(py + dy * hi)};
    return true;
}

struct LineSet {
    int32_t angle;
    int16_t width;
    uint8_t style;
    double offset; // fraction of a step before the first line
};

void drawLineSet(Vgc* vgc, const Rect& bounds, const ClipArea* clip, const LineSet& set, int32_t step) {
    LineAttr line = kDefaultLineAttr;
    line.colour = vgc->fill.colour;
    line.width = toPageUnits(vgc, set.width);
    line.style = set.style;
    vgc->line = line;
    const Frame f = frameFor(bounds, foldAngle(set.angle));
    for (double t = f.tMin + set.offset * step; t <= f.tMax && !vgc->abort; t += step) {
        const double px = t * f.nx, py = t * f.ny;
        Point a, b;
        if (!cutToRect(bounds, px, py, f.dx, f.dy, &a, &b)) continue;
        if (clip) {
            clipLineToPath(vgc, a, b, clip->points, clip->types, clip->count);
        } else {
            const Point pts[2] = {a, b};
            drawPolyline(vgc, 2, pts);
        }
    }
}

ColourRecord interpolate(const ColourRecord& a, const ColourRecord& b, int32_t i, int32_t n, bool hsv) {
    auto mix = [&](int32_t va, int32_t vb) {
        if (n <= 1) return static_cast<int16_t>(va);
        return static_cast<int16_t>(va + ((vb - va) * i + (n - 1) / 2) / (n - 1));
    };
    if (!hsv) return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.black, b.black)};
    int16_t ha, sa, va, hb, sb, vb;
    rgbToHsv(a, &ha, &sa, &va);
    rgbToHsv(b, &hb, &sb, &vb);
    ColourRecord out = {0, 0, 0, mix(a.black, b.black)};
    hsvToRgb(mix(ha, hb), mix(sa, sb), mix(va, vb), &out);
    return out;
}

} // namespace

void fillBackground(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    if (vgc->fill.flags & kFillNoBackground) return;
    const FillAttr saved = vgc->fill;
    FillAttr ground = saved;
    ground.kind = kFillSolid;
    ground.flags = 0;
    ground.spacing = 80;
    ground.colour = saved.background;
    vgc->fill = ground;
    fillPath(vgc, n, types, points);
    vgc->fill = saved;
}

void hatchFill(Vgc* vgc, const Rect& bounds, const ClipArea* clip) {
    const FillAttr fill = vgc->fill;
    const LineAttr savedLine = vgc->line;
    const bool doubled = fill.flags & kFillDoubleLines;
    const bool crossed = fill.flags & kFillCrossed;
    int32_t step = toPageUnits(vgc, fill.spacing);
    if (doubled) step *= 2;
    if (step > 0) {
        drawLineSet(vgc, bounds, clip, {fill.angle, fill.width1, fill.style1, doubled ? 0.25 : 0.5}, step);
        if (doubled || crossed) {
            const int32_t angle2 = crossed ? (fill.angle + 90) % 360 : fill.angle;
            drawLineSet(vgc, bounds, clip, {angle2, fill.width2, fill.style2, doubled ? 0.75 : 0.5}, step);
        }
    }
    vgc->line = savedLine;
}

void dotFill(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points, int16_t isPath) {
    const FillAttr saved = vgc->fill;
    const LineAttr savedLine = vgc->line;
    const int32_t columnStep = toPageUnits(vgc, saved.spacing);
    if (columnStep <= 0 || n < 1) return;
    const bool square = saved.angle == 270;
    const int32_t rowStep = square ? columnStep : std::max(1, roundToInt(columnStep / 1.414));
    const int32_t dot = vgc->toDevice.lengthX(&vgc->toDevice, toPageUnits(vgc, saved.width1));
    Rect bounds;
    getPointsBounds(&bounds, n, points);

    const bool clipPaths = queryVgcValue(vgc, kQueryClipPaths) != 0;
    std::vector<Point> flat;
    std::vector<uint8_t> flatTypes;
    int32_t flatCount = 0;
    if (clipPaths) {
        setVgcClipPath(vgc, n, types, points);
        fillBackground(vgc, n, types, points);
    } else {
        fillBackground(vgc, n, types, points);
        if (isPath) {
            flat.resize(2048);
            flatTypes.resize(2048);
            flatCount = 2048;
            flattenPath(n, points, types, &flatCount, flat.data(), flatTypes.data(), 90, 1);
        }
    }
    vgc->fill.kind = kFillSolid;
    vgc->fill.flags = 0;
    auto inside = [&](int32_t x, int32_t y) {
        if (clipPaths) return true;
        if (isPath) return isPointInPolygon(x, y, flat.data(), flatTypes.data(), flatCount) != 0;
        return isPointInPolygon(x, y, points, types, n) != 0;
    };
    const int32_t firstRow = bounds.y / rowStep - 1, lastRow = (bounds.y + bounds.h) / rowStep + 1;
    const int32_t firstCol = bounds.x / columnStep - 1, lastCol = (bounds.x + bounds.w) / columnStep + 1;
    for (int32_t row = lastRow; row >= firstRow && !vgc->abort; --row) {
        const int32_t shift = (!square && (row & 1)) ? columnStep / 2 : 0;
        const int32_t y = row * rowStep;
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const int32_t x = col * columnStep + shift;
            if (!inside(x, y)) continue;
            Point centre;
            vgc->toDevice.point(&vgc->toDevice, x, y, &centre.x, &centre.y);
            drawRoundDot(vgc, centre.x, centre.y, dot);
        }
    }
    if (clipPaths) setVgcClipPath(vgc, 0, nullptr, nullptr);
    vgc->fill = saved;
    vgc->line = savedLine;
}

void gradientFill(Vgc* vgc, const Rect& bounds, const ClipArea* clip) {
    const FillAttr saved = vgc->fill;
    ColourRecord a = saved.colour, b = saved.background;
    int32_t theta = saved.angle % 360;
    if (theta < 0) theta += 360;
    const bool crowdReversed = theta >= 90 && theta < 270;
    const bool evenSpacing = saved.flags & kFillLinearReversed;
    if (crowdReversed && evenSpacing) std::swap(a, b);
    const bool hsv = saved.kind == kFillGradient;
    int32_t bands = getGradientBands(vgc);
    if (hsv) {
        int16_t ha, hb, s, v;
        rgbToHsv(a, &ha, &s, &v);
        rgbToHsv(b, &hb, &s, &v);
        bands = std::max(bands, bands * (hb - ha) / 60);
    }
    const Frame f = frameFor(bounds, foldAngle(theta));
    const double length = f.sMax - f.sMin;
    auto position = [&](int32_t k) -> double {
        if (evenSpacing) return mulDivRound(k, roundToInt(length), bands);
        double t = k >= bands - 1 || bands < 2 ? 1.0 : std::sqrt(std::sin(k * std::numbers::pi / (2.0 * bands - 2)));
        if (crowdReversed) t = 1 - t;
        return static_cast<double>(roundToInt(length * t));
    };
    for (int32_t i = 0; i < bands && !vgc->abort; ++i) {
        double s0 = f.sMin + position(i), s1 = f.sMin + position(std::min(i + 5, bands));
        if (s0 > s1) std::swap(s0, s1);
        const Point band[5] = {framePoint(f, s0, f.tMin), framePoint(f, s1, f.tMin), framePoint(f, s1, f.tMax),
                               framePoint(f, s0, f.tMax), framePoint(f, s0, f.tMin)};
        vgc->fill = saved;
        vgc->fill.kind = kFillSolid;
        vgc->fill.flags = 0;
        vgc->fill.colour = interpolate(a, b, i, bands, hsv);
        if (!clip) {
            drawDevicePolygon(vgc, 5, nullptr, band);
            continue;
        }
        Polygon piece = {nullptr, nullptr, 0};
        if (intersectPolygons(&piece, PathView{band, nullptr, 5}, *clip) && piece.count > 0)
            drawDevicePolygon(vgc, piece.count, piece.types, piece.points);
        freePolygon(&piece);
    }
    vgc->fill = saved;
}
