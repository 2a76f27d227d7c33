// Finding and removing the chart parts of one chart.
#include "graph/model/elements/chartpartlookup.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "graph/model/element.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// The registered, live chart part under the group number when it belongs to
// the chart; else null.
ChartPartElement* registeredPart(RecordList* list, int16_t number, int32_t chartKey) {
    // A slot can be empty and its record can be marked deleted, so both cases are ruled out before
    // the record is read as a chart part.
    auto* e = static_cast<GraphElement*>(getGroupElement(list, number));
    if (!e || isRecordDeleted(e)) return nullptr;
    ChartPartElement* part = asChartPart(e);
    return part && part->chartKey == chartKey ? part : nullptr;
}

// Tests for 0 and below come first: a negative number, such as an unsettled link, would turn into
// a huge index in the cast.
bool isNumberOf(const std::vector<bool>& numbers, int16_t number) {
    return number > 0 && static_cast<std::size_t>(number) < numbers.size() && numbers[static_cast<std::size_t>(number)];
}

} // namespace

// A key of 0 finds nothing, while a negative key is searched for like a positive one, since parts
// waiting for their chart carry such keys.
GraphElement* findChartPart(GraphDocument* d, int32_t chartKey, int16_t partId) {
    if (!d || !d->elements || chartKey == 0) return nullptr;
    RecordList* list = d->elements;
    // The test number > 0 ends the loop when the 16-bit counter wraps: with 32767 slots the step
    // after 32767 gives -32768, which would still pass the upper limit.
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number) {
        ChartPartElement* part = registeredPart(list, number, chartKey);
        if (part && part->partId == partId) return &part->group.header;
    }
    return nullptr;
}

int16_t chartOuterGroupNumber(GraphDocument* d, int32_t chartKey) {
    if (!d || !d->elements || chartKey == 0) return 0;
    RecordList* list = d->elements;
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number) {
        ChartPartElement* part = registeredPart(list, number, chartKey);
        if (!part) continue;
        const int16_t outer = part->group.header.groupNumber;
        if (outer <= 0) continue;
        auto* holder = static_cast<GraphElement*>(getGroupElement(list, outer));
        // A part held by another chart part does not count as grouped by the user, so the search
        // goes on with the next part.
        if (holder && !isRecordDeleted(holder) && !asChartPart(holder)) return outer;
    }
    return 0;
}

void unionChartPartBounds(GraphDocument* d, int32_t chartKey, Rect* out) {
    if (!out) return;
    *out = Rect{0, 0, 0, 0};
    if (!d || !d->elements || chartKey == 0) return;
    RecordList* list = d->elements;
    bool any = false;
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number) {
        ChartPartElement* part = registeredPart(list, number, chartKey);
        if (!part) continue;
        const Rect& b = part->group.header.bounds;
        // The first part's bounds are copied, so the zero rectangle set at the start takes no part
        // in the union and cannot pull it towards the origin.
        if (any) {
            unionRect(out, *out, b);
        } else {
            *out = b;
            any = true;
        }
    }
}

int32_t removeChartParts(GraphDocument* d, int32_t chartKey) {
    if (!d || !d->elements || chartKey == 0) return 0;
    RecordList* list = d->elements;
    // The own numbers of the chart's parts, looked up per element in one pass.
    std::vector<bool> ofChart(static_cast<std::size_t>(list->groupSlots) + 1, false);
    bool any = false;
    // The numbers are noted before anything is removed, because removeElement takes a part out of
    // the registry and its members could then no longer be matched through it.
    for (int16_t number = 1; number > 0 && number <= list->groupSlots; ++number) {
        if (registeredPart(list, number, chartKey)) {
            ofChart[static_cast<std::size_t>(number)] = true;
            any = true;
        }
    }
    if (!any) return 0;
    int32_t lowest = 0;
    const int32_t n = countRecords(list, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (!e || isRecordDeleted(e)) continue;
        const int16_t g = e->groupNumber;
        const ChartPartElement* part = asChartPart(e);
        // A part usually lies in no marked group itself, so it is recognised by its own number
        // instead.
        const bool ownPart = part && part->chartKey == chartKey && isNumberOf(ofChart, part->group.ownGroupNumber);
        if (!isNumberOf(ofChart, g) && !ownPart) continue;
        if (lowest == 0) lowest = i;
        removeElement(d, e);
    }
    // Compaction waits for the end of the loop, which runs over positions counted beforehand.
    compactRecordList(list);
    d->modified = 1;
    return lowest;
}

void makePlainGroup(GraphElement* e) {
    ChartPartElement* part = asChartPart(e);
    if (!part) return;
    const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
    char* to = reinterpret_cast<char*>(e) + sizeof(GroupElement);
    // The name moves from byte 44 down to byte 32, so a name longer than 12 characters overlaps
    // its old place and needs memmove. It overwrites the chart key and the part fields, which is
    // why the type changes in the same call.
    std::memmove(to, chartPartName(part), static_cast<std::size_t>(length));
    to[length] = 0;
    e->type = elementtype::group;
}
