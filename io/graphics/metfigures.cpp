// The figure orders of graphics segments: current position, lines, Bezier
// curves, relative lines, boxes, full, partial and three-point arcs, and
// markers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "framework/base/numfunc.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/geometry.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metpoints.h"
#include "io/graphics/metstate.h"

namespace {

// The order's form that takes its first point from its parameters.
bool atGivenPosition(const MetOrderInput& order) { return (order.code & 0x40) != 0; }

// The width of one coordinate. A point takes twice that, four or eight bytes, which is how the
// line and marker orders work out their number of points.
int32_t coordinateBytes(const MetImportState* s) { return s->coordinateFormat == 4 ? 2 : 4; }

int32_t within(double v) {
    // The negated comparison also catches a NaN, which becomes the lower limit instead of reaching
    // the integer cast. Values inside the range lose their fraction towards zero.
    if (!(v > -kMetMaxCoordinate)) return -kMetMaxCoordinate;
    return v > kMetMaxCoordinate ? kMetMaxCoordinate : static_cast<int32_t>(v);
}

// A point in picture units, within kMetMaxCoordinate.
Point readGps(const MetImportState* s, MetCursor& in) {
    // x is read in a statement of its own, since it comes first in the data. Clamping both values
    // keeps the later conversions within a known range.
    const int32_t x = readCoordinate(s, in);
    return {within(x), within(readCoordinate(s, in))};
}

Point readPoint(const MetImportState* s, MetCursor& in) {
    const Point p = readGps(s, in);
    return gpsToPage(s, p.x, p.y);
}

// Keeps the last two positions. An order that passes through several points calls this once for
// each, in drawing order; readLines and readRelativeLine set the current position directly and
// leave the previous one as it was.
void moveTo(MetImportState* s, Point p) {
    s->previous = s->current;
    s->current = p;
}

int32_t saturate(double v) {
    // The lowest result is one above the smallest int32_t, so it can be negated without overflow.
    // A NaN ends up there too.
    if (!(v > -2147483647.0)) return std::numeric_limits<int32_t>::min() + 1;
    if (v > 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// ---- lines -------------------------------------------------------------------

void readLines(MetImportState* s, const MetOrderInput& order, bool curves) {
    MetCursor& in = *order.body;
    // Counts whole points; a remainder too short for another one is left unread. With two-byte
    // coordinates, 14 bytes give 3 points.
    const int64_t count = in.size() / (2 * coordinateBytes(s));
    if (count <= 0) return;
    reserveMetPoints(s, static_cast<int32_t>(std::min<int64_t>(count, 1 << 20)));
    int64_t i = 0;
    if (atGivenPosition(order)) {
        // The given form starts a new figure with its first point. The current form goes on from
        // the last point in the buffer.
        startMetFigure(s, readPoint(s, in));
        i = 1;
    }
    // The segment's start: the point before the first one read.
    if (curves && i < count && s->pointCount > 0) s->pointTypes[s->pointCount - 1] |= kPointBezier;
    // k counts the points after the start. Each third one ends a Bezier segment and, unless it is
    // the last, also starts the next. For seven points in the given form the start and the point
    // with k = 3 are marked, which makes two segments.
    for (int64_t k = 1; i < count; ++i, ++k) {
        const Point p = readPoint(s, in);
        s->current = p;
        const bool start = curves && k % 3 == 0 && i != count - 1;
        appendMetPoint(s, p, start ? kPointBezier : 0);
    }
    flushMetFigure(s);
}

void setCurrentPosition(MetImportState* s, const MetOrderInput& order) {
    reserveMetPoints(s, 1);
    // The single point stays in the buffer as the start of whatever follows. prepareFigure removes
    // it again where a box or an arc does not want it.
    startMetFigure(s, readPoint(s, *order.body));
}

void readRelativeLine(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    // Each step takes two bytes and the given form adds a first point, so this is an upper bound.
    reserveMetPoints(s, static_cast<int32_t>(in.size() / 2 + 1));
    if (atGivenPosition(order)) startMetFigure(s, readPoint(s, in));
    // The steps are in picture units, so the position is converted back once and then carried in
    // those units. Adding them to rounded page coordinates would let the rounding errors build up
    // along the line.
    Point at = pageToGps(s, s->current.x, s->current.y);
    while (in.left() >= 2) {
        // The offsets are signed bytes from -128 to 127, so 0xFF moves by -1. The two reads must
        // stay in this order.
        const auto dx = static_cast<int8_t>(in.u8());
        const auto dy = static_cast<int8_t>(in.u8());
        // The sum is formed as a double, so it cannot overflow before it is clamped.
        at = {within(static_cast<double>(at.x) + dx), within(static_cast<double>(at.y) + dy)};
        s->current = gpsToPage(s, at.x, at.y);
        appendMetPoint(s, s->current, 0);
    }
    flushMetFigure(s);
}

// ---- closed figures: the element or gathering rule -----------------------------

// Before the points of a box or arc: the current form drops the current
// position (the figure adds it where it needs it); the given form outside an
// area and a path drops a lone current point.
void prepareFigure(MetImportState* s, bool given) {
    if (!given) {
        // In the current form the last buffered point is the current position, which for a full
        // arc is the centre and not part of the outline.
        if (s->pointCount > 0) --s->pointCount;
    } else if (!gatheringMetFigures(s) && s->pointCount == 1) {
        s->pointCount = 0;
    }
    // Removing a point can leave the figure's start index at or past the end of the buffer, so it
    // goes back to 0.
    if (s->figureStart >= s->pointCount) s->figureStart = 0;
}

// Appends a figure's points; inside an area or a path the given form starts
// a new figure with them.
void appendFigure(MetImportState* s, const Point* points, const uint8_t* types, int32_t count, bool given) {
    // A null types array means that all points are plain.
    reserveMetPoints(s, count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t type = types ? types[i] : 0;
        // The mark goes on the first point, and just when points are already buffered: the very
        // first figure of an area or a path needs no separator. It is added to the point's other
        // bits, so a Bezier start keeps its flag.
        if (i == 0 && given && gatheringMetFigures(s) && s->pointCount > 0) type |= kPointNewFigure;
        appendMetPoint(s, points[i], type);
    }
}

// Outside an area and a path: the buffer's element with line width 1 and
// those attributes, then the buffer is reset.
void makeFigureElement(MetImportState* s, const ElementLineAttr& line, const ElementFillAttr& fill) {
    // While an area or a path is being gathered, the points stay in the buffer for the order that
    // ends it, and the line and fill passed here have no effect.
    if (gatheringMetFigures(s)) return;
    // The width is changed in the state as well as in the copy below, so later orders also draw
    // with width 1 until something sets another.
    s->line.width = 1;
    ElementLineAttr thin = line;
    thin.width = 1;
    // Fewer than two points make no element, yet the buffer is still reset. If the element cannot
    // be made, the buffer is left as it is.
    if (s->pointCount >= 2 && !makeMetShape(s, s->points, s->pointTypes, s->pointCount, thin, fill)) return;
    resetMetPoints(s);
}

void makeOutlineElement(MetImportState* s) {
    // Works on a copy, so the current fill still applies to later boxes, areas and paths.
    ElementFillAttr fill = s->fill;
    fill.kind = 0;
    makeFigureElement(s, s->line, fill);
}

// ---- boxes -------------------------------------------------------------------

void readBox(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = atGivenPosition(order);
    // Bit 0x40 asks for the filling and bit 0x20 for the outline. The byte after the flags is not
    // used.
    const uint8_t flags = in.u8();
    in.u8();
    const Point p1 = readGps(s, in);
    Point corner0 = p1, corner1 = p1;
    if (given) {
        corner1 = readGps(s, in);
        // Two moves leave the first corner as the previous position and the opposite one as the
        // current position.
        moveTo(s, gpsToPage(s, p1.x, p1.y));
        moveTo(s, gpsToPage(s, corner1.x, corner1.y));
    } else {
        // The first corner has to be taken from the current position before the move replaces it.
        // It is converted to picture units to match the corner that was read.
        corner0 = pageToGps(s, s->current.x, s->current.y);
        moveTo(s, gpsToPage(s, p1.x, p1.y));
    }
    const int32_t h = readCoordinate(s, in), v = readCoordinate(s, in);
    // The two values are the axes of the corner ellipse, but one radius serves both: half the
    // larger magnitude, so 40 and -100 give 50. The 64-bit values let the smallest int32_t be
    // negated.
    const int32_t radius = static_cast<int32_t>(std::max(std::abs(int64_t{h}), std::abs(int64_t{v})) / 2);
    Point points[kRoundRectPoints];
    uint8_t types[kRoundRectPoints] = {};
    int32_t count = 5;
    // An axis of 1 also halves to 0 and gives square corners. The rounded path sets its own number
    // of points.
    if (radius > 0) {
        makeRoundRectPath(CornerBox{corner0.x, corner0.y, corner1.x, corner1.y}, radius, points, types, &count);
    } else {
        // The first corner is repeated at the end, so the outline closes.
        const Point plain[5] = {{corner0.x, corner0.y},
                                {corner1.x, corner0.y},
                                {corner1.x, corner1.y},
                                {corner0.x, corner1.y},
                                {corner0.x, corner0.y}};
        std::copy(plain, plain + 5, points);
    }
    // The whole path is built in picture units and converted afterwards, so a page transform also
    // reaches the rounded corners.
    for (int32_t i = 0; i < count; ++i) points[i] = gpsToPage(s, points[i].x, points[i].y);
    prepareFigure(s, given);
    appendFigure(s, points, types, count, given);
    ElementFillAttr fill = s->fill;
    // Without its flag, the filling or the outline is switched off by kind 0 in a copy. The
    // state's own attributes keep their kinds.
    if (!(flags & 0x40)) fill.kind = 0;
    const ElementLineAttr line = flags & 0x20 ? s->line : withMetLineKind(s->line, 0);
    makeFigureElement(s, line, fill);
}

// ---- arcs --------------------------------------------------------------------

void setArcParameters(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    // The stored order is P, Q, R, S. All four are read before the test, and the state is changed
    // after it, so a rejected order leaves the old parameters in place.
    const int32_t p = readScaledLength(s, in), q = readScaledLength(s, in);
    const int32_t r = readScaledLength(s, in), t = readScaledLength(s, in);
    if (p == 0) {
        s->status = metstatus::format;
        return;
    }
    s->arcP = p;
    s->arcQ = q;
    s->arcR = r;
    s->arcS = t;
}

// With R and S both 0 the matrix just scales along the axes, and an arc can be drawn directly from
// two radii.
bool arcIsTilted(const MetImportState* s) { return s->arcR != 0 || s->arcS != 0; }

// The radii of the multiplier m in page units.
void arcRadii(const MetImportState* s, int32_t m, int32_t* rx, int32_t* ry) {
    // The multiplier is a fixed-point number with 65536 standing for 1: m = 131072 and arcP = 100
    // give a radius of 200 picture units, which the axis factor then turns into page units.
    const int32_t px = saturate(static_cast<double>(m) * s->arcP / 65536.0);
    const int32_t py = saturate(static_cast<double>(m) * s->arcQ / 65536.0);
    *rx = std::abs(within(px * s->xFactor));
    *ry = std::abs(within(py * s->yFactor));
}

// The arc from `start` to `end` (tenths of a degree) about the centre as
// the arc parameters draw it: the unit circle through the matrix (P, R;
// S, Q) times m / 65536 in picture units. Returns the number of points.
int32_t tiltedArc(const MetImportState* s, Point centre, int32_t m, int32_t start, int32_t end, Point* out,
                  uint8_t* types) {
    // arcToPath produces whole coordinates, so the unit circle is drawn with a very large radius.
    // At radius 1 nearly all of its shape would be lost to rounding.
    constexpr int32_t kUnit = 1 << 20;
    const int32_t n = arcToPath(out, types, 0, 0, kUnit, kUnit, start, end, 0, 0);
    // Takes out the enlarged radius and the fixed-point scale of m in one factor.
    const double scale = m / 65536.0 / kUnit;
    for (int32_t i = 0; i < n; ++i) {
        // Page coordinates grow downwards but the matrix expects y to grow upwards. The sign is
        // turned here and turned back when the centre is added. With P = Q = 100, R = 50 and S =
        // 0, the top of the circle moves 50 to the right and 100 up.
        const double u = out[i].x, v = -static_cast<double>(out[i].y); // y up
        const double px = (s->arcP * u + s->arcR * v) * scale, py = (s->arcS * u + s->arcQ * v) * scale;
        out[i] = {within(centre.x + std::round(px * s->xFactor)), within(centre.y - std::round(py * s->yFactor))};
    }
    return n;
}

// Angles are in tenths of a degree. Both arrays need room for kArcPathMaxPoints entries.
int32_t arcPoints(const MetImportState* s, Point centre, int32_t m, int32_t start, int32_t end, Point* out,
                  uint8_t* types) {
    if (arcIsTilted(s)) return tiltedArc(s, centre, m, start, end, out, types);
    int32_t rx = 0, ry = 0;
    arcRadii(s, m, &rx, &ry);
    return arcToPath(out, types, centre.x, centre.y, rx, ry, start, end, 0, 0);
}

void readFullArc(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = atGivenPosition(order);
    if (given) moveTo(s, readPoint(s, in));
    // The centre is the current position, and it remains so after the arc is drawn.
    const Point centre = s->current;
    const int32_t m = readTransformValue(s, in);
    Point points[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    const int32_t n = arcPoints(s, centre, m, 0, 3600, points, types);
    prepareFigure(s, given);
    appendFigure(s, points, types, n, given);
    makeOutlineElement(s);
}

// The angle is a fixed-point number with 65536 per degree, so 6553.6 make a tenth: 90 degrees
// arrive as 5898240 and become 900.
int16_t tenthsOfDegrees(int32_t fixed) { return static_cast<int16_t>(roundToInt(fixed / 6553.6)); }

void readPartialArc(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = atGivenPosition(order);
    if (given) moveTo(s, readPoint(s, in));
    // The start point must be saved before the centre is read, since the centre becomes the
    // current position. A straight line joins it to the beginning of the arc.
    const Point start = s->current;
    moveTo(s, readPoint(s, in));
    const Point centre = s->current;
    const int32_t m = readTransformValue(s, in);
    const int32_t from = tenthsOfDegrees(readScaledLength(s, in)) % 3600;
    const int32_t sweep = tenthsOfDegrees(readScaledLength(s, in));
    // The second angle is a sweep, not an end. Starting at 3500 and sweeping 200 ends at 100, past
    // the zero direction.
    const int32_t to = (sweep + from) % 3600;
    // One extra slot in front of the arc holds the start point. In the current form prepareFigure
    // drops the buffered copy of that point, and this entry puts it back.
    Point points[1 + kArcPathMaxPoints];
    uint8_t types[1 + kArcPathMaxPoints] = {};
    points[0] = start;
    const int32_t n = 1 + arcPoints(s, centre, m, from, to, points + 1, types + 1);
    // The next order continues from the end of the arc, not from the centre.
    s->current = points[n - 1];
    prepareFigure(s, given);
    appendFigure(s, points, types, n, given);
    makeOutlineElement(s);
}

// The angle of `p` about the centre, tenths of a degree counter-clockwise
// on the page.
int32_t angleAbout(Point p, double cx, double cy, double r) {
    // Rounding of the centre and radius can push the ratio slightly outside -1 to 1, where acos
    // gives no number. The caller passes a radius of at least 1, so the division is defined.
    const double c = std::clamp((p.x - cx) / r, -1.0, 1.0);
    int32_t a = roundToInt(std::acos(c) * 1800.0 / std::numbers::pi);
    // acos covers just the upper half circle. A point below the centre has the larger y, so its
    // angle is mirrored: straight below gives 900 first and then 2700. The remainder turns a full
    // 3600 into 0.
    if (p.y > cy) a = 3600 - a;
    return a % 3600;
}

// Reverses an arc path: the same curve drawn from its other end.
void reverseMetFiguresPath(Point* points, uint8_t* types, int32_t n) {
    // The flags cannot simply be reversed along with the points, because each sits on the first
    // point of its segment or figure, and reversing makes another point the first.
    uint8_t reversed[kArcPathMaxPoints] = {};
    for (int32_t i = 0; i < n; ++i) {
        // A segment covers points i to i + 3, so its old end becomes its new start. With seven
        // points and flags at 0 and 3, the flags land at 3 and 0.
        if ((types[i] & kPointBezier) && i + 3 < n) reversed[n - 1 - (i + 3)] |= kPointBezier;
        // The point before a figure's start was the end of the figure before it. Once reversed, it
        // is the one that starts a figure.
        if ((types[i] & kPointNewFigure) && i > 0) reversed[n - i] |= kPointNewFigure;
    }
    std::reverse(points, points + n);
    std::copy(reversed, reversed + n, types);
}

void readThreePointArc(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = atGivenPosition(order);
    if (given) moveTo(s, readPoint(s, in));
    const Point p0 = s->current;
    // The middle point just shapes the arc, so it does not become the current or the previous
    // position.
    const Point p1 = readPoint(s, in);
    moveTo(s, readPoint(s, in));
    const Point p2 = s->current;
    Point points[1 + kArcPathMaxPoints];
    uint8_t types[1 + kArcPathMaxPoints] = {};
    points[0] = p0;
    int32_t n = 1;
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    // Finds the centre of the circle through the three points. d is 0 when they lie on one line.
    // For (0,0), (10,10) and (20,0) it is -400, and the centre comes out at (10,0) with radius 10.
    // Doubles are needed, as the squares would not fit in 32 bits.
    const double d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
    const double q0 = x0 * x0 + y0 * y0, q1 = x1 * x1 + y1 * y1, q2 = x2 * x2 + y2 * y2;
    const double cx = d == 0 ? 0 : std::trunc((q0 * (y1 - y2) + q1 * (y2 - y0) + q2 * (y0 - y1)) / d);
    const double cy = d == 0 ? 0 : std::trunc((q0 * (x2 - x1) + q1 * (x0 - x2) + q2 * (x1 - x0)) / d);
    const double radius = std::round(std::hypot(x0 - cx, y0 - cy));
    constexpr double kFar = kMetMaxCoordinate;
    // An arc so flat that its centre or radius exceeds the coordinate limit is also drawn as a
    // straight line. This keeps the integer casts below in range.
    if (d == 0 || std::fabs(cx) > kFar || std::fabs(cy) > kFar || radius > kFar) {
        // Three points on one line: the line from the first to the last.
        points[n++] = p2;
    } else {
        const double r = std::max(radius, 1.0);
        const int32_t a0 = angleAbout(p0, cx, cy, r), a1 = angleAbout(p1, cx, cy, r), a2 = angleAbout(p2, cx, cy, r);
        // Counter-clockwise from P0 when P1 lies on that way to P2.
        const bool forward = (a1 - a0 + 3600) % 3600 <= (a2 - a0 + 3600) % 3600;
        const auto centre = Point{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
        const auto ri = static_cast<int32_t>(r);
        // arcToPath is given its angles counter-clockwise. For the other direction the arc is
        // built from P2 to P0 and then turned round, so the path still runs from P0 to P2.
        if (forward) {
            n += arcToPath(points + 1, types + 1, centre.x, centre.y, ri, ri, a0, a2, 0, 0);
        } else {
            const int32_t arc = arcToPath(points + 1, types + 1, centre.x, centre.y, ri, ri, a2, a0, 0, 0);
            reverseMetFiguresPath(points + 1, types + 1, arc);
            n += arc;
        }
    }
    prepareFigure(s, given);
    appendFigure(s, points, types, n, given);
    makeOutlineElement(s);
}

// ---- markers -------------------------------------------------------------------

bool makeMarker(MetImportState* s, Point at) {
    const MarkerRecord marker{s->markerSize, s->markerSymbol};
    ElementParams e{};
    e.marker = MarkerParams{at.x, at.y, 1, &marker, &s->line, &s->fill, ""};
    // A failure sets the memory status, and readMarkers then stops at once.
    if (createGraphObject(s->document, elementtype::marker, &e, -1, 0)) return true;
    s->status = metstatus::memory;
    return false;
}

void readMarkers(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const int64_t count = in.size() / (2 * coordinateBytes(s));
    // The current form also puts a marker at the current position before its own points, so two
    // points make three markers. The given form marks just the points it lists.
    if (!atGivenPosition(order) && !makeMarker(s, s->current)) return;
    for (int64_t i = 0; i < count; ++i) {
        moveTo(s, readPoint(s, in));
        if (!makeMarker(s, s->current)) return;
    }
}

} // namespace

// The readers below serve both forms of their order where it has two; bit 0x40 of the code tells
// them apart inside.
void readMetCurrentPosition(MetImportState* s, const MetOrderInput& order) { setCurrentPosition(s, order); }
void readMetArcParameters(MetImportState* s, const MetOrderInput& order) { setArcParameters(s, order); }
// Polylines and Bezier curves share one reader. The last argument decides whether segment starts
// are marked.
void readMetPolyline(MetImportState* s, const MetOrderInput& order) { readLines(s, order, false); }
void readMetBezierCurve(MetImportState* s, const MetOrderInput& order) { readLines(s, order, true); }
void readMetRelativeLine(MetImportState* s, const MetOrderInput& order) { readRelativeLine(s, order); }
void readMetBox(MetImportState* s, const MetOrderInput& order) { readBox(s, order); }
void readMetFullArc(MetImportState* s, const MetOrderInput& order) { readFullArc(s, order); }
void readMetPartialArc(MetImportState* s, const MetOrderInput& order) { readPartialArc(s, order); }
void readMetThreePointArc(MetImportState* s, const MetOrderInput& order) { readThreePointArc(s, order); }
void readMetMarkers(MetImportState* s, const MetOrderInput& order) { readMarkers(s, order); }
