// Log gamma, incomplete gamma and beta functions, chi-square and t probabilities.
//
// The series and continued fractions run to double precision, so that the
// probabilities are good to about 13 digits; iteration limits grow with the
// size of the arguments, which sets how many terms the expansions need.
#include "analysis/specialfunctions.h"

#include <cmath>
#include <limits>

#include "chart/layout/numerickernels.h"
#include "framework/base/alert.h"

namespace analysis {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kFpMin = 1e-300;
constexpr double kHalfLogTwoPi = 0.91893853320467274178;

// Terms a series or continued fraction may take: they converge in O(sqrt(size))
// steps. A NaN size keeps the base limit.
int iterationLimit(int base, double size) {
    if (!(size > 25.0)) return base;
    return base + static_cast<int>(20.0 * std::sqrt(std::fmin(size, 1e12)));
}

// Stirling's series for x >= 15; the first omitted term is below 1e-20.
double stirlingLogGamma(double x) {
    double r = 1.0 / x;
    double r2 = r * r;
    double series =
        r * (1.0 / 12 +
             r2 * (-1.0 / 360 +
                   r2 * (1.0 / 1260 +
                         r2 * (-1.0 / 1680 + r2 * (1.0 / 1188 + r2 * (-691.0 / 360360 +
                                                                      r2 * (1.0 / 156 + r2 * (-3617.0 / 122400))))))));
    return (x - 0.5) * std::log(x) - x + kHalfLogTwoPi + series;
}

} // namespace

double logGamma(double x) {
    if (!(x > 0.0)) return x == 0.0 ? std::numeric_limits<double>::infinity() : std::nan("");
    if (x >= 15.0) return stirlingLogGamma(x);
    // Gamma(x) = Gamma(x + k) / (x (x + 1) ... (x + k - 1)) lifts x into the
    // range of the asymptotic series.
    double product = 1.0;
    double z = x;
    while (z < 15.0) {
        product *= z;
        z += 1.0;
    }
    return stirlingLogGamma(z) - std::log(product);
}

int16_t gser(double* gamser, double a, double x, double* gln) {
    *gln = logGamma(a);
    if (x <= 0.0) {
        if (x < 0.0) debugMessage("x less than 0 in routine gser");
        *gamser = 0.0;
        return 0;
    }
    double ap = a;
    double sum = 1.0 / a;
    double del = sum;
    int limit = iterationLimit(100, a);
    bool converged = false;
    for (int n = 1; n <= limit; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * kEps) {
            converged = true;
            break;
        }
    }
    // Not converged: go on with the partial sum, as gcf does with its last value.
    if (!converged) debugMessage("a too large, ITMAX too small in gser");
    double e = 0.0;
    int16_t clamped = safeExp(&e, -x + a * std::log(x) - *gln) ? 0 : 1;
    *gamser = sum * e;
    return clamped;
}

namespace {

// The continued fraction h of Q(a, x) = exp(-x + a ln x - ln Gamma(a))·h,
// for x >= a + 1.
double continuedFractionOfQ(double a, double x) {
    double b = x + 1.0 - a;
    double c = 1.0 / kFpMin;
    double d = 1.0 / b;
    double h = d;
    int limit = iterationLimit(100, a > x ? a : x);
    bool converged = false;
    for (int i = 1; i <= limit; ++i) {
        double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kFpMin) d = kFpMin;
        c = b + an / c;
        if (std::fabs(c) < kFpMin) c = kFpMin;
        d = 1.0 / d;
        double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < kEps) {
            converged = true;
            break;
        }
    }
    if (!converged) debugMessage("a too large, ITMAX too small in gcf");
    return h;
}

} // namespace

int16_t gcf(double* gammcf, double a, double x, double* gln) {
    *gln = logGamma(a);
    const double h = continuedFractionOfQ(a, x);
    double e = 0.0;
    if (!safeExp(&e, -x + a * std::log(x) - *gln)) {
        *gammcf = e; // the limit itself: 1e-300 or 1e300
        return 1;
    }
    *gammcf = e * h;
    return 0;
}

double getChiProb(double a, double x) {
    if (x < 0.0 || a <= 0.0) {
        debugMessage("Invalid arguments df%f (<=0.0) chisq%f (<0.0) in routine getChiProb", a, x);
        // Without degrees of freedom all mass lies at 0: Q is 1 at x <= 0 and 0
        // beyond (the series would divide by zero here).
        if (a <= 0.0) return x > 0.0 ? 0.0 : 1.0;
    }
    double gln = 0.0;
    if (x < a + 1.0) {
        double gamser = 0.0;
        gser(&gamser, a, x, &gln);
        return 1.0 - gamser;
    }
    double gammcf = 0.0;
    gcf(&gammcf, a, x, &gln);
    return gammcf;
}

double logChiSquareTail(double df, double chiSquare) {
    if (!(df > 0.0) || std::isnan(chiSquare)) return std::nan("");
    if (chiSquare <= 0.0) return 0.0;
    if (std::isinf(chiSquare)) return -std::numeric_limits<double>::infinity();
    const double a = 0.5 * df, x = 0.5 * chiSquare;
    if (x < a + 1.0) {
        // Here Q is not small: 1 - P keeps its digits.
        double gamser = 0.0, gln = 0.0;
        gser(&gamser, a, x, &gln);
        return std::log1p(-gamser);
    }
    return -x + a * std::log(x) - logGamma(a) + std::log(continuedFractionOfQ(a, x));
}

double BETACF(double a, double b, double x) {
    double am = 1.0, bm = 1.0, az = 1.0;
    double qab = a + b;
    double qap = a + 1.0;
    double qam = a - 1.0;
    double bz = 1.0 - qab * x / qap;
    int limit = iterationLimit(500, a > b ? a : b);
    for (int m = 1; m <= limit; ++m) {
        double em = m;
        double tem = em + em;
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        double ap = az + d * am;
        double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
        double app = ap + d * az;
        double bpp = bp + d * bz;
        double aold = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - aold) < 4.0 * kEps * std::fabs(az)) return az;
    }
    debugMessage("a or b too big, or maxiter too small in BETACF");
    return 0.0;
}

double BETAI(double a, double b, double x) {
    if (x < 0.0 || x > 1.0) {
        debugMessage("Bad x in routine BETAI");
        // Outside [0, 1] the logarithms are undefined; the nearest end holds.
        x = x < 0.0 ? 0.0 : 1.0;
    }
    double bt = 0.0;
    if (x != 0.0 && x != 1.0)
        safeExp(&bt, logGamma(a + b) - logGamma(a) - logGamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * BETACF(a, b, x) / a;
    return 1.0 - bt * BETACF(b, a, 1.0 - x) / b;
}

double tProbability(double df, double t) {
    if (!(df > 0.0)) return 1.0;
    if (t == 0.0) t = 1e-10;
    double f = t * t;
    double d1 = 1.0, d2 = df, fp = f;
    if (f < 1.0) {
        d1 = df;
        d2 = 1.0;
        fp = 1.0 / f;
    }
    double A = 2.0 / (9.0 * d1);
    double B = 2.0 / (9.0 * d2);
    double cube = std::cbrt(fp);
    double z = std::fabs((1.0 - B) * cube - 1.0 + A) / std::sqrt(B * cube * cube + A);
    if (d2 < 4.0) z *= 1.0 + 0.08 * z * z * z * z / (d2 * d2 * d2);
    double poly = 1.0 + z * (0.196854 + z * (0.115194 + z * (0.000344 + z * 0.019527)));
    double p = 0.5 / (poly * poly * poly * poly);
    if (f <= 0.5) p = 2.0 * (1.0 - (p / 2.0 + 0.5));
    return p;
}

} // namespace analysis
