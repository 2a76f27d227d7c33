// Presentation spaces on cairo: a cairo context on the surface with the
// space's clip region and a flip from the engine's bottom-up coordinates to
// the image's top-down rows.
#include "platform/gpi/ps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/os/cp850.h"
#include "platform/gpi/font_data.h"
#include "platform/gpi/ps_data.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

namespace {

// Surface x and top-down y of a point of the space.
double deviceX(const PresSpace* ps, double x) { return ps->origin.x + x; }
// Flips y: with a surface 100 high and origin.y 20, y 30 becomes 100 - (20 + 30) = 50. A box's top
// edge therefore gives the smallest surface y.
double deviceY(const PresSpace* ps, double y) { return ps->surface->h - (ps->origin.y + y); }

// The cairo context keeps this source until it is set again. fillRect, drawPolyline, fillPolygon
// and drawText rely on it, so code that sets another source on the context must put this one back.
void applyColour(PresSpace* ps) {
    cairo_set_source_rgb(ps->cr, redOf(ps->colour) / 255.0, greenOf(ps->colour) / 255.0, blueOf(ps->colour) / 255.0);
}

} // namespace

// Records that the space drew inside `b` (its own coordinates).
void touched(PresSpace* ps, Bounds b) {
    // The clip is in the space's coordinates, so the box is cut before it is moved to surface
    // coordinates. The clip's extents may cover more than the clip itself, which at worst marks
    // too much.
    b = intersectBounds(b, ps->clip.extents());
    if (isEmpty(b)) return;
    markChanged(ps, offsetBounds(b, ps->origin.x, ps->origin.y));
}

// Needs at least one point. The points name whole pixels while a box's right and top edges are
// exclusive, hence the + 1: points (2,3) and (5,3) with pad 1 give left 1, bottom 2, right 7, top
// 5.
Bounds boundsOf(std::span<const Point> points, int32_t pad) {
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        b.left = std::min(b.left, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.right = std::max(b.right, p.x);
        b.top = std::max(b.top, p.y);
    }
    return {b.left - pad, b.bottom - pad, b.right + 1 + pad, b.top + 1 + pad};
}

void applyClip(PresSpace* ps) {
    // cairo can only narrow an existing clip, so without the reset a clip could never move or grow
    // again.
    cairo_reset_clip(ps->cr);
    // Works on a copy: the space's own region must stay in its own coordinates.
    Region r = ps->clip;
    r.translate(ps->origin.x, ps->origin.y);
    // A clip that holds the whole image leaves every pixel as it is, and
    // cairo strokes a long path a fifth faster without one. A printer's page
    // keeps its clip, which its file records.
    const std::vector<Bounds> rects = r.rects();
    const Surface* s = ps->surface;
    const bool wholeImage = !s->vector && rects.size() == 1 && rects[0].left <= 0 && rects[0].bottom <= 0 &&
                            rects[0].right >= s->w && rects[0].top >= s->h;
    if (!wholeImage) clipToRegion(ps->cr, s, r);
    // This second cairo_clip narrows the region's clip further, so drawing is held to the part
    // common to both. The path already is in surface coordinates and is not moved by the origin.
    if (ps->clipPath) {
        cairo_new_path(ps->cr);
        cairo_append_path(ps->cr, ps->clipPath);
        cairo_set_fill_rule(ps->cr,
                            ps->clipRule == FillRule::alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(ps->cr);
    }
}

PresSpace* openPresSpace(Surface* surface, Point origin, const Region& clip) {
    auto* ps = new PresSpace;
    ps->surface = surface;
    ps->cr = cairo_create(surface->image);
    ps->origin = origin;
    ps->limit = clip;
    ps->clip = clip;
    cairo_set_antialias(ps->cr, CAIRO_ANTIALIAS_NONE);
    // applyClip reads the surface, the context, the origin and the clip, so all four must be set
    // before it runs.
    applyClip(ps);
    applyColour(ps);
    return ps;
}

void closePresSpace(PresSpace* ps) {
    if (!ps) return;
    // The space owns its clip path and frees it here; the surface is not freed.
    if (ps->clipPath) cairo_path_destroy(ps->clipPath);
    cairo_destroy(ps->cr);
    delete ps;
}

void resetPresSpace(PresSpace* ps, Point origin, const Region& clip) {
    ps->origin = origin;
    ps->limit = clip;
    ps->clip = clip;
    applyClip(ps);
}

// Cuts the box to the surface, so drawing that runs over the edge never records pixels that do not
// exist.
void markChanged(PresSpace* ps, const Bounds& surfaceBox) {
    Bounds b = intersectBounds(surfaceBox, Bounds{0, 0, ps->surface->w, ps->surface->h});
    if (!isEmpty(b)) ps->surface->changed.unite(b);
}

Surface* presSpaceSurface(const PresSpace* ps) { return ps->surface; }
Point presSpaceOrigin(const PresSpace* ps) { return ps->origin; }
const Region& presSpaceClip(const PresSpace* ps) { return ps->clip; }
const Region& presSpaceLimit(const PresSpace* ps) { return ps->limit; }

void intersectClip(PresSpace* ps, const Bounds& b) {
    ps->clip.intersect(b);
    applyClip(ps);
}

void setClip(PresSpace* ps, const Region& clip) {
    ps->clip = clip;
    // Cutting to the limit, not to the previous clip, lets a later call widen the clip again up to
    // the area given at opening or at the last reset.
    ps->clip.intersect(ps->limit);
    applyClip(ps);
}

void setColour(PresSpace* ps, Colour c) {
    ps->colour = c;
    applyColour(ps);
}

Colour currentColour(const PresSpace* ps) { return ps->colour; }

// Zero and negative widths become 1, the width for which drawPolyline has its exact rectangle
// path.
void setLineWidth(PresSpace* ps, int32_t width) { ps->lineWidth = width < 1 ? 1 : width; }

void setFont(PresSpace* ps, UiFont font) { ps->font = font; }
UiFont currentFont(const PresSpace* ps) { return ps->font; }

void fillRect(PresSpace* ps, const Bounds& b) {
    if (isEmpty(b) || ps->clip.isEmpty()) return;
    cairo_new_path(ps->cr);
    // cairo's rectangle starts at its upper edge, so b.top gives the y and the height runs down
    // from there. Whole-number edges fill exactly the pixels from left to right - 1 and from
    // bottom to top - 1.
    cairo_rectangle(ps->cr, deviceX(ps, b.left), deviceY(ps, b.top), widthOf(b), heightOf(b));
    cairo_fill(ps->cr);
    touched(ps, b);
}

void drawRectFrame(PresSpace* ps, const Bounds& b, int32_t width) {
    if (isEmpty(b)) return;
    // Limits the border to the box, so a thick border on a small box fills it without spilling
    // over.
    int32_t w = std::min({width, widthOf(b), heightOf(b)});
    fillRect(ps, {b.left, b.top - w, b.right, b.top});
    fillRect(ps, {b.left, b.bottom, b.right, b.bottom + w});
    // The side strips leave out the rows already filled above and below. In a box 10 wide and 6
    // high with width 2, the bands take rows 4-5 and 0-1 and the sides only rows 2-3.
    fillRect(ps, {b.left, b.bottom + w, b.left + w, b.top - w});
    fillRect(ps, {b.right - w, b.bottom + w, b.right, b.top - w});
}

void drawLine(PresSpace* ps, Point from, Point to) {
    const Point pts[2] = {from, to};
    drawPolyline(ps, pts);
}

void drawPolyline(PresSpace* ps, std::span<const Point> points) {
    if (points.empty() || ps->clip.isEmpty()) return;
    // Horizontal and vertical single-pixel lines are filled as rectangles so
    // that both end pixels are set exactly.
    if (ps->lineWidth == 1) {
        bool axisOnly = true;
        // One slanting segment sends the whole line to the stroke below, so the two methods are
        // not mixed within one polyline.
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y) axisOnly = false;
        if (axisOnly) {
            if (points.size() == 1) fillRect(ps, {points[0].x, points[0].y, points[0].x + 1, points[0].y + 1});
            for (size_t i = 1; i < points.size(); ++i) {
                Point a = points[i - 1], b = points[i];
                // The + 1 takes in the far end pixel: (0,0) to (5,0) fills x 0 to 5, six pixels in
                // one row. Equal end points still set one pixel.
                fillRect(ps, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
            }
            return;
        }
    }
    cairo_new_path(ps->cr);
    // Adding 0.5 runs the stroke through pixel centres; whole coordinates lie on the edges between
    // pixels.
    cairo_move_to(ps->cr, deviceX(ps, points[0].x + 0.5), deviceY(ps, points[0].y + 0.5));
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(ps->cr, deviceX(ps, points[i].x + 0.5), deviceY(ps, points[i].y + 0.5));
    cairo_set_line_width(ps->cr, ps->lineWidth);
    // Square caps lengthen each end by half the line width, so the end pixels are covered too.
    cairo_set_line_cap(ps->cr, CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(ps->cr);
    touched(ps, boundsOf(points, ps->lineWidth));
}

void fillPolygon(PresSpace* ps, std::span<const Point> points, FillRule rule) {
    // Fewer than three points enclose no area. Corners lie on pixel edges, without the 0.5 used
    // for lines: a square from (0,0) to (4,4) fills 16 pixels.
    if (points.size() < 3 || ps->clip.isEmpty()) return;
    cairo_new_path(ps->cr);
    cairo_move_to(ps->cr, deviceX(ps, points[0].x), deviceY(ps, points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(ps->cr, deviceX(ps, points[i].x), deviceY(ps, points[i].y));
    cairo_close_path(ps->cr);
    cairo_set_fill_rule(ps->cr, rule == FillRule::alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(ps->cr);
    touched(ps, boundsOf(points, 1));
}

void drawText(PresSpace* ps, Point at, std::string_view text) {
    cairo_scaled_font_t* sf = scaledFont(ps->font);
    if (!sf || text.empty() || ps->clip.isEmpty()) return;
    std::string utf8 = os::cp850ToScreenUtf8(text);
    cairo_set_scaled_font(ps->cr, sf);
    // Only text is smoothed here; the setting goes back to none below, or later fills and lines
    // would get blended edges.
    cairo_set_antialias(ps->cr, CAIRO_ANTIALIAS_GRAY);
    cairo_new_path(ps->cr);
    cairo_move_to(ps->cr, deviceX(ps, at.x), deviceY(ps, at.y));
    cairo_show_text(ps->cr, utf8.c_str());
    cairo_set_antialias(ps->cr, CAIRO_ANTIALIAS_NONE);
    FontMetrics m = fontMetrics(ps->font);
    int32_t w = measureText(ps->font, text);
    // The box spans descent to ascent around the baseline, with room for glyphs that reach past
    // their advance. At (10,20) with width 40, ascent 12, descent 3 and maxWidth 8 it is left 8,
    // bottom 15, right 56, top 34.
    touched(ps, {at.x - 2, at.y - m.descent - 2, at.x + w + m.maxWidth / 2 + 2, at.y + m.ascent + 2});
}

void drawTextInBox(PresSpace* ps, const Bounds& box, std::string_view text, int align) {
    if (isEmpty(box)) return;
    FontMetrics m = fontMetrics(ps->font);
    int32_t w = measureText(ps->font, text);
    int32_t x = box.left;
    // Text wider than the box gets a start left of it: width 30 in a box of 20 starts at -5, so
    // both ends are cut evenly.
    if (align == 1) x = box.left + (widthOf(box) - w) / 2;
    if (align == 2) x = box.right - w;
    // Centres ascent plus descent, then steps up to the baseline. For height 20, ascent 12 and
    // descent 4 the baseline is (20 - 16) / 2 + 4 = 6 above the bottom.
    int32_t y = box.bottom + (heightOf(box) - (m.ascent + m.descent)) / 2 + m.descent;
    // A deep copy, needed because intersectClip changes the space's region in place; setClip puts
    // it back after the text.
    Region saved = ps->clip;
    intersectClip(ps, box);
    drawText(ps, {x, y}, text);
    setClip(ps, saved);
}

} // namespace gpi
