// Deep copy, release and exchange of whole charts.
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/copycount.h"
#include "chart/model/kindchangeparameters.h"
#include "framework/base/memory.h"

namespace {

// Forgets every owned pointer of a byte copy that the copy must not share,
// so that the copy can be released at any point of its making.
void detachChart(Chart* chart) {
    // These pointers still name the source's blocks after the byte copy. They are dropped without
    // freeing, because the source goes on owning what they point to.
    chart->tableName = nullptr;
    chart->statisticsText = nullptr;
    chart->chartName = nullptr;
    for (ChartTitle& title : chart->titles) title.text = nullptr;
    chart->places = nullptr;
    chart->placeOffsets = nullptr;
    // Index -1 stands for the template curve and 0 upwards for the slots, so one loop body resets
    // both and a newly owned curve pointer needs only one line here.
    for (int i = -1; i < kChartSlotCount; ++i) {
        ChartCurve* curve = i < 0 ? &chart->templateCurve : &chart->slots[i];
        curve->filter = nullptr;
        curve->fit = nullptr;
        curve->legendText = curve->curveText = nullptr;
        curve->valueLabels.prefix = curve->valueLabels.suffix = nullptr;
    }
    for (ChartAxis& axis : chart->axes) clearAxisPointers(&axis);
    chart->dataStore.rowNames = chart->dataStore.columnNames = nullptr;
    chart->dataStore.columnInfo = nullptr;
    chart->dataStore.links = nullptr;
    chart->dataStore.linkCount = 0;
    chart->dataStore.cells = nullptr;
    chart->dataStore.textCells = nullptr;
    chart->valueMatrix.cells = nullptr;
    chart->valueMatrix.xTitle = chart->valueMatrix.yTitle = chart->valueMatrix.zTitle = nullptr;
}

// cloneChart's gate for copyDataStore: a store without blocks skips that call and keeps its plain
// fields from the byte copy, with its pointers null.
bool storeHasBlocks(const ChartDataStore& store) {
    return store.cells || store.textCells || store.rowNames || store.columnNames || store.columnInfo || store.links;
}

// A copy of `count` entries of `size` bytes, not counted; null for none.
template <typename T>
int copyEntries(T** destination, const T* source, int16_t count) {
    *destination = nullptr;
    // Nothing to copy counts as success. The test also stops a negative count, which the
    // multiplication by the unsigned sizeof would turn into a huge size.
    if (!source || count <= 0) return 1;
    *destination = static_cast<T*>(allocMem(static_cast<int32_t>(count * sizeof(T))));
    if (!*destination) return 0;
    std::memcpy(*destination, source, count * sizeof(T));
    return 1;
}

// Expects a copy that detachChart has already cleared. It stops at the first failure, so the
// blocks not yet reached are still null and freeChart can release the partial copy. The last
// argument 0 is passed because each sub-record lies inside the chart and needs no record of its
// own.
int copyChartBlocks(Chart* copy, const Chart* source, int32_t* counter) {
    if (!copyCurve(&copy->templateCurve, &source->templateCurve, counter, 0)) return 0;
    for (int n = 0; n < kChartSlotCount; ++n) {
        if (!copyCurve(&copy->slots[n], &source->slots[n], counter, 0)) return 0;
    }
    for (int i = 0; i < kChartAxisCount; ++i) {
        if (!copyAxis(&copy->axes[i], &source->axes[i], counter, 0)) return 0;
    }
    copyTableLayout(&copy->tableLayout, &source->tableLayout, counter, 0);
    if (storeHasBlocks(source->dataStore) && !copyDataStore(&copy->dataStore, &source->dataStore, counter, 0)) return 0;
    if (!copyValueMatrix(&copy->valueMatrix, &source->valueMatrix, counter, 0)) return 0;
    if (!cloneString(&copy->statisticsText, source->statisticsText, counter)) return 0;
    // Both arrays have placeCount entries, a count that came over with the byte copy.
    if (!copyEntries(&copy->places, source->places, source->placeCount)) return 0;
    if (!copyEntries(&copy->placeOffsets, source->placeOffsets, source->placeCount)) return 0;
    for (int t = 0; t < 3; ++t) {
        if (!cloneString(&copy->titles[t].text, source->titles[t].text, counter)) return 0;
    }
    return cloneString(&copy->tableName, source->tableName, counter) &&
           cloneString(&copy->chartName, source->chartName, counter);
}

} // namespace

Chart* cloneChart(const Chart* source, int32_t* counter) {
    Chart* copy = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!copy) return nullptr;
    countBytes(counter, sizeof(Chart));
    copyRecord(copy, source);
    // Must come before the first step that can fail: freeChart on a copy still holding the
    // source's pointers would release the source's blocks.
    detachChart(copy);
    copy->layoutCache = nullptr;
    copy->workPointer = nullptr;
    // freeChart releases this one, so a pointer left shared would be freed twice.
    copy->workPointer2 = nullptr;
    if (copyChartBlocks(copy, source, counter)) return copy;
    // The bytes already added to the counter are not taken back here, so the total means something
    // only when a chart is returned.
    freeChart(copy, 1);
    return nullptr;
}

void freeChart(Chart* chart, int freeRecord) {
    if (!chart) return;
    freeMem(chart->tableName);
    chart->tableName = nullptr;
    freeMem(chart->statisticsText);
    chart->statisticsText = nullptr;
    // The 0 keeps the record itself, which is part of the chart's own allocation.
    freeCurveParts(&chart->templateCurve, 0);
    for (ChartCurve& curve : chart->slots) freeCurveParts(&curve, 0);
    for (ChartAxis& axis : chart->axes) freeAxisParts(&axis, 0);
    releaseDataStore(&chart->dataStore, 0);
    freeValueMatrix(&chart->valueMatrix, 0);
    freeMem(chart->places);
    freeMem(chart->placeOffsets);
    chart->places = nullptr;
    chart->placeOffsets = nullptr;
    chart->placeCount = 0;
    for (ChartTitle& title : chart->titles) {
        freeMem(title.text);
        title.text = nullptr;
    }
    freeMem(chart->chartName);
    chart->chartName = nullptr;
    // The 3-D scene's work record (plain memory, never shared by copies).
    freeMem(chart->workPointer2);
    chart->workPointer2 = nullptr;
    // With freeRecord 0 the chart's address stays in use, so its kind-change mark is left in
    // place.
    if (!freeRecord) return;
    // A chart freed before the computation its kind change marked it for
    // takes the mark with it: a later record at its address is not marked.
    takeKindChangeParameters(chart);
    freeMem(chart);
}

// Swaps the bytes only, so owned blocks change hands without being copied, while both addresses
// stay valid for whoever holds them. changeChartKind relies on this: after the swap its working
// copy holds the old contents and is freed with them.
int swapCharts(Chart* a, Chart* b) {
    Chart* temporary = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!temporary) return 0;
    std::memcpy(temporary, a, sizeof(Chart));
    std::memcpy(a, b, sizeof(Chart));
    std::memcpy(b, temporary, sizeof(Chart));
    // Only the record is freed, not its blocks: the pointers in it now belong to b.
    freeMem(temporary);
    return 1;
}
