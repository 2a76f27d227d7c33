/*
 * Filters a sequence by weighting its spectrum: the values are copied into a zero-padded work
 * array, windowed if asked, transformed, multiplied line by line with the gains from filterrecord,
 * and transformed back. The pass bands come first, as a sum over the enabled ones, and the
 * high-pass, stop-band and low-pass gain then acts on that result. The caller's values are written
 * only at the very end, so a failed allocation leaves them as they were.
 */
#include "analysis/frequencyfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <vector>

#include "analysis/fft.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

// A zeroed work array of `size` doubles; false when memory runs out.
bool takeWorkArray(std::vector<double>& array, int size) {
    if (!mayAllocate(static_cast<int64_t>(size) * static_cast<int64_t>(sizeof(double)))) return false;
    try {
        array.assign(static_cast<size_t>(size), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

constexpr uint32_t kWindowBits = filteropt::cosineWindow | filteropt::parabolicWindow | filteropt::triangularWindow;

} // namespace

double windowValue(int j, uint32_t filterOptions, double centre, double halfWidth) {
    const double x = j - centre;
    if (filterOptions & filteropt::parabolicWindow) return 1.0 - (x / halfWidth) * (x / halfWidth);
    if (filterOptions & filteropt::triangularWindow) return 1.0 - std::fabs(x) / halfWidth;
    if (filterOptions & filteropt::cosineWindow)
        return 0.5 * std::fabs(1.0 - std::cos(std::numbers::pi * j / halfWidth));
    return 1.0;
}

double windowCentre(int length) { return (length - 1) * 0.5; }

// For length 8 the centre is 3.5 and this half width 4.5, so the parabola and the triangle fall to
// exactly 0 at j = 8 and do not go negative within 1..8.
double windowHalfWidth(int length, uint32_t filterOptions) {
    if (filterOptions & (filteropt::parabolicWindow | filteropt::triangularWindow)) return (length + 1) * 0.5;
    return length - 1;
}

void windowName(char* buffer, uint32_t filterOptions) {
    buffer[0] = '\0';
    StringId id = 0;
    if (filterOptions & filteropt::parabolicWindow)
        id = ids::analysis::parabolicWindowName;
    else if (filterOptions & filteropt::triangularWindow)
        id = ids::analysis::triangularWindowName;
    else if (filterOptions & filteropt::cosineWindow)
        id = ids::analysis::cosineWindowName;
    if (id) std::snprintf(buffer, kWindowNameSize, "\n%s", getResString(id));
}

int applyFrequencyFilter(double* values, int n, uint32_t filterOptions, const FilterRecord& record) {
    const int length = record.transformLength;
    // Nothing to transform counts as success and leaves the values alone.
    if (length < 2 || n < 1) return 1;
    const int half = length / 2;
    std::vector<double> data;
    if (!takeWorkArray(data, length + 3)) return 0;
    const int m = std::min(n, length);
    for (int j = 1; j <= m; ++j) data[j] = values[j];
    if (filterOptions & kWindowBits) {
        const double c = windowCentre(length), w = windowHalfWidth(length, filterOptions);
        for (int j = 1; j <= length; ++j) data[j] *= windowValue(j, filterOptions, c, w);
    }
    // realFft counts pairs of samples, hence half and not length.
    realFft(data.data(), half, 1);
    if (filterOptions & filteropt::bandPass) {
        std::vector<double> sum;
        if (!takeWorkArray(sum, length + 3)) return 0;
        bool anyBand = false;
        for (int band = 0; band < 5; ++band) {
            if (!record.passBands[band].enabled) continue;
            anyBand = true;
            for (int k = 1; k < half; ++k) {
                const double gain = passBandGain(filterOptions, record, band, k);
                // Gains of overlapping bands add up and may exceed 1.
                sum[2 * k + 1] += gain * data[2 * k + 1];
                sum[2 * k + 2] += gain * data[2 * k + 2];
            }
        }
        // With no band enabled the spectrum stays as it is; copying the empty sum would wipe it.
        if (anyBand)
            for (int k = 1; k < half; ++k) {
                data[2 * k + 1] = sum[2 * k + 1];
                data[2 * k + 2] = sum[2 * k + 2];
            }
    }
    if (filterOptions & (filteropt::highPass | filteropt::lowPass | filteropt::bandStop)) {
        for (int k = 1; k < half; ++k) {
            const double gain = filterGain(filterOptions, record, k);
            data[2 * k + 1] *= gain;
            data[2 * k + 2] *= gain;
        }
    }
    realFft(data.data(), half, 0);
    // The round trip multiplies by half: at length 8 the result is divided by 4.
    for (int j = 1; j <= m; ++j) values[j] = data[j] / half;
    return 1;
}

} // namespace analysis
