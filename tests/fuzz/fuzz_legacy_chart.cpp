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

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"

namespace {

// Reports are expected by the thousand here; they go nowhere.
int16_t dropMessage(StringId, int16_t, bool, std::span<const MessageArg>) { return 0; }
void dropText(const char*) {}
void dropTone() {}
constexpr AlertOps kSilentOps = {
    .showMessage = dropMessage,
    .soundWarningTone = dropTone,
    .showSystemMessage = dropText,
    .writeDebugLine = dropText,
};

Chart* newChart() {
    Chart* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (chart) initChart(chart);
    return chart;
}

void releaseChart(Chart* chart) {
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}

int readFrom(const uint8_t* data, size_t size, Chart* chart) {
    StreamFile stream{};
    static const uint8_t one = 0;
    stream.handle = fmemopen(const_cast<uint8_t*>(size ? data : &one), size ? size : 1, "rb");
    if (!stream.handle) return 0;
    stream.open = 1;
    if (!size) std::fseek(stream.handle, 1, SEEK_SET);
    const int ok = readChart(chart, &stream);
    closeStream(&stream);
    return ok;
}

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
    setAlertOps(&kSilentOps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The version word and an empty font table, then the record.
    std::vector<uint8_t> record = {0, static_cast<uint8_t>(26 + data[0] % 12), 0, 0};
    record.insert(record.end(), data + 1, data + size);
    Chart* chart = newChart();
    if (!chart) return 0;
    if (readFrom(record.data(), record.size(), chart)) {
        checkFields(chart);
        char* buffer = nullptr;
        size_t written = 0;
        StreamFile out{};
        out.handle = open_memstream(&buffer, &written);
        out.open = out.handle ? 1 : 0;
        const int ok = out.open && writeChart(&out, chart);
        closeStream(&out);
        if (ok) {
            Chart* again = newChart();
            if (again && !readFrom(reinterpret_cast<const uint8_t*>(buffer), written, again)) std::abort();
            if (again) releaseChart(again);
        }
        std::free(buffer);
    }
    releaseChart(chart);
    return 0;
}
