// What the chart record fuzz targets share: a chart to read into, its
// release, and reading one record from the input's bytes.
#pragma once
#include <cstdint>
#include <cstdio>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"

namespace fuzz {

inline Chart* newChart() {
    Chart* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (chart) initChart(chart);
    return chart;
}

inline void releaseChart(Chart* chart) {
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}

// Reads one chart record from the bytes, an empty input too.
inline int readChartFrom(const uint8_t* data, size_t size, Chart* chart) {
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

} // namespace fuzz
