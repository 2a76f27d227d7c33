// Element transforms built from two rectangles.
#include "graph/model/elementtransform.h"

#include "framework/base/numfunc.h"

// Builds the record that carries a move or resize out of two rectangles, and applies its scale
// part to single points. makeRectTransform sets the shift and scale flags separately, so equal
// rectangles give a transform without flags. Scaled points go through scaleCoordinate, which
// rounds the scaled distance before clamping the sum.
int32_t clampCoordinate(double value) {
    if (value > double(kCoordinateLimit)) return kCoordinateLimit;
    if (value < -double(kCoordinateLimit)) return -kCoordinateLimit;
    return roundToInt(value);
}

int32_t scaleCoordinate(int32_t value, int32_t origin, double factor) {
    return clampCoordinate(double(origin) + double(roundToInt((double(value) - origin) * factor)));
}

void makeRectTransform(ElementTransform* t, const Rect& from, Rect* to, int16_t mode) {
    *t = ElementTransform{};
    t->scaleSizes = t->scaleLineWidth = mode;
    if (to->x != from.x || to->y != from.y) {
        t->dx = to->x - from.x;
        t->dy = to->y - from.y;
        t->flags |= transformflag::shift;
    }
    if (to->w == from.w && to->h == from.h) return;
    // The origin is the target's corner because classes apply the shift before they scale.
    t->originX = to->x;
    t->originY = to->y;
    const double kx = from.w - 1 == 0 ? 1.0 : double(from.w) - 1.0;
    const double ky = from.h - 1 == 0 ? 1.0 : double(from.h) - 1.0;
    if (to->w == 1) to->w = 2;
    if (to->h == 1) to->h = 2;
    // Widths are inclusive: 101 to 201 gives 200 / 100 = 2.
    t->scaleX = (to->w - 1.0) / kx;
    t->scaleY = (to->h - 1.0) / ky;
    t->flags |= transformflag::scale;
}

void scalePoint(const ElementTransform& t, int32_t* x, int32_t* y) {
    *x = scaleCoordinate(*x, t.originX, t.scaleX);
    *y = scaleCoordinate(*y, t.originY, t.scaleY);
}
