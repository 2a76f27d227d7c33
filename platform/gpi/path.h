// Paths: figures of lines, cubic splines and elliptic arcs in a space's
// coordinates (pixel centres at whole numbers, y counting up), and what a
// presentation space does with them: stroke, fill (alternate or winding),
// fill and stroke, clip, widen, flatten, and regions made from them.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/region.h"

namespace gpi {

enum class PathOp : uint8_t { move, line, curve, close };

// A value record; a curve element holds its end point and the two control
// points before it (x1, y1, x2, y2).
struct PathElement {
    PathOp op;
    double x, y;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Path {
    std::vector<PathElement> elements;
    // Set by widenPath: filling the path paints the area its stroke covers.
    bool widened = false;
    LineStyle widenStyle;
};

void moveTo(Path& p, double x, double y);
void lineTo(Path& p, double x, double y);
// A cubic spline from the current point through two control points to (x, y).
void curveTo(Path& p, double x1, double y1, double x2, double y2, double x, double y);
// An elliptic arc about (cx, cy), radii rx and ry, from `start` through
// `sweep` degrees (counter-clockwise when positive), the ellipse turned by
// `rotation` degrees. Joins the current figure with a line when there is one.
void arcTo(Path& p, double cx, double cy, double rx, double ry, double start, double sweep, double rotation);
void closeFigure(Path& p);
void addPolyline(Path& p, std::span<const Point> points);

// The path with every curve replaced by lines within `tolerance` pixels.
Path flattenPath(const Path& p, double tolerance = 0.25);
// The outline that stroking with `style` would cover, as a path to fill.
Path widenPath(const Path& p, const LineStyle& style);

// Stroke with the space's line style, fill with `colour`, both, under the
// space's mix and clip.
void strokePath(PresSpace* ps, const Path& p);
// Strokes the polyline through `count` points given as x, y pairs (closed
// when `close`) without building a path first: the fast way for long polylines.
void strokePolyline(PresSpace* ps, const int32_t* xy, size_t count, bool close);
void fillPath(PresSpace* ps, const Path& p, FillRule rule, Colour colour);
void fillAndStrokePath(PresSpace* ps, const Path& p, FillRule rule, Colour colour);
// Clips further drawing to the inside of the path as well as the clip
// region; null removes the clip path.
void setClipPath(PresSpace* ps, const Path* p, FillRule rule);

// The pixels whose centres the path's inside covers, within `limit`.
Region regionFromPath(const Path& p, FillRule rule, const Bounds& limit);

} // namespace gpi
