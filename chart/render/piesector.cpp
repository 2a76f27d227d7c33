// One sector of a pie: its faces as polygons in the x-z plane of the scene
// (a point at angle a on a circle of radius R around (X, Z) is (X + R cos a,
// Z - R sin a)), with walls and radial sides for solid pies.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "chart/layout/chartgeometry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/piechart.h"
#include "chart/render/piefields.h"
#include "framework/base/numfunc.h"

namespace {

struct FlatPoint {
    int32_t x, z;
};

constexpr double kSectorDegree = std::numbers::pi / 180.0;

FlatPoint onCircle(int32_t cx, int32_t cz, double r, double radians) {
    return {static_cast<int32_t>(std::trunc(cx + r * std::cos(radians))),
            static_cast<int32_t>(std::trunc(cz - r * std::sin(radians)))};
}

// The emitters of this file fail only when the point buffer cannot grow.
bool failSector(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return false;
}

bool pushAll(Chart* chart, const std::vector<FlatPoint>& points, int32_t y, bool reversed) {
    const auto n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n; ++i) {
        const FlatPoint& p = points[static_cast<size_t>(reversed ? n - 1 - i : i)];
        if (!pushPolygonPoint(chart, p.x, y, p.z, 1)) return failSector(chart);
    }
    return true;
}

bool closePolygon(Chart* chart, FlatPoint first, int32_t y) {
    if (!pushPolygonPoint(chart, first.x, y, first.z, 1)) return failSector(chart);
    pushPolygonPoint(chart, 0, 0, 0, 2);
    return (chart->stateFlags & chartstate::error) == 0;
}

// The sector face: the apex, then the outer arc, at height y.
bool emitSectorFace(Chart* chart, FlatPoint apex, const std::vector<FlatPoint>& outer, int32_t y) {
    if (!pushPolygonPoint(chart, apex.x, y, apex.z, 1)) return failSector(chart);
    if (!pushAll(chart, outer, y, false)) return false;
    return closePolygon(chart, apex, y);
}

// The ring face: the inner points (end to start), then the outer arc
// (start to end), at height y.
bool emitRingFace(Chart* chart, const std::vector<FlatPoint>& outer, const std::vector<FlatPoint>& inner, int32_t y) {
    if (!pushAll(chart, inner, y, true) || !pushAll(chart, outer, y, true)) return false;
    return closePolygon(chart, inner.back(), y);
}

// The quads of a wall between heights y0 and y1 along the points.
bool emitSectorWall(Chart* chart, const std::vector<FlatPoint>& points, int32_t y0, int32_t y1) {
    setLineSegmentValue(chart, 0);
    for (size_t i = 1; i < points.size(); ++i) {
        const FlatPoint a = points[i - 1], b = points[i];
        if (a.x == b.x && a.z == b.z) continue;
        const int32_t corners[12] = {b.x, y0, b.z, a.x, y0, a.z, a.x, y1, a.z, b.x, y1, b.z};
        emitQuad(chart, corners);
        if (chart->stateFlags & chartstate::error) return false;
    }
    return true;
}

// A radial side face from point a to point b between the heights. Every
// face of a solid sector is wound counter-clockwise as seen from outside
// the sector, so that the scene culls the faces turned away.
bool emitSide(Chart* chart, FlatPoint a, FlatPoint b, int32_t y0, int32_t y1) {
    if (a.x == b.x && a.z == b.z) return true;
    const int32_t corners[12] = {a.x, y0, a.z, b.x, y0, b.z, b.x, y1, b.z, a.x, y1, a.z};
    emitQuad(chart, corners);
    return (chart->stateFlags & chartstate::error) == 0;
}

bool emitArcOutline(Chart* chart, const std::vector<FlatPoint>& points, int32_t y) {
    if (points.size() < 2) return true;
    for (const FlatPoint& p : points)
        if (!pushPolylinePoint(chart, p.x, y, p.z, 0, 1)) return failSector(chart);
    pushPolylinePoint(chart, 0, 0, 0, 0, 2);
    return (chart->stateFlags & chartstate::error) == 0;
}

// The points of an arc of radius r around (cx, cz) from angle `to` down to
// angle `from` (degrees) in steps, the point at `from` last.
std::vector<FlatPoint> arcDown(int32_t cx, int32_t cz, double r, double from, double to, double step) {
    std::vector<FlatPoint> points;
    if (step > 0)
        for (double a = to; a > from && points.size() < 4000; a -= step)
            points.push_back(onCircle(cx, cz, r, a * kSectorDegree));
    points.push_back(onCircle(cx, cz, r, from * kSectorDegree));
    if (points.size() < 2) points.insert(points.begin(), onCircle(cx, cz, r, to * kSectorDegree));
    return points;
}

// The walls and radial sides of a sector wider than 180 degrees. Such a
// sector is not convex: the faces the scene keeps (those turned toward the
// viewer) may cover one another. It is drawn as its two halves, each convex,
// split at the middle angle: first the half farther from the viewer in the
// depth of the chart's view, then the nearer one, whose faces then cover
// the farther ones where they should. The split itself has no face.
bool emitWideWalls(Chart* chart, const PieSector& s, int32_t pieX, int32_t pieZ, double R, double step, FlatPoint apex,
                   bool ring, int32_t hole, const std::vector<FlatPoint>& inner, int32_t yBase, int32_t yTop,
                   bool outlinedFaces) {
    const double mid = s.midAngle;
    struct Half {
        std::vector<FlatPoint> outer; // from the larger angle down
        std::vector<FlatPoint> inner; // from the smaller angle up
        double middle;
        bool startSide;
    };
    Half halves[2] = {{arcDown(pieX, pieZ, R, s.startAngle, mid, step), {}, (s.startAngle + mid) / 2, true},
                      {arcDown(pieX, pieZ, R, mid, s.endAngle, step), {}, (mid + s.endAngle) / 2, false}};
    if (ring) {
        // The hole's arc runs up from the start side; it is split where the
        // middle angle crosses it.
        std::vector<FlatPoint> down = arcDown(pieX, pieZ, hole, s.startAngle, mid, step);
        const FlatPoint split = down.front();
        auto angleOf = [&](FlatPoint p) {
            double a = std::atan2(-(double(p.z) - pieZ), double(p.x) - pieX) / kSectorDegree;
            while (a < s.startAngle - 1e-9) a += 360;
            while (a > s.startAngle + 360 + 1e-9) a -= 360;
            return a;
        };
        halves[0].inner.push_back(inner.front());
        size_t i = 1;
        for (; i + 1 < inner.size() && angleOf(inner[i]) < mid; ++i) halves[0].inner.push_back(inner[i]);
        halves[0].inner.push_back(split);
        halves[1].inner.push_back(split);
        for (; i < inner.size(); ++i) halves[1].inner.push_back(inner[i]);
    } else {
        halves[0].inner.assign(2, apex);
        halves[1].inner.assign(2, apex);
    }
    // The depth of each half's middle in the chart's view: the larger, the
    // nearer.
    ViewProjection view{};
    setupViewProjection(chart, &view);
    int32_t depth[2];
    for (int h = 0; h < 2; ++h) {
        const FlatPoint m = onCircle(apex.x, apex.z, R / 2, halves[h].middle * kSectorDegree);
        int32_t x = m.x, y = yBase, z = m.z;
        rotateViewPoint(&view, &x, &y, &z);
        depth[h] = z;
    }
    const int first = depth[0] <= depth[1] ? 0 : 1;
    for (int h : {first, 1 - first}) {
        const Half& half = halves[h];
        setDrawFlags(chart, 0x0a);
        if (ring && !emitSectorWall(chart, half.inner, yBase, yTop)) return false;
        if (!emitSectorWall(chart, half.outer, yBase, yTop)) return false;
        if (outlinedFaces) setDrawFlags(chart, 1);
        const bool ok = half.startSide ? emitSide(chart, half.inner.front(), half.outer.back(), yBase, yTop)
                                       : emitSide(chart, half.outer.front(), half.inner.back(), yBase, yTop);
        if (!ok) return false;
    }
    return true;
}

} // namespace

void storeSector(PieSector* sectors, double x, double y, double z, double radius, double inner, double height,
                 double start, double end, int32_t k, int32_t row, double value) {
    PieSector& s = sectors[k];
    s.labelRadius = inner + 0.6 * (radius - inner);
    s.centreX = x;
    s.centreY = y;
    s.centreZ = z;
    s.topY = y + height;
    s.radius = radius;
    s.innerRadius = inner;
    s.startAngle = start;
    s.endAngle = end;
    s.midAngle = (start + end) / 2;
    s.value = value;
    s.row = row;
}

int16_t drawSector(Chart* chart, int32_t pieX, int32_t pieZ, int32_t k, const PieSector* sectors, double y,
                   int16_t solid, double step) {
    const PieSector& s = sectors[k];
    if (!(s.value > 0)) return 1;
    const double span = s.endAngle - s.startAngle;
    const bool full = span >= 360.0;
    const bool wide = !full && span > 180.0;
    if (span < 5 * step) step = span / 4;

    // The outer arc from the end angle down to the start angle.
    const double R = toDrawingCoord(chart, s.radius);
    std::vector<FlatPoint> outer;
    if (step > 0)
        for (double a = s.endAngle; a > s.startAngle && outer.size() < 4000; a -= step)
            outer.push_back(onCircle(pieX, pieZ, R, a * kSectorDegree));
    outer.push_back(onCircle(pieX, pieZ, R, s.startAngle * kSectorDegree));
    if (outer.size() < 2) outer.insert(outer.begin(), onCircle(pieX, pieZ, R, s.endAngle * kSectorDegree));

    // The inner side: the arc of the hole between the sector's edges when
    // the apex lies inside the hole, else the apex itself.
    const FlatPoint apex{toDrawingCoord(chart, s.centreX), toDrawingCoord(chart, s.centreZ)};
    std::vector<FlatPoint> inner;
    const int32_t hole = toDrawingCoord(chart, s.innerRadius);
    const double apexDistance = std::hypot(double(apex.x) - pieX, double(apex.z) - pieZ);
    FlatPoint first{}, last{};
    if (s.innerRadius >= 0.01 && apexDistance < hole &&
        intersectSegmentCircle(pieX, pieZ, hole, apex.x, apex.z, outer.front().x, outer.front().z, &first.x,
                               &first.z) &&
        intersectSegmentCircle(pieX, pieZ, hole, apex.x, apex.z, outer.back().x, outer.back().z, &last.x, &last.z)) {
        double a1 = angleOfVector(-(double(first.z) - pieZ), double(first.x) - pieX);
        const double a2 = angleOfVector(-(double(last.z) - pieZ), double(last.x) - pieX);
        if (a1 < a2) a1 += 2 * std::numbers::pi;
        inner.push_back(last);
        const double radStep = step * kSectorDegree;
        if (radStep > 0)
            for (double a = a2 + radStep; a < a1 && inner.size() < 4000; a += radStep)
                inner.push_back(onCircle(pieX, pieZ, hole, a));
        inner.push_back(first);
    } else {
        inner.assign(3, apex);
    }
    const bool ring = inner.front().x != apex.x || inner.front().z != apex.z || inner.size() != 3;

    const int32_t yBase = toDrawingCoord(chart, s.centreY);
    const int32_t yTop = toDrawingCoord(chart, y);
    const bool outlinedFaces = (chart->slots[pieSlotOf(s.row)].options5 & piebits::outlined) != 0;
    if (solid) {
        // The bottom face carries the sector's depth range for the painter's
        // order of the scene.
        setPrimitiveLevel(chart, -1);
        setDrawFlags(chart, 0x0a);
        if (!emitSectorFace(chart, apex, outer, yBase)) return 0;
        setPrimitiveLevel(chart, 255);
        if (wide) {
            if (!emitWideWalls(chart, s, pieX, pieZ, R, step, apex, ring, hole, inner, yBase, yTop, outlinedFaces))
                return 0;
        } else {
            if (ring && !emitSectorWall(chart, inner, yBase, yTop)) return 0;
            if (!emitSectorWall(chart, outer, yBase, yTop)) return 0;
            if (outlinedFaces) setDrawFlags(chart, 1);
            if (!full) {
                if (!emitSide(chart, outer.front(), inner.back(), yBase, yTop)) return 0;
                // Wound the other way: the sector lies on the other side of it.
                if (!emitSide(chart, inner.front(), outer.back(), yBase, yTop)) return 0;
            }
        }
    }
    setDrawFlags(chart, 0x0a);
    setPrimitiveLevel(chart, 255);
    if (!emitRingFace(chart, outer, inner, yTop)) return 0;
    setDrawFlags(chart, 0x801);
    if (outlinedFaces) {
        if (!emitArcOutline(chart, outer, yTop)) return 0;
        if (ring && !emitArcOutline(chart, inner, yTop)) return 0;
        if (!full) {
            emitLine(chart, inner.back().x, yTop, inner.back().z, outer.front().x, yTop, outer.front().z);
            emitLine(chart, inner.front().x, yTop, inner.front().z, outer.back().x, yTop, outer.back().z);
        }
    }
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}
