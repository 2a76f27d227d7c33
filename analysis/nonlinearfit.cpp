// Nonlinear model fits: the model and its derivatives, Levenberg-Marquardt,
// the downhill simplex and the passes of a run.
#include "analysis/nonlinearfit.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/doubledouble.h"
#include "analysis/floatguard.h"
#include "analysis/gaussj.h"
#include "analysis/orthopoly.h"
#include "chart/layout/numerickernels.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "table/formulabatch.h"
#include "table/formulatangent.h"

namespace analysis {

namespace {

constexpr int32_t kNonlinearFitDivisionByZero = 0x04D2000A;
constexpr double kStartLambda = 0.001;
// The stopping rule of Levenberg-Marquardt (hasConverged).
constexpr double kStepTolerance = 1e-14;
constexpr double kMeritTolerance = 1e-15;
// With plain differences for derivatives the steps near the solution zigzag
// and the merit falls by a few parts in 1e13 per step for thousands of
// steps: there the merit test is as tight as those derivatives allow (a
// formula goes on with refined ones).
constexpr double kRoughMeritTolerance = 1e-12;
constexpr double kGradientTolerance = 1e-14;
// Damping beyond which no step changes the parameters any more.
constexpr double kLargestLambda = 1e30;
constexpr int kFlatSimplexToStop = 4;
// Ridders' extrapolation: the step halves per column of the tableau, which
// has at most kTableau columns (differences at h, h/2, ... h/16, the last
// extrapolation of the tenth order).
constexpr double kShrink = 2.0;
constexpr int kTableau = 5;

// A zero-filled 1-based vector of n + 1 doubles from allocMem; empty when
// memory ran out.
struct FitVector {
    explicit FitVector(int n) : v(static_cast<double*>(allocMem(static_cast<int32_t>((n + 1) * sizeof(double))))) {
        if (v)
            for (int i = 0; i <= n; ++i) v[i] = 0;
    }
    ~FitVector() { freeMem(v); }
    FitVector(const FitVector&) = delete;
    FitVector& operator=(const FitVector&) = delete;
    double* v;
};

// A zero-filled 1-based (rows + 1) x (columns + 1) matrix.
struct FitMatrix {
    FitMatrix(int rows, int columns) : m(static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)))) {}
    ~FitMatrix() { freeMatrix(m); }
    FitMatrix(const FitMatrix&) = delete;
    FitMatrix& operator=(const FitMatrix&) = delete;
    double** m;
};

// Ridders: a tableau of the central differences d[0..count) at steps h,
// h/2, h/4, ..., each column extrapolated to step 0; the answer is the entry of
// least estimated error, and the search stops once higher orders grow worse.
double extrapolateDifferences(const double* d, int count) {
    double a[kTableau][kTableau];
    a[0][0] = d[0];
    double answer = d[0], error = std::numeric_limits<double>::max();
    for (int i = 1; i < count; ++i) {
        a[0][i] = d[i];
        double factor = kShrink * kShrink;
        for (int j = 1; j <= i; ++j) {
            a[j][i] = (a[j - 1][i] * factor - a[j - 1][i - 1]) / (factor - 1);
            factor *= kShrink * kShrink;
            const double e = std::fmax(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]));
            if (e <= error) {
                error = e;
                answer = a[j][i];
            }
        }
        if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2 * error) break;
    }
    return answer;
}

bool isFree(double step) { return std::fabs(step) > kFixedStep; }

// The bound of the rounding error of a least-squares merit from the sum of
// |r|·(|f| + |y|)/σ over the points: each weighted residual r is off by a
// few units of the last place of the model value f and of y, and r² by
// twice that times |r|.
double meritRounding(double spread) { return 4 * std::numeric_limits<double>::epsilon() * spread; }

bool beyondLimit(double v) { return !(std::fabs(v) <= kFitLimit); }

// The weight factor 1/σ of point i (1 without a usable error).
double inverseSigma(const FitPoints& p, int i) {
    if (!p.sigma) return 1.0;
    const double s = p.sigma[i];
    return (s > 0 && s < kMissingValue) ? 1.0 / s : 1.0;
}

// The formula at x; a failed evaluation sets the status and gives 0.
double evaluateModelText(const FormulaCode* code, const double* params, double x, FitStatus* status) {
    int32_t errorId = 0;
    errno = 0;
    const double v = evaluateFormulaAt(code, params, x, &errorId);
    if (errno == 1) {
        status->evaluationFailed = 1;
        status->errorId = errorId;
        errno = 0;
        return 0;
    }
    errno = 0;
    return v;
}

// The model's value at x (no derivatives).
double modelNonlinearFitValue(const FitModel& model, const double* params, double x, FitStatus* status) {
    if (model.code) return evaluateModelText(model.code, params, x, status);
    double y = 0;
    evaluateBuiltinModel(model.formulaNo, params, x, &y, nullptr, status);
    return y;
}

// Whether progress is due; restarts the clock after an update. False after
// Cancel.
bool reportProgress(const FitProgressHook* hook, uint32_t* last, int32_t iterations, double merit) {
    if (!hook || !hook->now || !hook->update) return true;
    const uint32_t now = hook->now(hook->context);
    if (now - *last < kFitProgressInterval) return true;
    const bool goOn = hook->update(hook->context, iterations, merit);
    *last = hook->now(hook->context);
    return goOn;
}

uint32_t startClock(const FitProgressHook* hook) {
    return hook && hook->now && hook->update ? hook->now(hook->context) : 0;
}

// The block evaluation of a formula model: its steps and the buffers of one
// block, from allocMem. Not ready for built-in models and for codes that
// run point by point. Every pass over the points tries the blocks first and
// is done again point by point when a block meets anything but plain
// values (a failed evaluation, a value beyond the limit), so that failures
// are reported exactly as the point-by-point evaluation reports them.
struct BatchWork {
    FormulaBatch batch;
    bool ready = false;
    bool exact = false;            // the formula's derivatives by the chain rule
    double* base = nullptr;        // the steps of the formula, kFormulaBlock each
    double* shifted = nullptr;     // the same with one parameter changed
    double* derivatives = nullptr; // by parameter l at [l * kFormulaBlock]
    double* columns = nullptr;     // the differences of kTableau steps
    BatchWork() = default;
    BatchWork(const BatchWork&) = delete;
    BatchWork& operator=(const BatchWork&) = delete;
    ~BatchWork() {
        freeMem(base);
        freeMem(shifted);
        freeMem(derivatives);
        freeMem(columns);
    }
};

double* allocBlocks(int count) {
    return static_cast<double*>(allocMem(static_cast<int32_t>(count * kFormulaBlock * sizeof(double))));
}

// Prepares the block evaluation of the model's formula for n parameters;
// false when memory ran out.
bool prepareBatchWork(BatchWork* w, const FitModel& model, int n) {
    if (!model.code || !prepareFormulaBatch(model.code, &w->batch)) return true;
    w->base = allocBlocks(w->batch.count);
    w->shifted = allocBlocks(w->batch.count);
    w->derivatives = allocBlocks(n + 1);
    w->columns = allocBlocks(kTableau);
    if (!w->base || !w->shifted || !w->derivatives || !w->columns) return false;
    w->ready = true;
    w->exact = formulaHasDerivatives(model.code);
    return true;
}

// The floating-point flags before a pass in blocks, put back when the pass
// is done again point by point (the blocks may have gone past the point
// where that pass stops).
struct SavedFloatFlags {
    SavedFloatFlags() { std::fegetexceptflag(&flags, FE_ALL_EXCEPT); }
    void restore() const { std::fesetexceptflag(&flags, FE_ALL_EXCEPT); }
    std::fexcept_t flags{};
};

// The central differences (f(a + h) - f(a - h)) / 2h by parameter l for the
// block into out; params[l] is a again afterwards. False when a point failed.
bool blockDifference(BatchWork* w, double* params, int l, double h, const double* xs, int count, double* out) {
    const double kept = params[l];
    params[l] = kept + h;
    const double* up = evaluateShiftedBlock(&w->batch, params, l, xs, count, w->base, w->shifted);
    if (up)
        for (int i = 0; i < count; ++i) out[i] = up[i];
    params[l] = kept - h;
    const double* down = up ? evaluateShiftedBlock(&w->batch, params, l, xs, count, w->base, w->shifted) : nullptr;
    params[l] = kept;
    if (!down) return false;
    for (int i = 0; i < count; ++i) out[i] = (out[i] - down[i]) / (2 * h);
    return true;
}

// The exact derivatives of the block's points by the free parameters into
// w->derivatives, from the formula's steps at params in w->base, as
// formulaDerivativesAt computes them point by point.
bool blockExactDerivatives(BatchWork* w, const int16_t* freeFlags, int n, int count) {
    for (int l = 1; l <= n; ++l) {
        double* d = w->derivatives + l * kFormulaBlock;
        const double* t = freeFlags[l] && formulaDependsOn(&w->batch, l)
                              ? differentiateFormulaBlock(&w->batch, w->base, l, count, w->shifted)
                              : nullptr;
        if (freeFlags[l] && formulaDependsOn(&w->batch, l) && !t) return false;
        for (int i = 0; i < count; ++i) {
            d[i] = t ? t[i] : 0;
            if (beyondLimit(d[i])) return false;
        }
    }
    return true;
}

// The derivatives of the block's points by the free parameters into
// w->derivatives, as modelWithDerivatives computes them point by point.
bool blockDerivatives(BatchWork* w, const int16_t* freeFlags, int n, double* params, bool refine, const double* xs,
                      int count) {
    if (w->exact) return blockExactDerivatives(w, freeFlags, n, count);
    for (int l = 1; l <= n; ++l) {
        double* d = w->derivatives + l * kFormulaBlock;
        if (!freeFlags[l]) {
            for (int i = 0; i < count; ++i) d[i] = 0;
            continue;
        }
        const double a = params[l];
        const double h = a != 0 ? (a + a / 50) - a : 0.1;
        if (h == 0 || !blockDifference(w, params, l, h, xs, count, w->columns)) return false;
        int columns = 1;
        double hh = h;
        for (; refine && columns < kTableau; ++columns) {
            hh /= kShrink;
            const double step = (a + hh) - a;
            if (step == 0) break;
            if (!blockDifference(w, params, l, step, xs, count, w->columns + columns * kFormulaBlock)) return false;
        }
        for (int i = 0; i < count; ++i) {
            double differences[kTableau];
            for (int c = 0; c < columns; ++c) differences[c] = w->columns[c * kFormulaBlock + i];
            d[i] = refine ? extrapolateDifferences(differences, columns) : differences[0];
            if (beyondLimit(d[i])) return false;
        }
    }
    return true;
}

// The working state of one Levenberg-Marquardt run.
struct MarqState {
    const FitModel* model;
    const FitPoints* points;
    int n = 0;
    int m = 0;
    int16_t freeFlags[11] = {};
    int index[11] = {}; // index[k]: the parameter of free parameter k
    double* params;     // current values
    double* trial;
    double* derivatives;
    double* gradient;
    double* trialGradient;
    double** curvature;
    double** trialCurvature;
    double** work;  // the scaled system
    double** right; // its right-hand side
    double** covariance;
    double merit = 0;
    double rememberedMerit = 0;
    double lambda = kStartLambda;
    // The last step, for the stopping rule: its length and that of the
    // parameters in the scaled coordinates (each parameter times the length
    // of its column of the weighted Jacobian), and the reductions of the
    // merit it was predicted to make (by the linear model) and made, both
    // as parts of the merit before it (a rejected step made -1).
    double stepLength = 0;
    double paramLength = 0;
    // A bound of the rounding error of the merit computed last, and of the
    // merit at params: the sum over the points of 2·|r|·ε·(|f| + |y|)/σ².
    double lastRounding = 0;
    double rounding = 0;
    double predictedReduction = 0;
    double actualReduction = 0;
    bool refine = false;   // Richardson-refined numeric derivatives
    bool exact = false;    // a formula's derivatives by the chain rule
    bool lastTaken = true; // the last step was taken
    // Damping of equal weight for every parameter (lambda times the largest
    // diagonal element added to each) instead of the diagonal's own.
    bool levenberg = false;
    BatchWork* batch = nullptr;
    FitStatus* status;
};

// The formula's value at x and its exact derivatives by the free
// parameters; false with the status (a derivative that is not finite or
// beyond the limit is an overflow).
bool formulaWithDerivatives(MarqState* s, const double* params, double x, double* y) {
    *y = evaluateModelText(s->model->code, params, x, s->status);
    if (hasFitCondition(*s->status)) return false;
    if (beyondLimit(*y)) {
        s->status->overflow = 1;
        return false;
    }
    differentiateFormulaAt(s->model->code, params, x, s->n, s->freeFlags, s->derivatives);
    for (int l = 1; l <= s->n; ++l)
        if (beyondLimit(s->derivatives[l])) {
            s->status->overflow = 1;
            return false;
        }
    return true;
}

// The value and derivatives at x of the state's model.
bool modelAt(MarqState* s, const double* params, double x, double* y) {
    if (s->model->code && s->exact) return formulaWithDerivatives(s, params, x, y);
    if (s->model->code)
        return modelWithDerivatives(s->model->code, s->n, s->freeFlags, x, const_cast<double*>(params), y,
                                    s->derivatives, s->refine, s->status) != 0;
    return evaluateBuiltinModel(s->model->formulaNo, params, x, y, s->derivatives, s->status) != 0;
}

// The merit of params from the formula in blocks, summed as fitMerit sums
// it (meritBits) or, for Levenberg-Marquardt, as trialMeritOf does (the
// weighted residual y - f squared; leastSquares set); false when a block met
// anything but plain values, and then nothing has changed.
bool blockMerit(BatchWork* w, const double* params, const FitPoints& p, uint32_t meritBits, bool leastSquares,
                double* merit, double* rounding, FitStatus* status) {
    const SavedFloatFlags flags;
    DoubleDouble sum;
    double spread = 0;
    for (int first = 1; first <= p.n; first += kFormulaBlock) {
        const int count = std::min(kFormulaBlock, p.n - first + 1);
        const double* y = evaluateFormulaBlock(&w->batch, params, p.x + first, count, w->base);
        errno = 0;
        for (int i = 0; y && i < count; ++i) {
            const int point = first + i;
            const double weight = inverseSigma(p, point);
            if (beyondLimit(toDouble(sum)) || beyondLimit(y[i])) {
                y = nullptr;
                break;
            }
            const double r = leastSquares ? (p.y[point] - y[i]) * weight : y[i] - p.y[point];
            if (beyondLimit(r)) {
                y = nullptr;
                break;
            }
            if (leastSquares) {
                sum = add(sum, twoProduct(r, r));
                spread += std::fabs(r) * (std::fabs(y[i]) + std::fabs(p.y[point])) * weight;
            } else if (meritBits & nonlinearfit::absoluteMerit)
                sum = add(sum, std::fabs(r * weight));
            else if (meritBits & nonlinearfit::lorentzMerit)
                sum = add(sum, std::log10(1 + 0.5 * (r * weight) * (r * weight)));
            else
                sum = add(sum, twoProduct(r * weight, r * weight));
        }
        if (!y) {
            flags.restore();
            return false;
        }
    }
    *merit = toDouble(sum);
    if (rounding) *rounding = meritRounding(spread);
    if (p.n > 0) status->failureX = p.x[p.n];
    return true;
}

// Curvature, gradient and merit at params from the formula in blocks;
// false when a block met anything but plain values, and then nothing but
// the arrays has changed.
bool blockCoefficients(MarqState* s, const double* params, double** curvature, double* gradient, double* merit) {
    BatchWork* w = s->batch;
    const FitPoints& p = *s->points;
    const SavedFloatFlags flags;
    double shifted[11] = {};
    for (int j = 1; j <= s->n; ++j) shifted[j] = params[j];
    for (int j = 1; j <= s->m; ++j) {
        gradient[j] = 0;
        for (int k = 1; k <= j; ++k) curvature[j][k] = 0;
    }
    DoubleDouble sum;
    double spread = 0;
    for (int first = 1; first <= p.n; first += kFormulaBlock) {
        const int count = std::min(kFormulaBlock, p.n - first + 1);
        const double* y = evaluateFormulaBlock(&w->batch, params, p.x + first, count, w->base);
        errno = 0;
        bool plain = y && blockDerivatives(w, s->freeFlags, s->n, shifted, s->refine, p.x + first, count);
        errno = 0;
        for (int i = 0; plain && i < count; ++i) {
            const int point = first + i;
            const double weight = inverseSigma(p, point);
            const double r = (p.y[point] - y[i]) * weight;
            if (beyondLimit(y[i]) || beyondLimit(r) || beyondLimit(toDouble(sum))) {
                plain = false;
                break;
            }
            for (int j = 1; j <= s->m; ++j) {
                const double dj = w->derivatives[s->index[j] * kFormulaBlock + i] * weight;
                gradient[j] += r * dj;
                for (int k = 1; k <= j; ++k)
                    curvature[j][k] += dj * w->derivatives[s->index[k] * kFormulaBlock + i] * weight;
            }
            sum = add(sum, twoProduct(r, r));
            spread += std::fabs(r) * (std::fabs(y[i]) + std::fabs(p.y[point])) * weight;
        }
        if (!plain) {
            flags.restore();
            return false;
        }
    }
    for (int j = 2; j <= s->m; ++j)
        for (int k = 1; k < j; ++k) curvature[k][j] = curvature[j][k];
    *merit = toDouble(sum);
    s->lastRounding = meritRounding(spread);
    if (p.n > 0) s->status->failureX = p.x[p.n];
    return true;
}

// Curvature, gradient and merit at params; false with a status condition.
bool marqCoefficients(MarqState* s, const double* params, double** curvature, double* gradient, double* merit) {
    if (s->batch->ready && blockCoefficients(s, params, curvature, gradient, merit)) return true;
    const FitPoints& p = *s->points;
    for (int j = 1; j <= s->m; ++j) {
        gradient[j] = 0;
        for (int k = 1; k <= j; ++k) curvature[j][k] = 0;
    }
    DoubleDouble sum;
    double spread = 0;
    for (int i = 1; i <= p.n; ++i) {
        s->status->failureX = p.x[i];
        double y = 0;
        if (!modelAt(s, params, p.x[i], &y) || hasFitCondition(*s->status)) return false;
        const double w = inverseSigma(p, i);
        const double r = (p.y[i] - y) * w;
        if (beyondLimit(r) || beyondLimit(toDouble(sum))) {
            s->status->overflow = 1;
            return false;
        }
        for (int j = 1; j <= s->m; ++j) {
            const double dj = s->derivatives[s->index[j]] * w;
            gradient[j] += r * dj;
            for (int k = 1; k <= j; ++k) curvature[j][k] += dj * s->derivatives[s->index[k]] * w;
        }
        sum = add(sum, twoProduct(r, r));
        spread += std::fabs(r) * (std::fabs(y) + std::fabs(p.y[i])) * w;
    }
    for (int j = 2; j <= s->m; ++j)
        for (int k = 1; k < j; ++k) curvature[k][j] = curvature[j][k];
    *merit = toDouble(sum);
    s->lastRounding = meritRounding(spread);
    return true;
}

// The least-squares merit at params from the model's values alone, summed
// as marqCoefficients sums it; false with a status condition.
bool trialMeritOf(MarqState* s, const double* params, double* merit) {
    if (s->batch->ready && blockMerit(s->batch, params, *s->points, 0, true, merit, &s->lastRounding, s->status))
        return true;
    const FitPoints& p = *s->points;
    DoubleDouble sum;
    double spread = 0;
    for (int i = 1; i <= p.n; ++i) {
        s->status->failureX = p.x[i];
        const double y = modelNonlinearFitValue(*s->model, params, p.x[i], s->status);
        if (hasFitCondition(*s->status)) return false;
        const double r = (p.y[i] - y) * inverseSigma(p, i);
        if (beyondLimit(y) || beyondLimit(r) || beyondLimit(toDouble(sum))) {
            s->status->overflow = 1;
            return false;
        }
        sum = add(sum, twoProduct(r, r));
        spread += std::fabs(r) * (std::fabs(y) + std::fabs(p.y[i])) * inverseSigma(p, i);
    }
    *merit = toDouble(sum);
    s->lastRounding = meritRounding(spread);
    return true;
}

// Solves (curvature with its diagonal times 1 + lambda)·step = gradient, the
// system scaled by the diagonal so that parameters of any size weigh alike;
// work then holds the inverse. False when the solve ran out of memory.
bool solveScaled(MarqState* s, double lambda, double* step) {
    const int m = s->m;
    double scale[11] = {};
    for (int j = 1; j <= m; ++j) {
        const double d = s->curvature[j][j];
        scale[j] = d > 0 && std::isfinite(d) ? std::sqrt(d) : 1.0;
    }
    double largest = 0;
    for (int j = 1; j <= m; ++j) largest = std::fmax(largest, scale[j] * scale[j]);
    for (int j = 1; j <= m; ++j) {
        for (int k = 1; k <= m; ++k) s->work[j][k] = s->curvature[j][k] / (scale[j] * scale[k]);
        if (s->levenberg)
            s->work[j][j] += lambda * largest / (scale[j] * scale[j]);
        else
            s->work[j][j] *= 1.0 + lambda;
        s->right[j][1] = s->gradient[j] / scale[j];
    }
    if (!gaussj(s->work, m, s->right, 1)) return false;
    for (int j = 1; j <= m; ++j) {
        step[j] = s->right[j][1] / scale[j];
        for (int k = 1; k <= m; ++k) s->work[j][k] /= scale[j] * scale[k];
    }
    return true;
}

// The lengths of the step and of the parameters in the scaled coordinates
// and the reduction of the merit the linear model predicts for the step,
// 2·g·p - p·C·p (which the damping keeps positive), as a part of the merit.
void measureStep(MarqState* s, const double* step) {
    double steps = 0, params = 0, predicted = 0;
    for (int j = 1; j <= s->m; ++j) {
        const double c = s->curvature[j][j];
        const double d = c > 0 && std::isfinite(c) ? c : 0.0;
        steps += d * step[j] * step[j];
        params += d * s->params[s->index[j]] * s->params[s->index[j]];
        double curved = 0;
        for (int k = 1; k <= s->m; ++k) curved += s->curvature[j][k] * step[k];
        predicted += step[j] * (2 * s->gradient[j] - curved);
    }
    s->stepLength = std::sqrt(steps);
    s->paramLength = std::sqrt(params);
    s->predictedReduction = s->rememberedMerit > 0 ? predicted / s->rememberedMerit : 0.0;
}

// Whether the derivatives are exact or refined: those of the analytic
// built-in models (the Gaussian peaks), a formula's by the chain rule and
// its refined differences.
// Plain differences are too rough to steer by below the merit's rounding.
bool hasAccurateDerivatives(const MarqState* s) {
    if (s->model->code) return s->refine || s->exact;
    return s->model->formulaNo >= 1 && s->model->formulaNo <= 3;
}

// Whether the step to a trial point of this merit (its rounding in
// lastRounding) is taken: when it lowers the merit; and, where the linear
// model predicts a fall within the rounding of the merits, when the merit
// does not rise beyond that rounding. Near the solution of a fit whose
// residuals are small but not 0, a step can move the parameters by more
// digits than the merit shows: the rounding of the residuals hides its fall.
bool isAcceptable(const MarqState* s, double merit) {
    if (merit < s->rememberedMerit) return true;
    if (!hasAccurateDerivatives(s)) return false;
    const double rounding = s->rounding + s->lastRounding;
    return s->predictedReduction * s->rememberedMerit <= rounding && merit <= s->rememberedMerit + rounding;
}

// One step. lambda < 0 initialises, lambda 0 leaves the covariance of all
// parameters. 1, or 0 when it failed (a failed solve, a status condition).
int16_t marqStep(MarqState* s, bool initialise, bool covarianceOnly) {
    if (initialise) {
        s->lambda = kStartLambda;
        if (!marqCoefficients(s, s->params, s->curvature, s->gradient, &s->merit)) return 0;
        s->rememberedMerit = s->merit;
        s->rounding = s->lastRounding;
        s->lastTaken = true;
        return 1;
    }
    double step[11] = {};
    if (!solveScaled(s, covarianceOnly ? 0.0 : s->lambda, step)) return 0;
    if (covarianceOnly) {
        for (int j = 1; j <= s->n; ++j)
            for (int k = 1; k <= s->n; ++k) s->covariance[j][k] = j <= s->m && k <= s->m ? s->work[j][k] : 0;
        expandCovariance(s->covariance, s->n, s->freeFlags, s->m);
        return 1;
    }
    for (int j = 1; j <= s->n; ++j) s->trial[j] = s->params[j];
    for (int j = 1; j <= s->m; ++j) s->trial[s->index[j]] += step[j];
    measureStep(s, step);
    double merit = 0;
    // A trial point where the model overflows or cannot be computed is a
    // step too far, not the end of the run: the run goes on with a smaller
    // step from the values it has, where the model was computed. After a
    // step that was taken the next one most likely is too: its merit and
    // derivatives come in one pass over the points. After a step refused,
    // the merit comes first, from the model's values alone, and the
    // derivatives only where the step is taken. Both give the same merit.
    const bool taken = s->lastTaken ? marqCoefficients(s, s->trial, s->trialCurvature, s->trialGradient, &merit) &&
                                          isAcceptable(s, merit)
                                    : trialMeritOf(s, s->trial, &merit) && isAcceptable(s, merit) &&
                                          marqCoefficients(s, s->trial, s->trialCurvature, s->trialGradient, &merit);
    s->lastTaken = taken;
    if (!taken) {
        *s->status = FitStatus{};
        std::feclearexcept(FE_ALL_EXCEPT);
        s->lambda *= 10.0;
        s->merit = s->rememberedMerit;
        s->actualReduction = -1;
        return 1;
    }
    s->actualReduction = 1 - merit / s->rememberedMerit;
    if (merit < s->rememberedMerit) s->lambda *= 0.1;
    s->rememberedMerit = merit;
    s->rounding = s->lastRounding;
    s->merit = merit;
    for (int j = 1; j <= s->n; ++j) s->params[j] = s->trial[j];
    for (int j = 1; j <= s->m; ++j) {
        s->gradient[j] = s->trialGradient[j];
        for (int k = 1; k <= s->m; ++k) s->curvature[j][k] = s->trialCurvature[j][k];
    }
    return 1;
}

// A peak's exp(-z²) with the limits of the guarded exponential.
bool peakTerm(double z, double* e, FitStatus* status) {
    if (beyondLimit(z) || !safeExp(e, -z * z)) {
        status->overflow = 1;
        return false;
    }
    return true;
}

// The simplex's working state.
struct Simplex {
    const FitModel* model;
    const FitPoints* points;
    const FitSettings* settings;
    int n = 0;
    double** p = nullptr; // rows 1..n+1: coordinates 1..n, merit at n+1
    int* lowest = nullptr;
    int* highest = nullptr;
    double* centroid = nullptr;
    double* trial = nullptr;
    int32_t* iterations = nullptr;
    FitStatus* status = nullptr;
    const FloatGuard* guard = nullptr;
    BatchWork* batch = nullptr;
};

// The merit of the trial point, counted as one iteration; false after a
// status condition or a floating-point exception.
bool trialMerit(Simplex* s, const double* point, double* merit) {
    if (!s->batch->ready ||
        !blockMerit(s->batch, point, *s->points, s->settings->meritBits, false, merit, nullptr, s->status))
        *merit = fitMerit(*s->model, point, *s->points, s->settings->meritBits, s->status);
    ++*s->iterations;
    if (hasFitCondition(*s->status)) return false;
    if (s->guard->failed()) {
        s->status->overflow = 1;
        return false;
    }
    return true;
}

void takeVertex(Simplex* s, int row, const double* point, double merit) {
    for (int j = 1; j <= s->n; ++j) s->p[row][j] = point[j];
    s->p[row][s->n + 1] = merit;
}

// The centroid of all vertices but `except` (0: of all).
void simplexCentroid(Simplex* s, int except) {
    const int count = except ? s->n : s->n + 1;
    for (int j = 1; j <= s->n; ++j) {
        double sum = 0;
        for (int i = 1; i <= s->n + 1; ++i)
            if (i != except) sum += s->p[i][j];
        s->centroid[j] = sum / count;
    }
}

// One move of the simplex; false after a status condition.
bool moveSimplex(Simplex* s) {
    const int n = s->n;
    const int worst = s->highest[n + 1], best = s->lowest[n + 1];
    simplexCentroid(s, worst);
    for (int j = 1; j <= n; ++j) s->trial[j] = 2 * s->centroid[j] - s->p[worst][j];
    double f = 0;
    if (!trialMerit(s, s->trial, &f)) return false;
    if (f <= s->p[best][n + 1]) {
        takeVertex(s, worst, s->trial, f);
        for (int j = 1; j <= n; ++j) s->trial[j] = 2 * s->p[worst][j] - s->centroid[j];
        double g = 0;
        if (!trialMerit(s, s->trial, &g)) return false;
        if (g <= f) takeVertex(s, worst, s->trial, g);
        return true;
    }
    if (f <= s->p[worst][n + 1]) {
        takeVertex(s, worst, s->trial, f);
        return true;
    }
    for (int j = 1; j <= n; ++j) s->trial[j] = (s->p[worst][j] + s->centroid[j]) / 2;
    if (!trialMerit(s, s->trial, &f)) return false;
    if (f <= s->p[worst][n + 1]) {
        takeVertex(s, worst, s->trial, f);
        return true;
    }
    for (int i = 1; i <= n + 1; ++i) {
        if (i == best) continue;
        for (int j = 1; j <= n; ++j) s->p[i][j] = (s->p[i][j] + s->p[best][j]) / 2;
        if (!trialMerit(s, s->p[i], &s->p[i][n + 1])) return false;
    }
    return true;
}

// The first simplex: the start values and n vertices of a regular simplex
// scaled by the steps. False after a status condition.
bool buildSimplex(Simplex* s) {
    const int n = s->n;
    const double c = n * std::sqrt(2.0), root = std::sqrt(n + 1.0);
    for (int k = 1; k <= n; ++k) {
        for (int j = 1; j <= n; ++j) {
            const double step = isFree(s->settings->paramSteps[j]) ? s->settings->paramSteps[j] : 0.0;
            s->p[k + 1][j] = s->p[1][j] + step * (j == k ? (n + root - 1) / c : (root - 1) / c);
        }
        if (!trialMerit(s, s->p[k + 1], &s->p[k + 1][n + 1])) return false;
    }
    return true;
}

// What one minimisation runs with, beside its state.
struct MarqRun {
    const FitSettings* settings;
    const FitProgressHook* progress;
    uint32_t* clock;
    int32_t* iterations;
    const FloatGuard* guard;
};

constexpr int kRunEnded = 0;     // a normal end: the merit stopped falling
constexpr int kRunCondition = 1; // a status condition (set in the status)
constexpr int kRunFailed = 2;    // a failed solve, Cancel

// The model at s->params with fresh curvature and gradient; a floating-point
// exception is an overflow.
int startIterations(MarqState* s, const MarqRun* run) {
    s->lambda = kStartLambda;
    if (!marqStep(s, true, false)) return hasFitCondition(*s->status) ? kRunCondition : kRunFailed;
    if (run->guard->failed()) {
        s->status->overflow = 1;
        return kRunCondition;
    }
    return kRunEnded;
}

// Whether the point reached is the least-squares solution, by the tests of
// MINPACK's lmder: the residuals are 0; or the gradient is orthogonal to the
// residuals (the largest cosine between the residual vector and a column of
// the weighted Jacobian at most kGradientTolerance); or the last step, taken
// or not, was at most kStepTolerance of the parameters in the scaled
// coordinates; or it reduced the merit by at most kMeritTolerance of it, as
// predicted, and the linear model predicted at most that much. A merit that
// changes little on its own ends nothing: in a long flat valley it falls by
// little per step all the way down.
bool hasConverged(const MarqState* s) {
    if (!(s->merit > 0)) return true;
    double cosine = 0;
    for (int j = 1; j <= s->m; ++j) {
        const double c = s->curvature[j][j];
        if (c > 0) cosine = std::fmax(cosine, std::fabs(s->gradient[j]) / std::sqrt(c * s->merit));
    }
    if (cosine <= kGradientTolerance) return true;
    if (s->stepLength <= kStepTolerance * s->paramLength) return true;
    const double actual = s->actualReduction, predicted = s->predictedReduction;
    const double tolerance = hasAccurateDerivatives(s) ? kMeritTolerance : kRoughMeritTolerance;
    return std::fabs(actual) <= tolerance && predicted <= tolerance && actual <= 2 * predicted;
}

// Levenberg-Marquardt steps from s->params until hasConverged, then, for a
// formula, again with refined derivatives. A run whose damping has grown
// past any step that could still change the parameters has converged too.
int iterateMarquardt(MarqState* s, const MarqRun* run) {
    const FitSettings& settings = *run->settings;
    // Numeric derivatives first by plain central differences; once these
    // have converged, by refined ones, which move the minimum to where the
    // true gradient vanishes.
    s->refine = false;
    const bool numeric = s->model->code != nullptr && !s->exact;
    int outcome = startIterations(s, run);
    if (outcome != kRunEnded) return outcome;
    for (int32_t it = 1; it <= settings.maxIterations; ++it) {
        if (s->m == 0 || !(s->merit > 0)) break;
        const int16_t stepped = marqStep(s, false, false);
        if (hasFitCondition(*s->status)) return kRunCondition;
        if (run->guard->failed()) {
            s->status->overflow = 1;
            return kRunCondition;
        }
        if (!stepped) return kRunFailed;
        ++*run->iterations;
        if (!reportProgress(run->progress, run->clock, *run->iterations, s->merit)) return kRunFailed;
        if (!hasConverged(s) && s->lambda < kLargestLambda) continue;
        if (!numeric || s->refine) break;
        s->refine = true;
        outcome = startIterations(s, run);
        if (outcome != kRunEnded) return outcome;
    }
    return kRunEnded;
}

// Whether the fit ended where the model no longer depends on a free
// parameter: changing it by its own size (or its start value's) would move
// the merit by less than 1e-12 of it. Such a parameter has run off to where
// the model ignores it (an exponential that vanishes at every x), a plateau
// and not the minimum. So has a parameter that grew beyond kRunOff times
// its start value: a peak whose centre and width run off together leaves a
// term the model sees only as a constant, a valley without a bottom.
constexpr double kRunOff = 1e12;
bool isOnPlateau(const MarqState* s, const FitSettings& settings) {
    for (int j = 1; j <= s->m; ++j) {
        const int k = s->index[j];
        const double size = std::fmax(std::fabs(s->params[k]), std::fabs(settings.startParams[k]));
        if (s->curvature[j][j] * size * size < 1e-12 * s->merit) return true;
        if (std::fabs(s->params[k]) > kRunOff * std::fabs(settings.startParams[k])) return true;
    }
    return false;
}

// Runs again from the start values with damping of equal weight for every
// parameter, which lets the parameters the model depends on most move first
// and so keeps the others from running off, then goes on with the usual
// damping; the lower merit of the two runs holds. A run that fails or meets
// a status condition leaves the first result.
int leavePlateau(MarqState* s, const MarqRun* run) {
    double kept[11] = {};
    for (int j = 1; j <= s->n; ++j) kept[j] = s->params[j];
    const double keptMerit = s->merit;
    const bool keptRefine = s->refine;
    for (int j = 1; j <= s->n; ++j) s->params[j] = run->settings->startParams[j];
    s->levenberg = true;
    int outcome = iterateMarquardt(s, run);
    s->levenberg = false;
    if (outcome == kRunEnded) outcome = iterateMarquardt(s, run);
    if (outcome == kRunFailed && !hasFitCondition(*s->status) && !run->guard->failed()) return kRunFailed;
    if (outcome == kRunEnded && s->merit < keptMerit) return kRunEnded;
    *s->status = FitStatus{};
    std::feclearexcept(FE_ALL_EXCEPT);
    for (int j = 1; j <= s->n; ++j) s->params[j] = kept[j];
    s->refine = keptRefine;
    return startIterations(s, run);
}

} // namespace

int16_t gaussPeakSum(const double* params, double x, double* y, double* derivatives, int peakCount, FitStatus* status) {
    double sum = params[1];
    if (derivatives) derivatives[1] = 1.0;
    for (int k = 0; k < peakCount; ++k) {
        const int b = 2 + 3 * k;
        const double height = params[b], centre = params[b + 1], width = params[b + 2];
        if (!(std::fabs(width) > kFixedStep)) {
            status->evaluationFailed = 1;
            status->errorId = kNonlinearFitDivisionByZero;
            *y = 0;
            return 0;
        }
        const double z = (x - centre) / width;
        double e = 0;
        if (!peakTerm(z, &e, status)) {
            *y = 0;
            return 0;
        }
        sum += height * e;
        if (derivatives) {
            derivatives[b] = e;
            derivatives[b + 1] = 2 * height * e * z / width;
            derivatives[b + 2] = 2 * height * e * z * z / width;
        }
    }
    *y = sum;
    return 1;
}

double centralDifference(const FormulaCode* code, int l, double* params, double x, double h, FitStatus* status) {
    const double kept = params[l];
    params[l] = kept + h;
    const double up = evaluateModelText(code, params, x, status);
    params[l] = kept - h;
    const double down = evaluateModelText(code, params, x, status);
    params[l] = kept;
    if (hasFitCondition(*status)) return 0;
    return (up - down) / (2 * h);
}

double dfridr(const FormulaCode* code, int l, double* params, double x, double h, bool refine, FitStatus* status) {
    if (h == 0) {
        debugMessage("h must be nonzero in dfridr.");
        return 0;
    }
    double differences[kTableau];
    differences[0] = centralDifference(code, l, params, x, h, status);
    if (!refine || hasFitCondition(*status)) return differences[0];
    int count = 1;
    double hh = h;
    for (; count < kTableau; ++count) {
        hh /= kShrink;
        // The step as it is represented at the parameter.
        const double step = (params[l] + hh) - params[l];
        if (step == 0) break;
        differences[count] = centralDifference(code, l, params, x, step, status);
        if (hasFitCondition(*status)) return 0;
    }
    return extrapolateDifferences(differences, count);
}

int16_t modelWithDerivatives(const FormulaCode* code, int n, const int16_t* freeFlags, double x, double* params,
                             double* y, double* derivatives, bool refine, FitStatus* status) {
    *y = evaluateModelText(code, params, x, status);
    if (hasFitCondition(*status)) return 0;
    if (beyondLimit(*y)) {
        status->overflow = 1;
        return 0;
    }
    for (int l = 1; l <= n; ++l) {
        derivatives[l] = 0;
        if (!freeFlags[l]) continue;
        const double a = params[l];
        const double h = a != 0 ? (a + a / 50) - a : 0.1;
        derivatives[l] = dfridr(code, l, params, x, h, refine, status);
        if (hasFitCondition(*status)) {
            derivatives[l] = 0;
            return 0;
        }
        if (beyondLimit(derivatives[l])) {
            status->overflow = 1;
            return 0;
        }
    }
    return 1;
}

void expandCovariance(double** covariance, int n, const int16_t* freeFlags, int m) {
    for (int i = m + 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) covariance[i][j] = covariance[j][i] = 0;
    int k = m;
    for (int j = n; j >= 1; --j) {
        if (!freeFlags[j]) continue;
        for (int i = 1; i <= n; ++i) std::swap(covariance[i][k], covariance[i][j]);
        for (int i = 1; i <= n; ++i) std::swap(covariance[k][i], covariance[j][i]);
        --k;
    }
}

double fitMerit(const FitModel& model, const double* params, const FitPoints& points, uint32_t meritBits,
                FitStatus* status) {
    DoubleDouble sum;
    for (int i = 1; i <= points.n; ++i) {
        if (beyondLimit(toDouble(sum))) {
            status->overflow = 1;
            return 0;
        }
        status->failureX = points.x[i];
        const double f = modelNonlinearFitValue(model, params, points.x[i], status);
        if (hasFitCondition(*status)) return 0;
        const double r = f - points.y[i];
        if (beyondLimit(r)) {
            status->overflow = 1;
            return 0;
        }
        const double w = inverseSigma(points, i);
        if (meritBits & nonlinearfit::absoluteMerit)
            sum = add(sum, std::fabs(r * w));
        else if (meritBits & nonlinearfit::lorentzMerit)
            sum = add(sum, std::log10(1 + 0.5 * (r * w) * (r * w)));
        else
            sum = add(sum, twoProduct(r * w, r * w));
    }
    return toDouble(sum);
}

void findSimplexExtremes(double** vertices, int rows, int columns, int* lowest, int* highest) {
    for (int j = 1; j <= columns; ++j) {
        int lo = 1, hi = 1;
        for (int i = 2; i <= rows; ++i) {
            if (vertices[i][j] < vertices[lo][j]) lo = i;
            if (vertices[i][j] > vertices[hi][j]) hi = i;
        }
        lowest[j] = lo;
        highest[j] = hi;
    }
}

int16_t marqFit(const FitModel& model, const FitPoints& points, const FitSettings& settings,
                const FitProgressHook* progress, double* fitted, double* errors, double* merit, int32_t* iterations,
                FitStatus* status) {
    const int n = std::clamp<int>(settings.paramCount, 0, kMaxFitParams);
    if (n < 1) return 0;
    MarqState s{};
    s.model = &model;
    s.points = &points;
    s.n = n;
    s.status = status;
    s.exact = model.code && formulaHasDerivatives(model.code);
    for (int j = 1; j <= n; ++j)
        if (isFree(settings.paramSteps[j])) {
            s.freeFlags[j] = 1;
            s.index[++s.m] = j;
        }
    FitVector params(n), trial(n), derivatives(n), gradient(n), trialGradient(n);
    FitMatrix covariance(n, n), curvature(n, n), trialCurvature(n, n), work(n, n), right(n, 1);
    BatchWork batch;
    if (!params.v || !trial.v || !derivatives.v || !gradient.v || !trialGradient.v || !covariance.m || !curvature.m ||
        !trialCurvature.m || !work.m || !right.m || !prepareBatchWork(&batch, model, n))
        return 0;
    s.batch = &batch;
    s.params = params.v;
    s.trial = trial.v;
    s.derivatives = derivatives.v;
    s.gradient = gradient.v;
    s.trialGradient = trialGradient.v;
    s.covariance = covariance.m;
    s.curvature = curvature.m;
    s.trialCurvature = trialCurvature.m;
    s.work = work.m;
    s.right = right.m;
    for (int j = 1; j <= n; ++j) s.params[j] = settings.startParams[j];
    uint32_t clock = startClock(progress);
    FloatGuard guard;
    MarqRun run{&settings, progress, &clock, iterations, &guard};
    int outcome = iterateMarquardt(&s, &run);
    if (outcome == kRunEnded && isOnPlateau(&s, settings)) outcome = leavePlateau(&s, &run);
    if (outcome != kRunEnded) return outcome == kRunCondition ? 1 : 0;
    if (!marqStep(&s, false, true)) return 0;
    if (guard.failed()) {
        status->overflow = 1;
        return 1;
    }
    for (int j = 1; j <= n; ++j) {
        fitted[j] = s.params[j];
        const double c = s.covariance[j][j];
        errors[j] = c > 0 ? std::sqrt(c) : 0;
    }
    *merit = s.merit;
    return 1;
}

int16_t simplexFit(const FitModel& model, const FitPoints& points, const FitSettings& settings,
                   const FitProgressHook* progress, double* result, double* merit, int32_t* iterations,
                   FitStatus* status) {
    const int n = std::clamp<int>(settings.paramCount, 0, kMaxFitParams);
    if (n < 1) return 0;
    FitMatrix vertices(n + 1, n + 1);
    FitVector centroid(n), trial(n);
    int* lowest = static_cast<int*>(allocMem(static_cast<int32_t>((n + 2) * sizeof(int))));
    int* highest = static_cast<int*>(allocMem(static_cast<int32_t>((n + 2) * sizeof(int))));
    struct Release {
        int* a;
        int* b;
        ~Release() {
            freeMem(a);
            freeMem(b);
        }
    } release{lowest, highest};
    BatchWork batch;
    if (!vertices.m || !centroid.v || !trial.v || !lowest || !highest || !prepareBatchWork(&batch, model, n)) return 0;
    FloatGuard guard;
    Simplex s{};
    s.model = &model;
    s.points = &points;
    s.settings = &settings;
    s.n = n;
    s.p = vertices.m;
    s.lowest = lowest;
    s.highest = highest;
    s.centroid = centroid.v;
    s.trial = trial.v;
    s.iterations = iterations;
    s.status = status;
    s.guard = &guard;
    s.batch = &batch;
    for (int j = 1; j <= n; ++j) s.p[1][j] = settings.startParams[j];
    if (!trialMerit(&s, s.p[1], &s.p[1][n + 1])) return 0;
    if (s.p[1][n + 1] < settings.tolerance) {
        for (int j = 1; j <= n; ++j) result[j] = s.p[1][j];
        *merit = s.p[1][n + 1];
        return 1;
    }
    if (!buildSimplex(&s)) return 0;
    findSimplexExtremes(s.p, n + 1, n + 1, lowest, highest);
    uint32_t clock = startClock(progress);
    int flat = 0;
    while (*iterations < settings.maxIterations) {
        if (!moveSimplex(&s)) return 0;
        findSimplexExtremes(s.p, n + 1, n + 1, lowest, highest);
        const double best = s.p[lowest[n + 1]][n + 1];
        if (best < settings.tolerance) break;
        if (s.p[highest[n + 1]][n + 1] - best < settings.tolerance && ++flat >= kFlatSimplexToStop) break;
        if (!reportProgress(progress, &clock, *iterations, best)) return 0;
    }
    simplexCentroid(&s, 0);
    for (int j = 1; j <= n; ++j) result[j] = s.centroid[j];
    *merit = s.p[lowest[n + 1]][n + 1];
    return 1;
}

int16_t runFitPasses(const FitModel& model, const FormulaCode* modelText, const FitPoints& points,
                     const FitSettings& settings, uint32_t* options, const FitProgressHook* progress,
                     FitRunResult* result) {
    *result = FitRunResult{};
    result->iterations = 1;
    FitSettings pass = settings;
    const int n = std::clamp<int>(settings.paramCount, 0, kMaxFitParams);
    double bestMerit = std::numeric_limits<double>::infinity();
    const bool repeat = (*options & nonlinearfit::repeatFit) != 0;
    for (int k = 1; k <= 5; ++k) {
        double params[11] = {}, errors[11] = {}, merit = 0;
        int16_t ok = 0;
        const bool simplex = (*options & nonlinearfit::useSimplex) ||
                             (settings.meritBits & (nonlinearfit::absoluteMerit | nonlinearfit::lorentzMerit));
        if (simplex) {
            FitModel text = model;
            if (modelText) text.code = modelText;
            ok = simplexFit(text, points, pass, progress, params, &merit, &result->iterations, &result->status);
        } else {
            ok = marqFit(model, points, pass, progress, params, errors, &merit, &result->iterations, &result->status);
            if (ok && hasFitCondition(result->status)) {
                *options |= nonlinearfit::useSimplex;
                result->status = FitStatus{};
                if (!modelText) {
                    result->noModelText = 1;
                    result->failed = k == 1;
                    return 0;
                }
                for (int j = 1; j <= n; ++j) errors[j] = 0;
                FitModel text{modelText, model.formulaNo};
                ok = simplexFit(text, points, pass, progress, params, &merit, &result->iterations, &result->status);
            }
        }
        if (!ok || hasFitCondition(result->status)) {
            result->failed = !ok && k == 1;
            break;
        }
        if (repeat && !(merit < bestMerit)) {
            result->merit = bestMerit;
            break;
        }
        for (int j = 1; j <= n; ++j) {
            result->params[j] = params[j];
            result->errors[j] = errors[j];
        }
        result->merit = bestMerit = merit;
        if (!repeat) break;
        for (int j = 1; j <= n; ++j) pass.startParams[j] = params[j];
    }
    return !result->failed && !hasFitCondition(result->status) && !result->noModelText ? 1 : 0;
}

} // namespace analysis
