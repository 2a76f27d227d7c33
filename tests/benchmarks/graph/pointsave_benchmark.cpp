// Saving a graph of 1,000,000 points (63 polylines of up to 16,000 points)
// the way the save command does it, beside writing a table file of the same
// points (1,000,000 lines of x and y) in the same run. Each iteration times
// both and the benchmark prints their times, their file sizes, the ratio of
// their times per byte (the graph's over the table's) and the machine's
// load. Each run checks its answer: the saved graph loads back with every
// point and its last point where it was, the table file reads back with
// every cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchwindow.h"
#include "framework/windows/window.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kPerPolyline = 16000;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }
constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};

// The point i of the graph and of the table: a wave across the page.
int32_t pointX(int32_t i) { return (i % 20000) * 9; }
int32_t pointY(int32_t i) { return 100000 + (i / 20000) * 2000 + (i * 37) % 1500; }

struct PointDocument {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    std::filesystem::path dir;
    std::string path;

    PointDocument() {
        dir = startGraphBenchmark("qavo-points-benchmark", "qavo-points-bench-", 800, 600, quietMain, &kLoader);
        path = (dir / "POINTS.QGF").string();
        graphPreferences().makeBackups = 1;
        frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
        d = graphDocumentOf(frame);
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        std::vector<int32_t> coords;
        std::vector<uint8_t> flags;
        for (int32_t first = 0; first < kPoints; first += kPerPolyline) {
            const int32_t n = std::min(kPerPolyline, kPoints - first);
            coords.resize(2 * static_cast<size_t>(n));
            flags.assign(static_cast<size_t>(n), 0);
            for (int32_t i = 0; i < n; ++i) {
                coords[2 * static_cast<size_t>(i)] = d->pageX + pointX(first + i);
                coords[2 * static_cast<size_t>(i) + 1] = d->pageY + pointY(first + i);
            }
            const PolylineParams p{coords.data(), flags.data(), static_cast<int16_t>(2 * n), &line, &fill, nullptr};
            createElement(elementtype::polyline, d, &p);
        }
    }
    ~PointDocument() { endGraphBenchmark(frame, d, dir); }
    // Opens the file in a new window: whether it holds every point, the
    // last one where it was. The window is closed again.
    bool loadsWhole() const {
        QplWindow* other = openGraphWindow(path.c_str(), 0, 0, 0, 0, 0, 0);
        if (!other) return false;
        GraphDocument* loaded = graphDocumentOf(other);
        int64_t points = 0;
        Point last{};
        const int32_t count = countRecords(loaded->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(loaded->elements, i));
            if (!e || e->type != elementtype::polyline) continue;
            auto* polyline = reinterpret_cast<PolylineElement*>(e);
            points += polyline->pointCount;
            if (polyline->pointCount > 0) last = polylinePoints(polyline)[polyline->pointCount - 1];
        }
        const bool whole = points == kPoints && last.x == loaded->pageX + pointX(kPoints - 1) &&
                           last.y == loaded->pageY + pointY(kPoints - 1);
        destroyWindow(other);
        return whole;
    }
};

// The same points as a table: x and y in two columns of 1,000,000 lines.
TableDocument* pointTable() {
    TableDocument* doc = newTableDocument();
    resizeTable(doc, kPoints, 2);
    char text[16];
    for (int32_t i = 0; i < kPoints; ++i) {
        putCellText(doc, i, 0, text, std::snprintf(text, sizeof text, "%d", pointX(i)));
        putCellText(doc, i, 1, text, std::snprintf(text, sizeof text, "%d", pointY(i)));
    }
    return doc;
}

bool sameCells(const TableDocument* a, const TableDocument* b) {
    if (a->lineCount != b->lineCount || a->columnCount != b->columnCount) return false;
    for (int32_t column = 0; column < a->columnCount; ++column)
        for (int32_t line = 0; line < a->lineCount; ++line)
            if (std::strcmp(getCellText(a, line, column), getCellText(b, line, column)) != 0) return false;
    return true;
}

double secondsOf(auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void saveMillionPointGraphBesideTable(benchmark::State& state) {
    PointDocument graph;
    TableDocument* table = pointTable();
    const std::string tablePath = (graph.dir / "POINTS.QTF").string();
    double graphSeconds = 0, tableSeconds = 0;
    bool saved = true;
    for (auto _ : state) {
        graphSeconds += secondsOf([&] { saved = saveGraphDocument(graph.d, graph.path.c_str(), 0, 0) == 1 && saved; });
        tableSeconds += secondsOf([&] { saved = writeTableFile(table, tablePath.c_str()) == 1 && saved; });
    }
    if (!saved) state.SkipWithError("a save failed");
    const double graphBytes = static_cast<double>(std::filesystem::file_size(graph.path));
    const double tableBytes = static_cast<double>(std::filesystem::file_size(tablePath));
    const double n = static_cast<double>(state.iterations());
    state.counters["graph_ms"] = 1000 * graphSeconds / n;
    state.counters["table_ms"] = 1000 * tableSeconds / n;
    state.counters["graph_MB"] = graphBytes / 1e6;
    state.counters["table_MB"] = tableBytes / 1e6;
    state.counters["ratio_per_byte"] = (graphSeconds / graphBytes) / (tableSeconds / tableBytes);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
    if (!graph.loadsWhole()) state.SkipWithError("the saved graph does not load back whole");
    TableDocument* back = newTableDocument();
    if (!readTableFile(back, tablePath.c_str()) || !sameCells(table, back))
        state.SkipWithError("the table file reads back wrong");
    deleteTableDocument(back);
    deleteTableDocument(table);
}
BENCHMARK(saveMillionPointGraphBesideTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
