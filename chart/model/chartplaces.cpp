// The place entries of a computation: one per row or column of the chart's
// data (or a fixed number for some kinds), with the two end entries last.
#include <algorithm>
#include <cstring>
#include <limits>

#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"

namespace {

constexpr uint32_t kPlacesTextTable = 0x200;      // kindFlags
constexpr uint32_t kFixedPlaceKinds = 0x03000008; // kindFlags 0x08, 0x1000000, 0x2000000
constexpr uint32_t kAreaKind = 0x04;              // kindFlags
constexpr uint32_t kAreaFixedPlaces = 0x40000;    // stateFlags with kAreaKind
constexpr uint32_t kExtraPlaceKind = 0x10000;     // kindFlags
constexpr uint32_t kExtraPlaceOption = 0x1000000; // template options
constexpr int32_t kNoStepFromPlaces = 0x800;      // value1 of the first value box
constexpr int32_t kFixedPlaceCount = 34;

using PlaceOffset = int32_t[2];

// Whether the chart is drawn per row of its data rather than per column.
bool drawnPerRow(const Chart* chart) {
    return chart->kind == 3 || (chart->kind == 6 && chart->subtype >= 1 && chart->subtype <= 3);
}

// The number of entries the computation needs (64 bits: a large store must
// not wrap).
int64_t neededPlaces(const Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    const uint32_t kinds = chart->kindFlags;
    if (kinds & kPlacesTextTable) return 2 * int64_t{store.columns} + store.rows + 10;
    if ((kinds & kFixedPlaceKinds) || ((kinds & kAreaKind) && (chart->stateFlags & kAreaFixedPlaces)))
        return kFixedPlaceCount;
    int64_t n = (drawnPerRow(chart) ? int64_t{store.rows} : int64_t{store.columns}) + 2;
    if ((kinds & kExtraPlaceKind) && (chart->templateCurve.options & kExtraPlaceOption)) n += 2;
    return n;
}

// Fills the entries from `first` up to (not including) `end` of grown
// arrays whose old entries before `first` are in place.
void fillGap(Chart* chart, int32_t first, int32_t end) {
    ChartPlace* places = chart->places;
    PlaceOffset* offsets = chart->placeOffsets;
    const bool noStep = first <= 0 || (chart->valueBoxes[0].value1 & kNoStepFromPlaces);
    double stepX = 0, stepY = -1;
    if (!noStep && first >= 2) {
        stepX = places[first - 1].x - places[first - 2].x;
        stepY = places[first - 1].y - places[first - 2].y;
    }
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        ChartPlace& place = places[i];
        place = ChartPlace{};
        offsets[i][0] = offsets[0][0];
        offsets[i][1] = offsets[0][1];
        if (noStep) continue;
        place.x = places[i - 1].x + stepX;
        place.y = places[i - 1].y + stepY;
        place.flags = places[first - 1].flags;
    }
}

} // namespace

int16_t sizePlaces(Chart* chart) {
    const int64_t wanted = neededPlaces(chart);
    // placeCount is a 16-bit count: a chart that needs more entries cannot
    // be computed, as when memory runs out.
    if (wanted < 0 || wanted > std::numeric_limits<int16_t>::max()) return 0;
    const auto count = static_cast<int32_t>(wanted);
    const int32_t old = chart->places ? chart->placeCount : 0;
    if (count == old && chart->places) return 1;

    auto* places = static_cast<ChartPlace*>(allocMem(count * static_cast<int32_t>(sizeof(ChartPlace))));
    auto* offsets = static_cast<PlaceOffset*>(allocMem(count * static_cast<int32_t>(sizeof(PlaceOffset))));
    if (!places || !offsets) {
        freeMem(places);
        freeMem(offsets);
        return 0;
    }
    const int32_t kept = std::min(old, count);
    if (kept > 0) {
        std::memcpy(places, chart->places, sizeof(ChartPlace) * kept);
        if (chart->placeOffsets) std::memcpy(offsets, chart->placeOffsets, sizeof(PlaceOffset) * kept);
    }
    freeMem(chart->places);
    freeMem(chart->placeOffsets);
    chart->places = places;
    chart->placeOffsets = offsets;
    chart->placeCount = static_cast<int16_t>(count);
    if (count <= old || (chart->kindFlags & kPlacesTextTable)) return 1;

    // Grown: the two end entries move to the end, the gap before them is
    // filled by the step of the entries before it.
    const int32_t first = old >= 2 ? old - 2 : 0;
    if (old >= 2) {
        for (int32_t k = 1; k <= 2; ++k) {
            places[count - k] = places[old - k];
            offsets[count - k][0] = offsets[old - k][0];
            offsets[count - k][1] = offsets[old - k][1];
        }
        fillGap(chart, first, count - 2);
    } else {
        fillGap(chart, 0, count);
    }
    return 1;
}
