// The twelve marker symbols: plus, cross, asterisk, diamonds, square, circle,
// triangles, hourglass, bow tie and star, filled and outlined.
#include "graphics/marker.h"

#include <initializer_list>

#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

// Draws each symbol around a centre point: separate lines for 1 to 3, arc calls for 6, closed
// figures for the rest. The two public functions decide on filling and outlining and leave the
// drawing to drawMarkerShape. For the closed symbols, closedShape fills this record and the
// drawing loop walks it; the figures lie one behind the other in points, and each repeats its
// first point at the end so that a polyline closes it.
struct MarkerShape {
    Point points[8];
    int32_t counts[2]; // points of the first and second closed figure (0: none)
};

// The closed point lists of symbols 4, 5 and 7 to 12.
bool closedShape(int16_t symbol, int32_t x, int32_t y, int32_t s, MarkerShape* shape) {
    // Integer division sets the proportions: s = 20 gives d = 10, e = 63 / 7 = 9, m = 6 and q = 5.
    const int32_t d = s / 2, e = (3 * s + 3) / 7, m = s / 3, q = s / 4;
    auto set1 = [&](std::initializer_list<Point> pts) {
        int i = 0;
        for (const Point& p : pts) shape->points[i++] = p;
        shape->counts[0] = i;
        // The 0 ends the drawing loop after the first figure.
        shape->counts[1] = 0;
    };
    auto set2 = [&](std::initializer_list<Point> first, std::initializer_list<Point> second) {
        int i = 0;
        for (const Point& p : first) shape->points[i++] = p;
        shape->counts[0] = i;
        for (const Point& p : second) shape->points[i++] = p;
        // i counts the points of both figures, so the first count is taken off: 8 - 4 = 4.
        shape->counts[1] = i - shape->counts[0];
    };
    switch (symbol) {
        case 4: set1({{x, y + d}, {x + m, y}, {x, y - d}, {x - m, y}, {x, y + d}}); return true;
        case 5: set1({{x - d, y - d}, {x + d, y - d}, {x + d, y + d}, {x - d, y + d}, {x - d, y - d}}); return true;
        case 7: set1({{x, y - e}, {x + d, y + e}, {x - d, y + e}, {x, y - e}}); return true;
        case 8: set1({{x, y + e}, {x + d, y - e}, {x - d, y - e}, {x, y + e}}); return true;
        case 9:
            set2({{x - d, y - d}, {x + d, y - d}, {x, y}, {x - d, y - d}},
                 {{x - d, y + d}, {x + d, y + d}, {x, y}, {x - d, y + d}});
            return true;
        case 10:
            set2({{x - d, y - d}, {x - d, y + d}, {x, y}, {x - d, y - d}},
                 {{x + d, y - d}, {x + d, y + d}, {x, y}, {x + d, y - d}});
            return true;
        case 11: set1({{x - d, y}, {x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}}); return true;
        case 12:
            // Two overlapping triangles: for s = 20 the first runs from y - 10 to y + 5, the
            // second from y + 10 to y - 5.
            set2({{x, y - d}, {x + e, y + d - q}, {x - e, y + d - q}, {x, y - d}},
                 {{x, y + d}, {x + e, y + q - d}, {x - e, y + q - d}, {x, y + d}});
            return true;
        default: return false;
    }
}

// Symbols 1 to 3: pairs of two-point lines.
int32_t lineShape(int16_t symbol, int32_t x, int32_t y, int32_t s, Point lines[8]) {
    // The diagonals of symbol 3 use m, so they reach 6 to each side where the straight arms reach
    // 10 (s = 20).
    const int32_t d = s / 2, m = s / 3;
    const Point plus[4] = {{x - d, y}, {x + d, y}, {x, y - d}, {x, y + d}};
    const Point cross[4] = {{x - d, y + d}, {x + d, y - d}, {x - d, y - d}, {x + d, y + d}};
    const Point star[8] = {{x - d, y},     {x + d, y},     {x, y + d},     {x, y - d},
                           {x - m, y + m}, {x + m, y - m}, {x + m, y + m}, {x - m, y - m}};
    const Point* src = symbol == 1 ? plus : symbol == 2 ? cross : star;
    const int32_t n = symbol == 3 ? 8 : 4;
    for (int32_t i = 0; i < n; ++i) lines[i] = src[i];
    // The result counts lines, not points.
    return n / 2;
}

void drawMarkerShape(Vgc* vgc, int32_t x, int32_t y, int16_t symbol, int32_t size, bool fill, bool outline) {
    if (size == 0 || symbol < 1 || symbol > 12) return;
    if (symbol <= 3) {
        Point lines[8];
        const int32_t pairs = lineShape(symbol, x, y, size, lines);
        // Each pair is a polyline of its own; a single call would join the lines to one another.
        for (int32_t i = 0; i < pairs; ++i) drawPolyline(vgc, 2, &lines[2 * i]);
        return;
    }
    if (symbol == 6) {
        const int32_t d = size / 2;
        if (fill) fillArc(vgc, x, y, d, d, 0, 3600, 0);
        if (outline) drawArc(vgc, x, y, d, d, 0, 3600, 0);
        return;
    }
    MarkerShape shape;
    // The tests above leave only symbols that closedShape knows, so the record, which starts
    // uninitialised, is filled here.
    closedShape(symbol, x, y, size, &shape);
    const Point* figure = shape.points;
    for (int32_t count : shape.counts) {
        if (count == 0) break;
        // Filling comes first, so that the outline is drawn over it.
        if (fill) fillPolygon(vgc, count, figure);
        if (outline) drawPolyline(vgc, count, figure);
        figure += count;
    }
}

} // namespace

void drawMarkerSymbol(Vgc* vgc, int32_t x, int32_t y, int16_t symbol, int32_t size, int16_t outline) {
    // A markerOutline of 1 gives the outline without a fill; with 0 the outline depends on the
    // caller's argument. Symbols 1 to 3 are drawn either way.
    const bool fill = vgc->markerOutline == 0 && vgc->fill.kind != kFillNone;
    const bool stroke = outline != 0 || vgc->markerOutline == 1;
    drawMarkerShape(vgc, x, y, symbol, size, fill, stroke);
}

void drawMarkerOutline(Vgc* vgc, int32_t x, int32_t y, int16_t symbol, int32_t size) {
    drawMarkerShape(vgc, x, y, symbol, size, false, true);
}
