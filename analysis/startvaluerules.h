// The estimation of start values of the built-in fit models on plain arrays:
// binning of the points, level and crossing searches along the interpolated
// bins, half widths, the peak search, and the rule of every model. The
// chart side (loading a curve, its Fourier pre-filter, the failure box) comes
// in through StartValueHooks. Arrays are 1-based.
#pragma once
#include <cstdint>

#include "analysis/nonlinearfit.h"

namespace analysis {

// One bin of the points (index 0 of a bin array is allocated and unused).
struct CurveBin {
    double mean = 0;  // mean y of its points, minus the baseline when asked
    double value = 0; // working copy of mean; -1.0 once used by a peak or flank
    double x = 0;     // the bin's centre
};

// The bins seen as a curve: xs, ys[1..count] and the step of every walk
// along it. The arrays belong to the owner of the binning.
struct BinInterpolation {
    const double* xs = nullptr;
    const double* ys = nullptr;
    double step = 0;
    int32_t count = 0;
};

// A peak found in the bins.
struct PeakEstimate {
    double x = 0;
    double height = 0;
    double width = 0; // half width
    double area = 0;  // height x width
    int32_t bin = 0;
};

// The points binned: owns its bin array and interpolation arrays
// (allocMem); `count` is the number of kept bins.
struct BinnedCurve {
    BinnedCurve() = default;
    ~BinnedCurve();
    BinnedCurve(const BinnedCurve&) = delete;
    BinnedCurve& operator=(const BinnedCurve&) = delete;
    CurveBin* bins = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    BinInterpolation interpolation;
    int32_t count = 0;
    int32_t maxBin = 0;
    int32_t minBin = 0;
    double minimum = 0;
    double maximum = 0;
    double binWidth = 0; // in the scale's transformed x
};

// Where the chart takes part: `prefilter` low-passes ys[1..n] in place
// (1 done or left alone, 0 failed); `reportSubFit` shows the fit failure box
// of a failed sub-fit of model `model` at `params`. Empty slots: no filter,
// no box.
struct StartValueHooks {
    int16_t (*prefilter)(void* context, const double* xs, double* ys, int32_t n, double fraction) = nullptr;
    void (*reportSubFit)(void* context, int16_t model, int n, const double* params, const FitStatus& status) = nullptr;
    void* context = nullptr;
};

// steps[i] 0 keeps parameter i as it is; else values[i] = value and
// steps[i] = value x factor, or factor when value is 0.
void setStartValue(double* values, double value, double* steps, int i, double factor);

// Bins the points xs, ys[1..n] into at least `requested` bins, evenly in x
// transformed by axis scale `scale` (0 linear), dropping empty bins. 1, 0
// when memory ran out, -1 when fewer than two bins hold points.
int16_t binCurveData(BinnedCurve* out, uint8_t scale, bool subtractBaseline, int32_t requested, const double* xs,
                     const double* ys, int32_t n);

// The first bin from..to (upward) / from min(from, to) down to 1 whose value
// is strictly below level; 0 when none.
int32_t firstBinBelow(int32_t from, int32_t to, double level, const CurveBin* bins);
int32_t lastBinBelow(int32_t from, int32_t to, double level, const CurveBin* bins);

// Where the interpolated bins cross `level` between the neighbours of bin
// `bin`, walking upward (left to right) or downward; *x and the result are
// the crossing's, or the bin's own x and value when there is none or a
// neighbour is used.
double findLevelCrossing(double* x, int32_t bin, double level, bool upward, int32_t last, const CurveBin* bins,
                         const BinInterpolation& interpolation);
// The highest (upward) or lowest (downward) interpolated value between the
// neighbours of `bin`, starting from the bin's own.
double refineExtremum(double* x, int32_t bin, bool upward, int32_t last, const CurveBin* bins,
                      const BinInterpolation& interpolation);
// The largest value strictly below level in bins from..to, refined upward:
// its height, with *x and *bin. -1.0 when only used bins remain.
double highestBinBelow(double* x, int32_t* bin, int32_t from, int32_t to, double level, const CurveBin* bins,
                       const BinInterpolation& interpolation);
// The bin of the largest value strictly below level, scanning from `to`
// down (ties: the later bin); 0 when none.
int32_t highestBinBelowFromRight(int32_t to, double level, const CurveBin* bins);

// The half widths of the peak at bin `bin`, x peakX, at height x fraction.
double leftHalfWidth(bool strict, bool mark, int32_t bin, double peakX, double height, double fraction, CurveBin* bins,
                     const BinInterpolation& interpolation);
double rightHalfWidth(bool strict, bool mark, int32_t binCount, int32_t bin, double peakX, double height,
                      double fraction, CurveBin* bins, const BinInterpolation& interpolation);
double halfWidthAt(bool strict, bool mark, int32_t binCount, int32_t bin, double peakX, double height, double fraction,
                   CurveBin* bins, const BinInterpolation& interpolation);

// peaks[1..peakCount] in ascending x; returns peakCount.
int32_t findPeaks(int32_t binCount, int32_t peakCount, int32_t maxBin, double binWidth, CurveBin* bins,
                  const BinInterpolation& interpolation, PeakEstimate* peaks);

// For sortItems: descending area; ascending leading double.
int16_t comparePeakArea(const void* a, const void* b);
int16_t compareDoubles(const void* a, const void* b);

// The start values of built-in model formulaNo from the points: the entry's
// result (1, -1, 0) with values and steps written only on 1.
int16_t estimateFromPoints(int16_t formulaNo, const double* xs, double* ys, int32_t n, uint8_t scale,
                           const StartValueHooks& hooks, double* values, double* steps);

// A short Levenberg-Marquardt fit (100 iterations, tolerance 0.1) of model
// to xs, ys[1..n] from values and steps, under the floating-point guard;
// the fitted values come back in values. marqFit's result, 0 after a
// floating-point failure; a failure or a status condition is shown through
// the hook's box.
int16_t runSubFit(int16_t model, const double* xs, const double* ys, const double* sigma, int32_t n, double* values,
                  const double* steps, double* merit, const StartValueHooks& hooks);

} // namespace analysis
