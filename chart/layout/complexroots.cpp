// Complex arithmetic and Laguerre's root finder.
#include "chart/layout/complexroots.h"

#include <cmath>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"

// Finds the roots of a complex polynomial one at a time. polynomialRoots copies the coefficients,
// lets laguerreRoot search from 0, divides the root out of the copy and goes on with the shorter
// polynomial; polishing then refines the roots on the caller's untouched coefficients, and a final
// pass sorts them. The complex helpers carry the arithmetic, with division, modulus and square
// root scaled by the larger part to avoid large squares. polarForm stands apart from the root
// search and serves conversion to modulus and degrees.
void polarForm(double* modulus, double* angleDegrees, double re, double im) {
    *modulus = std::sqrt(re * re + im * im);
    *angleDegrees = re == 0.0 ? 0.0 : radToDeg(std::atan2(im, re));
}

ComplexValue makeComplex(double re, double im) { return ComplexValue{re, im}; }

ComplexValue complexAdd(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }

ComplexValue complexSubtract(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

ComplexValue complexMultiply(ComplexValue a, ComplexValue b) {
    return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

ComplexValue scaleComplex(double factor, ComplexValue a) { return {factor * a.re, factor * a.im}; }

ComplexValue complexDivide(ComplexValue a, ComplexValue b) {
    // Dividing by the larger part of b keeps |r| at 1 or less. (1 + 2i) / (3 + 4i) takes the
    // second form: r = 0.75, den = 6.25, result 0.44 + 0.08i.
    if (std::fabs(b.re) >= std::fabs(b.im)) {
        const double r = b.im / b.re;
        const double den = b.re + r * b.im;
        return {(a.re + r * a.im) / den, (a.im - r * a.re) / den};
    }
    const double r = b.re / b.im;
    const double den = b.im + r * b.re;
    return {(a.re * r + a.im) / den, (a.im * r - a.re) / den};
}

ComplexValue complexConjugate(ComplexValue a) { return {a.re, -a.im}; }

double complexModulus(ComplexValue a) {
    const double x = std::fabs(a.re);
    const double y = std::fabs(a.im);
    if (y == 0.0) return x;
    if (x == 0.0) return y;
    if (x > y) {
        const double q = y / x;
        return x * std::sqrt(1.0 + q * q);
    }
    const double q = x / y;
    return y * std::sqrt(1.0 + q * q);
}

ComplexValue complexSqrt(ComplexValue a) {
    // Zero has to leave early, because w would be 0 and the results below divide by it.
    if (a.re == 0.0 && a.im == 0.0) return {0.0, 0.0};
    const double x = std::fabs(a.re);
    const double y = std::fabs(a.im);
    double w = 0.0;
    if (x >= y) {
        const double r = y / x;
        w = std::sqrt(x) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + r * r)));
    } else {
        const double r = x / y;
        w = std::sqrt(y) * std::sqrt(0.5 * (r + std::sqrt(1.0 + r * r)));
    }
    if (a.re >= 0.0) return {w, a.im / (2.0 * w)};
    // With a negative real part w is the size of the imaginary part, and its sign is chosen so
    // that the real part is not negative: -3 + 4i has w = 2 and gives 1 + 2i.
    const double im = a.im >= 0.0 ? w : -w;
    return {a.im / (2.0 * im), im};
}

namespace {

constexpr double kPrecision = 6e-8; // relative precision of the evaluation
constexpr int kIterations = 200;    // iterations before giving up
constexpr int kCycleBreak = 10;     // every tenth step a fractional one
constexpr double kRootEps = 2e-6;   // precision asked of each root
constexpr double kFractions[] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};

} // namespace

int16_t laguerreRoot(const ComplexValue* a, int32_t m, ComplexValue* x, double eps, int16_t polish) {
    for (int iter = 1; iter <= kIterations; ++iter) {
        ComplexValue b = a[m];
        double err = complexModulus(b);
        ComplexValue d{0.0, 0.0};
        ComplexValue f{0.0, 0.0};
        const double abx = complexModulus(*x);
        // Horner's scheme for the value b, the first derivative d and half the second derivative
        // f. The order f, d, b matters, as each update uses the previous value of the next one.
        // err gathers a bound for the rounding.
        for (int32_t j = m - 1; j >= 0; --j) {
            f = complexAdd(complexMultiply(*x, f), d);
            d = complexAdd(complexMultiply(*x, d), b);
            b = complexAdd(complexMultiply(*x, b), a[j]);
            err = complexModulus(b) + abx * err;
        }
        err *= kPrecision;
        // The value is zero within the rounding of its evaluation.
        if (complexModulus(b) <= err) return 1;
        const ComplexValue g = complexDivide(d, b);
        const ComplexValue g2 = complexMultiply(g, g);
        const ComplexValue h = complexSubtract(g2, scaleComplex(2.0, complexDivide(f, b)));
        const ComplexValue sq =
            complexSqrt(scaleComplex(m - 1.0, complexSubtract(scaleComplex(static_cast<double>(m), h), g2)));
        ComplexValue gp = complexAdd(g, sq);
        const ComplexValue gm = complexSubtract(g, sq);
        const double abp = complexModulus(gp);
        const double abm = complexModulus(gm);
        // The larger denominator gives the smaller step and avoids the one that suffers from
        // cancellation.
        if (abp < abm) gp = gm;
        // When both denominators are 0, a step of length 1 + |x| in a direction that changes with
        // iter leaves the stuck point.
        const ComplexValue dx = std::fmax(abp, abm) > 0.0
                                    ? complexDivide(makeComplex(static_cast<double>(m), 0.0), gp)
                                    : scaleComplex(1.0 + abx, makeComplex(std::cos(iter), std::sin(iter)));
        const ComplexValue x1 = complexSubtract(*x, dx);
        if (x->re == x1.re && x->im == x1.im) return 1;
        if (!std::isfinite(x1.re) || !std::isfinite(x1.im)) return 0;
        // Iteration 10 takes 0.5 of the step, 20 takes 0.25 and so on, which breaks a cycle of
        // full steps.
        if (iter % kCycleBreak != 0)
            *x = x1;
        else
            *x = complexSubtract(*x, scaleComplex(kFractions[(iter / kCycleBreak - 1) % 8], dx));
        // Polishing ignores eps and goes on until the value is within rounding or the step no
        // longer changes x.
        if (!polish && complexModulus(dx) <= eps * complexModulus(*x)) return 1;
    }
    return 0;
}

int16_t polynomialRoots(const ComplexValue* a, int32_t m, ComplexValue* roots, int16_t polish) {
    if (m < 1 || m > 10000 || (a[m].re == 0.0 && a[m].im == 0.0)) return 0;
    auto* ad = static_cast<ComplexValue*>(allocMem(static_cast<int32_t>(sizeof(ComplexValue)) * (m + 1)));
    if (!ad) return 0;
    for (int32_t j = 0; j <= m; ++j) ad[j] = a[j];
    int16_t ok = 1;
    for (int32_t j = m; j >= 1 && ok; --j) {
        ComplexValue x{0.0, 0.0};
        if (!laguerreRoot(ad, j, &x, kRootEps, 0)) {
            ok = 0;
            break;
        }
        // An imaginary part up to 4e-6 of the real part counts as rounding, so a real root comes
        // out exactly real.
        if (std::fabs(x.im) <= 2.0 * kRootEps * std::fabs(x.re)) x.im = 0.0;
        roots[j] = x;
        // Synthetic division from the top: z^2 - 3z + 2 with root 1 turns {2, -3, 1} into {-2, 1},
        // that is z - 2, and the remainder left in b is dropped.
        ComplexValue b = ad[j];
        for (int32_t jj = j - 1; jj >= 0; --jj) {
            const ComplexValue c = ad[jj];
            ad[jj] = b;
            b = complexAdd(complexMultiply(x, b), c);
        }
    }
    if (ok && polish)
        for (int32_t j = 1; j <= m && ok; ++j) ok = laguerreRoot(a, m, &roots[j], kRootEps, 1);
    if (ok) {
        for (int32_t j = 2; j <= m; ++j) {
            const ComplexValue x = roots[j];
            int32_t i = j - 1;
            for (; i >= 1 && roots[i].re > x.re; --i) roots[i + 1] = roots[i];
            roots[i + 1] = x;
        }
    }
    freeMem(ad);
    return ok;
}
