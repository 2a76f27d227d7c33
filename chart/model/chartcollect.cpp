// Collecting the charts of a document through the registry of its group
// elements: each walk visits the registered chart parts once and finds their
// charts through a sorted index of the document's chart keys, so that a page
// of many parts and charts is walked in n log n.
#include "chart/model/chartcollect.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartalert.h"
#include "chart/model/chartcurve.h"
#include "framework/base/dynarray.h"
#include "graph/editor/selection.h"
#include "graph/model/element.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"

namespace {

// The axis walk in getChartAxisBounds compares partKind with this; the container tests further
// down use partId, which is a separate field.
constexpr int16_t kAxisPartKind = 4;
constexpr uint32_t kTemplateFlag = 0x10; // template curve: options
constexpr uint32_t kFlaggedCurve = 0x10; // curves 1 to 32: options

// The live chart part registered under the group number, or null.
ChartPartElement* registeredChartPart(RecordList* list, int16_t number) {
    auto* e = static_cast<GraphElement*>(getGroupElement(list, number));
    // An empty slot and a deleted record both count as no part, so a visitor is never handed an
    // element that is marked deleted.
    if (!e || isRecordDeleted(e)) return nullptr;
    return asChartPart(e);
}

// Calls visit(part, number) for every live registered chart part, in group
// number order.
template <typename Visit>
void forEachChartPart(GraphDocument* d, Visit visit) {
    if (!d || !d->elements) return;
    RecordList* list = d->elements;
    // The counter is an int16_t, so stepping past 32767 wraps to a negative number. The test
    // number > 0 ends the walk there, which keeps it finite even when groupSlots is 32767.
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number)
        if (ChartPartElement* part = registeredChartPart(list, number)) visit(part, number);
}

// Appends, in chart-list order, each chart that has a part meeting the test.
template <typename Test>
int16_t collectWhere(GraphDocument* d, DynArray* charts, Test test) {
    // Without a document there is nothing to append, which counts as success; 0 is kept for a
    // failed append.
    if (!d) return 1;
    // The positions of the charts in the list, by key.
    std::vector<std::pair<int32_t, int32_t>> byKey;
    for (int32_t i = 0; i < d->charts.count; ++i) {
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, i));
        // Charts with a key below 1 stay out of the index, so no part can match them, not even a
        // part whose own key is 0.
        if (chart && chart->headerValue > 0) byKey.emplace_back(chart->headerValue, i);
    }
    // Pairs sort by key and then by position, so if two charts shared a key, the one earlier in
    // the list would be found.
    std::sort(byKey.begin(), byKey.end());
    std::vector<bool> taken(static_cast<std::size_t>(d->charts.count), false);
    bool any = false;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) {
        if (!test(*part)) return;
        // Positions start at 0, so the pair (key, -1) sorts before every entry of that key. With
        // key 5 at position 0 and key 3 at position 2 the index is (3,2), (5,0); a part with key 5
        // lands on (5,0), and one with key 4 lands there too but is turned away by the next test.
        auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(part->chartKey, int32_t(-1)));
        if (it == byKey.end() || it->first != part->chartKey) return;
        // Marking a position instead of appending at once means that a chart with many matching
        // parts is added once, and that the result follows the chart list and not the group
        // numbers.
        taken[static_cast<std::size_t>(it->second)] = true;
        any = true;
    });
    if (!any) return 1;
    for (int32_t i = 0; i < d->charts.count; ++i) {
        if (!taken[static_cast<std::size_t>(i)]) continue;
        void* chart = getArrayPtr(&d->charts, i);
        // The array holds Chart pointers, so the address of the pointer is passed as the item.
        // After a failure the charts appended so far remain in the array, and the caller still has
        // to free it.
        if (!appendArrayItem(charts, &chart)) {
            alertChartOutOfMemory();
            return 0;
        }
    }
    return 1;
}

bool isContainerPart(int16_t partId) {
    return partId == 20000 || partId == 22000 || partId == 23000 || partId == 23100;
}

// Every registered part of the chart with the key.
template <typename Visit>
void forEachPartOf(GraphDocument* d, int32_t key, Visit visit) {
    if (key < 1) return;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t number) {
        if (part->chartKey == key) visit(part, number);
    });
}

void emptyRect(Rect* out) {
    if (out) *out = Rect{0, 0, 0, 0};
}

} // namespace

std::vector<ChartPartElement*> listChartParts(GraphDocument* d) {
    std::vector<ChartPartElement*> parts;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) { parts.push_back(part); });
    return parts;
}

ChartKeyIndex indexDocumentCharts(GraphDocument* d, bool waiting) {
    ChartKeyIndex index;
    if (!d) return index;
    for (int32_t i = 0; i < d->charts.count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, i));
        if (chart && (waiting ? chart->headerValue < 1 : chart->headerValue > 0))
            index.byKey.emplace_back(chart->headerValue, chart);
    }
    // Only the keys are compared, so the order among equal keys is unspecified. This matters for
    // the waiting index, where several charts may share a key such as 0.
    std::sort(index.byKey.begin(), index.byKey.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

Chart* findIndexedChart(const ChartKeyIndex& index, int32_t key) {
    // The binary search relies on the sort done by indexDocumentCharts; an index filled in another
    // way must be sorted by key too.
    auto it = std::lower_bound(index.byKey.begin(), index.byKey.end(), key,
                               [](const std::pair<int32_t, Chart*>& entry, int32_t k) { return entry.first < k; });
    return it != index.byKey.end() && it->first == key ? it->second : nullptr;
}

// Scans the chart list from the start for each call, which suits a single lookup. A walk over many
// parts should build the index once, as findChartAt does.
Chart* findDocumentChart(GraphDocument* d, int32_t key) {
    if (!d || key < 1) return nullptr;
    for (int32_t i = 0; i < d->charts.count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, i));
        if (chart && chart->headerValue == key) return chart;
    }
    return nullptr;
}

Chart* chartOfPartElement(GraphDocument* d, const ChartPartElement* part) {
    return part ? findDocumentChart(d, part->chartKey) : nullptr;
}

int16_t collectCharts(GraphDocument* d, DynArray* charts) {
    return collectWhere(d, charts, [](const ChartPartElement&) { return true; });
}

int16_t collectSelectedCharts(GraphDocument* d, DynArray* charts) {
    return collectWhere(d, charts, [](const ChartPartElement& part) { return isSelectedUnlocked(part.group.header); });
}

int16_t collectMarkedCharts(GraphDocument* d, DynArray* charts, int16_t skipWhole) {
    return collectWhere(d, charts, [skipWhole](const ChartPartElement& part) {
        const uint8_t flags = part.group.header.flags;
        if (!(flags & elementflag::selected) || (flags & elementflag::locked)) return false;
        // A container part alone does not bring in its chart when skipWhole is set, but the chart
        // is still collected if another of its parts is marked.
        return !(skipWhole && isContainerPart(part.partId));
    });
}

int16_t isChartPartSelected(GraphDocument* d) {
    int16_t found = 0;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) {
        if (isSelectedUnlocked(part->group.header)) found = 1;
    });
    return found;
}

int16_t areChartPartsAllSelected(GraphDocument* d, const DynArray* charts) {
    // An empty or null list has no part that could fail the test, so the answer is 1.
    if (!d || !charts || charts->count == 0) return 1;
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < charts->count; ++i)
        if (const auto* chart = static_cast<const Chart*>(getArrayPtr(charts, i))) keys.push_back(chart->headerValue);
    std::sort(keys.begin(), keys.end());
    int16_t full = 1;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) {
        // The binary search needs the sorted keys. Parts of charts outside the list are ignored,
        // and a single unselected or locked part of a listed chart settles the result at 0.
        if (part->chartKey > 0 && std::binary_search(keys.begin(), keys.end(), part->chartKey) &&
            !isSelectedUnlocked(part->group.header))
            full = 0;
    });
    return full;
}

int16_t selectChartParts(GraphDocument* d, Chart* chart, int16_t withHandles) {
    if (!d) return 1;
    if (!chart) {
        DynArray charts{};
        initArrayStep(&charts, sizeof(Chart*), 4);
        // The list is complete before any selection changes. The charts in it are not null, so the
        // call for each one takes the other branch and the recursion is one level deep.
        const int16_t ok = collectMarkedCharts(d, &charts, 0);
        for (int32_t i = 0; ok && i < charts.count; ++i)
            selectChartParts(d, static_cast<Chart*>(getArrayPtr(&charts, i)), withHandles);
        freeArray(&charts);
        return ok;
    }
    forEachPartOf(d, chart->headerValue, [&](ChartPartElement* part, int16_t) {
        GraphElement* e = &part->group.header;
        // Members of an enclosing group are left alone, as are parts that already pass the
        // selected and unlocked test.
        if (e->groupNumber != 0 || isSelectedUnlocked(*e)) return;
        if (withHandles)
            selectElement(d, e, 1);
        else
            setElementSelected(d, e, 1);
    });
    return 1;
}

int32_t countFlaggedChartCurves(GraphDocument* d) {
    DynArray charts{};
    initArrayStep(&charts, sizeof(Chart*), 4);
    if (!collectMarkedCharts(d, &charts, 0)) {
        freeArray(&charts);
        return -1;
    }
    bool whole = false;
    // This looks at every part of the document, selected or not, so one part 20000 anywhere makes
    // the result 0 whatever curves are flagged.
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) {
        if (part->partId == 20000) whole = true;
    });
    int32_t count = 0;
    for (int32_t i = 0; !whole && i < charts.count; ++i) {
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&charts, i));
        // Slot 0 is left out of the count. Two marked charts with 3 and 1 flagged curves give 4.
        for (int n = 1; n < kChartSlotCount; ++n)
            if (chart->slots[n].options & kFlaggedCurve) ++count;
    }
    freeArray(&charts);
    return whole ? 0 : count;
}

int16_t chartAcceptsDataFiles(const Chart* chart) {
    if (!chart) return 0;
    constexpr uint32_t kNever = 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x100 | 0x40000 | 0x80000 | 0x100000 | 0x200000 |
                                0x400000 | 0x800000 | 0x1000000 | 0x2000000;
    constexpr uint32_t kAlways = 0x80 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000;
    const uint32_t k = chart->kindFlags;
    // The refusing kinds are tested first and win over the others: kindFlags 0x84 holds 0x80 from
    // kAlways but also 0x04, so the answer is -1.
    if (k & kNever) return -1;
    if (k & kAlways) return 1;
    // Kind 0x8000 depends on the template curve: with option 0x10 set the answer is 0, without it
    // 1.
    if ((k & 0x8000) && !(chart->templateCurve.options & kTemplateFlag)) return 1;
    return 0;
}

Chart* findChartAt(GraphDocument* d, int32_t x, int32_t y) {
    if (!d) return nullptr;
    const ChartKeyIndex index = indexDocumentCharts(d);
    Chart* found = nullptr;
    forEachChartPart(d, [&](ChartPartElement* part, int16_t) {
        if (!isPointInRect(part->group.header.bounds, x, y)) return;
        // Each later hit replaces the earlier one, so the highest group number wins. A part whose
        // key finds no chart leaves the previous hit in place.
        if (Chart* chart = findIndexedChart(index, part->chartKey)) found = chart;
    });
    return found;
}

void getChartAxisBounds(GraphDocument* d, const Chart* chart, Rect* out) {
    // The rectangle is emptied before the other checks, so the caller gets a defined result even
    // for a null chart.
    emptyRect(out);
    if (!out || !chart) return;
    bool any = false;
    forEachPartOf(d, chart->headerValue, [&](ChartPartElement* part, int16_t) {
        if (part->partKind != kAxisPartKind) return;
        // The first axis part is copied and only later ones are united with it; otherwise the zero
        // rectangle at the origin would take part in the union.
        if (any) {
            unionRect(out, *out, part->group.header.bounds);
        } else {
            *out = part->group.header.bounds;
            any = true;
        }
    });
}
