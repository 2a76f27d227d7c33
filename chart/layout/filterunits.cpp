// Unit conversions of the curve filter's limits.
#include "chart/layout/filterunits.h"

#include <cstddef>
#include <type_traits>

#include "chart/model/chartparts.h"

// The chart model keeps a curve's filter block as CurveFilter, in the names of
// its file records; the filter reads the same block as FilterRecord. Every
// field lies at the same place with the same type, so that one block serves
// both: a change to either record breaks the build here.
namespace {
template <typename A, typename B>
constexpr bool kSameType = std::is_same_v<A, B>;
constexpr size_t kValue = sizeof(double);
} // namespace
static_assert(sizeof(FilterBand) == sizeof(CurveFilterStage));
static_assert(kSameType<decltype(FilterBand::enabled), decltype(CurveFilterStage::kind)>);
static_assert(offsetof(FilterBand, enabled) == offsetof(CurveFilterStage, kind));
static_assert(offsetof(FilterBand, low) == offsetof(CurveFilterStage, values) + 0 * kValue);
static_assert(offsetof(FilterBand, high) == offsetof(CurveFilterStage, values) + 1 * kValue);
static_assert(offsetof(FilterBand, width) == offsetof(CurveFilterStage, values) + 2 * kValue);
static_assert(offsetof(FilterBand, factor) == offsetof(CurveFilterStage, values) + 3 * kValue);
static_assert(sizeof(CurveFilterStage::values) == 4 * kValue);
static_assert(sizeof(FilterRecord) == sizeof(CurveFilter));
static_assert(kSameType<decltype(FilterRecord::transformLength), decltype(CurveFilter::mode)>);
static_assert(offsetof(FilterRecord, transformLength) == offsetof(CurveFilter, mode));
static_assert(offsetof(FilterRecord, highPassEdge) == offsetof(CurveFilter, values) + 0 * kValue);
static_assert(offsetof(FilterRecord, highPassWidth) == offsetof(CurveFilter, values) + 1 * kValue);
static_assert(offsetof(FilterRecord, highPassFactor) == offsetof(CurveFilter, values) + 2 * kValue);
static_assert(offsetof(FilterRecord, lowPassEdge) == offsetof(CurveFilter, values) + 3 * kValue);
static_assert(offsetof(FilterRecord, lowPassWidth) == offsetof(CurveFilter, values) + 4 * kValue);
static_assert(offsetof(FilterRecord, lowPassFactor) == offsetof(CurveFilter, values) + 5 * kValue);
static_assert(sizeof(CurveFilter::values) == 6 * kValue);
static_assert(offsetof(FilterRecord, passBands) == offsetof(CurveFilter, stages));
static_assert(offsetof(FilterRecord, stopBands) == offsetof(CurveFilter, stages2));
static_assert(sizeof(FilterRecord::passBands) == sizeof(CurveFilter::stages));
static_assert(sizeof(FilterRecord::stopBands) == sizeof(CurveFilter::stages2));

namespace {

// Calls f on every edge and band limit in the record's fixed order.
template <typename F>
void forEachLimit(FilterRecord& r, F f) {
    f(r.lowPassEdge);
    f(r.highPassEdge);
    for (int j = 0; j < 5; ++j) {
        f(r.passBands[j].high);
        f(r.passBands[j].low);
        f(r.stopBands[j].high);
        f(r.stopBands[j].low);
    }
}

} // namespace

double clampFilterValue(double value, int32_t length, double step, int frequencies) {
    if (frequencies) {
        if (value > 0.5 / step) return 0.5 / step;
        if (value < 1.0 / (step * length)) return 1.0 / (step * length);
        return value;
    }
    if (value < 2.0 * step) return 2.0 * step;
    if (value > step * length) return step * length;
    return value;
}

void clampFilterFrequencies(FilterRecord& record, double step, int frequencies) {
    int32_t length = record.transformLength;
    forEachLimit(record, [&](double& v) { v = clampFilterValue(v, length, step, frequencies); });
}

void invertFilterFrequencies(FilterRecord& record) {
    forEachLimit(record, [](double& v) { v = 1.0 / v; });
}

void scaleFilterFrequencies(FilterRecord& record, double factor) {
    forEachLimit(record, [factor](double& v) { v *= factor; });
}

double toSpectralLine(int32_t length, double value) {
    if (value > length) return 0.5;
    if (value > 0.0) return length / value;
    return 2.0 * length;
}
