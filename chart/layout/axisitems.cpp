// Merging axis item lists into the output list.
#include "chart/layout/axisitems.h"

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/recordlist.h"

int16_t mergeAxisItems(Chart* chart, RecordList* list, int16_t idA, int16_t idB) {
    if (!list) return 1;
    const int32_t n = list->count;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p) continue;
        if ((idA != 0 || idB != 0) && (p->elementId == idA || p->elementId == idB)) continue;
        if (!chart->primitives || !transferRecord(list, chart->primitives, i, -1, 1))
            chart->stateFlags |= chartstate::error;
    }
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
