// ElementTransform: the one record through which moves and resizes reach the
// element classes, built from two rectangles, and the clamping of scaled
// coordinates.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

// Bits of ElementTransform::flags.
namespace transformflag {
constexpr int16_t scale = 0x01; // the scale part is valid
constexpr int16_t shift = 0x02; // the move part is valid
} // namespace transformflag

// A plain value record, passed by pointer to every class's transform.
// Classes move by (dx, dy) first when `shift` is set, then, when `scale` is
// set, map every defining point p to origin + round((p - origin) x factor).
struct ElementTransform {
    int16_t flags;
    int16_t scaleSizes;     // nonzero: text sizes and corner radii scale too
    int16_t scaleLineWidth; // nonzero: scalable line widths scale by scaleX
    int32_t dx, dy;
    int32_t originX, originY;
    double scaleX, scaleY;
};

inline constexpr int32_t kCoordinateLimit = 6000000;

// Values beyond +-6000000 give the limit, others the nearest integer
// (halves away from zero).
int32_t clampCoordinate(double value);
// origin + round((value - origin) x factor), clamped.
int32_t scaleCoordinate(int32_t value, int32_t origin, double factor);
// Builds the transform that maps the inclusive rectangle `from` onto `to`
// (mode goes into scaleSizes and scaleLineWidth). A width or height of 1 in
// `to` becomes 2; a width or height of 1 in `from` divides by 1.
void makeRectTransform(ElementTransform* out, const Rect& from, Rect* to, int16_t mode);
// Applies the scale part of `t` to one point in place.
void scalePoint(const ElementTransform& t, int32_t* x, int32_t* y);
