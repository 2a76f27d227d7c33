// The regular polygon and star class (type 13).
#include "graph/model/elements/polygonelement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elementtransform.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/graphundo.h"
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Keeps regular polygons and stars as a rectangle and a shape (corner count, rotation, inner
// ratio, star flag), with no stored points. Drawing, bounds, hit test, snapping and conversion
// each compute the closed ring afresh through polygonElementPoints into a stack buffer. Changes to
// the record keep three rules: the rectangle's sides are in order, the shape is clamped by
// storeShape, and the bounds are brought up to date afterwards. The clamped corner count also
// limits the ring, so the buffer must hold two points a corner and the closing one.
constexpr int32_t kPolygonSize = static_cast<int32_t>(sizeof(PolygonElement));

PolygonElement* asPolygon(GraphElement* e) { return reinterpret_cast<PolygonElement*>(e); }
char* polygonNameOf(PolygonElement* p) { return reinterpret_cast<char*>(p) + kPolygonSize; }

// The initialiser goes by position: rotation stands before the ratio here, while the file stores
// the ratio before the rotation.
PolygonProperties shapeOf(const PolygonElement* p) { return {p->corners, p->rotation, p->innerRatio, p->isStar}; }

// Puts the sides in order, so left 300 and right 100 become 100 and 300. polygonPoints halves
// right minus left for its radius, which would be negative otherwise.
void normalisePolygon(PolygonElement* p) {
    if (p->left > p->right) std::swap(p->left, p->right);
    if (p->top > p->bottom) std::swap(p->top, p->bottom);
}

void storeShape(PolygonElement* p, const PolygonProperties& shape) {
    const PolygonProperties s = clampPolygonProperties(shape);
    p->corners = s.corners;
    p->rotation = s.rotation;
    p->innerRatio = s.innerRatio;
    p->isStar = s.isStar;
}

// Measures the ring, not the rectangle, which the figure need not fill. The far edge is included,
// hence the + 1: an unrotated triangle in a 200 by 200 rectangle spans 174 by 150 and gets bounds
// of 175 by 151.
GraphElement* computePolygonBounds(GraphDocument*, GraphElement* e) {
    Point points[kMaxPolygonPoints];
    const int32_t n = polygonElementPoints(asPolygon(e), points);
    int32_t x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (int32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x);
        y0 = std::min(y0, points[i].y);
        x1 = std::max(x1, points[i].x);
        y1 = std::max(y1, points[i].y);
    }
    e->bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    e->extent = lineExtent(asPolygon(e)->line);
    return e;
}

GraphElement* createPolygon(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const PolygonParams*>(params);
    if (!d || !p) return nullptr;
    auto* g = reinterpret_cast<PolygonElement*>(appendNamedRecord(d, kPolygonSize, elementtype::polygon, p->name));
    if (!g) return nullptr;
    g->left = p->x0;
    g->top = p->y0;
    g->right = p->x1;
    g->bottom = p->y1;
    normalisePolygon(g);
    // Parameters from a file come through here too, so values out of range are clamped before the
    // first bounds are computed.
    storeShape(g, {p->corners, p->rotation, p->innerRatio, p->isStar});
    if (p->line) g->line = *p->line;
    if (p->fill) copyFillAttributes(&g->fill, p->fill);
    return computePolygonBounds(d, &g->header);
}

int editPolygon(GraphDocument* d, GraphElement* e, int32_t) { return d ? runEditorElementDialog(d, e) : 0; }

// Answers the command that addPolygonMenuEntries puts in the menu; both must use the same id. The
// command counts as handled whatever the dialog returns.
int32_t handlePolygonMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    if (message == elementmsg::snapMoveOne) return 1;
    if (message == elementmsg::menuCommand && argument == static_cast<intptr_t>(ids::grapheditor::menuGeometry)) {
        editPolygon(d, e, 0);
        return 1;
    }
    return 0;
}

int getPolygonProperty(GraphElement* e, int32_t code, void* out) {
    PolygonElement* p = asPolygon(e);
    return getShapeProperty(p->line, p->fill, polygonNameOf(p), e->nameLength, code, out);
}

GraphElement* setPolygonProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, kPolygonSize, static_cast<const char*>(in)) : nullptr;
    PolygonElement* p = asPolygon(e);
    if (setShapeAttributes(d, e, &p->line, &p->fill, code, in) != 1) return nullptr;
    return computePolygonBounds(d, e);
}

int startPolygonCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::polygon, mode, x, y, minimumSize);
}

int drawPolygonElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    PolygonElement* p = asPolygon(e);
    if (!beginElementDraw(vgc, e)) return 1;
    Point points[kMaxPolygonPoints];
    const int32_t n = polygonElementPoints(p, points);
    setAttributesForDraw(vgc, &p->line, &p->fill);
    if (startNotPrintedOutline(vgc, e)) {
        drawPolyline(vgc, n, points);
        return 1;
    }
    // Only the low three bits of the kind decide whether there is a fill, here and in the hit
    // test. The fill precedes the line so that the line stays on top.
    if ((p->fill.kind & 7) != 0 && !vgc->outlineView) fillPolygon(vgc, n, points);
    if (linebits::lineMode(p->line.packed) == linemode::drawn || vgc->outlineView) drawPolyline(vgc, n, points);
    endElementDraw(vgc);
    return 1;
}

// A plain shift leaves the radii alone and moves each computed point by the same amount, so the
// bounds can be shifted too without computing the ring.
GraphElement* movePolygon(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    PolygonElement* p = asPolygon(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    p->left += dx;
    p->right += dx;
    p->top += dy;
    p->bottom += dy;
    return e;
}

// The rectangle's corners under the transform, normalised.
void transformPolygonCorners(const ElementTransform& t, PolygonElement* p) {
    if (t.flags & transformflag::shift) {
        p->left += t.dx;
        p->right += t.dx;
        p->top += t.dy;
        p->bottom += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &p->left, &p->top);
        scalePoint(t, &p->right, &p->bottom);
    }
    // Scaling can bring the sides out of order, which the ring computation and the next user of
    // the record do not expect.
    normalisePolygon(p);
}

int transformPolygon(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    PolygonElement* p = asPolygon(e);
    transformPolygonCorners(*t, p);
    scaleLineWidth(*t, &p->line);
    computePolygonBounds(d, e);
    return 1;
}

// The outline of a moved or transformed copy.
int16_t drawPolygonOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter) return 0;
    ElementTransform t;
    if (!getDragTransform(mode, parameter, &t)) return 0;
    // Copies the fixed record only; the outline needs no name, and the element in the document
    // stays as it is while dragging.
    PolygonElement copy = *asPolygon(e);
    transformPolygonCorners(t, &copy);
    Point points[kMaxPolygonPoints];
    const int32_t n = polygonElementPoints(&copy, points);
    drawPolyline(d->viewVgc, n, points);
    return 1;
}

int mirrorPolygon(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    PolygonElement* p = asPolygon(e);
    if (axis != 0) {
        // Reflects at the vertical line through x. With x = 100, left 120 and right 160 become 80
        // and 40, and normalisePolygon then swaps them to 40 and 80.
        p->left = 2 * x - p->left;
        p->right = 2 * x - p->right;
    } else {
        p->top = 2 * y - p->top;
        p->bottom = 2 * y - p->bottom;
    }
    normalisePolygon(p);
    computePolygonBounds(d, e);
    return 1;
}

// In place into a closed polyline (type 9) of the computed points, one
// figure of straight segments; attributes, header flags, group and bounds stay.
int polygonToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    PolygonElement* p = asPolygon(*element);
    Point points[kMaxPolygonPoints];
    // The ring is computed before the replacement, while the record still holds the rectangle and
    // the shape.
    const int32_t n = polygonElementPoints(p, points);
    return replaceWithPolyline(d, element, kPolygonSize, points, nullptr, n, p->line, p->fill);
}

int hitTestPolygonEdge(GraphDocument* d, GraphElement* e, int32_t tolerance, int32_t x, int32_t y) {
    PolygonElement* p = asPolygon(e);
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    Point points[kMaxPolygonPoints];
    const int32_t n = polygonElementPoints(p, points);
    // The flags follow what drawPolygonElement shows: the outline view turns the inside off and
    // the edges on. With neither fill nor drawn line, both are 0.
    const int16_t inside = (p->fill.kind & 7) != 0 && !outline ? 1 : 0;
    const int16_t edges = linebits::lineMode(p->line.packed) == linemode::drawn || outline ? 1 : 0;
    return polylineHitTest(points, nullptr, n, tolerance, Point{x, y}, inside, edges);
}

int findPolygonSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    // The centre is offered first, then corners, then edges, and the first hit ends the search.
    // The caller's mode is passed by value here, unlike in the later tries.
    if (snapToBoundsCentre(e, point, *mode)) return 1;
    Point points[kMaxPolygonPoints];
    const int32_t n = polygonElementPoints(asPolygon(e), points);
    const int16_t m = *mode;
    if ((m & 1) != 0) {
        for (int32_t i = 0; i < n; ++i) {
            int16_t found = m;
            if (snapToVertex(points[i], point, tolerance, &found)) {
                *mode = found;
                return 1;
            }
        }
    }
    if ((m & 2) != 0) {
        int16_t found = m;
        if (snapToSegments(points, nullptr, n, point, tolerance, &found)) {
            *mode = found;
            return 1;
        }
    }
    return 0;
}

// With flag 0 the line and fill dialogs; with flag 1, outside groups, the
// properties dialog.
int addPolygonMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t flag) {
    if (!e || !menu) return 0;
    if (flag == 0) return addShapeMenuEntries(e, menu, 0);
    if (e->groupNumber == 0) appendMenuEntry(menu, 1, 0, static_cast<int32_t>(ids::grapheditor::menuGeometry));
    return 0;
}

// File data: the rectangle, the shape, the line and fill records, the name.
int readPolygonElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int32_t corner[4];
    int16_t shape[4]; // corners, ratio, rotation, star
    ElementLineAttr line{};
    ElementFillAttr fill{};
    for (int32_t& c : corner)
        if (!readCoordinate(s, &c)) return 0;
    for (int16_t& value : shape)
        if (!readInt16(s->stream, &value)) {
            s->readStatus = -2;
            return 0;
        }
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    // 20 is four coordinates of 3 bytes and four int16 values. writePolygonElement's 59 adds 39
    // for the line and fill records; a change to the layout must alter both numbers.
    if (!matchDataLength(s, &h, 20)) return 0;
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    const PolygonParams params{corner[0], corner[1], corner[2], corner[3], &line,       &fill,
                               shape[0],  shape[1],  shape[2],  shape[3],  name.c_str()};
    return adoptReadElement(s, &h, createPolygon(s->document, &params));
}

int writePolygonElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    PolygonElement* p = asPolygon(e);
    h->dataLength = 59 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, p->left) && writeCoordinate(s, p->top) &&
           writeCoordinate(s, p->right) && writeCoordinate(s, p->bottom) && writeInt16(s->stream, p->corners) &&
           writeInt16(s->stream, p->innerRatio) && writeInt16(s->stream, p->rotation) &&
           writeInt16(s->stream, p->isStar) && writeLineAttributes(s, &p->line) && writeFillAttributes(s, &p->fill) &&
           (e->nameLength == 0 || writeBytes(s->stream, polygonNameOf(p), e->nameLength));
}

} // namespace

// Brings values to the nearest limit and does not wrap them: a rotation of -10 becomes 0. The
// lower limit for corners matters most, as polygonPoints divides by the count. Any star flag other
// than 0 becomes 1.
PolygonProperties clampPolygonProperties(PolygonProperties shape) {
    shape.corners = std::clamp<int16_t>(shape.corners, kMinPolygonCorners, kMaxPolygonCorners);
    shape.rotation = std::clamp<int16_t>(shape.rotation, 0, kMaxPolygonRotation);
    shape.innerRatio = std::clamp<int16_t>(shape.innerRatio, 1, 100);
    shape.isStar = shape.isStar != 0 ? 1 : 0;
    return shape;
}

// Writes the corners and repeats the first one at the end: 5 corners give 6 points, a star of 5
// gives 11. The shape is clamped again here, so callers may pass values that never went through
// storeShape.
int32_t polygonPoints(const CornerBox& rectangle, const PolygonProperties& shape, Point* points) {
    const PolygonProperties s = clampPolygonProperties(shape);
    // Integer halves: a width of 101 gives a radius of 50 around x0 + 50, so the figure ends one
    // unit short of x1.
    const int32_t rx = (rectangle.x1 - rectangle.x0) / 2, ry = (rectangle.y1 - rectangle.y0) / 2;
    const int32_t cx = rectangle.x0 + rx, cy = rectangle.y0 + ry;
    // The inner radii are truncated, as the corners are rounded.
    const auto irx = static_cast<int32_t>(rx / 100.0 * s.innerRatio);
    // A radius of 55 at a ratio of 50 gives 27.5 and is cut to 27.
    const auto iry = static_cast<int32_t>(ry / 100.0 * s.innerRatio);
    const double halfStep = 180.0 / s.corners;
    const double toRadians = std::numbers::pi / 180.0;
    // Starting at 90 degrees and subtracting the sine puts the first corner at the top centre for
    // rotation 0. With 3 corners and radii of 100 the others follow at 210 and 330 degrees: (cx +
    // 87, cy + 50) and (cx - 87, cy + 50).
    double angle = s.rotation + 90.0;
    int32_t n = 0;
    for (int16_t corner = 0; corner < s.corners; ++corner) {
        points[n++] = {cx - roundToInt(std::cos(angle * toRadians) * rx),
                       cy - roundToInt(std::sin(angle * toRadians) * ry)};
        // Stops halfway to the next corner, where a star has its inner point. The second half step
        // is added for plain polygons too, so both kinds have their corners at the same angles.
        angle += halfStep;
        if (s.isStar)
            points[n++] = {cx - roundToInt(std::cos(angle * toRadians) * irx),
                           cy - roundToInt(std::sin(angle * toRadians) * iry)};
        angle += halfStep;
    }
    // Closes the ring, so that drawPolyline and the segment tests include the last side without a
    // closing flag.
    points[n++] = points[0];
    return n;
}

int32_t polygonElementPoints(const PolygonElement* polygon, Point* points) {
    return polygonPoints(CornerBox{polygon->left, polygon->top, polygon->right, polygon->bottom}, shapeOf(polygon),
                         points);
}

void setPolygonProperties(GraphDocument* d, PolygonElement* polygon, const PolygonProperties& shape) {
    // Recorded before the shape is stored, so that the undo step holds the old values. Without a
    // document the change is made but not recorded.
    if (d) recordElementChange(d, &polygon->header);
    storeShape(polygon, shape);
    computePolygonBounds(d, &polygon->header);
}

const char* polygonName(const PolygonElement* polygon) { return reinterpret_cast<const char*>(polygon) + kPolygonSize; }

// Rotation and skew go through the polyline versions, since an upright rectangle with a regular
// shape cannot hold a skewed figure. Moving, scaling and mirroring keep the element a polygon.
const ElementClass kPolygonClass{
    .create = createPolygon,
    .destroy = destroyElementRecord,
    .handleMessage = handlePolygonMessage,
    .getProperty = getPolygonProperty,
    .setProperty = setPolygonProperty,
    .startCreation = startPolygonCreation,
    .computeBounds = computePolygonBounds,
    .draw = drawPolygonElement,
    .move = movePolygon,
    .transform = transformPolygon,
    .drawDragOutline = drawPolygonOutline,
    .rotate = rotateAsPolyline,
    .skew = skewAsPolyline,
    .mirror = mirrorPolygon,
    .toPolyline = polygonToPolyline,
    .hitTestEdge = hitTestPolygonEdge,
    .findSnapPoint = findPolygonSnapPoint,
    .addMenuEntries = addPolygonMenuEntries,
    .editProperties = editPolygon,
    .readElement = readPolygonElement,
    .writeElement = writePolygonElement,
    .nameId = ids::grapheditor::regularPolygon,
};
