// Transfer functions of the curve filter, and the straight-line trend
// removed before a transform.
#include "analysis/filterrecord.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// Slope of a band edge: 0 inside [low, high], rising to 1 over `width` lines
// outside it.
double bandDistance(const FilterBand& band, double x) {
    // Only a width above 1 makes a slope, and it lies outside the band: with low 10 and width 4, x
    // = 8 gives 2/4 = 0.5 and x = 6 or less gives 1.
    if (band.width > 1.0) {
        if (x <= band.low) return std::min(std::fabs(x - band.low) / band.width, 1.0);
        if (x < band.high) return 0.0;
        return std::min(std::fabs(x - band.high) / band.width, 1.0);
    }
    return (x < band.low || x > band.high) ? 1.0 : 0.0;
}

// Factor of a sharp or sloped edge on the far side of it.
double edgeFactor(double distance, double width) {
    // The negated test also sends a NaN width to the sharp edge.
    if (!(width > 1.0)) return 0.0;
    return 1.0 - std::min(distance / width, 1.0);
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

// Here the factor scales the gain, unlike the floor in filterGain. The index is not checked and
// must be 0..4.
double passBandGain(uint32_t options, const FilterRecord& r, int band, double x) {
    const FilterBand& b = r.passBands[band];
    double gain = 1.0 - bandDistance(b, x);
    if ((options & filteropt::useFactors) && gain > 0.0) gain *= b.factor;
    return std::max(gain, 0.0);
}

int detrendLine(double* values, double* intercept, double* slope, int count) {
    double a = 0.0, b = 0.0;
    // One point would make sxx 0, so the value itself becomes the intercept with slope 0.
    if (count == 1) {
        a = values[1];
    } else if (count > 1) {
        // Closed form on the abscissae 1..count, about their mean.
        double meanI = 0.5 * (count + 1);
        double meanV = 0.0;
        for (int i = 1; i <= count; ++i) meanV += values[i];
        meanV /= count;
        double sxy = 0.0, sxx = 0.0;
        // For the values 1, 3, 5 the means are 2 and 3, sxy = 4 and sxx = 2, so b = 2, a = 3 − 2·2
        // = −1 and nothing remains after the subtraction.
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
