// Fuzz target of the chart record reader: any bytes are read as a chart
// record; a record that reads is written again, and what was written must
// read back. Built as a libFuzzer target with -DQAVO_FUZZ=ON under clang, and
// always as the replay test beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    // fmemopen takes no empty buffer: one byte, read from its end.
    static const uint8_t one = 0;
    stream.handle = fmemopen(const_cast<uint8_t*>(size ? data : &one), size ? size : 1, "rb");
    if (!stream.handle) return 0;
    stream.open = 1;
    if (!size) std::fseek(stream.handle, 1, SEEK_SET);
    const int ok = readChart(chart, &stream);
    closeStream(&stream);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setAlertOps(&kSilentOps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Chart* chart = newChart();
    if (!chart) return 0;
    if (readFrom(data, size, chart)) {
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
