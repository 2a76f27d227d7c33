// Tick-list texts that users type for an axis, on any bytes: the list has
// one entry per token of the text format, every label is a piece of the
// text between braces, labels come out with their slashes doubled, values
// handed out are usable (positive on a logarithmic axis) or missing, and
// the range of a list holds its values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "chart/layout/ticklist.h"
#include "chart/model/chartaxis.h"
#include "chart/model/chartenums.h"
#include "framework/base/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The tokens of the text format, counted on a copy.
int32_t countTokens(const std::string& text) {
    int32_t count = 0;
    size_t p = 0;
    const size_t n = text.size();
    while (true) {
        while (p < n && text[p] == ' ') ++p;
        const size_t start = p;
        while (p < n && text[p] != ' ' && text[p] != '{') ++p;
        if (p < n && text[p] == '{') {
            while (p < n && text[p] != '}') ++p;
            if (p < n) ++p;
        }
        if (p == start) return count;
        ++count;
        ++p; // the character at the end is the separator
        if (p > n) return count;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    TickList* list = parseTickList(text.c_str());
    fuzz::check(list != nullptr, "a tick list could not be parsed with memory at hand");
    fuzz::check(list->count == countTokens(text), "the list does not have one entry per token");
    bool anyNan = false;
    for (int32_t i = 0; i < list->count; ++i) {
        const TickEntry& e = list->entries[i];
        if (std::isnan(e.value)) anyNan = true;
        if (!e.label) continue;
        fuzz::check(e.label[0] != '\0', "an empty label was kept");
        fuzz::check(text.find("{" + std::string(e.label)) != std::string::npos, "a label is no piece of the text");
        char* copy = nullptr;
        fuzz::check(getTickListLabel(&copy, list, static_cast<int16_t>(i)) == 1 || i > INT16_MAX,
                    "a label could not be handed out");
        if (copy) {
            size_t slashes = 0;
            for (const char* c = e.label; *c; ++c) slashes += *c == '/';
            fuzz::check(std::strlen(copy) == std::strlen(e.label) + slashes, "the slashes of a label were not doubled");
            freeMem(copy);
        }
    }
    ChartAxis linear{};
    ChartAxis log{};
    log.scaleTransform = scaleLog10;
    for (int16_t i = 0; i < list->count && i < 64; ++i) {
        int16_t index = i;
        const double v = getTickListValue(&linear, list, &index, 1);
        fuzz::check(index == i, "a linear axis moved the index");
        fuzz::check(v == kMissingValue || std::isnan(v) || std::isfinite(v), "a linear axis handed out infinity");
        const double w = getTickListValue(&log, list, &index, 1);
        fuzz::check(w == kMissingValue || w > 0 || std::isnan(w), "a log axis handed out a value it cannot show");
    }
    freeTickList(list);

    ChartAxis axis{};
    axis.flags = kAxisTickList;
    axis.tickListText = const_cast<char*>(text.c_str());
    double low = 0, high = 0;
    const int16_t spans = getTickListRange(&axis, &low, &high);
    fuzz::check(spans == (countTokens(text) > 0 ? 1 : 0), "a list spans nothing or an empty one spans something");
    if (spans && !anyNan) fuzz::check(low <= high, "the range of a list is reversed");
    return 0;
}
