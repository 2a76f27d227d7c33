// Drawing to page coordinates.
#include "chart/3d/pagepoint.h"

#include <algorithm>

#include "chart/model/chart.h"

namespace {

int32_t clampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

PagePoint toPagePoint(const Chart* chart, int32_t x, int32_t y) {
    // The differences are taken in 64 bits before clamping. With origin y 1000, a drawing y of 300
    // becomes page y 700.
    return PagePoint{clampToInt32(int64_t{x} - chart->originX), clampToInt32(int64_t{chart->originY} - y)};
}
