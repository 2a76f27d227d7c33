// The values of the built-in fit models. Models 1 to 3 (Gaussian peaks) have
// analytic derivatives; the others take central differences, with the steps
// of the numeric derivatives of formula models.
#include "analysis/builtinmodels.h"

#include <cmath>

#include "analysis/nonlinearfit.h"
#include "chart/layout/numerickernels.h"

namespace analysis {

namespace {

constexpr int32_t kDivisionByZero = 0x04D2000A;
constexpr int32_t kLogOfNonPositive = 0x04D2000B;
constexpr int32_t kBadPower = 0x04D2000E;
constexpr double kPi = 3.141592653589793;

constexpr int16_t kParamCounts[kBuiltinModelCount + 1] = {
    0, 4, 7,  10, // Gaussian peaks
    4, 7, 10,     // Lorentzian peaks
    2,            // saturation
    3,            // Hill curve
    4, 4,         // falling sigmoids
    2,            // power law
    4,            // Lorentzian peak by its area
    3, 3, 4,  4,  // decays (the last two on a sloping baseline)
    3, 3, 4,  4,  // growths (likewise)
    3, 3, 4,  4,  // natural logarithms
    3, 3, 4,  4,  // decimal logarithms
    6,            // asymmetric peak
};

void fail(FitStatus* status, int32_t errorId) {
    status->evaluationFailed = 1;
    status->errorId = errorId;
}

double quotient(double a, double b, FitStatus* status) {
    if (std::fabs(b) <= kFixedStep) {
        fail(status, kDivisionByZero);
        return 0;
    }
    return a / b;
}

double logOf(double v, FitStatus* status) {
    if (!(v > 0)) {
        fail(status, kLogOfNonPositive);
        return 0;
    }
    return std::log(v);
}

double expOf(double v, FitStatus* status) {
    double e = 0;
    if (!safeExp(&e, v)) status->overflow = 1;
    return e;
}

double powerOf(double x, double y, FitStatus* status) {
    if ((x == 0 && y <= 0) || (x < 0 && y != std::floor(y))) {
        fail(status, kBadPower);
        return 0;
    }
    return std::pow(x, y);
}

// Offset plus peakCount Lorentzian peaks of height B, centre E and half
// width G.
double lorentzSum(const double* p, double x, int peakCount, FitStatus* s) {
    double sum = p[1];
    for (int k = 0; k < peakCount; ++k) {
        const double z = quotient(x - p[3 + 3 * k], p[4 + 3 * k], s);
        sum += p[2 + 3 * k] / (1 + z * z);
    }
    return sum;
}

// Models 13 to 20: a + exp(±rate·(x - shift)), the four-parameter ones on
// a baseline of slope b - 1.
double exponentialModel(int16_t no, const double* p, double x, FitStatus* s) {
    const bool growth = no >= 17;
    const bool timeConstant = no % 2 == 0;
    const bool fourParams = (no - 13) % 4 >= 2;
    const double shift = fourParams ? p[4] : p[2];
    const double rate = timeConstant ? quotient(1.0, p[3], s) : p[3];
    const double slope = fourParams ? (p[2] - 1) * x : 0.0;
    return p[1] + slope + expOf((growth ? 1 : -1) * rate * (x - shift), s);
}

// Models 21 to 28: c·log((x + a)/b) or c·log((x + a)·b), natural or
// decimal, plus d·x for the four-parameter ones.
double logarithmicModel(int16_t no, const double* p, double x, FitStatus* s) {
    const bool perB = no % 2 == 0;
    const bool fourParams = (no - 21) % 4 >= 2;
    const bool decimal = no >= 25;
    const double argument = perB ? (x + p[2]) * p[3] : quotient(x + p[2], p[3], s);
    double v = p[1] * logOf(argument, s);
    if (decimal) v /= std::log(10.0);
    return fourParams ? v + p[4] * x : v;
}

// Model 29: a + e/(exp(-(x - c)/d)^b + exp((x - c)/f)^b).
double asymmetricPeak(const double* p, double x, FitStatus* s) {
    const double left = expOf(-quotient(x - p[3], p[4], s), s);
    const double right = expOf(quotient(x - p[3], p[6], s), s);
    return p[1] + quotient(p[5], powerOf(left, p[2], s) + powerOf(right, p[2], s), s);
}

double modelValue(int16_t no, const double* p, double x, FitStatus* s) {
    switch (no) {
        case 4:
        case 5:
        case 6: return lorentzSum(p, x, no - 3, s);
        case 7: return p[1] * quotient(x, p[2] + x, s);
        case 8: return quotient(p[1], 1 + powerOf(quotient(p[2], x, s), p[3], s), s);
        case 9: return p[1] + quotient(p[2] - p[1], 1 + expOf(quotient(x - p[3], p[4], s), s), s);
        case 10: return p[1] + quotient(p[2] - p[1], 1 + powerOf(quotient(x, p[3], s), p[4], s), s);
        case 11: return powerOf(p[1] * x + 1, -p[2], s);
        case 12: {
            const double d = x - p[4];
            return p[1] + 2 * p[2] / kPi * quotient(p[3], 4 * d * d + p[3] * p[3], s);
        }
        case 29: return asymmetricPeak(p, x, s);
        default: break;
    }
    if (no >= 13 && no <= 20) return exponentialModel(no, p, x, s);
    return logarithmicModel(no, p, x, s);
}

bool beyond(double v) { return !(std::fabs(v) <= kFitLimit); }

// Central differences by every parameter, the step a/50 (0.1 for a = 0).
bool numericDerivatives(int16_t no, const double* params, double x, double* derivatives, FitStatus* s) {
    double p[11];
    const int n = builtinModelParamCount(no);
    for (int j = 0; j <= n; ++j) p[j] = params[j];
    for (int l = 1; l <= n; ++l) {
        const double a = p[l];
        const double h = a != 0 ? (a + a / 50) - a : 0.1;
        p[l] = a + h;
        const double up = modelValue(no, p, x, s);
        p[l] = a - h;
        const double down = modelValue(no, p, x, s);
        p[l] = a;
        derivatives[l] = (up - down) / (2 * h);
        if (hasFitCondition(*s)) return false;
        if (beyond(derivatives[l])) {
            s->overflow = 1;
            return false;
        }
    }
    return true;
}

} // namespace

int16_t builtinModelParamCount(int16_t formulaNo) {
    return formulaNo >= 1 && formulaNo <= kBuiltinModelCount ? kParamCounts[formulaNo] : 0;
}

int16_t evaluateBuiltinModel(int16_t formulaNo, const double* params, double x, double* y, double* derivatives,
                             FitStatus* status) {
    *y = 0;
    if (formulaNo < 1 || formulaNo > kBuiltinModelCount) {
        status->evaluationFailed = 1;
        return 0;
    }
    if (formulaNo <= 3) return gaussPeakSum(params, x, y, derivatives, formulaNo, status);
    const double v = modelValue(formulaNo, params, x, status);
    if (hasFitCondition(*status)) return 0;
    if (beyond(v)) {
        status->overflow = 1;
        return 0;
    }
    *y = v;
    if (derivatives && !numericDerivatives(formulaNo, params, x, derivatives, status)) return 0;
    return 1;
}

} // namespace analysis
