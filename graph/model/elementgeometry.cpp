// Geometry routines of the element classes.
#include "graph/model/elementgeometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "framework/base/numfunc.h"
#include "graphics/geometry.h"
#include "graphics/attributes.h"
#include "graphics/vgc.h"

const LineAttr kOutlineViewPen = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};
const LineAttr kNotPrintedPen = {{0, 0, 0, 255}, -1, 0, 0, 7, 0x5555};

namespace {

constexpr int16_t kOverpaint = 1;
constexpr int32_t kPathFlattenPoints = 125;

double distance(Point a, Point b) { return pointDistance(a.x, a.y, b.x, b.y); }

// The segment that ends at point i + 1 exists (no new figure starts there).
bool segmentLeadsTo(const uint8_t* flags, int32_t i) { return !flags || !(flags[i] & pointflag::newFigure); }

// Keeps `value` when a quotient came out infinite or undefined.
int32_t roundOrKeep(double candidate, int32_t value) {
    return std::isfinite(candidate) ? roundToInt(candidate) : value;
}

} // namespace

// With a width of 5 the result is 2, or 10 when either end has style 1.
int32_t lineExtent(const ElementLineAttr& line) {
    ElementLineFields f = getLineFields(line);
    if (f.mode != linemode::drawn) return 0;
    if (f.startEnd == 1 || f.finishEnd == 1) return 2 * int32_t(line.width);
    return int32_t(line.width) >> 1;
}

FillAttr toFillAttr(const ElementFillAttr& fill) {
    // The block starts zeroed, so a field of FillAttr that is not copied below is 0 and not left
    // undefined.
    FillAttr out{};
    out.kind = fill.kind;
    out.flags = fill.style;
    out.spacing = fill.spacing;
    out.colour = fill.colour;
    out.background = fill.background;
    out.angle = fill.angle;
    out.width1 = fill.hatchA;
    out.width2 = fill.hatchB;
    out.style1 = fill.hatchC;
    out.style2 = fill.hatchD;
    return out;
}

// The old packed value is read to keep the line mode, so the record must be initialised before the
// call. Line end 2, join 1 and style 5 give 2 + 4 + 80 = 86 in the low bits.
ElementLineAttr* packLineAttributes(ElementLineAttr* out, const LineAttr& in) {
    out->colour = in.colour;
    out->width = in.width;
    out->packed =
        uint16_t((out->packed & 0xF800) | (in.lineEnd & 0x3) | (in.lineJoin & 0x3) << 2 | (in.style & 0x7F) << 4);
    return out;
}

Vgc* setAttributesForDraw(Vgc* vgc, const ElementLineAttr* line, const ElementFillAttr* fill) {
    if (vgc->outlineView) {
        setLineAttr(vgc, kOutlineViewPen);
    } else {
        if (line) {
            // Starting from the context's present line block keeps its value in any field that the
            // unpacking does not set.
            LineAttr expanded = vgc->line;
            unpackLineAttributes(&expanded, line);
            setLineAttr(vgc, expanded);
        }
        if (fill) setFillAttr(vgc, toFillAttr(*fill));
    }
    vgc->drawMode = kOverpaint;
    return vgc;
}

int32_t skewPoints(DistortParams* params, Point* points, int32_t n) {
    // Both spans are divisors below, so an empty extent leaves the points alone.
    if (params->spanX == 0 || params->spanY == 0) return n;
    if (params->perspective == 1) return perspectivePoints(params, points, n);
    for (int32_t i = 0; i < n; ++i) {
        // Both distances are taken before either coordinate changes, so the vertical shift does
        // not depend on the horizontal one. They are absolute, so points on both sides of the
        // anchor move the same way. With spanY 100 and shiftX 20, a point 50 from anchorY moves 10
        // in x.
        double dx = std::fabs(double(points[i].x) - params->anchorX);
        double dy = std::fabs(double(points[i].y) - params->anchorY);
        points[i].x += roundToInt(params->shiftX * dy / params->spanY);
        points[i].y += roundToInt(params->shiftY * dx / params->spanX);
    }
    return n;
}

// Each point goes through up to two passes, one for each nonzero shift. The second works on the x
// and y that the first produced and uses the runY it left behind. As this state also carries over
// to the next point, neither the passes nor the points can be reordered without changing the
// result.
int32_t perspectivePoints(DistortParams* p, Point* points, int32_t n) {
    if (p->spanX == 0 || p->spanY == 0) return n;
    for (int32_t i = 0; i < n; ++i) {
        int32_t x = points[i].x;
        int32_t y = points[i].y;
        if (p->shiftX != 0) {
            p->edgeY1 = y;
            // On the anchor line and on the opposite edge y stays as it is; only between or beyond
            // them is it moved to the intersection of two lines.
            if (y != p->anchorY && y != p->anchorY - p->spanY) {
                p->runY = p->edgeY2 - y;
                p->scratch = double(p->runX) / p->runY;
                // Equal slopes mean parallel lines without an intersection, so y is kept.
                if (p->scratch != p->slope)
                    y = roundOrKeep((p->intercept - p->edgeX1 + y * p->scratch) / (p->scratch - p->slope), y);
            }
            // The shift grows with the distance from the anchor in both directions. With the
            // anchor at 0, ratioX 0.5, spanX 100, x 40 and y 50 it is 50 * 0.5 * 40 / 100 = 10.
            x += roundOrKeep((double(y) - p->anchorY) * p->ratioX * (double(x) - p->anchorX) / p->spanX, 0);
        }
        if (p->shiftY != 0) {
            p->edgeX1 = x;
            if (x != p->anchorX && x != p->anchorX - p->spanX) {
                p->runX = p->edgeX2 - x;
                p->scratch = double(p->runY) / p->runX;
                if (p->scratch != p->slope)
                    x = roundOrKeep((p->intercept - p->edgeY1 + x * p->scratch) / (p->scratch - p->slope), x);
            }
            y += roundOrKeep((double(x) - p->anchorX) * p->ratioY * (double(y) - p->anchorY) / p->spanY, 0);
        }
        points[i] = {x, y};
    }
    return n;
}

// Compares the angle of the segment with the angle from its corner to the point; the sine of the
// difference times the point's distance from that corner is the distance to the line. For
// (0,0)-(10,0) and the point (5,2) this gives about 1.5, so tolerance 2 hits and 1 does not.
int16_t hitTestSegment(Point start, Point end, Point point, int32_t tolerance) {
    int64_t left = std::min(start.x, end.x);
    int64_t top = std::min(start.y, end.y);
    // The added 1 keeps width and height at least 1, even for a horizontal, vertical or
    // single-point segment. The 64-bit type avoids overflow between distant coordinates.
    int64_t w = int64_t(std::max(start.x, end.x)) - left + 1;
    int64_t h = int64_t(std::max(start.y, end.y)) - top + 1;
    int64_t t = tolerance;
    // The distance below is measured to the endless line, so this box, widened by the tolerance,
    // is what limits hits to the neighbourhood of the segment.
    if (point.x < left - t || point.x >= left - t + w + 2 * t) return 0;
    if (point.y < top - t || point.y >= top - t + h + 2 * t) return 0;
    double dx = double(point.x - left);
    double dy = double(point.y - top);
    // A segment that rises from left to right measures y from the other side.
    if ((start.x == left && start.y > top) || (start.y == top && start.x > left)) dy = double(h) - dy;
    double a = std::atan2(double(h), double(w));
    double b = dx == 0 ? (dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2) : std::atan(dy / dx);
    double d = std::fabs(std::sin(a - b)) * std::sqrt(dx * dx + dy * dy);
    // The comparison is strict, so a tolerance of 0 hits nothing, not even a point exactly on the
    // line.
    return tolerance > d ? 1 : 0;
}

int16_t polylineHitTest(const Point* points, const uint8_t* flags, int32_t n, int32_t tolerance, Point point,
                        int16_t inside, int16_t edges) {
    if (n < 1) return 0;
    if (inside && isPointInPolygon(point.x, point.y, points, flags, n)) return 1;
    if (!edges) return 0;
    // No segment is tested from the last point back to the first; a closed outline has to repeat
    // its first point for that edge to be hit.
    for (int32_t i = 0; i + 1 < n; ++i)
        if (segmentLeadsTo(flags, i + 1) && hitTestSegment(points[i], points[i + 1], point, tolerance)) return 1;
    return 0;
}

int16_t snapToVertex(Point vertex, Point* point, int32_t tolerance, int16_t* mode) {
    // The test is a square and includes its border: with tolerance 3 an offset of (3,3) still
    // snaps, although the distance is about 4.2. The 64-bit differences cannot overflow.
    if (std::abs(int64_t(vertex.x) - point->x) > tolerance || std::abs(int64_t(vertex.y) - point->y) > tolerance)
        return 0;
    *point = vertex;
    *mode = 1;
    return 1;
}

// Modes: bit 1 (2): the foot of the perpendicular; 8: the nearer end point
// (mode 1 afterwards); 16: the midpoint; 32: the nearer third point; 64: the
// quarter, half or three-quarter point whose reference point (start, middle,
// end) is nearest. Integer divisions truncate toward zero.
int16_t snapOnSegment(Point* point, Point start, Point end, int16_t* mode) {
    // The original position is kept because the caller's point is overwritten with the result.
    const Point p = *point;
    const int32_t ex = end.x - start.x;
    const int32_t ey = end.y - start.y;
    if (*mode & 2) {
        Point foot;
        if (ex == 0 && ey == 0) {
            foot = start;
        } else if (ey == 0) {
            foot = {p.x, start.y};
        } else if (ex == 0) {
            foot = {start.x, p.y};
        } else {
            // The fraction t is the projection onto the segment: for (0,0)-(10,10) and the point
            // (6,2) it is 80 / 200 = 0.4, which gives (4,4). It is not limited to 0 to 1, so
            // callers run hitTestSegment first to stay near the segment.
            double t =
                ((double(p.x) - start.x) * ex + (double(p.y) - start.y) * ey) / (double(ex) * ex + double(ey) * ey);
            foot = {roundToInt(start.x + t * ex), roundToInt(start.y + t * ey)};
        }
        *point = foot;
        *mode = 2;
        return 1;
    }
    // The whole value is compared, not single bits, so a combination such as 9 falls through to
    // the default.
    switch (*mode) {
        case 8:
            *point = distance(p, start) < distance(p, end) ? start : end;
            *mode = 1;
            return 1;
        case 16: *point = {start.x + ex / 2, start.y + ey / 2}; break;
        case 32:
            // Dividing before doubling makes the far point twice the near one: a run of 100 gives
            // 33 and 66, not 67.
            if (distance(p, start) < distance(p, end))
                *point = {start.x + ex / 3, start.y + ey / 3};
            else
                *point = {start.x + 2 * (ex / 3), start.y + 2 * (ey / 3)};
            break;
        case 64: {
            const Point middle = {start.x + ex / 2, start.y + ey / 2};
            const Point candidates[3] = {
                {start.x + ex / 4, start.y + ey / 4}, middle, {start.x + 3 * (ex / 4), start.y + 3 * (ey / 4)}};
            const Point references[3] = {start, middle, end};
            int best = 0;
            // A tie goes to the later reference. On a run from 0 to 100, position 20 is nearest
            // the start and gives 25, while 25 is as near to the middle and gives 50.
            for (int i = 1; i < 3; ++i)
                if (distance(p, references[i]) <= distance(p, references[best])) best = i;
            *point = candidates[best];
            break;
        }
        default: return 0;
    }
    *mode = 2;
    return 1;
}

int16_t snapToSegments(const Point* points, const uint8_t* flags, int32_t n, Point* point, int32_t tolerance,
                       int16_t* mode) {
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (!segmentLeadsTo(flags, i + 1)) continue;
        if (hitTestSegment(points[i], points[i + 1], *point, tolerance) &&
            snapOnSegment(point, points[i], points[i + 1], mode))
            return 1;
    }
    return 0;
}

int16_t snapToPath(const Point* points, const uint8_t* flags, int32_t n, Point* point, int32_t tolerance,
                   int16_t* mode) {
    if (n < 1) return 0;
    const bool vertices = (*mode & 1) != 0;
    // The first point is tested here because the loop only tests the end point of each segment.
    if (vertices && snapToVertex(points[0], point, tolerance, mode)) return 1;
    for (int32_t i = 0; i + 1 < n;) {
        // A curve needs three more points; without them the point is handled as the start of a
        // straight segment. Its two control points are not offered as vertices.
        if (flags && (flags[i] & pointflag::bezier) && i + 3 < n) {
            if (vertices && snapToVertex(points[i + 3], point, tolerance, mode)) return 1;
            if (*mode & 2) {
                Point flat[kMaxFlattenedPoints];
                int16_t level = chooseFlattenLevel(1, 0, kPathFlattenPoints, 100);
                int32_t count = flattenBezier(&points[i], level, flat);
                // The flattened points form one unbroken run, so they need no flags.
                if (snapToSegments(flat, nullptr, count, point, tolerance, mode)) return 1;
            }
            // The end point of the curve is the start of the next segment.
            i += 3;
            continue;
        }
        if (vertices && snapToVertex(points[i + 1], point, tolerance, mode)) return 1;
        // The segment is tried after its own end vertex but before later ones, so an earlier
        // segment can win over a vertex further along the path.
        if (segmentLeadsTo(flags, i + 1) && hitTestSegment(points[i], points[i + 1], *point, tolerance) &&
            snapOnSegment(point, points[i], points[i + 1], mode))
            return 1;
        ++i;
    }
    return 0;
}

int32_t computePolylineSize(int16_t type, int32_t n) {
    if (type == elementtype::openPolyline) return 80 + 8 * n;
    // The flag bytes are rounded up to an even count: 3 points take 80 + 24 + 4 = 108 bytes.
    if (type == elementtype::polyline) return 80 + 8 * n + ((n + 1) & ~1);
    return 0;
}

int32_t copyPoints(const Point* source, int32_t n, Point* destination) {
    // The two ranges may overlap, which memcpy would not allow.
    if (n > 0) std::memmove(destination, source, size_t(n) * sizeof(Point));
    return n;
}

void setPointFlags(Point* points, int32_t n, const uint8_t* flags) {
    // The buffer must have room for n more bytes behind its n points.
    if (n > 0) std::memmove(reinterpret_cast<uint8_t*>(points + n), flags, size_t(n));
}
