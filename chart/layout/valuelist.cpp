// Value lists of tick sets.
#include "chart/layout/valuelist.h"

#include <algorithm>

#include "chart/model/chart.h"
#include "framework/base/memory.h"

// Reads, clears and fills a growable array of doubles whose count always matches its allocated
// size, so storing past the end reallocates.
double getValueListItem(const ValueList* list, int32_t i) { return list->values[i]; }

void clearValueList(ValueList* list) {
    freeMem(list->values);
    list->values = nullptr;
    list->count = 0;
}

int16_t setValueListItem(Chart* chart, ValueList* list, int32_t i, double x) {
    // The highest index is 32766, which makes the count 32767, the most it can hold.
    if (i < 0 || i >= INT16_MAX) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    if (i >= list->count) {
        const int32_t oldSize = list->count * static_cast<int32_t>(sizeof(double));
        void* grown = reallocMem(list->values, (i + 1) * static_cast<int32_t>(sizeof(double)), oldSize);
        if (!grown) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        list->values = static_cast<double*>(grown);
        // With count 2 and i 5, entries 2 to 5 are zeroed before x goes into 5.
        std::fill(list->values + list->count, list->values + i + 1, 0.0);
        list->count = static_cast<int16_t>(i + 1);
    }
    list->values[i] = x;
    return 1;
}
