// Levenberg-Marquardt against MINPACK on problems where a fit that stops
// early ends digits short of the solution: sums of exponentials that fit the
// data almost exactly, peaks on a decaying background along a flat valley,
// rational functions (tests/fixtures/analysis/lm_convergence.txt, made by
// make_lm_convergence.py). Each is typed as a user types it and fitted from
// the start a user would give and from one ten times off; every parameter
// must reach the digits MINPACK reaches from the same start, less half a
// digit (13 at most), and at least 6 wherever MINPACK reaches 6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/nonlinearfit.h"
#include "table/formulacode.h"
#include "tests/analysis/fixtures.h"

using namespace analysis;

namespace lm_convergence_test {

struct ConvergenceProblem {
    std::string name, formula;
    std::vector<double> x{0.0}, y{0.0}; // 1-based
    std::vector<double> startUser, startFar, solution, minpackUser, minpackFar;
    int n() const { return static_cast<int>(x.size()) - 1; }
    int p() const { return static_cast<int>(solution.size()); }
};

std::vector<double> numbersAfter(const std::string& line, size_t skipWords) {
    std::istringstream in(line);
    std::string word;
    for (size_t k = 0; k < skipWords; ++k) in >> word;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

std::vector<ConvergenceProblem> readProblems() {
    std::vector<ConvergenceProblem> problems;
    for (const std::string& l : fixtureLines("lm_convergence.txt")) {
        if (l.rfind("problem ", 0) == 0) {
            problems.emplace_back();
            problems.back().name = l.substr(8);
            continue;
        }
        if (problems.empty()) continue;
        ConvergenceProblem& p = problems.back();
        if (l.rfind("formula ", 0) == 0) {
            p.formula = l.substr(8);
        } else if (l.rfind("x ", 0) == 0) {
            for (double v : numbersAfter(l, 1)) p.x.push_back(v);
        } else if (l.rfind("y ", 0) == 0) {
            for (double v : numbersAfter(l, 1)) p.y.push_back(v);
        } else if (l.rfind("start user ", 0) == 0) {
            p.startUser = numbersAfter(l, 2);
        } else if (l.rfind("start far ", 0) == 0) {
            p.startFar = numbersAfter(l, 2);
        } else if (l.rfind("solution ", 0) == 0) {
            p.solution = numbersAfter(l, 1);
        } else if (l.rfind("minpack user ", 0) == 0) {
            p.minpackUser = numbersAfter(l, 2);
        } else if (l.rfind("minpack far ", 0) == 0) {
            p.minpackFar = numbersAfter(l, 2);
        }
    }
    return problems;
}

// Beyond 13 digits both fits sit at the rounding of the data and of their
// own evaluation of the model (MINPACK's 14 and 15 digits included): which
// digits there come out right is the rounding's choice.
constexpr double kRoundingDigits = 13;

double correctDigits(double value, double exact) {
    const double e = std::fabs(value - exact) / std::fabs(exact);
    return e == 0 ? 15 : std::fmin(15, -std::log10(e));
}

// The fewest correct digits over the parameters.
double worstDigits(const double* values, const std::vector<double>& solution) {
    double worst = 15;
    for (size_t j = 0; j < solution.size(); ++j) worst = std::fmin(worst, correctDigits(values[j], solution[j]));
    return worst;
}

// One Levenberg-Marquardt pass as the dialog runs it, with the dialog's own
// tolerance: the stopping rule may not lean on a tolerance the user tightened.
double fitDigits(const ConvergenceProblem& problem, const FormulaCode* code, const std::vector<double>& start) {
    FitSettings settings;
    settings.maxIterations = 10000;
    settings.tolerance = 0.001;
    settings.paramCount = static_cast<int16_t>(problem.p());
    for (int j = 1; j <= problem.p(); ++j) {
        settings.startParams[j] = start[j - 1];
        settings.paramSteps[j] = start[j - 1] / 10;
    }
    FitPoints points{problem.x.data(), problem.y.data(), nullptr, problem.n()};
    uint32_t options = nonlinearfit::leastSquaresMerit | nonlinearfit::modelFromText;
    FitRunResult result;
    FitModel model{code, 0};
    if (!runFitPasses(model, code, points, settings, &options, nullptr, &result)) return -99;
    if (options & nonlinearfit::useSimplex) return -98;
    return worstDigits(result.params + 1, problem.solution);
}

TEST(LmConvergence, EveryParameterToMinpacksDigitsFromBothStarts) {
    const std::vector<ConvergenceProblem> problems = readProblems();
    ASSERT_GE(problems.size(), 12u);
    for (const ConvergenceProblem& problem : problems) {
        SCOPED_TRACE(problem.name);
        ASSERT_EQ(problem.n(), static_cast<int>(problem.y.size()) - 1);
        ASSERT_GT(problem.n(), problem.p());
        FormulaCodeHolder holder;
        int16_t error = 0;
        ASSERT_TRUE(compileFormula(problem.formula.c_str(), &holder.code, &error, 1)) << problem.formula;
        ASSERT_EQ(holder.code.paramCount, problem.p());
        const struct {
            const char* start;
            const std::vector<double>& values;
            const std::vector<double>& minpack;
        } starts[] = {{"user", problem.startUser, problem.minpackUser}, {"far", problem.startFar, problem.minpackFar}};
        for (const auto& s : starts) {
            SCOPED_TRACE(s.start);
            const double minpack = worstDigits(s.minpack.data(), problem.solution);
            const double ours = fitDigits(problem, &holder.code, s.values);
            std::printf("%-15s %-4s minpack %5.2f qavo %5.2f\n", problem.name.c_str(), s.start, minpack, ours);
            // From a start where MINPACK itself ends in another minimum
            // there is nothing to compare; the run must end all the same.
            if (minpack < 1) continue;
            EXPECT_GE(ours, std::fmin(minpack - 0.5, kRoundingDigits));
            if (minpack >= 6) EXPECT_GE(ours, 6);
        }
    }
}

} // namespace lm_convergence_test
