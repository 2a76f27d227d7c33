// Fuzz target of the chart record reader: any bytes are read as a chart
// record; a record that reads is written again, and what was written must
// read back. Built as a libFuzzer target with -DQAVO_FUZZ=ON under clang, and
// always as the replay test beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chart/model/chartfile.h"
#include "framework/files/streamfile.h"
#include "tests/fuzz/fuzz_chart_support.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Chart* chart = fuzz::newChart();
    if (!chart) return 0;
    if (fuzz::readChartFrom(data, size, chart)) {
        char* buffer = nullptr;
        size_t written = 0;
        StreamFile out{};
        out.handle = open_memstream(&buffer, &written);
        out.open = out.handle ? 1 : 0;
        const int ok = out.open && writeChart(&out, chart);
        closeStream(&out);
        if (ok) {
            Chart* again = fuzz::newChart();
            if (again && !fuzz::readChartFrom(reinterpret_cast<const uint8_t*>(buffer), written, again)) std::abort();
            if (again) fuzz::releaseChart(again);
        }
        std::free(buffer);
    }
    fuzz::releaseChart(chart);
    return 0;
}
