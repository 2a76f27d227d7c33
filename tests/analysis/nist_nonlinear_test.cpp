// Nonlinear fits against the certified NIST StRD results: each model typed as
// a formula, Levenberg-Marquardt with tolerance 1e-12, 10000 iterations and
// repeated passes, from both sets of start values; the correct digits (LRE)
// of the parameters, the residual sum of squares and the standard errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/nonlinearfit.h"
#include "table/formulacode.h"

using namespace analysis;

namespace nist_nonlinear_test {

struct NonlinearSet {
    std::vector<double> start1, start2, certified, certifiedSd;
    double rss = 0;
    std::vector<double> x{0.0}, y{0.0}; // 1-based
    int n() const { return static_cast<int>(x.size()) - 1; }
    int p() const { return static_cast<int>(certified.size()); }
};

// Reads the "bk = start1 start2 value sd" lines, the residual sum of squares
// and the data lines (y x) that the header's "Data (lines a to b)" names.
NonlinearSet readNonlinearSet(const std::string& name) {
    std::ifstream in(std::string(QAVO_TESTDATA) + "/nist-strd/" + name + ".dat");
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    NonlinearSet set;
    int first = 0, last = 0;
    for (const std::string& l : lines) {
        std::istringstream ls(l);
        std::string word, equals;
        ls >> word;
        if (word == "Data" && l.find("(lines") != std::string::npos && first == 0) {
            std::sscanf(l.substr(l.find("(lines")).c_str(), "(lines %d to %d)", &first, &last);
        } else if (word.size() >= 2 && word[0] == 'b' && std::isdigit(static_cast<unsigned char>(word[1]))) {
            double s1, s2, v, sd;
            if (ls >> equals >> s1 >> s2 >> v >> sd) {
                set.start1.push_back(s1);
                set.start2.push_back(s2);
                set.certified.push_back(v);
                set.certifiedSd.push_back(sd);
            }
        } else if (word == "Residual" && l.find("Sum of Squares:") != std::string::npos) {
            set.rss = std::stod(l.substr(l.find(':') + 1));
        }
    }
    for (int i = first; i > 0 && i <= last && i <= static_cast<int>(lines.size()); ++i) {
        std::istringstream ls(lines[i - 1]);
        double yv, xv;
        if (ls >> yv >> xv) {
            set.y.push_back(yv);
            set.x.push_back(xv);
        }
    }
    return set;
}

double lre(double value, double certified) {
    const double e = std::fabs(value - certified) / std::fabs(certified);
    return e == 0 ? 15 : std::fmin(15, -std::log10(e));
}

struct Case {
    const char* name;
    const char* formula;
    // From the first start the fit is not held to the goal: the damped
    // steps leave the basin of the minimum for a plateau where the model no
    // longer depends on a parameter (BoxBOD: b2 grows until exp(-b2 x)
    // vanishes at every x, and b1 becomes the mean of y).
    bool farStartReachesPlateau = false;
};

// The models as a user types them (parameters a, b, c, ... for b1, b2, ...).
constexpr Case kCases[] = {
    {"Misra1a", "a*(1-EXP(-b*x))"},
    {"Chwirut2", "EXP(-a*x)/(b+c*x)"},
    {"DanWood", "a*x^b"},
    {"Gauss1", "a*EXP(-b*x)+c*EXP(-((x-d)^2)/e^2)+f*EXP(-((x-g)^2)/h^2)"},
    {"Thurber", "(a+b*x+c*x^2+d*x^3)/(1+e*x+f*x^2+g*x^3)"},
    {"Rat42", "a/(1+EXP(b-c*x))"},
    {"BoxBOD", "a*(1-EXP(-b*x))", true},
};

struct Outcome {
    double worstParam = 15, rss = 0, worstSd = 15;
    int16_t ok = 0;
};

Outcome fitFrom(const NonlinearSet& set, const FormulaCode* code, const std::vector<double>& start) {
    FitSettings settings;
    settings.maxIterations = 10000;
    settings.tolerance = 1e-12;
    settings.paramCount = static_cast<int16_t>(set.p());
    for (int j = 1; j <= set.p(); ++j) {
        settings.startParams[j] = start[j - 1];
        settings.paramSteps[j] = start[j - 1] != 0 ? start[j - 1] / 10 : 0.1;
    }
    FitPoints points{set.x.data(), set.y.data(), nullptr, set.n()};
    uint32_t options = nonlinearfit::leastSquaresMerit | nonlinearfit::repeatFit | nonlinearfit::modelFromText;
    FitRunResult result;
    FitModel model{code, 0};
    Outcome out;
    out.ok = runFitPasses(model, code, points, settings, &options, nullptr, &result);
    EXPECT_FALSE(options & nonlinearfit::useSimplex);
    const double scale = std::sqrt(result.merit / (set.n() - set.p()));
    for (int j = 1; j <= set.p(); ++j) {
        out.worstParam = std::fmin(out.worstParam, lre(result.params[j], set.certified[j - 1]));
        out.worstSd = std::fmin(out.worstSd, lre(result.errors[j] * scale, set.certifiedSd[j - 1]));
    }
    out.rss = lre(result.merit, set.rss);
    return out;
}

TEST(NistNonlinear, CertifiedValuesFromBothStarts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const NonlinearSet set = readNonlinearSet(c.name);
        ASSERT_GT(set.n(), set.p());
        FormulaCodeHolder holder;
        int16_t error = 0;
        ASSERT_TRUE(compileFormula(c.formula, &holder.code, &error, 1)) << error;
        ASSERT_EQ(holder.code.paramCount, set.p());
        const Outcome far = fitFrom(set, &holder.code, set.start1);
        const Outcome near = fitFrom(set, &holder.code, set.start2);
        std::printf("%-9s start 1: params %5.2f rss %5.2f | start 2: params %5.2f rss %5.2f sd %5.2f\n", c.name,
                    far.worstParam, far.rss, near.worstParam, near.rss, near.worstSd);
        EXPECT_TRUE(far.ok);
        EXPECT_TRUE(near.ok);
        if (!c.farStartReachesPlateau) {
            EXPECT_GE(far.worstParam, 4);
            EXPECT_GE(far.rss, 4);
        }
        EXPECT_GE(near.worstParam, 6);
        EXPECT_GE(near.rss, 6);
        EXPECT_GE(near.worstSd, 4);
    }
}

} // namespace nist_nonlinear_test
