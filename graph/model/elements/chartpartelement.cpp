// The chart-part class (type 65): a group that carries its chart's identity
// key and the id of the chart part it shows.
#include "graph/model/elements/chartpartelement.h"

#include <cstring>

#include "graph/model/elementclass.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/graphdocument.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kPartHeadSize = static_cast<int32_t>(sizeof(ChartPartElement));
constexpr int32_t kGroupHeadSize = static_cast<int32_t>(sizeof(GroupElement));

// Bits of transferElement's flags that the copy reads.
constexpr int16_t kEntersDocument = 0x02;
constexpr int16_t kKeepsChartPart = 0x04;
constexpr int16_t kDuplicatesChart = 0x08;

char* nameOf(ChartPartElement* p) { return reinterpret_cast<char*>(p) + kPartHeadSize; }

GraphElement* createChartPart(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const ChartPartParams*>(params);
    if (!d || !p || p->link >= 0) return nullptr;
    const int16_t length = elementNameLength(p->name);
    auto* part = reinterpret_cast<ChartPartElement*>(appendGroupRecord(d, kPartHeadSize + length + 1));
    if (!part) return nullptr;
    part->group.header.type = elementtype::chartPart;
    part->group.link = p->link;
    part->chartKey = p->chartKey;
    part->partFlags = p->partFlags;
    part->partId = p->partId;
    part->partKind = p->partKind;
    if (length > 0) std::memcpy(nameOf(part), p->name, static_cast<size_t>(length));
    part->group.header.nameLength = length;
    return &part->group.header;
}

int destroyChartPart(GraphDocument* d, GraphElement* e) { return kGroupClass.destroy(d, e); }

int getChartPartProperty(GraphElement* e, int32_t code, void* out) {
    auto* part = reinterpret_cast<ChartPartElement*>(e);
    switch (code) {
        case propertycode::chartRef:
            if (out) *static_cast<int32_t*>(out) = part->chartKey;
            return 1;
        case propertycode::name:
            if (out)
                std::memcpy(out, chartPartName(part), static_cast<size_t>(e->nameLength > 0 ? e->nameLength : 0) + 1);
            return 1;
        case propertycode::ownGroup:
        case propertycode::groupLink: return kGroupClass.getProperty(e, code, out);
        default: return 0;
    }
}

// The group's bounds: the union of its members'.
GraphElement* computeChartPartBounds(GraphDocument* d, GraphElement* e) { return kGroupClass.computeBounds(d, e); }

// Draws nothing: tags the output with the part, so that what its members draw
// can be told apart by part.
int drawChartPart(GraphDocument*, Vgc* vgc, GraphElement* e, const Rect*) {
    const auto* part = reinterpret_cast<const ChartPartElement*>(e);
    if (e->groupNumber != 0) setVgcGroupId(vgc, e->groupNumber);
    tagVgcObject(vgc, part->partId, part->partKind, part->group.ownGroupNumber, 0);
    return 1;
}

// A copy entering a document stays a chart part only when the transfer keeps
// chart parts; otherwise it becomes a plain group of the same name (in place:
// the name moves behind the group fields). A duplicated chart's parts wait for
// the duplicate under the negated key. Then the group re-registers.
GraphElement* copyChartPartData(GraphDocument* d, GraphElement* e, int16_t flags) {
    if (!(flags & kEntersDocument) || !d) return e;
    auto* part = reinterpret_cast<ChartPartElement*>(e);
    if (!(flags & kKeepsChartPart)) {
        const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
        char* to = reinterpret_cast<char*>(e) + kGroupHeadSize;
        std::memmove(to, nameOf(part), static_cast<size_t>(length));
        to[length] = 0;
        e->type = elementtype::group;
    } else if (flags & kDuplicatesChart) {
        part->chartKey = -part->chartKey;
    }
    return kGroupClass.copyOwnedData(d, e, flags);
}

GraphElement* moveChartPart(GraphDocument* d, GraphElement* e, int32_t dx, int32_t dy) {
    return kGroupClass.move(d, e, dx, dy);
}

int transformChartPart(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    return kGroupClass.transform(d, e, t);
}

int rotateChartPart(GraphDocument* d, GraphElement* e, const Rotation* r) { return kGroupClass.rotate(d, e, r); }

int mirrorChartPart(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    return kGroupClass.mirror(d, e, x, y, axis);
}

} // namespace

ChartPartElement* asChartPart(GraphElement* element) {
    return element && element->type == elementtype::chartPart ? reinterpret_cast<ChartPartElement*>(element) : nullptr;
}

const ChartPartElement* asChartPart(const GraphElement* element) {
    return asChartPart(const_cast<GraphElement*>(element));
}

const char* chartPartName(const ChartPartElement* part) { return reinterpret_cast<const char*>(part) + kPartHeadSize; }

// Messages, styles, editing, menus and the file data of chart parts belong
// to the chart operations on them and are not in this row yet: those slots
// answer 0 (the class does not support them).
const ElementClass kChartPartClass{
    .create = createChartPart,
    .destroy = destroyChartPart,
    .getProperty = getChartPartProperty,
    .computeBounds = computeChartPartBounds,
    .draw = drawChartPart,
    .copyOwnedData = copyChartPartData,
    .move = moveChartPart,
    .transform = transformChartPart,
    .rotate = rotateChartPart,
    .mirror = mirrorChartPart,
    .nameId = ids::grapheditor::chartPart,
};
