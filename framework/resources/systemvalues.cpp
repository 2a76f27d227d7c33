// System colours and cached system values.
#include "framework/resources/systemvalues.h"

#include "framework/base/national.h"

namespace {

// Global: the seam's one table, set at start-up by setSystemValueOps.
const SystemValueOps* source = nullptr;

// Built-in values of the program's flat style.
constexpr ColourRecord kDefaultColours[7] = {
    {0, 0, 0, 0},       {212, 208, 200, 0}, {255, 255, 255, 0}, {204, 204, 204, 0},
    {128, 128, 128, 0}, {0, 64, 128, 0},    {255, 255, 255, 0},
};
constexpr int32_t kDefaultDialogUnitHeight = 16;
constexpr int32_t kDefaultBlinkPeriod = 500;
constexpr int32_t kDefaultScrollPeriod = 50;
constexpr int32_t kDefaultDragButton = 2;
constexpr int32_t kDefaultContextMenuAction = 2;
constexpr int32_t kDefaultContextMenuKeys = 0;

// While known is false, colour holds nothing usable. Static storage starts every slot as unknown.
struct CachedColour {
    bool known;
    ColourRecord colour;
};
// Global: the window system's colours and metrics are the same for the whole
// program; they are asked for once and kept.
CachedColour cachedColours[3]; // kinds 2 to 4

// Slots are indexed directly by metric number, 0 to 8, so a new cached number above 8 needs a
// larger count here as well as a case in computeMetric.
constexpr int kMetricSlots = 9;
bool metricKnown[kMetricSlots];
int32_t metricValue[kMetricSlots];

// Only an empty slot gives the fallback; an installed query's answer is passed on as it is, even 0
// or a negative number.
int32_t ask(int32_t (*query)(), int32_t fallback) {
    if (!query) return fallback;
    return query();
}

// The kind indexes the table unchecked, so it must be 0 to 6; getSystemColour ensures this. The
// default is assigned again when the query answers 0, since it may already have written to c.
ColourRecord readColour(int16_t kind) {
    ColourRecord c = kDefaultColours[kind];
    if (source && source->queryColour && !source->queryColour(kind, &c)) c = kDefaultColours[kind];
    c.black = 0;
    return c;
}

// 1000 / period, for periods of at least 1 ms.
int32_t ratePerSecond(int32_t period) { return period > 0 ? 1000 / period : 1000; }

int32_t computeMetric(int16_t number) {
    switch (number) {
        case 2: return ask(source ? source->queryDialogUnitHeight : nullptr, kDefaultDialogUnitHeight);
        // The default period of 500 ms gives 1000 / 500 = 2 per second; a period above 1000 ms
        // gives 0 by integer division.
        case 3: return ratePerSecond(ask(source ? source->queryBlinkPeriod : nullptr, kDefaultBlinkPeriod));
        case 4: return ratePerSecond(ask(source ? source->queryScrollPeriod : nullptr, kDefaultScrollPeriod));
        case 6: return ask(source ? source->queryDragButton : nullptr, kDefaultDragButton);
        case 7: return ask(source ? source->queryContextMenuAction : nullptr, kDefaultContextMenuAction);
        case 8: return ask(source ? source->queryContextMenuKeys : nullptr, kDefaultContextMenuKeys);
        default: return 0;
    }
}

// Clearing the flags is enough: old values stay in place but are overwritten before they are next
// read.
void resetCache() {
    for (auto& c : cachedColours) c.known = false;
    for (auto& k : metricKnown) k = false;
}

} // namespace

void setSystemValueOps(const SystemValueOps* s) {
    source = s;
    // Without this, values obtained from the previous table would go on being returned.
    resetCache();
}

void getSystemColour(int16_t kind, ColourRecord* out) {
    if (kind < 1 || kind > 6) {
        *out = ColourRecord{0, 0, 0, 0};
        return;
    }
    if (kind >= syscolour::white && kind <= syscolour::darkGrey) {
        // Kind 2 maps to slot 0 and kind 4 to slot 2.
        CachedColour& cached = cachedColours[kind - syscolour::white];
        if (!cached.known) cached = CachedColour{true, readColour(kind)};
        *out = cached.colour;
        return;
    }
    *out = readColour(kind);
}

int32_t getSystemMetric(int16_t number) {
    switch (number) {
        case 0: resetCache(); return 0;
        case 9: return 1;
        case 10: return 4;
        case 14: return getNationalDigits();
        default: break;
    }
    // Numbers 1 and 5 pass this check and are cached as 0, the default answer of computeMetric.
    if (number < 0 || number >= kMetricSlots) return 0;
    if (!metricKnown[number]) {
        metricValue[number] = computeMetric(number);
        metricKnown[number] = true;
    }
    return metricValue[number];
}

int16_t setSystemOption(int16_t option, int32_t) { return option == 12; }

void noteWindowAlive(void*, int16_t) {}
