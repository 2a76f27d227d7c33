// Software hatch, dot and gradient fills: hatch line sets at an angle, a dot
// grid anchored at the page origin, and overlapping gradient bands in RGB or
// HSV, each clipped to the area by the device or in software. Hatch lines and
// dots are walked only over the part of the area that reaches the device's
// surface, and never more densely than the device can show them, so that an
// area of any size costs no more than the surface it lands on.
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

// A rectangle in page units held in doubles: the areas come from any int32
// coordinates, whose spans do not fit an int32.
struct Box {
    double x0, y0, x1, y1;
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// The inclusive bounds of the points: one unit past the largest coordinates.
Box boundsOf(int32_t n, const Point* points) {
    Box box = {1e300, 1e300, -1e300, -1e300};
    for (int32_t i = 0; i < n; ++i)
        box = {std::min<double>(box.x0, points[i].x), std::min<double>(box.y0, points[i].y),
               std::max(box.x1, points[i].x + 1.0), std::max(box.y1, points[i].y + 1.0)};
    return box;
}

// The most hatch lines and dots one fill draws where the device does not say
// its size; where it does, two lines for each device unit of its sides, and
// a dot for each four of its pixels.
constexpr double kMaxUnsizedLines = 1 << 14;
constexpr double kMaxUnsizedDots = 1 << 20;

// The device's surface in device units, or false when the device does not say.
bool deviceSize(Vgc* vgc, double* width, double* height) {
    *width = static_cast<double>(queryVgcValue(vgc, kQueryWidth));
    *height = static_cast<double>(queryVgcValue(vgc, kQueryHeight));
    return *width > 0 && *height > 0;
}

// The part of `area` that can reach the device: its surface taken back to
// page units, widened by `margin` page units, intersected with the area. The
// area itself where the device does not say its size; empty when the
// transform squeezes the page to nothing.
Box visiblePart(Vgc* vgc, const Box& area, double margin) {
    double w, h;
    if (!deviceSize(vgc, &w, &h)) return area;
    const double* m = vgc->toDevice.matrix;
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(det) > 1e-300)) return {1, 1, 0, 0};
    const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Box seen = {1e300, 1e300, -1e300, -1e300};
    for (const auto& c : corners) {
        const double dx = c[0] - m[4], dy = c[1] - m[5];
        const double x = (dx * m[3] - dy * m[2]) / det, y = (dy * m[0] - dx * m[1]) / det;
        seen = {std::min(seen.x0, x), std::min(seen.y0, y), std::max(seen.x1, x), std::max(seen.y1, y)};
    }
    return {std::max(area.x0, seen.x0 - margin), std::max(area.y0, seen.y0 - margin),
            std::min(area.x1, seen.x1 + margin), std::min(area.y1, seen.y1 + margin)};
}

// How many page units make one device unit, the larger of both directions.
double pageUnitsPerDeviceUnit(const Vgc* vgc) {
    const double* m = vgc->toDevice.matrix;
    const double sx = std::hypot(m[0], m[1]), sy = std::hypot(m[2], m[3]);
    const double smaller = std::min(sx, sy);
    return smaller > 1e-300 ? 1 / smaller : 1e300;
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

Frame frameFor(const Box& r, int32_t degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Frame f{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 1e300, -1e300, 1e300, -1e300};
    const double xs[2] = {r.x0, r.x1};
    const double ys[2] = {r.y0, r.y1};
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
bool cutToRect(const Box& r, double px, double py, double dx, double dy, Point* a, Point* b) {
    double lo = -1e300, hi = 1e300;
    const double mins[2] = {r.x0, r.y0};
    const double maxs[2] = {r.x1, r.y1};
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

// How many steps of a grid to take at once so that its lines, `count` of them
// over the part drawn, stand at least a device unit apart and number no more
// than `most`.
double strideFor(const Vgc* vgc, double step, double count, double most) {
    const double apart = std::ceil(pageUnitsPerDeviceUnit(vgc) / step);
    const double fewer = std::ceil(count / most);
    return std::max({1.0, apart, fewer});
}

void drawLineSet(Vgc* vgc, const Box& bounds, const ClipArea* clip, const LineSet& set, int32_t step) {
    LineAttr line = kDefaultLineAttr;
    line.colour = vgc->fill.colour;
    line.width = toPageUnits(vgc, set.width);
    line.style = set.style;
    vgc->line = line;
    const int32_t angle = foldAngle(set.angle);
    const Box seen = visiblePart(vgc, bounds, std::abs(line.width) + step);
    if (seen.empty()) return;
    // The lines stay where the whole area puts them; only those over the
    // part seen are drawn.
    const Frame whole = frameFor(bounds, angle), part = frameFor(seen, angle);
    double w, h, most = kMaxUnsizedLines;
    if (deviceSize(vgc, &w, &h)) most = 2 * (w + h);
    const double stride = step * strideFor(vgc, step, (part.tMax - part.tMin) / step, most);
    const double first = whole.tMin + set.offset * step;
    const double skip = std::max(0.0, std::ceil((part.tMin - first) / stride));
    for (double j = skip;; ++j) {
        const double t = first + j * stride;
        if (t > part.tMax || vgc->abort) break;
        const double px = t * whole.nx, py = t * whole.ny;
        Point a, b;
        if (!cutToRect(seen, px, py, whole.dx, whole.dy, &a, &b)) continue;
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

void hatchFill(Vgc* vgc, int32_t n, const Point* points, const ClipArea* clip) {
    const FillAttr fill = vgc->fill;
    const LineAttr savedLine = vgc->line;
    const bool doubled = fill.flags & kFillDoubleLines;
    const bool crossed = fill.flags & kFillCrossed;
    int32_t step = toPageUnits(vgc, fill.spacing);
    if (doubled) step *= 2;
    if (step > 0) {
        const Box area = boundsOf(n, points);
        drawLineSet(vgc, area, clip, {fill.angle, fill.width1, fill.style1, doubled ? 0.25 : 0.5}, step);
        if (doubled || crossed) {
            const int32_t angle2 = crossed ? (fill.angle + 90) % 360 : fill.angle;
            drawLineSet(vgc, area, clip, {angle2, fill.width2, fill.style2, doubled ? 0.75 : 0.5}, step);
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
    const Box area = boundsOf(n, points);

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
    // The grid is anchored at the page origin; only its rows and columns over
    // the part seen are walked, a dot's width beyond it.
    const Box seen = visiblePart(vgc, area, columnStep + std::abs(dot) * pageUnitsPerDeviceUnit(vgc));
    if (!seen.empty()) {
        double w, h, most = kMaxUnsizedDots;
        if (deviceSize(vgc, &w, &h)) most = std::max(1.0, w * h / 4); // dots two device units apart
        const double count = ((seen.y1 - seen.y0) / rowStep + 3) * ((seen.x1 - seen.x0) / columnStep + 3);
        // A stride of k steps leaves one dot of k * k.
        const auto stride = static_cast<int64_t>(strideFor(vgc, rowStep, std::sqrt(count), std::sqrt(most)));
        const int64_t rows = stride * rowStep, columns = stride * columnStep;
        const auto firstRow = static_cast<int64_t>(std::trunc(seen.y0 / rows)) - 1;
        const auto lastRow = static_cast<int64_t>(std::trunc(seen.y1 / rows)) + 1;
        const auto firstCol = static_cast<int64_t>(std::trunc(seen.x0 / columns)) - 1;
        const auto lastCol = static_cast<int64_t>(std::trunc(seen.x1 / columns)) + 1;
        auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        for (int64_t row = lastRow; row >= firstRow && !vgc->abort; --row) {
            const int64_t shift = (!square && (row & 1)) ? columns / 2 : 0;
            const int64_t y = row * rows;
            if (!fits(y)) continue;
            for (int64_t col = firstCol; col <= lastCol; ++col) {
                const int64_t x = col * columns + shift;
                if (!fits(x) || !inside(static_cast<int32_t>(x), static_cast<int32_t>(y))) continue;
                Point centre;
                vgc->toDevice.point(&vgc->toDevice, static_cast<int32_t>(x), static_cast<int32_t>(y), &centre.x,
                                    &centre.y);
                drawRoundDot(vgc, centre.x, centre.y, dot);
            }
        }
    }
    if (clipPaths) setVgcClipPath(vgc, 0, nullptr, nullptr);
    vgc->fill = saved;
    vgc->line = savedLine;
}

void gradientFill(Vgc* vgc, int32_t n, const Point* points, const ClipArea* clip) {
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
    const Frame f = frameFor(boundsOf(n, points), foldAngle(theta));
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
