// Nonlinear model fits on plain arrays: Levenberg-Marquardt with analytic or
// numeric derivatives, the downhill simplex with its three merits, and the
// passes of one fit run with the simplex as fallback. Points, parameters and
// errors are 1-based; the caller owns every array.
#pragma once
#include <cstdint>

struct FormulaCode;

namespace analysis {

constexpr int kMaxFitParams = 10;
// Every model value, residual, derivative and running merit beyond this is an
// overflow of the run.
constexpr double kFitLimit = 0.5e150;
// A step whose absolute value is at most this holds its parameter fixed.
constexpr double kFixedStep = 1e-300;
// The milliseconds between two progress updates, at least.
constexpr uint32_t kFitProgressInterval = 250;

// The fitOptions bits (ChartCurve::options6) that the fit reads or writes.
namespace nonlinearfit {
constexpr uint32_t leastSquaresMerit = 0x1;
constexpr uint32_t absoluteMerit = 0x2;
constexpr uint32_t lorentzMerit = 0x4;
constexpr uint32_t useSimplex = 0x8;
constexpr uint32_t builtinModel = 0x40;
constexpr uint32_t modelFromText = 0x100;
constexpr uint32_t repeatFit = 0x200;
constexpr uint32_t estimateStart = 0x400;
} // namespace nonlinearfit

// The status that all routines of one run share: an overflow (a value beyond
// kFitLimit, a failed guarded exponential or a floating-point exception), a
// failed model evaluation with the formula machine's error id (-1: no start
// values), and the x of the point evaluated last.
struct FitStatus {
    int16_t overflow = 0;
    int16_t evaluationFailed = 0;
    int32_t errorId = 0;
    double failureX = 0;
};
inline bool hasFitCondition(const FitStatus& s) { return s.overflow || s.evaluationFailed || s.errorId != 0; }

// What is fitted: a compiled formula in parameter mode (parameters a = 1 to
// j = 10, variable x), or with `code` null the analytic built-in model
// `formulaNo` (1, 2, 3: an offset and one to three Gaussian peaks).
struct FitModel {
    const FormulaCode* code = nullptr;
    int16_t formulaNo = 0;
};

// The points x[1..n], y[1..n] and their errors sigma[1..n] (null: unit
// weights; a missing or non-positive error weighs 1).
struct FitPoints {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* sigma = nullptr;
    int32_t n = 0;
};

// The settings of one minimisation (the levMarc record's fields).
struct FitSettings {
    int32_t maxIterations = 10000;
    int16_t paramCount = 0;
    double startParams[11] = {};
    double paramSteps[11] = {};
    double tolerance = 0.001;
    uint32_t meritBits = 0; // nonlinearfit::absoluteMerit, lorentzMerit
};

// The progress of a minimiser: `now` is a clock in milliseconds (tests
// advance their own), `update` shows the count and the merit and answers
// false after Cancel. Either slot empty: no progress is shown.
struct FitProgressHook {
    uint32_t (*now)(void* context) = nullptr;
    bool (*update)(void* context, int32_t iterations, double merit) = nullptr;
    void* context = nullptr;
};

// y = a + sum of B·exp(-z²), z = (x - E)/G, for peakCount peaks of
// parameters a, (B, E, G)...; derivatives[1..1 + 3·peakCount] when not null.
// 1, or 0 with the status: a width of at most 1e-300 (division by zero), |z|
// or an exponent beyond the limits (overflow).
int16_t gaussPeakSum(const double* params, double x, double* y, double* derivatives, int peakCount, FitStatus* status);
// The built-in models 1 to 29 (builtinmodels.cpp): the value at x and, when
// derivatives is not null, derivatives[1..n] by the parameters (analytic for
// the Gaussian peaks 1 to 3, central differences otherwise). Any other
// number fails the evaluation; 1, or 0 with the status.
int16_t evaluateBuiltinModel(int16_t formulaNo, const double* params, double x, double* y, double* derivatives,
                             FitStatus* status);

// (f(a_l + h) - f(a_l - h)) / 2h of the formula at x; params[l] is restored.
// A failed evaluation sets the status and gives 0.
double centralDifference(const FormulaCode* code, int l, double* params, double x, double h, FitStatus* status);
// The derivative by parameter l from central differences starting at step h,
// refined by Richardson extrapolation over shrinking steps when `refine`.
// An h of 0 is reported to the debug output and gives 0.
double dfridr(const FormulaCode* code, int l, double* params, double x, double h, bool refine, FitStatus* status);
// The formula's value at x and its derivatives by the free parameters
// (freeFlags[1..n]; fixed ones get 0), the step of parameter l being a_l/50
// (0.1 for a_l = 0). 1, or 0 with the status.
int16_t modelWithDerivatives(const FormulaCode* code, int n, const int16_t* freeFlags, double x, double* params,
                             double* y, double* derivatives, bool refine, FitStatus* status);

// Spreads the m x m inverse in covariance[1..m][1..m] over the n x n matrix
// of all parameters: rows and columns of fixed parameters become 0.
void expandCovariance(double** covariance, int n, const int16_t* freeFlags, int m);

// The merit of the parameters over the points: least squares (sum of
// r²/σ²), absolute (sum of |r/σ|) or Lorentz (sum of log10(1 + r²/2σ²)),
// r = f(x) - y. 0 after a status condition.
double fitMerit(const FitModel& model, const double* params, const FitPoints& points, uint32_t meritBits,
                FitStatus* status);

// For every column 1..columns of rows 1..rows: the row of the smallest and of
// the largest value (ties: the earlier row) into lowest[] and highest[].
void findSimplexExtremes(double** vertices, int rows, int columns, int* lowest, int* highest);

// Levenberg-Marquardt on the least-squares merit. fitted[1..n] and
// errors[1..n] (standard errors from the covariance of the weighted fit,
// 0 for fixed parameters) are written on a normal end; *merit is the
// chi-square, *iterations grows by one per iteration. Returns 1 on a normal
// end or on a status condition (then fitted and errors stay untouched), 0
// when it failed: no memory, a failed solve, Cancel. A fit that ends where
// the model no longer depends on a free parameter runs once more from the
// start values with damping of equal weight for all parameters; the lower
// merit holds. A formula runs over the points in blocks (table/formulabatch)
// with the results of the point-by-point evaluation.
int16_t marqFit(const FitModel& model, const FitPoints& points, const FitSettings& settings,
                const FitProgressHook* progress, double* fitted, double* errors, double* merit, int32_t* iterations,
                FitStatus* status);

// The downhill simplex on the merit of settings.meritBits. result[1..n] gets
// the centroid of the last simplex and *merit its best vertex's merit;
// *iterations grows by one per merit computed. 1, or 0 when it failed (no
// memory, Cancel, a status condition).
int16_t simplexFit(const FitModel& model, const FitPoints& points, const FitSettings& settings,
                   const FitProgressHook* progress, double* result, double* merit, int32_t* iterations,
                   FitStatus* status);

// One run of up to 5 passes (with repeatFit) of the minimiser that the
// options choose: Levenberg-Marquardt, or the simplex with useSimplex or a
// merit other than least squares. A Levenberg-Marquardt pass that ends with
// a status condition sets useSimplex in *options and is done again by the
// simplex on `modelText` (null: the text does not compile; the run fails
// with noModelText).
struct FitRunResult {
    double params[11] = {};
    double errors[11] = {};
    double merit = 0;
    int32_t iterations = 0;
    int16_t failed = 0;      // the minimiser failed in the first pass
    int16_t noModelText = 0; // the fallback found no compiled model text
    FitStatus status;
};
int16_t runFitPasses(const FitModel& model, const FormulaCode* modelText, const FitPoints& points,
                     const FitSettings& settings, uint32_t* options, const FitProgressHook* progress,
                     FitRunResult* result);

} // namespace analysis
