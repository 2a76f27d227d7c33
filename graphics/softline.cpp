// Software polylines: wide segments from boxes and polygons, round dots,
// dash runs cut from the 16-bit mask and arrowheads, for devices whose
// capability flags say they cannot draw such lines.
#include "graphics/softline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/base/numfunc.h"
#include "framework/base/sine.h"
#include "graphics/areafill.h"
#include "graphics/geometry.h"
#include "graphics/pointbuffer.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Minimum dash unit of a printer line, by style, page units.
int32_t printerStyleMinimum(int16_t style) {
    switch (style) {
        case 2:
        case 5: return 100;
        case 3:
        case 4:
        case 6: return 250;
        default: return 0;
    }
}

void drawPolygonOffsets(Vgc* vgc, int32_t x, int32_t y, const Point* offsets, int32_t n) {
    Point points[74];
    for (int32_t i = 0; i < n; ++i) points[i] = {x + offsets[i].x, y + offsets[i].y};
    points[n] = points[0];
    polygonToDriver(vgc, n + 1, points);
}

int32_t dashUnit(Vgc* vgc, int32_t w) {
    if (vgc->kind != kDevicePrinter || vgc->line.style < 1) return w;
    const int32_t unit = std::max<int32_t>(printerStyleMinimum(vgc->line.style), vgc->line.width);
    if (unit < 1) return 1;
    return std::max<int32_t>(vgc->toDevice.lengthX(&vgc->toDevice, unit), 1);
}

// The point at distance `t` along the segment from `a` (of length `length`)
// towards `b`, rounded to whole device units. Every point of a segment is
// taken from its own start and end, so rounding one dash end never moves the
// next.
Point pointOnSegment(Point a, Point b, double length, double t) {
    if (t >= length) return b;
    const double f = t / length;
    return {roundToInt(a.x + (static_cast<double>(b.x) - a.x) * f),
            roundToInt(a.y + (static_cast<double>(b.y) - a.y) * f)};
}

// Walks the polyline along the dash runs and draws the drawing runs. Each
// segment is walked by the distance along it, from 0 to its length: every
// step uses up a whole run (at least one device unit) or the rest of the
// segment, so a segment gives at most its length in pieces and ends exactly
// at its end point.
void walkDashes(Vgc* vgc, const Point* pts, int32_t n, const int32_t* runs, int32_t runCount, int32_t w, bool solid) {
    int32_t run = 0;
    double r = std::abs(runs[0]);
    bool drawing = runs[0] >= 0;
    bool widened = false;
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (vgc->abort) return;
        const Point start = pts[i], end = pts[i + 1];
        if (start == end) continue;
        const double length = pointDistance(start.x, start.y, end.x, end.y);
        const bool last = i + 2 == n;
        double t = 0;
        Point cur = start;
        for (;;) {
            if (r < 1) {
                run = (run + 1) % runCount;
                r = std::abs(runs[run]);
                drawing = runs[run] >= 0;
                widened = false;
            }
            const double rest = length - t;
            if (!solid && r < rest) {
                t += r;
                const Point split = pointOnSegment(start, end, length, t);
                if (drawing) drawWideSegment(vgc, cur.x, cur.y, split.x, split.y, w, 0);
                cur = split;
                r = 0;
                if (vgc->abort) return;
                continue;
            }
            if (drawing) drawWideSegment(vgc, cur.x, cur.y, end.x, end.y, w, last ? 0 : 1);
            r -= rest;
            if (r < w && !widened) {
                r = w;
                widened = true;
            }
            break;
        }
    }
}

// The point at distance `length` along the polyline from `from` towards
// `to` (step +1 or -1); `segment` gets the index of the point where the
// segment holding it starts. False when the polyline is shorter.
bool findPointAlong(const Point* pts, int32_t from, int32_t to, int32_t step, int32_t length, Point* at,
                    int32_t* segment) {
    int32_t sum = 0;
    for (int32_t i = from; i != to; i += step) {
        const Point a = pts[i], b = pts[i + step];
        const int32_t d = approxDistance(a.x, a.y, b.x, b.y);
        if (sum + d >= length && d > 0) {
            double ux, uy;
            unitVector(a.x, a.y, b.x, b.y, &ux, &uy);
            const int32_t remaining = length - sum;
            *at = {roundToInt(a.x + ux * remaining), roundToInt(a.y + uy * remaining)};
            *segment = i;
            return true;
        }
        sum += d;
    }
    return false;
}

} // namespace

int32_t makeDashRuns(uint16_t pattern, int32_t runs[16], int32_t unit) {
    int32_t n = 0;
    int prev = -1;
    for (int bit = 15; bit >= 0; --bit) {
        const int on = (pattern >> bit) & 1;
        if (on != prev) {
            runs[n++] = 0;
            prev = on;
        }
        runs[n - 1] += on ? unit : -unit;
    }
    return n;
}

void drawRoundDot(Vgc* vgc, int32_t x, int32_t y, int32_t width) {
    const int32_t r = std::max(width, 1) / 2;
    if (r <= 1) {
        boxToDriver(vgc, {x - 1, y - 1}, {x + 1, y + 1});
        return;
    }
    if (r == 2) {
        boxToDriver(vgc, {x - 1, y - 2}, {x + 1, y + 2});
        boxToDriver(vgc, {x - 2, y - 1}, {x + 2, y + 1});
        return;
    }
    if (r == 3) {
        static const Point octagon[8] = {{3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}, {3, -1}};
        drawPolygonOffsets(vgc, x, y, octagon, 8);
        return;
    }
    if (r == 4) {
        static const Point dodecagon[12] = {{4, 1},   {3, 3},   {1, 4},   {-1, 4}, {-3, 3}, {-4, 1},
                                            {-4, -1}, {-3, -3}, {-1, -4}, {1, -4}, {3, -3}, {4, -1}};
        drawPolygonOffsets(vgc, x, y, dodecagon, 12);
        return;
    }
    Point circle[72];
    for (int i = 0; i < 72; ++i) {
        const auto degrees = static_cast<int16_t>(i * 5);
        circle[i] = {roundToInt(cosDeg(degrees) * static_cast<double>(r) / 32767),
                     roundToInt(sinDeg(degrees) * static_cast<double>(r) / 32767)};
    }
    drawPolygonOffsets(vgc, x, y, circle, 72);
}

namespace {

// A segment one device unit wide (the dashes of a printer's thin lines):
// the wide form's box or polygon would have no width and draw nothing, so it
// is given one unit across: a box of one row or column, else a band one unit
// high (flat segments) or wide (steep ones).
void drawThinSegment(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (y0 == y1) {
        boxToDriver(vgc, {std::min(x0, x1), y0 - 1}, {std::max(x0, x1), y0});
        return;
    }
    if (x0 == x1) {
        boxToDriver(vgc, {x0, std::min(y0, y1)}, {x0 + 1, std::max(y0, y1)});
        return;
    }
    const bool flat = std::abs(x1 - x0) >= std::abs(y1 - y0);
    const int32_t ox = flat ? 0 : 1, oy = flat ? 1 : 0;
    const Point band[5] = {{x0, y0}, {x1, y1}, {x1 + ox, y1 + oy}, {x0 + ox, y0 + oy}, {x0, y0}};
    polygonToDriver(vgc, 5, band);
}

} // namespace

void drawWideSegment(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int16_t join) {
    if (width <= 1) return drawThinSegment(vgc, x0, y0, x1, y1);
    const int32_t e = width - 1, h1 = e / 2, h2 = e - h1;
    double ux, uy;
    unitVector(x0, y0, x1, y1, &ux, &uy);
    const int32_t oa = roundToInt(h1 * uy), ob = -roundToInt(h1 * ux);
    const int32_t oc = -roundToInt(h2 * uy), od = roundToInt(h2 * ux);
    if (y0 == y1) {
        boxToDriver(vgc, {std::min(x0, x1), y0 + std::min(ob, od)}, {std::max(x0, x1), y0 + std::max(ob, od)});
    } else if (x0 == x1) {
        boxToDriver(vgc, {x0 + std::min(oa, oc), std::min(y0, y1)}, {x0 + std::max(oa, oc), std::max(y0, y1)});
    } else {
        const Point quad[5] = {
            {x0 + oa, y0 + ob}, {x0 + oc, y0 + od}, {x1 + oc, y1 + od}, {x1 + oa, y1 + ob}, {x0 + oa, y0 + ob}};
        polygonToDriver(vgc, 5, quad);
    }
    if (join) drawRoundDot(vgc, x1, y1, e);
}

void drawArrowHead(Vgc* vgc, int32_t length, int32_t bx, int32_t by, int32_t tx, int32_t ty) {
    const int32_t half = vgc->toLogical.lengthX(&vgc->toLogical, 4) + 2 * vgc->deviceLineWidth;
    double ux, uy;
    unitVector(bx, by, tx, ty, &ux, &uy);
    const int32_t dx = roundToInt(uy * half), dy = roundToInt(ux * half);
    if (length >= 0) {
        bx = roundToInt(tx - length * ux);
        by = roundToInt(ty - length * uy);
    }
    const Point head[4] = {{tx, ty}, {bx + dx, by - dy}, {bx - dx, by + dy}, {tx, ty}};
    polygonToDriver(vgc, 4, head);
}

int32_t addPolylineArrows(Vgc* vgc, const Point* pts, int32_t count, Point* out) {
    const int32_t length = vgc->toLogical.lengthX(&vgc->toLogical, 18) + 5 * vgc->deviceLineWidth;
    Point startBase = pts[0], endBase = pts[count - 1];
    int32_t firstInner = 1, lastInner = count - 2;
    if (vgc->line.lineEnd == 1) {
        int32_t segment;
        if (findPointAlong(pts, 0, count - 1, 1, length, &startBase, &segment)) {
            drawArrowHead(vgc, -1, startBase.x, startBase.y, pts[0].x, pts[0].y);
            firstInner = segment + 1;
        } else {
            startBase = pts[count - 1];
            drawArrowHead(vgc, length, startBase.x, startBase.y, pts[0].x, pts[0].y);
            firstInner = count;
        }
    }
    if (vgc->line.lineJoin == 1) {
        int32_t segment;
        if (findPointAlong(pts, count - 1, 0, -1, length, &endBase, &segment)) {
            drawArrowHead(vgc, -1, endBase.x, endBase.y, pts[count - 1].x, pts[count - 1].y);
            lastInner = segment - 1;
        } else {
            endBase = pts[0];
            drawArrowHead(vgc, length, endBase.x, endBase.y, pts[count - 1].x, pts[count - 1].y);
            lastInner = -1;
        }
    }
    const int32_t inner = lastInner - firstInner + 1;
    if (inner + 2 < 2) return 0;
    int32_t n = 0;
    out[n++] = startBase;
    for (int32_t i = firstInner; i <= lastInner; ++i) out[n++] = pts[i];
    out[n++] = endBase;
    return n;
}

void strokePolylineSoftware(Vgc* vgc, int32_t count, const Point* points) {
    if (count < 1) return;
    PointBuffer shortened(count <= kLocalPoints ? kLocalPoints : count + 20);
    if (!shortened.data()) return;
    const FillAttr savedFill = vgc->fill;
    vgc->fill.kind = kFillSolid;
    vgc->fill.flags = 0;
    vgc->fill.colour = vgc->line.colour;

    int32_t w = vgc->deviceLineWidth;
    if (w % 2 == 0) {
        ++w;
        vgc->deviceLineWidth = static_cast<int16_t>(w);
    }
    int32_t runs[16];
    const int32_t runCount = makeDashRuns(vgc->line.dashMask, runs, dashUnit(vgc, w));
    const bool solid = vgc->line.dashMask == 0xFFFF;

    const Point* pts = points;
    int32_t n = count;
    if (vgc->line.lineEnd == 1 || vgc->line.lineJoin == 1) {
        n = addPolylineArrows(vgc, points, count, shortened.data());
        pts = shortened.data();
    }
    if (vgc->kind != kDevicePrinter && w == 1) {
        if (n >= 2) strokeDriverPolyline(vgc, n, pts);
    } else if (n >= 2) {
        if (solid && vgc->line.lineEnd != 0) drawRoundDot(vgc, pts[0].x, pts[0].y, w);
        walkDashes(vgc, pts, n, runs, runCount, w, solid);
        if (solid && vgc->line.lineJoin != 0) drawRoundDot(vgc, pts[n - 1].x, pts[n - 1].y, w);
    }
    vgc->fill = savedFill;
}
