// The root finder against numpy.roots: the polynomials of
// tests/fixtures/chart/roots.txt (made by make_roots.py beside it) with
// real, repeated and complex roots up to degree 10.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/complexroots.h"

namespace {

struct RootCase {
    std::string name;
    int degree = 0;
    double tolerance = 0.0;
    std::vector<ComplexValue> coefficients;
    std::vector<ComplexValue> roots;
};

// Each "case" line opens a record, and the "coef" and "root" lines after it fill that record. A
// case line must come first, since back() on an empty vector is undefined. A file that can't be
// opened gives an empty list, which the count check in the test catches.
std::vector<RootCase> readRootCases() {
    std::ifstream in(QAVO_FIXTURES "/chart/roots.txt");
    std::vector<RootCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "case") {
            cases.emplace_back();
            words >> cases.back().name >> cases.back().degree >> cases.back().tolerance;
        } else if (tag == "coef") {
            // Coefficients are read as real numbers with a zero imaginary part; roots carry both
            // parts.
            double a = 0;
            while (words >> a) cases.back().coefficients.push_back({a, 0.0});
        } else if (tag == "root") {
            ComplexValue r{};
            words >> r.re >> r.im;
            cases.back().roots.push_back(r);
        }
    }
    return cases;
}

double distance(ComplexValue a, ComplexValue b) { return std::hypot(a.re - b.re, a.im - b.im); }

// Every reference root matched by a different found root.
void expectSameRoots(const RootCase& c, const std::vector<ComplexValue>& found, const char* mode) {
    // Marking matched roots matters for repeated ones: a double root must be found twice, not
    // matched twice to the same value.
    std::vector<bool> used(found.size(), false);
    for (const ComplexValue& expected : c.roots) {
        int best = -1;
        for (size_t i = 0; i < found.size(); ++i)
            if (!used[i] && (best < 0 || distance(found[i], expected) < distance(found[best], expected)))
                best = static_cast<int>(i);
        // No unused root is left when fewer were found than expected. ASSERT returns from this
        // helper only, so the calling test goes on with its next check.
        ASSERT_GE(best, 0) << c.name;
        used[best] = true;
        // The tolerance grows with the size of the root: absolute near zero, ten times as large
        // for a root of magnitude 9.
        EXPECT_LE(distance(found[best], expected), c.tolerance * (1.0 + std::hypot(expected.re, expected.im)))
            << c.name << " " << mode << ": root " << expected.re << " " << expected.im << " found as " << found[best].re
            << " " << found[best].im;
    }
}

TEST(PolynomialRoots, MatchNumpyUpToDegreeTen) {
    const std::vector<RootCase> cases = readRootCases();
    ASSERT_EQ(cases.size(), 11u) << "tests/fixtures/chart/roots.txt";
    for (const RootCase& c : cases) {
        ASSERT_EQ(static_cast<int>(c.coefficients.size()), c.degree + 1) << c.name;
        ASSERT_EQ(static_cast<int>(c.roots.size()), c.degree) << c.name;
        for (int16_t polish : {0, 1}) {
            // Roots are returned in entries 1 to degree, hence the extra entry and the copy that
            // skips entry 0.
            std::vector<ComplexValue> roots(c.degree + 1);
            ASSERT_EQ(polynomialRoots(c.coefficients.data(), c.degree, roots.data(), polish), 1) << c.name;
            const std::vector<ComplexValue> found(roots.begin() + 1, roots.end());
            expectSameRoots(c, found, polish ? "polished" : "plain");
            // The roots must also come in ascending order of real part, which the matching above
            // can't detect because it ignores order.
            for (size_t i = 1; i < found.size(); ++i) EXPECT_LE(found[i - 1].re, found[i].re) << c.name;
        }
    }
}

TEST(PolynomialRoots, RealRootsHaveNoImaginaryPart) {
    // (x - 1)(x - 2)(x - 3)
    const ComplexValue a[] = {{-6, 0}, {11, 0}, {-6, 0}, {1, 0}};
    ComplexValue roots[4] = {};
    ASSERT_EQ(polynomialRoots(a, 3, roots, 0), 1);
    for (int i = 1; i <= 3; ++i) {
        // An exact comparison: a tiny imaginary remainder on a real root would fail here, while
        // the real part may be off by 1e-6.
        EXPECT_EQ(roots[i].im, 0.0);
        EXPECT_NEAR(roots[i].re, i, 1e-6);
    }
}

TEST(PolynomialRoots, RefusesWhatHasNoRoots) {
    const ComplexValue constant[] = {{3, 0}};
    // This is 1 + 2x + 0x^2 passed as degree 2. The zero leading coefficient makes the call return
    // 0; it isn't solved as the linear 1 + 2x.
    const ComplexValue noLeading[] = {{1, 0}, {2, 0}, {0, 0}};
    ComplexValue roots[3] = {};
    EXPECT_EQ(polynomialRoots(constant, 0, roots, 0), 0);
    EXPECT_EQ(polynomialRoots(noLeading, 2, roots, 0), 0);
}

} // namespace
