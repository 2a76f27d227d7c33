// The open polyline class (type 8) and the thinning of strokes.
#include "graph/model/elements/openpolyline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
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
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Points the hit test and the drag outline keep on the stack.
constexpr int32_t kOpenHitStackPoints = 256;
// Limit for the record copy in drawOpenOutline. A record takes 80 bytes and 8 a point, so 115
// points (1000 bytes) stay on the stack and 116 go to the heap.
constexpr int32_t kOpenOutlineStackBytes = 1000;

OpenPolylineElement* asOpen(GraphElement* e) { return reinterpret_cast<OpenPolylineElement*>(e); }

// Bytes in front of the name: the fixed part and n points. The name is located through this size,
// so pointCount must be right before the name is touched.
int32_t openPolylineSizeOf(int32_t n) { return computePolylineSize(elementtype::openPolyline, n); }

char* openPolylineNameOf(OpenPolylineElement* p) {
    return reinterpret_cast<char*>(p) + openPolylineSizeOf(p->pointCount);
}

// Takes the box from the points and the extent from the line, so it must run after a change to
// either. The document is not used, which lets the drag outline pass null.
GraphElement* computeOpenBounds(GraphDocument*, GraphElement* e) {
    OpenPolylineElement* p = asOpen(e);
    getPointsBounds(&e->bounds, p->pointCount, openPolylinePoints(p));
    e->extent = lineExtent(p->line);
    return e;
}

// Puts the fixed part, points, name and terminator into one record. An odd last coordinate is
// dropped (7 values give 3 points) and fewer than 2 values give null. A null line or fill leaves
// that field as appendRecord made it.
GraphElement* createOpen(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const FreehandParams*>(params);
    if (!d || !p || !p->coords) return nullptr;
    const int32_t n = p->coordCount / 2;
    if (n < 1) return nullptr;
    const int16_t length = elementNameLength(p->name);
    auto* e = static_cast<OpenPolylineElement*>(appendRecord(d->elements, openPolylineSizeOf(n) + length + 1));
    if (!e) return nullptr;
    e->header.type = elementtype::openPolyline;
    e->header.nameLength = length;
    // Set before the name is copied, because openPolylineNameOf works out the name's place from
    // it.
    e->pointCount = n;
    std::memcpy(openPolylinePoints(e), p->coords, size_t(n) * sizeof(Point));
    if (length > 0) std::memcpy(openPolylineNameOf(e), p->name, size_t(length));
    openPolylineNameOf(e)[length] = 0;
    if (p->line) e->line = *p->line;
    if (p->fill) copyFillAttributes(&e->fill, p->fill);
    return computeOpenBounds(d, &e->header);
}

int32_t freehandMessage(GraphDocument*, int32_t message, GraphElement*, intptr_t) {
    return message == elementmsg::snapMoveFour ? 1 : 0;
}

int getOpenProperty(GraphElement* e, int32_t code, void* out) {
    OpenPolylineElement* p = asOpen(e);
    if (code == propertycode::pointEditing) return 1;
    return getShapeProperty(p->line, p->fill, openPolylineNameOf(p), e->nameLength, code, out);
}

// A new name changes the record's length, so it needs the document and the size in front of the
// name. Other codes change the line or fill in place, and the bounds follow because the extent
// depends on the line.
GraphElement* setOpenProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, openPolylineSizeOf(asOpen(e)->pointCount), static_cast<const char*>(in))
                 : nullptr;
    OpenPolylineElement* p = asOpen(e);
    if (setShapeAttributes(d, e, &p->line, &p->fill, code, in) != 1) return nullptr;
    return computeOpenBounds(d, e);
}

int startOpenCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::openPolyline, mode, x, y, minimumSize);
}

int startFreehandCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::freehandTool, mode, x, y, minimumSize);
}

int drawOpen(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    OpenPolylineElement* p = asOpen(e);
    if (!beginElementDraw(vgc, e)) return 1;
    const int32_t n = p->pointCount;
    setAttributesForDraw(vgc, &p->line, &p->fill);
    if (startNotPrintedOutline(vgc, e)) {
        drawPolyline(vgc, n, openPolylinePoints(p));
        return 1;
    }
    // The fill goes first so that the line lies on top. The outline view leaves out the fill and
    // strokes the points even when the line mode is not drawn, so the element stays visible there.
    if (p->fill.kind != 0 && !vgc->outlineView) fillPolygon(vgc, n, openPolylinePoints(p));
    if (linebits::lineMode(p->line.packed) == linemode::drawn || vgc->outlineView)
        drawPolyline(vgc, n, openPolylinePoints(p));
    endElementDraw(vgc);
    return 1;
}

// Shifts the stored bounds along with the points instead of computing them anew; the extent
// depends on the line alone and stays.
GraphElement* moveOpen(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    OpenPolylineElement* p = asOpen(e);
    movePointsAndBounds(e, openPolylinePoints(p), p->pointCount, dx, dy);
    return e;
}

int transformOpen(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    OpenPolylineElement* p = asOpen(e);
    // The shift comes first, so the scale acts on shifted points. In the other order the shift
    // would stay unscaled and the element would land elsewhere.
    if (t->flags & transformflag::shift) moveOpen(d, e, t->dx, t->dy);
    if (t->flags & transformflag::scale) {
        Point* points = openPolylinePoints(p);
        for (int32_t i = 0; i < p->pointCount; ++i) scalePoint(*t, &points[i].x, &points[i].y);
    }
    scaleLineWidth(*t, &p->line);
    // Comes after the line width, because the extent is taken from the scaled line.
    computeOpenBounds(d, e);
    return 1;
}

// Mode 1 takes a pair of int32 offsets, mode 2 an ElementTransform. The change is applied to a
// copy without the name, so the element itself keeps its place during the drag.
int16_t drawOpenOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter || (mode != 1 && mode != 2)) return 0;
    const int32_t bytes = openPolylineSizeOf(asOpen(e)->pointCount);
    alignas(OpenPolylineElement) unsigned char stack[kOpenOutlineStackBytes];
    std::vector<OpenPolylineElement> heap;
    unsigned char* buffer = stack;
    if (bytes > kOpenOutlineStackBytes) {
        // Whole elements keep the record's alignment, and the count is rounded up: 1008 bytes give
        // 1008 / 80 + 1 = 13 elements, or 1040 bytes.
        heap.resize(size_t(bytes) / sizeof(OpenPolylineElement) + 1);
        buffer = reinterpret_cast<unsigned char*>(heap.data());
    }
    std::memcpy(buffer, e, size_t(bytes));
    auto* copy = reinterpret_cast<GraphElement*>(buffer);
    if (mode == 1) {
        const auto* pair = static_cast<const int32_t*>(parameter);
        moveOpen(nullptr, copy, pair[0], pair[1]);
    } else {
        transformOpen(nullptr, copy, static_cast<const ElementTransform*>(parameter));
    }
    drawPolyline(d->viewVgc, asOpen(copy)->pointCount, openPolylinePoints(asOpen(copy)));
    return 1;
}

int rotateOpen(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    OpenPolylineElement* p = asOpen(e);
    rotatePointsAndFill(openPolylinePoints(p), p->pointCount, *rotation, &p->fill);
    computeOpenBounds(d, e);
    return 1;
}

int skewOpen(GraphDocument* d, GraphElement* e, DistortParams* params) {
    OpenPolylineElement* p = asOpen(e);
    skewPoints(params, openPolylinePoints(p), p->pointCount);
    computeOpenBounds(d, e);
    return 1;
}

int mirrorOpen(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    OpenPolylineElement* p = asOpen(e);
    mirrorPoints(openPolylinePoints(p), p->pointCount, x, y, axis);
    computeOpenBounds(d, e);
    return 1;
}

// In place into a polyline of type 9: the same points, flag bytes 0, the
// name behind them; attributes, header flags, group and bounds stay.
int openToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    OpenPolylineElement* p = asOpen(*element);
    const int32_t n = p->pointCount;
    // Saved before the resize, since the flag bytes will cover the name's old place and the record
    // may move. After resizeRecord, p must not be used. A negative length counts as no name.
    const std::string name(openPolylineNameOf(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
    void* data = p;
    if (!resizeRecord(d->elements, &data, computePolylineSize(elementtype::polyline, n) + int32_t(name.size()) + 1))
        return 0;
    auto* q = static_cast<PolylineElement*>(data);
    q->header.type = elementtype::polyline;
    // The points keep their offset in both types, so only the gap between the two sizes is
    // cleared. It becomes the flags and held the start of the old name before.
    std::memset(polylineFlags(q), 0, size_t(computePolylineSize(elementtype::polyline, n) - openPolylineSizeOf(n)));
    char* out = reinterpret_cast<char*>(q) + computePolylineSize(elementtype::polyline, n);
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    *element = &q->header;
    return 1;
}

int hitTestOpenEdge(GraphDocument* d, GraphElement* e, int32_t tolerance, int32_t x, int32_t y) {
    OpenPolylineElement* p = asOpen(e);
    const int32_t n = p->pointCount;
    const Point* points = openPolylinePoints(p);
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    const Point point{x, y};
    // A filled element is tested as a closed ring, inside and edges, because the filled polygon
    // has a side from the last point to the first that the stroke lacks. Otherwise only the open
    // segments count, and without a shown line both flags are 0.
    if (p->fill.kind != 0 && !outline) {
        Point stackPoints[kOpenHitStackPoints];
        std::vector<Point> heap;
        Point* closed = stackPoints;
        // The repeated first point needs one more place, so 255 points fit on the stack and 256 go
        // to the heap.
        if (n + 1 > kOpenHitStackPoints) {
            heap.resize(size_t(n) + 1);
            closed = heap.data();
        }
        copyPoints(points, n, closed);
        closed[n] = points[0];
        return polylineHitTest(closed, nullptr, n + 1, tolerance, point, 1, 1);
    }
    const bool lineShown = linebits::lineMode(p->line.packed) == linemode::drawn || outline;
    return polylineHitTest(points, nullptr, n, tolerance, point, 0, lineShown ? 1 : 0);
}

int findOpenSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    OpenPolylineElement* p = asOpen(e);
    const Point* points = openPolylinePoints(p);
    const int16_t m = *mode;
    // Vertices are tried before segments, so a corner wins over the edges that meet in it. Each
    // try gets its own copy of the mode, and the caller's mode changes only on a hit.
    if (m & 1) {
        for (int32_t i = 0; i < p->pointCount; ++i) {
            int16_t found = m;
            if (snapToVertex(points[i], point, tolerance, &found)) {
                *mode = found;
                return 1;
            }
        }
    }
    // 2 is tested as a bit, but 8, 16, 32 and 64 only count alone: mode 3 tries vertices and then
    // segments, mode 24 tries neither.
    if ((m & 2) != 0 || m == 8 || m == 16 || m == 32 || m == 64) {
        int16_t found = m;
        if (snapToSegments(points, nullptr, p->pointCount, point, tolerance, &found)) {
            *mode = found;
            return 1;
        }
    }
    return 0;
}

int editOpenProperties(GraphDocument* d, GraphElement* e, int32_t argument) {
    // Nothing changes while the polyline class offers no editing.
    const ElementClass* polyline = getElementClass(elementtype::polyline);
    if (!polyline || !polyline->editProperties) return 0;
    // One undo step restores the open polyline as it was.
    int32_t recorded = 0;
    if (d && recordElementChange(d, e)) recorded = kNodeEditChangeRecorded;
    GraphElement* converted = e;
    if (!openToPolyline(d, &converted)) return 0;
    // The recorded bit is set only if the change was really recorded. From the conversion on,
    // converted must be used, as the resize may have moved the record that e points to.
    return editElementProperties(d, converted, argument | recorded);
}

// File data: the coordinate count, the line and fill records, the points,
// the name.
int readOpenElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int16_t coordCount;
    ElementLineAttr line;
    ElementFillAttr fill;
    if (!readInt16(s->stream, &coordCount)) {
        s->readStatus = -2;
        return 0;
    }
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    if (coordCount < 2 || (coordCount & 1)) return 0;
    // Counts 3 bytes a coordinate and 2 for the count itself: 4 points are 8 values and give 26.
    // The line and fill records are not part of this figure.
    if (!matchDataLength(s, &h, 3 * coordCount + 2)) return 0;
    std::vector<int32_t> coords;
    try {
        coords.resize(size_t(coordCount));
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        s->done = 1;
        s->outOfMemory = 1;
        return 0;
    }
    for (int32_t& c : coords)
        if (!readCoordinate(s, &c)) return 0;
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    const FreehandParams params{coords.data(), coordCount, &line, &fill, name.c_str()};
    return adoptReadElement(s, &h, createOpen(s->document, &params));
}

int writeOpenElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    OpenPolylineElement* p = asOpen(e);
    const int32_t n = p->pointCount;
    // The file holds 2 * n as an int16: 16383 points give 32766, while 16384 would give 32768 and
    // overflow. The check comes before the first write, so a refused element leaves nothing in the
    // stream.
    if (n <= 0 || n > 16383) return 0;
    // 6 bytes a point, 2 for the count and 39 for the line and fill records; 4 points with a name
    // of 5 characters give 5 + 24 + 41 = 70. The name's terminator is not counted or written.
    h->dataLength = e->nameLength + 6 * n + 41;
    if (!writeElementHeader(s, h) || !writeInt16(s->stream, static_cast<int16_t>(2 * n)) ||
        !writeLineAttributes(s, &p->line) || !writeFillAttributes(s, &p->fill))
        return 0;
    const Point* points = openPolylinePoints(p);
    for (int32_t i = 0; i < n; ++i)
        if (!writeCoordinate(s, points[i].x) || !writeCoordinate(s, points[i].y)) return 0;
    return e->nameLength <= 0 || writeBytes(s->stream, openPolylineNameOf(p), e->nameLength);
}

// Converts before subtracting, as the difference of two int32 values or its square could overflow
// in integers.
double squaredDistance(Point a, Point b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

int addOpenPathMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    return addShapeMenuEntries(e, menu, pass);
}

} // namespace

Point* openPolylinePoints(OpenPolylineElement* polyline) { return reinterpret_cast<Point*>(polyline + 1); }

const char* openPolylineName(const OpenPolylineElement* polyline) {
    return reinterpret_cast<const char*>(polyline) + openPolylineSizeOf(polyline->pointCount);
}

// Squares of the steps are summed, not lengths, so fine steps are thinned most: steps of 10 add
// 100 each and every 51st point is kept, steps of 60 add 3600 and every second one is. Up to 2
// points are copied whatever the maximum.
int32_t thinStroke(const Point* points, Point* out, int32_t maximum, int32_t n) {
    if (n <= 2) return copyPoints(points, std::max(n, 0), out);
    // Each round starts again from points and overwrites out, so the two arrays must not overlap.
    for (double threshold = 5000;; threshold += 5000) {
        int32_t kept = 0;
        out[kept++] = points[0];
        double sum = 0;
        for (int32_t i = 1; i + 1 < n; ++i) {
            sum += squaredDistance(points[i - 1], points[i]);
            if (sum > threshold) {
                out[kept++] = points[i];
                sum = 0;
            }
        }
        out[kept++] = points[n - 1];
        // The rise ends at the latest when only the two ends are left, so 2 points come back even
        // for a maximum below 2.
        if (kept <= maximum || kept == 2) return kept;
    }
}

// Destroying the record is enough, because the points and the name lie inside it.
const ElementClass kOpenPolylineClass{
    .create = createOpen,
    .destroy = destroyElementRecord,
    .handleMessage = freehandMessage,
    .getProperty = getOpenProperty,
    .setProperty = setOpenProperty,
    .startCreation = startOpenCreation,
    .computeBounds = computeOpenBounds,
    .draw = drawOpen,
    .move = moveOpen,
    .transform = transformOpen,
    .drawDragOutline = drawOpenOutline,
    .rotate = rotateOpen,
    .skew = skewOpen,
    .mirror = mirrorOpen,
    .toPolyline = openToPolyline,
    .hitTestEdge = hitTestOpenEdge,
    .findSnapPoint = findOpenSnapPoint,
    .addMenuEntries = addOpenPathMenuEntries,
    .editProperties = editOpenProperties,
    .readElement = readOpenElement,
    .writeElement = writeOpenElement,
    .nameId = ids::grapheditor::openPolyline,
};

// The freehand tool's row: the shared message answer and the tool.
const ElementClass kFreehandToolClass{
    .handleMessage = freehandMessage,
    .startCreation = startFreehandCreation,
    .nameId = ids::grapheditor::freehandLine,
};
