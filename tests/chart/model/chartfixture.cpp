// Test helpers for chart records.
#include "chartfixture.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/model/recordlist.h"

namespace {

// Builds chart records with known contents for tests, lists the memory blocks a chart owns and
// releases the charts again. newComputedChart and newPopulatedChart start from newDefaultChart and
// fill fields and blocks with values derived from a seed or an index, so that a mixed-up slot
// shows in a comparison. listOwnedBlocks walks a chart in a fixed order and records the address of
// each pointer field, not the pointer in it. destroyChart frees the parts that copies share before
// freeChart takes the record. setText and allocBlock turn a failed allocation into a
// std::runtime_error.
void setText(char** slot, const std::string& text) {
    if (!setString(slot, text.c_str())) throw std::runtime_error("out of memory");
}

// Throws instead of returning null, so callers can write to the block at once. The byte size is
// narrowed to int32_t and must fit it. No constructor runs, so T has to be a plain record.
template <typename T>
T* allocBlock(int32_t count = 1) {
    T* block = static_cast<T*>(allocMem(static_cast<int32_t>(count * sizeof(T))));
    if (!block) throw std::runtime_error("out of memory");
    return block;
}

// Serves the template curve with n = -1 and the slots with n from 0 up. The tag keeps the texts of
// the curves apart: seed 1 and n 2 give "legend 1/2".
void populateCurve(ChartCurve* curve, int seed, int n) {
    const std::string tag = std::to_string(seed) + "/" + std::to_string(n);
    curve->yColumn = n + 1;
    curve->xColumn = 1;
    // The product is unsigned, so n = -1 wraps in a defined way: with seed 0 it gives 0xFFFFF000.
    // For n = 2 and seed 1 the value is 0x2001.
    curve->options = 0x1000u * n + seed;
    curve->filter = allocBlock<CurveFilter>();
    curve->filter->mode = n;
    curve->filter->values[2] = 0.5 * n + seed;
    curve->filterFlags |= 0x3;
    curve->fit = allocBlock<CurveFit>();
    curve->fit->termCount = 3;
    curve->fit->coefficients[1] = n * 1.25;
    curve->hasFit = 1;
    setText(&curve->legendText, "legend " + tag);
    setText(&curve->curveText, "curve text " + tag);
    setText(&curve->valueLabels.prefix, "<" + tag);
    setText(&curve->valueLabels.suffix, tag + ">");
    std::snprintf(curve->sourceName, sizeof curve->sourceName, "source %s", tag.c_str());
}

void populateAxis(ChartAxis* axis, int seed, int i) {
    const std::string tag = std::to_string(seed) + "/" + std::to_string(i);
    axis->placement = static_cast<int16_t>(i + 1);
    axis->minimum = -i;
    axis->maximum = 10.0 * (i + 1) + seed;
    for (int k = 0; k < 2; ++k) {
        AxisTickSet& set = axis->tickSets[k];
        // The first set gets 3 to 6 values and the second 4 to 7, depending on the axis. The count
        // is stored first because it sizes the block here and later gives listAxis the number of
        // bytes.
        set.values.count = static_cast<int16_t>(3 + k + i % 4);
        set.values.values = allocBlock<double>(set.values.count);
        for (int v = 0; v < set.values.count; ++v) set.values.values[v] = v * 0.5 + i + k + seed;
    }
    for (int k = 0; k < 3; ++k) setText(&axis->marks[k].text, "mark " + std::to_string(k) + " " + tag);
    setText(&axis->labels.prefix, "lp " + tag);
    setText(&axis->labels.suffix, "ls " + tag);
    setText(&axis->labels2.prefix, "l2p " + tag);
    setText(&axis->labels2.suffix, "l2s " + tag);
    setText(&axis->titleText, "title " + tag);
    setText(&axis->tickListText, "1;2;3 " + tag);
    setText(&axis->backgroundText, "background " + tag);
    setText(&axis->extraText, "extra " + tag);
    for (RecordList** list : {&axis->drawnItems, &axis->drawnItems2}) {
        *list = newRecordList();
        if (!*list || !appendRecord(*list, 40)) throw std::runtime_error("out of memory");
    }
}

void populateStore(ChartDataStore* store, int seed) {
    const int32_t rows = 6 + seed % 3;
    const int32_t columns = 4;
    store->rows = rows;
    store->columns = columns;
    // Cells and names count from 1, so these blocks have one entry more than the store's counts.
    // Row 0 holds the column types, and name entry 0 gets no text here. The column descriptors
    // count from 0 instead.
    store->cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    store->rowNames = allocBlock<char*>(rows + 1);
    store->columnNames = allocBlock<char*>(columns + 1);
    store->columnInfo = allocBlock<ChartColumnInfo>(columns);
    if (!store->cells) throw std::runtime_error("out of memory");
    for (int32_t c = 1; c <= columns; ++c) {
        store->cells[0][c] = c == 1 ? columnX : columnY;
        setText(&store->columnNames[c], "column " + std::to_string(c));
        store->columnInfo[c - 1].sourceColumn = c + seed;
        store->columnInfo[c - 1].curveGroup = static_cast<int16_t>(c);
        std::snprintf(store->columnInfo[c - 1].displayFormat, 38, "%%.%dg", c);
    }
    for (int32_t r = 1; r <= rows; ++r) {
        setText(&store->rowNames[r], "row " + std::to_string(r));
        // Row 3 of column 2 is the one missing value; the other cells encode their place, so row 2
        // of column 3 with seed 1 holds 24.
        for (int32_t c = 1; c <= columns; ++c)
            store->cells[r][c] = r == 3 && c == 2 ? kMissingValue : r * 10.0 + c + seed;
    }
    store->linkCount = 3;
    store->links = allocBlock<DataLink>(3);
    for (int k = 0; k < 3; ++k) {
        setText(&store->links[k].fileName, "/data/table" + std::to_string(k + seed) + ".qtf");
        store->links[k].firstLine = k * 10;
        store->links[k].lastLine = k == 2 ? -1 : k * 10 + 9;
    }
}

} // namespace

Chart* newDefaultChart() {
    Chart* chart = allocBlock<Chart>();
    initChart(chart);
    return chart;
}

Chart* newComputedChart(int16_t places) {
    Chart* chart = newDefaultChart();
    chart->placeCount = places;
    chart->places = allocBlock<ChartPlace>(places);
    chart->placeOffsets = reinterpret_cast<int32_t(*)[2]>(allocBlock<int32_t>(2 * places));
    for (int p = 0; p < places; ++p) {
        chart->places[p] = ChartPlace{1.5 + p, 2.25 + p, {0, 0}, 0};
        chart->placeOffsets[p][0] = 100 * p + 7;
        chart->placeOffsets[p][1] = -50 * p - 3;
    }
    // The values follow from the axis number, so a test can work out expected points: axis 4 has
    // originY 5.0 and axis 20 has 13.0.
    for (int n : {1, 2, 3, 4, 5, 20, 21}) {
        ChartAxis& axis = chart->axes[n - 1];
        axis.placement = static_cast<int16_t>(n);
        axis.originX = 2.0 + n;
        axis.originY = 3.0 + 0.5 * n;
        axis.length = 10.0 + n;
        axis.chainGap = 0.4;
        axis.values[2] = 1.0 + n;
        axis.values[3] = 8.0 + n;
        for (int k = 0; k < 10; ++k) {
            // No two pairs of the chart are alike: pair 3 of axis 2 holds 2003 and -2030.
            axis.offsets[k][0] = 1000 * n + k;
            axis.offsets[k][1] = -(1000 * n + 10 * k);
        }
    }
    return chart;
}

Chart* newPopulatedChart(int seed) {
    Chart* chart = newDefaultChart();
    chart->curveCount = 32;
    chart->kind = chartKindLine;
    chart->subtype = 2;
    chart->owner = chart; // any window: not owned
    populateCurve(&chart->templateCurve, seed, -1);
    for (int n = 0; n < kChartSlotCount; ++n) populateCurve(&chart->slots[n], seed, n);
    for (int i = 0; i < kChartAxisCount; ++i) populateAxis(&chart->axes[i], seed, i);
    populateStore(&chart->dataStore, seed);

    ValueMatrix& matrix = chart->valueMatrix;
    matrix.rows = 3;
    matrix.columns = 2;
    // The matrix also has a row 0 and a column 0, so 3 by 2 needs 4 by 3 cells. Each gets its own
    // number: row 2, column 1 with seed 1 holds 8.
    matrix.cells = static_cast<double**>(allocMatrix(4, 3, sizeof(double)));
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 2; ++c) matrix.cells[r][c] = r * 3 + c + seed;
    setText(&matrix.xTitle, "x");
    setText(&matrix.yTitle, "y");
    setText(&matrix.zTitle, "z");

    setText(&chart->tableName, "/data/table" + std::to_string(seed) + ".qtf");
    setText(&chart->statisticsText, "mean 1.5");
    setText(&chart->chartName, "chart " + std::to_string(seed));
    for (int t = 0; t < 3; ++t) setText(&chart->titles[t].text, "Title " + std::to_string(t + 1));

    chart->placeCount = 4;
    chart->places = allocBlock<ChartPlace>(4);
    chart->placeOffsets = reinterpret_cast<int32_t(*)[2]>(allocBlock<int32_t>(8));
    for (int p = 0; p < 4; ++p) {
        chart->places[p].x = p + seed;
        chart->places[p].flags = 1;
        chart->placeOffsets[p][0] = p * 100;
        chart->placeOffsets[p][1] = -p;
    }

    // shared work parts
    chart->primitives = newRecordList();
    if (!chart->primitives || !appendRecord(chart->primitives, 64)) throw std::runtime_error("out of memory");
    chart->registry = static_cast<ElementRegistryEntry*>(allocMem(10 * 12));
    // The capacities must agree with the room allocated: ten entries of 12 bytes here, 1024 points
    // of 16 bytes below.
    chart->registryCapacity = 10;
    chart->registryCount = 2;
    chart->points = static_cast<ChartPoint*>(allocMem(1024 * 16));
    chart->pointCapacity = 1024;
    initArray(&chart->curveObjects[3], sizeof(int32_t));
    int32_t value = seed;
    appendArrayItem(&chart->curveObjects[3], &value);
    // The symbol comes from allocMem because releaseSharedParts hands each symbol of the chart to
    // freeMem.
    UserSymbol* symbol = static_cast<UserSymbol*>(allocMem(32));
    if (!addUserSymbol(chart, symbol)) throw std::runtime_error("out of memory");
    int16_t word = 7;
    appendArrayItem(&chart->wordList, &word);
    return chart;
}

// Only this record's pointers become null. Copies that share the blocks keep their old pointers,
// so call it for one chart of such a group and leave these parts alone in the others.
void releaseWorkParts(Chart* chart) {
    freeRecordList(chart->primitives);
    chart->primitives = nullptr;
    freeMem(chart->registry);
    chart->registry = nullptr;
    freeMem(chart->points);
    chart->points = nullptr;
    for (DynArray& objects : chart->curveObjects) freeArray(&objects);
}

void releaseSharedParts(Chart* chart) {
    releaseWorkParts(chart);
    // The symbols go first, since they are reached through the array that is freed next.
    for (int16_t i = 0; i < countUserSymbols(chart); ++i) freeMem(getUserSymbol(chart, i));
    freeArray(&chart->userSymbols);
    freeArray(&chart->wordList);
}

void destroyChart(Chart* chart) {
    // The shared parts are found through the record, so they have to go before freeChart.
    releaseSharedParts(chart);
    freeChart(chart, 1);
}

namespace {

// The entry holds the address of the field, so the pointer can be read later, null or not. It
// stays valid only as long as the memory around the field.
void addText(std::vector<CopiedBlock>& list, char** slot) {
    list.push_back({reinterpret_cast<void**>(slot), BlockKind::text, 0, 0, 0});
}

// slot is the address of the pointer field, taken as void* so that fields of different pointer
// types fit. Passing the pointer itself would compile too and give a wrong entry.
void addBytes(std::vector<CopiedBlock>& list, void* slot, int64_t bytes) {
    list.push_back({static_cast<void**>(slot), BlockKind::bytes, bytes, 0, 0});
}

// Meant for arrays whose elements hold pointers. Those differ between equal copies, so no size is
// recorded, and the name and file name texts get entries of their own.
void addContainer(std::vector<CopiedBlock>& list, void* slot) {
    list.push_back({static_cast<void**>(slot), BlockKind::container, 0, 0, 0});
}

void listCurve(std::vector<CopiedBlock>& list, ChartCurve* curve) {
    addBytes(list, &curve->filter, sizeof(CurveFilter));
    addBytes(list, &curve->fit, sizeof(CurveFit));
    addText(list, &curve->legendText);
    addText(list, &curve->curveText);
    addText(list, &curve->valueLabels.prefix);
    addText(list, &curve->valueLabels.suffix);
}

void listAxis(std::vector<CopiedBlock>& list, ChartAxis* axis) {
    // The size relies on the count stored in the set: 4 values make 32 bytes.
    for (AxisTickSet& set : axis->tickSets) addBytes(list, &set.values.values, set.values.count * sizeof(double));
    for (AxisMark& mark : axis->marks) addText(list, &mark.text);
    addText(list, &axis->labels.prefix);
    addText(list, &axis->labels.suffix);
    addText(list, &axis->labels2.prefix);
    addText(list, &axis->labels2.suffix);
    addText(list, &axis->titleText);
    addText(list, &axis->tickListText);
    addText(list, &axis->backgroundText);
    addText(list, &axis->extraText);
}

} // namespace

// What releaseSharedParts frees is left out because copies share it, and owner is left out because
// the chart does not own it.
std::vector<CopiedBlock> listOwnedBlocks(Chart* chart) {
    std::vector<CopiedBlock> list;
    addText(list, &chart->tableName);
    addText(list, &chart->statisticsText);
    addText(list, &chart->chartName);
    for (ChartTitle& title : chart->titles) addText(list, &title.text);
    listCurve(list, &chart->templateCurve);
    for (ChartCurve& curve : chart->slots) listCurve(list, &curve);
    for (ChartAxis& axis : chart->axes) listAxis(list, &axis);
    addBytes(list, &chart->places, chart->placeCount * sizeof(ChartPlace));
    addBytes(list, &chart->placeOffsets, chart->placeCount * 2 * sizeof(int32_t));

    ChartDataStore& store = chart->dataStore;
    list.push_back(
        {reinterpret_cast<void**>(&store.cells), BlockKind::numberMatrix, 0, store.rows + 1, store.columns + 1});
    addContainer(list, &store.textCells);
    addContainer(list, &store.rowNames);
    // The name slots lie inside the rowNames block, so they are listed only if it exists and
    // become invalid once it is freed. Two lists run parallel only if both charts have the array
    // and the same number of rows.
    if (store.rowNames)
        for (int32_t r = 0; r <= store.rows; ++r) addText(list, &store.rowNames[r]);
    addContainer(list, &store.columnNames);
    if (store.columnNames)
        for (int32_t c = 0; c <= store.columns; ++c) addText(list, &store.columnNames[c]);
    addBytes(list, &store.columnInfo, store.columns * sizeof(ChartColumnInfo));
    addContainer(list, &store.links);
    if (store.links) {
        for (int16_t k = 0; k < store.linkCount; ++k) addText(list, &store.links[k].fileName);
    }
    ValueMatrix& matrix = chart->valueMatrix;
    list.push_back(
        {reinterpret_cast<void**>(&matrix.cells), BlockKind::numberMatrix, 0, matrix.rows + 1, matrix.columns + 1});
    addText(list, &matrix.xTitle);
    addText(list, &matrix.yTitle);
    addText(list, &matrix.zTitle);
    return list;
}
