// Planning and applying the rescale of charts whose parts a resize meets.
#include "chart/model/chartrescale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartalert.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartpartids.h"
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
    inverse->undoing = plan->undoing ? 0 : 1;
    return inverse;
}

RescaleEntry* entryAt(ChartRescale* plan, int32_t i) {
    return static_cast<RescaleEntry*>(getArrayItem(&plan->entries, i));
}

// The box a rectangle of the page takes under the transform.
Rect mappedBox(const Rect& r, const ElementTransform& t) {
    int32_t x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    if (t.flags & transformflag::shift) {
        x0 += t.dx;
        x1 += t.dx;
        y0 += t.dy;
        y1 += t.dy;
    }
    if (t.flags & transformflag::scale) {
        scalePoint(t, &x0, &y0);
        scalePoint(t, &x1, &y1);
    }
    return Rect{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

bool lies(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && int64_t{inner.x} + inner.w <= int64_t{outer.x} + outer.w &&
           int64_t{inner.y} + inner.h <= int64_t{outer.y} + outer.h;
}

// A whole chart's fit: its origin moved by (dx, dy), its axes times `scale`.
void shiftAndScaleChart(Chart* chart, double scale, int32_t dx, int32_t dy) {
    for (ChartAxis& axis : chart->axes)
        if (axis.length > 0) axis.length *= scale;
    chart->originX += dx;
    chart->originY += dy;
}

// The frames of the plan's whole charts: the box each drew before, its
// legend included, as the transform maps it; an empty box where a chart is
// not fitted now (its fit is known from an earlier run, or the chart was
// never computed).
std::vector<Rect> framesOfWholeCharts(QplWindow* window, ChartRescale* plan, const ElementTransform& t) {
    std::vector<Rect> frames(static_cast<size_t>(plan->entries.count), Rect{});
    if (plan->undoing) return frames;
    for (int32_t i = 0; i < plan->entries.count; ++i) {
        const RescaleEntry* entry = entryAt(plan, i);
        if (entry->partId != partid::wholeChart || !entry->chart || entry->fitScale > 0) continue;
        if (!entry->chart->placeOffsets || !entry->chart->places) continue;
        Rect drawn{};
        if (measureDrawnChart(window, entry->chart, &drawn)) frames[static_cast<size_t>(i)] = mappedBox(drawn, t);
    }
    return frames;
}

// Keeps each resized whole chart whose legend now stands past its frame
// (the legend keeps its size while the axes follow the resize) inside the
// frame, and notes the fit in the plan's entry and in the inverse's.
void fitWholeCharts(QplWindow* window, ChartRescale* plan, ChartRescale* inverse, const std::vector<Rect>& frames) {
    GraphDocument* d = chartDocumentOf(window);
    for (int32_t i = 0; i < plan->entries.count; ++i) {
        const Rect& frame = frames[static_cast<size_t>(i)];
        RescaleEntry* entry = entryAt(plan, i);
        Chart* chart = entry->chart;
        if (frame.w <= 0 || frame.h <= 0 || !d) continue;
        const GraphElement* legend = findChartPartElement(d, chart, partid::legendBox);
        if (!legend || legend->bounds.w <= 0 || lies(legend->bounds, frame)) continue;
        const ChartAxis* axis = nullptr;
        for (const ChartAxis& a : chart->axes)
            if (!axis && a.length > 0) axis = &a;
        if (!axis) continue;
        const double length = axis->length;
        const int32_t originX = chart->originX, originY = chart->originY;
        keepChartInFrame(window, chart, frame);
        const double scale = axis->length / length;
        if (!(scale > 0) || !std::isfinite(scale)) continue;
        for (RescaleEntry* noted : {entry, entryAt(inverse, i)}) {
            noted->fitScale = scale;
            noted->fitDx = chart->originX - originX;
            noted->fitDy = chart->originY - originY;
        }
    }
}

// Takes the fits of the plan's charts back (an undo, before it scales) or
// gives them again (a redo, after it scaled).
void replayFits(ChartRescale* plan, bool back) {
    for (int32_t i = 0; i < plan->entries.count; ++i) {
        RescaleEntry* entry = entryAt(plan, i);
        if (!(entry->fitScale > 0) || !entry->chart) continue;
        if (back)
            shiftAndScaleChart(entry->chart, 1 / entry->fitScale, -entry->fitDx, -entry->fitDy);
        else
            shiftAndScaleChart(entry->chart, entry->fitScale, entry->fitDx, entry->fitDy);
        entry->needsRecalculation = 1;
    }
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
    const std::vector<Rect> frames = framesOfWholeCharts(window, plan, t);
    for (int32_t i = 0; i < plan->entries.count; ++i) entryAt(plan, i)->needsRecalculation = 0;
    // The undo takes the fits back first; a redo gives them again after the
    // scaling.
    if (plan->undoing) replayFits(plan, true);
    for (int32_t i = 0; i < plan->entries.count; ++i) scaleChartPart(d, entryAt(plan, i), &t);
    if (!plan->undoing) replayFits(plan, false);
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
    fitWholeCharts(window, plan, inverse, frames);
    return completeRescale(window, inverse, mode);
}
