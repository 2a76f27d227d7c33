// The polyline class (type 9) and smoothing.
#include "graph/model/elements/polylineelement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementgeometry.h"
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

// Flattened points the hit test keeps on the stack.
constexpr int32_t kHitStackPoints = 512;
// Bytes of element data the drag outline copies on the stack.
constexpr int32_t kOutlineStackBytes = 2048;

// The header is the record's first member, so the cast needs no offset. It tests nothing: the
// caller must pass an element of the polyline type, with its points, flags and name behind it in
// the same block.
PolylineElement* asPolyline(GraphElement* e) { return reinterpret_cast<PolylineElement*>(e); }

// Bytes in front of the name, which makes it the name's offset too. With 3 points that is 80 fixed
// bytes, 24 of points and 3 flags padded to 4, so 108.
int32_t sizeOf(int32_t n) { return computePolylineSize(elementtype::polyline, n); }

// Found through pointCount, so the count must be stored before this is called, and the name has to
// be rewritten whenever the count changes.
char* polylineNameOf(PolylineElement* p) { return reinterpret_cast<char*>(p) + sizeOf(p->pointCount); }

// Bezier control points count like the others, so the bounds can be larger than the visible curve.
// The line goes into extent instead. The document is unused, which lets the drag outline pass
// null.
GraphElement* computePolylineBounds(GraphDocument*, GraphElement* e) {
    PolylineElement* p = asPolyline(e);
    getPointsBounds(&e->bounds, p->pointCount, polylinePoints(p));
    e->extent = lineExtent(p->line);
    return e;
}

// Appends one record and fills it from the parameters. An odd last coordinate is dropped by the
// division, and fewer than one whole point gives null. Null line or fill attributes leave what
// appendRecord put there.
GraphElement* createPolyline(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const PolylineParams*>(params);
    if (!d || !p || !p->coords || !p->flags) return nullptr;
    const int32_t n = p->coordCount / 2;
    if (n < 1) return nullptr;
    const int16_t length = elementNameLength(p->name);
    // The extra byte is for the terminator, which nameLength does not count.
    auto* e = static_cast<PolylineElement*>(appendRecord(d->elements, sizeOf(n) + length + 1));
    if (!e) return nullptr;
    e->header.type = elementtype::polyline;
    e->header.nameLength = length;
    // Must precede the copies below: the places of the flags and of the name are worked out from
    // this count.
    e->pointCount = n;
    // Done before the copy, so that the record receives the cleared flag as well.
    p->flags[0] &= static_cast<uint8_t>(~pointflag::newFigure);
    std::memcpy(polylinePoints(e), p->coords, size_t(n) * sizeof(Point));
    std::memcpy(polylineFlags(e), p->flags, size_t(n));
    if (length > 0) std::memcpy(polylineNameOf(e), p->name, size_t(length));
    polylineNameOf(e)[length] = 0;
    if (p->line) e->line = *p->line;
    if (p->fill) copyFillAttributes(&e->fill, p->fill);
    return computePolylineBounds(d, &e->header);
}

int32_t polylineMessage(GraphDocument*, int32_t, GraphElement*, intptr_t) { return 0; }

// Point editing is answered by the result alone; `out` is not written for it.
int getPolylineProperty(GraphElement* e, int32_t code, void* out) {
    PolylineElement* p = asPolyline(e);
    if (code == propertycode::pointEditing) return 1;
    return getShapeProperty(p->line, p->fill, polylineNameOf(p), e->nameLength, code, out);
}

// Callers must go on with the returned pointer, because a new name changes the size of the record.
// Null means that nothing was applied.
GraphElement* setPolylineProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (code == propertycode::name)
        return d ? renameElementRecord(d, e, sizeOf(asPolyline(e)->pointCount), static_cast<const char*>(in)) : nullptr;
    PolylineElement* p = asPolyline(e);
    if (setShapeAttributes(d, e, &p->line, &p->fill, code, in) != 1) return nullptr;
    // Line attributes enter into extent, so the bounds are computed again after an attribute
    // change.
    return computePolylineBounds(d, e);
}

// The fill is painted first and the line over it. An element that beginElementDraw turns down
// still answers 1.
int drawPolylineElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    PolylineElement* p = asPolyline(e);
    if (!beginElementDraw(vgc, e)) return 1;
    const int32_t n = p->pointCount;
    setAttributesForDraw(vgc, &p->line, &p->fill);
    if (startNotPrintedOutline(vgc, e)) {
        strokePath(vgc, n, polylineFlags(p), polylinePoints(p));
        return 1;
    }
    if (p->fill.kind != 0 && !vgc->outlineView) fillPath(vgc, n, polylineFlags(p), polylinePoints(p));
    // The outline view drops the fill and strokes even where the line is not drawn, so a shape
    // with neither stays visible there.
    if (linebits::lineMode(p->line.packed) == linemode::drawn || vgc->outlineView)
        strokePath(vgc, n, polylineFlags(p), polylinePoints(p));
    endElementDraw(vgc);
    return 1;
}

// Shifts the stored bounds along with the points instead of measuring again; extent can stay, as
// the line does not change.
GraphElement* movePolyline(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    PolylineElement* p = asPolyline(e);
    movePointsAndBounds(e, polylinePoints(p), p->pointCount, dx, dy);
    return e;
}

// The shift comes before the scaling, so the offset is scaled too: x = 10 with dx = 5, doubled
// about 0, gives 30 and not 25. Control points are scaled like the others, which keeps the flags
// valid.
int transformPolyline(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    PolylineElement* p = asPolyline(e);
    if (t->flags & transformflag::shift) movePolyline(d, e, t->dx, t->dy);
    if (t->flags & transformflag::scale) {
        Point* points = polylinePoints(p);
        for (int32_t i = 0; i < p->pointCount; ++i) scalePoint(*t, &points[i].x, &points[i].y);
    }
    scaleLineWidth(*t, &p->line);
    // Needed even after the move above has shifted the bounds, since scaling changes both the
    // points and the line width.
    computePolylineBounds(d, e);
    return 1;
}

// Applies the drag to a copy of the record and strokes that, so the element itself stays as it is
// until the drag is carried out.
int16_t drawPolylineOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter || (mode != 1 && mode != 2)) return 0;
    // The name is left out of the copy. Its nameLength is still set, so nothing that reads the
    // name may be called on it.
    const int32_t bytes = sizeOf(asPolyline(e)->pointCount);
    alignas(PolylineElement) unsigned char stack[kOutlineStackBytes];
    std::vector<PolylineElement> heap;
    unsigned char* buffer = stack;
    if (bytes > kOutlineStackBytes) {
        // Whole records give the buffer the right alignment, and the extra one covers the
        // remainder: 219 points need 2052 bytes, 2052 / 80 is 25, and 26 records hold 2080. Up to
        // 218 points fit on the stack.
        heap.resize(size_t(bytes) / sizeof(PolylineElement) + 1);
        buffer = reinterpret_cast<unsigned char*>(heap.data());
    }
    std::memcpy(buffer, e, size_t(bytes));
    auto* copy = reinterpret_cast<GraphElement*>(buffer);
    if (mode == 1) {
        // Mode 1 carries two int32 values, dx and dy; mode 2 carries an ElementTransform. The null
        // document is allowed because neither function uses it.
        const auto* pair = static_cast<const int32_t*>(parameter);
        movePolyline(nullptr, copy, pair[0], pair[1]);
    } else {
        transformPolyline(nullptr, copy, static_cast<const ElementTransform*>(parameter));
    }
    PolylineElement* p = asPolyline(copy);
    strokePath(d->viewVgc, p->pointCount, polylineFlags(p), polylinePoints(p));
    return 1;
}

// Takes any angle in place, unlike the rectangles: turning the control points turns the curve with
// them. The fill is handed over so that it turns as well.
int rotatePolyline(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    PolylineElement* p = asPolyline(e);
    rotatePointsAndFill(polylinePoints(p), p->pointCount, *rotation, &p->fill);
    computePolylineBounds(d, e);
    return 1;
}

int skewPolyline(GraphDocument* d, GraphElement* e, DistortParams* params) {
    PolylineElement* p = asPolyline(e);
    skewPoints(params, polylinePoints(p), p->pointCount);
    computePolylineBounds(d, e);
    return 1;
}

// Only coordinates change here; the point count and the flags stay, so the record keeps its size
// and address.
int mirrorPolyline(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    PolylineElement* p = asPolyline(e);
    mirrorPoints(polylinePoints(p), p->pointCount, x, y, axis);
    computePolylineBounds(d, e);
    return 1;
}

// Flattens the curves into line segments and tests the point against those. Visibility follows the
// drawing code: the outline view counts as unfilled with its line shown, and a shape with neither
// fill nor line cannot be hit.
int hitTestPolylineEdge(GraphDocument* d, GraphElement* e, int32_t tolerance, int32_t x, int32_t y) {
    PolylineElement* p = asPolyline(e);
    const int32_t n = p->pointCount;
    const Point* points = polylinePoints(p);
    const uint8_t* flags = polylineFlags(p);
    const bool outline = d && d->viewVgc && d->viewVgc->outlineView;
    const bool filled = p->fill.kind != 0 && !outline;
    const bool lineShown = linebits::lineMode(p->line.packed) == linemode::drawn || outline;
    if (!filled && !lineShown) return 0;
    int32_t curves = 0, figures = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (flags[i] & pointflag::bezier) ++curves;
        if (flags[i] & pointflag::newFigure) ++figures;
    }
    // An upper limit for the flattened path, with 31 further points for each curve. 15 joined
    // curves have 46 points and need 46 + 465 + 1 = 512, which just fits the stack arrays; 16
    // curves go to the heap.
    const int64_t needed = int64_t(n) + figures + 31 * int64_t(curves) + 1;
    Point stackPoints[kHitStackPoints];
    uint8_t stackFlags[kHitStackPoints];
    std::vector<Point> heapPoints;
    std::vector<uint8_t> heapFlags;
    Point* flat = stackPoints;
    uint8_t* flatFlags = stackFlags;
    if (needed > kHitStackPoints) {
        try {
            heapPoints.resize(size_t(needed));
            heapFlags.resize(size_t(needed));
        } catch (const std::bad_alloc&) {
            // Without memory for the test the element counts as hit.
            return 1;
        }
        flat = heapPoints.data();
        flatFlags = heapFlags.data();
    }
    // Goes in as the room in the buffers and comes back as the number of points produced.
    int32_t count = static_cast<int32_t>(needed);
    flattenPath(n, points, flags, &count, flat, flatFlags, 80, filled ? 1 : 0);
    if (count < 1) return 0;
    // Neither end of the flattened path carries a flag into the test. The check above keeps count
    // - 1 from being negative.
    flatFlags[0] = 0;
    flatFlags[count - 1] = 0;
    const Point point{x, y};
    return polylineHitTest(flat, flatFlags, count, tolerance, point, filled ? 1 : 0, 1) ? 1 : 0;
}

// Only the path itself is offered; the bounds centre, which the rectangle classes try first, is
// not.
int findPolylineSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    PolylineElement* p = asPolyline(e);
    return snapToPath(polylinePoints(p), polylineFlags(p), p->pointCount, point, tolerance, mode);
}

// File data: the coordinate count, the line and fill records, the points,
// the flag bytes, the name.
int readPolylineElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    // A working copy: the caller's header is const, while matchDataLength gets a pointer to this
    // one and nameLength is read from it afterwards.
    ElementFileHeader h = *fileHeader;
    int16_t coordCount;
    ElementLineAttr line;
    ElementFillAttr fill;
    if (!readInt16(s->stream, &coordCount)) {
        s->readStatus = -2;
        return 0;
    }
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill)) return 0;
    // At least one whole point. Negative counts fail here too, and the largest even int16, 32766,
    // gives exactly kMaxPolylinePoints.
    if (coordCount < 2 || (coordCount & 1)) return 0;
    const int32_t n = coordCount / 2;
    // A point takes 7 bytes in the file, two coordinates of 3 bytes and a flag; the 2 is the
    // count. This check comes before the arrays are allocated.
    if (!matchDataLength(s, &h, 7 * n + 2)) return 0;
    std::vector<int32_t> coords;
    std::vector<uint8_t> flags;
    try {
        coords.resize(size_t(coordCount));
        flags.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        s->done = 1;
        s->outOfMemory = 1;
        return 0;
    }
    for (int32_t& c : coords)
        if (!readCoordinate(s, &c)) return 0;
    if (!readBytes(s->stream, flags.data(), n)) {
        s->readStatus = -2;
        return 0;
    }
    // One zero byte more than the name, so c_str() below ends correctly.
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    // Points only at local buffers, which is enough because createPolyline copies the points,
    // flags and name into the record.
    const PolylineParams params{coords.data(), flags.data(), coordCount, &line, &fill, name.c_str()};
    GraphElement* e = createPolyline(s->document, &params);
    return adoptReadElement(s, &h, e);
}

// The order of the writes is the file layout and must match readPolylineElement.
int writePolylineElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    PolylineElement* p = asPolyline(e);
    const int32_t n = p->pointCount;
    // Keeps 2 * n within the int16 written below: 2 * 16383 = 32766.
    if (n <= 0 || n > kMaxPolylinePoints) return 0;
    // Needed before the header goes out. 41 is the 2 bytes of the count plus 39 for the line and
    // fill records; 3 points and a 5-letter name give 5 + 21 + 41 = 67.
    h->dataLength = e->nameLength + 7 * n + 41;
    if (!writeElementHeader(s, h) || !writeInt16(s->stream, static_cast<int16_t>(2 * n)) ||
        !writeLineAttributes(s, &p->line) || !writeFillAttributes(s, &p->fill))
        return 0;
    const Point* points = polylinePoints(p);
    for (int32_t i = 0; i < n; ++i)
        if (!writeCoordinate(s, points[i].x) || !writeCoordinate(s, points[i].y)) return 0;
    // Neither the padding byte of the flags nor the name's terminator goes into the file.
    return writeBytes(s->stream, polylineFlags(p), n) &&
           (e->nameLength <= 0 || writeBytes(s->stream, polylineNameOf(p), e->nameLength));
}

int editPolyline(GraphDocument* d, GraphElement* e, int32_t argument) { return editEditorPoints(d, e, argument); }

// A third of the way from `from` towards `to`, truncated towards zero.
Point thirdTowards(Point from, Point to) { return {from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3}; }

int addPathMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    return addShapeMenuEntries(e, menu, pass);
}

} // namespace

// The pointer is good only until the record is resized; smoothPolyline fetches it anew after that.
Point* polylinePoints(PolylineElement* polyline) { return reinterpret_cast<Point*>(polyline + 1); }

// Directly behind the points, so pointCount must already be right: with 3 points the flags start
// at byte 104.
uint8_t* polylineFlags(PolylineElement* polyline) {
    return reinterpret_cast<uint8_t*>(polylinePoints(polyline) + polyline->pointCount);
}

const char* polylineName(const PolylineElement* polyline) {
    return reinterpret_cast<const char*>(polyline) + sizeOf(polyline->pointCount);
}

// Makes each segment a cubic curve. Given point i moves to index 3i, with its control points at 3i
// - 1 and 3i + 1, so 4 points become 10 and stand at 0, 3, 6 and 9. No undo step is recorded here,
// and the record may move, so callers must fetch the element again.
int16_t smoothPolyline(GraphDocument* d, GraphElement* e) {
    PolylineElement* p = asPolyline(e);
    const int32_t n = p->pointCount;
    if (n < 2) return 1;
    const uint8_t* flags = polylineFlags(p);
    for (int32_t i = 0; i < n; ++i)
        if (flags[i] != 0) return 1;
    const int32_t m = 3 * n - 2;
    // 5461 points are the most that pass, giving 16381; 5462 would give 16384. Too many points are
    // reported like a lack of memory.
    if (m > kMaxPolylinePoints) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    const std::vector<Point> given(polylinePoints(p), polylinePoints(p) + n);
    // The new path is built completely outside the record, so a failed resize leaves the element
    // whole.
    std::vector<Point> out(static_cast<size_t>(m));
    std::vector<uint8_t> outFlags(static_cast<size_t>(m), 0);
    for (int32_t i = 0; i < n; ++i) out[size_t(3 * i)] = given[size_t(i)];
    for (int32_t i = 1; i + 1 < n; ++i)
        smoothControlPoints(given[size_t(i - 1)], given[size_t(i)], given[size_t(i + 1)], &out[size_t(3 * i - 1)],
                            &out[size_t(3 * i + 1)]);
    const Point first = given.front(), last = given.back();
    // In a closed path the joint is treated like an inner point, between the last point but one
    // and the second. It yields the last control point and the first one.
    if (first == last && n > 2) {
        smoothControlPoints(given[size_t(n - 2)], first, given[1], &out[size_t(m - 2)], &out[1]);
    } else {
        // An open end has no neighbour beyond it, so its control point lies a third of the way to
        // the nearest control point of the next given point. With 2 points it aims at the other
        // end: (0,0) and (9,0) get (3,0) and (6,0), a straight line.
        const Point beforeSecond = n > 2 ? out[2] : last;
        const Point afterPenultimate = n > 2 ? out[size_t(m - 3)] : first;
        out[1] = thirdTowards(first, beforeSecond);
        out[size_t(m - 2)] = thirdTowards(last, afterPenultimate);
    }
    // The flag belongs on the point a curve starts from, so the last point gets none: for 4 given
    // points the indexes are 0, 3 and 6.
    for (int32_t i = 0; i + 1 < n; ++i) outFlags[size_t(3 * i)] = pointflag::bezier;
    // Saved first because the longer point array will overwrite the place where the name is now.
    const std::string name(polylineName(p), size_t(std::max<int16_t>(e->nameLength, 0)));
    void* data = e;
    if (!d || !resizeRecord(d->elements, &data, sizeOf(m) + int32_t(name.size()) + 1)) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // resizeRecord may have put a new address into data; the old `e` and `p` must not be used from
    // here on.
    p = static_cast<PolylineElement*>(data);
    // Set before the copies, which find the flags and the name through it.
    p->pointCount = m;
    std::memcpy(polylinePoints(p), out.data(), size_t(m) * sizeof(Point));
    std::memcpy(polylineFlags(p), outFlags.data(), size_t(m));
    std::memcpy(polylineNameOf(p), name.data(), name.size());
    polylineNameOf(p)[name.size()] = 0;
    computePolylineBounds(d, &p->header);
    return 1;
}

// There is no startCreation and no toPolyline in this row; members left out take their defaults.
const ElementClass kPolylineClass{
    .create = createPolyline,
    .destroy = destroyElementRecord,
    .handleMessage = polylineMessage,
    .getProperty = getPolylineProperty,
    .setProperty = setPolylineProperty,
    .computeBounds = computePolylineBounds,
    .draw = drawPolylineElement,
    .move = movePolyline,
    .transform = transformPolyline,
    .drawDragOutline = drawPolylineOutline,
    .rotate = rotatePolyline,
    .skew = skewPolyline,
    .mirror = mirrorPolyline,
    .hitTestEdge = hitTestPolylineEdge,
    .findSnapPoint = findPolylineSnapPoint,
    .addMenuEntries = addPathMenuEntries,
    .editProperties = editPolyline,
    .readElement = readPolylineElement,
    .writeElement = writePolylineElement,
    .nameId = ids::grapheditor::polyline,
};
