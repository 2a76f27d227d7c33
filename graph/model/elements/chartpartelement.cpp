// The chart-part class (type 65): a group that carries its chart's identity
// key and the id of the chart part it shows.
#include "graph/model/elements/chartpartelement.h"

#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdrop.h"
#include "graph/model/elements/attributeset.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartdrop.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kPartHeadSize = static_cast<int32_t>(sizeof(ChartPartElement));
constexpr int32_t kGroupHeadSize = static_cast<int32_t>(sizeof(GroupElement));

// Bits of transferElement's flags that the copy reads.
constexpr int16_t kEntersDocument = 0x02;
constexpr int16_t kKeepsChartPart = 0x04;
constexpr int16_t kDuplicatesChart = 0x08;

char* partNameOf(ChartPartElement* p) { return reinterpret_cast<char*>(p) + kPartHeadSize; }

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
    if (length > 0) std::memcpy(partNameOf(part), p->name, static_cast<size_t>(length));
    part->group.header.nameLength = length;
    return &part->group.header;
}

int destroyChartPart(GraphDocument* d, GraphElement* e) { return kGroupClass.destroy(d, e); }

int getAxisStyle(GraphElement* e, void* out);

int getChartPartProperty(GraphElement* e, int32_t code, void* out) {
    auto* part = reinterpret_cast<ChartPartElement*>(e);
    switch (code) {
        case propertycode::chartRef:
            if (out) *static_cast<int32_t*>(out) = part->chartKey;
            return 1;
        case propertycode::name:
            if (out) {
                const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
                std::memcpy(out, chartPartName(part), static_cast<size_t>(length));
                static_cast<char*>(out)[length] = 0;
            }
            return 1;
        case propertycode::attributeSet: return getAxisStyle(e, out);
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
        std::memmove(to, partNameOf(part), static_cast<size_t>(length));
        to[length] = 0;
        e->type = elementtype::group;
    } else if (flags & kDuplicatesChart) {
        part->chartKey = -part->chartKey;
    }
    return kGroupClass.copyOwnedData(d, e, flags);
}

// A part inside another chart part moves with it: the outer part tells the
// chart. A part at the top or inside a group of the user tells the chart
// itself, so that the next computation draws it where it was dropped.
GraphElement* moveChartPart(GraphDocument* d, GraphElement* e, int32_t dx, int32_t dy) {
    kGroupClass.move(d, e, dx, dy);
    auto* part = reinterpret_cast<ChartPartElement*>(e);
    if (d && d->elements && e->groupNumber > 0) {
        auto* holder = static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber));
        if (holder && !isRecordDeleted(holder) && asChartPart(holder)) return e;
    }
    reportPartMove(d, part->chartKey, part->partId, dx, dy);
    return e;
}

// The move is reported like a drag; a scaled part only takes its members'
// bounds (the chart rescales itself through the rescale plan).
int transformChartPart(GraphDocument* d, GraphElement* e, const ElementTransform* t) {
    if (t->flags & transformflag::shift) moveChartPart(d, e, t->dx, t->dy);
    if (t->flags & transformflag::scale) computeChartPartBounds(d, e);
    return 1;
}

int rotateChartPart(GraphDocument* d, GraphElement* e, const Rotation* r) { return kGroupClass.rotate(d, e, r); }

int mirrorChartPart(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    return kGroupClass.mirror(d, e, x, y, axis);
}

// Part ids the class tells apart.
constexpr int16_t kLegendContainer = 22000;
constexpr int16_t kFitContainer = 23000;
constexpr int16_t kScaleContainer = 23100;
constexpr int16_t kLetteringPartA = 22001;
constexpr int16_t kLetteringPartB = 23001;
constexpr int16_t kCurveKind = 3;
constexpr int16_t kAxisKind = 4;
// The answer of message 15 for parts with a text of their own.
constexpr int32_t kOwnTextAnswer = 7943;
constexpr intptr_t kOwnTextQuery = 12;
// The longest name an element carries.
constexpr int16_t kMaxNameLength = 255;
// The file data before the name.
constexpr int32_t kFileDataSize = 14;

ChartPartElement* partOf(GraphElement* e) { return reinterpret_cast<ChartPartElement*>(e); }

bool isContainerPart(int16_t id) { return id == kLegendContainer || id == kFitContainer || id == kScaleContainer; }

bool hasOwnText(int16_t id) {
    return (id >= 10022 && id <= 19998) || (id >= chartpartid::firstTitle && id <= chartpartid::firstTitle + 2) ||
           (id >= 30001 && id <= 30021);
}

// Drag-over of a table-like file: the chart's axes show where it would go.
int32_t dragTableOver(GraphDocument* d, ElementDropInfo* info) {
    GraphElement* e = chartPartAt(d, info->point.x, info->point.y, 1);
    if (!e) return 0;
    const int32_t key = partOf(e)->chartKey;
    if (chartAcceptsDataFiles(d, key) != 1) return 0;
    getChartAxisBounds(d, key, &info->area);
    return 1;
}

// Drag-over of another file: a part that takes symbols shows its bounds.
int32_t dragOtherOver(GraphDocument* d, ElementDropInfo* info) {
    if (GraphElement* e = chartPartAt(d, info->point.x, info->point.y, 0)) info->area = e->bounds;
    return 1;
}

int32_t dropSymbolFile(GraphDocument* d, const ElementDropInfo* info) {
    GraphElement* e = chartPartAt(d, info->point.x, info->point.y, 0);
    if (!e) return 0;
    if (setPartSymbol(d, e, info->path)) updatePartChart(d, partOf(e)->chartKey);
    return 1;
}

int32_t dropTableFile(GraphDocument* d, const ElementDropInfo* info) {
    GraphElement* e = chartPartAt(d, info->point.x, info->point.y, 1);
    if (!e) return 0;
    const int32_t key = partOf(e)->chartKey;
    const int16_t accepts = chartAcceptsDataFiles(d, key);
    if (accepts == 0) return 0;
    Rect axes{};
    getChartAxisBounds(d, key, &axes);
    const int16_t quadrant = dropQuadrant(axes, info->point.x, info->point.y);
    if (accepts == 1) addPartDataFile(d, key, info->path, quadrant);
    return 1;
}

// A text of the part changed on the page: the chart takes it over and is
// computed again once the editing is over.
int32_t takeText(GraphDocument* d, GraphElement* e, intptr_t pair) {
    if (takePartText(d, e, reinterpret_cast<const void*>(pair)) && !postPartChartUpdate(d, partOf(e)->chartKey))
        showMessage(ids::graph::outOfMemory, 1);
    return 1;
}

int32_t constrainResize(GraphElement* e, intptr_t argument) {
    const auto* t = reinterpret_cast<const ElementTransform*>(argument);
    const ChartPartElement* part = partOf(e);
    if (!t || t->scaleSizes != 0 || !isContainerPart(part->partId)) return 0;
    return canTransformPart(part->partId, t->scaleX, t->scaleY);
}

int32_t chartPartMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    auto* info = reinterpret_cast<ElementDropInfo*>(argument);
    switch (message) {
        case elementmsg::menuCommand: return e ? runPartCommand(d, e, static_cast<int32_t>(argument)) : 0;
        case elementmsg::dragOverFile: return info ? dragTableOver(d, info) : 0;
        case elementmsg::dragOverFile2: return info ? dragOtherOver(d, info) : 1;
        case elementmsg::dropSymbolFile: return info && info->path ? dropSymbolFile(d, info) : 0;
        case elementmsg::dropTableFile: return info && info->path ? dropTableFile(d, info) : 0;
        case elementmsg::takeText: return e ? takeText(d, e, argument) : 0;
        case elementmsg::textPartQuery:
            return e && argument == kOwnTextQuery && hasOwnText(partOf(e)->partId) ? kOwnTextAnswer : 0;
        case elementmsg::resize: return e ? constrainResize(e, argument) : 0;
        case elementmsg::partFlag: return e ? getPartFlag(d, e) : 0;
        case elementmsg::hasOwnMenu: return 1;
        case elementmsg::showOwnMenu:
            if (e) showPartMenu(d, e, reinterpret_cast<const int32_t*>(argument));
            return 1;
        default: return 0;
    }
}

// Erases the tool's marks and clears every selection of the document.
void deselectEverything(GraphDocument* d) {
    drawToolSelectionMarks(d, 0);
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e))
            e->flags = static_cast<uint8_t>(e->flags & ~(elementflag::selected | elementflag::memberSelected));
    }
    d->selectedCount = 0;
}

// Property 5 read: the part's axis with the axes linked to it, for an axis
// part only.
int getAxisStyle(GraphElement* e, void* out) {
    ChartPartElement* part = partOf(e);
    if (part->partKind != kAxisKind) return 0;
    if (!out) return 1;
    auto* set = static_cast<AttributeSet*>(out);
    if (set->axisCopy) {
        destroyPartAxisCopy(set->axisCopy);
        set->axisCopy = nullptr;
        set->shape.mask = static_cast<int16_t>(set->shape.mask & ~attributekind::axis);
    }
    set->axisCopy = copyPartAxisStyle(part->chartKey, part->partId);
    if (!set->axisCopy) return 0;
    set->shape.mask = static_cast<int16_t>(set->shape.mask | attributekind::axis);
    return 1;
}

// Property 5 written: the axis copy to an axis part, else the marker to a
// curve part, else fill, line and text in that order; the last call decides.
// The part answered stays valid: the chart is computed after the caller.
GraphElement* setPartStyle(GraphDocument* d, GraphElement* e, const AttributeSet* set) {
    if (!set || set->shape.mask == 0) return nullptr;
    deselectEverything(d);
    ChartPartElement* part = partOf(e);
    const int16_t mask = set->shape.mask;
    int16_t done = 0;
    if ((mask & attributekind::axis) && part->partKind == kAxisKind) {
        done = applyPartStyle(d, e, set, attributekind::axis);
    } else if (mask & attributekind::marker) {
        done = part->partKind == kCurveKind ? applyPartStyle(d, e, set, attributekind::marker) : 0;
    } else {
        for (int16_t kind : {attributekind::fill, attributekind::line, attributekind::text})
            if (mask & kind) done = applyPartStyle(d, e, set, kind);
    }
    if (!done) return nullptr;
    // Computed again later: computing now would replace the chart's parts,
    // this one among them, while the caller still holds it.
    if (!postPartChartUpdate(d, part->chartKey)) showMessage(ids::graph::outOfMemory, 1);
    return e;
}

GraphElement* renameChartPart(GraphDocument* d, GraphElement* e, const char* name) {
    GraphElement* moved = renameElementRecord(d, e, kPartHeadSize, name);
    if (!moved) return nullptr;
    setGroupElement(d->elements, partOf(moved)->group.ownGroupNumber, moved);
    return moved;
}

GraphElement* setChartPartProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    if (!d) return nullptr;
    switch (code) {
        case propertycode::attributeSet: return setPartStyle(d, e, static_cast<const AttributeSet*>(in));
        case propertycode::name: return in ? renameChartPart(d, e, static_cast<const char*>(in)) : nullptr;
        default: return kGroupClass.setProperty ? kGroupClass.setProperty(d, e, code, in) : nullptr;
    }
}

// Editing (a double click): the lettering dialog for the parts that open
// it, else the panel of the first kind bit of the part's flags.
int editChartPart(GraphDocument* d, GraphElement* e, int32_t) {
    ChartPartElement* part = partOf(e);
    int16_t changed = 0;
    if (part->partId == kLetteringPartA || part->partId == kLetteringPartB) {
        changed = editPartLettering(d, part->chartKey);
    } else {
        static constexpr int32_t kKindBits[] = {0x80, 0x200, 0x400000, 0x10000000, 0x400,
                                                0x40, 0x02,  0x10,     0x01,       0x8000000};
        for (int32_t bit : kKindBits) {
            if (!(part->partFlags & bit)) continue;
            changed = editPartPanel(d, e, bit);
            break;
        }
    }
    if (changed) updatePartChart(d, part->chartKey);
    return 1;
}

// With flag 1 the chart's commands for the part; with flag 0 the group's
// entry.
int addChartPartMenuEntries(GraphDocument* d, GraphElement* e, ContextMenuSpec* menu, int16_t flag) {
    if (flag == 1) {
        addPartMenuEntries(d, e, menu);
        return 1;
    }
    return kGroupClass.addMenuEntries ? kGroupClass.addMenuEntries(d, e, menu, flag) : 0;
}

// File data: chart key, part flags, part id, part kind, own group number
// and the name. A data length that does not fit the name length is read
// as an unnamed part; a name longer than an element name may be fails the
// element.
int readChartPart(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    int32_t key = 0;
    int32_t flags = 0;
    int16_t id = 0;
    int16_t kind = 0;
    int16_t number = 0;
    if (!readInt32(s->stream, &key) || !readInt32(s->stream, &flags) || !readInt16(s->stream, &id) ||
        !readInt16(s->stream, &kind) || !readInt16(s->stream, &number)) {
        s->readStatus = -2;
        return 0;
    }
    if (!matchDataLength(s, &h, kFileDataSize)) return 0;
    if (h.nameLength < 0 || h.nameLength > kMaxNameLength) return 0;
    // A part that claims to be its own member is damaged.
    if (number > 0 && h.groupNumber == -number) return 0;
    std::string name(static_cast<size_t>(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    const int16_t link = number > 0 ? static_cast<int16_t>(-number) : int16_t(-32000);
    GraphElement* e = nullptr;
    if (s->readerFlags & graphread::withCharts) {
        const ChartPartParams params{
            -static_cast<int32_t>(static_cast<uint32_t>(key) >> 1), flags, id, kind, link, name.c_str()};
        e = createChartPart(s->document, &params);
    } else {
        const GroupParams params{link, name.c_str()};
        e = kGroupClass.create(s->document, &params);
    }
    return adoptReadElement(s, &h, e);
}

// The key written is the one the chart record of this stream carries (0
// for a chart that is not written with it).
int32_t fileKeyOf(const GraphStream* s, int32_t chartKey) {
    for (int32_t i = 0; i < s->charts.count; ++i) {
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&s->charts, i));
        if (chart && getPartChartIdentity(chart) == chartKey) return chartKeyOf(s, chart);
    }
    return 0;
}

int writeChartPart(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    ChartPartElement* part = partOf(e);
    const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
    h->nameLength = length;
    h->dataLength = kFileDataSize + length;
    return writeElementHeader(s, h) && writeInt32(s->stream, fileKeyOf(s, part->chartKey)) &&
           writeInt32(s->stream, part->partFlags) && writeInt16(s->stream, part->partId) &&
           writeInt16(s->stream, part->partKind) && writeInt16(s->stream, part->group.ownGroupNumber) &&
           (length == 0 || writeBytes(s->stream, partNameOf(part), length));
}

} // namespace

ChartPartElement* asChartPart(GraphElement* element) {
    return element && element->type == elementtype::chartPart ? reinterpret_cast<ChartPartElement*>(element) : nullptr;
}

const ChartPartElement* asChartPart(const GraphElement* element) {
    return asChartPart(const_cast<GraphElement*>(element));
}

const char* chartPartName(const ChartPartElement* part) { return reinterpret_cast<const char*>(part) + kPartHeadSize; }

// Creation tools, drag outlines, skewing, polylines, edge hits, snap points
// and fonts are not a chart part's: those slots stay empty (the class does
// not support them).
const ElementClass kChartPartClass{
    .create = createChartPart,
    .destroy = destroyChartPart,
    .handleMessage = chartPartMessage,
    .getProperty = getChartPartProperty,
    .setProperty = setChartPartProperty,
    .computeBounds = computeChartPartBounds,
    .draw = drawChartPart,
    .copyOwnedData = copyChartPartData,
    .move = moveChartPart,
    .transform = transformChartPart,
    .rotate = rotateChartPart,
    .mirror = mirrorChartPart,
    .addMenuEntries = addChartPartMenuEntries,
    .editProperties = editChartPart,
    .readElement = readChartPart,
    .writeElement = writeChartPart,
    .nameId = ids::grapheditor::chartPart,
};
