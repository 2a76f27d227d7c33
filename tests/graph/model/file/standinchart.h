// The stand-in chart record of the graph file tests and the fuzz target: a
// key and one value behind the chart operations, and a document that frees
// its charts. The value -1 makes a record unreadable. No test framework here,
// so that the fuzz build can use it too.
#pragma once
#include <cstdint>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

struct Chart {
    int32_t key;
    int32_t value;
    DynArray symbols; // UserSymbol*
};

namespace graphtest {

inline Chart* newStandInChart() {
    auto* c = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!c) return nullptr;
    *c = {};
    initArray(&c->symbols, sizeof(UserSymbol*));
    return c;
}
inline void freeStandInChart(Chart* c) {
    for (int32_t i = 0; i < c->symbols.count; ++i)
        freeUserSymbol(static_cast<UserSymbol*>(getArrayPtr(&c->symbols, i)));
    freeArray(&c->symbols);
    freeMem(c);
}
inline int readStandInChart(Chart* c, StreamFile* f) {
    return readInt32(f, &c->key) && readInt32(f, &c->value) && c->value != -1 ? 1 : 0;
}
inline int writeStandInChart(StreamFile* f, const Chart* c, int32_t key) {
    return writeInt32(f, key) && writeInt32(f, c->value);
}
inline const GraphChartOps kStandInChartOps{
    .newChart = newStandInChart,
    .freeChart = freeStandInChart,
    .readChart = readStandInChart,
    .writeChart = writeStandInChart,
    .getChartKey = [](const Chart* c) { return c->key; },
    .setChartKey = [](Chart* c, int32_t key) { c->key = key; },
    .countUserSymbols = [](const Chart* c) { return int16_t(c->symbols.count); },
    .getUserSymbol = [](const Chart* c, int16_t i) { return static_cast<UserSymbol*>(getArrayPtr(&c->symbols, i)); },
    .addUserSymbol = [](Chart* c, UserSymbol* s) { return int(appendArrayItem(&c->symbols, &s)); },
};

// A document without windows on an A4 page, freed with its charts.
struct StandInDocument {
    GraphDocument d{};
    StandInDocument() {
        d.elements = newRecordList();
        initArray(&d.comment, 1);
        initArray(&d.charts, sizeof(Chart*));
        d.zoom = 1.0;
        d.pageWidth = 210000;
        d.pageHeight = 297000;
    }
    ~StandInDocument() {
        // Elements own data outside their records (texts their engine state).
        const int32_t count = countRecords(d.elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d.elements, i));
            if (e && !isRecordDeleted(e)) destroyElement(nullptr, e);
        }
        for (int32_t i = 0; i < d.charts.count; ++i) freeStandInChart(static_cast<Chart*>(getArrayPtr(&d.charts, i)));
        freeArray(&d.charts);
        freeArray(&d.comment);
        freeRecordList(d.elements);
    }
    StandInDocument(const StandInDocument&) = delete;
    StandInDocument& operator=(const StandInDocument&) = delete;
};

} // namespace graphtest
