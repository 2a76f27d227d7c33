// Fuzz target of the reader of the oldest chart records (versions 26 to 37):
// the first byte chooses the version, the rest is the record behind the font
// table. A record that reads keeps its texts inside their fields and its data
// store in its dimensions, and what is written of it in the current version
// reads back. Built as a libFuzzer target with -DQAVO_FUZZ=ON under clang,
// and always as the replay test beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chart/model/chartfile.h"
#include "framework/files/streamfile.h"
#include "tests/fuzz/fuzz_chart_support.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool endsInside(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void checkFields(const Chart* chart) {
    if (!endsInside(chart->templateCurve.sourceName, 162)) std::abort();
    for (const ChartCurve& slot : chart->slots)
        if (!endsInside(slot.sourceName, 162)) std::abort();
    const ChartDataStore& store = chart->dataStore;
    if (store.rows < 1 || store.columns < 1 || !store.columnInfo || !store.rowNames || !store.columnNames) std::abort();
    for (int32_t i = 0; i < store.columns; ++i)
        if (!endsInside(store.columnInfo[i].displayFormat, 38)) std::abort();
    for (int32_t j = 0; j <= store.rows; ++j)
        if (!store.rowNames[j]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The version word and an empty font table, then the record.
    std::vector<uint8_t> record = {0, static_cast<uint8_t>(26 + data[0] % 12), 0, 0};
    record.insert(record.end(), data + 1, data + size);
    Chart* chart = fuzz::newChart();
    if (!chart) return 0;
    if (fuzz::readChartFrom(record.data(), record.size(), chart)) {
        checkFields(chart);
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
