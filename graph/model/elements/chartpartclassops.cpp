// The chart modules' table as the chart-part class calls it, with the
// defaults of a program without chart modules.
#include "graph/model/elements/chartpartclassops.h"

#include "graph/model/element.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// Global: installed once by the chart modules at start-up.
const ChartPartClassOps* installed = nullptr;

// Each wrapper reads the pointer again on every call, so installing, replacing or removing a table
// takes effect from the next call on.
const ChartPartClassOps* ops() { return installed; }

// Without a hit test of the editor: the last live chart part in list order
// whose bounds hold the point.
GraphElement* lastPartAt(GraphDocument* d, int32_t x, int32_t y) {
    if (!d || !d->elements) return nullptr;
    const int32_t n = countRecords(d->elements, 0);
    // List positions run from 1 to n. Walking down from n makes the first match the last one in
    // the list, so of two overlapping parts the later one is returned.
    for (int32_t i = n; i >= 1; --i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        // Deleted records still take up a position, so they have to be skipped here and not
        // counted as hits.
        if (!e || isRecordDeleted(e) || !asChartPart(e)) continue;
        const Rect& b = e->bounds;
        // The right and lower edges are outside: with x 10 and width 5 the columns 10 to 14 hit
        // and 15 misses. A part of zero width or height is therefore never hit.
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return e;
    }
    return nullptr;
}

} // namespace

// Only the address is stored, so the table must outlive its use here, until another table or null
// replaces it.
void setChartPartClassOps(const ChartPartClassOps* table) { installed = table; }
const ChartPartClassOps* getChartPartClassOps() { return installed; }

// The table and the slot are tested separately, here and in the wrappers below, so a table may
// fill just some of its slots and leave the rest null.
int32_t runPartCommand(GraphDocument* d, GraphElement* part, int32_t command) {
    return ops() && ops()->runPartCommand ? ops()->runPartCommand(d, part, command) : 0;
}
void addPartMenuEntries(GraphDocument* d, GraphElement* part, ContextMenuSpec* menu) {
    if (ops() && ops()->addPartMenuEntries) ops()->addPartMenuEntries(d, part, menu);
}
int16_t setPartSymbol(GraphDocument* d, GraphElement* part, const char* path) {
    return ops() && ops()->setPartSymbol ? ops()->setPartSymbol(d, part, path) : 0;
}
// Both outputs are cleared before the slot runs, so the caller reads defined values even when the
// answer is 0. Neither pointer may be null.
int16_t getPartChartKindFlags(GraphDocument* d, int32_t chartKey, uint32_t* kindFlags, int16_t* templateFlag) {
    *kindFlags = 0;
    *templateFlag = 0;
    return ops() && ops()->getChartKindFlags ? ops()->getChartKindFlags(d, chartKey, kindFlags, templateFlag) : 0;
}
int16_t addPartDataFile(GraphDocument* d, int32_t chartKey, const char* path, int16_t quadrant) {
    return ops() && ops()->addDataFile ? ops()->addDataFile(d, chartKey, path, quadrant) : 0;
}
int16_t takePartText(GraphDocument* d, GraphElement* part, const void* textAndFormat) {
    return ops() && ops()->takePartText ? ops()->takePartText(d, part, textAndFormat) : 0;
}
// Defaults to 1, not 0: constrainResize hands this answer on for container parts, so without the
// slot their scaling is not refused.
int16_t canTransformPart(int16_t partId, double scaleX, double scaleY) {
    return ops() && ops()->canTransformPart ? ops()->canTransformPart(partId, scaleX, scaleY) : 1;
}
int16_t getPartFlag(GraphDocument* d, GraphElement* part) {
    return ops() && ops()->getPartFlag ? ops()->getPartFlag(d, part) : 0;
}
int16_t editPartLinks(GraphDocument* d, int32_t chartKey) {
    return ops() && ops()->editLinks ? ops()->editLinks(d, chartKey) : 0;
}
int16_t editPartLettering(GraphDocument* d, int32_t chartKey) {
    return ops() && ops()->editLettering ? ops()->editLettering(d, chartKey) : 0;
}
int16_t editPartPanel(GraphDocument* d, GraphElement* part, int32_t kindBit) {
    return ops() && ops()->editPart ? ops()->editPart(d, part, kindBit) : 0;
}
void* copyPartAxisStyle(int32_t chartKey, int16_t partId) {
    return ops() && ops()->copyAxisStyle ? ops()->copyAxisStyle(chartKey, partId) : nullptr;
}
// A null copy is ignored here and never reaches the slot.
void destroyPartAxisCopy(void* axisCopy) {
    if (axisCopy && ops() && ops()->destroyAxisCopy) ops()->destroyAxisCopy(axisCopy);
}
int16_t applyPartStyle(GraphDocument* d, GraphElement* part, const AttributeSet* set, int32_t kind) {
    return ops() && ops()->applyPartStyle ? ops()->applyPartStyle(d, part, set, kind) : 0;
}
// moveChartPart calls this after the group itself has moved, so dx and dy describe a shift already
// made to the elements.
void reportPartMove(GraphDocument* d, int32_t chartKey, int16_t partId, int32_t dx, int32_t dy) {
    if (ops() && ops()->moveChartPart) ops()->moveChartPart(d, chartKey, partId, dx, dy);
}
// Recalculating may replace the chart's parts, so an element pointer held by the caller must not
// be used afterwards. Take the chart key from the part before calling.
void updatePartChart(GraphDocument* d, int32_t chartKey) {
    if (ops() && ops()->updateChart) ops()->updateChart(d, chartKey);
}
// Callers take 0 as out of memory and show a message, so the empty slot has to answer 1.
int16_t postPartChartUpdate(GraphDocument* d, int32_t chartKey) {
    return ops() && ops()->postChartUpdate ? ops()->postChartUpdate(d, chartKey) : 1;
}
void growPartTitleFrame(GraphDocument* d, int32_t chartKey, int16_t partId, const int32_t* delta) {
    if (ops() && ops()->growTitleFrame) ops()->growTitleFrame(d, chartKey, partId, delta);
}
void setChartElementParts(GraphDocument* d, int32_t chartKey, int16_t bits, int16_t on) {
    if (ops() && ops()->setElementParts) ops()->setElementParts(d, chartKey, bits, on);
}
void freePartChart(GraphDocument* d, int32_t chartKey) {
    if (ops() && ops()->freeChart) ops()->freeChart(d, chartKey);
}
Chart* findPartChart(GraphDocument* d, int32_t chartKey) {
    return ops() && ops()->findChart ? ops()->findChart(d, chartKey) : nullptr;
}
// A null chart gives 0 without calling the slot, the same answer as an empty slot.
int32_t getPartChartIdentity(const Chart* chart) {
    return chart && ops() && ops()->getChartIdentity ? ops()->getChartIdentity(chart) : 0;
}
// The page walk replaces a missing slot only; a null answer from the slot is final. The slot may
// return an element of another type, so callers still have to check for a chart part.
GraphElement* hitPartTopLevel(GraphDocument* d, int32_t x, int32_t y) {
    return ops() && ops()->hitTopLevel ? ops()->hitTopLevel(d, x, y) : lastPartAt(d, x, y);
}
int16_t showPartMenu(GraphDocument* d, GraphElement* member, const int32_t* pointer) {
    return ops() && ops()->showPartMenu ? ops()->showPartMenu(d, member, pointer) : 0;
}
