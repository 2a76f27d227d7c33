// The small polygons of a matrix surface (cells, walls and their pieces) and
// their cuts at a level: each point is classified against the level, a
// polygon is split into the parts below and at or above it, cut into a fan
// of triangles, or crossed by a contour line. Points are drawing units; y
// is the height that a level cuts.
#pragma once
#include <cstdint>

#include "chart/layout/chartprimitive.h"

// A cell or wall has 4 points; every cut adds at most 2.
inline constexpr int kSurfacePolygonCapacity = 16;

// The points keep their flag (0, or the wall numbers) through every cut;
// the crossing points that a cut adds have flag 0. side[] holds the
// classification of the last classifyPolygonAtLevel: -1 below, 1 at or
// above the level.
struct SurfacePolygon {
    ChartPoint points[kSurfacePolygonCapacity];
    int8_t side[kSurfacePolygonCapacity];
    int32_t count;
};

// Classifies every point: 0 when some lie below and some at or above the
// level, 1 when all lie at or above it, -1 when all lie below.
int16_t classifyPolygonAtLevel(SurfacePolygon* polygon, int32_t level);
// Walks the edges once (the last back to the first): each point goes to
// the part of its side, and the crossing point of the first two edges that
// cross the level goes to both parts. `lower` gets the part below, the
// polygon keeps the part at or above. Classifies first.
void splitPolygonAtLevel(SurfacePolygon* lower, SurfacePolygon* polygon, int32_t level);
// The first three points become the triangle and the second point leaves
// the polygon (a fan from the first point).
void takeFanTriangle(SurfacePolygon* triangle, SurfacePolygon* polygon);
// The first two crossings of the polygon's edges with the level, in edge
// order; each found flag tells whether that crossing exists.
void findLevelCrossings(const SurfacePolygon* polygon, int32_t level, ChartPoint* first, bool* foundFirst,
                        ChartPoint* second, bool* foundSecond);
// The lowest and highest y of the points (6000000 and -6000000 without
// points).
void getPolygonYRange(const SurfacePolygon* polygon, int32_t* lowest, int32_t* highest);
