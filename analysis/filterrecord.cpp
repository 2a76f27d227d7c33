// Transfer functions and unit conversions of the curve filter, and the
// straight-line trend removed before a transform.
#include "analysis/filterrecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "chart/model/chartparts.h"

namespace analysis {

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

// Slope of a band edge: 0 inside [low, high], rising to 1 over `width` lines
// outside it.
double bandDistance(const FilterBand& band, double x) {
    if (band.width > 1.0) {
        if (x <= band.low) return std::min(std::fabs(x - band.low) / band.width, 1.0);
        if (x < band.high) return 0.0;
        return std::min(std::fabs(x - band.high) / band.width, 1.0);
    }
    return (x < band.low || x > band.high) ? 1.0 : 0.0;
}

// Factor of a sharp or sloped edge on the far side of it.
double edgeFactor(double distance, double width) {
    if (!(width > 1.0)) return 0.0;
    return 1.0 - std::min(distance / width, 1.0);
}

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

double filterGain(uint32_t options, const FilterRecord& r, double x) {
    bool factors = options & filteropt::useFactors;
    double g = 1.0;
    if (options & filteropt::highPass) {
        g *= x >= r.highPassEdge ? 1.0 : edgeFactor(std::fabs(x - r.highPassEdge), r.highPassWidth);
        if (factors) g = std::max(g, r.highPassFactor);
    }
    if ((options & filteropt::bandStop) && g > 0.0) {
        for (int j = 0; j < 5 && g > 0.0; ++j) {
            const FilterBand& band = r.stopBands[j];
            if (!band.enabled) continue;
            double factor;
            if (band.width > 1.0)
                factor = bandDistance(band, x);
            else
                factor = (x >= band.low && x <= band.high) ? 0.0 : 1.0;
            g *= factor;
            if (factors) g = std::max(g, band.factor);
        }
    }
    if ((options & filteropt::lowPass) && g > 0.0) {
        g *= x <= r.lowPassEdge ? 1.0 : edgeFactor(std::fabs(x - r.lowPassEdge), r.lowPassWidth);
        if (factors) g = std::max(g, r.lowPassFactor);
    }
    return std::max(g, 0.0);
}

double passBandGain(uint32_t options, const FilterRecord& r, int band, double x) {
    const FilterBand& b = r.passBands[band];
    double gain = 1.0 - bandDistance(b, x);
    if ((options & filteropt::useFactors) && gain > 0.0) gain *= b.factor;
    return std::max(gain, 0.0);
}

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

int detrendLine(double* values, double* intercept, double* slope, int count) {
    double a = 0.0, b = 0.0;
    if (count == 1) {
        a = values[1];
    } else if (count > 1) {
        // Closed form on the abscissae 1..count, about their mean.
        double meanI = 0.5 * (count + 1);
        double meanV = 0.0;
        for (int i = 1; i <= count; ++i) meanV += values[i];
        meanV /= count;
        double sxy = 0.0, sxx = 0.0;
        for (int i = 1; i <= count; ++i) {
            sxy += (i - meanI) * (values[i] - meanV);
            sxx += (i - meanI) * (i - meanI);
        }
        b = sxy / sxx;
        a = meanV - b * meanI;
    }
    for (int i = 1; i <= count; ++i) values[i] -= a + i * b;
    *intercept = a;
    *slope = b;
    return 1;
}

void addLine(double* values, double intercept, double slope, int count) {
    for (int i = 1; i <= count; ++i) values[i] += intercept + i * slope;
}

} // namespace analysis
