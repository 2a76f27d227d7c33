// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, about 32 significant digits. The fits form their sums and
// residuals in it where double precision would lose the digits they refine.
// Exact transformations (two-sum, fused multiply-add) raise no flag beyond
// those the plain operation would raise.
#pragma once
#include <cmath>

namespace analysis {

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly as hi + lo, for any a and b.
inline DoubleDouble twoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly as hi + lo, for |a| >= |b| (or a = 0).
inline DoubleDouble quickTwoSum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// a·b exactly as hi + lo (barring underflow).
inline DoubleDouble twoProduct(double a, double b) {
    double p = a * b;
    return {p, std::fma(a, b, -p)};
}

inline double toDouble(DoubleDouble a) { return a.hi + a.lo; }

inline DoubleDouble negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble add(DoubleDouble a, double b) {
    DoubleDouble s = twoSum(a.hi, b);
    return quickTwoSum(s.hi, s.lo + a.lo);
}

inline DoubleDouble add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = twoSum(a.hi, b.hi);
    DoubleDouble t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

inline DoubleDouble multiply(DoubleDouble a, double b) {
    DoubleDouble p = twoProduct(a.hi, b);
    return quickTwoSum(p.hi, std::fma(a.lo, b, p.lo));
}

inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble divide(DoubleDouble a, DoubleDouble b) {
    double q1 = a.hi / b.hi;
    DoubleDouble r = add(a, negate(multiply(b, q1)));
    return quickTwoSum(q1, r.hi / b.hi);
}

// a·2^e, exact unless the parts leave the range of normal doubles.
inline DoubleDouble scaleByPowerOfTwo(DoubleDouble a, int e) { return {std::ldexp(a.hi, e), std::ldexp(a.lo, e)}; }

} // namespace analysis
