// The emit state of a chart computation and the lifetime of its output list.
#include "chart/layout/emitstate.h"

#include "chart/layout/layoutwork.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/recordlist.h"

// The result is null outside a computation, so callers have to test it.
ChartLayoutWork* getLayoutWork(const Chart* chart) { return static_cast<ChartLayoutWork*>(chart->workPointer); }

namespace {

// Releases the list and the elements its object references still own.
void freeOutputList(RecordList* list) {
    if (!list) return;
    // Records are numbered from 1 to n. The elements have to go first, because the only pointers
    // to them used here lie in the records that freeRecordList releases.
    const int32_t n = countRecords(list, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (p && primitiveKind(p) == primkind::object && p->object) {
            destroyElement(nullptr, p->object);
            p->object = nullptr;
        }
    }
    freeRecordList(list);
}

} // namespace

// Drops the output of an earlier computation before allocating anew. The registry starts with no
// array and grows at the first registerElement; the point buffer keeps its memory and loses only
// its count, so its capacity is reused.
int beginChartOutput(Chart* chart) {
    freeMem(chart->registry);
    chart->registry = nullptr;
    chart->registryCapacity = 0;
    chart->registryCount = 0;
    chart->currentElementId = 0;
    chart->pointCount = 0;
    chart->currentAttributes = nullptr;
    chart->currentAttributeData = nullptr;
    chart->level = 0;
    chart->drawFlags = 0;
    chart->lineSegmentValue = 0;
    freeOutputList(chart->primitives);
    chart->primitives = nullptr;
    freeLegendEntries(chart);
    freeMem(chart->workPointer);
    chart->workPointer = nullptr;
    auto* work = static_cast<ChartLayoutWork*>(allocMem(sizeof(ChartLayoutWork)));
    RecordList* list = work ? newRecordList() : nullptr;
    // The list is requested only when the work record exists, so this one test covers both
    // failures. The chart's pointers are still null here and are set below only when both parts
    // are there.
    if (!list) {
        freeMem(work);
        return 0;
    }
    chart->primitives = list;
    chart->workPointer = work;
    return 1;
}

// Unlike beginChartOutput, this also gives back the point buffer, so its capacity must return to 0
// for pushPoint to allocate again.
void endChartOutput(Chart* chart) {
    freeOutputList(chart->primitives);
    chart->primitives = nullptr;
    freeMem(chart->registry);
    chart->registry = nullptr;
    chart->registryCapacity = 0;
    chart->registryCount = 0;
    freeMem(chart->points);
    chart->points = nullptr;
    chart->pointCount = 0;
    chart->pointCapacity = 0;
    freeLegendEntries(chart);
    freeMem(chart->workPointer);
    chart->workPointer = nullptr;
}

// Only the pointers are kept, so both records must stay alive and in place while primitives are
// being emitted.
void setAttributes(Chart* chart, const LineStyleEntry* line, const FillStyleEntry* fill) {
    chart->currentAttributes = line;
    chart->currentAttributeData = fill;
}

void setAttributeRecord(Chart* chart, const LineStyleEntry* line) {
    chart->currentAttributes = line;
    chart->currentAttributeData = nullptr;
}

void setOverrideColour(Chart* chart, ColourRecord colour) {
    chart->overrideColour[0] = colour.red;
    chart->overrideColour[1] = colour.green;
    chart->overrideColour[2] = colour.blue;
    chart->overrideColour[3] = colour.black;
}

// Markers do not follow this level; storeMarker puts them at level 0.
void setPrimitiveLevel(Chart* chart, int16_t level) { chart->level = level; }

// outline and outlineMode2 replace each other: flags 0x0A (outlineMode2 and filled) with command
// 0x01 lose 0x02 and end as 0x09. Clearing runs before the final OR, so one command can clear a
// group and set a bit of it anew. The clearing bits themselves remain in the stored value.
void setDrawFlags(Chart* chart, uint16_t command) {
    using namespace drawflag;
    uint16_t flags = chart->drawFlags;
    if (command & clearOutline) flags &= ~(outline | outlineMode2);
    if (command & outline) flags &= ~outlineMode2;
    if (command & outlineMode2) flags &= ~outline;
    if (command & clearCull) flags &= ~cullBackFaces;
    if (command & clearFilled) flags &= ~filled;
    if (command & clearSolid) flags &= ~(solidForeground | solidBackground);
    if (command & clearOverride) flags &= ~overrideColour;
    if (command & clearSwap) flags &= ~swapPicture;
    if (command & clearLineOption) flags &= ~lineOption;
    chart->drawFlags = static_cast<uint16_t>(flags | command);
}

void setMarkerSymbol(Chart* chart, int16_t symbol) {
    // storeMarker reads the symbol when it stores a marker, so it must be set before the marker is
    // emitted.
    if (ChartLayoutWork* work = getLayoutWork(chart)) work->markerSymbol = symbol;
}

void setLineSegmentValue(Chart* chart, int32_t ownerIndex) {
    // emitLine copies this into the ownerIndex of each line it stores, until it is changed.
    chart->lineSegmentValue = ownerIndex < 0 ? 0 : ownerIndex;
}
