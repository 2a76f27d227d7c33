// The rounded rectangle class (type 3).
#include "graph/model/elements/roundrectelement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/base/numfunc.h"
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
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Stores a rounded rectangle as two ordered corners and one radius, and builds its curved outline
// anew whenever it is drawn, snapped to or converted. Parameters and file data both enter through
// createRoundRect, and later changes to the corners go through setCorners or a plain shift,
// followed by matching bounds. The stored radius may be too large for the rectangle; drawing
// limits it with clampCornerRadius and leaves the stored value alone. Skews and odd angles are
// handed to the polyline helpers. The name starts kRoundRectSize bytes into the record.
constexpr int32_t kRoundRectSize = static_cast<int32_t>(sizeof(RoundRectElement));

RoundRectElement* asRoundRect(GraphElement* e) { return reinterpret_cast<RoundRectElement*>(e); }
char* roundRectNameOf(RoundRectElement* r) { return reinterpret_cast<char*>(r) + kRoundRectSize; }

// Takes opposite corners in any order and stores them sorted. The arguments are values, so callers
// may compute them from the fields that are overwritten here.
void setCorners(RoundRectElement* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    r->xMin = std::min(x1, x2);
    r->xMax = std::max(x1, x2);
    r->yMin = std::min(y1, y2);
    r->yMax = std::max(y1, y2);
}

// The 17-point path of the stored rectangle and radius.
int32_t roundRectPath(const RoundRectElement* r, int32_t radius, Point points[kRoundRectPoints],
                      uint8_t types[kRoundRectPoints]) {
    int32_t count = 0;
    // The radius is used as the caller gives it, which lets drawing pass a limited one in place of
    // the stored one.
    makeRoundRectPath(CornerBox{r->xMin, r->yMin, r->xMax, r->yMax}, radius, points, types, &count);
    return count;
}

// The radius plays no part, because the rounding only cuts into the rectangle. The + 1 is there
// because both corners belong to the shape.
GraphElement* computeRoundRectBounds(GraphDocument*, GraphElement* e) {
    RoundRectElement* r = asRoundRect(e);
    e->bounds = {r->xMin, r->yMin, r->xMax - r->xMin + 1, r->yMax - r->yMin + 1};
    e->extent = lineExtent(r->line);
    return e;
}

GraphElement* createRoundRect(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const RoundRectParams*>(params);
    if (!d || !p) return nullptr;
    auto* r =
        reinterpret_cast<RoundRectElement*>(appendNamedRecord(d, kRoundRectSize, elementtype::roundRect, p->name));
    if (!r) return nullptr;
    setCorners(r, p->x1, p->y1, p->x2, p->y2);
    // Stored as given, without limiting it to the size of the rectangle.
    r->radius = p->radius;
    if (p->line) r->line = *p->line;
    if (p->fill) copyFillAttributes(&r->fill, p->fill);
    return computeRoundRectBounds(d, &r->header);
}

// Point editing is answered with 1 here, which plain rectangles do not do themselves; it goes with
// the radius handles of editRoundRectProperties.
int getRoundRectProperty(GraphElement* e, int32_t code, void* out) {
    RoundRectElement* r = asRoundRect(e);
    if (code == propertycode::pointEditing) return 1;
    return getShapeProperty(r->line, r->fill, roundRectNameOf(r), e->nameLength, code, out);
}

// As the record can change its size with the name, only the returned pointer may be used
// afterwards.
GraphElement* setRoundRectProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, kRoundRectSize, static_cast<const char*>(in)) : nullptr;
    RoundRectElement* r = asRoundRect(e);
    if (setShapeAttributes(d, e, &r->line, &r->fill, code, in) != 1) return nullptr;
    return computeRoundRectBounds(d, e);
}

int startRoundRectCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::roundRect, mode, x, y, minimumSize);
}

int drawRoundRectElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    RoundRectElement* r = asRoundRect(e);
    if (!beginElementDraw(vgc, e)) return 1;
    // Limited for this drawing only: in a rectangle of 100 by 40 a radius of 30 is drawn as 20,
    // and once the height is 100 it shows as 30 again.
    const int32_t radius = clampCornerRadius(r->radius, r->xMin, r->yMin, r->xMax, r->yMax);
    Point points[kRoundRectPoints];
    uint8_t types[kRoundRectPoints];
    // Built before the branch because the not-printed outline and the normal drawing both stroke
    // it.
    const int32_t n = roundRectPath(r, radius, points, types);
    if (startNotPrintedOutline(vgc, e)) {
        strokePath(vgc, n, types, points);
        return 1;
    }
    setAttributesForDraw(vgc, &r->line, &r->fill);
    // Filled before the stroke so that the line stays on top; the outline view skips the fill and
    // always strokes.
    if ((r->fill.kind & 7) != 0 && !vgc->outlineView) fillPath(vgc, n, types, points);
    if (linebits::lineMode(r->line.packed) == linemode::drawn || vgc->outlineView) strokePath(vgc, n, types, points);
    endElementDraw(vgc);
    return 1;
}

// The radius and the size do not depend on the position, so shifting corners and bounds is enough.
GraphElement* moveRoundRect(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    RoundRectElement* r = asRoundRect(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    r->xMin += dx;
    r->xMax += dx;
    r->yMin += dy;
    r->yMax += dy;
    return e;
}

// The corners and the radius under a transform.
void transformShape(const ElementTransform& t, int32_t c[4], int32_t* radius) {
    // The array holds x, y, x, y of two opposite corners. They can come out reversed, and the
    // callers put them in order.
    if (t.flags & transformflag::shift) {
        c[0] += t.dx;
        c[2] += t.dx;
        c[1] += t.dy;
        c[3] += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &c[0], &c[1]);
        scalePoint(t, &c[2], &c[3]);
        // There is one radius for both directions, so the horizontal scale alone decides. The
        // absolute value covers mirroring scales: 10 at -1.5 becomes 15. Without scaleSizes the
        // radius stays.
        if (t.scaleSizes) *radius = std::abs(roundToInt(*radius * t.scaleX));
    }
}

// The radius is changed directly in the record, the corners through the array so that setCorners
// can sort them.
int transformRoundRect(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    RoundRectElement* r = asRoundRect(e);
    int32_t c[4] = {r->xMin, r->yMin, r->xMax, r->yMax};
    transformShape(*t, c, &r->radius);
    setCorners(r, c[0], c[1], c[2], c[3]);
    scaleLineWidth(*t, &r->line);
    computeRoundRectBounds(d, e);
    return 1;
}

// Works on copies of the corners and the radius. strokeRoundRect sorts the corners and limits the
// radius, so the transformed values can go to it as they are.
int16_t drawRoundRectOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter) return 0;
    RoundRectElement* r = asRoundRect(e);
    int32_t c[4] = {r->xMin, r->yMin, r->xMax, r->yMax};
    int32_t radius = r->radius;
    ElementTransform t;
    if (!getDragTransform(mode, parameter, &t)) return 0;
    transformShape(t, c, &radius);
    strokeRoundRect(d->viewVgc, c[0], c[1], c[2], c[3], radius);
    return 1;
}

// A quarter turn leaves the sides parallel to the axes, and the radius fits both directions, so
// turning two corners is enough. Other angles, counted in tenths of a degree, go to
// rotateAsPolyline, after which the element need not be of this class.
int rotateRoundRect(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    if (rotation->angle % 900 != 0) return rotateAsPolyline(d, e, rotation);
    RoundRectElement* r = asRoundRect(e);
    int32_t x1 = r->xMin, y1 = r->yMin, x2 = r->xMax, y2 = r->yMax;
    rotatePoint(&x1, &y1, *rotation);
    rotatePoint(&x2, &y2, *rotation);
    setCorners(r, x1, y1, x2, y2);
    // Tenths are brought to whole degrees: 270 with a turn of 1800 gives 450, stored as 90. A
    // negative sum keeps its sign.
    r->fill.angle = static_cast<int16_t>((rotation->angle / 10 + r->fill.angle) % 360);
    computeRoundRectBounds(d, e);
    return 1;
}

// Axis 0 mirrors about the height y, other values about the position x. About x = 50, the sides 10
// and 30 become 90 and 70, stored by setCorners as 70 and 90.
int mirrorRoundRect(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    RoundRectElement* r = asRoundRect(e);
    if (axis == 0)
        setCorners(r, r->xMin, 2 * y - r->yMin, r->xMax, 2 * y - r->yMax);
    else
        setCorners(r, 2 * x - r->xMin, r->yMin, 2 * x - r->xMax, r->yMax);
    computeRoundRectBounds(d, e);
    return 1;
}

// In place into a polyline (type 9) with the 17 points of the outline and
// their point types as flags; attributes, header flags, group, bounds stay.
int roundRectToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    RoundRectElement* r = asRoundRect(*element);
    Point points[kRoundRectPoints];
    uint8_t types[kRoundRectPoints];
    // The path must be complete in local arrays before the record it comes from is replaced.
    const int32_t n = roundRectPath(r, r->radius, points, types);
    return replaceWithPolyline(d, element, kRoundRectSize, points, types, n, r->line, r->fill);
}

// Tests against the straight sides and does not look at the rounding, so a point in the cut-off
// corner counts as on the edge. It expects a point already known to be near, because a filled
// shape answers 1 for every point.
int hitTestRoundRectEdge(GraphDocument* d, GraphElement* e, int32_t t, int32_t x, int32_t y) {
    RoundRectElement* r = asRoundRect(e);
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    if (r->fill.kind != 0 && !outline) return 1;
    return x <= r->xMin + t || x >= r->xMax - t || y <= r->yMin + t || y >= r->yMax - t ? 1 : 0;
}

// The centre of the bounds goes first; after that the real outline is used, so the rounded corners
// can be snapped to as well.
int findRoundRectSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    if (snapToBoundsCentre(e, point, *mode)) return 1;
    RoundRectElement* r = asRoundRect(e);
    Point points[kRoundRectPoints];
    uint8_t types[kRoundRectPoints];
    const int32_t n = roundRectPath(r, r->radius, points, types);
    return snapToPath(points, types, n, point, tolerance, mode);
}

int addRoundRectMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    return addShapeMenuEntries(e, menu, pass);
}

// File data: four corners, the radius (since 0x41001), line, fill, name.
int readRoundRectElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int32_t c[4];
    for (int32_t& v : c)
        if (!readCoordinate(s, &v)) return 0;
    // Older files hold no radius. They get kOldRoundRectRadius, and nothing is read for it, which
    // keeps the following records in step.
    const bool withRadius = s->version >= graphversion::longHeaders;
    int32_t radius = kOldRoundRectRadius;
    if (withRadius && !readCoordinate(s, &radius)) return 0;
    ElementLineAttr line;
    ElementFillAttr fill;
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    // The radius is stored like a coordinate in 3 bytes, so there are five values or four: 15 or
    // 12.
    if (!matchDataLength(s, &h, withRadius ? 15 : 12)) return 0;
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    // The corners need no order here, and the pointers to local data are enough because the record
    // takes copies.
    const RoundRectParams params{c[0], c[1], c[2], c[3], radius, &line, &fill, name.c_str()};
    return adoptReadElement(s, &h, createRoundRect(s->document, &params));
}

// The radius is always written, so the length is fixed apart from the name: 15 bytes for the five
// values and 39 for the line and fill records make 54. The order must match the reading of files
// that have a radius.
int writeRoundRectElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    RoundRectElement* r = asRoundRect(e);
    h->dataLength = 54 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, r->xMin) && writeCoordinate(s, r->yMin) &&
           writeCoordinate(s, r->xMax) && writeCoordinate(s, r->yMax) && writeCoordinate(s, r->radius) &&
           writeLineAttributes(s, &r->line) && writeFillAttributes(s, &r->fill) &&
           (e->nameLength == 0 || writeBytes(s->stream, roundRectNameOf(r), e->nameLength));
}

// The corner radius by its four handles.
int editRoundRectProperties(GraphDocument* d, GraphElement* e, int32_t argument) {
    return editEditorPoints(d, e, argument);
}

} // namespace

const char* roundRectName(const RoundRectElement* r) { return reinterpret_cast<const char*>(r) + kRoundRectSize; }

// The limit is half the shorter side, so that two arcs on one side cannot overlap: 101 by 40
// allows 20. A negative radius becomes 1, while 0 stays 0 and means square corners.
int32_t clampCornerRadius(int32_t radius, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
    const int32_t m = std::min(std::abs(xMax - xMin), std::abs(yMax - yMin));
    if (m / 2 < radius) radius = m / 2;
    if (radius < 0) radius = 1;
    return radius;
}

void strokeRoundRect(Vgc* vgc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius) {
    // Sorted first, since a dragged scale may reverse the corners and the path is built from an
    // ordered box.
    const CornerBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    Point points[kRoundRectPoints];
    uint8_t types[kRoundRectPoints];
    int32_t count = 0;
    makeRoundRectPath(box, clampCornerRadius(radius, box.x0, box.y0, box.x1, box.y1), points, types, &count);
    strokePath(vgc, count, types, points);
}

// Unlike plain rectangles, this row has editProperties and addMenuEntries, because the radius can
// be edited by handles.
const ElementClass kRoundRectClass{
    .create = createRoundRect,
    .destroy = destroyElementRecord,
    .handleMessage = acceptSnapMoves,
    .getProperty = getRoundRectProperty,
    .setProperty = setRoundRectProperty,
    .startCreation = startRoundRectCreation,
    .computeBounds = computeRoundRectBounds,
    .draw = drawRoundRectElement,
    .move = moveRoundRect,
    .transform = transformRoundRect,
    .drawDragOutline = drawRoundRectOutline,
    .rotate = rotateRoundRect,
    .skew = skewAsPolyline,
    .mirror = mirrorRoundRect,
    .toPolyline = roundRectToPolyline,
    .hitTestEdge = hitTestRoundRectEdge,
    .findSnapPoint = findRoundRectSnapPoint,
    .addMenuEntries = addRoundRectMenuEntries,
    .editProperties = editRoundRectProperties,
    .readElement = readRoundRectElement,
    .writeElement = writeRoundRectElement,
    .nameId = ids::grapheditor::roundedRectangle,
};
