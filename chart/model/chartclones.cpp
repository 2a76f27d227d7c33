// Whole copies of charts for duplicates, pastes and the internal clipboard,
// and the release of charts that left their document.
#include "chart/model/chartclones.h"

#include <algorithm>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartalert.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// A copy of the symbol with copies of its elements; null when memory ran out.
UserSymbol* copySymbol(const UserSymbol* source, GraphDocument* d) {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    if (!symbol) return nullptr;
    *symbol = *source;
    symbol->elements = newRecordList();
    if (!symbol->elements) {
        freeMem(symbol);
        return nullptr;
    }
    const int32_t n = source->elements ? countRecords(source->elements, 1) : 0;
    for (int32_t p = 1; p <= n; ++p) {
        if (!getRecord(source->elements, p)) continue;
        if (!transferElement(d, source->elements, symbol->elements, p, 0, -1)) {
            freeUserSymbol(symbol);
            return nullptr;
        }
    }
    return symbol;
}

// The parts a copy shares with its source after cloneChart, made its own:
// the work parts of a computation are left behind, the word list and the
// user symbols copied. 0 when memory ran out (the copy then owns what it
// holds).
int16_t ownSharedParts(Chart* copy, const Chart* source, GraphDocument* d) {
    copy->primitives = nullptr;
    copy->registry = nullptr;
    copy->registryCapacity = 0;
    copy->registryCount = 0;
    copy->points = nullptr;
    copy->pointCount = 0;
    copy->pointCapacity = 0;
    for (DynArray& objects : copy->curveObjects) objects = DynArray{};
    copy->statisticsWindow = nullptr;
    copy->resultTable = nullptr;
    initArray(&copy->wordList, sizeof(int16_t));
    initArray(&copy->userSymbols, sizeof(UserSymbol*));
    if (source->wordList.elementSize == sizeof(int16_t) && !copyArray(&copy->wordList, &source->wordList)) return 0;
    for (int32_t i = 0; i < source->userSymbols.count; ++i) {
        UserSymbol* symbol = copySymbol(static_cast<UserSymbol*>(getArrayPtr(&source->userSymbols, i)), d);
        if (!symbol) return 0;
        if (!appendArrayItem(&copy->userSymbols, &symbol)) {
            freeUserSymbol(symbol);
            return 0;
        }
    }
    return 1;
}

} // namespace

Chart* copyWholeChart(const Chart* source, GraphDocument* d) {
    if (!source) return nullptr;
    Chart* copy = cloneChart(source, nullptr);
    if (!copy) return nullptr;
    if (!ownSharedParts(copy, source, d)) {
        freeChartParts(nullptr, copy, chartparts::unplaced);
        return nullptr;
    }
    return copy;
}

int16_t cloneChartsInto(GraphDocument* d, const DynArray* charts, DynArray* copies) {
    if (!d || !charts) return 1;
    for (int32_t i = 0; i < charts->count; ++i) {
        const auto* source = static_cast<const Chart*>(getArrayPtr(charts, i));
        Chart* copy = copyWholeChart(source, d);
        if (!copy) return 0;
        copy->headerValue = -source->headerValue;
        copy->owner = d->viewWindow;
        if (!appendArrayItem(&d->charts, &copy)) {
            freeChartParts(nullptr, copy, chartparts::unplaced);
            return 0;
        }
        if (copies && !appendArrayItem(copies, &copy)) return 0;
    }
    return 1;
}

Chart* copyChartAside(const Chart* chart) {
    GraphDocument* d = chart ? chartDocumentOf(static_cast<const QplWindow*>(chart->owner)) : nullptr;
    Chart* copy = copyWholeChart(chart, d);
    if (copy) copy->owner = nullptr;
    return copy;
}

void releaseDocumentCharts(GraphDocument* d, DynArray* charts) {
    if (!charts || charts->count == 0) return;
    std::vector<void*> gone;
    for (int32_t i = 0; i < charts->count; ++i) gone.push_back(getArrayPtr(charts, i));
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    // The document keeps the others, in their order.
    if (d) {
        int32_t kept = 0;
        for (int32_t k = 0; k < d->charts.count; ++k) {
            void* chart = getArrayPtr(&d->charts, k);
            if (std::binary_search(gone.begin(), gone.end(), chart)) continue;
            *static_cast<void**>(getArrayItem(&d->charts, kept++)) = chart;
        }
        resizeArray(&d->charts, kept);
    }
    for (void* chart : gone) freeChartParts(nullptr, static_cast<Chart*>(chart), chartparts::unplaced);
}
