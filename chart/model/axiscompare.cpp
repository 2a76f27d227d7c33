// Comparing two axes by their stored form.
#include "chart/model/axiscompare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/model/chartaxis.h"
#include "chart/model/chartfile.h"
#include "framework/files/streamfile.h"

namespace {

// The axis's bytes in a chart record, in a block the caller frees; null
// when the memory or the write failed.
char* storedAxis(const ChartAxis* axis, size_t* size) {
    char* buffer = nullptr;
    *size = 0;
    StreamFile stream{};
    stream.handle = open_memstream(&buffer, size);
    if (!stream.handle) return nullptr;
    stream.open = 1;
    const int written = writeAxisRecord(&stream, axis);
    closeStream(&stream);
    if (!written) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

// A text that is empty is no text: a page writes "" where the axis had
// none. The axis is a shallow copy; nothing is freed.
void withoutEmptyTexts(ChartAxis* axis) {
    for (char** text :
         {&axis->labels.prefix, &axis->labels.suffix, &axis->labels2.prefix, &axis->labels2.suffix, &axis->titleText,
          &axis->tickListText, &axis->minorTickListText, &axis->backgroundText, &axis->extraText})
        if (*text && !**text) *text = nullptr;
    for (AxisMark& mark : axis->marks)
        if (mark.text && !*mark.text) mark.text = nullptr;
}

} // namespace

bool sameStoredAxis(const ChartAxis* a, const ChartAxis* b) {
    ChartAxis x = *a, y = *b;
    for (ChartAxis* axis : {&x, &y}) withoutEmptyTexts(axis);
    size_t sizeA = 0, sizeB = 0;
    char* bytesA = storedAxis(&x, &sizeA);
    char* bytesB = storedAxis(&y, &sizeB);
    // The minor tick list is stored behind the chart record, not in the
    // axis's own bytes.
    const char* minorA = x.minorTickListText ? x.minorTickListText : "";
    const char* minorB = y.minorTickListText ? y.minorTickListText : "";
    const bool same = bytesA && bytesB && sizeA == sizeB && std::memcmp(bytesA, bytesB, sizeA) == 0 &&
                      std::strcmp(minorA, minorB) == 0;
    std::free(bytesA);
    std::free(bytesB);
    return same;
}
