// Painting a path under the space's mix and line style. Inversion is done on
// the pixels themselves through a one-bit coverage mask, never by blending,
// so that it is its own undo.
#include <algorithm>
#include <cmath>

#include "platform/gpi/ps_data.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

namespace {

void setSource(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

cairo_fill_rule_t cairoRule(FillRule rule) {
    return rule == FillRule::alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// The pixel box (surface, top-down) that the operation may touch.
bool touchedBox(PresSpace* ps, PaintOp op, int* x0, int* y0, int* x1, int* y1) {
    double a, b, c, d;
    if (op == PaintOp::fill) {
        cairo_fill_extents(ps->cr, &a, &b, &c, &d);
    } else {
        // The path's own box widened by the most a stroke reaches past a
        // point (a square end's corner, a miter's tip): cairo's exact stroke
        // box strokes the whole path once more, which doubled the time of
        // long polylines.
        cairo_path_extents(ps->cr, &a, &b, &c, &d);
        double reach = std::sqrt(2.0);
        if (cairo_get_line_join(ps->cr) == CAIRO_LINE_JOIN_MITER)
            reach = std::max(reach, cairo_get_miter_limit(ps->cr));
        const double pad = cairo_get_line_width(ps->cr) / 2 * reach;
        a -= pad, b -= pad, c += pad, d += pad;
    }
    double ca, cb, cc, cd;
    cairo_clip_extents(ps->cr, &ca, &cb, &cc, &cd);
    *x0 = std::max(0, static_cast<int>(std::floor(std::max(a, ca))) - 1);
    *y0 = std::max(0, static_cast<int>(std::floor(std::max(b, cb))) - 1);
    *x1 = std::min(ps->surface->w, static_cast<int>(std::ceil(std::min(c, cc))) + 1);
    *y1 = std::min(ps->surface->h, static_cast<int>(std::ceil(std::min(d, cd))) + 1);
    return *x0 < *x1 && *y0 < *y1;
}

void invertPath(PresSpace* ps, PaintOp op, FillRule rule) {
    int x0, y0, x1, y1;
    if (!touchedBox(ps, op, &x0, &y0, &x1, &y1)) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_path_t* path = cairo_copy_path(ps->cr);
    cairo_t* mc = cairo_create(mask);
    cairo_translate(mc, -x0, -y0);
    cairo_set_antialias(mc, CAIRO_ANTIALIAS_NONE);
    // The same clip as the space.
    Region r = ps->clip;
    r.translate(ps->origin.x, ps->origin.y);
    clipToRegion(mc, ps->surface, r);
    if (ps->clipPath) {
        cairo_new_path(mc);
        cairo_append_path(mc, ps->clipPath);
        cairo_set_fill_rule(mc, cairoRule(ps->clipRule));
        cairo_clip(mc);
    }
    cairo_new_path(mc);
    cairo_append_path(mc, path);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    if (op == PaintOp::fill) {
        cairo_set_fill_rule(mc, cairoRule(rule));
        cairo_fill(mc);
    } else {
        cairo_set_line_width(mc, cairo_get_line_width(ps->cr));
        cairo_set_line_cap(mc, cairo_get_line_cap(ps->cr));
        cairo_set_line_join(mc, cairo_get_line_join(ps->cr));
        int n = cairo_get_dash_count(ps->cr);
        std::vector<double> dashes(static_cast<size_t>(n));
        double offset = 0;
        if (n) cairo_get_dash(ps->cr, dashes.data(), &offset);
        cairo_set_dash(mc, dashes.data(), n, offset);
        cairo_stroke(mc);
    }
    cairo_destroy(mc);
    cairo_path_destroy(path);
    cairo_surface_flush(mask);
    cairo_surface_flush(ps->surface->image);
    const uint8_t* m = cairo_image_surface_get_data(mask);
    if (!m) {
        cairo_surface_destroy(mask);
        return;
    }
    int mstride = cairo_image_surface_get_stride(mask);
    uint8_t* d = cairo_image_surface_get_data(ps->surface->image);
    int dstride = cairo_image_surface_get_stride(ps->surface->image);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* mrow = m + (y - y0) * mstride;
        auto* drow = reinterpret_cast<uint32_t*>(d + y * dstride);
        for (int x = x0; x < x1; ++x)
            if (mrow[x - x0] >= 0x80) drow[x] ^= 0xFFFFFF;
    }
    cairo_surface_mark_dirty(ps->surface->image);
    cairo_surface_destroy(mask);
}

} // namespace

void applyLineStyle(PresSpace* ps) {
    const LineStyle& l = ps->line;
    const double w = l.width > 1 ? l.width : 1;
    cairo_set_line_width(ps->cr, w);
    // Dashes end flat: cairo gives every dash the line's ends, and a round
    // end on each dot of a thin dotted line closes its gaps.
    const bool dashed = l.type != LineType::solid;
    cairo_set_line_cap(ps->cr, dashed                     ? CAIRO_LINE_CAP_BUTT
                               : l.end == LineEnd::round  ? CAIRO_LINE_CAP_ROUND
                               : l.end == LineEnd::square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    // A thin dashed line joins mitred. With round or bevelled joins cairo
    // strokes a dash through its general stroker, which ends a dash cut by
    // the clip a pixel later than it ends uncut: a dotted line painted in
    // pieces (a window's update band by band, a region of several
    // rectangles) then differs from it painted whole at every seam. Mitred,
    // a line along the axes is stroked as exact boxes, the same under any
    // clip; one pixel wide, a mitred corner covers what a round one does.
    const bool thinDashed = dashed && w <= 1;
    cairo_set_line_join(ps->cr, thinDashed                  ? CAIRO_LINE_JOIN_MITER
                                : l.join == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                : l.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    static const double dot[] = {1, 2}, shortDash[] = {4, 4}, dashDot[] = {8, 3, 1, 3}, longDash[] = {12, 4},
                        dashDoubleDot[] = {8, 3, 1, 3, 1, 3}, alternate[] = {1, 1};
    const double* pattern = nullptr;
    int n = 0;
    switch (l.type) {
        case LineType::solid: break;
        case LineType::dot: pattern = dot, n = 2; break;
        case LineType::shortDash: pattern = shortDash, n = 2; break;
        case LineType::dashDot: pattern = dashDot, n = 4; break;
        case LineType::longDash: pattern = longDash, n = 2; break;
        case LineType::dashDoubleDot: pattern = dashDoubleDot, n = 6; break;
        case LineType::alternate: pattern = alternate, n = 2; break;
    }
    double scaled[6];
    for (int i = 0; i < n; ++i) scaled[i] = pattern[i] * w;
    cairo_set_dash(ps->cr, n ? scaled : nullptr, n, 0);
}

void paintPath(PresSpace* ps, PaintOp op, FillRule rule, Colour colour) {
    if (ps->mix == Mix::leaveAlone || ps->clip.isEmpty()) {
        cairo_new_path(ps->cr);
        return;
    }
    if (op == PaintOp::stroke) applyLineStyle(ps);
    if (int x0, y0, x1, y1; touchedBox(ps, op, &x0, &y0, &x1, &y1))
        markChanged(ps, {x0, ps->surface->h - y1, x1, ps->surface->h - y0});
    if (ps->mix == Mix::invert) {
        // Paper cannot be inverted: a printer's page leaves such drawing out.
        if (!ps->surface->vector) invertPath(ps, op, rule);
        cairo_new_path(ps->cr);
        return;
    }
    setSource(ps->cr, colour);
    if (op == PaintOp::fill) {
        cairo_set_fill_rule(ps->cr, cairoRule(rule));
        cairo_fill(ps->cr);
    } else {
        cairo_stroke(ps->cr);
    }
    setSource(ps->cr, ps->colour);
}

void setMix(PresSpace* ps, Mix mix) { ps->mix = mix; }
Mix currentMix(const PresSpace* ps) { return ps->mix; }
void setLineStyle(PresSpace* ps, const LineStyle& style) { ps->line = style; }
const LineStyle& currentLineStyle(const PresSpace* ps) { return ps->line; }

} // namespace gpi
