/*
 * Compares the gamma, beta and t probability functions with reference rows from a text fixture,
 * then pins their behaviour at edges and for bad arguments. Each row names a function, up to three
 * arguments and the expected value, and the tests pick rows by that name. Diagnostics are
 * collected by the test doubles, so a test clears them first and then checks either that nothing
 * was logged or what the first line says.
 */
#include "analysis/specialfunctions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

#include "tests/analysis/fixtures.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

struct Row {
    std::string function;
    double p1, p2, p3, value;
};

std::vector<Row> readRows() {
    std::vector<Row> rows;
    for (const std::string& l : fixtureLines("special_functions.txt")) {
        Row r;
        // The value is always the fifth field, so a row for a function with fewer arguments still
        // has to fill all three argument columns.
        std::istringstream(l) >> r.function >> r.p1 >> r.p2 >> r.p3 >> r.value;
        rows.push_back(r);
    }
    return rows;
}

// Agreement to 12 significant digits. Values below 1e-290 lie beyond the limit
// of the clamped exponentials, which give 1e-300 times a factor.
::testing::AssertionResult agrees(double got, double want, double digits = 12) {
    double tol = std::pow(10.0, -digits);
    if (want < 1e-290 ? got >= 0 && got < 1e-290 : std::fabs(got - want) <= tol * std::fabs(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (rel " << std::fabs(got - want) / std::fabs(want)
                                         << ")";
}

} // namespace

TEST(SpecialFunctions, FixtureHasEveryFunction) {
    std::vector<Row> rows = readRows();
    ASSERT_GT(rows.size(), 200u);
    // The comparison loops pass over names they do not find, so without this check a fixture
    // lacking a function would let them succeed untested.
    for (const char* f : {"logGamma", "getChiProb", "erf", "BETAI", "fProb", "tTwoTailed"}) {
        bool found = false;
        for (const Row& r : rows) found = found || r.function == f;
        EXPECT_TRUE(found) << f;
    }
}

TEST(SpecialFunctions, AgreeWithScipyToTwelveDigits) {
    testdoubles::clear();
    for (const Row& r : readRows()) {
        if (r.function == "logGamma") {
            // ln Gamma crosses zero at 1 and 2: there 12 digits are absolute.
            double got = logGamma(r.p1);
            EXPECT_LE(std::fabs(got - r.value), 1e-12 * std::fmax(1.0, std::fabs(r.value)))
                << "logGamma(" << r.p1 << ") = " << got << " vs " << r.value;
        } else if (r.function == "getChiProb") {
            EXPECT_TRUE(agrees(getChiProb(r.p1, r.p2), r.value)) << "getChiProb(" << r.p1 << ", " << r.p2 << ")";
        } else if (r.function == "erf") {
            // For x >= 0, erf(x) is the lower incomplete gamma function at (1/2, x²), the
            // complement of what getChiProb returns.
            EXPECT_TRUE(agrees(1.0 - getChiProb(0.5, r.p1 * r.p1), r.value)) << "erf(" << r.p1 << ")";
        } else if (r.function == "BETAI") {
            EXPECT_TRUE(agrees(BETAI(r.p1, r.p2, r.p3), r.value))
                << "BETAI(" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
        } else if (r.function == "fProb") {
            double d1 = r.p1, d2 = r.p2, f = r.p3;
            // This is the upper tail of the F distribution. For d1 = 2, d2 = 10 and f = 4 it is
            // BETAI(5, 1, 10/18), about 0.053.
            EXPECT_TRUE(agrees(BETAI(0.5 * d2, 0.5 * d1, d2 / (d2 + d1 * f)), r.value))
                << "F(" << d1 << ", " << d2 << ") at " << f;
        }
    }
    // The message is evaluated only when the check fails, so element 0 exists whenever it is read.
    EXPECT_TRUE(testdoubles::debugLines().empty()) << testdoubles::debugLines()[0];
}

TEST(SpecialFunctions, IncompleteGammaEdges) {
    testdoubles::clear();
    EXPECT_EQ(getChiProb(1, 0), 1.0);
    EXPECT_TRUE(testdoubles::debugLines().empty());
    // Far in the tail the exponential is clamped to its limit.
    EXPECT_EQ(getChiProb(1, 800), 1e-300);
    // Starting at −1 makes it visible that gser writes the 0 itself.
    double gamser = -1, gln = 0;
    EXPECT_EQ(gser(&gamser, 2.0, 0.0, &gln), 0);
    EXPECT_EQ(gamser, 0.0);
    EXPECT_NEAR(gln, 0.0, 1e-14);
    double gammcf = 0;
    EXPECT_EQ(gcf(&gammcf, 1.0, 800.0, &gln), 1);
    EXPECT_EQ(gammcf, 1e-300);
    // Series and continued fraction meet at x = a + 1.
    double p = 0, q = 0;
    // The arguments lie just on either side of a + 1 = 5. The gap of 0.001 times the density
    // there, about 0.14, leaves the sum some 1.4e-4 short of 1, within the tolerance.
    gser(&p, 4.0, 4.999, &gln);
    gcf(&q, 4.0, 5.0, &gln);
    EXPECT_NEAR(p + q, 1.0, 1e-3);
}

TEST(SpecialFunctions, BadArgumentsAreLoggedAndStillGiveAValue) {
    struct Case {
        double a, x;
        const char* line;
        double value;
    };
    // The log shows a as df and x as chisq. In these cases a positive x gives 0 and an x of 0 or
    // less gives 1.
    const Case cases[] = {
        {0.0, 2.0, "Invalid arguments df0.000000 (<=0.0) chisq2.000000 (<0.0) in routine getChiProb", 0.0},
        {0.0, 0.0, "Invalid arguments df0.000000 (<=0.0) chisq0.000000 (<0.0) in routine getChiProb", 1.0},
        {-1.0, 3.0, "Invalid arguments df-1.000000 (<=0.0) chisq3.000000 (<0.0) in routine getChiProb", 0.0},
        {2.0, -1.0, "Invalid arguments df2.000000 (<=0.0) chisq-1.000000 (<0.0) in routine getChiProb", 1.0},
    };
    for (const Case& c : cases) {
        testdoubles::clear();
        double v = getChiProb(c.a, c.x);
        EXPECT_EQ(v, c.value) << c.a << ", " << c.x;
        ASSERT_FALSE(testdoubles::debugLines().empty());
        EXPECT_EQ(testdoubles::debugLines()[0], c.line);
    }
    testdoubles::clear();
    // An x beyond either end gives the value of that end, and each call logs one line.
    EXPECT_EQ(BETAI(2, 3, 1.5), 1.0);
    EXPECT_EQ(BETAI(2, 3, -0.5), 0.0);
    ASSERT_EQ(testdoubles::debugLines().size(), 2u);
    EXPECT_EQ(testdoubles::debugLines()[0], "Bad x in routine BETAI");
}

// Equality is exact because x = 0 and x = 1 are where ln x or ln(1 − x) diverges, so the general
// formula cannot be used there.
TEST(SpecialFunctions, BetaEndsAreExact) {
    for (double a : {0.5, 1.0, 7.0})
        for (double b : {0.3, 2.0, 40.0}) {
            EXPECT_EQ(BETAI(a, b, 0.0), 0.0);
            EXPECT_EQ(BETAI(a, b, 1.0), 1.0);
        }
}

TEST(TProbability, FollowsItsApproximation) {
    // Degrees of freedom of 0 or less give 1 whatever t is.
    EXPECT_EQ(tProbability(0, 3.0), 1.0);
    EXPECT_EQ(tProbability(-2, 0.1), 1.0);
    EXPECT_NEAR(tProbability(5, 0.75), 0.491, 0.0005);
    EXPECT_NEAR(tProbability(5, 2.5), 0.054, 0.0005);
    EXPECT_NEAR(tProbability(5, 0.0), 1.0, 0.01);
    // The two branches of the last step meet at t^2 = 0.5.
    double below = tProbability(5, std::sqrt(0.5) - 1e-9);
    double above = tProbability(5, std::sqrt(0.5) + 1e-9);
    EXPECT_NEAR(below, 0.515, 0.001);
    EXPECT_NEAR(above, 0.485, 0.001);
    // Nearly continuous across t = 1, unlike the step at t^2 = 0.5.
    EXPECT_NEAR(tProbability(5, 1.0 - 1e-9), tProbability(5, 1.0 + 1e-9), 1e-3);
    // The expected drop is about 0.515 − 0.485 = 0.03, so a change that smooths the step away
    // fails here.
    EXPECT_GT(below - above, 0.02);
}

TEST(TProbability, StaysNearTheExactTwoTailedProbabilityAwayFromTheStep) {
    for (const Row& r : readRows()) {
        // Leaving out |t| <= 1 keeps the step at t² = 0.5 out of the comparison.
        if (r.function != "tTwoTailed" || r.p2 * r.p2 <= 1.0) continue;
        double got = tProbability(r.p1, r.p2);
        // The allowance grows with the probability: 0.025 for an exact value of 0.05.
        EXPECT_NEAR(got, r.value, 0.02 + 0.1 * r.value) << "df " << r.p1 << " t " << r.p2;
    }
}
