// The nonlinear fit's minimisers on plain arrays: noisy Gaussians against
// scipy's least_squares, fixed parameters, the merits, overflows and failed
// evaluations, Cancel, the simplex's bookkeeping and lack of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/nonlinearfit.h"
#include "table/formulacode.h"
#include "tests/analysis/fixtures.h"
#include "tests/support/allocfail.h"

using namespace analysis;

namespace nonlinearfit_test {
namespace {

namespace nf = nonlinearfit;

struct PeakCase {
    int peaks = 0;
    std::vector<double> start, fit; // 1-based
    std::vector<double> x{0.0}, y{0.0};
    int n() const { return static_cast<int>(x.size()) - 1; }
};

std::vector<PeakCase> readPeakCases() {
    std::ifstream in(fixturePath("gaussian_fits.txt"));
    std::vector<PeakCase> cases;
    for (std::string l; std::getline(in, l);) {
        std::istringstream ls(l);
        std::string word;
        ls >> word;
        auto numbers = [&ls] {
            std::vector<double> v{0.0};
            for (double d; ls >> d;) v.push_back(d);
            return v;
        };
        if (word == "peaks") {
            cases.emplace_back();
            ls >> cases.back().peaks;
        } else if (word == "start") {
            cases.back().start = numbers();
        } else if (word == "fit") {
            cases.back().fit = numbers();
        } else if (!word.empty()) {
            double y = 0;
            ls >> y;
            cases.back().x.push_back(std::stod(word));
            cases.back().y.push_back(y);
        }
    }
    return cases;
}

// The formula of an offset and k peaks, parameters in the analytic order.
std::string peakFormula(int peaks) {
    std::string f = "a";
    for (int k = 0; k < peaks; ++k) {
        const char b = static_cast<char>('b' + 3 * k), e = static_cast<char>(b + 1), g = static_cast<char>(b + 2);
        f += std::string("+") + b + "*EXP(-((x-" + e + ")/" + g + ")^2)";
    }
    return f;
}

FitSettings settingsFrom(const std::vector<double>& start, double tolerance = 1e-12) {
    FitSettings s;
    s.maxIterations = 10000;
    s.tolerance = tolerance;
    s.paramCount = static_cast<int16_t>(start.size() - 1);
    for (size_t j = 1; j < start.size(); ++j) {
        s.startParams[j] = start[j];
        s.paramSteps[j] = start[j] != 0 ? start[j] / 10 : 0.1;
    }
    return s;
}

struct Compiled {
    FormulaCodeHolder holder;
    explicit Compiled(const std::string& text) {
        int16_t error = 0;
        EXPECT_TRUE(compileFormula(text.c_str(), &holder.code, &error, 1)) << text;
    }
    const FormulaCode* code() const { return &holder.code; }
};

TEST(NonlinearFit, NoisyGaussiansAgreeWithScipyAnalyticallyAndAsFormulas) {
    const std::vector<PeakCase> cases = readPeakCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const PeakCase& k : cases) {
        SCOPED_TRACE(k.peaks);
        const Compiled formula(peakFormula(k.peaks));
        const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
        for (bool analytic : {true, false}) {
            FitModel model;
            if (analytic)
                model.formulaNo = static_cast<int16_t>(k.peaks);
            else
                model.code = formula.code();
            double fitted[11] = {}, errors[11] = {}, merit = 0;
            int32_t iterations = 0;
            FitStatus status;
            ASSERT_EQ(
                marqFit(model, points, settingsFrom(k.start), nullptr, fitted, errors, &merit, &iterations, &status),
                1);
            EXPECT_FALSE(hasFitCondition(status));
            for (size_t j = 1; j < k.fit.size(); ++j)
                EXPECT_NEAR(fitted[j], k.fit[j], 1e-6 * std::fabs(k.fit[j]))
                    << (analytic ? "analytic " : "formula ") << j;
            EXPECT_NEAR(merit, fitMerit(model, fitted, points, 0, &status), 1e-12);
        }
    }
}

struct FormulaCase {
    std::string formula;
    std::vector<double> start, fit; // 1-based
    std::vector<double> x{0.0}, y{0.0};
    int n() const { return static_cast<int>(x.size()) - 1; }
};

std::vector<FormulaCase> readFormulaCases() {
    std::ifstream in(fixturePath("formula_fits.txt"));
    std::vector<FormulaCase> cases;
    for (std::string l; std::getline(in, l);) {
        std::istringstream ls(l);
        std::string word;
        ls >> word;
        std::vector<double> numbers{0.0};
        if (word == "formula") {
            cases.emplace_back();
            ls >> cases.back().formula;
            continue;
        }
        if (word == "start" || word == "fit") {
            for (double d; ls >> d;) numbers.push_back(d);
            (word == "start" ? cases.back().start : cases.back().fit) = numbers;
        } else if (!word.empty()) {
            double y = 0;
            ls >> y;
            cases.back().x.push_back(std::stod(word));
            cases.back().y.push_back(y);
        }
    }
    return cases;
}

// Typed formulas fitted as the chart fits them, against scipy's curve_fit
// with its tolerances at their limits: a decay, a power law through x = 0,
// a logarithm whose argument the usual difference steps would take below 0
// at the start values (b*LN(a-x)+c with a = 10.1 and x up to 9.9), and a
// logistic step with a sine. Levenberg-Marquardt runs to the end, with
// standard errors, and finds curve_fit's parameters.
TEST(NonlinearFit, TypedFormulasAgreeWithCurveFit) {
    const std::vector<FormulaCase> cases = readFormulaCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const FormulaCase& k : cases) {
        SCOPED_TRACE(k.formula);
        const Compiled formula(k.formula);
        const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
        uint32_t options = nf::modelFromText;
        FitRunResult result;
        ASSERT_EQ(runFitPasses({formula.code(), 0}, formula.code(), points, settingsFrom(k.start), &options, nullptr,
                               &result),
                  1);
        EXPECT_FALSE(options & nf::useSimplex);
        for (size_t j = 1; j < k.fit.size(); ++j) {
            EXPECT_NEAR(result.params[j], k.fit[j], 1e-8 * std::fabs(k.fit[j])) << j;
            EXPECT_GT(result.errors[j], 0) << j;
        }
    }
}

// A step of 0 holds its parameter at its start value, with standard error
// 0, in both minimisers.
// A formula runs over the points in blocks; the same formula with a term
// that the blocks leave to the point-by-point evaluation (0·RANDOM) must
// give the same fit to the last bit: values, standard errors, merits and
// iterations of both minimisers, with weights, over several blocks, and the
// same failure where the model cannot be computed.
TEST(NonlinearFit, FormulasInBlocksGiveThePointByPointFitToTheLastBit) {
    const int n = 700;
    std::vector<double> x{0.0}, y{0.0}, sigma{0.0};
    for (int i = 0; i < n; ++i) {
        const double xi = -1 + 11.0 * i / (n - 1);
        x.push_back(xi);
        y.push_back(0.5 + 4 * std::exp(-std::pow((xi - 2) / 0.6, 2)) + 3 * std::exp(-std::pow((xi - 7) / 0.9, 2)) +
                    0.05 * std::sin(i * 12.9898));
        sigma.push_back(0.5 + (i % 5) * 0.1);
    }
    const FitPoints points{x.data(), y.data(), sigma.data(), n};
    const std::string model = "a+b*EXP(-((x-c)/d)^2)+e*EXP(-((x-f)/g)^2)";
    const Compiled blocks(model), pointwise(model + "+0*RANDOM(1)");
    const std::vector<double> start{0, 0.4, 3.5, 2.2, 0.7, 2.5, 6.8, 1.0};
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (uint32_t merit : {0u, nf::absoluteMerit}) {
        FitSettings settings = settingsFrom(start, 1e-10);
        settings.meritBits = merit;
        double fitted[2][11] = {}, errors[2][11] = {}, chi[2] = {};
        int32_t iterations[2] = {};
        const Compiled* codes[2] = {&blocks, &pointwise};
        for (int k = 0; k < 2; ++k) {
            FitStatus status;
            const int16_t ok = merit ? simplexFit({codes[k]->code(), 0}, points, settings, nullptr, fitted[k], &chi[k],
                                                  &iterations[k], &status)
                                     : marqFit({codes[k]->code(), 0}, points, settings, nullptr, fitted[k], errors[k],
                                               &chi[k], &iterations[k], &status);
            ASSERT_EQ(ok, 1);
            ASSERT_FALSE(hasFitCondition(status));
        }
        EXPECT_EQ(iterations[0], iterations[1]) << merit;
        EXPECT_TRUE(same(chi[0], chi[1])) << chi[0] << " " << chi[1];
        for (int j = 1; j <= 7; ++j) {
            EXPECT_TRUE(same(fitted[0][j], fitted[1][j])) << j << " " << fitted[0][j] << " " << fitted[1][j];
            EXPECT_TRUE(same(errors[0][j], errors[1][j])) << j;
        }
        EXPECT_NEAR(fitted[0][3], 2, 0.01);
    }
    // Dividing by x - 3 fails at the point x = 3 in the middle of a block.
    x[401] = 3;
    const Compiled divides("a+b/(x-c)"), dividesPointwise("a+b/(x-c)+0*RANDOM(1)");
    FitStatus status[2];
    const Compiled* codes[2] = {&divides, &dividesPointwise};
    for (int k = 0; k < 2; ++k) {
        double fitted[11] = {}, chi = 0;
        int32_t iterations = 0;
        EXPECT_EQ(simplexFit({codes[k]->code(), 0}, points, settingsFrom({0, 1, 1, 3}), nullptr, fitted, &chi,
                             &iterations, &status[k]),
                  0);
    }
    EXPECT_EQ(status[0].errorId, status[1].errorId);
    EXPECT_NE(status[0].errorId, 0);
    EXPECT_EQ(status[0].failureX, 3);
    EXPECT_EQ(status[1].failureX, 3);
}

TEST(NonlinearFit, AZeroStepHoldsItsParameterInBothMinimisers) {
    const PeakCase k = readPeakCases()[0];
    const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
    const Compiled formula(peakFormula(1));
    FitSettings settings = settingsFrom(k.start);
    settings.startParams[3] = 4.1;
    settings.paramSteps[3] = 0;
    double fitted[11] = {}, errors[11] = {}, merit = 0;
    int32_t iterations = 0;
    FitStatus status;
    ASSERT_EQ(marqFit({formula.code(), 0}, points, settings, nullptr, fitted, errors, &merit, &iterations, &status), 1);
    EXPECT_EQ(fitted[3], 4.1);
    EXPECT_EQ(errors[3], 0);
    EXPECT_GT(errors[1], 0);
    EXPECT_GT(errors[2], 0);
    EXPECT_GT(errors[4], 0);
    settings.tolerance = 1e-9;
    double result[11] = {};
    iterations = 0;
    ASSERT_EQ(simplexFit({formula.code(), 0}, points, settings, nullptr, result, &merit, &iterations, &status), 1);
    EXPECT_EQ(result[3], 4.1);
    EXPECT_NEAR(result[1], fitted[1], 0.05);
}

// A peak whose width leaves a point more than about 26.5 widths away
// overflows the analytic model; the run goes on with the simplex on the
// formula and keeps useSimplex.
TEST(NonlinearFit, AFarPeakOverflowsAndTheSimplexTakesOver) {
    std::vector<double> x{0.0}, y{0.0};
    for (int i = 0; i <= 40; ++i) {
        x.push_back(i);
        y.push_back(1 + 3 * std::exp(-std::pow((i - 5) / 0.3, 2)));
    }
    const FitPoints points{x.data(), y.data(), nullptr, 41};
    FitSettings settings = settingsFrom({0, 1, 3, 5, 0.3}, 1e-9);
    FitStatus status;
    double fitted[11] = {}, errors[11] = {}, merit = 0;
    int32_t iterations = 0;
    EXPECT_EQ(marqFit({nullptr, 1}, points, settings, nullptr, fitted, errors, &merit, &iterations, &status), 1);
    EXPECT_TRUE(status.overflow);
    EXPECT_EQ(fitted[1], 0);

    const Compiled formula(peakFormula(1));
    uint32_t options = nf::builtinModel;
    FitRunResult result;
    EXPECT_EQ(runFitPasses({nullptr, 1}, formula.code(), points, settings, &options, nullptr, &result), 1);
    EXPECT_TRUE(options & nf::useSimplex);
    EXPECT_FALSE(hasFitCondition(result.status));
    EXPECT_NEAR(result.params[1], 1, 1e-3);
    EXPECT_EQ(result.errors[1], 0);
    // A second run goes to the simplex at once.
    FitRunResult again;
    EXPECT_EQ(runFitPasses({nullptr, 1}, formula.code(), points, settings, &options, nullptr, &again), 1);
    EXPECT_TRUE(options & nf::useSimplex);
}

// A model that divides by x fails at x = 0 in both minimisers; the status
// holds the division's error id and the x.
TEST(NonlinearFit, ADivisionByXFailsAtZeroWithItsErrorAndX) {
    const std::vector<double> x{0, 2, 1, 0, 3, 4}, y{0, 2, 3, 5, 1, 1};
    const FitPoints points{x.data(), y.data(), nullptr, 5};
    const Compiled formula("a+b/x");
    uint32_t options = nf::modelFromText;
    FitRunResult result;
    EXPECT_EQ(
        runFitPasses({formula.code(), 0}, formula.code(), points, settingsFrom({0, 1, 1}), &options, nullptr, &result),
        0);
    EXPECT_TRUE(options & nf::useSimplex);
    EXPECT_TRUE(result.status.evaluationFailed);
    EXPECT_EQ(result.status.errorId, 0x04D2000A);
    EXPECT_EQ(result.status.failureX, 0);
}

// The merits with errors: least squares sums (r/σ)², Lorentz
// log10(1 + r²/2σ²), absolute |r/σ|; a missing error weighs 1.
TEST(NonlinearFit, TheMeritsWeighByTheErrors) {
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 5, 2}, sigma{0, 2, 0.5, INFINITY};
    const FitPoints points{x.data(), y.data(), sigma.data(), 3};
    const Compiled formula("a*x");
    const double params[2] = {0, 2};
    // Residuals f - y: 1, -1, 4.
    const double r[3] = {1 / 2.0, -1 / 0.5, 4};
    double squares = 0, lorentz = 0, absolute = 0;
    for (double v : r) {
        squares += v * v;
        lorentz += std::log10(1 + 0.5 * v * v);
        absolute += std::fabs(v);
    }
    FitStatus status;
    EXPECT_DOUBLE_EQ(fitMerit({formula.code(), 0}, params, points, 0, &status), squares);
    EXPECT_DOUBLE_EQ(fitMerit({formula.code(), 0}, params, points, nf::lorentzMerit, &status), lorentz);
    EXPECT_DOUBLE_EQ(fitMerit({formula.code(), 0}, params, points, nf::absoluteMerit, &status), absolute);
    EXPECT_DOUBLE_EQ(fitMerit({formula.code(), 0}, params, points, nf::absoluteMerit | nf::lorentzMerit, &status),
                     absolute);
}

// The absolute and Lorentz merits run the simplex, whose merit is theirs.
TEST(NonlinearFit, TheAbsoluteAndLorentzMeritsRunTheSimplex) {
    const PeakCase k = readPeakCases()[0];
    const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
    const Compiled formula(peakFormula(1));
    for (uint32_t merit : {nf::absoluteMerit, nf::lorentzMerit}) {
        FitSettings settings = settingsFrom(k.start, 1e-10);
        settings.meritBits = merit;
        uint32_t options = nf::modelFromText | merit;
        FitRunResult result;
        ASSERT_EQ(runFitPasses({formula.code(), 0}, formula.code(), points, settings, &options, nullptr, &result), 1);
        FitStatus status;
        // The merit is the best vertex's, measured by the merit asked for.
        const double atResult = fitMerit({formula.code(), 0}, result.params, points, merit, &status);
        EXPECT_NEAR(result.merit, atResult, 1e-3 * atResult) << merit;
        EXPECT_LT(result.merit, 0.5 * fitMerit({formula.code(), 0}, settings.startParams, points, merit, &status));
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(result.errors[j], 0);
        EXPECT_NEAR(result.params[3], k.fit[3], 0.02) << merit;
    }
}

// Repeated passes: at most 5, each from the one before, and a pass that
// does not lower the merit leaves the one before.
TEST(NonlinearFit, RepeatedPassesKeepTheBestAndStopAtFive) {
    const PeakCase k = readPeakCases()[1];
    const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
    const Compiled formula(peakFormula(2));
    // A few simplex iterations per pass: every pass lowers the merit.
    FitSettings settings = settingsFrom(k.start, 1e-15);
    settings.maxIterations = 30;
    uint32_t options = nf::modelFromText | nf::useSimplex | nf::repeatFit;
    FitRunResult result;
    ASSERT_EQ(runFitPasses({formula.code(), 0}, formula.code(), points, settings, &options, nullptr, &result), 1);
    // The counter runs on over the passes: the first stops at 30, every
    // later one after its first merit.
    EXPECT_LE(result.iterations, 30 + 4 * 8);
    // Converged Levenberg-Marquardt: the second pass finds nothing lower,
    // and the first pass's result stands.
    options = nf::modelFromText | nf::repeatFit;
    FitRunResult once, repeated;
    uint32_t single = nf::modelFromText;
    ASSERT_EQ(runFitPasses({formula.code(), 0}, formula.code(), points, settingsFrom(k.start), &single, nullptr, &once),
              1);
    ASSERT_EQ(
        runFitPasses({formula.code(), 0}, formula.code(), points, settingsFrom(k.start), &options, nullptr, &repeated),
        1);
    EXPECT_LE(repeated.merit, once.merit);
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(repeated.params[j], once.params[j], 1e-9 * std::fabs(once.params[j]));
}

struct CancelAfter {
    uint32_t clock = 0;
    int updates = 0;
    int cancelAt = 0;
    std::vector<int32_t> counts;
};

uint32_t advanceClock(void* context) { return static_cast<CancelAfter*>(context)->clock += 100; }

bool countUpdate(void* context, int32_t iterations, double) {
    auto* c = static_cast<CancelAfter*>(context);
    c->counts.push_back(iterations);
    return ++c->updates != c->cancelAt;
}

// Progress comes every 250 ms of the clock at most; Cancel fails the fit.
TEST(NonlinearFit, ProgressIsThrottledAndCancelFailsBothMinimisers) {
    const PeakCase k = readPeakCases()[2];
    const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
    const Compiled formula(peakFormula(3));
    CancelAfter counter;
    FitProgressHook hook{advanceClock, countUpdate, &counter};
    double fitted[11] = {}, errors[11] = {}, merit = 0;
    int32_t iterations = 0;
    FitStatus status;
    ASSERT_EQ(marqFit({formula.code(), 0}, points, settingsFrom(k.start), &hook, fitted, errors, &merit, &iterations,
                      &status),
              1);
    // The clock moves 100 ms per look and the clock is read twice per
    // update: an update at most every third iteration.
    ASSERT_GE(counter.counts.size(), 2u);
    for (size_t i = 1; i < counter.counts.size(); ++i) EXPECT_GE(counter.counts[i] - counter.counts[i - 1], 2);
    for (bool simplex : {false, true}) {
        CancelAfter cancel;
        cancel.cancelAt = 1;
        FitProgressHook cancelling{advanceClock, countUpdate, &cancel};
        iterations = 0;
        const int16_t ok = simplex ? simplexFit({formula.code(), 0}, points, settingsFrom(k.start), &cancelling, fitted,
                                                &merit, &iterations, &status)
                                   : marqFit({formula.code(), 0}, points, settingsFrom(k.start), &cancelling, fitted,
                                             errors, &merit, &iterations, &status);
        EXPECT_EQ(ok, 0) << simplex;
        EXPECT_EQ(cancel.updates, 1);
        EXPECT_FALSE(hasFitCondition(status));
    }
}

TEST(NonlinearFit, SimplexExtremesTakeTheEarlierRowOfATie) {
    double rows[4][3] = {{0, 0, 0}, {0, 2, 5}, {0, 1, 5}, {0, 1, 9}};
    double* table[4] = {rows[0], rows[1], rows[2], rows[3]};
    int lowest[3] = {}, highest[3] = {};
    findSimplexExtremes(table, 3, 2, lowest, highest);
    EXPECT_EQ(lowest[1], 2);
    EXPECT_EQ(highest[1], 1);
    EXPECT_EQ(lowest[2], 1);
    EXPECT_EQ(highest[2], 3);
}

TEST(NonlinearFit, TheCovarianceOfFreeParametersSpreadsOverAll) {
    // Free: 1 and 3 of 3; the 2 x 2 inverse in the top left.
    double rows[4][4] = {{0}, {0, 1, 2, 0}, {0, 2, 4, 0}, {0, 0, 0, 0}};
    double* m[4] = {rows[0], rows[1], rows[2], rows[3]};
    const int16_t freeFlags[4] = {0, 1, 0, 1};
    expandCovariance(m, 3, freeFlags, 2);
    const double want[4][4] = {{0}, {0, 1, 0, 2}, {0, 0, 0, 0}, {0, 2, 0, 4}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(m[i][j], want[i][j]) << i << " " << j;
}

// Every allocation of both minimisers can fail: the fit fails, without
// status, and nothing leaks (ASan).
TEST(NonlinearFit, FailedAllocationsFailTheFitCleanly) {
    const PeakCase k = readPeakCases()[0];
    const FitPoints points{k.x.data(), k.y.data(), nullptr, k.n()};
    const Compiled formula(peakFormula(1));
    for (bool simplex : {false, true}) {
        int failures = 0;
        for (int32_t n = 1; n < 100; ++n) {
            double fitted[11] = {}, errors[11] = {}, merit = 0;
            int32_t iterations = 0;
            FitStatus status;
            failAllocation(n);
            const int16_t ok = simplex ? simplexFit({formula.code(), 0}, points, settingsFrom(k.start, 1e-6), nullptr,
                                                    fitted, &merit, &iterations, &status)
                                       : marqFit({formula.code(), 0}, points, settingsFrom(k.start), nullptr, fitted,
                                                 errors, &merit, &iterations, &status);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(ok, 1);
                break;
            }
            ++failures;
            EXPECT_EQ(ok, 0) << n;
            EXPECT_FALSE(hasFitCondition(status));
        }
        EXPECT_GT(failures, 2) << simplex;
    }
}

} // namespace
} // namespace nonlinearfit_test
