// The record behind a PresSpace; seen only inside platform/gpi.
#pragma once
#include <cairo.h>

#include "platform/gpi/ps.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

struct PresSpace {
    Surface* surface = nullptr;
    cairo_t* cr = nullptr;
    Point origin;
    Region limit; // the clip the space was opened with (space coordinates)
    Region clip;
    Colour colour = 0;
    int32_t lineWidth = 1;
    UiFont font = UiFont::normal;
    Mix mix = Mix::overpaint;
    LineStyle line;
    cairo_path_t* clipPath = nullptr; // in surface coordinates; null when none
    FillRule clipRule = FillRule::alternate;
};

// Records that drawing may have changed the pixels of `surfaceBox` (surface
// coordinates, bottom-up), so that presenters copy them to the display.
// Every drawing operation calls it.
void markChanged(PresSpace* ps, const Bounds& surfaceBox);

// Sets the cairo clip from the clip region and the clip path.
void applyClip(PresSpace* ps);

// Surface x and top-down y of the centre of a pixel of the space.
inline double centreX(const PresSpace* ps, double x) { return ps->origin.x + x + 0.5; }
inline double centreY(const PresSpace* ps, double y) { return ps->surface->h - (ps->origin.y + y + 0.5); }

// Fills or strokes the current cairo path of the space with `colour` under
// the space's mix: overpaint paints, leave-alone paints nothing, invert
// flips every covered pixel exactly (no blending), so that doing it twice
// restores the pixels. Clears the path.
enum class PaintOp { fill, stroke };
void paintPath(PresSpace* ps, PaintOp op, FillRule rule, Colour colour);

// Applies the line style (width, dashes, ends, joins) to the cairo context.
void applyLineStyle(PresSpace* ps);

} // namespace gpi
