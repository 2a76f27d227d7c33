// What the shape classes share: names behind the record, line and fill.
#include "graph/model/elements/shapeattributes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/base/numfunc.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"

int16_t elementNameLength(const char* name) {
    if (!name) return 0;
    return static_cast<int16_t>(std::min<size_t>(std::strlen(name), 255));
}

GraphElement* renameElementRecord(GraphDocument* d, GraphElement* e, int32_t recordSize, const char* name) {
    const int16_t length = elementNameLength(name);
    // The name may live in the record itself: keep a copy across the resize.
    const std::string kept(name ? name : "", size_t(length));
    void* data = e;
    if (!resizeRecord(d->elements, &data, recordSize + length + 1)) return nullptr;
    auto* moved = static_cast<GraphElement*>(data);
    char* stored = static_cast<char*>(data) + recordSize;
    if (length > 0) std::memcpy(stored, kept.data(), size_t(length));
    stored[length] = 0;
    moved->nameLength = length;
    return moved;
}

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

void scaleLineWidth(const ElementTransform& t, ElementLineAttr* line) {
    if ((t.flags & transformflag::scale) && linebits::lineMode(line->packed) != 0 && t.scaleLineWidth)
        line->width = static_cast<int16_t>(std::abs(roundToInt(line->width * t.scaleX)));
}

int addShapeMenuEntries(const GraphElement* e, ContextMenuSpec* menu, int16_t pass) {
    if (!e || !menu) return 0;
    if (pass == 0) {
        // The first two entries of section 1 are kept for the attribute dialogs.
        if (menu->sectionCounts[0] >= 2) {
            menu->sections[0][0].id = static_cast<int32_t>(ids::grapheditor::menuLineStyle);
            menu->sections[0][1].id = static_cast<int32_t>(ids::grapheditor::menuFillPattern);
        }
        return 0;
    }
    if (e->groupNumber == 0) appendMenuEntry(menu, 3, 0, static_cast<int32_t>(ids::grapheditor::menuProperties));
    return 0;
}
