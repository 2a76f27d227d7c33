// A GEM metafile of 100,000 polylines of 20 points imported into a graph
// window through the graphics import dispatcher, as a dropped or opened file
// is. Each run checks the number of elements, the points of the last
// polyline and the wrap group made last. No other program reads GEM
// metafiles to compare with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/files/programdir.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/recordlist.h"
#include "io/graphics/gemreader.h"
#include "io/graphics/graphicsimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kPolylines = 100000;
constexpr int32_t kPoints = 20;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

void word(std::string& s, int32_t v) {
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}

void writeMetafile(const std::string& path) {
    std::string s;
    for (int32_t w : {0xFFFF, 15, 101, 0, 0, 0, 0, 0, 2000, 2000, 0, 0, 32767, 32767, 0}) word(s, w);
    for (int32_t i = 0; i < kPolylines; ++i) {
        if (i % 100 == 0)
            for (int32_t w : {17, 0, 1, 0, 1 + i / 100 % 15}) word(s, w); // a line colour now and then
        for (int32_t w : {6, kPoints, 0, 0}) word(s, w);
        const int32_t x = i * 13 % 30000, y = i * 7 % 30000;
        for (int32_t p = 0; p < kPoints; ++p) {
            word(s, x + 100 * p);
            word(s, y + (p % 2) * 50);
        }
    }
    word(s, 0xFFFF);
    std::ofstream(path, std::ios::binary) << s;
}

void importLargeGemMetafile(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-gem-import", "qavo-gem-import-", 1024, 768, quietMain, nullptr);
    const std::string path = (dir / "large.gem").string();
    writeMetafile(path);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        state.ResumeTiming();
        const int16_t read = importGraphicsIntoDocument(d, path.c_str(), 3, 7);
        state.PauseTiming();
        const int32_t n = countRecords(d->elements, 1);
        const auto* last = static_cast<const GroupElement*>(getRecord(d->elements, n));
        const auto* line = static_cast<const OpenPolylineElement*>(getRecord(d->elements, n - 1));
        if (read != 1 || n != kPolylines + 1 || !last || last->header.type != elementtype::group ||
            last->link != kGemWrapGroup || !line || line->header.type != elementtype::openPolyline ||
            line->pointCount != kPoints)
            state.SkipWithError("the metafile was not imported whole");
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(importLargeGemMetafile)->Unit(benchmark::kMillisecond)->Iterations(3);
