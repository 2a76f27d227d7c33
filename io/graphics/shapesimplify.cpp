// The simplification passes of the shape import.
#include "io/graphics/shapesimplify.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Thins out the points of one ring or line in place: each pass marks points as dropped and
// compacts the vector at its end, so indexes stay valid during a pass. simplifyShapePart chooses
// the passes and repeats them until the count stops falling, since one removal can expose the
// next. The passes do not wrap around, so what lies across a ring's start is left; only the
// perimeter counts the closing step.
bool same(const ShapePoint& a, const ShapePoint& b) { return a.x == b.x && a.y == b.y; }

// Widened to 64 bits because two 32-bit coordinates can differ by more than 32 bits hold. From
// (0,0) to (3,-5) the length is 5.
int64_t stepLength(const ShapePoint& a, const ShapePoint& b) {
    return std::max(std::llabs(int64_t{a.x} - b.x), std::llabs(int64_t{a.y} - b.y));
}

void compact(std::vector<ShapePoint>& points) {
    std::erase_if(points, [](const ShapePoint& p) { return p.dropped != 0; });
}

// Whether b lies between a and c on one vertical or horizontal line.
bool between(const ShapePoint& a, const ShapePoint& b, const ShapePoint& c) {
    if (a.x == b.x && b.x == c.x) return (a.y <= b.y && b.y <= c.y) || (c.y <= b.y && b.y <= a.y);
    if (a.y == b.y && b.y == c.y) return (a.x <= b.x && b.x <= c.x) || (c.x <= b.x && b.x <= a.x);
    // Slanted lines do not count: (0,0), (1,1), (2,2) keeps its middle point.
    return false;
}

} // namespace

void removeDuplicatePoints(std::vector<ShapePoint>& points) {
    const ShapePoint* kept = nullptr;
    for (ShapePoint& p : points) {
        if (kept && same(*kept, p))
            p.dropped = 1;
        else
            kept = &p;
    }
    compact(points);
}

void removeSpikes(std::vector<ShapePoint>& points) {
    const auto n = static_cast<int64_t>(points.size());
    for (int64_t i = 1; i + 1 < n; ++i) {
        if (points[i].dropped || !same(points[i - 1], points[i + 1])) continue;
        // The tip, then each inner pair while the points further out coincide.
        points[i].dropped = 1;
        // For A B C B A D the tip C goes, then both B; the two A stay side by side, which is why
        // callers run removeDuplicatePoints next.
        int64_t before = i - 1, after = i + 1;
        while (before - 1 >= 0 && after + 1 < n && same(points[before - 1], points[after + 1])) {
            points[before].dropped = 1;
            points[after].dropped = 1;
            --before;
            ++after;
        }
        i = after;
    }
    compact(points);
}

// With threshold 12 the limit is 13: a square loop of side 3 (length 12) shrinks, one of side 4
// (length 16) stays.
void removeSmallLoops(std::vector<ShapePoint>& points, int32_t threshold) {
    const auto n = static_cast<int64_t>(points.size());
    const int64_t limit = int64_t{threshold} + 1;
    for (int64_t start = 0; start < n; ++start) {
        if (points[start].dropped) continue;
        int64_t sum = 0;
        for (int64_t j = start + 1; j < n; ++j) {
            sum += stepLength(points[j - 1], points[j]);
            if (sum > limit) break;
            if (same(points[j], points[start])) {
                // The loop shrinks to the point it came back to.
                for (int64_t k = start; k < j; ++k) points[k].dropped = 1;
                // The loop's increment then resumes at j, the point that was kept, which may begin
                // another loop.
                start = j - 1;
                break;
            }
        }
    }
    compact(points);
}

void removeCollinearPoints(std::vector<ShapePoint>& points) {
    if (points.size() < 3) return;
    // Compares with the last kept point, so x = 0, 1, 2, 3 on one row leaves 0 and 3. The first
    // and last points always stay.
    size_t previous = 0;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        if (between(points[previous], points[i], points[i + 1]))
            points[i].dropped = 1;
        else
            previous = i;
    }
    compact(points);
}

int64_t ringPerimeter(const std::vector<ShapePoint>& points) {
    int64_t sum = 0;
    // The remainder leads the last point back to the first; a unit square gives 4, an empty ring
    // 0.
    for (size_t i = 0; i < points.size(); ++i) sum += stepLength(points[i], points[(i + 1) % points.size()]);
    return sum;
}

bool simplifyShapePart(std::vector<ShapePoint>& points, const ShapeSimplifyOptions& o) {
    if (!o.polygon) {
        removeCollinearPoints(points);
        return points.size() >= 2;
    }
    // A ring of 3 vertices (a triangle) is the smallest area.
    const auto tooSmall = [&] { return points.size() < 3 || (o.minimumSize && ringPerimeter(points) <= o.minSize); };
    if (tooSmall()) return false;
    if (o.removeSpikes) {
        for (size_t before = 0; before != points.size();) {
            before = points.size();
            removeSpikes(points);
            removeDuplicatePoints(points);
            if (tooSmall()) return false;
        }
    }
    // Rings of at most 5 points in a polygon of several parts are spared, as loop removal could
    // consume them whole.
    if (o.removeLoops && !(o.holesMode && points.size() <= 5)) {
        for (size_t before = 0; before != points.size();) {
            before = points.size();
            removeSmallLoops(points, o.loopThreshold);
            removeDuplicatePoints(points);
            if (tooSmall()) return false;
            // A shrunken loop can leave a new spike, so spikes are removed here even when
            // removeSpikes is off.
            removeSpikes(points);
            removeDuplicatePoints(points);
            if (tooSmall()) return false;
        }
    }
    removeCollinearPoints(points);
    // Dropping points between their neighbours leaves the perimeter unchanged, so only the count
    // needs checking again.
    return points.size() >= 3;
}
