// Paths built as element lists and played into cairo at pixel centres.
#include "platform/gpi/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gpi/ps_data.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

namespace {

bool hasCurrentPoint(const Path& p) { return !p.elements.empty() && p.elements.back().op != PathOp::close; }

// Plays the path into `cr`; `map` turns space coordinates into the target's.
template <typename Map>
void playPath(cairo_t* cr, const Path& p, Map map) {
    cairo_new_path(cr);
    for (const PathElement& e : p.elements) {
        double x, y;
        map(e.x, e.y, &x, &y);
        switch (e.op) {
            case PathOp::move: cairo_move_to(cr, x, y); break;
            case PathOp::line: cairo_line_to(cr, x, y); break;
            case PathOp::curve: {
                double ax, ay, bx, by;
                map(e.x1, e.y1, &ax, &ay);
                map(e.x2, e.y2, &bx, &by);
                cairo_curve_to(cr, ax, ay, bx, by, x, y);
                break;
            }
            case PathOp::close: cairo_close_path(cr); break;
        }
    }
}

void playInSpace(PresSpace* ps, const Path& p) {
    playPath(ps->cr, p, [ps](double x, double y, double* ox, double* oy) {
        *ox = centreX(ps, x);
        *oy = centreY(ps, y);
    });
}

void fillWidened(PresSpace* ps, const Path& p, Colour colour) {
    LineStyle saved = ps->line;
    ps->line = p.widenStyle;
    ps->line.colour = colour;
    playInSpace(ps, p);
    paintPath(ps, PaintOp::stroke, FillRule::winding, colour);
    ps->line = saved;
}

// The whole pixels that the path's points (control points included) lie in,
// one pixel wider on every side; empty for an empty path.
Bounds pathExtent(const Path& p) {
    if (p.elements.empty()) return {};
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (const PathElement& e : p.elements) {
        if (e.op == PathOp::close) continue;
        take(e.x, e.y);
        if (e.op == PathOp::curve) {
            take(e.x1, e.y1);
            take(e.x2, e.y2);
        }
    }
    if (!(x0 <= x1 && y0 <= y1)) return {};
    // Far beyond any surface: clamp so that the conversion stays defined.
    auto whole = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
    return {whole(std::floor(x0)) - 1, whole(std::floor(y0)) - 1, whole(std::ceil(x1)) + 2, whole(std::ceil(y1)) + 2};
}

} // namespace

void moveTo(Path& p, double x, double y) { p.elements.push_back({PathOp::move, x, y}); }

void lineTo(Path& p, double x, double y) {
    p.elements.push_back({hasCurrentPoint(p) ? PathOp::line : PathOp::move, x, y});
}

void curveTo(Path& p, double x1, double y1, double x2, double y2, double x, double y) {
    if (!hasCurrentPoint(p)) moveTo(p, x1, y1);
    p.elements.push_back({PathOp::curve, x, y, x1, y1, x2, y2});
}

void arcTo(Path& p, double cx, double cy, double rx, double ry, double start, double sweep, double rotation) {
    const double rad = std::numbers::pi / 180;
    const double cr = std::cos(rotation * rad), sr = std::sin(rotation * rad);
    auto at = [&](double a, double* x, double* y) {
        double ex = rx * std::cos(a), ey = ry * std::sin(a);
        *x = cx + ex * cr - ey * sr;
        *y = cy + ex * sr + ey * cr;
    };
    auto tangent = [&](double a, double* x, double* y) {
        double ex = -rx * std::sin(a), ey = ry * std::cos(a);
        *x = ex * cr - ey * sr;
        *y = ex * sr + ey * cr;
    };
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90)));
    double step = sweep * rad / segments;
    double a = start * rad;
    double x, y;
    at(a, &x, &y);
    if (hasCurrentPoint(p))
        lineTo(p, x, y);
    else
        moveTo(p, x, y);
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        double x0, y0, x3, y3, t0x, t0y, t3x, t3y;
        at(a, &x0, &y0);
        at(b, &x3, &y3);
        tangent(a, &t0x, &t0y);
        tangent(b, &t3x, &t3y);
        curveTo(p, x0 + k * t0x, y0 + k * t0y, x3 - k * t3x, y3 - k * t3y, x3, y3);
        a = b;
    }
}

void closeFigure(Path& p) {
    if (hasCurrentPoint(p)) p.elements.push_back({PathOp::close, 0, 0});
}

void addPolyline(Path& p, std::span<const Point> points) {
    if (points.empty()) return;
    moveTo(p, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) lineTo(p, points[i].x, points[i].y);
}

Path flattenPath(const Path& p, double tolerance) {
    Path out;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    for (const PathElement& e : p.elements) {
        switch (e.op) {
            case PathOp::move:
                moveTo(out, e.x, e.y);
                cx = sx = e.x, cy = sy = e.y;
                break;
            case PathOp::line:
                lineTo(out, e.x, e.y);
                cx = e.x, cy = e.y;
                break;
            case PathOp::close:
                closeFigure(out);
                cx = sx, cy = sy;
                break;
            case PathOp::curve: {
                // Enough steps that the chords stay within the tolerance.
                double d = std::hypot(e.x1 - cx, e.y1 - cy) + std::hypot(e.x2 - e.x1, e.y2 - e.y1) +
                           std::hypot(e.x - e.x2, e.y - e.y2);
                int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(d / (8 * tolerance)) * 2)), 1, 1000);
                for (int i = 1; i <= n; ++i) {
                    double t = static_cast<double>(i) / n, u = 1 - t;
                    double x = u * u * u * cx + 3 * u * u * t * e.x1 + 3 * u * t * t * e.x2 + t * t * t * e.x;
                    double y = u * u * u * cy + 3 * u * u * t * e.y1 + 3 * u * t * t * e.y2 + t * t * t * e.y;
                    lineTo(out, x, y);
                }
                cx = e.x, cy = e.y;
                break;
            }
        }
    }
    return out;
}

Path widenPath(const Path& p, const LineStyle& style) {
    Path out = p;
    out.widened = true;
    out.widenStyle = style;
    return out;
}

void strokePath(PresSpace* ps, const Path& p) {
    if (p.elements.empty()) return;
    playInSpace(ps, p);
    paintPath(ps, PaintOp::stroke, FillRule::winding, ps->line.colour);
}

namespace {

// Whether every segment of the point list runs along an axis and one has a
// length (a dot alone keeps its round end: cairo draws no square one).
bool runsAlongAxes(const int32_t* xy, size_t count) {
    bool hasLength = false;
    for (size_t i = 1; i < count; ++i) {
        const bool alongX = xy[2 * i + 1] == xy[2 * i - 1], alongY = xy[2 * i] == xy[2 * i - 2];
        if (!alongX && !alongY) return false;
        hasLength = hasLength || !(alongX && alongY);
    }
    return hasLength;
}

// The most points of an outline stroked side by side.
constexpr size_t kShortOutline = 32;

// The point list as one cairo path, stroked.
void strokePointList(PresSpace* ps, const int32_t* xy, size_t count, bool close) {
    cairo_t* cr = ps->cr;
    cairo_new_path(cr);
    const double ox = ps->origin.x + 0.5, oy = ps->surface->h - ps->origin.y - 0.5;
    cairo_move_to(cr, ox + xy[0], oy - xy[1]);
    // A point equal to the one before it, past the first segment, is one
    // that cairo drops from the path itself (the first segment is kept even
    // when it has no length: it strokes a dot). Left out here, the path and
    // every pixel stay the same, and a dense curve, whose device points
    // repeat often (four in ten for a million points across a thousand
    // pixels), costs cairo fewer calls.
    for (size_t i = 1; i < count; ++i) {
        const int32_t x = xy[2 * i], y = xy[2 * i + 1];
        if (i > 1 && x == xy[2 * i - 2] && y == xy[2 * i - 1]) continue;
        cairo_line_to(cr, ox + x, oy - y);
    }
    if (close) cairo_close_path(cr);
    paintPath(ps, PaintOp::stroke, FillRule::winding, ps->line.colour);
}

} // namespace

void strokePolyline(PresSpace* ps, const int32_t* xy, size_t count, bool close) {
    if (count == 0) return;
    // cairo's general stroker lets a line one pixel wide around a shape two
    // pixels wide (the front or the side of a narrow bar) ink the pixels
    // between its sides as well. Such a line along the axes covers the same
    // pixels with round or square ends and with round or mitred joins, and
    // with square ends and mitred joins cairo strokes it as exact boxes. A
    // short closed outline with round joins is the same as its sides with
    // round ends, stroked one by one (not where the line inverts: corners
    // would be inverted twice).
    const LineStyle kept = ps->line;
    const bool thinAndRound =
        kept.width <= 1 && kept.type == LineType::solid && (kept.end == LineEnd::round || kept.join != LineJoin::mitre);
    if (thinAndRound && runsAlongAxes(xy, count)) {
        if (kept.end == LineEnd::round) ps->line.end = LineEnd::square;
        ps->line.join = LineJoin::mitre;
    } else if (thinAndRound && kept.join == LineJoin::round && count > 2 && count <= kShortOutline &&
               xy[0] == xy[2 * count - 2] && xy[1] == xy[2 * count - 1] && ps->mix != Mix::invert) {
        ps->line.end = LineEnd::round;
        for (size_t i = 1; i < count; ++i) strokePointList(ps, xy + 2 * (i - 1), 2, false);
        ps->line = kept;
        return;
    }
    strokePointList(ps, xy, count, close);
    ps->line = kept;
}

void fillPath(PresSpace* ps, const Path& p, FillRule rule, Colour colour) {
    if (p.elements.empty()) return;
    if (p.widened) return fillWidened(ps, p, colour);
    playInSpace(ps, p);
    paintPath(ps, PaintOp::fill, rule, colour);
}

void fillAndStrokePath(PresSpace* ps, const Path& p, FillRule rule, Colour colour) {
    fillPath(ps, p, rule, colour);
    strokePath(ps, p);
}

void setClipPath(PresSpace* ps, const Path* p, FillRule rule) {
    if (ps->clipPath) cairo_path_destroy(ps->clipPath);
    ps->clipPath = nullptr;
    if (p && !p->elements.empty()) {
        cairo_save(ps->cr);
        cairo_identity_matrix(ps->cr);
        playInSpace(ps, *p);
        ps->clipPath = cairo_copy_path(ps->cr);
        cairo_new_path(ps->cr);
        cairo_restore(ps->cr);
        ps->clipRule = rule;
    }
    applyClip(ps);
}

Region regionFromPath(const Path& p, FillRule rule, const Bounds& limit) {
    // The mask covers only what the path can reach inside the limit: a clip
    // path on a rotated page must not ask for a mask the size of the limit.
    const Bounds area = intersectBounds(limit, pathExtent(p));
    if (isEmpty(area)) return Region();
    const int w = widthOf(area), h = heightOf(area);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return Region();
    }
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Mask row 0 is the top row of the area.
    playPath(cr, p, [&](double x, double y, double* ox, double* oy) {
        *ox = x - area.left + 0.5;
        *oy = area.top - 1 - y + 0.5;
    });
    cairo_set_fill_rule(cr, rule == FillRule::alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const uint8_t* data = cairo_image_surface_get_data(mask);
    if (!drawn || !data) {
        cairo_surface_destroy(mask);
        return Region();
    }
    const int stride = cairo_image_surface_get_stride(mask);
    std::vector<Bounds> runs;
    for (int row = 0; row < h; ++row) {
        const uint8_t* m = data + static_cast<ptrdiff_t>(row) * stride;
        const int32_t y = area.top - 1 - row;
        for (int x = 0; x < w;) {
            if (m[x] < 0x80) {
                ++x;
                continue;
            }
            int start = x;
            while (x < w && m[x] >= 0x80) ++x;
            runs.push_back(Bounds{area.left + start, y, area.left + x, y + 1});
        }
    }
    cairo_surface_destroy(mask);
    return Region(std::span<const Bounds>(runs));
}

} // namespace gpi
