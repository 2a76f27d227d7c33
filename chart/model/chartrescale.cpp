// Planning and applying the rescale of charts whose parts a resize meets.
#include "chart/model/chartrescale.h"

#include <unordered_set>

#include "chart/model/chart.h"
#include "chart/model/chartalert.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "graph/editor/selection.h"
#include "graph/model/elementtransform.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kPlanBaseSize = 60;
constexpr int32_t kEntrySize = 8;

// The parts whose geometry the chart keeps: the whole chart and its
// containers, curves and titles.
bool isRescaledPart(int16_t id) {
    return id == 20000 || id == 22000 || id == 23000 || id == 23100 || (id >= 10022 && id <= 19996) ||
           (id >= 20001 && id <= 20003);
}

ChartRescale* newPlan(const Rect& from, const Rect& to, int16_t mode) {
    auto* plan = static_cast<ChartRescale*>(allocMem(sizeof(ChartRescale)));
    if (!plan) return nullptr;
    plan->from = from;
    plan->to = to;
    plan->mode = mode;
    initArrayStep(&plan->entries, sizeof(RescaleEntry), 8);
    return plan;
}

// The inverse plan: from and to exchanged, the same entries.
ChartRescale* invertPlan(const ChartRescale* plan) {
    ChartRescale* inverse = newPlan(plan->to, plan->from, plan->mode);
    if (!inverse) return nullptr;
    if (!copyArray(&inverse->entries, &plan->entries)) {
        freeChartPartRescale(inverse);
        return nullptr;
    }
    inverse->undoSize = plan->undoSize;
    return inverse;
}

// A negative size becomes positive with the far edge kept in place.
Rect normalizedTarget(Rect to) {
    if (to.w < 0) {
        to.w = -to.w;
        to.x = to.x + 1 - to.w;
    }
    if (to.h < 0) {
        to.h = -to.h;
        to.y = to.y + 1 - to.h;
    }
    return to;
}

// Selects the planned parts again and records the inverse plan (or frees
// it).
int16_t completeRescale(QplWindow* window, ChartRescale* inverse, int16_t mode) {
    GraphDocument* d = chartDocumentOf(window);
    if (!d) {
        freeChartPartRescale(inverse);
        return 0;
    }
    for (int32_t i = 0; i < inverse->entries.count; ++i) {
        const auto* entry = static_cast<const RescaleEntry*>(getArrayItem(&inverse->entries, i));
        if (!entry->chart || entry->chart->headerValue < 1) continue;
        GraphElement* part = findChartPart(d, entry->chart->headerValue, entry->partId);
        if (part && part->groupNumber == 0) setElementSelected(d, part, 1);
    }
    if (d->undoEnabled && (mode == 0 || mode == 1)) {
        if (!pushUndoRecord(d, inverse, runChartRescaleStep, mode, ids::grapheditor::undoResize)) {
            freeChartPartRescale(inverse);
            abandonUndo(d, 0);
            return 0;
        }
        addUndoSize(d, inverse->undoSize);
        return 1;
    }
    freeChartPartRescale(inverse);
    return 1;
}

// The distinct charts of the entries that must be recalculated; false when
// the list could not be made (after the lack-of-memory box).
bool collectRecalculated(const ChartRescale* plan, DynArray* charts) {
    std::unordered_set<Chart*> seen;
    for (int32_t i = 0; i < plan->entries.count; ++i) {
        const auto* entry = static_cast<const RescaleEntry*>(getArrayItem(&plan->entries, i));
        if (!entry->chart || !entry->needsRecalculation) continue;
        if (!seen.insert(entry->chart).second) continue;
        if (!appendArrayItem(charts, &entry->chart)) {
            alertChartOutOfMemory();
            return false;
        }
    }
    return true;
}

} // namespace

ChartRescale* planChartPartRescale(GraphDocument* d, const Rect& from, const Rect& to, int16_t mode) {
    if (!d || (from.w == to.w && from.h == to.h)) return nullptr;
    ChartRescale* plan = newPlan(from, to, mode);
    if (!plan) {
        alertChartOutOfMemory();
        return nullptr;
    }
    const ChartKeyIndex charts = indexDocumentCharts(d);
    bool failed = false;
    for (ChartPartElement* part : listChartParts(d)) {
        GraphElement* e = &part->group.header;
        if (!isSelectedUnlocked(*e) || !isRescaledPart(part->partId)) continue;
        Chart* chart = findIndexedChart(charts, part->chartKey);
        if (!chart) continue;
        if (e->flags & elementflag::selected) {
            e->flags &= static_cast<uint8_t>(~elementflag::selected);
            if (d->selectedCount > 0) --d->selectedCount;
        } else {
            e->flags &= static_cast<uint8_t>(~elementflag::memberSelected);
        }
        markGroupMembers(d, e, 0);
        const RescaleEntry entry{chart, part->partId, 0};
        if (!appendArrayItem(&plan->entries, &entry)) {
            alertChartOutOfMemory();
            failed = true;
            break;
        }
    }
    if (failed || plan->entries.count == 0) {
        freeChartPartRescale(plan);
        return nullptr;
    }
    plan->undoSize = kPlanBaseSize + kEntrySize * plan->entries.count;
    return plan;
}

void applyChartPartRescale(QplWindow* window, ChartRescale* plan) {
    if (plan) runChartRescaleStep(window, plan, 0);
}

void freeChartPartRescale(ChartRescale* plan) {
    if (!plan) return;
    freeArray(&plan->entries);
    freeMem(plan);
}

int16_t runChartRescaleStep(QplWindow* window, void* data, int16_t mode) {
    auto* plan = static_cast<ChartRescale*>(data);
    GraphDocument* d = chartDocumentOf(window);
    if (mode == -1) {
        if (d && plan) releaseUndoSize(d, plan->undoSize);
        freeChartPartRescale(plan);
        return 1;
    }
    if (!d || !plan) return 0;
    ChartRescale* inverse = invertPlan(plan);
    if (!inverse) {
        abandonUndo(d, 0);
        return 0;
    }
    Rect to = normalizedTarget(plan->to);
    ElementTransform t{};
    makeRectTransform(&t, plan->from, &to, plan->mode);
    for (int32_t i = 0; i < plan->entries.count; ++i) {
        auto* entry = static_cast<RescaleEntry*>(getArrayItem(&plan->entries, i));
        entry->needsRecalculation = 0;
        scaleChartPart(d, entry, &t);
    }
    DynArray charts{};
    initArrayStep(&charts, sizeof(Chart*), 4);
    if (!collectRecalculated(plan, &charts)) {
        freeArray(&charts);
        freeChartPartRescale(inverse);
        abandonUndo(d, 0);
        return 0;
    }
    if (charts.count == 0) {
        freeArray(&charts);
        return completeRescale(window, inverse, mode);
    }
    // The recalculation runs at once; the parts it rebuilt are selected again
    // after it.
    updateCharts(window, nullptr, &charts, nullptr, 1);
    freeArray(&charts);
    return completeRescale(window, inverse, mode);
}
