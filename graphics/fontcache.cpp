// Allocation and release of the font metric cache.
#include "graphics/fontcache.h"

#include "framework/base/memory.h"

// Global: font metrics are cached once for every context of the program.
FontMetricBlock* fontMetricCache = nullptr;
int32_t fontMetricCacheCount = 0;

int16_t allocFontMetricCache(int32_t fonts) {
    // Even with no fonts the cache exists, so that it is built only once.
    const int32_t blocks = fonts > 0 ? fonts : 1;
    if (blocks > INT32_MAX / static_cast<int32_t>(sizeof(FontMetricBlock))) return 0;
    auto* cache = static_cast<FontMetricBlock*>(allocMem(blocks * static_cast<int32_t>(sizeof(FontMetricBlock))));
    if (!cache) return 0;
    for (int32_t f = 0; f < blocks; ++f)
        for (CharMetrics& c : cache[f].chars) c.advance = -1;
    fontMetricCache = cache;
    fontMetricCacheCount = fonts > 0 ? fonts : 0;
    return 1;
}

void freeFontMetricCache() {
    freeMem(fontMetricCache);
    fontMetricCache = nullptr;
    fontMetricCacheCount = 0;
}
