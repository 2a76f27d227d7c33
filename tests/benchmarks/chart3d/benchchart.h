// A graph window's document and a chart shown by it, for the benchmarks of
// chart output made into elements.
#pragma once
#include <filesystem>
#include <memory>

#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "tests/benchmarks/graph/benchwindow.h"

inline int32_t quietBenchMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The chart's drawing y 0 is 6,000,000 above the page's top; ended with its
// scene work record.
struct BenchChart {
    std::filesystem::path dir = startGraphBenchmark("qavo-bench", "qavo-chart3d-", 800, 600, quietBenchMain, nullptr);
    QplWindow* frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    std::unique_ptr<Chart> chart = std::make_unique<Chart>();
    BenchChart() {
        chart->owner = frame;
        chart->originY = 6000000;
    }
    // Ends a run: the document's own element list `own` is current again,
    // and the run's scratch list and the chart's output list are freed.
    void endRun(RecordList* own, RecordList* scratch) {
        d->elements = own;
        freeElementList(scratch);
        freeRecordList(chart->primitives);
        chart->primitives = nullptr;
    }
    ~BenchChart() {
        freeMem(chart->workPointer2);
        endGraphBenchmark(frame, d, dir);
    }
};
