// Snapshots of a chart's curve set and axis set, the undo callbacks of the
// chart dialogs.
#include "chart/model/chartcopy.h"

#include <utility>

#include "chart/model/copycount.h"
#include "framework/base/memory.h"

namespace {

// The count is the index of the last slot in use, not a number of slots: slots 0 to count are
// copied, so it must stay below kChartSlotCount.
bool validCount(int32_t count) { return count >= 0 && count < kChartSlotCount; }

} // namespace

// Copies the template and slots 0 to curveCount; slots above that are left unset and must not be
// read. Returns null on an invalid count or lack of memory, with nothing left allocated.
CurveSet* copyCurveSet(CurveSet* set, const Chart* chart, int32_t* counter, int allocate) {
    const int32_t count = chart->curveCount;
    if (!validCount(count)) return nullptr;
    if (allocate) {
        set = static_cast<CurveSet*>(allocMem(sizeof(CurveSet)));
        if (!set) return nullptr;
        countBytes(counter, sizeof(CurveSet));
    }
    set->curveCount = -1; // nothing copied yet, for freeCurveSet
    if (!copyCurve(&set->templateCurve, &chart->templateCurve, counter, 0)) {
        // copyCurve has already released the template's parts and no slot is filled yet, so only
        // the record remains.
        if (allocate) freeMem(set);
        return nullptr;
    }
    for (int32_t n = 0; n <= count; ++n) {
        if (!copyCurve(&set->slots[n], &chart->slots[n], counter, 0)) {
            // The failing slot has cleaned up after itself. A failure at slot 3 sets the count to
            // 2, and freeCurveSet then releases the template and slots 0 to 2.
            set->curveCount = n - 1;
            freeCurveSet(set, allocate);
            return nullptr;
        }
    }
    set->curveCount = count;
    return set;
}

// Relies on curveCount to tell which slots hold curves, so the count must be set before this is
// called.
void freeCurveSet(CurveSet* set, int freeRecord) {
    if (!set) return;
    freeCurveParts(&set->templateCurve, 0);
    for (int32_t n = 0; n <= set->curveCount && n < kChartSlotCount; ++n) freeCurveParts(&set->slots[n], 0);
    if (freeRecord) freeMem(set);
}

// The set keeps its own blocks, because assignCurve duplicates them; it can be applied again and
// must still be released by its owner.
int assignCurveSet(Chart* chart, const CurveSet* set) {
    // A snapshot fits only a chart with the same curve count; otherwise nothing is changed.
    if (set->curveCount != chart->curveCount || !validCount(set->curveCount)) return 0;
    if (!assignCurve(&chart->templateCurve, &set->templateCurve)) return 0;
    for (int32_t n = 0; n <= set->curveCount; ++n) {
        if (!assignCurve(&chart->slots[n], &set->slots[n])) return 0;
    }
    return 1;
}

AxisSet* copyAxisSet(AxisSet* set, const ChartAxis* axes, int32_t* counter, int allocate) {
    if (allocate) {
        set = static_cast<AxisSet*>(allocMem(sizeof(AxisSet)));
        if (!set) return nullptr;
        countBytes(counter, sizeof(AxisSet));
    }
    for (int i = 0; i < kChartAxisCount; ++i) {
        if (!copyAxis(&set->axes[i], &axes[i], counter, 0)) {
            // Only the axes before the failing one are released here.
            for (int k = 0; k < i; ++k) freeAxisParts(&set->axes[k], 0);
            if (allocate) freeMem(set);
            return nullptr;
        }
    }
    return set;
}

void freeAxisSet(AxisSet* set, int freeRecord) {
    if (!set) return;
    for (ChartAxis& axis : set->axes) freeAxisParts(&axis, 0);
    if (freeRecord) freeMem(set);
}

int assignAxisSet(ChartAxis* axes, const AxisSet* set) {
    // All copies are made before any axis changes: a copy that fails leaves
    // the 21 axes as they were, never a mixture of old and new axes.
    AxisSet* copy = copyAxisSet(nullptr, set->axes, nullptr, 1);
    if (!copy) return 0;
    // The swap hands the new axes to the chart and leaves the old ones in `copy`, so the release
    // below frees the old axes together with the record.
    for (int i = 0; i < kChartAxisCount; ++i) std::swap(axes[i], copy->axes[i]);
    freeAxisSet(copy, 1);
    return 1;
}
