// Presentation spaces: drawing on a part of a surface (a window's part of the
// desktop image, or a memory image). Coordinates are the space's own, counted
// up from its origin; everything drawn is clipped to the space's clip region.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/font.h"
#include "platform/gpi/bounds.h"
#include "platform/gpi/region.h"
#include "platform/gpi/surface.h"

namespace gpi {

struct PresSpace;

enum class FillRule { alternate, winding };

// How drawing meets the pixels already there: paint over them, leave them
// alone (nothing is drawn), or invert them exactly (drawing twice restores).
enum class Mix { overpaint, leaveAlone, invert };

enum class LineType { solid, dot, shortDash, dashDot, longDash, dashDoubleDot, alternate };
enum class LineEnd { flat, square, round };
enum class LineJoin { bevel, round, mitre };

// The line bundle of strokes. A width of 1 or less is the thinnest line
// (one pixel); dash lengths grow with wider lines.
struct LineStyle {
    Colour colour = 0;
    double width = 1;
    LineType type = LineType::solid;
    LineEnd end = LineEnd::flat;
    LineJoin join = LineJoin::mitre;
};

// Opens a space on `surface` whose origin lies at `origin` (surface
// coordinates) and which draws only inside `clip` (the space's coordinates).
// The caller frees it with closePresSpace before the surface goes.
PresSpace* openPresSpace(Surface* surface, Point origin, const Region& clip);
void closePresSpace(PresSpace* ps);
// Moves a long-lived space to a new origin and clip region (its colour, line
// width and font stay).
void resetPresSpace(PresSpace* ps, Point origin, const Region& clip);

Surface* presSpaceSurface(const PresSpace* ps);
Point presSpaceOrigin(const PresSpace* ps);
// The clip region in the space's coordinates.
const Region& presSpaceClip(const PresSpace* ps);
// The area the space was opened on: no clip reaches beyond it.
const Region& presSpaceLimit(const PresSpace* ps);
// Narrows the clip region to its part inside `b`.
void intersectClip(PresSpace* ps, const Bounds& b);
// Sets the clip region anew; it can never grow beyond the region the space
// was opened with.
void setClip(PresSpace* ps, const Region& clip);

void setColour(PresSpace* ps, Colour c);
Colour currentColour(const PresSpace* ps);
void setLineWidth(PresSpace* ps, int32_t width);
void setMix(PresSpace* ps, Mix mix);
Mix currentMix(const PresSpace* ps);
void setLineStyle(PresSpace* ps, const LineStyle& style);
const LineStyle& currentLineStyle(const PresSpace* ps);
void setFont(PresSpace* ps, UiFont font);
UiFont currentFont(const PresSpace* ps);

// Fills the rectangle with the current colour.
void fillRect(PresSpace* ps, const Bounds& b);
// Draws a border of `width` pixels just inside the rectangle.
void drawRectFrame(PresSpace* ps, const Bounds& b, int32_t width);
// A line through the pixels of both end points.
void drawLine(PresSpace* ps, Point from, Point to);
void drawPolyline(PresSpace* ps, std::span<const Point> points);
void fillPolygon(PresSpace* ps, std::span<const Point> points, FillRule rule);
// Draws code page 850 text with its baseline starting at `at`.
void drawText(PresSpace* ps, Point at, std::string_view text);
// Draws text centred vertically in `box`, at its left edge, centred or at
// its right edge (align 0, 1, 2), cut at the box.
void drawTextInBox(PresSpace* ps, const Bounds& box, std::string_view text, int align);

} // namespace gpi
