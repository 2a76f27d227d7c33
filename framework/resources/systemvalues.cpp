// System colours and cached system values.
#include "framework/resources/systemvalues.h"

#include "framework/base/national.h"

namespace {

const SystemValueOps* source = nullptr;

// Built-in values of the program's flat style.
constexpr ColourRecord defaultColours[7] = {
    {0, 0, 0, 0},       {212, 208, 200, 0}, {255, 255, 255, 0}, {204, 204, 204, 0},
    {128, 128, 128, 0}, {0, 64, 128, 0},    {255, 255, 255, 0},
};
constexpr int32_t defaultDialogUnitHeight = 16;
constexpr int32_t defaultBlinkPeriod = 500;
constexpr int32_t defaultScrollPeriod = 50;
constexpr int32_t defaultDragButton = 2;
constexpr int32_t defaultContextMenuAction = 2;
constexpr int32_t defaultContextMenuKeys = 0;

struct CachedColour {
    bool known;
    ColourRecord colour;
};
CachedColour cachedColours[3]; // kinds 2 to 4

constexpr int metricSlots = 9;
bool metricKnown[metricSlots];
int32_t metricValue[metricSlots];

int32_t ask(int32_t (*query)(), int32_t fallback) {
    if (!query) return fallback;
    return query();
}

ColourRecord readColour(int16_t kind) {
    ColourRecord c = defaultColours[kind];
    if (source && source->queryColour && !source->queryColour(kind, &c)) c = defaultColours[kind];
    c.black = 0;
    return c;
}

// 1000 / period, for periods of at least 1 ms.
int32_t ratePerSecond(int32_t period) {
    return period > 0 ? 1000 / period : 1000;
}

int32_t computeMetric(int16_t number) {
    switch (number) {
    case 2: return ask(source ? source->queryDialogUnitHeight : nullptr, defaultDialogUnitHeight);
    case 3: return ratePerSecond(ask(source ? source->queryBlinkPeriod : nullptr, defaultBlinkPeriod));
    case 4: return ratePerSecond(ask(source ? source->queryScrollPeriod : nullptr, defaultScrollPeriod));
    case 6: return ask(source ? source->queryDragButton : nullptr, defaultDragButton);
    case 7: return ask(source ? source->queryContextMenuAction : nullptr, defaultContextMenuAction);
    case 8: return ask(source ? source->queryContextMenuKeys : nullptr, defaultContextMenuKeys);
    default: return 0;
    }
}

void resetCache() {
    for (auto& c : cachedColours) c.known = false;
    for (auto& k : metricKnown) k = false;
}

} // namespace

void setSystemValueOps(const SystemValueOps* s) {
    source = s;
    resetCache();
}

void getSystemColour(int16_t kind, ColourRecord* out) {
    if (kind < 1 || kind > 6) {
        *out = ColourRecord{0, 0, 0, 0};
        return;
    }
    if (kind >= syscolour::white && kind <= syscolour::darkGrey) {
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
    if (number < 0 || number >= metricSlots) return 0;
    if (!metricKnown[number]) {
        metricValue[number] = computeMetric(number);
        metricKnown[number] = true;
    }
    return metricValue[number];
}

int16_t setSystemOption(int16_t option, int32_t) {
    return option == 12;
}

void noteWindowAlive(void*, int16_t) {}
