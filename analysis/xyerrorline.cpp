// Straight-line fit with errors in both coordinates: angle search, bracketing,
// Brent's minimum and root, and the chi-square + 1 uncertainty bracket.
#include "analysis/xyerrorline.h"

#include <cmath>
#include <new>
#include <utility>

#include "analysis/floatguard.h"
#include "analysis/specialfunctions.h"
#include "analysis/svdfit.h"
#include "chart/layout/numerickernels.h"
#include "framework/base/alert.h"

namespace analysis {

namespace {

// Fits a straight line to points with errors in x and y by searching over the line's angle, which
// leaves one unknown because the best intercept follows from the slope. fitLineWithXYErrors checks
// and scales the data and gets a start slope from svdFit; searchLine then brackets the minimum of
// chi-square, refines it, and finds the angles where chi-square has risen by 1. Each step
// evaluates chiSquareAtAngle, which also leaves its weights and intercept in the shared state.
// Those belong to the last angle tried, so searchLine evaluates a chosen angle again before
// reading them.
constexpr double kHalfPiAbove = 1.571;
constexpr double kXyErrorLinePi = 3.141592653589793;
// In brent this is relative to the angle; in zbrent it is absolute, adding 0.0005 radians to the
// step tolerance.
constexpr double kAngleTolerance = 0.001;
constexpr double kGold = 1.618034;
constexpr double kGlimit = 100.0;
constexpr double kXyErrorLineTiny = 1e-20;
constexpr double kCgold = 0.3819660;
// Keeps brent's tolerance above zero when the minimum lies at angle 0.
constexpr double kZeps = 1e-10;
constexpr double kZbrentPrecision = 3e-8;
constexpr int kXyErrorLineMaxIterations = 100;
// The bracketing search always ends on a periodic function; the cap only
// guards against values that never compare.
constexpr int kXyErrorLineMaxBracketSteps = 10000;

double withXyErrorLineSign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

} // namespace

double chiSquareAtAngle(double angle, XYErrorLineState& s, double offset) {
    double b = std::tan(angle);
    double sumW = 0.0, sumWx = 0.0, sumWy = 0.0;
    for (int i = 1; i <= s.n; ++i) {
        // The variance of y - b·x combines both errors. With b = 2, sx = 0.5 and sy = 1 it is 2,
        // so the weight is 0.5.
        double wi = b * b * s.sx[i] * s.sx[i] + s.sy[i] * s.sy[i];
        // Caps the weight so that a point without error does not cause a division by zero.
        wi = wi < 1.0 / kXyErrorBig ? kXyErrorBig : 1.0 / wi;
        s.w[i] = wi;
        sumW += wi;
        sumWx += wi * s.x[i];
        sumWy += wi * s.y[i];
    }
    // For a fixed slope the weighted mean of y - b·x is the intercept with the smallest
    // chi-square.
    s.intercept = (sumWy - b * sumWx) / sumW;
    double chi = 0.0;
    for (int i = 1; i <= s.n; ++i) {
        double r = s.y[i] - s.intercept - b * s.x[i];
        chi += s.w[i] * r * r;
    }
    // The minimum searches pass offset 0; zbrent passes a level, which turns a crossing of that
    // level into a root.
    return chi - offset;
}

// Expects *ax and *bx as two start angles and finds *cx itself. When the search ends on its own,
// *bx lies between the other two and has the lowest value, but the angles may run in either
// direction.
void bracketMinimum(XYErrorLineState& s, double* ax, double* bx, double* cx, double* fa, double* fb, double* fc) {
    auto f = [&s](double angle) { return chiSquareAtAngle(angle, s, 0.0); };
    *fa = f(*ax);
    *fb = f(*bx);
    // Makes the walk from *ax to *bx go downhill, so the search can simply continue past *bx.
    if (*fb > *fa) {
        std::swap(*ax, *bx);
        std::swap(*fa, *fb);
    }
    *cx = *bx + kGold * (*bx - *ax);
    *fc = f(*cx);
    for (int step = 0; *fb > *fc && step < kXyErrorLineMaxBracketSteps; ++step) {
        double r = (*bx - *ax) * (*fb - *fc);
        double q = (*bx - *cx) * (*fb - *fa);
        // u is the vertex of the parabola through the three points, with the denominator kept away
        // from zero. For (t - 3)² at 0, 1 and 2.618, r is about 3.854 and q about 8.09, which
        // gives u = 3.
        double u = *bx - ((*bx - *cx) * q - (*bx - *ax) * r) /
                             (2.0 * withXyErrorLineSign(std::fmax(std::fabs(q - r), kXyErrorLineTiny), q - r));
        double ulim = *bx + kGlimit * (*cx - *bx);
        double fu = 0.0;
        if ((*bx - u) * (u - *cx) > 0.0) {
            fu = f(u);
            // Lower than both *bx and *cx: these two enclose the minimum with u inside.
            if (fu < *fc) {
                *ax = *bx;
                *bx = u;
                *fa = *fb;
                *fb = fu;
                return;
            }
            // Higher than *bx: the minimum lies between *ax and u.
            if (fu > *fb) {
                *cx = u;
                *fc = fu;
                return;
            }
            // The vertex did not help, so a default golden step past *cx is taken.
            u = *cx + kGold * (*cx - *bx);
            fu = f(u);
        } else if ((*cx - u) * (u - ulim) > 0.0) {
            fu = f(u);
            if (fu < *fc) {
                *bx = *cx;
                *cx = u;
                // Still falling, so the points move on by one and a further step is tried before
                // the common shift at the end of the loop.
                u = *cx + kGold * (*cx - *bx);
                *fb = *fc;
                *fc = fu;
                fu = f(u);
            }
        } else if ((u - ulim) * (ulim - *cx) >= 0.0) {
            // The vertex lies too far out; the step is limited to 100 times the last interval.
            u = ulim;
            fu = f(u);
        } else {
            // The vertex lies on the uphill side and is ignored.
            u = *cx + kGold * (*cx - *bx);
            fu = f(u);
        }
        *ax = *bx;
        *bx = *cx;
        *cx = u;
        *fa = *fb;
        *fb = *fc;
        *fc = fu;
    }
}

double brent(XYErrorLineState& s, double ax, double bx, double cx, double tolerance, double* xmin) {
    auto f = [&s](double angle) { return chiSquareAtAngle(angle, s, 0.0); };
    // The bracket may come in descending order, so the ends are sorted first.
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    // x is the best angle so far, w the second best and v the previous w. d is the latest step and
    // e the one before it.
    double x = bx, w = bx, v = bx;
    double fx = f(x);
    double fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int iter = 1; iter <= kXyErrorLineMaxIterations; ++iter) {
        double xm = 0.5 * (a + b);
        double tol1 = tolerance * std::fabs(x) + kZeps;
        double tol2 = 2.0 * tol1;
        // True once neither end of the bracket is farther than tol2 from x.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            *xmin = x;
            return fx;
        }
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            // The sign moves into p, so the tests below can multiply by q instead of dividing by
            // it.
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            double etemp = e;
            e = d;
            // The parabolic step is refused when it is not below half the step before last or
            // would leave the bracket. The golden section taken instead enters the larger part:
            // with a = 0, b = 1 and x = 0.4, d is about 0.229.
            if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = kCgold * e;
            } else {
                d = p / q;
                double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = withXyErrorLineSign(tol1, xm - x);
            }
        } else {
            e = x >= xm ? a - x : b - x;
            d = kCgold * e;
        }
        // Points closer than tol1 would differ by little more than rounding, so each step is at
        // least that long.
        double u = std::fabs(d) >= tol1 ? x + d : x + withXyErrorLineSign(tol1, d);
        double fu = f(u);
        // A new best point makes the old x an end of the bracket; otherwise u itself becomes an
        // end.
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // At the start w and v coincide with x, so the equality tests let even a worse point
            // fill them.
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    // *xmin is not written on this path, and the 0.0 returned is not a chi-square.
    debugMessage("Too many iterations in brent");
    return 0.0;
}

double zbrent(XYErrorLineState& s, double x1, double x2, double tolerance, double offset) {
    auto f = [&s, offset](double angle) { return chiSquareAtAngle(angle, s, offset); };
    double a = x1, b = x2, c = x2;
    double fa = f(a), fb = f(b);
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) debugMessage("Root must be bracketed in zbrent");
    double fc = fb;
    double d = 0.0, e = 0.0;
    for (int iter = 1; iter <= kXyErrorLineMaxIterations; ++iter) {
        // Keeps the root between b and c: when both have the same sign, c goes back to the
        // previous point a.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        // b is to be the best estimate so far, so the points trade places when c is nearer to
        // zero.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        double tol1 = 2.0 * kZbrentPrecision * std::fabs(b) + 0.5 * tolerance;
        double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double sr = fb / fa;
            double p, q;
            // Two distinct points allow a secant step, three an inverse quadratic one. With a = c
            // = 0, b = 1, fa = 4 and fb = -1, p / q comes to -0.2 and the next b is 0.8.
            if (a == c) {
                p = 2.0 * xm * sr;
                q = 1.0 - sr;
            } else {
                q = fa / fc;
                double r = fb / fc;
                p = sr * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            double min2 = std::fabs(e * q);
            // The step is accepted if it covers less than about three quarters of the way to c and
            // less than half the step before last; otherwise the interval is halved.
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : withXyErrorLineSign(tol1, xm);
        fb = f(b);
    }
    debugMessage("Maximum number of iterations exceeded in zbrent");
    return 0.0;
}

namespace {

struct XYLineResult {
    double a, b, siga, sigb, chi2, q;
};

// The start slope: a weighted least-squares line through the scaled points
// with the combined deviations. False when that fit fails.
bool fitStartSlope(const XYErrorLineState& s, const std::vector<double>& combined, double* b0) {
    double coef[3] = {0, 0, 0};
    double w[3] = {0, 0, 0};
    double vRows[3][3] = {};
    double* v[3] = {vRows[0], vRows[1], vRows[2]};
    // One block holds all rows of three doubles, element 0 unused, and u points into it.
    std::vector<double> uData((s.n + 1) * 3, 0.0);
    std::vector<double*> u(s.n + 1);
    for (int i = 0; i <= s.n; ++i) u[i] = &uData[i * 3];
    double chi = 0.0;
    if (!svdFit(s.x.data(), s.y.data(), combined.data(), s.n, coef, 2, u.data(), v, w, &chi)) return false;
    *b0 = coef[2];
    return true;
}

void searchLine(XYErrorLineState& s, double scale, double b0, XYLineResult& out) {
    // Entries 1 and 2 start the bracket and bracketMinimum fills entry 3. Entries 4 to 6 sample 0,
    // the start angle and a point just past a right angle for the level search below.
    double ang[7] = {0.0, 0.0, std::atan(b0), 0.0, 0.0, std::atan(b0), kHalfPiAbove};
    double ch[7] = {};
    for (int j = 4; j <= 6; ++j) ch[j] = chiSquareAtAngle(ang[j], s, 0.0);
    bracketMinimum(s, &ang[1], &ang[2], &ang[3], &ch[1], &ch[2], &ch[3]);
    // Should brent give up, the lowest point of the bracket stands.
    double theta = ang[2];
    brent(s, ang[1], ang[2], ang[3], kAngleTolerance, &theta);
    // The last angle brent tried need not be theta, so the intercept and weights are set again
    // here.
    double chi2 = chiSquareAtAngle(theta, s, 0.0);
    double a = s.intercept;
    double sumW = 0.0;
    for (int i = 1; i <= s.n; ++i) sumW += s.w[i];
    // The variance of the intercept for a fixed slope, added to siga below.
    double r2 = 1.0 / sumW;
    // Two fitted parameters leave n - 2 degrees of freedom. Ten points with chi2 = 8 pass 4 and 4.
    out.q = getChiProb(0.5 * (s.n - 2), 0.5 * chi2);
    out.chi2 = chi2;

    double offset = chi2 + 1.0;
    double bmx = kXyErrorBig, bmn = kXyErrorBig;
    for (int j = 1; j <= 6; ++j) {
        // zbrent needs values of opposite sign. The function is -1 at theta, so only samples above
        // the level can serve as far ends; the negated test also skips NaN.
        if (!(ch[j] > offset)) continue;
        double d1 = std::fabs(ang[j] - theta);
        while (d1 >= kXyErrorLinePi) d1 -= kXyErrorLinePi;
        // Angles repeat after pi, so one sample gives a distance upward and one downward. With
        // theta = 0.5 and a sample at 1.571, d1 is 1.071 and d2 about 2.071.
        double d2 = kXyErrorLinePi - d1;
        if (ang[j] < theta) std::swap(d1, d2);
        if (d1 < bmx) bmx = d1;
        if (d2 < bmn) bmn = d2;
    }
    // These values stand when no sample rises above the level and the uncertainty has no bound.
    out.siga = out.sigb = kXyErrorBig;
    // A qualifying sample sets both distances, so testing one is enough.
    if (bmx < kXyErrorBig) {
        // The intercepts belong to the roots themselves: evaluate there again.
        double rootUp = zbrent(s, theta, theta + bmx, kAngleTolerance, offset);
        chiSquareAtAngle(rootUp, s, offset);
        double amx = s.intercept - a;
        bmx = rootUp - theta;
        double rootDown = zbrent(s, theta, theta - bmn, kAngleTolerance, offset);
        chiSquareAtAngle(rootDown, s, offset);
        double amn = s.intercept - a;
        bmn = rootDown - theta;
        double cosTheta = std::cos(theta);
        // Takes the root mean square of the two sides and converts an angle error to a slope
        // error, as the derivative of tan is 1 / cos². At 45 degrees that doubles it.
        out.sigb = std::sqrt(0.5 * (bmx * bmx + bmn * bmn)) / (scale * cosTheta * cosTheta);
        out.siga = std::sqrt(0.5 * (amx * amx + amn * amn) + r2) / scale;
    }
    // The fit ran on y times scale, so intercept and slope are divided by it.
    out.a = a / scale;
    out.b = std::tan(theta) / scale;
}

} // namespace

// The results are written only when 1 is returned.
int fitLineWithXYErrors(const double* x, const double* y, int n, const double* sigx, const double* sigy, double* a,
                        double* b, double* siga, double* sigb, double* chi2, double* q) {
    if (n < 2 || !allFinite(x, 1, n) || !allFinite(y, 1, n) || !allFinite(sigx, 1, n) || !allFinite(sigy, 1, n)) {
        reportFloatError();
        return 0;
    }
    XYErrorLineState s;
    std::vector<double> combined;
    try {
        s.x.assign(n + 1, 0.0);
        s.y.assign(n + 1, 0.0);
        s.sx.assign(n + 1, 0.0);
        s.sy.assign(n + 1, 0.0);
        s.w.assign(n + 1, 0.0);
        combined.assign(n + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    s.n = n;
    double meanX, varX, meanY, varY;
    computeMeanVariance(x, n, &meanX, &varX);
    computeMeanVariance(y, n, &meanY, &varY);
    // Compared exactly because rounding in the mean could give equal x values a tiny positive
    // variance.
    bool allEqual = true;
    for (int i = 2; i <= n && allEqual; ++i) allEqual = x[i] == x[1];
    // All x equal: the line would be vertical and has no slope.
    if (allEqual || !(varX > 0.0)) {
        reportFloatError();
        return 0;
    }
    // The scale only conditions the search; constant y leave it at 1.
    double scale = varY > 0.0 ? std::sqrt(varX / varY) : 1.0;
    for (int i = 1; i <= n; ++i) {
        s.x[i] = x[i];
        // y and its deviation are scaled alike, which leaves chi-square unchanged. Variances of 4
        // in x and 100 in y give scale 0.2.
        s.y[i] = y[i] * scale;
        s.sx[i] = sigx[i];
        s.sy[i] = sigy[i] * scale;
        // An exact point gets the capped weight in the start fit too, instead
        // of a division by zero there.
        combined[i] = std::fmax(std::sqrt(s.sx[i] * s.sx[i] + s.sy[i] * s.sy[i]), 1.0 / std::sqrt(kXyErrorBig));
    }
    double b0 = 0.0;
    try {
        if (!fitStartSlope(s, combined, &b0)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    FloatGuard guard;
    XYLineResult r{};
    searchLine(s, scale, b0, r);
    // siga and sigb are tested for NaN alone, so the large value for an unbounded uncertainty
    // passes.
    if (guard.failed() || !std::isfinite(r.a) || !std::isfinite(r.b) || std::isnan(r.siga) || std::isnan(r.sigb) ||
        std::isnan(r.chi2)) {
        reportFloatError();
        return 0;
    }
    *a = r.a;
    *b = r.b;
    *siga = r.siga;
    *sigb = r.sigb;
    *chi2 = r.chi2;
    *q = r.q;
    return 1;
}

} // namespace analysis
