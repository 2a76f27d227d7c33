// Graph files on any bytes: loaded as a document and pasted as a graph
// stream, with rectangles, groups and a stand-in chart record. A file that
// reads and writes again must read back and write the very same bytes.
#include <cstdint>
#include <string>

#include "framework/base/memory.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "tests/fuzz/fuzz_support.h"

// The stand-in chart record: a key and a value.
struct Chart {
    int32_t key;
    int32_t value;
    DynArray symbols; // UserSymbol*
};

namespace {

Chart* newChart() {
    auto* c = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!c) return nullptr;
    *c = {};
    initArray(&c->symbols, sizeof(UserSymbol*));
    return c;
}

void freeChart(Chart* c) {
    for (int32_t i = 0; i < c->symbols.count; ++i)
        freeUserSymbol(static_cast<UserSymbol*>(getArrayPtr(&c->symbols, i)));
    freeArray(&c->symbols);
    freeMem(c);
}

constexpr GraphChartOps kChartOps{
    .newChart = newChart,
    .freeChart = freeChart,
    .readChart = [](Chart* c, StreamFile* f) { return readInt32(f, &c->key) && readInt32(f, &c->value) ? 1 : 0; },
    .writeChart = [](StreamFile* f, const Chart* c,
                     int32_t key) { return writeInt32(f, key) && writeInt32(f, c->value) ? 1 : 0; },
    .getChartKey = [](const Chart* c) { return c->key; },
    .setChartKey = [](Chart* c, int32_t key) { c->key = key; },
    .countUserSymbols = [](const Chart* c) { return int16_t(c->symbols.count); },
    .getUserSymbol = [](const Chart* c, int16_t i) { return static_cast<UserSymbol*>(getArrayPtr(&c->symbols, i)); },
    .addUserSymbol = [](Chart* c, UserSymbol* s) { return int(appendArrayItem(&c->symbols, &s)); },
};

struct Document {
    GraphDocument d{};
    Document() {
        d.elements = newRecordList();
        initArray(&d.comment, 1);
        initArray(&d.charts, sizeof(Chart*));
        d.zoom = 1.0;
        d.pageWidth = 210000;
        d.pageHeight = 297000;
    }
    ~Document() {
        for (int32_t i = 0; i < d.charts.count; ++i) freeChart(static_cast<Chart*>(getArrayPtr(&d.charts, i)));
        freeArray(&d.charts);
        freeArray(&d.comment);
        freeRecordList(d.elements);
    }
};

int16_t readBytes(Document& doc, const std::string& bytes, int16_t flags) {
    StreamFile in;
    std::string copy;
    if (!fuzz::openBytes(&in, copy, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return 0;
    const int16_t ok = readGraphFile(&doc.d, &in, "fuzz.qgf", flags);
    closeStream(&in);
    if (ok) fixGroupsAfterLoad(&doc.d);
    return ok;
}

// The document's bytes, or "" when the write failed.
std::string writtenBytes(Document& doc) {
    StreamFile out;
    fuzz::openScratchStream(&out);
    const int16_t ok = writeGraphFile(&doc.d, &out, "fuzz.qgf");
    std::string bytes = ok ? fuzz::streamBytes(&out) : std::string();
    closeStream(&out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    registerGpiDrivers();
    installElementClass(elementtype::rectangle, &kRectangleClass);
    installElementClass(elementtype::group, &kGroupClass);
    setGraphChartOps(&kChartOps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        Document pasted;
        readBytes(pasted, input, graphread::elementsOnly | graphread::withCharts | graphread::quiet);
    }
    Document first;
    if (!readBytes(first, input, graphread::withCharts | graphread::quiet)) return 0;
    const std::string written = writtenBytes(first);
    if (written.empty()) return 0; // coordinates of an old unit may not fit any more
    Document second;
    fuzz::check(readBytes(second, written, graphread::withCharts | graphread::quiet) == 1,
                "a written graph file does not read back");
    second.d.zoom = second.d.savedZoom;
    const std::string again = writtenBytes(second);
    fuzz::check(again == written, "a graph file read back writes other bytes");
    return 0;
}
