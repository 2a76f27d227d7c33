// Comparing a chart with its stored form.
#include "chart/model/chartrecordcompare.h"

#include <cstdio>
#include <cstdlib>

#include "chart/model/chartfile.h"
#include "framework/files/streamfile.h"

// Writes a chart through the graph file writer into a memory stream and compares the bytes, so two
// states are equal when their stored forms match.
std::vector<char> copyChartRecord(const Chart* chart) {
    char* buffer = nullptr;
    size_t size = 0;
    StreamFile stream{};
    stream.handle = open_memstream(&buffer, &size);
    if (!stream.handle) return {};
    stream.open = 1;
    const int written = writeChartContents(&stream, chart);
    // The memory stream settles buffer and size only when flushed or closed, so both are read
    // after this.
    closeStream(&stream);
    std::vector<char> record;
    if (written && buffer) record.assign(buffer, buffer + size);
    std::free(buffer);
    return record;
}

bool matchesChartRecord(const std::vector<char>& before, const Chart* chart) {
    // Two failed writes would otherwise compare equal.
    if (before.empty()) return false;
    return copyChartRecord(chart) == before;
}
