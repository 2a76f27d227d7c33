// The timing loop the import benchmarks share: each run reads into a fresh
// table with its cursor at (0, 0); only the import is timed, its answer is
// checked afterwards.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

#include "table/tabledocument.h"
#include "table/tableprefs.h"

// `import` (TableDocument*) answers whether the reader succeeded, `check`
// (const TableDocument*) whether the table holds what the file does.
template <typename Import, typename Check>
void runTableImportBenchmark(benchmark::State& state, Import import, Check check, int64_t fileBytes) {
    tablePreferences.autoNaming = false;
    bool right = true;
    for (auto _ : state) {
        TableDocument* doc = newTableDocument();
        doc->selLine1 = doc->selLine2 = 0;
        doc->selColumn1 = doc->selColumn2 = 0;
        if (!import(doc)) right = false;
        state.PauseTiming();
        right = right && check(doc);
        deleteTableDocument(doc);
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the imported table is wrong");
    state.SetBytesProcessed(state.iterations() * fileBytes);
}
