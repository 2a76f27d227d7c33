// Merging axis item lists into the output list.
#include "chart/layout/axisitems.h"

#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/recordlist.h"

int16_t mergeAxisItems(Chart* chart, RecordList* list, int16_t idA, int16_t idB) {
    if (!list) return 1;
    const int32_t n = list->count;
    // A line names its owner by index in the list it was emitted into: the
    // index it has after the move (0 when the owner stayed behind).
    std::vector<int32_t> movedTo(static_cast<size_t>(n) + 1, 0);
    std::vector<ChartPrimitive*> movedLines;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p) continue;
        if ((idA != 0 || idB != 0) && (p->elementId == idA || p->elementId == idB)) continue;
        void* moved = chart->primitives ? transferRecord(list, chart->primitives, i, -1, 1) : nullptr;
        if (!moved) {
            chart->stateFlags |= chartstate::error;
            continue;
        }
        movedTo[i] = countRecords(chart->primitives, 0);
        auto* q = static_cast<ChartPrimitive*>(moved);
        if (primitiveKind(q) == primkind::line && q->ownerIndex > 0) movedLines.push_back(q);
    }
    for (ChartPrimitive* q : movedLines) q->ownerIndex = q->ownerIndex <= n ? movedTo[q->ownerIndex] : 0;
    // What stayed behind is released here, with the elements it owns.
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (p && primitiveKind(p) == primkind::object && p->object) {
            destroyElement(nullptr, p->object);
            p->object = nullptr;
        }
    }
    freeRecordList(list);
    return 1;
}
