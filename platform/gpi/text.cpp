// Outline text through cairo's glyph calls: glyphs are placed by our own
// advances (the fonts' unhinted design widths), so that drawing matches
// measuring at every size and angle.
#include "platform/gpi/text.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gpi/font_data.h"
#include "platform/gpi/ps_data.h"

namespace gpi {

// Draws and measures text in an outline font at any size and angle. Each byte becomes a glyph
// placed along the baseline by the caller's increments or the font's own advance, the same advance
// that outlineTextWidth adds up. Inverted text is turned into a path and goes through paintPath;
// other text is painted with smoothed edges, and its box is recorded as changed. The space's own
// colour and its setting without smoothing are put back after painting, since other drawing calls
// rely on them.
void drawOutlineText(PresSpace* ps, const TextStyle& style, double x, double y, std::string_view text,
                     std::span<const double> increments) {
    cairo_font_face_t* face = outlineFace(style.match);
    if (!face || text.empty() || ps->clip.isEmpty() || ps->mix == Mix::leaveAlone) return;
    const double rad = style.angle * std::numbers::pi / 180;
    // At 90 degrees dx is about 0 and dy is -1, so the text climbs the surface.
    const double dx = std::cos(rad), dy = -std::sin(rad); // surface y runs down
    std::vector<cairo_glyph_t> glyphs(text.size());
    double along = 0;
    const double ox = ps->origin.x + x, oy = ps->surface->h - (ps->origin.y + y);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        glyphs[i].index = outlineGlyph(style.match, code);
        glyphs[i].x = ox + along * dx;
        glyphs[i].y = oy + along * dy;
        // Bytes past the end of `increments` use the font's advance. With increments 12 and 8, the
        // third glyph starts at 20 and its own advance comes from the font.
        along += i < increments.size() ? increments[i] : outlineAdvance(style.match, code, style.size);
    }
    cairo_t* cr = ps->cr;
    cairo_set_font_face(cr, face);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, style.size, style.size);
    // Turns the glyph shapes to match the baseline; the angle is negated because cairo's positive
    // angles turn clockwise with y running down.
    cairo_matrix_rotate(&m, -rad);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* opt = cairo_font_options_create();
    // Hinting would alter shapes and round advances to whole pixels, and the drawing would no
    // longer fit the measured width.
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
    cairo_new_path(cr);
    if (ps->mix == Mix::invert) {
        // All glyphs form one path, so with the winding rule a pixel under two overlapping glyphs
        // of like direction is flipped once, not twice.
        cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        paintPath(ps, PaintOp::fill, FillRule::winding, style.colour);
        return;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgb(cr, redOf(style.colour) / 255.0, greenOf(style.colour) / 255.0, blueOf(style.colour) / 255.0);
    cairo_text_extents_t ext;
    cairo_glyph_extents(cr, glyphs.data(), static_cast<int>(glyphs.size()), &ext);
    // The bearings count from the first glyph's position. With surface height 100, glyph y 60,
    // y_bearing -8 and height 10, the box runs from bottom 36 to top 50; the 2 pixels each way
    // cover rounding and smoothed edges.
    if (!glyphs.empty())
        markChanged(ps, {static_cast<int32_t>(ext.x_bearing) - 2 + static_cast<int32_t>(glyphs.front().x),
                         ps->surface->h - static_cast<int32_t>(glyphs.front().y + ext.y_bearing + ext.height) - 2,
                         static_cast<int32_t>(glyphs.front().x + ext.x_bearing + ext.width) + 2,
                         ps->surface->h - static_cast<int32_t>(glyphs.front().y + ext.y_bearing) + 2});
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, redOf(ps->colour) / 255.0, greenOf(ps->colour) / 255.0, blueOf(ps->colour) / 255.0);
}

// Gives the width along the baseline, whatever the angle, and takes no account of increments
// passed to drawOutlineText.
double outlineTextWidth(const TextStyle& style, std::string_view text) {
    double w = 0;
    for (char c : text) w += outlineAdvance(style.match, static_cast<uint8_t>(c), style.size);
    return w;
}

} // namespace gpi
