// Fuzz target of the reader of the oldest chart records (versions 12 to 37):
// the first byte chooses the version (below 12: 26 and up, else one of the
// versions 12 to 21), the rest is the record behind the font table. Titles
// of the oldest records are measured on a context of fixed character sizes. A record that reads keeps its texts inside
// their fields and its data store in its dimensions, and what is written of it in the current version reads back. Built
// as a libFuzzer target with -DQAVO_FUZZ=ON under clang, and always as the replay test beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chart/model/chartfile.h"
#include "chart/model/legacychart.h"
#include "graphics/vgc.h"
#include "text/textmeasure.h"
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

constexpr int16_t kOldVersions[] = {12, 13, 14, 15, 16, 18, 19, 20, 21};

void charWidths(Vgc* vgc, uint8_t, int32_t* advance, int32_t* leading, int32_t* trailing) {
    *advance = vgc->text.size / 100 + 1;
    if (leading) *leading = 0;
    if (trailing) *trailing = 0;
}

void fontMetrics(Vgc* vgc, TextMetrics* metrics) {
    const int32_t size = vgc->text.size;
    *metrics = TextMetrics{size / 20, size / 80, size / 15, size / 60, 0};
}

constexpr TextMeasureOps kFixedMeasure = {
    .getCharWidths = charWidths,
    .getFontMetrics = fontMetrics,
    .drawTextPositioned = nullptr,
};

// Global: the measuring context of every run, handed out for any chart.
Vgc gContext{};
int gOwner = 0;

Vgc* getContext(const void*) { return &gContext; }

constexpr ChartPageOriginOps kWindowOps = {.getPageOrigin = nullptr, .getViewContext = getContext};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    setTextMeasureOps(&kFixedMeasure);
    setChartPageOriginOps(&kWindowOps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The version word and an empty font table (from version 20 on), then the record.
    const int16_t version = data[0] < 12 ? 26 + data[0] : kOldVersions[(data[0] - 12) % 9];
    std::vector<uint8_t> record = {0, static_cast<uint8_t>(version)};
    if (version >= 20) record.insert(record.end(), {0, 0});
    record.insert(record.end(), data + 1, data + size);
    Chart* chart = fuzz::newChart();
    if (!chart) return 0;
    chart->owner = &gOwner;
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
