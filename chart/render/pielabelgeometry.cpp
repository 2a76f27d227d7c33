// The geometry of the pie's leader lines: where a line meets a label box.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/render/clipping.h"
#include "chart/render/pielabels.h"

namespace {

double distance(int32_t x0, int32_t z0, int32_t x1, int32_t z1) { return std::hypot(double(x1) - x0, double(z1) - z0); }

struct Edge {
    int32_t x1, z1, x2, z2;
};

// left, right, bottom, top
void boxEdges(int32_t left, int32_t bottom, int32_t width, int32_t height, Edge edges[4]) {
    // The order left, right, bottom, top is a contract: kPairs in lineEntersBoxFrom picks the
    // edges by these indices.
    const int32_t right = left + width, top = bottom + height;
    edges[0] = {left, bottom, left, top};
    edges[1] = {right, bottom, right, top};
    edges[2] = {left, bottom, right, bottom};
    edges[3] = {left, top, right, top};
}

bool crossing(const Edge& e, int32_t x0, int32_t z0, PiePoint end, PiePoint* at) {
    return intersectSegments(&at->x, &at->z, x0, z0, end.x, end.z, e.x1, e.z1, e.x2, e.z2) != 0;
}

} // namespace

// Finds x at depth z on the line through both points, also beyond them: from (0, 0) to (100, 50),
// z = 20 gives 40. A line of constant z has no single answer and yields x1. The clamp comes before
// the cast because converting a double outside the int32_t range is undefined.
int32_t interpolateX(int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t z) {
    if (z1 == z2) return x1;
    const double x = x1 + (double(x2) - x1) * (double(z) - z1) / (double(z2) - z1);
    return static_cast<int32_t>(std::clamp(std::trunc(x), -2147483600.0, 2147483600.0));
}

PiePoint nearerPoint(int32_t x0, int32_t z0, PiePoint a, PiePoint b) {
    return distance(x0, z0, a.x, a.z) < distance(x0, z0, b.x, b.z) ? a : b;
}

// Looks at the four corners only, not at the sides between them. From (0, 0) to a box at left 30,
// bottom 40 the result is 50.
int32_t boxCornerDistance(int32_t x0, int32_t z0, int32_t left, int32_t bottom, int32_t width, int32_t height) {
    const int32_t right = left + width, top = bottom + height;
    double best = std::numeric_limits<double>::infinity();
    for (PiePoint c : {PiePoint{left, bottom}, PiePoint{right, bottom}, PiePoint{left, top}, PiePoint{right, top}})
        best = std::min(best, distance(x0, z0, c.x, c.z));
    return static_cast<int32_t>(std::min(best, 2147483600.0));
}

// Shortens the line to its first contact with the box. A start inside the box or on its border
// returns 0, as does a miss, and both leave *end as it was.
int16_t lineEntersBox(int32_t x0, int32_t z0, int32_t left, int32_t bottom, int32_t width, int32_t height,
                      PiePoint* end) {
    if (x0 >= left && x0 <= left + width && z0 >= bottom && z0 <= bottom + height) return 0;
    Edge edges[4];
    boxEdges(left, bottom, width, height, edges);
    bool found = false;
    PiePoint best{};
    for (const Edge& e : edges) {
        PiePoint at{};
        if (!crossing(e, x0, z0, *end, &at)) continue;
        best = found ? nearerPoint(x0, z0, best, at) : at;
        found = true;
    }
    if (!found) return 0;
    *end = best;
    return 1;
}

// A line running right through the box crosses two edges, and the crossing nearer the start is
// where it enters.
int16_t lineEntersBoxFrom(int32_t minDistance, int32_t x0, int32_t z0, int32_t cx, int32_t cz, int32_t left,
                          int32_t bottom, int32_t width, int32_t height, PiePoint* end) {
    Edge edges[4];
    boxEdges(left, bottom, width, height, edges);
    // left-right, left-bottom, right-bottom, left-top, right-top, bottom-top
    constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
    bool crossed = false;
    for (const auto& pair : kPairs) {
        PiePoint a{}, b{};
        if (crossing(edges[pair[0]], x0, z0, *end, &a) && crossing(edges[pair[1]], x0, z0, *end, &b)) {
            *end = nearerPoint(x0, z0, a, b);
            crossed = true;
            // *end is now the shortened line, so testing further pairs against it would give wrong
            // crossings.
            break;
        }
    }
    // The line misses the box or stops inside it: aim at the nearest corner instead.
    if (!crossed) {
        const int32_t right = left + width, top = bottom + height;
        PiePoint corner{left, bottom};
        for (PiePoint c : {PiePoint{right, bottom}, PiePoint{left, top}, PiePoint{right, top}})
            corner = nearerPoint(x0, z0, c, corner);
        *end = corner;
    }
    // *end has been changed even when the result is 0, which means that it lies too close to (cx,
    // cz) for a line to be drawn.
    return distance(cx, cz, end->x, end->z) > minDistance ? 1 : 0;
}
