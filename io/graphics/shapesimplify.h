// The simplification of the rings and lines of shape files: passes that
// mark points as dropped and then compact the points, keeping their order.
#pragma once
#include <cstdint>
#include <vector>

// One point on the drawing's grid.
struct ShapePoint {
    int32_t x, y;
    int16_t dropped;
};

// What the simplification of one part may do.
struct ShapeSimplifyOptions {
    bool polygon = false; // a ring (else a line)
    bool removeSpikes = false;
    bool removeLoops = false; // small loops
    bool minimumSize = false;
    bool holesMode = false; // a ring of a polygon of several parts
    int32_t loopThreshold = 12;
    int32_t minSize = 4;
};

// The passes; each compacts the points.
// A point equal to the previous kept point is dropped.
void removeDuplicatePoints(std::vector<ShapePoint>& points);
// The tip of a spike (its previous and next points coincide) is dropped,
// and with it each pair further out whose points coincide as well.
void removeSpikes(std::vector<ShapePoint>& points);
// A walk from a point that comes back to an equal point before the sum of
// max(|dx|, |dy|) of its steps exceeds threshold + 1 shrinks the loop to
// that point.
void removeSmallLoops(std::vector<ShapePoint>& points, int32_t threshold);
// Of three consecutive points on one vertical or horizontal line, the
// middle one is dropped when it lies between the other two.
void removeCollinearPoints(std::vector<ShapePoint>& points);
// The sum of max(|dx|, |dy|) of the ring's steps, the closing one included.
int64_t ringPerimeter(const std::vector<ShapePoint>& points);

// Simplifies one part (a ring without its closing point) as the options
// say; false when the part is to be dropped (too few points left, or under
// the minimum size).
bool simplifyShapePart(std::vector<ShapePoint>& points, const ShapeSimplifyOptions& options);
