// Writing and reading the extension area behind a chart record.
#include "chart/model/chartextensions.h"

#include <cstring>

#include "chart/model/chartfileio.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

namespace {

constexpr char kSignature[4] = {'Q', 'E', 'X', 'T'};
constexpr char kMinorTickLists[4] = {'M', 'T', 'K', 'L'};
constexpr int64_t kItemHeaderBytes = 8;

bool hasText(const char* text) { return text && *text; }

// Bytes of the minor tick list item's payload; 0 when no axis has a list.
int64_t minorListBytes(const Chart& chart) {
    int64_t bytes = 0;
    for (const ChartAxis& axis : chart.axes)
        if (hasText(axis.minorTickListText))
            bytes += 2 + 4 + static_cast<int64_t>(std::strlen(axis.minorTickListText)) + 1;
    return bytes ? bytes + 2 : 0;
}

void putMinorLists(ChartFileContext& ctx, const Chart& chart, int64_t bytes) {
    putRaw(ctx, kMinorTickLists, 4);
    putLe32(ctx, static_cast<int32_t>(bytes));
    int16_t count = 0;
    for (const ChartAxis& axis : chart.axes)
        count = static_cast<int16_t>(count + (hasText(axis.minorTickListText) ? 1 : 0));
    putLe16(ctx, count);
    for (int16_t n = 0; n < kChartAxisCount; ++n) {
        if (!hasText(chart.axes[n].minorTickListText)) continue;
        putLe16(ctx, n);
        putCstr(ctx, chart.axes[n].minorTickListText);
    }
}

// A counted text of the area; a length past the area is damage, lack of
// memory is reported and leaves the text out.
char* getAreaText(ChartFileContext& ctx) {
    const int32_t n = getLe32(ctx);
    if (n < 0 || n > ctx.bytesLeft) throw ChartFileError{kChartDamaged};
    if (n == 0) return nullptr;
    char* text = static_cast<char*>(allocMem(n + 1));
    if (!text) {
        alertMessage(ids::graph::outOfMemory);
        skipBytes(ctx, n);
        return nullptr;
    }
    try {
        getRaw(ctx, text, n);
    } catch (const ChartFileError&) {
        freeMem(text);
        throw;
    }
    text[n] = '\0';
    return text;
}

// The minor tick lists; a list for an axis record that does not exist is
// read and dropped.
void getMinorLists(ChartFileContext& ctx, Chart& chart) {
    const int16_t count = getLe16(ctx);
    requireBytes(ctx, count, 6);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t n = getLe16(ctx);
        char* text = getAreaText(ctx);
        if (n < 0 || n >= kChartAxisCount) {
            freeMem(text);
            continue;
        }
        freeMem(chart.axes[n].minorTickListText);
        chart.axes[n].minorTickListText = text;
    }
}

void dropMinorLists(Chart& chart) {
    for (ChartAxis& axis : chart.axes) {
        freeMem(axis.minorTickListText);
        axis.minorTickListText = nullptr;
    }
}

// The items of an area of `size` bytes; reads stop at its end.
void getItems(ChartFileContext& ctx, Chart& chart, int32_t size) {
    const int64_t after = ctx.bytesLeft - size;
    ctx.bytesLeft = size;
    try {
        while (ctx.bytesLeft >= kItemHeaderBytes) {
            char tag[4];
            getRaw(ctx, tag, 4);
            const int32_t length = getLe32(ctx);
            if (length < 0 || length > ctx.bytesLeft) throw ChartFileError{kChartDamaged};
            const int64_t itemEnd = ctx.bytesLeft - length;
            if (std::memcmp(tag, kMinorTickLists, 4) == 0) {
                const int64_t outer = ctx.bytesLeft;
                ctx.bytesLeft = length;
                getMinorLists(ctx, chart);
                ctx.bytesLeft = outer - (length - ctx.bytesLeft);
            }
            skipBytes(ctx, static_cast<int32_t>(ctx.bytesLeft - itemEnd));
        }
    } catch (const ChartFileError&) {
        dropMinorLists(chart);
    }
    ctx.bytesLeft = after;
}

} // namespace

void writeChartExtensions(ChartFileContext& ctx, const Chart& chart) {
    const int64_t minor = minorListBytes(chart);
    if (minor == 0) return;
    const int64_t items = kItemHeaderBytes + minor;
    if (items > INT32_MAX) throw ChartFileError{kChartWriteFailed};
    putRaw(ctx, kSignature, 4);
    putLe32(ctx, static_cast<int32_t>(items));
    putMinorLists(ctx, chart, minor);
}

void readChartExtensions(ChartFileContext& ctx, Chart& chart) {
    // Only a stream that knows its end is looked at: the peek must not run
    // into bytes that belong to the next chunk of a graph file unseen.
    if (ctx.bytesLeft < kItemHeaderBytes) return;
    const int32_t here = tellStream(ctx.stream);
    char signature[4];
    if (here < 0 || !readBytes(ctx.stream, signature, 4) || std::memcmp(signature, kSignature, 4) != 0) {
        seekStream(ctx.stream, 0, here);
        return;
    }
    ctx.bytesLeft -= 4;
    int32_t size = 0;
    if (!readInt32(ctx.stream, &size)) return;
    ctx.bytesLeft -= 4;
    if (size < 0 || size > ctx.bytesLeft) return;
    getItems(ctx, chart, size);
}
