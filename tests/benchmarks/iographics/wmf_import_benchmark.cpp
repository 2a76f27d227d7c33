// A Windows metafile of 100,000 records imported into a graph window through
// the graphics import dispatcher, as a dropped or opened file is: groups of
// ten records (a pen made, selected and deleted; a polyline of ten points, a
// rectangle, an ellipse, a pie, a text, a move and a line). Each run checks
// the number of elements and the group made last.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "framework/files/programdir.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "io/graphics/graphicsimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kGroups = 10000; // of ten records each

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

void put(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

void record(std::string& s, uint16_t function, std::initializer_list<int32_t> words) {
    put(s, static_cast<uint32_t>(3 + words.size()), 4);
    put(s, function, 2);
    for (int32_t w : words) put(s, static_cast<uint32_t>(w), 2);
}

void writeMetafile(const std::string& path) {
    std::string s;
    for (int32_t w : {0xCDD7, 0x9AC6, 0, 0, 0, 4000, 4000, 1440, 0, 0}) put(s, static_cast<uint32_t>(w), 2);
    put(s, 0, 2); // checksum, not checked
    for (int32_t w : {1, 9, 0x300}) put(s, static_cast<uint32_t>(w), 2);
    put(s, 0, 4);
    put(s, 4, 2);
    put(s, 0, 4);
    put(s, 0, 2);
    record(s, 0x020C, {4000, 4000});
    for (int32_t i = 0; i < kGroups; ++i) {
        const int32_t x = i % 3800, y = (i * 7) % 3800;
        record(s, 0x02FA, {0, 2, 0, (i * 37) & 0xFFFF, 0});
        record(s, 0x012D, {0});
        record(s, 0x0325, {10,     x, y,      x + 10, y,      x + 20, y + 5,  x + 30, y,      x + 40, y + 9,
                           x + 50, y, x + 60, y + 3,  x + 70, y,      x + 80, y + 1,  x + 90, y});
        record(s, 0x041B, {y + 40, x + 60, y, x});
        record(s, 0x0418, {y + 30, x + 30, y, x});
        record(s, 0x081A, {y, x + 30, y + 15, x + 30, y + 30, x + 30, y, x});
        record(s, 0x0521, {4, 'a' | 'b' << 8, 'c' | 'd' << 8, y, x});
        record(s, 0x01F0, {0});
        record(s, 0x0214, {y, x});
        record(s, 0x0213, {y + 50, x + 50});
    }
    record(s, 0, {});
    std::ofstream(path, std::ios::binary) << s;
}

void importLargeMetafile(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-wmf-import", "qavo-wmf-import-", 1024, 768, quietMain, nullptr);
    const std::string path = (dir / "large.wmf").string();
    writeMetafile(path);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        state.ResumeTiming();
        const int16_t read = importGraphicsIntoDocument(d, path.c_str(), 4, 7);
        state.PauseTiming();
        const int32_t n = countRecords(d->elements, 1);
        const auto* last = static_cast<const GraphElement*>(getRecord(d->elements, n));
        if (read != 1 || n != 6 * kGroups + 1 || !last || last->type != elementtype::group)
            state.SkipWithError("the metafile was not imported whole");
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(importLargeMetafile)->Unit(benchmark::kMillisecond)->Iterations(3);
