// The point-label registry. Categories are found through two hash tables
// (by key and by position key), each holding the first category of a key,
// so that filing labels over many categories costs no search of the list.
#include "chart/render/labelregistry.h"

#include <cstring>

#include "chart/model/chart.h"
#include "chart/model/chartcurve.h"
#include "framework/base/memory.h"

struct LabelRegistryIndex {
    int32_t* byKey;      // category numbers, -1 free
    int32_t* byPosition; // the same by position key
    int32_t slots;       // a power of two
};

namespace {

constexpr uint32_t kIntervalBars = 0x40; // ChartCurve::options

uint32_t hashKey(int32_t key) {
    uint32_t h = static_cast<uint32_t>(key) * 0x9E3779B1u;
    return h ^ (h >> 15);
}

int32_t categoryKey(const BarLabelCategory& c, bool byPosition) { return byPosition ? c.positionKey : c.key; }

// The first category of the key, or -1.
int32_t findCategory(const LabelRegistry* r, int32_t key, bool byPosition) {
    if (!r->index) return -1;
    const int32_t* table = byPosition ? r->index->byPosition : r->index->byKey;
    const uint32_t mask = static_cast<uint32_t>(r->index->slots) - 1;
    for (uint32_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        if (table[i] < 0) return -1;
        if (categoryKey(r->categories[table[i]], byPosition) == key) return table[i];
    }
}

// Enters category c unless an earlier one holds its key.
void enterCategory(const LabelRegistry* r, LabelRegistryIndex* index, int32_t c, bool byPosition) {
    int32_t* table = byPosition ? index->byPosition : index->byKey;
    const uint32_t mask = static_cast<uint32_t>(index->slots) - 1;
    const int32_t key = categoryKey(r->categories[c], byPosition);
    for (uint32_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        if (table[i] < 0) {
            table[i] = c;
            return;
        }
        if (categoryKey(r->categories[table[i]], byPosition) == key) return;
    }
}

void freeIndex(LabelRegistryIndex* index) {
    if (!index) return;
    freeMem(index->byKey);
    freeMem(index->byPosition);
    freeMem(index);
}

// A new index of `slots` entries holding categories 0..count-1, or null.
LabelRegistryIndex* buildIndex(const LabelRegistry* r, int32_t slots, int32_t count) {
    auto* index = static_cast<LabelRegistryIndex*>(allocMem(sizeof(LabelRegistryIndex)));
    if (!index) return nullptr;
    const auto bytes = static_cast<int32_t>(slots * sizeof(int32_t));
    index->slots = slots;
    index->byKey = static_cast<int32_t*>(allocMem(bytes));
    index->byPosition = index->byKey ? static_cast<int32_t*>(allocMem(bytes)) : nullptr;
    if (!index->byPosition) {
        freeIndex(index);
        return nullptr;
    }
    std::memset(index->byKey, 0xFF, bytes);
    std::memset(index->byPosition, 0xFF, bytes);
    for (int32_t c = 0; c < count; ++c) {
        enterCategory(r, index, c, false);
        enterCategory(r, index, c, true);
    }
    return index;
}

// Room for one more entry in the category: false when memory ran out.
bool reserveEntry(BarLabelCategory* c) {
    if (c->count < c->capacity) return true;
    const int32_t grown = c->capacity < 4 ? 4 : c->capacity * 2;
    if (grown > INT32_MAX / static_cast<int32_t>(sizeof(BarLabelEntry)) / 2) return false;
    void* block = reallocMem(c->entries, grown * static_cast<int32_t>(sizeof(BarLabelEntry)),
                             c->capacity * static_cast<int32_t>(sizeof(BarLabelEntry)));
    if (!block) return false;
    c->entries = static_cast<BarLabelEntry*>(block);
    c->capacity = grown;
    return true;
}

// Opens category `count` with the keys and an entry of room; false when
// memory ran out (the registry unchanged).
bool openCategory(LabelRegistry* r, int32_t key, int32_t positionKey) {
    if (r->count == r->capacity) {
        const int32_t grown = r->capacity < 16 ? 16 : r->capacity * 2;
        if (grown > INT32_MAX / static_cast<int32_t>(sizeof(BarLabelCategory)) / 2) return false;
        void* block = reallocMem(r->categories, grown * static_cast<int32_t>(sizeof(BarLabelCategory)),
                                 r->capacity * static_cast<int32_t>(sizeof(BarLabelCategory)));
        if (!block) return false;
        r->categories = static_cast<BarLabelCategory*>(block);
        r->capacity = grown;
    }
    BarLabelCategory& c = r->categories[r->count];
    c = BarLabelCategory{nullptr, key, positionKey, 0, 0};
    if (!reserveEntry(&c)) return false;
    // The index keeps under half full.
    if (!r->index || (r->count + 1) * 2 > r->index->slots) {
        int32_t slots = r->index ? r->index->slots * 2 : 64;
        while ((r->count + 1) * 2 > slots) slots *= 2;
        LabelRegistryIndex* index = buildIndex(r, slots, r->count);
        if (!index) {
            freeMem(c.entries);
            c.entries = nullptr;
            return false;
        }
        freeIndex(r->index);
        r->index = index;
    }
    enterCategory(r, r->index, r->count, false);
    enterCategory(r, r->index, r->count, true);
    ++r->count;
    return true;
}

} // namespace

int16_t newLabelRegistry(Chart*, LabelRegistry* registry) {
    *registry = LabelRegistry{nullptr, 0, 0, nullptr};
    return 1;
}

void freeLabelRegistry(LabelRegistry* registry) {
    for (int32_t i = 0; i < registry->count; ++i) freeMem(registry->categories[i].entries);
    freeMem(registry->categories);
    freeIndex(registry->index);
    *registry = LabelRegistry{nullptr, 0, 0, nullptr};
}

int16_t addBarLabel(Chart* chart, LabelRegistry* registry, int32_t key, int16_t elementId, int16_t barKind, int32_t x,
                    int32_t yBase, int32_t z, int32_t width, int32_t depth, int32_t y, double value, double secondValue,
                    int16_t baseInRange, ChartCurve* curve) {
    const bool byPosition = curve && (curve->options & kIntervalBars) != 0;
    int32_t c = findCategory(registry, byPosition ? x : key, byPosition);
    if (c >= 0 ? !reserveEntry(&registry->categories[c]) : !openCategory(registry, key, x)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    if (c < 0) c = registry->count - 1;
    BarLabelCategory& category = registry->categories[c];
    category.entries[category.count++] =
        BarLabelEntry{x, yBase, z, y, baseInRange, width, depth, value, secondValue, elementId, barKind, curve};
    return 1;
}
