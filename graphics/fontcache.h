// The per-font cache of character metrics measured on the screen, shared by
// every context for device-independent text measurement.
#pragma once
#include <cstdint>

// Metrics of the current font and size, page units.
struct TextMetrics {
    int32_t lowerCaseAscent;
    int32_t lowerCaseDescent;
    int32_t maxAscender;
    int32_t maxDescender;
    int16_t charSlope; // degrees; non-zero for italic fonts
};

// Advance and bearings of one character at the reference size, device units;
// an advance of -1 marks a character not yet measured.
struct CharMetrics {
    int16_t advance;
    int16_t leading;
    int16_t trailing;
};

// One block per entry of the font table.
struct FontMetricBlock {
    CharMetrics chars[256];
    int16_t metricsValid;
    TextMetrics metrics;
};

// Allocated at the first screen open (one block per font), freed by
// shutdownVgcDrivers; null outside that time.
extern FontMetricBlock* fontMetricCache;
extern int32_t fontMetricCacheCount;

// Allocates the cache for `fonts` fonts with every character unmeasured and
// every font's metrics invalid; 1, or 0 on lack of memory.
int16_t allocFontMetricCache(int32_t fonts);
void freeFontMetricCache();
