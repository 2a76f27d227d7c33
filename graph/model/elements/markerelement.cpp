// The marker class (type 10).
#include "graph/model/elements/markerelement.h"

#include <cstdlib>
#include <string>

#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graphics/draw.h"
#include "graphics/marker.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Implements the marker element, a symbol of a given size at a single point, as functions
// collected in the class table at the end. The point and the size are the source data and the
// bounds are derived from them, so changes to either are followed by a recomputation, or by an
// equal shift for a plain move. Line, fill and marker attributes can be set singly or together
// through a masked style. Reading gathers the file data into parameters and creates the element
// the same way as other callers do, after translating symbol numbers from older files.
constexpr int32_t kMarkerSize = static_cast<int32_t>(sizeof(MarkerElement));

MarkerElement* asMarker(GraphElement* e) { return reinterpret_cast<MarkerElement*>(e); }
// The name lies directly behind the fixed record in the list, so a MarkerElement copied by value
// has none.
char* markerNameOf(MarkerElement* m) { return reinterpret_cast<char*>(m) + kMarkerSize; }

// A square of the symbol's size centred on the point; the extent stays.
GraphElement* computeMarkerBounds(GraphDocument*, GraphElement* e) {
    MarkerElement* m = asMarker(e);
    // Integer division puts the odd unit of an even size on the left and top: size 8 at x = 100
    // covers 96 to 103, size 7 covers 97 to 103.
    const int32_t half = m->markerSize / 2;
    e->bounds = {m->x - half, m->y - half, m->markerSize, m->markerSize};
    return e;
}

// Only the low 16 bits of the symbol are kept. Callers must recompute the bounds afterwards, as
// the size may have changed.
void setMarkerRecord(MarkerElement* m, const MarkerRecord& marker) {
    m->markerSize = marker.size;
    m->markerSymbol = marker.symbol & 0xFFFF;
}

// Null attribute pointers are allowed and leave that part as the appended record has it. The
// bounds are computed last because they depend on the size from the marker record. Returns null
// when the record can't be appended.
GraphElement* createMarker(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const MarkerParams*>(params);
    if (!d || !p) return nullptr;
    auto* m = reinterpret_cast<MarkerElement*>(appendNamedRecord(d, kMarkerSize, elementtype::marker, p->name));
    if (!m) return nullptr;
    m->x = p->x;
    m->y = p->y;
    if (p->marker) setMarkerRecord(m, *p->marker);
    if (p->line) m->line = *p->line;
    if (p->fill) copyFillAttributes(&m->fill, p->fill);
    return computeMarkerBounds(d, &m->header);
}

// Takes no message at all: 0 tells the caller that nothing was handled.
int32_t answerNothing(GraphDocument*, int32_t, GraphElement*, intptr_t) { return 0; }

// The marker record and the attribute set are answered here because the shared shape code knows
// only line, fill and name; other codes are passed on to it. A null `out` only asks whether the
// property exists.
int getMarkerProperty(GraphElement* e, int32_t code, void* out) {
    MarkerElement* m = asMarker(e);
    if (code == propertycode::marker) {
        if (out) *static_cast<MarkerRecord*>(out) = MarkerRecord{m->markerSize, m->markerSymbol};
        return 1;
    }
    if (code == propertycode::attributeSet) {
        if (out) {
            auto* style = static_cast<MarkerStyle*>(out);
            getShapeProperty(m->line, m->fill, markerNameOf(m), e->nameLength, code, &style->shape);
            // Set after the shared call, which fills the shape part, so that the mask also covers
            // the marker record added below.
            style->shape.mask = markermask::all;
            style->marker = MarkerRecord{m->markerSize, m->markerSymbol};
        }
        return 1;
    }
    return getShapeProperty(m->line, m->fill, markerNameOf(m), e->nameLength, code, out);
}

// Applies the masked parts of an attribute set after recording the
// element for undo; null when the mask names none.
GraphElement* applyMarkerStyle(GraphDocument* d, GraphElement* e, const MarkerStyle& style) {
    if (!(style.shape.mask & markermask::all)) return nullptr;
    // Must precede the assignments, or undo would store the changed element. An empty mask has
    // already returned, so no record is made for a call that changes nothing.
    if (d) recordElementChange(d, e);
    MarkerElement* m = asMarker(e);
    if (style.shape.mask & markermask::line) m->line = style.shape.line;
    if (style.shape.mask & markermask::fill) copyFillAttributes(&m->fill, &style.shape.fill);
    if (style.shape.mask & markermask::marker) setMarkerRecord(m, style.marker);
    return computeMarkerBounds(d, e);
}

// Null means that nothing was applied, either for missing data or for an unknown code. Single
// attributes are set without an undo record here; only the attribute set takes one. A rename needs
// the document and returns the record function's result, so callers should continue with the
// returned pointer.
GraphElement* setMarkerProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (!in) return nullptr;
    MarkerElement* m = asMarker(e);
    switch (code) {
        case propertycode::name:
            return d ? renameElementRecord(d, e, kMarkerSize, static_cast<const char*>(in)) : nullptr;
        case propertycode::line: m->line = *static_cast<const ElementLineAttr*>(in); break;
        case propertycode::fill: copyFillAttributes(&m->fill, static_cast<const ElementFillAttr*>(in)); break;
        case propertycode::marker: setMarkerRecord(m, *static_cast<const MarkerRecord*>(in)); break;
        case propertycode::attributeSet: return applyMarkerStyle(d, e, *static_cast<const MarkerStyle*>(in));
        default: return nullptr;
    }
    return computeMarkerBounds(d, e);
}

int drawMarkerElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    MarkerElement* m = asMarker(e);
    // Tested before beginElementDraw, so this early return has nothing to close. Both later exits
    // call endElementDraw.
    if (m->markerSize == 0) return 1;
    if (!beginElementDraw(vgc, e)) return 1;
    const auto symbol = static_cast<int16_t>(m->markerSymbol);
    setAttributesForDraw(vgc, &m->line, &m->fill);
    // The attributes are set before this test, so the outline for elements that are not printed
    // can replace them. In either outline case only the contour is drawn.
    if (startNotPrintedOutline(vgc, e) || vgc->outlineView) {
        drawMarkerOutline(vgc, m->x, m->y, symbol, m->markerSize);
        endElementDraw(vgc);
        return 1;
    }
    // drawMarker takes symbol and size from the drawing context, unlike the outline function,
    // which gets them as arguments; they have to be stored before the call.
    vgc->markerSymbol = symbol;
    vgc->markerSize = static_cast<int16_t>(m->markerSize);
    drawMarker(vgc, m->x, m->y, linebits::lineMode(m->line.packed) == linemode::drawn ? 1 : 0);
    endElementDraw(vgc);
    return 1;
}

// The size stays the same, so shifting the bounds with the point is enough.
GraphElement* moveMarker(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    MarkerElement* m = asMarker(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    m->x += dx;
    m->y += dy;
    return e;
}

// Moves and scales the point and the size as the transform says.
void transformMarkerData(const ElementTransform& t, MarkerElement* m) {
    if (t.flags & transformflag::shift) {
        m->x += t.dx;
        m->y += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &m->x, &m->y);
        m->markerSize = std::abs(roundToInt(m->markerSize * t.scaleX));
    }
}

int transformMarker(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    MarkerElement* m = asMarker(e);
    transformMarkerData(*t, m);
    // Kept out of transformMarkerData because the drag outline has no use for the line width.
    scaleLineWidth(*t, &m->line);
    computeMarkerBounds(d, e);
    return 1;
}

// The symbol's outline where the move or transform would put it; nothing for
// a marker too small to show.
int16_t drawMarkerDragOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (mode != 1 && mode != 2) return 0;
    if (!d || !d->viewVgc || !parameter) return 0;
    // The transform is applied to a copy on the stack, so the element in the document stays as it
    // is during the drag. The copy lacks the name, which drawing does not need.
    MarkerElement copy = *asMarker(e);
    if (copy.markerSize < 1) return 1;
    ElementTransform t;
    getDragTransform(mode, parameter, &t);
    transformMarkerData(t, &copy);
    drawMarkerOutline(d->viewVgc, copy.x, copy.y, static_cast<int16_t>(copy.markerSymbol), copy.markerSize);
    return 1;
}

// Only the centre is turned about the rotation's origin; the symbol keeps its size and its upright
// position.
int rotateMarker(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    MarkerElement* m = asMarker(e);
    rotatePoint(&m->x, &m->y, *rotation);
    computeMarkerBounds(d, e);
    return 1;
}

// The centre moves with the distortion while the symbol itself is not distorted.
int skewMarker(GraphDocument* d, GraphElement* e, DistortParams* params) {
    MarkerElement* m = asMarker(e);
    Point point{m->x, m->y};
    skewPoints(params, &point, 1);
    m->x = point.x;
    m->y = point.y;
    computeMarkerBounds(d, e);
    return 1;
}

// A nonzero axis mirrors about the vertical line at x, zero about the horizontal one at y. With x
// = 50, a marker at 20 goes to 80; its symbol is not flipped.
int mirrorMarker(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    MarkerElement* m = asMarker(e);
    if (axis != 0)
        m->x = 2 * x - m->x;
    else
        m->y = 2 * y - m->y;
    computeMarkerBounds(d, e);
    return 1;
}

// The centre is the only snap point and is returned whatever the tolerance and the requested mode;
// the mode is left unchanged.
int findMarkerSnapPoint(GraphDocument*, GraphElement* e, int32_t, Point* point, int16_t*) {
    const MarkerElement* m = asMarker(e);
    point->x = m->x;
    point->y = m->y;
    return 1;
}

// With flag 0 the marker dialog, once for the whole menu.
int addMarkerMenuEntries(GraphDocument*, GraphElement*, ContextMenuSpec* menu, int16_t flag) {
    // Returning 0 without an entry is the normal outcome for the other passes.
    if (flag != 0 || !menu) return 0;
    const auto entry = static_cast<int32_t>(ids::grapheditor::menuMarker);
    for (int16_t i = 0; i < menu->sectionCounts[0]; ++i)
        if (menu->sections[0][i].id == entry) return 0;
    appendMenuEntry(menu, 1, 0, entry);
    return 0;
}

// Symbols 2, 4, 6, 8 and 10 of the older numbering were the filled twins,
// drawn white inside.
bool wasFilledOldSymbol(int32_t symbol) { return symbol >= 2 && symbol <= 10 && symbol % 2 == 0; }

// File data: the point, the line and fill records, the marker record, the name.
int readMarkerElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int32_t x = 0, y = 0;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    MarkerRecord marker{};
    if (!readCoordinate(s, &x) || !readCoordinate(s, &y)) return 0;
    if (!readLineAttributes(s, &line) || !readFillAttributes(s, &fill) || !readMarker(s, &marker)) return 0;
    // The data length is checked before the name is read, because this call gets the header copy
    // whose name length is used below.
    if (!matchDataLength(s, &h, 6)) return 0;
    if (s->version < graphversion::longHeaders) {
        // The fill must be decided from the old number, since the conversion merges the twins: old
        // 3 and old 4 both become 5, and afterwards only the white fill tells them apart.
        if (wasFilledOldSymbol(marker.symbol)) fill.colour = ColourRecord{255, 255, 255, 0};
        marker.symbol = convertOldMarkerSymbol(marker.symbol);
    }
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    // The parameters point to local variables, which is enough because createMarker takes over the
    // attributes before it returns.
    const MarkerParams params{x, y, 0, &marker, &line, &fill, name.c_str()};
    return adoptReadElement(s, &h, createMarker(s->document, &params));
}

int writeMarkerElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    MarkerElement* m = asMarker(e);
    const MarkerRecord marker{m->markerSize, m->markerSymbol};
    // Has to be set before the header goes out. The name is stored without its terminator, so a
    // name of 5 bytes gives 54.
    h->dataLength = 49 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, m->x) && writeCoordinate(s, m->y) &&
           writeLineAttributes(s, &m->line) && writeFillAttributes(s, &m->fill) && writeMarker(s, &marker) &&
           (e->nameLength == 0 || writeBytes(s->stream, markerNameOf(m), e->nameLength));
}

} // namespace

// Numbers outside 1 to 15 come back unchanged, which also keeps the table index in range. Several
// old numbers may share a new one: 2 and 13 both become 4. It must be applied just once, since a
// converted number is again a valid old one: 12 becomes 9, and 9 would become 8.
int32_t convertOldMarkerSymbol(int32_t oldSymbol) {
    static constexpr int32_t kNewSymbols[16] = {0, 1, 4, 5, 5, 6, 6, 7, 7, 8, 8, 3, 9, 4, 11, 12};
    return oldSymbol >= 1 && oldSymbol <= 15 ? kNewSymbols[oldSymbol] : oldSymbol;
}

const char* markerName(const MarkerElement* marker) { return reinterpret_cast<const char*>(marker) + kMarkerSize; }

// Entries left out get their default value, so code that calls through the table has to check
// optional functions first, as the line class does for editProperties. The initialisers must keep
// the member order of ElementClass.
const ElementClass kMarkerClass{
    .create = createMarker,
    .destroy = destroyElementRecord,
    .handleMessage = answerNothing,
    .getProperty = getMarkerProperty,
    .setProperty = setMarkerProperty,
    // No creation tool: markers come from charts, imports and automation.
    .computeBounds = computeMarkerBounds,
    .draw = drawMarkerElement,
    .move = moveMarker,
    .transform = transformMarker,
    .drawDragOutline = drawMarkerDragOutline,
    .rotate = rotateMarker,
    .skew = skewMarker,
    .mirror = mirrorMarker,
    // No conversion into a polyline, no edge test, no properties dialog.
    .findSnapPoint = findMarkerSnapPoint,
    .addMenuEntries = addMarkerMenuEntries,
    .readElement = readMarkerElement,
    .writeElement = writeMarkerElement,
    .nameId = ids::grapheditor::marker,
};
