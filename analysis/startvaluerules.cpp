// Start values of the built-in fit models from binned points: the binning,
// the searches along the interpolated bins, the peak search and the rule of
// every model family.
#include "analysis/startvaluerules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "analysis/akima.h"
#include "analysis/builtinmodels.h"
#include "analysis/floatguard.h"
#include "chart/layout/scaletransform.h"
#include "framework/base/memory.h"
#include "framework/base/sorting.h"

namespace analysis {

namespace {

constexpr double kUsed = -1.0;
constexpr double kFlat = 1e-298;
constexpr double kTiny = 1e-300;
// A walk between two bins takes at most this many increments: bins far
// apart in x (a logarithmic axis, dropped bins) would otherwise cost
// millions of interpolations for one crossing.
constexpr double kMostIncrements = 1000;

// A zeroed 1-based block of count + 1 elements from allocMem.
template <typename T>
T* allocOneBased(int32_t count) {
    const int64_t bytes = static_cast<int64_t>(count + 1) * static_cast<int64_t>(sizeof(T));
    if (bytes > INT32_MAX) return nullptr;
    return static_cast<T*>(allocMem(static_cast<int32_t>(bytes)));
}

double interpolateAt(const BinInterpolation& in, double x) { return akimaInterpolate(in.xs, in.ys, in.count, x); }

// The increment of a walk from `from` to `to` (either order): the
// interpolation's step, or a larger one that keeps the walk short.
double walkStep(const BinInterpolation& in, double from, double to) {
    const double span = std::fabs(to - from);
    const double step = std::fabs(in.step);
    return step > 0 && span / step <= kMostIncrements ? step : span / kMostIncrements;
}

// The increments of a walk: counted, so that a step below the resolution
// of x (large x, a tiny span) still ends.
int64_t walkIncrements(double from, double to, double step) {
    const double count = std::floor(std::fabs(to - from) / step + 1e-9);
    return count < kMostIncrements ? static_cast<int64_t>(count) : static_cast<int64_t>(kMostIncrements);
}

void neighboursOf(int32_t bin, int32_t last, int32_t* left, int32_t* right) {
    *left = bin > 1 ? bin - 1 : 1;
    *right = std::min(bin + 1, last);
}

bool isUsed(double value) { return !(value > kUsed); }

void removeMarks(CurveBin* bins, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) bins[i].value = bins[i].mean;
}

} // namespace

BinnedCurve::~BinnedCurve() {
    freeMem(bins);
    freeMem(xs);
    freeMem(ys);
}

void setStartValue(double* values, double value, double* steps, int i, double factor) {
    if (steps[i] == 0) return;
    values[i] = value;
    steps[i] = value != 0 ? value * factor : factor;
}

// Bin index of transformed t: the nearest bin centre t1 + (i - 1)w.
static int32_t binIndexOf(double t, double t1, double w, int32_t count) {
    const double position = std::floor((t - t1) / w + 0.5);
    if (!(position >= 0)) return 1;
    if (position >= count - 1) return count;
    return static_cast<int32_t>(position) + 1;
}

int16_t binCurveData(BinnedCurve* out, uint8_t scale, bool subtractBaseline, int32_t requested, const double* xs,
                     const double* ys, int32_t n) {
    // The transformed range: points whose x the scale cannot show are left out.
    double t1 = HUGE_VAL, tn = -HUGE_VAL;
    for (int32_t i = 1; i <= n; ++i) {
        const double t = transformScale(scale, xs[i]);
        if (!std::isfinite(t) || !std::isfinite(ys[i])) continue;
        t1 = std::min(t1, t);
        tn = std::max(tn, t);
    }
    int32_t root = static_cast<int32_t>(nthRoot(static_cast<double>(n), 3));
    // The root of a cube may come out just below its integer.
    if (static_cast<int64_t>(root + 1) * (root + 1) * (root + 1) <= n) ++root;
    int32_t count = std::min(std::max(requested, 2 * root), n);
    if (count < 2 || !(tn > t1)) return -1;
    const double w = (tn - t1) / (count - 1);
    double* sums = allocOneBased<double>(count);
    int32_t* members = allocOneBased<int32_t>(count);
    out->bins = allocOneBased<CurveBin>(count);
    out->xs = allocOneBased<double>(count);
    out->ys = allocOneBased<double>(count);
    if (!sums || !members || !out->bins || !out->xs || !out->ys) {
        freeMem(sums);
        freeMem(members);
        return 0;
    }
    for (int32_t i = 1; i <= n; ++i) {
        const double t = transformScale(scale, xs[i]);
        if (!std::isfinite(t) || !std::isfinite(ys[i])) continue;
        const int32_t b = binIndexOf(t, t1, w, count);
        sums[b] += ys[i];
        ++members[b];
    }
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (!members[i]) continue;
        CurveBin& bin = out->bins[++kept];
        bin.mean = sums[i] / members[i];
        bin.x = inverseTransformScale(scale, t1 + (i - 1) * w);
    }
    freeMem(sums);
    freeMem(members);
    if (kept < 2) return -1;
    out->count = kept;
    out->binWidth = w;
    out->minimum = HUGE_VAL;
    out->maximum = -HUGE_VAL;
    for (int32_t j = 1; j <= kept; ++j) {
        const double m = out->bins[j].mean;
        if (m == -HUGE_VAL) continue;
        if (m > out->maximum) {
            out->maximum = m;
            out->maxBin = j;
        }
        if (m < out->minimum) {
            out->minimum = m;
            out->minBin = j;
        }
    }
    for (int32_t j = 1; j <= kept; ++j) {
        CurveBin& bin = out->bins[j];
        if (subtractBaseline) bin.mean -= out->minimum;
        bin.value = bin.mean;
        out->xs[j] = bin.x;
        out->ys[j] = bin.mean;
    }
    out->interpolation = BinInterpolation{out->xs, out->ys, (out->xs[2] - out->xs[1]) / 10, kept};
    return 1;
}

int32_t firstBinBelow(int32_t from, int32_t to, double level, const CurveBin* bins) {
    for (int32_t b = std::max(from, 1); b <= to; ++b)
        if (bins[b].value < level) return b;
    return 0;
}

int32_t lastBinBelow(int32_t from, int32_t to, double level, const CurveBin* bins) {
    for (int32_t b = std::min(from, to); b >= 1; --b)
        if (bins[b].value < level) return b;
    return 0;
}

double findLevelCrossing(double* x, int32_t bin, double level, bool upward, int32_t last, const CurveBin* bins,
                         const BinInterpolation& in) {
    *x = bins[bin].x;
    int32_t left = 0, right = 0;
    neighboursOf(bin, last, &left, &right);
    if (isUsed(bins[left].value) || isUsed(bins[right].value)) return bins[bin].value;
    const double from = upward ? bins[left].x : bins[right].x;
    const double to = upward ? bins[right].x : bins[left].x;
    const double step = walkStep(in, from, to);
    if (!(step > 0)) return bins[bin].value;
    const double sign = to >= from ? 1.0 : -1.0;
    const int64_t increments = walkIncrements(from, to, step);
    for (int64_t k = 0; k <= increments; ++k) {
        const double t = from + sign * step * static_cast<double>(k);
        const double v = interpolateAt(in, t);
        if (v <= level) {
            *x = t;
            return v;
        }
    }
    return bins[bin].value;
}

double refineExtremum(double* x, int32_t bin, bool upward, int32_t last, const CurveBin* bins,
                      const BinInterpolation& in) {
    *x = bins[bin].x;
    double best = bins[bin].value;
    int32_t left = 0, right = 0;
    neighboursOf(bin, last, &left, &right);
    if (isUsed(bins[left].value) || isUsed(bins[right].value)) return best;
    const double from = upward ? bins[left].x : bins[right].x;
    const double to = upward ? bins[right].x : bins[left].x;
    const double step = walkStep(in, from, to);
    if (!(step > 0)) return best;
    const double sign = to >= from ? 1.0 : -1.0;
    const int64_t increments = walkIncrements(from, to, step);
    for (int64_t k = 0; k <= increments; ++k) {
        const double t = from + sign * step * static_cast<double>(k);
        const double v = interpolateAt(in, t);
        if (upward ? v > best : v < best) {
            best = v;
            *x = t;
        }
    }
    return best;
}

double highestBinBelow(double* x, int32_t* bin, int32_t from, int32_t to, double level, const CurveBin* bins,
                       const BinInterpolation& in) {
    int32_t best = 0;
    for (int32_t b = std::max(from, 1); b <= to; ++b)
        if (bins[b].value < level && (!best || bins[b].value > bins[best].value)) best = b;
    *bin = best;
    if (!best || isUsed(bins[best].value)) return kUsed;
    return refineExtremum(x, best, true, in.count, bins, in);
}

int32_t highestBinBelowFromRight(int32_t to, double level, const CurveBin* bins) {
    int32_t best = 0;
    for (int32_t b = to; b >= 1; --b)
        if (bins[b].value < level && (!best || bins[b].value > bins[best].value)) best = b;
    return best;
}

// The flank of a peak from `bin` outward in direction `dir` (-1 left, +1
// right) down to the first bin at or below the level: that bin, or 0 when
// the flank is refused (a used neighbour, a strict flank rising again).
static int32_t walkFlank(bool strict, bool mark, int32_t bin, int dir, int32_t binCount, double level, CurveBin* bins,
                         double* nearer) {
    int32_t i = bin + dir;
    if (i >= 1 && i <= binCount && isUsed(bins[i].value)) return 0;
    *nearer = bins[bin].value;
    while (i >= 1 && i <= binCount && bins[i].value > level) {
        if (strict && bins[i].value > *nearer) return 0;
        *nearer = bins[i].value;
        if (mark) bins[i].value = kUsed;
        i += dir;
    }
    return std::clamp(i, 1, binCount);
}

// With strict and mark: the bins beyond the flank are used as long as they
// keep falling.
static void markFalling(int32_t i, int dir, int32_t binCount, double nearer, CurveBin* bins) {
    for (; i >= 1 && i <= binCount; i += dir) {
        const double v = bins[i].value;
        if (isUsed(v) || v > nearer) return;
        nearer = v;
        bins[i].value = kUsed;
    }
}

// The distance from peakX to the first point, walking from the flank's bin
// towards the peak, where the interpolation reaches the level.
static double flankDistance(int32_t i, int dir, double peakX, double level, const CurveBin* bins,
                            const BinInterpolation& in) {
    const double from = bins[i].x;
    const double step = walkStep(in, from, peakX);
    if (!(step > 0) || (dir < 0 ? from > peakX : from < peakX)) return 0;
    const int64_t increments = walkIncrements(from, peakX, step);
    for (int64_t k = 0; k <= increments; ++k) {
        const double t = from + (dir < 0 ? step : -step) * static_cast<double>(k);
        if (interpolateAt(in, t) >= level) return std::fabs(peakX - t);
    }
    return 0;
}

static double halfWidthSide(bool strict, bool mark, int32_t binCount, int32_t bin, int dir, double peakX, double height,
                            double fraction, CurveBin* bins, const BinInterpolation& in) {
    const double level = height * fraction;
    double nearer = 0;
    const int32_t i = walkFlank(strict, mark, bin, dir, binCount, level, bins, &nearer);
    if (!i || isUsed(bins[i].value)) return 0;
    const double width = flankDistance(i, dir, peakX, level, bins, in);
    if (strict && mark) markFalling(i, dir, binCount, nearer, bins);
    return width;
}

double leftHalfWidth(bool strict, bool mark, int32_t bin, double peakX, double height, double fraction, CurveBin* bins,
                     const BinInterpolation& in) {
    return halfWidthSide(strict, mark, in.count, bin, -1, peakX, height, fraction, bins, in);
}

double rightHalfWidth(bool strict, bool mark, int32_t binCount, int32_t bin, double peakX, double height,
                      double fraction, CurveBin* bins, const BinInterpolation& in) {
    return halfWidthSide(strict, mark, binCount, bin, 1, peakX, height, fraction, bins, in);
}

double halfWidthAt(bool strict, bool mark, int32_t binCount, int32_t bin, double peakX, double height, double fraction,
                   CurveBin* bins, const BinInterpolation& in) {
    const double left = leftHalfWidth(strict, mark, bin, peakX, height, fraction, bins, in);
    const double right = rightHalfWidth(strict, mark, binCount, bin, peakX, height, fraction, bins, in);
    bins[bin].value = kUsed;
    if (left > 0 && right > 0) return (left + right) / 2;
    return left > 0 ? left : right > 0 ? right : 0;
}

int16_t comparePeakArea(const void* a, const void* b) {
    const double x = static_cast<const PeakEstimate*>(a)->area, y = static_cast<const PeakEstimate*>(b)->area;
    return x > y ? -1 : x < y ? 1 : 0;
}

int16_t compareDoubles(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Whether a bin between the two peaks, not used, lies below the lower one.
static bool valleyBetween(const PeakEstimate& p, const PeakEstimate& q, const CurveBin* bins) {
    const double lower = std::min(p.height, q.height);
    for (int32_t b = std::min(p.bin, q.bin); b <= std::max(p.bin, q.bin); ++b)
        if (!isUsed(bins[b].value) && bins[b].value < lower) return true;
    return false;
}

// The width of a shoulder peak from its outer flank (dir -1: left), then at
// 0.8 doubled, then at 0.8 doubled from the inner flank.
static double outerFlankWidth(const PeakEstimate& p, int dir, int32_t count, CurveBin* bins,
                              const BinInterpolation& in) {
    removeMarks(bins, count);
    double w = halfWidthSide(false, true, count, p.bin, dir, p.x, p.height, 0.6, bins, in);
    if (w > 0) return w;
    removeMarks(bins, count);
    w = 2 * halfWidthSide(false, true, count, p.bin, dir, p.x, p.height, 0.8, bins, in);
    if (w > 0) return w;
    removeMarks(bins, count);
    return 2 * halfWidthSide(false, true, count, p.bin, -dir, p.x, p.height, 0.8, bins, in);
}

// The highest bin below the level that rises above both its neighbours (a
// used neighbour counts as lower); the highest bin below the level when no
// bin inside the data does. An end of the data where a background falls
// away is no peak while a peak stands inside.
static double highestPeakBelow(double* x, int32_t* bin, int32_t binCount, double level, const CurveBin* bins,
                               const BinInterpolation& in) {
    int32_t best = 0;
    for (int32_t b = 2; b < binCount; ++b) {
        const double v = bins[b].value;
        if (isUsed(v) || !(v < level) || v < bins[b - 1].value || v < bins[b + 1].value) continue;
        if (!best || v > bins[best].value) best = b;
    }
    if (!best) return highestBinBelow(x, bin, 1, binCount, level, bins, in);
    *bin = best;
    return refineExtremum(x, best, true, in.count, bins, in);
}

int32_t findPeaks(int32_t binCount, int32_t peakCount, int32_t maxBin, double binWidth, CurveBin* bins,
                  const BinInterpolation& in, PeakEstimate* peaks) {
    const bool strict = peakCount == 3;
    // Two peaks are searched among the bins that stand above their
    // neighbours: over a falling or rising background the highest bin is
    // an end of the data.
    auto search = [&](double* x, int32_t* bin, double level) {
        return peakCount == 2 ? highestPeakBelow(x, bin, binCount, level, bins, in)
                              : highestBinBelow(x, bin, 1, binCount, level, bins, in);
    };
    PeakEstimate& first = peaks[1];
    first.height = search(&first.x, &first.bin, bins[maxBin].value + 1.0);
    first.width = halfWidthAt(strict, true, binCount, first.bin, first.x, first.height, 0.6, bins, in);
    if (peakCount == 1) {
        if (first.width == 0) first.width = binWidth;
        first.area = first.height * first.width;
        return 1;
    }
    first.area = first.height * first.width;
    for (int32_t k = 2; k <= peakCount; ++k) {
        PeakEstimate& p = peaks[k];
        p.height = search(&p.x, &p.bin, peaks[k - 1].height);
        if (p.height == kUsed) {
            int32_t widest = 1;
            for (int32_t j = 2; j < k; ++j)
                if (peaks[j].width >= peaks[widest].width) widest = j;
            for (int32_t j = k; j <= peakCount; ++j) peaks[j] = peaks[widest];
            break;
        }
        p.width = halfWidthAt(strict, true, binCount, p.bin, p.x, p.height, 0.6, bins, in);
        p.area = p.height * p.width;
    }
    sortItems(&peaks[1], peakCount, sizeof(PeakEstimate), comparePeakArea);
    static_assert(offsetof(PeakEstimate, x) == 0, "compareDoubles reads the leading x");
    sortItems(&peaks[1], peakCount, sizeof(PeakEstimate), compareDoubles);
    if (peakCount == 2 && !valleyBetween(peaks[1], peaks[2], bins)) {
        peaks[1].width = outerFlankWidth(peaks[1], -1, binCount, bins, in);
        peaks[2].width = outerFlankWidth(peaks[2], 1, binCount, bins, in);
    }
    for (int32_t k = 1; k <= peakCount; ++k)
        if (peaks[k].width == 0) peaks[k].width = binWidth;
    return peakCount;
}

int16_t runSubFit(int16_t model, const double* xs, const double* ys, const double* sigma, int32_t n, double* values,
                  const double* steps, double* merit, const StartValueHooks& hooks) {
    FitSettings settings;
    settings.maxIterations = 100;
    settings.tolerance = 0.1;
    settings.paramCount = builtinModelParamCount(model);
    for (int j = 1; j <= settings.paramCount; ++j) {
        settings.startParams[j] = values[j];
        settings.paramSteps[j] = steps[j];
    }
    double fitted[12] = {}, errors[12] = {};
    int32_t iterations = 0;
    FitStatus status;
    int16_t ok = 0;
    {
        FloatGuard guard;
        ok = marqFit(FitModel{nullptr, model}, FitPoints{xs, ys, sigma, n}, settings, nullptr, fitted, errors, merit,
                     &iterations, &status);
        if (guard.failed() || (ok && !hasFitCondition(status) && !allFinite(fitted, 1, settings.paramCount))) {
            status.overflow = 1;
            ok = 0;
        }
    }
    if (!ok || hasFitCondition(status)) {
        if (hooks.reportSubFit)
            hooks.reportSubFit(hooks.context, model, settings.paramCount, settings.startParams, status);
        return 0;
    }
    for (int j = 1; j <= settings.paramCount; ++j) values[j] = fitted[j];
    return ok;
}

namespace {

// The result of a model's rule: the values and steps it wrote into its own
// copies, committed by the entry only on success.
struct Estimate {
    double values[12] = {};
    double steps[12] = {};
};

// fitBinnedData: the raw bin means (the baseline added back) as the points
// of a sub-fit.
int16_t fitBinnedData(int16_t model, const BinnedCurve& b, double baseline, double* values, const double* steps,
                      const StartValueHooks& hooks) {
    double* xs = allocOneBased<double>(b.count);
    double* ys = allocOneBased<double>(b.count);
    int16_t result = 0;
    if (xs && ys) {
        for (int32_t i = 1; i <= b.count; ++i) {
            xs[i] = b.bins[i].x;
            ys[i] = b.bins[i].mean + baseline;
        }
        double merit = 0;
        result = runSubFit(model, xs, ys, nullptr, b.count, values, steps, &merit, hooks);
    }
    freeMem(xs);
    freeMem(ys);
    return result;
}

bool isFlat(const BinnedCurve& b) { return !(std::fabs(b.maximum - b.minimum) >= kFlat); }

// A level search and the crossing after it: falling data search from the
// first bin and walk upward, rising data from the last bin and walk
// downward. False when no bin lies below the level.
bool crossingAt(const BinnedCurve& b, bool falling, int32_t from, double level, double* x, double* y) {
    const int32_t bin =
        falling ? firstBinBelow(from, b.count, level, b.bins) : lastBinBelow(from, b.count, level, b.bins);
    if (!bin) return false;
    *y = findLevelCrossing(x, bin, level, falling, b.count, b.bins, b.interpolation);
    return true;
}

// Models 1 to 6: an offset and peaks.
int16_t estimatePeakModel(int16_t no, const double* xs, double* ys, int32_t n, const StartValueHooks& hooks,
                          Estimate* e) {
    if (hooks.prefilter) {
        bool repeated = false;
        for (int32_t i = 2; i <= n && !repeated; ++i) repeated = std::fabs(xs[i] - xs[i - 1]) <= kTiny;
        if (!repeated && !hooks.prefilter(hooks.context, xs, ys, n, 0.1)) return 0;
    }
    static constexpr int32_t kBins[] = {0, 7, 11, 13, 7, 11, 13};
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, 0, true, kBins[no], xs, ys, n);
    if (binned != 1) return binned;
    if (isFlat(b)) return -1;
    const int32_t peakCount = no <= 3 ? no : no - 3;
    PeakEstimate* peaks = allocOneBased<PeakEstimate>(peakCount);
    if (!peaks) return 0;
    findPeaks(b.count, peakCount, b.maxBin, b.binWidth, b.bins, b.interpolation, peaks);
    setStartValue(e->values, b.minimum, e->steps, 1, 0.003);
    for (int32_t k = 1; k <= peakCount; ++k) {
        const int i = 2 + 3 * (k - 1);
        setStartValue(e->values, peaks[k].height, e->steps, i, 0.01);
        setStartValue(e->values, peaks[k].x, e->steps, i + 1, 0.01);
        setStartValue(e->values, no <= 3 ? 2 * peaks[k].width : peaks[k].width, e->steps, i + 2, 0.01);
    }
    freeMem(peaks);
    return 1;
}

// Models 7 to 11: saturation, sigmoids and the power law.
int16_t estimateCurveModel(int16_t no, const double* xs, const double* ys, int32_t n, uint8_t scale, Estimate* e) {
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, scale, true, 0, xs, ys, n);
    if (binned != 1) return binned;
    if (isFlat(b)) return -1;
    if (no == 7) {
        setStartValue(e->values, b.maximum, e->steps, 1, 0.03);
        setStartValue(e->values, 10.0, e->steps, 2, 0.05);
        return 1;
    }
    if (no == 8) {
        const int32_t bin = lastBinBelow(b.count, b.count, b.maximum / 2, b.bins);
        if (!bin) return -1;
        setStartValue(e->values, b.maximum, e->steps, 1, 0.03);
        setStartValue(e->values, b.bins[bin].x, e->steps, 2, 0.03);
        setStartValue(e->values, 5.0, e->steps, 3, 0.05);
        return 1;
    }
    if (no == 9 || no == 10) {
        const int32_t bin = firstBinBelow(1, b.count, (b.maximum - b.minimum) / 2, b.bins);
        if (!bin) return -1;
        setStartValue(e->values, b.minimum, e->steps, 1, 0.01);
        setStartValue(e->values, b.maximum, e->steps, 2, 0.01);
        setStartValue(e->values, b.bins[bin].x, e->steps, 3, 0.05);
        setStartValue(e->values, 5.0, e->steps, 4, 0.05);
        return 1;
    }
    // Model 11, (A x + 1)^-B: B from the x where the data have fallen halfway.
    const double range = b.maximum - b.minimum;
    double xc = 0, yc = 0;
    if (!crossingAt(b, true, 1, 0.5 * range, &xc, &yc)) return -1;
    const double level = yc + b.minimum;
    const double a = e->steps[1] == 0 ? e->values[1] : 1.0;
    if (level <= 0 || a * xc + 1 <= 0) return -1;
    const double l = std::log(a * xc + 1);
    double power = l < kTiny ? 2.0 : -std::log(level) / l;
    if (power < 0 || power == HUGE_VAL) power = 2.0;
    setStartValue(e->values, a, e->steps, 1, 0.03);
    setStartValue(e->values, power, e->steps, 2, 0.03);
    return 1;
}

// Model 12: a Lorentzian peak by its area.
int16_t estimateAreaPeak(const double* xs, const double* ys, int32_t n, Estimate* e) {
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, 0, true, 13, xs, ys, n);
    if (binned != 1) return binned;
    if (isFlat(b)) return -1;
    double xp = 0;
    int32_t bin = 0;
    const double height = highestBinBelow(&xp, &bin, 1, b.count, b.bins[b.maxBin].value + 1.0, b.bins, b.interpolation);
    double width = 2 * halfWidthAt(false, true, b.count, bin, xp, height, 0.5, b.bins, b.interpolation);
    if (!(width > b.binWidth)) width = b.binWidth;
    setStartValue(e->values, b.minimum, e->steps, 1, 0.03);
    setStartValue(e->values, 3.141592653589793 * height * width / 2, e->steps, 2, 0.03);
    setStartValue(e->values, width, e->steps, 3, 0.03);
    setStartValue(e->values, xp, e->steps, 4, 0.03);
    return 1;
}

} // namespace

// Models 13 to 20: a, the shift b (or b = 1 and the shift d), the rate or
// time constant c. 1, -1 when the data allow no estimate, 0 when memory
// ran out.
static int16_t estimateDecayModel(int16_t no, const double* xs, const double* ys, int32_t n,
                                  const StartValueHooks& hooks, Estimate* e) {
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, 0, true, 8, xs, ys, n);
    if (binned != 1) return binned;
    const double range = b.maximum - b.minimum;
    if (isFlat(b)) return -1;
    const bool falling = b.maxBin < b.minBin;
    double x66 = 0, y66 = 0, x33 = 0, y33 = 0;
    const int32_t from = falling ? 1 : b.count;
    if (!crossingAt(b, falling, from, 0.66 * range, &x66, &y66) ||
        !crossingAt(b, falling, from, 0.33 * range, &x33, &y33))
        return -1;
    if (std::fabs(x66 - x33) <= kTiny || !(y66 > 0) || !(y33 > 0)) return -1;
    double c = (std::log(y66) - std::log(y33)) / (x66 - x33);
    const bool timeConstant = no % 2 == 0;
    if (timeConstant) {
        if (std::fabs(c) <= kTiny) return -1;
        c = 1 / c;
    }
    const double a = b.minimum;
    const bool fourParams = (no - 13) % 4 >= 2;
    double values[12] = {0, a, fourParams ? 1.0 : 0.0, c, 0};
    double steps[12] = {0, 0, fourParams ? 0.0 : 1.0, 0, fourParams ? 1.0 : 0.0};
    const int shift = fourParams ? 4 : 2;
    // The shift where the fitted exponential passes through (x33, y33).
    if (c != 0)
        values[shift] = x33 - (timeConstant ? c : 1 / c) * std::log(y33);
    else if (!fitBinnedData(no, b, b.minimum, values, steps, hooks))
        return -1;
    if (falling) values[3] = -values[3];
    setStartValue(e->values, a, e->steps, 1, 0.03);
    setStartValue(e->values, values[2], e->steps, 2, 0.03);
    setStartValue(e->values, values[3], e->steps, 3, 0.03);
    if (fourParams) setStartValue(e->values, values[4], e->steps, 4, 0.03);
    return 1;
}

// Models 21 to 28: the factor c, the shift a and the scale b of
// c·log((x + a)/b) (or ·b). 1, -1 when the data allow no estimate, 0 when
// memory ran out.
static int16_t estimateLogModel(int16_t no, const double* xs, const double* ys, int32_t n, Estimate* e) {
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, 0, false, 8, xs, ys, n);
    if (binned != 1) return binned;
    const double m = b.maximum;
    if (std::fabs(m) < kFlat || isFlat(b)) return -1;
    const bool falling = b.maxBin < b.minBin;
    const int32_t from = falling ? 1 : b.count;
    double x66 = 0, y66 = 0, x50 = 0, y50 = 0, x33 = 0, y33 = 0;
    if (!crossingAt(b, falling, from, 0.66 * m, &x66, &y66) || !crossingAt(b, falling, from, 0.5 * m, &x50, &y50) ||
        !crossingAt(b, falling, from, 0.33 * m, &x33, &y33))
        return -1;
    if (y66 < kTiny || y33 < kTiny) return -1;
    const double k = std::exp(y66 - y33);
    if (k == 1 || !std::isfinite(k)) return -1;
    const double a = (k * x33 - x66) / (1 - k);
    if (std::fabs(x33 - a) < kTiny) return -1;
    double scale = (x33 + a) / std::exp(y33);
    // The factor that takes the logarithm through the middle crossing.
    const double decimal = no >= 25 ? std::log(10.0) : 1.0;
    const double middle = (x50 + a) / scale;
    double factor = middle > 0 && std::fabs(std::log(middle)) > kTiny ? y50 * decimal / std::log(middle) : 1.0;
    if (!std::isfinite(factor)) factor = 1.0;
    if (no % 2 == 0) {
        if (std::fabs(scale) <= kTiny) return -1;
        scale = 1 / scale;
    }
    setStartValue(e->values, factor, e->steps, 1, 0.03);
    setStartValue(e->values, a, e->steps, 2, 0.03);
    setStartValue(e->values, scale, e->steps, 3, 0.03);
    // No slope: the logarithm alone.
    if ((no - 21) % 4 >= 2) setStartValue(e->values, 0.0, e->steps, 4, 0.03);
    return 1;
}

// Model 29: the lengths of the exponential flanks on both sides of the
// highest bin.
static double flankLength(const BinnedCurve& b, int32_t m, bool right, double range, bool* ok) {
    double x66 = 0, y66 = 0, x33 = 0, y33 = 0;
    *ok = false;
    const int32_t b66 =
        right ? firstBinBelow(m, b.count, 0.66 * range, b.bins) : lastBinBelow(m, b.count, 0.66 * range, b.bins);
    const int32_t b33 =
        right ? firstBinBelow(m, b.count, 0.33 * range, b.bins) : lastBinBelow(m, b.count, 0.33 * range, b.bins);
    if (!b66 || !b33) return 0;
    y66 = findLevelCrossing(&x66, b66, 0.66 * range, right, b.count, b.bins, b.interpolation);
    y33 = findLevelCrossing(&x33, b33, 0.33 * range, right, b.count, b.bins, b.interpolation);
    if (y33 <= kTiny) return 0;
    const double q = y66 / y33;
    if (q <= kTiny || std::fabs(x66 - x33) <= kTiny) return 0;
    const double r = 0.93 * std::log(q) / (right ? x33 - x66 : x66 - x33);
    if (std::fabs(r) <= kTiny) return 0;
    *ok = true;
    return 1 / r;
}

static int16_t estimateAsymmetricPeak(const double* xs, const double* ys, int32_t n, uint8_t scale, Estimate* e) {
    BinnedCurve b;
    const int16_t binned = binCurveData(&b, scale, true, 12, xs, ys, n);
    if (binned != 1) return binned;
    const double range = b.maximum - b.minimum;
    if (isFlat(b)) return -1;
    const int32_t m = highestBinBelowFromRight(b.count, b.bins[b.maxBin].value + 1.0, b.bins);
    bool rightOk = false, leftOk = false;
    const double right = flankLength(b, m, true, range, &rightOk);
    const double left = flankLength(b, m, false, range, &leftOk);
    if (!rightOk || !leftOk) return -1;
    setStartValue(e->values, b.minimum, e->steps, 1, 0.03);
    setStartValue(e->values, 1.0, e->steps, 2, 0);
    setStartValue(e->values, 0.0, e->steps, 3, 0.03);
    setStartValue(e->values, left, e->steps, 4, 0.03);
    setStartValue(e->values, 5.0, e->steps, 5, 0.03);
    setStartValue(e->values, right, e->steps, 6, 0.03);
    return 1;
}

int16_t estimateFromPoints(int16_t formulaNo, const double* xs, double* ys, int32_t n, uint8_t scale,
                           const StartValueHooks& hooks, double* values, double* steps) {
    if (formulaNo < 1 || formulaNo > kBuiltinModelCount) return 1;
    if (n < 2) return 0;
    Estimate e;
    const int count = builtinModelParamCount(formulaNo);
    for (int j = 1; j <= count; ++j) {
        e.values[j] = values[j];
        e.steps[j] = steps[j];
    }
    int16_t result = 0;
    if (formulaNo <= 6)
        result = estimatePeakModel(formulaNo, xs, ys, n, hooks, &e);
    else if (formulaNo <= 11)
        result = estimateCurveModel(formulaNo, xs, ys, n, scale, &e);
    else if (formulaNo == 12)
        result = estimateAreaPeak(xs, ys, n, &e);
    else if (formulaNo <= 20)
        result = estimateDecayModel(formulaNo, xs, ys, n, hooks, &e);
    else if (formulaNo <= 28)
        result = estimateLogModel(formulaNo, xs, ys, n, &e);
    else
        result = estimateAsymmetricPeak(xs, ys, n, scale, &e);
    if (result != 1) return result;
    for (int j = 1; j <= count; ++j) {
        values[j] = e.values[j];
        steps[j] = e.steps[j];
    }
    return 1;
}

} // namespace analysis
