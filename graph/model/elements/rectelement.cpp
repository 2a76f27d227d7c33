// The rectangle class (type 2).
#include "graph/model/elements/rectelement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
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

// Keeps a rectangle as two opposite corners in an element record and does its drawing, editing,
// hit testing and file work through the functions of the class row at the end. Both parameters and
// file data enter through createRect, which orders the corners and computes the bounds. Functions
// that change the corners must leave them ordered and the bounds up to date, since drawing and hit
// testing read them as they are. What two corners cannot express, such as a skew or an odd angle,
// is passed on to the polyline helpers. The name starts kRectSize bytes into the record.
constexpr int32_t kRectSize = static_cast<int32_t>(sizeof(RectElement));

RectElement* asRect(GraphElement* e) { return reinterpret_cast<RectElement*>(e); }
char* rectNameOf(RectElement* r) { return reinterpret_cast<char*>(r) + kRectSize; }

// Each axis is swapped on its own, so the corners (10,2) and (4,8) become (4,2) and (10,8). Needed
// after every step that can reverse the corners.
void normalise(RectElement* r) {
    if (r->xMin > r->xMax) std::swap(r->xMin, r->xMax);
    if (r->yMin > r->yMax) std::swap(r->yMin, r->yMax);
}

// The corners are inclusive, hence the + 1: xMin = 10 and xMax = 19 give a width of 10, and a
// single point still measures 1 by 1. The line is not in the bounds but in extent.
GraphElement* computeRectBounds(GraphDocument*, GraphElement* e) {
    RectElement* r = asRect(e);
    e->bounds = {r->xMin, r->yMin, r->xMax - r->xMin + 1, r->yMax - r->yMin + 1};
    e->extent = lineExtent(r->line);
    return e;
}

// Null without a document, parameters or a record. Attributes that are null leave the values
// appendNamedRecord gave the record.
GraphElement* createRect(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const RectParams*>(params);
    if (!d || !p) return nullptr;
    auto* r = reinterpret_cast<RectElement*>(appendNamedRecord(d, kRectSize, elementtype::rectangle, p->name));
    if (!r) return nullptr;
    r->xMin = p->x1;
    r->yMin = p->y1;
    r->xMax = p->x2;
    r->yMax = p->y2;
    normalise(r);
    if (p->line) r->line = *p->line;
    if (p->fill) copyFillAttributes(&r->fill, p->fill);
    return computeRectBounds(d, &r->header);
}

int getRectProperty(GraphElement* e, int32_t code, void* out) {
    RectElement* r = asRect(e);
    return getShapeProperty(r->line, r->fill, rectNameOf(r), e->nameLength, code, out);
}

// Renaming changes the size of the record, so the caller must continue with the returned pointer.
// Other codes go through setShapeAttributes, and the bounds follow because extent depends on the
// line.
GraphElement* setRectProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, kRectSize, static_cast<const char*>(in)) : nullptr;
    RectElement* r = asRect(e);
    if (setShapeAttributes(d, e, &r->line, &r->fill, code, in) != 1) return nullptr;
    return computeRectBounds(d, e);
}

int startRectCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::rectangle, mode, x, y, minimumSize);
}

// The first corner is repeated to close the outline.
void strokeOutline(Vgc* vgc, const RectElement* r) {
    const Point outline[5] = {
        {r->xMin, r->yMin}, {r->xMin, r->yMax}, {r->xMax, r->yMax}, {r->xMax, r->yMin}, {r->xMin, r->yMin}};
    drawPolyline(vgc, 5, outline);
}

int drawRectElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    RectElement* r = asRect(e);
    if (!beginElementDraw(vgc, e)) return 1;
    setAttributesForDraw(vgc, &r->line, &r->fill);
    if (startNotPrintedOutline(vgc, e)) {
        strokeOutline(vgc, r);
        return 1;
    }
    // Only the low three bits of kind decide about filling, so a kind of 8 would count as
    // unfilled. The box is drawn first so that the line lies on top of it.
    if ((r->fill.kind & 7) != 0 && !vgc->outlineView) drawBox(vgc, CornerBox{r->xMin, r->yMin, r->xMax, r->yMax});
    if (linebits::lineMode(r->line.packed) == linemode::drawn || vgc->outlineView) strokeOutline(vgc, r);
    endElementDraw(vgc);
    return 1;
}

// The size and the line stay the same, so the bounds are shifted too and need no new computation.
GraphElement* moveRect(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    RectElement* r = asRect(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    r->xMin += dx;
    r->xMax += dx;
    r->yMin += dy;
    r->yMax += dy;
    return e;
}

// The corners under the transform, normalised.
void transformCorners(const ElementTransform& t, int32_t c[4]) {
    // The array holds xMin, yMin, xMax, yMax. Shifting comes first, so the scaling also acts on
    // the offset.
    if (t.flags & transformflag::shift) {
        c[0] += t.dx;
        c[2] += t.dx;
        c[1] += t.dy;
        c[3] += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &c[0], &c[1]);
        scalePoint(t, &c[2], &c[3]);
    }
    // A negative scale reverses the corners: 10 and 20 scaled by -1 about 0 become -10 and -20,
    // and are swapped to -20 and -10.
    if (c[0] > c[2]) std::swap(c[0], c[2]);
    if (c[1] > c[3]) std::swap(c[1], c[3]);
}

// Uses the same corner arithmetic as drawRectOutline, so the result lands where the drag outline
// showed it.
int transformRect(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    RectElement* r = asRect(e);
    int32_t c[4] = {r->xMin, r->yMin, r->xMax, r->yMax};
    transformCorners(*t, c);
    r->xMin = c[0];
    r->yMin = c[1];
    r->xMax = c[2];
    r->yMax = c[3];
    scaleLineWidth(*t, &r->line);
    computeRectBounds(d, e);
    return 1;
}

int16_t drawRectOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter) return 0;
    RectElement* r = asRect(e);
    // The drag works on this local copy; the element is only read.
    int32_t c[4] = {r->xMin, r->yMin, r->xMax, r->yMax};
    ElementTransform t;
    // Any mode but an offset carries a transform.
    getDragTransform(mode == 1 ? 1 : 2, parameter, &t);
    transformCorners(t, c);
    const Point outline[5] = {{c[0], c[1]}, {c[0], c[3]}, {c[2], c[3]}, {c[2], c[1]}, {c[0], c[1]}};
    drawPolyline(d->viewVgc, 5, outline);
    return 1;
}

// Angles are in tenths of a degree. After a quarter turn the sides are still parallel to the axes
// and two corners are enough; at other angles the work goes to rotateAsPolyline, so callers cannot
// count on a rectangle afterwards.
int rotateRect(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    if (rotation->angle % 900 != 0) return rotateAsPolyline(d, e, rotation);
    RectElement* r = asRect(e);
    rotatePoint(&r->xMin, &r->yMin, *rotation);
    rotatePoint(&r->xMax, &r->yMax, *rotation);
    // The turn usually leaves the corners in a different order, and the bounds below need them
    // ordered.
    normalise(r);
    // Whole degrees here, hence the division: 300 plus 900 / 10 is 390, stored as 30. The
    // remainder keeps its sign, so 0 turned by -900 is stored as -90.
    r->fill.angle = static_cast<int16_t>((r->fill.angle + rotation->angle / 10) % 360);
    computeRectBounds(d, e);
    return 1;
}

// Axis 0 mirrors up and down about y, other values left and right about x. About y = 10, the edges
// 12 and 15 become 8 and 5, which normalise puts back in order.
int mirrorRect(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    RectElement* r = asRect(e);
    if (axis == 0) {
        r->yMin = 2 * y - r->yMin;
        r->yMax = 2 * y - r->yMax;
    } else {
        r->xMin = 2 * x - r->xMin;
        r->xMax = 2 * x - r->xMax;
    }
    normalise(r);
    computeRectBounds(d, e);
    return 1;
}

// In place into a closed 5-point polyline (type 9) with the outline's
// corners; attributes, header flags, group and bounds stay.
int rectToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    RectElement* r = asRect(*element);
    // Copied out of the record before it is replaced. The repeated first corner closes the path,
    // and without flags all its segments are straight.
    const Point corners[5] = {
        {r->xMin, r->yMin}, {r->xMin, r->yMax}, {r->xMax, r->yMax}, {r->xMax, r->yMin}, {r->xMin, r->yMin}};
    return replaceWithPolyline(d, element, kRectSize, corners, nullptr, 5, r->line, r->fill);
}

// Expects a point already known to be near the element: a filled one answers 1 for every point,
// and points outside an unfilled one pass the comparisons as well. With xMin = 10 and t = 2, x =
// 12 touches the left edge and x = 13 does not.
int hitTestRectEdge(GraphDocument* d, GraphElement* e, int32_t t, int32_t x, int32_t y) {
    RectElement* r = asRect(e);
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    if ((r->fill.kind & 7) != 0 && !outline) return 1;
    return x <= r->xMin + t || x >= r->xMax - t || y <= r->yMin + t || y >= r->yMax - t ? 1 : 0;
}

// Tries the centre, then the corners, then the sides, and stops at the first that fits, so a
// corner wins over the sides that meet in it.
int findRectSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    if (snapToBoundsCentre(e, point, *mode)) return 1;
    const Rect& b = e->bounds;
    Point polygon[5];
    rectToPolygon(b, polygon);
    const int16_t m = *mode;
    if ((m & 1) != 0) {
        for (const Point& vertex : polygon) {
            // The helper works on a copy, so the caller's mode changes only when a point was
            // found.
            int16_t found = m;
            if (snapToVertex(vertex, point, tolerance, &found)) {
                *mode = found;
                return 1;
            }
        }
    }
    // Mode 3 gets here after its corners have failed; 8, 16, 32 and 64 have neither low bit and
    // come straight to the sides.
    if ((m & 2) != 0 || m == 8 || m == 16 || m == 32 || m == 64) {
        int16_t found = m;
        if (snapToSegments(polygon, nullptr, 5, point, tolerance, &found)) {
            *mode = found;
            return 1;
        }
    }
    return 0;
}

// File data: four coordinates, the line and fill records, the name.
int readRectElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int32_t corner[4];
    ElementLineAttr line;
    ElementFillAttr fill;
    // The corners may come in any order, since createRect sorts them.
    for (int32_t& c : corner)
        if (!readCoordinate(s, &c)) return 0;
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    // Four coordinates of 3 bytes each.
    if (!matchDataLength(s, &h, 12)) return 0;
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    const RectParams params{corner[0], corner[1], corner[2], corner[3], &line, &fill, name.c_str()};
    return adoptReadElement(s, &h, createRect(s->document, &params));
}

// The 51 is 12 bytes of coordinates plus 39 for the line and fill records, so a 5-letter name
// gives 56. The chain stops at the first write that fails, and its order must match
// readRectElement.
int writeRectElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    RectElement* r = asRect(e);
    h->dataLength = 51 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, r->xMin) && writeCoordinate(s, r->yMin) &&
           writeCoordinate(s, r->xMax) && writeCoordinate(s, r->yMax) && writeLineAttributes(s, &r->line) &&
           writeFillAttributes(s, &r->fill) &&
           (e->nameLength == 0 || writeBytes(s->stream, rectNameOf(r), e->nameLength));
}

} // namespace

const char* rectangleName(const RectElement* rect) { return reinterpret_cast<const char*>(rect) + kRectSize; }

// Skewing always goes by way of a polyline, as a skewed rectangle no longer fits two corners.
const ElementClass kRectangleClass{
    .create = createRect,
    .destroy = destroyElementRecord,
    .handleMessage = acceptSnapMoves,
    .getProperty = getRectProperty,
    .setProperty = setRectProperty,
    .startCreation = startRectCreation,
    .computeBounds = computeRectBounds,
    .draw = drawRectElement,
    .move = moveRect,
    .transform = transformRect,
    .drawDragOutline = drawRectOutline,
    .rotate = rotateRect,
    .skew = skewAsPolyline,
    .mirror = mirrorRect,
    .toPolyline = rectToPolyline,
    .hitTestEdge = hitTestRectEdge,
    .findSnapPoint = findRectSnapPoint,
    .readElement = readRectElement,
    .writeElement = writeRectElement,
    .nameId = ids::grapheditor::rectangle,
};
