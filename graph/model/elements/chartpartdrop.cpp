// The chart parts under dragged and dropped files, and the title frames.
#include "graph/model/elements/chartpartdrop.h"

#include "graph/model/element.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"

namespace {

// Kinds whose data come from one fixed source, and the kinds that take
// further tables (0x8000 only while the template curve's flag 0x10 is clear).
constexpr uint32_t kRefusingKinds = 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x100 | 0x40000 | 0x80000 | 0x100000 | 0x200000 |
                                    0x400000 | 0x800000 | 0x1000000 | 0x2000000;
// These masks are tested after the refusing one, so a bit here counts only when no refusing bit is
// set.
constexpr uint32_t kTakingKinds = 0x80 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000;
constexpr uint32_t kTakingUnlessTemplateFlag = 0x8000;
constexpr int16_t kAxisPart = 4;

} // namespace

GraphElement* chartPartAt(GraphDocument* d, int32_t x, int32_t y, int16_t anyPart) {
    GraphElement* e = hitPartTopLevel(d, x, y);
    const ChartPartElement* part = asChartPart(e);
    // The hit may be null or an element of another type; asChartPart gives null for both, so the
    // deleted test only sees a real record.
    if (!part || isRecordDeleted(e)) return nullptr;
    return anyPart || (part->partFlags & 0x20) ? e : nullptr;
}

// The order decides for mixed flags: 0x84 holds 0x80 and 0x04 and gives -1, because refusal is
// tested first. 0x8000 alone gives 1 with the template flag clear and 0 with it set.
int16_t acceptsDataFilesByKind(uint32_t kindFlags, int16_t templateFlag) {
    if (kindFlags & kRefusingKinds) return -1;
    if (kindFlags & kTakingKinds) return 1;
    if ((kindFlags & kTakingUnlessTemplateFlag) && !templateFlag) return 1;
    return 0;
}

// The callers tell the two refusals apart: on 0 dropTableFile leaves the drop unhandled, on -1 it
// reports it handled but adds no file.
int16_t chartAcceptsDataFiles(GraphDocument* d, int32_t chartKey) {
    uint32_t kindFlags = 0;
    int16_t templateFlag = 0;
    if (!getPartChartKindFlags(d, chartKey, &kindFlags, &templateFlag)) return 0;
    return acceptsDataFilesByKind(kindFlags, templateFlag);
}

void getChartAxisBounds(GraphDocument* d, int32_t chartKey, Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (!d || !d->elements) return;
    RecordList* list = d->elements;
    // The test for number above 0 ends the loop if the 16-bit counter wraps to negative after
    // 32767, which the comparison with groupSlots alone would not catch.
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number) {
        auto* e = static_cast<GraphElement*>(getGroupElement(list, number));
        const ChartPartElement* part = asChartPart(e);
        // A slot may be empty, which asChartPart turns into null. Comparing keys keeps out the
        // axes of other charts on the same page.
        if (!part || isRecordDeleted(e) || part->chartKey != chartKey || part->partKind != kAxisPart) continue;
        extendRect(out, e->bounds);
    }
}

// A point exactly on a centre line counts as right of it or below it. For axes at 0, 0 sized 101
// by 50 the centre is 50, 25: a drop at 50, 10 gives 4 and one at 50, 25 gives 2. An empty
// rectangle at 0, 0 gives 2 for any point without negative coordinates.
int16_t dropQuadrant(const Rect& axes, int32_t x, int32_t y) {
    const int32_t cx = axes.x + axes.w / 2;
    const int32_t cy = axes.y + axes.h / 2;
    if (x < cx && y < cy) return 3;
    if (x < cx) return 1;
    if (y < cy) return 4;
    return 2;
}

void adjustChartTitleFrame(GraphDocument* d, GraphElement* e, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    if (!d || !d->elements || !e || e->groupNumber <= 0) return;
    // Only the group directly holding the text is looked at; a text in a plain group nested inside
    // a title part changes nothing.
    auto* holder = static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber));
    const ChartPartElement* part = asChartPart(holder);
    if (!part || isRecordDeleted(holder)) return;
    if (part->partId < chartpartid::firstTitle || part->partId > chartpartid::firstTitle + 2) return;
    // The slot reads the four changes in the order x, y, width, height.
    const int32_t delta[4] = {dx, dy, dw, dh};
    growPartTitleFrame(d, part->chartKey, part->partId, delta);
}
