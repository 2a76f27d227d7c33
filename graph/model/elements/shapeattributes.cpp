// What the shape classes share: names behind the record, line and fill.
#include "graph/model/elements/shapeattributes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/base/numfunc.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elementtransform.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/styleentry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

// Gives shape classes their common behaviour, so that each class adds just its own geometry. A
// record is a fixed part of `recordSize` bytes with a zero-terminated name right behind it, so
// whatever changes the name or the fixed part resizes the record and hands back its possibly new
// address. Drawing runs as a pair: beginElementDraw decides whether the element appears and may
// open a group, endElementDraw closes it. Rotation and skew of shapes that cannot express them go
// through conversion to a polyline, after which the element is dispatched again under its new
// type.
int16_t elementNameLength(const char* name) {
    if (!name) return 0;
    return static_cast<int16_t>(std::min<size_t>(std::strlen(name), 255));
}

GraphElement* renameElementRecord(GraphDocument* d, GraphElement* e, int32_t recordSize, const char* name) {
    // Cut before the copy is made: a name of 300 characters is stored with 255, in a record of
    // recordSize + 256 bytes.
    const int16_t length = elementNameLength(name);
    // The name may live in the record itself: keep a copy across the resize.
    const std::string kept(name ? name : "", size_t(length));
    void* data = e;
    // `data` is updated to the record's new place, so `e` must not be used after this call
    // succeeds.
    if (!resizeRecord(d->elements, &data, recordSize + length + 1)) return nullptr;
    auto* moved = static_cast<GraphElement*>(data);
    char* stored = static_cast<char*>(data) + recordSize;
    if (length > 0) std::memcpy(stored, kept.data(), size_t(length));
    stored[length] = 0;
    moved->nameLength = length;
    return moved;
}

// A null `out` just asks whether the property exists. Otherwise `out` must have room for the type
// that belongs to `code`.
int getShapeProperty(const ElementLineAttr& line, const ElementFillAttr& fill, const char* name, int16_t nameLength,
                     int32_t code, void* out) {
    switch (code) {
        case propertycode::line:
            if (out) *static_cast<ElementLineAttr*>(out) = line;
            return 1;
        case propertycode::fill:
            if (out) copyFillAttributes(static_cast<ElementFillAttr*>(out), &fill);
            return 1;
        case propertycode::attributeSet:
            if (out) {
                auto* style = static_cast<ShapeStyle*>(out);
                style->mask = 3;
                style->line = line;
                copyFillAttributes(&style->fill, &fill);
            }
            return 1;
        case propertycode::name:
            // Copies the terminator too, so `out` needs nameLength + 1 bytes; a negative length
            // counts as 0 and copies one byte.
            if (out) std::memcpy(out, name, static_cast<size_t>(std::max<int16_t>(nameLength, 0)) + 1);
            return 1;
        default: return 0;
    }
}

int setShapeAttributes(GraphDocument* d, GraphElement* e, ElementLineAttr* line, ElementFillAttr* fill, int32_t code,
                       const void* in) {
    switch (code) {
        case propertycode::line: *line = *static_cast<const ElementLineAttr*>(in); return 1;
        case propertycode::fill: copyFillAttributes(fill, static_cast<const ElementFillAttr*>(in)); return 1;
        case propertycode::attributeSet: {
            const auto* style = static_cast<const ShapeStyle*>(in);
            // An empty mask leaves before the undo step is recorded, so a request that changes
            // nothing adds no step.
            if (!(style->mask & 3)) return 0;
            if (d) recordElementChange(d, e);
            if (style->mask & 1) *line = style->line;
            if (style->mask & 2) copyFillAttributes(fill, &style->fill);
            return 1;
        }
        default: return -1;
    }
}

void movePointsAndBounds(GraphElement* e, Point* points, int32_t n, int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < n; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    e->bounds.x += dx;
    e->bounds.y += dy;
}

// The absolute value keeps the width positive when the shape is mirrored: width 100 with scaleX
// -1.5 becomes 150. Lines of mode 0 keep their width, and scaleY has no influence.
void scaleLineWidth(const ElementTransform& t, ElementLineAttr* line) {
    if ((t.flags & transformflag::scale) && linebits::lineMode(line->packed) != 0 && t.scaleLineWidth)
        line->width = static_cast<int16_t>(std::abs(roundToInt(line->width * t.scaleX)));
}

int addShapeMenuEntries(const GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    if (!e || !menu) return 0;
    if (pass == 0) {
        // The first two entries of section 1 are kept for the attribute dialogs.
        if (menu->sectionCounts[0] >= 2) {
            // The ids are written into slots that already exist instead of being appended, so
            // calling this for several selected elements does not repeat the entries.
            menu->sections[0][0].id = static_cast<int32_t>(ids::grapheditor::menuLineStyle);
            menu->sections[0][1].id = static_cast<int32_t>(ids::grapheditor::menuFillPattern);
        }
        return 0;
    }
    if (e->groupNumber == 0) appendMenuEntry(menu, 3, 0, static_cast<int32_t>(ids::grapheditor::menuProperties));
    return 0;
}

// Sets the type, the name length and the name characters; filling the rest of the fixed part is
// left to the caller.
GraphElement* appendNamedRecord(GraphDocument* d, int32_t recordSize, int16_t type, const char* name) {
    const int16_t length = elementNameLength(name);
    auto* e = static_cast<GraphElement*>(appendRecord(d->elements, recordSize + length + 1));
    if (!e) return nullptr;
    e->type = type;
    e->nameLength = length;
    if (length > 0) std::memcpy(reinterpret_cast<char*>(e) + recordSize, name, static_cast<size_t>(length));
    return e;
}

// Without a document there is no list to mark the record in, yet the answer is still 1.
int destroyElementRecord(GraphDocument* d, GraphElement* e) {
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}

int32_t acceptSnapMoves(GraphDocument*, int32_t message, GraphElement*, intptr_t) {
    return message == elementmsg::snapMoveOne || message == elementmsg::snapMoveFour ? 1 : 0;
}

// Once an entry is recognised the answer is 1, whatever the dialog returned.
int32_t handleShapeMenuCommand(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument,
                               int (*editProperties)(GraphDocument*, GraphElement*, int32_t)) {
    if (message != elementmsg::menuCommand || !e) return 0;
    if (argument == static_cast<intptr_t>(ids::grapheditor::menuProperties)) {
        editProperties(d, e, 0);
        return 1;
    }
    if (argument == static_cast<intptr_t>(ids::grapheditor::menuGeometry)) {
        editEditorGeometry(d, e);
        return 1;
    }
    return 0;
}

// Hidden elements still appear in the outline view, and not-printed ones are refused on devices
// other than the screen.
bool beginElementDraw(Vgc* vgc, const GraphElement* e) {
    if (e->flags & elementflag::neverDrawn) return false;
    if ((e->flags & elementflag::hidden) && !vgc->outlineView) return false;
    if (vgc->kind != kDeviceScreen) {
        if (e->flags & elementflag::notPrinted) return false;
        // Opened after the last refusal, so an answer of false leaves no group open and needs no
        // endElementDraw.
        beginVgcGroup(vgc);
        if (e->groupNumber != 0) setVgcGroupId(vgc, e->groupNumber);
    }
    return true;
}

bool startNotPrintedOutline(Vgc* vgc, const GraphElement* e) {
    if (vgc->kind != kDeviceScreen || !(e->flags & elementflag::notPrinted)) return false;
    setLineAttr(vgc, kNotPrintedPen);
    return true;
}

void endElementDraw(Vgc* vgc) {
    // The same test as in beginElementDraw; the two must stay alike or groups would be opened and
    // closed unevenly.
    if (vgc->kind != kDeviceScreen) endVgcGroup(vgc);
}

// `t` is reset first, so it holds the default transform even when the mode is refused.
bool getDragTransform(int16_t mode, const void* parameter, ElementTransform* t) {
    *t = ElementTransform{};
    if (mode == 1) {
        const auto* pair = static_cast<const int32_t*>(parameter);
        t->flags = transformflag::shift;
        t->dx = pair[0];
        t->dy = pair[1];
        return true;
    }
    if (mode != 2) return false;
    *t = *static_cast<const ElementTransform*>(parameter);
    return true;
}

// The conversion may move the record, so the rotation goes to `converted`, not to `e`. If the
// conversion fails, its result is returned and no rotation is tried.
int rotateAsPolyline(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    GraphElement* converted = e;
    const int result = convertToPolyline(d, &converted);
    if (!result) return result;
    return rotateElement(d, converted, rotation);
}

int skewAsPolyline(GraphDocument* d, GraphElement* e, DistortParams* params) {
    GraphElement* converted = e;
    const int result = convertToPolyline(d, &converted);
    if (!result) return result;
    return skewElement(d, converted, params);
}

// Halves are cut off: x 10 with width 5 gives 12. In other modes `point` is left alone.
bool snapToBoundsCentre(const GraphElement* e, Point* point, int16_t mode) {
    if (mode != 4) return false;
    point->x = e->bounds.x + e->bounds.w / 2;
    point->y = e->bounds.y + e->bounds.h / 2;
    return true;
}

// `points` and `types` are read after the resize and therefore must not lie in the element's own
// record. On failure `*element` keeps its value.
int replaceWithPolyline(GraphDocument* d, GraphElement** element, int32_t recordSize, const Point* points,
                        const uint8_t* types, int32_t n, const ElementLineAttr& line, const ElementFillAttr& fill) {
    GraphElement* e = *element;
    // The line, fill and name may live in the record itself: keep copies
    // across the resize.
    const ElementLineAttr keptLine = line;
    ElementFillAttr keptFill{};
    copyFillAttributes(&keptFill, &fill);
    const std::string name(reinterpret_cast<const char*>(e) + recordSize, size_t(std::max<int16_t>(e->nameLength, 0)));
    // The size without the name, which is also the offset at which the name is put back.
    const int32_t size = computePolylineSize(elementtype::polyline, n);
    void* data = e;
    if (!resizeRecord(d->elements, &data, size + int32_t(name.size()) + 1)) return 0;
    auto* p = static_cast<PolylineElement*>(data);
    p->header.type = elementtype::polyline;
    p->line = keptLine;
    copyFillAttributes(&p->fill, &keptFill);
    p->pointCount = n;
    p->reserved[0] = p->reserved[1] = 0;
    std::memcpy(polylinePoints(p), points, sizeof(Point) * size_t(n));
    // Clears everything between the points and the name, so without `types` each flag is 0.
    std::memset(polylineFlags(p), 0, size_t(size) - sizeof(PolylineElement) - sizeof(Point) * size_t(n));
    if (types) {
        std::memcpy(polylineFlags(p), types, size_t(n));
        polylineFlags(p)[0] &= static_cast<uint8_t>(~pointflag::newFigure);
    }
    char* out = reinterpret_cast<char*>(p) + size;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    *element = &p->header;
    return 1;
}

void rotatePointsAndFill(Point* points, int32_t n, const Rotation& rotation, ElementFillAttr* fill) {
    for (int32_t i = 0; i < n; ++i) rotatePoint(&points[i].x, &points[i].y, rotation);
    // The rotation counts tenths of a degree, the fill whole degrees: 350 turned by 200 tenths
    // gives 370, stored as 10.
    fill->angle = static_cast<int16_t>((fill->angle + rotation.angle / 10) % 360);
}

// A point at 130 mirrored about x = 100 lands at 200 - 130 = 70. The element's bounds are not
// touched here and need their own update.
void mirrorPoints(Point* points, int32_t n, int32_t x, int32_t y, int16_t axis) {
    for (int32_t i = 0; i < n; ++i) {
        if (axis != 0)
            points[i].x = 2 * x - points[i].x;
        else
            points[i].y = 2 * y - points[i].y;
    }
}
