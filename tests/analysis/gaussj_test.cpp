/*
 * Checks that gaussj solves linear systems in place, turning the matrix into its inverse and the
 * right-hand sides into solutions. Matrices are indexed from 1, and the expected solutions are
 * chosen first so that the right-hand sides can be computed from them. Messages about singular
 * matrices collect in testdoubles, shared state that a test must clear before it inspects them.
 */
#include "analysis/gaussj.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

#include "tests/analysis/matrix.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

TEST(Gaussj, InvertsAndSolvesWithPivoting) {
    testdoubles::clear();
    // A zero on the diagonal needs the pivot search.
    const double values[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 4}};
    TestMatrix a(3, 3), orig(3, 3), b(3, 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) a[i][j] = orig[i][j] = values[i - 1][j - 1];
    const double x1[] = {1, -2, 0.5}, x2[] = {3, 0, -1};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            b[i][1] += orig[i][j] * x1[j - 1];
            b[i][2] += orig[i][j] * x2[j - 1];
        }
    ASSERT_EQ(gaussj(a.get(), 3, b.get(), 2), 1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(b[i][1], x1[i - 1], 1e-14);
        EXPECT_NEAR(b[i][2], x2[i - 1], 1e-14);
        for (int j = 1; j <= 3; ++j) {
            double s = 0;
            // The product needs the untouched copy in orig, since a now holds the inverse.
            for (int k = 1; k <= 3; ++k) s += orig[i][k] * a[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
        }
    }
    EXPECT_TRUE(testdoubles::debugLines().empty());
}

TEST(Gaussj, RandomSystemsMatchTheirSolutions) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (int n : {1, 2, 5, 9}) {
        TestMatrix a(n, n), b(n, 1);
        std::vector<double> x(n + 1);
        for (int i = 1; i <= n; ++i) x[i] = dist(rng);
        for (int i = 1; i <= n; ++i) {
            // Adding 2 puts the diagonal between 1 and 3, which makes a nearly singular draw
            // unlikely and keeps the 1e-12 tolerance reachable.
            for (int j = 1; j <= n; ++j) a[i][j] = dist(rng) + (i == j ? 2.0 : 0.0);
            for (int j = 1; j <= n; ++j) b[i][1] += a[i][j] * x[j];
        }
        ASSERT_EQ(gaussj(a.get(), n, b.get(), 1), 1);
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(b[i][1], x[i], 1e-12) << n;
    }
}

TEST(Gaussj, ZeroPivotBecomesTinyAndSingularMatricesAreReported) {
    testdoubles::clear();
    TestMatrix one(1, 1), rhs(1, 1);
    rhs[1][1] = 0.0;
    ASSERT_EQ(gaussj(one.get(), 1, rhs.get(), 1), 1);
    // The zero pivot is replaced by 1e-300, whose reciprocal appears as the inverse, and no
    // message is written.
    EXPECT_DOUBLE_EQ(one[1][1], 1e300);
    EXPECT_TRUE(testdoubles::debugLines().empty());
    // Only NaN entries leave no pivot at all: reported, still 1, no crash.
    TestMatrix nan(2, 2), b(2, 1);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) nan[i][j] = std::nan("");
    // The return value does not reveal the failure; only the debug line does.
    EXPECT_EQ(gaussj(nan.get(), 2, b.get(), 1), 1);
    ASSERT_FALSE(testdoubles::debugLines().empty());
    EXPECT_EQ(testdoubles::debugLines()[0], "gaussj: Singular Matrix-1");
}
