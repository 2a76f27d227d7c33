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
};

// The models as a user types them (parameters a, b, c, ... for b1, b2, ...).
constexpr Case kCases[] = {
    {"Misra1a", "a*(1-EXP(-b*x))"},
    {"Chwirut2", "EXP(-a*x)/(b+c*x)"},
    {"DanWood", "a*x^b"},
    {"Gauss1", "a*EXP(-b*x)+c*EXP(-((x-d)^2)/e^2)+f*EXP(-((x-g)^2)/h^2)"},
    {"Thurber", "(a+b*x+c*x^2+d*x^3)/(1+e*x+f*x^2+g*x^3)"},
    {"Rat42", "a/(1+EXP(b-c*x))"},
    // From its first start b2 runs off to where exp(-b2 x) vanishes at every
    // x unless the fit notices the plateau.
    {"BoxBOD", "a*(1-EXP(-b*x))"},
};

// Further certified sets of the same collection, written out here: the
// other three models of the Misra1a data (its file holds the points) and
// three problems of higher difficulty. Standard errors of 0 are not checked.
struct WrittenSet {
    const char* name;
    const char* formula;
    const char* dataOf; // the file whose points are used, or null
    std::vector<double> x, y, start1, start2, certified, certifiedSd;
    double rss;
};

const std::vector<WrittenSet>& writtenSets() {
    // clang-format off
    static const std::vector<WrittenSet> sets = {
        {"Misra1b", "a*(1-(1+b*x/2)^(-2))", "Misra1a", {}, {}, {500, 1e-4}, {300, 2e-4},
         {3.3799746163E+02, 3.9039091287E-04}, {0, 0}, 7.5464681533E-02},
        {"Misra1c", "a*(1-(1+2*b*x)^(-0.5))", "Misra1a", {}, {}, {500, 1e-4}, {600, 2e-4},
         {6.3642725809E+02, 2.0813627256E-04}, {0, 0}, 4.0966836971E-02},
        {"Misra1d", "a*b*x*((1+b*x)^(-1))", "Misra1a", {}, {}, {500, 1e-4}, {450, 3e-4},
         {4.3736970754E+02, 3.0227324449E-04}, {0, 0}, 5.6419295283E-02},
        {"MGH09", "a*(x^2+x*b)/(x^2+x*c+d)", nullptr,
         {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625},
         {0.1957, 0.1947, 0.1735, 0.16, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246},
         {25, 39, 41.5, 39}, {0.25, 0.39, 0.415, 0.39},
         {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
         {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02}, 3.0750560385E-04},
        {"MGH10", "a*EXP(b/(x+c))", nullptr,
         {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110, 115, 120, 125},
         {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744, 8261, 7030, 6005, 5147, 4427, 3820, 3307, 2872},
         {2, 400000, 25000}, {0.02, 4000, 250}, {5.6096364710E-03, 6.1813463463E+03, 3.4522363462E+02},
         {1.5687892471E-04, 2.3309021107E+01, 7.8486103508E-01}, 8.7945855171E+01},
        {"MGH17", "a+b*EXP(-x*d)+c*EXP(-x*e)", nullptr,
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160,
          170, 180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320},
         {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751, 0.718, 0.685, 0.658, 0.628,
          0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420,
          0.414, 0.411, 0.406},
         {50, 150, -100, 1, 2}, {0.5, 1.5, -1, 0.01, 0.02},
         {3.7541005211E-01, 1.9358469127E+00, -1.4646871366E+00, 1.2867534640E-02, 2.2122699662E-02},
         {2.0723153551E-03, 2.2031669222E-01, 2.2175707739E-01, 4.4861358114E-04, 8.9471996575E-04},
         5.4648946975E-05},
    };
    // clang-format on
    return sets;
}

NonlinearSet setOf(const WrittenSet& w) {
    NonlinearSet set;
    if (w.dataOf) {
        const NonlinearSet data = readNonlinearSet(w.dataOf);
        set.x = data.x;
        set.y = data.y;
    } else {
        set.x.insert(set.x.end(), w.x.begin(), w.x.end());
        set.y.insert(set.y.end(), w.y.begin(), w.y.end());
    }
    set.start1 = w.start1;
    set.start2 = w.start2;
    set.certified = w.certified;
    set.certifiedSd = w.certifiedSd;
    set.rss = w.rss;
    return set;
}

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
        if (set.certifiedSd[j - 1] != 0)
            out.worstSd = std::fmin(out.worstSd, lre(result.errors[j] * scale, set.certifiedSd[j - 1]));
    }
    out.rss = lre(result.merit, set.rss);
    return out;
}

// Every parameter and the residual sum of squares to 4 digits from the first
// start, to 6 from the second, the standard errors to 4 from the second.
void checkSet(const char* name, const char* formula, const NonlinearSet& set) {
    SCOPED_TRACE(name);
    ASSERT_GT(set.n(), set.p());
    FormulaCodeHolder holder;
    int16_t error = 0;
    ASSERT_TRUE(compileFormula(formula, &holder.code, &error, 1)) << error;
    ASSERT_EQ(holder.code.paramCount, set.p());
    const Outcome far = fitFrom(set, &holder.code, set.start1);
    const Outcome near = fitFrom(set, &holder.code, set.start2);
    std::printf("%-9s start 1: params %5.2f rss %5.2f | start 2: params %5.2f rss %5.2f sd %5.2f\n", name,
                far.worstParam, far.rss, near.worstParam, near.rss, near.worstSd);
    EXPECT_TRUE(far.ok);
    EXPECT_TRUE(near.ok);
    EXPECT_GE(far.worstParam, 4);
    EXPECT_GE(far.rss, 4);
    EXPECT_GE(near.worstParam, 6);
    EXPECT_GE(near.rss, 6);
    EXPECT_GE(near.worstSd, 4);
}

TEST(NistNonlinear, CertifiedValuesFromBothStarts) {
    for (const Case& c : kCases) checkSet(c.name, c.formula, readNonlinearSet(c.name));
}

// The sets of higher difficulty: from their first start values BoxBOD and
// MGH17 run a parameter off to a plateau under the usual damping, MGH09 and
// MGH10 need many rejected steps in a row before the merit falls again.
TEST(NistNonlinear, FurtherSetsOfEveryDifficulty) {
    for (const WrittenSet& w : writtenSets()) checkSet(w.name, w.formula, setOf(w));
}

} // namespace nist_nonlinear_test
