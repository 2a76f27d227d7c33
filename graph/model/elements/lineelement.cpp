// The line class (type 6).
#include "graph/model/elements/lineelement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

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

// Implements the straight line element as a set of free functions that the class table at the end
// hands to the element framework. The two end points and the line attributes are the only source
// data; the bounds and the extent are derived from them, so functions that change the points
// recompute the bounds or shift them by the same offset. Records live in the document's list with
// the name directly behind them, which is why naming, reading and converting all pass the fixed
// record size. Property editing goes through the polyline class, after the line has been turned
// into a two-point polyline.
constexpr int32_t kLineSize = static_cast<int32_t>(sizeof(LineElement));

LineElement* asLine(GraphElement* e) { return reinterpret_cast<LineElement*>(e); }
// The name starts at the first byte after the fixed record, so this holds only for a record that
// sits in the document's list, not for a LineElement copied by value.
char* lineNameOf(LineElement* l) { return reinterpret_cast<char*>(l) + kLineSize; }

// The end points may lie in any order, so the minimum gives the corner. Both end coordinates count
// as covered, hence the plus 1: x1 = 10 and x2 = 4 give x = 4 and width 7, and a horizontal line
// still has height 1. The extent depends on the line attributes, so this must also run after an
// attribute change.
GraphElement* computeLineBounds(GraphDocument*, GraphElement* e) {
    LineElement* l = asLine(e);
    const int32_t x = std::min(l->x1, l->x2), y = std::min(l->y1, l->y2);
    e->bounds = {x, y, std::max(l->x1, l->x2) - x + 1, std::max(l->y1, l->y2) - y + 1};
    e->extent = lineExtent(l->line);
    return e;
}

// Returns null without a document, without parameters or when the record can't be appended. A null
// attribute pointer leaves the attributes as the appended record has them. The bounds come last
// because they need both the points and the attributes.
GraphElement* createLine(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const LineParams*>(params);
    if (!d || !p) return nullptr;
    auto* l = reinterpret_cast<LineElement*>(appendNamedRecord(d, kLineSize, elementtype::line, p->name));
    if (!l) return nullptr;
    l->x1 = p->x1;
    l->y1 = p->y1;
    l->x2 = p->x2;
    l->y2 = p->y2;
    if (p->line) l->line = *p->line;
    return computeLineBounds(d, &l->header);
}

// Declared ahead because lineMessage passes it on as the handler for the menu command.
int editLineProperties(GraphDocument* d, GraphElement* e, int32_t argument);

// Snap moves are tried first, and an accepted one ends the handling with 1; the rest goes to the
// shape menu handler, whose answer is returned.
int32_t lineMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    if (acceptSnapMoves(d, message, e, argument)) return 1;
    return handleShapeMenuCommand(d, message, e, argument, editLineProperties);
}

// A null `out` turns the call into a question whether the property is supported: the answer is 1
// for a known code and nothing is written.
int getLineProperty(GraphElement* e, int32_t code, void* out) {
    LineElement* l = asLine(e);
    switch (code) {
        case propertycode::line:
            if (out) *static_cast<ElementLineAttr*>(out) = l->line;
            return 1;
        case propertycode::attributeSet:
            if (out) {
                auto* style = static_cast<ShapeStyle*>(out);
                *style = ShapeStyle{};
                // Bit 1 marks the line part as the only valid one, since a line has no fill;
                // setLineProperty tests the same bit.
                style->mask = 1;
                style->line = l->line;
            }
            return 1;
        case propertycode::showDragRect:
        case propertycode::pointEditing: return 1;
        case propertycode::name:
            // Copies the terminator too, so the caller's buffer needs nameLength + 1 bytes. A
            // negative length counts as 0, and then only a single byte is copied.
            if (out) std::memcpy(out, lineNameOf(l), static_cast<size_t>(std::max<int16_t>(e->nameLength, 0)) + 1);
            return 1;
        default: return 0;
    }
}

// Returns null when nothing was applied. A rename returns the result of the record function
// directly, because the name has no influence on the bounds; callers should go on with the
// returned pointer.
GraphElement* setLineProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    LineElement* l = asLine(e);
    switch (code) {
        case propertycode::name:
            return d ? renameElementRecord(d, e, kLineSize, static_cast<const char*>(in)) : nullptr;
        case propertycode::line: l->line = *static_cast<const ElementLineAttr*>(in); break;
        case propertycode::attributeSet: {
            const auto* style = static_cast<const ShapeStyle*>(in);
            if (!(style->mask & 1)) return nullptr;
            // The undo record must be taken before the attributes are overwritten, or it would
            // hold the new state. The plain line property above takes no record of its own.
            if (d) recordElementChange(d, e);
            l->line = style->line;
            break;
        }
        default: return nullptr;
    }
    return computeLineBounds(d, e);
}

int startLineCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::line, mode, x, y, minimumSize);
}

// Answers 1 even when beginElementDraw declines, and in that case endElementDraw must not be
// called.
int drawLineElement(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    LineElement* l = asLine(e);
    if (!beginElementDraw(vgc, e)) return 1;
    // The outline for elements that are not printed brings its own attributes; the element's line
    // attributes are set only when it does not apply.
    if (!startNotPrintedOutline(vgc, e)) setAttributesForDraw(vgc, &l->line, nullptr);
    const Point segment[2] = {{l->x1, l->y1}, {l->x2, l->y2}};
    drawPolyline(vgc, 2, segment);
    endElementDraw(vgc);
    return 1;
}

// Shifting leaves the size and the attributes alone, so the bounds move by the same offset as the
// points and need no recomputation.
GraphElement* moveLine(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    LineElement* l = asLine(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    l->x1 += dx;
    l->x2 += dx;
    l->y1 += dy;
    l->y2 += dy;
    return e;
}

// The shift comes before the scaling, so the offset is scaled along with the point; swapping the
// two would give another position. Shared by the real transform and the drag outline so that both
// land in the same place.
void transformEnds(const ElementTransform& t, Point ends[2]) {
    for (int i = 0; i < 2; ++i) {
        if (t.flags & transformflag::shift) {
            ends[i].x += t.dx;
            ends[i].y += t.dy;
        }
        if (t.flags & transformflag::scale) scalePoint(t, &ends[i].x, &ends[i].y);
    }
}

int transformLine(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    LineElement* l = asLine(e);
    Point ends[2] = {{l->x1, l->y1}, {l->x2, l->y2}};
    transformEnds(*t, ends);
    l->x1 = ends[0].x;
    l->y1 = ends[0].y;
    l->x2 = ends[1].x;
    l->y2 = ends[1].y;
    // The width has to be scaled before the bounds are computed, because the extent is taken from
    // the line attributes.
    scaleLineWidth(*t, &l->line);
    computeLineBounds(d, e);
    return 1;
}

// Draws from copies of the end points, so the element stays unchanged while dragging. Returns 0
// when there is no view to draw in or the mode yields no transform.
int16_t drawLineOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter) return 0;
    LineElement* l = asLine(e);
    Point ends[2] = {{l->x1, l->y1}, {l->x2, l->y2}};
    ElementTransform t;
    if (!getDragTransform(mode, parameter, &t)) return 0;
    t.flags |= transformflag::shift; // the offset applies in either case
    transformEnds(t, ends);
    drawPolyline(d->viewVgc, 2, ends);
    return 1;
}

int rotateLine(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    LineElement* l = asLine(e);
    rotatePoint(&l->x1, &l->y1, *rotation);
    rotatePoint(&l->x2, &l->y2, *rotation);
    computeLineBounds(d, e);
    return 1;
}

int skewLine(GraphDocument* d, GraphElement* e, DistortParams* params) {
    LineElement* l = asLine(e);
    Point ends[2] = {{l->x1, l->y1}, {l->x2, l->y2}};
    skewPoints(params, ends, 2);
    l->x1 = ends[0].x;
    l->y1 = ends[0].y;
    l->x2 = ends[1].x;
    l->y2 = ends[1].y;
    computeLineBounds(d, e);
    return 1;
}

// A nonzero axis mirrors about the vertical line at x, zero about the horizontal line at y. With x
// = 100, an end at 30 goes to 2 * 100 - 30 = 170; a second call with the same arguments restores
// the points.
int mirrorLine(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    LineElement* l = asLine(e);
    if (axis != 0) {
        l->x1 = 2 * x - l->x1;
        l->x2 = 2 * x - l->x2;
    } else {
        l->y1 = 2 * y - l->y1;
        l->y2 = 2 * y - l->y2;
    }
    computeLineBounds(d, e);
    return 1;
}

// In place into a two-point polyline (type 9) without fill; attributes,
// header flags, group and bounds stay.
int lineToPolyline(GraphDocument* d, GraphElement** element) {
    if (!d || !element || !*element) return 0;
    LineElement* l = asLine(*element);
    // The ends are copied out first because the record they come from is about to be replaced. The
    // caller's pointer is handed on by address and must be read again afterwards.
    const Point ends[2] = {{l->x1, l->y1}, {l->x2, l->y2}};
    ElementFillAttr fill{};
    fill.style = 0x10;
    fill.spacing = 80;
    fill.colour = {0, 0, 0, 255};
    fill.background = {255, 255, 255, 0};
    fill.hatchA = 6;
    fill.hatchB = 6;
    fill.hatchC = 1;
    fill.hatchD = 1;
    return replaceWithPolyline(d, element, kLineSize, ends, nullptr, 2, l->line, fill);
}

int hitTestLineEdge(GraphDocument*, GraphElement* e, int32_t tolerance, int32_t x, int32_t y) {
    LineElement* l = asLine(e);
    return hitTestSegment({l->x1, l->y1}, {l->x2, l->y2}, {x, y}, tolerance);
}

// On success `point` holds the snapped position and 1 is returned. `mode` receives the kind that
// was found, and it is written only on success, since the tests work on a local copy.
int findLineSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    LineElement* l = asLine(e);
    const Point start{l->x1, l->y1}, end{l->x2, l->y2};
    const int16_t m = *mode;
    // The midpoint is returned without looking at the tolerance or the given point. Halving the
    // difference truncates: 10 and 15 give 5 / 2 + 10 = 12.
    if (m == 4) {
        *point = {(l->x2 - l->x1) / 2 + l->x1, (l->y2 - l->y1) / 2 + l->y1};
        return 1;
    }
    // These modes are compared as whole values, not as bits, and need the point to lie near the
    // segment before a position on it is sought.
    if (m == 8 || m == 16 || m == 32 || m == 64) {
        int16_t found = m;
        if (!hitTestSegment(start, end, *point, tolerance) || !snapOnSegment(point, start, end, &found)) return 0;
        *mode = found;
        return 1;
    }
    // End points are tried before the segment, so a point close to an end snaps to the end when
    // both bits are set; the start wins if both ends are in reach.
    if (m & 1) {
        for (const Point& vertex : {start, end}) {
            int16_t found = m;
            if (snapToVertex(vertex, point, tolerance, &found)) {
                *mode = found;
                return 1;
            }
        }
    }
    if (m & 2) {
        const Point ends[2] = {start, end};
        int16_t found = 2;
        if (snapToSegments(ends, nullptr, 2, point, tolerance, &found)) {
            *mode = found;
            return 1;
        }
    }
    return 0;
}

int addLineMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    if (!e || !menu) return 0;
    // Pass 0 adds nothing; it only turns the first entry of the first section into the line style
    // command, provided the section has an entry.
    if (pass == 0) {
        if (menu->sectionCounts[0] >= 1)
            menu->sections[0][0].id = static_cast<int32_t>(ids::grapheditor::menuLineStyle);
        return 0;
    }
    // Members of a group get no properties or geometry entry; group number 0 means the element is
    // at top level.
    if (e->groupNumber == 0) {
        appendMenuEntry(menu, 3, 0, static_cast<int32_t>(ids::grapheditor::menuProperties));
        appendMenuEntry(menu, 3, 0, static_cast<int32_t>(ids::grapheditor::menuGeometry));
    }
    return 0;
}

// A line is edited as a two-point polyline in the node editor, which turns
// it back into a line when editing ends.
int editLineProperties(GraphDocument* d, GraphElement* e, int32_t argument) {
    const ElementClass* polyline = getElementClass(elementtype::polyline);
    if (!d || !polyline || !polyline->editProperties) return 0;
    int32_t recorded = 0;
    // Recorded while the element is still a line, so the saved state is the line and not the
    // polyline. The flag tells the node editor that a change record already exists.
    if (recordElementChange(d, e)) recorded = kNodeEditChangeRecorded;
    GraphElement* converted = e;
    if (!lineToPolyline(d, &converted)) return 0;
    // From here on only `converted` may be used, as the conversion may have changed the pointer.
    return editElementProperties(d, converted, argument | recorded);
}

// File data: four coordinates, the line record, the name.
int readLineElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    // Worked on as a copy because the caller's header is const while the length check takes a
    // changeable one.
    ElementFileHeader h = *fileHeader;
    int32_t c[4];
    ElementLineAttr line;
    for (int32_t& v : c)
        if (!readCoordinate(s, &v)) return 0;
    if (!readLineAttributes(s, &line)) return 0;
    if (!matchDataLength(s, &h, 12)) return 0;
    // One byte more than the name and zero-filled, so the text is terminated whatever its length.
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    const LineParams params{c[0], c[1], c[2], c[3], &line, name.c_str()};
    return adoptReadElement(s, &h, createLine(s->document, &params));
}

int writeLineElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    LineElement* l = asLine(e);
    // The length must be set before the header is written. The name counts without its terminator:
    // a name of 5 bytes gives 28.
    h->dataLength = 23 + e->nameLength;
    return writeElementHeader(s, h) && writeCoordinate(s, l->x1) && writeCoordinate(s, l->y1) &&
           writeCoordinate(s, l->x2) && writeCoordinate(s, l->y2) && writeLineAttributes(s, &l->line) &&
           (e->nameLength == 0 || writeBytes(s->stream, lineNameOf(l), e->nameLength));
}

} // namespace

const char* lineName(const LineElement* line) { return reinterpret_cast<const char*>(line) + kLineSize; }

// The page's y axis points down, so dy is taken as start minus end to make angles count
// counter-clockwise. From (0, 0) to (30, -40), dx is 30 and dy is 40: the length is 50 + 1 = 51
// and the angle 53.13 degrees, stored as 531.
void measureLine(const LineElement* l, int32_t* length, int16_t* angle) {
    const double dx = double(l->x2) - l->x1, dy = double(l->y1) - l->y2;
    *length = static_cast<int32_t>(std::hypot(dx, dy)) + 1;
    int32_t a = 0;
    // Vertical lines get exact angles without the arc tangent. A line whose ends coincide also
    // comes here and gets 2700 with length 1.
    if (dx == 0)
        a = dy > 0 ? 900 : 2700;
    else
        a = roundToInt(std::atan2(dy, dx) * 180.0 / std::numbers::pi * 10.0);
    // atan2 answers between -180 and 180 degrees; negative angles are moved up by a full turn, so
    // -900 becomes 2700.
    if (a < 0) a += 3600;
    *angle = static_cast<int16_t>(a);
}

// Counterpart of measureLine: the end is first laid out to the right of the start, length - 1
// units away to undo the added 1, then turned about the start. Length 1 puts both ends on one
// point. The bounds are not touched here, so the caller has to have them recomputed.
void setLineLengthAngle(LineElement* l, int32_t length, int16_t angle) {
    l->x2 = l->x1 + length - 1;
    l->y2 = l->y1;
    Rotation rotation{};
    initRotation(l->x1, l->y1, angle, &rotation);
    rotatePoint(&l->x2, &l->y2, rotation);
}

// Designated initialisers must keep the member order of ElementClass.
const ElementClass kLineClass{
    .create = createLine,
    .destroy = destroyElementRecord,
    .handleMessage = lineMessage,
    .getProperty = getLineProperty,
    .setProperty = setLineProperty,
    .startCreation = startLineCreation,
    .computeBounds = computeLineBounds,
    .draw = drawLineElement,
    .move = moveLine,
    .transform = transformLine,
    .drawDragOutline = drawLineOutline,
    .rotate = rotateLine,
    .skew = skewLine,
    .mirror = mirrorLine,
    .toPolyline = lineToPolyline,
    .hitTestEdge = hitTestLineEdge,
    .findSnapPoint = findLineSnapPoint,
    .addMenuEntries = addLineMenuEntries,
    .editProperties = editLineProperties,
    .readElement = readLineElement,
    .writeElement = writeLineElement,
    .nameId = ids::grapheditor::line,
};
