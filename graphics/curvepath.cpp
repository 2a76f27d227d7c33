// Curved outlines as cubic Bezier paths: rounded rectangles, elliptic arcs,
// pies and whole ellipses.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/base/numfunc.h"
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"

// Builds outlines as an array of points with a parallel array of types, where kPointBezier marks
// the start of a cubic curve that takes the next three points, and 0 marks any other point. Arcs
// and ellipses begin as a circle of radius ry around the origin; arcToPath then stretches it to
// rx, moves it to the centre and rotates it. Angles are in tenths of a degree. The caller supplies
// both arrays, with room for kRoundRectPoints or kArcPathMaxPoints entries.
void makeRoundRectPath(const CornerBox& box, int32_t radius, Point out[kRoundRectPoints],
                       uint8_t types[kRoundRectPoints], int32_t* count) {
    const int32_t x0 = std::min(box.x0, box.x1), x1 = std::max(box.x0, box.x1);
    const int32_t y0 = std::min(box.y0, box.y1), y1 = std::max(box.y0, box.y1);
    int32_t r = std::max(radius, 0);
    // The radius is held to half of each side, far edge included: a box from 0 to 10 allows at
    // most 11 / 2 = 5.
    r = std::min(r, (x1 - x0 + 1) / 2);
    r = std::min(r, (y1 - y0 + 1) / 2);
    // Control points lie a third of the radius from the corner, so with r = 9 they are 6 along
    // from the end of the straight edge.
    const int32_t f = r / 3;
    const Point outline[kRoundRectPoints] = {{x0 + r, y0}, {x1 - r, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y0 + r},
                                             {x1, y1 - r}, {x1, y1 - f}, {x1 - f, y1}, {x1 - r, y1}, {x0 + r, y1},
                                             {x0 + f, y1}, {x0, y1 - f}, {x0, y1 - r}, {x0, y0 + r}, {x0, y0 + f},
                                             {x0 + f, y0}, {x0 + r, y0}};
    for (int32_t i = 0; i < kRoundRectPoints; ++i) {
        out[i] = outline[i];
        // The four corners start at these points; the points between one corner's end and the next
        // one's start join by straight edges.
        types[i] = (i == 1 || i == 5 || i == 9 || i == 13) ? kPointBezier : 0;
    }
    *count = kRoundRectPoints;
}

namespace {

Point pointOnCircle(int32_t angle, int32_t r) {
    const double radians = angle / 10.0 * std::numbers::pi / 180.0;
    // The sine is negated because y grows downward, so angles run anticlockwise on the page: 900
    // with r = 100 gives (0, -100).
    return {roundToInt(std::cos(radians) * r), roundToInt(-std::sin(radians) * r)};
}

// Control point a 33/60 of the way from the end point towards the corner.
Point controlTowards(Point p, Point corner) {
    return {static_cast<int32_t>(p.x + (int64_t{corner.x} - p.x) * 33 / 60),
            static_cast<int32_t>(p.y + (int64_t{corner.y} - p.y) * 33 / 60)};
}

int32_t buildEllipse(Point* out, uint8_t* types, int32_t r) {
    const int32_t k = roundToInt(r * 33.0 / 60.0);
    const Point circle[13] = {{0, -r}, {k, -r}, {r, -k}, {r, 0},   {r, k},   {k, r}, {0, r},
                              {-k, r}, {-r, k}, {-r, 0}, {-r, -k}, {-k, -r}, {0, -r}};
    for (int i = 0; i < 13; ++i) {
        out[i] = circle[i];
        // Each quarter starts on a multiple of 3; point 12 only closes the outline, so no curve
        // starts there.
        types[i] = (i % 3 == 0 && i < 12) ? kPointBezier : 0;
    }
    return 13;
}

int32_t buildArc(Point* out, uint8_t* types, int32_t r, int32_t start, int32_t end) {
    // An end of 0 means the full turn, and an end before the start wraps past it: 3000 to 600
    // becomes 3000 to 4200.
    if (end == 0) end = 3600;
    if (end < start) end += 3600;
    int32_t n = 0;
    int32_t angle = start;
    Point p0 = pointOnCircle(angle, r);
    out[n] = p0;
    types[n++] = kPointBezier;
    // Leaves two places free for the centre and closing points that arcToPath adds to a pie.
    while (angle < end && n + 3 <= kArcPathMaxPoints - 2) {
        // Rounds down for negative angles too, so each curve stops at the next quarter boundary
        // and spans at most 90 degrees: -450 gives quarter -1 and next = 0.
        const int32_t quarter = angle >= 0 ? angle / 900 : (angle - 899) / 900;
        const int32_t next = std::min((quarter + 1) * 900, end);
        const Point p1 = pointOnCircle(next, r);
        Point corner;
        // A second point on the tangent, found by turning the radius a right angle. For r = 100
        // from 0 to 900, the tangents at (100, 0) and (0, -100) meet at (100, -100), giving
        // controls (100, -55) and (55, -100).
        const Point tangent0 = {p0.x + p0.y, p0.y - p0.x};
        const Point tangent1 = {p1.x - p1.y, p1.y + p1.x};
        if (!intersectLines(&corner.x, &corner.y, p0, tangent0, p1, tangent1)) corner = p0;
        out[n] = controlTowards(p0, corner);
        types[n++] = 0;
        out[n] = controlTowards(p1, corner);
        types[n++] = 0;
        out[n] = p1;
        types[n++] = next < end ? kPointBezier : 0;
        p0 = p1;
        angle = next;
    }
    return n;
}

} // namespace

int32_t arcToPath(Point* out, uint8_t* types, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start,
                  int32_t end, int32_t rotation, int16_t pie) {
    if (rx == 0) rx = 1;
    // ry is a divisor in the stretch below, so it must not be 0.
    if (ry == 0) ry = 1;
    int32_t n;
    if (start == 0 && end == 3600) {
        n = buildEllipse(out, types, ry);
    } else {
        n = buildArc(out, types, ry, start, end);
        if (pie) {
            // The centre is still the origin at this stage; the loop below moves it with the rest.
            // A full ellipse gets no such spokes.
            out[n] = {0, 0};
            types[n++] = 0;
            out[n] = out[0];
            types[n++] = 0;
        }
    }
    Rotation turn;
    if (rotation != 0) initRotation(cx, cy, static_cast<int16_t>(rotation), &turn);
    for (int32_t i = 0; i < n; ++i) {
        // Only x is stretched, as the circle already has radius ry. Rotation has to come after
        // this, or the ellipse's axes would not turn.
        int32_t x = cx + roundToInt(static_cast<double>(out[i].x) * rx / ry);
        int32_t y = cy + out[i].y;
        if (rotation != 0) rotatePoint(&x, &y, turn);
        out[i] = {x, y};
    }
    return n;
}

void fillArcPath(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                 int32_t rotation) {
    Point points[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    const int32_t n = arcToPath(points, types, cx, cy, rx, ry, start, end, rotation, 1);
    fillPath(vgc, n, types, points);
}

void strokeArcPath(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                   int32_t rotation) {
    Point points[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    const int32_t n = arcToPath(points, types, cx, cy, rx, ry, start, end, rotation, 0);
    strokePath(vgc, n, types, points);
}
