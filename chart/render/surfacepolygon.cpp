/*
 * Cuts small surface polygons at a height by walking their closed outline edge by edge. Splitting
 * relies on the side marks that classification leaves in the polygon, whereas findLevelCrossings
 * asks clipSegmentAtLevel about the edges directly. The part at or above a cut stays in the
 * caller's polygon, so it can be split again at a higher level.
 */
#include "chart/render/surfacepolygon.h"

#include <algorithm>

#include "chart/layout/chartgeometry.h"

namespace {

void appendPoint(SurfacePolygon* polygon, const ChartPoint& point) {
    // A full polygon drops further points without telling the caller.
    if (polygon->count < kSurfacePolygonCapacity) polygon->points[polygon->count++] = point;
}

} // namespace

int16_t classifyPolygonAtLevel(SurfacePolygon* polygon, int32_t level) {
    bool below = false, above = false;
    for (int32_t i = 0; i < polygon->count; ++i) {
        // A point exactly on the level counts as above; an empty polygon therefore yields 1.
        const bool under = polygon->points[i].y < level;
        polygon->side[i] = under ? int8_t{-1} : int8_t{1};
        (under ? below : above) = true;
    }
    if (below && above) return 0;
    return below ? int16_t{-1} : int16_t{1};
}

void splitPolygonAtLevel(SurfacePolygon* lower, SurfacePolygon* polygon, int32_t level) {
    classifyPolygonAtLevel(polygon, level);
    SurfacePolygon upper{};
    lower->count = 0;
    int crossings = 0;
    const int32_t n = polygon->count;
    for (int32_t i = 0; i < n; ++i) {
        const ChartPoint& a = polygon->points[i];
        const ChartPoint& b = polygon->points[(i + 1) % n];
        // With heights 0, 0, 10, 10 and level 5, the edges 1-2 and 3-0 cross: lower gets points 0,
        // 1 and both cuts, upper gets the first cut, points 2, 3 and the second cut.
        appendPoint(polygon->side[i] < 0 ? lower : &upper, a);
        if (crossings >= 2 || polygon->side[i] == polygon->side[(i + 1) % n]) continue;
        ChartPoint cut{0, 0, 0, 0};
        if (clipSegmentAtLevel(a.x, a.y, a.z, b.x, b.y, b.z, level, &cut.x, &cut.y, &cut.z) != 0) continue;
        ++crossings;
        appendPoint(lower, cut);
        appendPoint(&upper, cut);
    }
    *polygon = upper;
}

void takeFanTriangle(SurfacePolygon* triangle, SurfacePolygon* polygon) {
    triangle->count = std::min<int32_t>(polygon->count, 3);
    std::copy(polygon->points, polygon->points + triangle->count, triangle->points);
    if (polygon->count < 2) {
        polygon->count = 0;
        return;
    }
    // Points 0 1 2 3 become 0 2 3, so the next call yields the triangle 0 2 3.
    std::copy(polygon->points + 2, polygon->points + polygon->count, polygon->points + 1);
    --polygon->count;
}

void findLevelCrossings(const SurfacePolygon* polygon, int32_t level, ChartPoint* first, bool* foundFirst,
                        ChartPoint* second, bool* foundSecond) {
    *foundFirst = *foundSecond = false;
    const int32_t n = polygon->count;
    for (int32_t i = 0; i < n && !*foundSecond; ++i) {
        const ChartPoint& a = polygon->points[i];
        const ChartPoint& b = polygon->points[(i + 1) % n];
        ChartPoint cut{0, 0, 0, 0};
        if (clipSegmentAtLevel(a.x, a.y, a.z, b.x, b.y, b.z, level, &cut.x, &cut.y, &cut.z) != 0) continue;
        if (!*foundFirst) {
            *first = cut;
            *foundFirst = true;
        } else {
            *second = cut;
            *foundSecond = true;
        }
    }
}

void getPolygonYRange(const SurfacePolygon* polygon, int32_t* lowest, int32_t* highest) {
    *lowest = 6000000;
    *highest = -6000000;
    for (int32_t i = 0; i < polygon->count; ++i) {
        *lowest = std::min(*lowest, polygon->points[i].y);
        *highest = std::max(*highest, polygon->points[i].y);
    }
}
