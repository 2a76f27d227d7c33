// The counter behind chart identity keys.
#include "chart/model/chartkey.h"

#include <atomic>
#include <cstdint>

#include "chart/model/chart.h"

namespace {

// Global: one counter for the whole program, so that no two charts of any
// document share a key; charts are made in the GUI thread and in chart jobs.
std::atomic<int32_t> lastKey{0};

int32_t nextKey() {
    int32_t key = lastKey.load();
    int32_t next;
    do {
        next = key == INT32_MAX ? 1 : key + 1;
    } while (!lastKey.compare_exchange_weak(key, next));
    return next;
}

} // namespace

int32_t chartKey(Chart* chart) {
    if (chart->headerValue < 1) chart->headerValue = nextKey();
    return chart->headerValue;
}

int32_t renewChartKey(Chart* chart) {
    chart->headerValue = nextKey();
    return chart->headerValue;
}
