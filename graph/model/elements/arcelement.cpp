// The ellipse, arc and pie class (type 5).
#include "graph/model/elements/arcelement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>

#include "framework/base/numfunc.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elementtransform.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Implements elements that are a whole ellipse, an open arc or a filled pie, all held in one
// record of centre, two radii, two angles and a rotation. The handlers are reached through the
// class tables at the end, and a new record comes from createArc, also when readArcElement loads
// one. Handlers that change the shape in place finish with computeArcBounds, which also stores
// equal angles as 0 and 3600; moveArc shifts the bounds itself. Pie edges are computed in the
// ellipse's own axes and turned afterwards, while hit testing and snapping turn the pointer back
// into those axes.
constexpr int32_t kArcSize = static_cast<int32_t>(sizeof(ArcElement));
constexpr double kTenthToRadians = std::numbers::pi / 1800.0;

// Relies on header being the first member, so that a pointer to the element is also a pointer to
// the whole record.
ArcElement* asArc(GraphElement* e) { return reinterpret_cast<ArcElement*>(e); }
char* arcNameOf(ArcElement* a) { return reinterpret_cast<char*>(a) + kArcSize; }

// The % operator keeps the sign of the dividend, so a negative remainder is lifted by one turn:
// -100 becomes 3500. The result lies in 0..3599, and 3600 becomes 0, which makes the ends of a
// full span compare as equal.
int16_t wrapAngle(int32_t a) {
    a %= 3600;
    if (a < 0) a += 3600;
    return static_cast<int16_t>(a);
}

GraphElement* computeArcBounds(GraphDocument*, GraphElement* e) {
    ArcElement* a = asArc(e);
    // The record itself is changed here, not just measured. Mirroring a whole ellipse relies on
    // this, because its two ends can come out equal, for example both 1800.
    if (a->start == a->end) {
        a->start = 0;
        a->end = 3600;
    }
    e->bounds = computeArcBox(a->cx, a->cy, a->rx, a->ry, a->start, a->end, a->rotation);
    e->extent = lineExtent(a->line);
    return e;
}

GraphElement* createArc(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const ArcParams*>(params);
    if (!d || !p) return nullptr;
    auto* a = reinterpret_cast<ArcElement*>(appendNamedRecord(d, kArcSize, elementtype::ellipse, p->name));
    if (!a) return nullptr;
    a->cx = p->cx;
    a->cy = p->cy;
    // Keeps the radii non-negative, as the record demands. A negative one would put the points of
    // pointAtAngle on the opposite side of the centre.
    a->rx = std::abs(p->rx);
    a->ry = std::abs(p->ry);
    a->start = p->start;
    a->end = p->end;
    a->rotation = p->rotation;
    // Line and fill may each be null; the record then keeps what appendNamedRecord left there.
    if (p->line) a->line = *p->line;
    if (p->fill) copyFillAttributes(&a->fill, p->fill);
    return computeArcBounds(d, &a->header);
}

int32_t arcMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    if (message == elementmsg::snapMoveOne) return 1;
    return handleShapeMenuCommand(d, message, e, argument, editElementProperties);
}

int getArcProperty(GraphElement* e, int32_t code, void* out) {
    ArcElement* a = asArc(e);
    // Both questions are answered by the return value alone; out is not written.
    if (code == propertycode::showDragRect || code == propertycode::pointEditing) return 1;
    return getShapeProperty(a->line, a->fill, arcNameOf(a), e->nameLength, code, out);
}

GraphElement* setArcProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    // The name lies behind the fixed part, so renameElementRecord is given kArcSize, and its
    // result is handed on in place of e. Without a document a rename gives null.
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, kArcSize, static_cast<const char*>(in)) : nullptr;
    ArcElement* a = asArc(e);
    // Only the answer 1 counts as a change. The bounds are then computed again because the extent
    // depends on the line.
    if (setShapeAttributes(d, e, &a->line, &a->fill, code, in) != 1) return nullptr;
    return computeArcBounds(d, e);
}

int startArcCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::ellipse, mode, x, y, minimumSize);
}

// Differs from startArcCreation only in the type handed on, which lets startCreationTool tell the
// two tools apart.
int startEllipseCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::ellipseTool, mode, x, y, minimumSize);
}

// The centre and the two angles by their handles.
int editArcProperties(GraphDocument* d, GraphElement* e, int32_t argument) { return editEditorPoints(d, e, argument); }

// The point at an angle before rotation, rounded halves away from zero.
Point pointAtAngle(const ArcElement* a, int32_t angle) {
    // The sine is subtracted because y grows downwards on the page: angle 900 with ry 50 gives cy
    // - 50, the top of the ellipse.
    const double t = angle * kTenthToRadians;
    return {a->cx + roundToInt(a->rx * std::cos(t)), a->cy - roundToInt(a->ry * std::sin(t))};
}

// Start point, centre, end point: the two radii of a pie, before rotation.
void arcEndPoints(const ArcElement* a, Point out[3]) {
    out[0] = pointAtAngle(a, a->start);
    out[1] = {a->cx, a->cy};
    out[2] = pointAtAngle(a, a->end);
}

void drawPieEdges(Vgc* vgc, const ArcElement* a) {
    // The two straight edges belong only to a partial element that is filled and has a drawn line;
    // an open arc or a whole ellipse has none.
    if (!isPartialArc(a) || a->fill.kind == 0 || linebits::lineMode(a->line.packed) != linemode::drawn) return;
    Point edges[3];
    arcEndPoints(a, edges);
    // drawArc takes the rotation as an argument but drawPolyline does not, so the three points are
    // turned about the centre first.
    if (a->rotation != 0) {
        Rotation r{};
        initRotation(a->cx, a->cy, a->rotation, &r);
        for (Point& p : edges) rotatePoint(&p.x, &p.y, r);
    }
    drawPolyline(vgc, 3, edges);
}

int drawArcElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    ArcElement* a = asArc(e);
    if (!beginElementDraw(vgc, e)) return 1;
    // This branch draws the contour without setAttributesForDraw, so the element's own line and
    // fill are not applied.
    if (startNotPrintedOutline(vgc, e)) {
        drawArc(vgc, a->cx, a->cy, a->rx, a->ry, a->start, a->end, a->rotation);
        drawPieEdges(vgc, a);
        return 1;
    }
    setAttributesForDraw(vgc, &a->line, &a->fill);
    // The fill goes first so that the contour is painted over its border. Outline view leaves the
    // fill out and draws the arc even when the element's line is not drawn.
    if (a->fill.kind != 0 && !vgc->outlineView) fillArc(vgc, a->cx, a->cy, a->rx, a->ry, a->start, a->end, a->rotation);
    if (linebits::lineMode(a->line.packed) == linemode::drawn || vgc->outlineView) {
        drawArc(vgc, a->cx, a->cy, a->rx, a->ry, a->start, a->end, a->rotation);
        drawPieEdges(vgc, a);
    }
    endElementDraw(vgc);
    return 1;
}

// A shift changes neither size nor angles, so the bounds move along with the centre and need no
// new computation.
GraphElement* moveArc(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    ArcElement* a = asArc(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    a->cx += dx;
    a->cy += dy;
    return e;
}

// start' = k - end, end' = k - start, each kept in 0..3600.
void reflectAngles(ArcElement* a, int32_t k) {
    // Mirroring reverses the sense of the arc, so the ends change places to keep it
    // counter-clockwise. With k = 1800 the span 300..1200 becomes 600..1500, with k = 3600 it
    // becomes 2400..3300. Both values are computed before either field is written.
    int32_t start = k - a->end, end = k - a->start;
    if (start < 0) start += 3600;
    if (end < 0) end += 3600;
    a->start = static_cast<int16_t>(start);
    a->end = static_cast<int16_t>(end);
}

void transformGeometry(ArcElement* a, const ElementTransform& t) {
    // transformArc and the drag outline share this function, so the outline shows the shape the
    // element will get. When both flags are set, the centre is shifted first and the shifted
    // centre is scaled.
    if (t.flags & transformflag::shift) {
        a->cx += t.dx;
        a->cy += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &a->cx, &a->cy);
        // The radii take only the size of the factors: rx 30 with scaleX -2 gives 60. The sign is
        // expressed through the angles below.
        a->rx = std::abs(roundToInt(a->rx * t.scaleX));
        a->ry = std::abs(roundToInt(a->ry * t.scaleY));
        // A negative y factor maps an angle t to -t, a negative x factor to 1800 - t. With both,
        // the arc ends up turned by 1800.
        if (t.scaleY < 0) reflectAngles(a, 3600);
        if (t.scaleX < 0) reflectAngles(a, 1800);
    }
}

int transformArc(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    ArcElement* a = asArc(e);
    transformGeometry(a, *t);
    scaleLineWidth(*t, &a->line);
    // Runs after scaleLineWidth because the extent is taken from the scaled line.
    computeArcBounds(d, e);
    return 1;
}

int16_t drawArcOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    // Mode 1 reads parameter as two int32_t offsets, mode 2 as an ElementTransform. Other modes
    // are turned away before the untyped pointer is read.
    if (!d || !d->viewVgc || !parameter || (mode != 1 && mode != 2)) return 0;
    // Works on a copy, so the element itself stays unchanged. The copy holds the fixed record
    // only; arcNameOf must not be used on it, since no name follows it.
    ArcElement copy = *asArc(e);
    if (mode == 1) {
        const auto* pair = static_cast<const int32_t*>(parameter);
        copy.cx += pair[0];
        copy.cy += pair[1];
    } else {
        transformGeometry(&copy, *static_cast<const ElementTransform*>(parameter));
    }
    drawArc(d->viewVgc, copy.cx, copy.cy, copy.rx, copy.ry, copy.start, copy.end, copy.rotation);
    // Unlike drawPieEdges, this shows the pie edges whatever the line mode is.
    if (isPartialArc(&copy) && copy.fill.kind != 0) {
        Point edges[3];
        arcEndPoints(&copy, edges);
        if (copy.rotation != 0) {
            Rotation r{};
            initRotation(copy.cx, copy.cy, copy.rotation, &r);
            for (Point& p : edges) rotatePoint(&p.x, &p.y, r);
        }
        drawPolyline(d->viewVgc, 3, edges);
    }
    return 1;
}

int rotateArc(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    ArcElement* a = asArc(e);
    rotatePoint(&a->cx, &a->cy, *rotation);
    // Taken modulo a full turn: 3400 turned by 450 gives 250.
    a->rotation = static_cast<int16_t>((a->rotation + rotation->angle) % 3600);
    // The fill angle is in whole degrees and the rotation in tenths, so a turn by 450 adds 45.
    a->fill.angle = static_cast<int16_t>((rotation->angle / 10 + a->fill.angle) % 360);
    computeArcBounds(d, e);
    return 1;
}

int mirrorArc(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    ArcElement* a = asArc(e);
    // Both old angles are saved first, because the new start is made from the old end and the new
    // end from the old start.
    const int32_t start = a->start, end = a->end;
    if (axis != 0) {
        a->cx = 2 * x - a->cx;
        // Mirroring at a vertical line maps t to 1800 - t; the further 3600 in 5400 keeps the
        // difference positive for angles up to 3600. The span 300..1200 becomes 600..1500. A whole
        // ellipse gives 1800 twice, which computeArcBounds turns back into 0..3600.
        a->start = static_cast<int16_t>((5400 - end) % 3600);
        a->end = static_cast<int16_t>((5400 - start) % 3600);
    } else {
        a->cy = 2 * y - a->cy;
        // Here t becomes -t, lifted by one turn: 300..1200 becomes 2400..3300, and 0..3600 stays
        // as it is.
        a->start = static_cast<int16_t>(3600 - end);
        a->end = static_cast<int16_t>(3600 - start);
    }
    computeArcBounds(d, e);
    return 1;
}

// In place into a polyline (type 9) with the Bezier path of the arc, closed
// through the centre for a pie; attributes, header flags, group, bounds stay.
int arcToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    ArcElement* a = asArc(*element);
    Point points[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    const int32_t n =
        arcToPath(points, types, a->cx, a->cy, a->rx, a->ry, a->start, a->end, a->rotation, a->fill.kind != 0);
    // Takes the address of the caller's pointer, so that it can be set to the replacing record.
    // The local a must not be used after this call.
    return replaceWithPolyline(d, element, kArcSize, points, types, n, a->line, a->fill);
}

// The point in the ellipse's own axes.
Point unrotated(const ArcElement* a, Point p) {
    if (a->rotation != 0) {
        Rotation r{};
        // Turning by the rest of a full turn undoes the rotation: 300 is undone by 3300.
        initRotation(a->cx, a->cy, static_cast<int16_t>(3600 - a->rotation), &r);
        rotatePoint(&p.x, &p.y, r);
    }
    return p;
}

// 1 when the point lies inside the ellipse of diameters a and b about the
// centre, normalised to a circle of the smaller one.
bool insideNormalised(const ArcElement* arc, Point p, double a, double b, double radius) {
    // Prevents a division by zero and lets hitTestArcEdge pass diameters that its tolerance has
    // shrunk to zero or below.
    if (a <= 0 || b <= 0) return false;
    const double m = std::min(a, b);
    // Each distance is scaled by m over its diameter, which makes the ellipse a circle of radius m
    // / 2. With diameters 200 and 100, a point 100 to the right gives u = 50, exactly on the
    // circle of radius 50, and the strict comparison counts it as outside.
    const double u = std::abs(double(arc->cx) - p.x) * m / a;
    const double v = std::abs(double(arc->cy) - p.y) * m / b;
    return std::hypot(u, v) < radius;
}

int hitTestArcEdge(GraphDocument* d, GraphElement* e, int32_t t, int32_t x, int32_t y) {
    ArcElement* a = asArc(e);
    const Point p = unrotated(a, {x, y});
    // The straight edges of a pie run through the interior, which the ring test below rejects in
    // outline view, so they are tested on their own first.
    if (isPartialArc(a) && a->fill.kind != 0) {
        Point edges[3];
        arcEndPoints(a, edges);
        if (hitTestSegment(edges[0], edges[1], p, t) || hitTestSegment(edges[1], edges[2], p, t)) return 1;
    }
    // With rx 100, ry 50 and t 4 the diameters are 204 and 104 and the radius is 54, so straight
    // above the centre a hit must be less than 54 away.
    const double outerA = 2.0 * a->rx + t, outerB = 2.0 * a->ry + t;
    const double m = std::min(outerA, outerB);
    if (!insideNormalised(a, p, outerA, outerB, t / 2 + m / 2)) return 0;
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    // A filled element is hit anywhere inside; in outline view only the ring along the contour
    // counts.
    if (a->fill.kind != 0 && !outline) return 1;
    // For the same numbers the inner ellipse is 188 by 88, so straight above the centre the ring
    // begins at 44. When the tolerance is large for the ellipse, an inner diameter drops to zero
    // or below, insideNormalised answers false, and the whole inside is a hit.
    const double innerA = outerA - 4.0 * t, innerB = outerB - 4.0 * t;
    return insideNormalised(a, p, innerA, innerB, std::min(innerA, innerB) / 2) ? 0 : 1;
}

int findArcSnapPoint(GraphDocument*, GraphElement* e, int32_t t, Point* point, int16_t* mode) {
    ArcElement* a = asArc(e);
    // Mode 4 asks for the centre, whatever the distance. Otherwise bit 1 allows the vertices and
    // bit 2 the edges and the contour.
    if (*mode == 4) {
        *point = {a->cx, a->cy};
        return 1;
    }
    // The search works on a turned copy; the caller's point and mode change only when something
    // snaps.
    Point p = unrotated(a, *point);
    const int16_t m = *mode;
    bool snapped = false;
    if (isPartialArc(a)) {
        Point edges[3];
        arcEndPoints(a, edges);
        if (m & 1) {
            // The first vertex that catches the pointer wins, in the order start, centre, end.
            // Vertices go before edges, since each of them also lies on an edge.
            for (const Point& vertex : edges) {
                int16_t found = m;
                if (snapToVertex(vertex, &p, t, &found)) {
                    *mode = found;
                    snapped = true;
                    break;
                }
            }
        }
        if (!snapped && (m & 2)) {
            int16_t found = 2;
            if (snapToSegments(edges, nullptr, 3, &p, t, &found)) {
                *mode = found;
                snapped = true;
            }
        }
    }
    if (!snapped && (m & 2)) {
        // The contour catches the pointer from about half the tolerance inside it outwards: the
        // normalised distance must reach the circle of the ellipse whose diameters are reduced by
        // t.
        const double outerA = 2.0 * a->rx - t, outerB = 2.0 * a->ry - t;
        if (outerA > 0 && outerB > 0) {
            const double mm = std::min(outerA, outerB);
            const double u = std::abs(double(a->cx) - p.x) * mm / outerA;
            const double v = std::abs(double(a->cy) - p.y) * mm / outerB;
            if (std::hypot(u, v) >= mm / 2) {
                // u and v carry no sign, so theta lies in the first quarter and the side is
                // restored below by comparing the centre with p. With centre 0, 0, rx 100, ry 50
                // and t 0, a pointer at 100, 50 gives u = v = 50, an angle of 45 degrees and the
                // point 70, 35.
                const double theta =
                    u == 0 ? (v > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2) : std::atan2(v, u);
                const double ex = a->rx * std::cos(theta), ey = a->ry * std::sin(theta);
                p.x = static_cast<int32_t>(a->cx >= p.x ? a->cx - ex : a->cx + ex);
                p.y = static_cast<int32_t>(a->cy >= p.y ? a->cy - ey : a->cy + ey);
                *mode = 2;
                snapped = true;
            }
        }
    }
    // The result was found in the ellipse's own axes and has to be turned back before the caller
    // gets it.
    if (a->rotation != 0) {
        Rotation r{};
        initRotation(a->cx, a->cy, a->rotation, &r);
        rotatePoint(&p.x, &p.y, r);
    }
    if (snapped) *point = p;
    return snapped ? 1 : 0;
}

int addArcMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    addShapeMenuEntries(e, menu, pass);
    if (pass == 1 && e && e->groupNumber == 0)
        appendMenuEntry(menu, 3, 0, static_cast<int32_t>(ids::grapheditor::menuGeometry));
    return 0;
}

// File data: centre, radii, the three angles, line, fill, name.
int readArcElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    // A copy, because matchDataLength takes a pointer to the header it works on and fileHeader is
    // const.
    ElementFileHeader h = *fileHeader;
    int32_t c[4];
    for (int32_t& v : c)
        if (!readCoordinate(s, &v)) return 0;
    int16_t angles[3];
    for (int16_t& v : angles)
        if (!readInt16(s->stream, &v)) {
            s->readStatus = -2;
            return 0;
        }
    ElementLineAttr line;
    ElementFillAttr fill;
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    if (!matchDataLength(s, &h, 18)) return 0;
    // One byte more than the name keeps it zero-terminated: a length of 5 gives a buffer of six.
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    // params only points to line, fill and name in this function, so it must not outlive the call
    // of createArc.
    const ArcParams params{c[0], c[1], c[2], c[3], angles[0], angles[1], angles[2], &line, &fill, name.c_str()};
    return adoptReadElement(s, &h, createArc(s->document, &params));
}

int writeArcElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    ArcElement* a = asArc(e);
    // Set before writeElementHeader, which writes the header out. The fields after it must keep
    // the order in which readArcElement takes them. The first failing write ends the chain, and
    // the name goes out without its terminating zero.
    h->dataLength = 57 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, a->cx) && writeCoordinate(s, a->cy) &&
           writeCoordinate(s, a->rx) && writeCoordinate(s, a->ry) && writeInt16(s->stream, a->start) &&
           writeInt16(s->stream, a->end) && writeInt16(s->stream, a->rotation) && writeLineAttributes(s, &a->line) &&
           writeFillAttributes(s, &a->fill) &&
           (e->nameLength == 0 || writeBytes(s->stream, arcNameOf(a), e->nameLength));
}

} // namespace

const char* arcName(const ArcElement* a) { return reinterpret_cast<const char*>(a) + kArcSize; }

// Compares the wrapped angles, so 0..3600 is a whole ellipse just like 900..900, while 0..900 is
// partial.
int16_t isPartialArc(const ArcElement* a) { return wrapAngle(a->start) != wrapAngle(a->end) ? 1 : 0; }

Rect computeArcBox(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation) {
    // The same rule as in computeArcBounds, repeated for callers that pass angles not taken from a
    // computed element.
    if (start == end) {
        start = 0;
        end = 3600;
    }
    const double phi = rotation * kTenthToRadians;
    const double c = std::cos(phi), s = std::sin(phi);
    // A point of the ellipse at angle t, relative to the centre, turned as
    // the element turns its points.
    auto at = [&](double t) {
        const double dx = rx * std::cos(t), dy = -ry * std::sin(t);
        return std::pair{dx * c + dy * s, -dx * s + dy * c};
    };
    double from = start * kTenthToRadians, to = end * kTenthToRadians;
    const bool full = wrapAngle(start) == wrapAngle(end);
    if (full) {
        from = 0;
        to = 2 * std::numbers::pi;
    } else {
        from = wrapAngle(start) * kTenthToRadians;
        to = wrapAngle(end) * kTenthToRadians;
        // An arc that runs across angle 0 is unrolled: 3000..600 becomes 300 to 420 degrees, so
        // one plain interval test serves for the extremes below.
        if (to <= from) to += 2 * std::numbers::pi;
    }
    double minX = 0, maxX = 0, minY = 0, maxY = 0; // the centre is always inside
    auto take = [&](double t) {
        const auto [x, y] = at(t);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    // The ends count even when no extreme of the ellipse lies between them.
    take(from);
    take(to);
    // Where x and y of the turned ellipse have their extremes.
    const double tx = std::atan2(-ry * s, rx * c), ty = std::atan2(ry * c, rx * s);
    // from is at least 0 and to stays below 720 degrees, while base lies within -180..180. The
    // steps -2 to 4 therefore reach every extreme in the interval; a fifth step would start at
    // 720.
    for (double base : {tx, ty})
        for (int k = -2; k <= 4; ++k) {
            const double t = base + k * std::numbers::pi;
            if (t >= from && t <= to) take(t);
        }
    // Both border lines belong to the box, hence the + 1: a circle of radius 10 about 0 spans
    // -10..10 and is 21 wide.
    const int32_t x0 = cx + roundToInt(minX), x1 = cx + roundToInt(maxX);
    const int32_t y0 = cy + roundToInt(minY), y1 = cy + roundToInt(maxY);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Skewing is left to a shared handler, as the record has no field that could hold a skew.
const ElementClass kArcClass{
    .create = createArc,
    .destroy = destroyElementRecord,
    .handleMessage = arcMessage,
    .getProperty = getArcProperty,
    .setProperty = setArcProperty,
    .startCreation = startArcCreation,
    .computeBounds = computeArcBounds,
    .draw = drawArcElement,
    .move = moveArc,
    .transform = transformArc,
    .drawDragOutline = drawArcOutline,
    .rotate = rotateArc,
    .skew = skewAsPolyline,
    .mirror = mirrorArc,
    .toPolyline = arcToPolyline,
    .hitTestEdge = hitTestArcEdge,
    .findSnapPoint = findArcSnapPoint,
    .addMenuEntries = addArcMenuEntries,
    .editProperties = editArcProperties,
    .readElement = readArcElement,
    .writeElement = writeArcElement,
    .nameId = ids::grapheditor::arc,
};

// The ellipse and circle tool's row: the tool alone.
const ElementClass kEllipseToolClass{
    .startCreation = startEllipseCreation,
    .nameId = ids::grapheditor::typeEllipseTool,
};
