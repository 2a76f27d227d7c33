// Start values of the built-in fit models on plain arrays: every model's
// text against its direct evaluation, fits from the estimates of noisy
// points of every model, the binning, the searches and the rule cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/builtinmodels.h"
#include "analysis/nonlinearfit.h"
#include "analysis/orthopoly.h"
#include "analysis/startvaluerules.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "tests/support/allocfail.h"

using namespace analysis;

namespace startvalues_test {
namespace {

// A model with the parameters its test points come from, over x from..to.
struct ModelCase {
    int16_t no;
    std::vector<double> params; // 1-based
    double from, to;
};

const std::vector<ModelCase>& modelCases() {
    static const std::vector<ModelCase> cases = {
        {1, {0, 1, 10, 5, 1.2}, 0, 10},
        {2, {0, 1, 10, 3, 0.8, 6, 7, 1.0}, 0, 10},
        {3, {0, 0.5, 8, 2, 0.6, 10, 5, 0.7, 6, 8, 0.6}, 0, 10},
        {4, {0, 1, 10, 5, 0.8}, 0, 10},
        {5, {0, 1, 10, 3, 0.6, 6, 7, 0.8}, 0, 10},
        {6, {0, 0.5, 8, 2, 0.4, 10, 5, 0.5, 6, 8, 0.4}, 0, 10},
        {7, {0, 10, 8}, 0, 50},
        {8, {0, 10, 20, 4}, 1, 60},
        {9, {0, 2, 12, 40, 6}, 0, 100},
        {10, {0, 2, 12, 30, 4}, 1, 100},
        {11, {0, 0.8, 1.5}, 0, 20},
        {12, {0, 1, 20, 2, 5}, 0, 10},
        {13, {0, 1, 2, 0.5}, 0, 10},
        {14, {0, 1, 2, 2}, 0, 10},
        {15, {0, 1, 1.05, 0.5, 2}, 0, 10},
        {16, {0, 1, 1.05, 2, 2}, 0, 10},
        {17, {0, 1, 8, 0.5}, 0, 10},
        {18, {0, 1, 8, 2}, 0, 10},
        {19, {0, 1, 0.95, 0.5, 8}, 0, 10},
        {20, {0, 1, 0.95, 2, 8}, 0, 10},
        {21, {0, 1, 1, 0.5}, 0, 20},
        {22, {0, 1, 1, 2}, 0, 20},
        {23, {0, 1, 1, 0.5, 0.02}, 0, 20},
        {24, {0, 1, 1, 2, 0.02}, 0, 20},
        {25, {0, 2.3, 1, 0.5}, 0, 20},
        {26, {0, 2.3, 1, 2}, 0, 20},
        {27, {0, 2.3, 1, 0.5, 0.02}, 0, 20},
        {28, {0, 2.3, 1, 2, 0.02}, 0, 20},
        {29, {0, 1, 1, 0.5, 1.0, 6, 2.0}, -8, 15},
    };
    return cases;
}

double modelAt(int16_t no, const std::vector<double>& p, double x) {
    FitStatus status;
    double y = 0;
    EXPECT_EQ(evaluateBuiltinModel(no, p.data(), x, &y, nullptr, &status), 1) << "model " << no << " at " << x;
    return y;
}

// n points of the case, evenly spaced, with Gaussian noise of 1 % of the
// curve's range (fixed seed); sigma holds that noise.
struct Points {
    std::vector<double> x{0.0}, y{0.0}, sigma{0.0};
};
Points pointsOf(const ModelCase& c, int n, unsigned seed) {
    Points p;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
        const double x = c.from + (c.to - c.from) * i / (n - 1);
        const double y = modelAt(c.no, c.params, x);
        p.x.push_back(x);
        p.y.push_back(y);
        low = std::min(low, y);
        high = std::max(high, y);
    }
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.01 * (high - low));
    for (int i = 1; i <= n; ++i) {
        p.y[i] += noise(random);
        p.sigma.push_back(0.01 * (high - low));
    }
    return p;
}

struct FitOutcome {
    int16_t ok = 0;
    bool condition = false;
    double fitted[12] = {}, errors[12] = {};
};

FitOutcome fitFrom(int16_t no, const Points& p, const double* start, const double* steps) {
    FitSettings s;
    s.maxIterations = 1000;
    s.tolerance = 1e-9;
    s.paramCount = builtinModelParamCount(no);
    for (int j = 1; j <= s.paramCount; ++j) {
        s.startParams[j] = start[j];
        s.paramSteps[j] = steps[j];
    }
    // Up to five passes, each from the result of the one before, as the
    // fit runs with repeatFit.
    FitOutcome out;
    uint32_t options = nonlinearfit::leastSquaresMerit | nonlinearfit::repeatFit;
    FitRunResult result;
    out.ok = runFitPasses(FitModel{nullptr, no}, nullptr,
                          FitPoints{p.x.data(), p.y.data(), p.sigma.data(), (int32_t)p.x.size() - 1}, s, &options,
                          nullptr, &result);
    out.condition = hasFitCondition(result.status) || result.failed;
    for (int j = 0; j <= 10; ++j) {
        out.fitted[j] = result.params[j];
        out.errors[j] = result.errors[j];
    }
    return out;
}

bool withinThreeErrors(const FitOutcome& f, const ModelCase& c, std::string* report) {
    if (!f.ok || f.condition) {
        *report = "failed";
        return false;
    }
    bool all = true;
    char line[96];
    for (size_t j = 1; j < c.params.size(); ++j) {
        const bool near = std::fabs(f.fitted[j] - c.params[j]) <= 3 * f.errors[j] + 1e-12;
        all = all && near;
        std::snprintf(line, sizeof line, " %c=%.6g(%.2g)%s", (char)('a' + j - 1), f.fitted[j], f.errors[j],
                      near ? "" : "!");
        *report += line;
    }
    return all;
}

class StartValues : public ::testing::Test {
protected:
    void SetUp() override {
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_NE(libraryOpen, 0);
    }
};

// Every model text compiles in parameter mode, counts its parameters as its
// formula uses them, has a name, and computes what evaluateBuiltinModel
// computes; the list ends after model 29.
TEST_F(StartValues, ModelTextsAgreeWithTheirDirectEvaluation) {
    for (const ModelCase& c : modelCases()) {
        const char* text = findResString(static_cast<StringId>(ids::analysis::fitModelFirst + c.no - 1));
        ASSERT_NE(text, nullptr) << c.no;
        const std::string s(text);
        ASSERT_GT(s.size(), 2u);
        const int count = (s[0] - '0') * 10 + (s[1] - '0');
        FormulaCodeHolder code;
        int16_t error = 0;
        ASSERT_EQ(compileFormula(text + 2, &code.code, &error, 1), 1) << c.no << " " << s << " error " << error;
        EXPECT_EQ(code.code.paramCount, count) << s;
        EXPECT_EQ(builtinModelParamCount(c.no), count) << s;
        EXPECT_EQ(static_cast<int>(c.params.size()) - 1, count) << s;
        const size_t hash = s.find('#');
        ASSERT_NE(hash, std::string::npos) << s;
        const size_t end = s.find('#', hash + 1);
        ASSERT_NE(end, std::string::npos) << s;
        EXPECT_GT(end, hash + 1) << "no name: " << s;
        for (int k = 0; k < 5; ++k) {
            const double x = c.from + (c.to - c.from) * (0.05 + 0.21 * k);
            int32_t errorId = 0;
            const double byText = evaluateFormulaAt(&code.code, c.params.data(), x, &errorId);
            const double direct = modelAt(c.no, c.params, x);
            EXPECT_NEAR(direct, byText, 1e-12 * std::max(1.0, std::fabs(byText))) << s << " at x = " << x;
        }
    }
    const char* end = findResString(static_cast<StringId>(ids::analysis::fitModelFirst + 29));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(end).substr(0, 2), "00");
}

// The fits of every model converge from the estimates of its own noisy
// points to its parameters, within three standard errors. The distance to
// the true parameters is statistical (about 3 in 1000 parameters lie beyond
// three errors by chance), so the test also asks that the fit from the
// estimate reaches the minimum that the fit from the true parameters
// reaches.
TEST_F(StartValues, FitsFromTheEstimatesFindTheModelsParameters) {
    int beyondThree = 0, checked = 0;
    for (const ModelCase& c : modelCases()) {
        for (int n : {30, 200, 5000}) {
            const Points p = pointsOf(c, n, 2000u + c.no * 10u + static_cast<unsigned>(n));
            double values[12], steps[12];
            for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
            std::vector<double> ys = p.y;
            ASSERT_EQ(estimateFromPoints(c.no, p.x.data(), ys.data(), n, 0, StartValueHooks{}, values, steps), 1)
                << "model " << c.no << " n " << n;
            std::string fromEstimate, fromTruth;
            const FitOutcome estimated = fitFrom(c.no, p, values, steps);
            withinThreeErrors(estimated, c, &fromEstimate);
            const FitOutcome truth = fitFrom(c.no, p, c.params.data(), steps);
            withinThreeErrors(truth, c, &fromTruth);
            std::printf("model %2d n %4d estimate:%s\n", c.no, n, fromEstimate.c_str());
            ASSERT_TRUE(estimated.ok && !estimated.condition) << "model " << c.no << " n " << n;
            for (size_t j = 1; j < c.params.size(); ++j) {
                const double se = estimated.errors[j];
                EXPECT_NEAR(estimated.fitted[j], truth.fitted[j], 0.1 * se + 1e-9 * std::fabs(truth.fitted[j]))
                    << "model " << c.no << " n " << n << " parameter " << j << "\n from the estimate:" << fromEstimate
                    << "\n from the truth:" << fromTruth;
                ++checked;
                beyondThree += std::fabs(estimated.fitted[j] - c.params[j]) > 3 * se + 1e-12;
            }
        }
    }
    std::printf("%d of %d fitted parameters lie beyond three standard errors of the truth\n", beyondThree, checked);
    EXPECT_LE(beyondThree, 3);
}

// n evenly spaced points of y = f(x) over from..to (1-based).
Points sampled(int n, double from, double to, double (*f)(double)) {
    Points p;
    for (int i = 0; i < n; ++i) {
        const double x = from + (to - from) * i / (n - 1);
        p.x.push_back(x);
        p.y.push_back(f(x));
        p.sigma.push_back(1);
    }
    return p;
}

double rising(double x) { return 1 + x; }

TEST_F(StartValues, BinningCountsBinsFromTheCubeRootAndDropsEmptyOnes) {
    struct Case {
        int n;
        int32_t bins;
    };
    for (const Case& c : {Case{30, 6}, Case{26, 4}, Case{27, 6}, Case{8, 4}, Case{1000, 20}}) {
        const Points p = sampled(c.n, 0, 10, rising);
        BinnedCurve b;
        ASSERT_EQ(binCurveData(&b, 0, true, 0, p.x.data(), p.y.data(), c.n), 1);
        EXPECT_EQ(b.count, c.bins) << c.n;
        EXPECT_NEAR(b.binWidth, 10.0 / (c.bins - 1), 1e-12);
    }
    // Models 7 to 11 bin automatically: with 26 points the laid-out bins
    // are 4, and a point in each gives their means.
    const Points p = sampled(26, 0, 10, rising);
    BinnedCurve b;
    ASSERT_EQ(binCurveData(&b, 0, false, 0, p.x.data(), p.y.data(), 26), 1);
    EXPECT_EQ(b.bins[1].x, 0.0);
    EXPECT_NEAR(b.bins[4].x, 10.0, 1e-12);
    EXPECT_EQ(b.minBin, 1);
    EXPECT_EQ(b.maxBin, 4);
    // A gap in x leaves bins empty; the kept ones are not evenly spaced.
    Points gap;
    for (double x : {0.0, 0.5, 1.0, 1.5, 8.5, 9.0, 9.5, 10.0}) {
        gap.x.push_back(x);
        gap.y.push_back(x);
    }
    BinnedCurve g;
    ASSERT_EQ(binCurveData(&g, 0, true, 11, gap.x.data(), gap.y.data(), 8), 1);
    // 8 bins (no more than the points), 10/7 apart: the points fill bins
    // 1, 2, 7 and 8.
    EXPECT_EQ(g.count, 4);
    EXPECT_NEAR(g.bins[3].x - g.bins[2].x, 5 * 10.0 / 7, 1e-12);
    EXPECT_DOUBLE_EQ(g.minimum, 0.25);
    EXPECT_DOUBLE_EQ(g.bins[1].mean, 0.0); // baseline subtracted
}

TEST_F(StartValues, BinsOfALogarithmicAxisAreEvenInLogX) {
    Points p;
    for (int i = 0; i < 1000; ++i) {
        const double x = std::pow(10.0, 4.0 * i / 999);
        p.x.push_back(x);
        p.y.push_back(std::log10(x));
    }
    BinnedCurve b;
    ASSERT_EQ(binCurveData(&b, 3, false, 0, p.x.data(), p.y.data(), 1000), 1);
    ASSERT_EQ(b.count, 20);
    for (int32_t j = 2; j <= b.count; ++j)
        EXPECT_NEAR(std::log10(b.bins[j].x) - std::log10(b.bins[j - 1].x), 4.0 / 19, 1e-9) << j;
    // The mean of each bin is about its centre's log.
    EXPECT_NEAR(b.bins[10].mean, std::log10(b.bins[10].x), 0.02);
}

double flat(double) { return 3.25; }

TEST_F(StartValues, RuleCasesOfTheEntry) {
    const Points p = sampled(200, 0, 10, rising);
    double values[12], steps[12];
    for (int j = 0; j < 12; ++j) values[j] = 7, steps[j] = 0.5;
    // Models outside 1..29: done, nothing written.
    for (int16_t no : {0, 30, -1}) {
        std::vector<double> ys = p.y;
        EXPECT_EQ(estimateFromPoints(no, p.x.data(), ys.data(), 200, 0, StartValueHooks{}, values, steps), 1);
        for (int j = 0; j < 12; ++j) ASSERT_EQ(values[j], 7) << no;
    }
    // Constant data: no estimate for models 1 to 20 and 29; nothing written.
    const Points f = sampled(200, 0, 10, flat);
    for (int16_t no = 1; no <= 29; ++no) {
        if (no > 20 && no < 29) continue;
        std::vector<double> ys = f.y;
        EXPECT_EQ(estimateFromPoints(no, f.x.data(), ys.data(), 200, 0, StartValueHooks{}, values, steps), -1) << no;
        for (int j = 0; j < 12; ++j) ASSERT_EQ(values[j], 7) << no;
        for (int j = 0; j < 12; ++j) ASSERT_EQ(steps[j], 0.5) << no;
    }
}

TEST_F(StartValues, HeldParametersKeepTheirValuesAndZeroValuesGetTheFactorAsStep) {
    const ModelCase& c = modelCases()[28];
    ASSERT_EQ(c.no, 29);
    const Points p = pointsOf(c, 500, 7);
    double values[12], steps[12];
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    std::vector<double> ys = p.y;
    ASSERT_EQ(estimateFromPoints(29, p.x.data(), ys.data(), 500, 0, StartValueHooks{}, values, steps), 1);
    EXPECT_EQ(values[2], 1.0);
    EXPECT_EQ(steps[2], 0.0); // p2 held at 1 by the estimate
    EXPECT_EQ(values[3], 0.0);
    EXPECT_EQ(steps[3], 0.03); // a value of 0 gets the factor as its step
    EXPECT_EQ(values[5], 5.0);
    EXPECT_DOUBLE_EQ(steps[5], 0.15);
    // The flank lengths (1 and 2) within a factor of two.
    EXPECT_GT(values[4], 0.5);
    EXPECT_LT(values[4], 2.0);
    EXPECT_GT(values[6], 1.0);
    EXPECT_LT(values[6], 4.0);
    // The user held p2 at 2 and p4 at 0.7: both stay, steps 0.
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    values[2] = 2.0, steps[2] = 0;
    values[4] = 0.7, steps[4] = 0;
    ys = p.y;
    ASSERT_EQ(estimateFromPoints(29, p.x.data(), ys.data(), 500, 0, StartValueHooks{}, values, steps), 1);
    EXPECT_EQ(values[2], 2.0);
    EXPECT_EQ(steps[2], 0.0);
    EXPECT_EQ(values[4], 0.7);
    EXPECT_EQ(steps[4], 0.0);
    EXPECT_NE(values[6], 1.0);
    // setStartValue itself.
    double v[3] = {0, 4, 4}, s[3] = {0, 0, 0.1};
    setStartValue(v, 9, s, 1, 0.5);
    setStartValue(v, -2, s, 2, 0.5);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(v[2], -2);
    EXPECT_EQ(s[2], -1);
}

// A pre-filter that counts its calls and can fail.
struct FilterProbe {
    int calls = 0;
    int16_t answer = 1;
};
int16_t probeFilter(void* context, const double*, double*, int32_t, double fraction) {
    auto* probe = static_cast<FilterProbe*>(context);
    ++probe->calls;
    EXPECT_EQ(fraction, 0.1);
    return probe->answer;
}

TEST_F(StartValues, PeakModelsPrefilterUnlessXRepeatsAndAFailingFilterFails) {
    const ModelCase& c = modelCases()[0];
    Points p = pointsOf(c, 200, 3);
    FilterProbe probe;
    StartValueHooks hooks;
    hooks.prefilter = probeFilter;
    hooks.context = &probe;
    double values[12], steps[12];
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    std::vector<double> ys = p.y;
    EXPECT_EQ(estimateFromPoints(1, p.x.data(), ys.data(), 200, 0, hooks, values, steps), 1);
    EXPECT_EQ(probe.calls, 1);
    // Models above 6 are not filtered.
    ys = p.y;
    estimateFromPoints(7, p.x.data(), ys.data(), 200, 0, hooks, values, steps);
    EXPECT_EQ(probe.calls, 1);
    // Two neighbours within 1e-300: no filter, still an estimate.
    p.x[101] = p.x[100] + 1e-301;
    ys = p.y;
    EXPECT_EQ(estimateFromPoints(1, p.x.data(), ys.data(), 200, 0, hooks, values, steps), 1);
    EXPECT_EQ(probe.calls, 1);
    // A failing filter fails the estimate (0) and writes nothing.
    p.x[101] = p.x[102] - 0.05;
    probe.answer = 0;
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    ys = p.y;
    EXPECT_EQ(estimateFromPoints(1, p.x.data(), ys.data(), 200, 0, hooks, values, steps), 0);
    for (int j = 0; j < 12; ++j) EXPECT_EQ(values[j], 1.0);
}

// Two peaks: a shoulder (no valley) takes its widths from the outer flanks;
// with a valley the widths of the search stay.
TEST_F(StartValues, ShoulderPeaksTakeTheirWidthsFromTheOuterFlanks) {
    auto estimateTwo = [](const std::vector<double>& params, std::vector<PeakEstimate>* peaks) {
        ModelCase c{2, params, 0, 10};
        const Points p = pointsOf(c, 2000, 11);
        BinnedCurve b;
        EXPECT_EQ(binCurveData(&b, 0, true, 11, p.x.data(), p.y.data(), 2000), 1);
        peaks->assign(3, PeakEstimate{});
        return findPeaks(b.count, 2, b.maxBin, b.binWidth, b.bins, b.interpolation, peaks->data());
    };
    std::vector<PeakEstimate> valley, shoulder;
    ASSERT_EQ(estimateTwo({0, 0, 10, 3, 0.8, 6, 7, 1.0}, &valley), 2);
    EXPECT_NEAR(valley[1].x, 3, 0.2);
    EXPECT_NEAR(valley[2].x, 7, 0.2);
    // exp(-z²) = 0.6 at z = 0.715: the half width at 0.6 of a width G.
    EXPECT_NEAR(valley[1].width, 0.715 * 0.8, 0.15);
    EXPECT_NEAR(valley[2].width, 0.715 * 1.0, 0.15);
    ASSERT_EQ(estimateTwo({0, 0, 10, 4, 1.0, 7, 5.6, 1.0}, &shoulder), 2);
    EXPECT_LT(shoulder[1].x, shoulder[2].x);
    EXPECT_GT(shoulder[1].width, 0.3);
    EXPECT_GT(shoulder[2].width, 0.3);
}

// Two peaks over a background that falls away from the left end of the data:
// the end is the highest point but no peak, and both centres are found.
double twoPeaksOnAFallingBackground(double x) {
    const auto peak = [x](double height, double centre, double width) {
        return height * std::exp(-((x - centre) / width) * ((x - centre) / width));
    };
    return 9 * std::exp(-x / 1.2) + peak(5, 4, 0.6) + peak(4, 7.5, 0.6);
}

TEST_F(StartValues, TwoPeaksAreNotTakenFromAFallingBackground) {
    const Points p = sampled(400, 0, 10, twoPeaksOnAFallingBackground);
    std::vector<double> ys = p.y;
    double values[12] = {}, steps[12];
    for (double& step : steps) step = 1; // none held
    ASSERT_EQ(estimateFromPoints(2, p.x.data(), ys.data(), 400, 0, StartValueHooks{}, values, steps), 1);
    const double first = std::min(values[3], values[6]), second = std::max(values[3], values[6]);
    EXPECT_NEAR(first, 4, 0.5);
    EXPECT_NEAR(second, 7.5, 0.5);
}

// When only used bins remain, the remaining peaks copy the widest found.
TEST_F(StartValues, PeaksBeyondTheUsedBinsCopyTheWidest) {
    Points p;
    for (int i = 0; i < 7; ++i) {
        p.x.push_back(i);
        p.y.push_back(i == 3 ? 10.0 : i == 2 || i == 4 ? 5.0 : 0.0);
    }
    BinnedCurve b;
    ASSERT_EQ(binCurveData(&b, 0, true, 7, p.x.data(), p.y.data(), 7), 1);
    std::vector<PeakEstimate> peaks(4);
    // Three peaks asked for in one: after the first, the search meets used
    // bins only once the flanks and baseline are marked.
    ASSERT_EQ(findPeaks(b.count, 3, b.maxBin, b.binWidth, b.bins, b.interpolation, peaks.data()), 3);
    double widest = 0;
    for (int k = 1; k <= 3; ++k) widest = std::max(widest, peaks[k].width);
    int copies = 0;
    for (int k = 1; k <= 3; ++k) copies += peaks[k].width == widest && peaks[k].x == peaks[3].x;
    EXPECT_GE(copies, 2);
}

TEST_F(StartValues, CrossingsWithoutACrossingOrBesideAUsedBinGiveTheBinsOwnX) {
    const Points p = sampled(30, 0, 10, rising);
    BinnedCurve b;
    ASSERT_EQ(binCurveData(&b, 0, true, 0, p.x.data(), p.y.data(), 30), 1);
    double x = -99;
    // Level below every value: no crossing.
    const double v = findLevelCrossing(&x, 3, -0.5, true, b.count, b.bins, b.interpolation);
    EXPECT_EQ(x, b.bins[3].x);
    EXPECT_EQ(v, b.bins[3].value);
    b.bins[4].value = -1.0;
    x = -99;
    findLevelCrossing(&x, 3, 100, true, b.count, b.bins, b.interpolation);
    EXPECT_EQ(x, b.bins[3].x);
    // A real crossing lies between the neighbours.
    b.bins[4].value = b.bins[4].mean;
    const double level = (b.bins[3].value + b.bins[4].value) / 2;
    findLevelCrossing(&x, 3, level, false, b.count, b.bins, b.interpolation);
    EXPECT_GT(x, b.bins[2].x);
    EXPECT_LT(x, b.bins[4].x);
}

// Level searches that find no bin refuse models 8, 9 and 10.
TEST_F(StartValues, LevelSearchesWithoutABinRefuseTheSigmoids) {
    // A negative maximum: half of it lies at or below every value once the
    // baseline is subtracted, so no bin lies below it.
    Points p;
    for (int i = 0; i < 30; ++i) {
        p.x.push_back(i);
        p.y.push_back(-1.0 - i); // negative maximum: max/2 lies above every baseline-free value
    }
    double values[12], steps[12];
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    std::vector<double> ys = p.y;
    EXPECT_EQ(estimateFromPoints(8, p.x.data(), ys.data(), 30, 0, StartValueHooks{}, values, steps), -1);
    EXPECT_EQ(values[1], 1.0);
    std::vector<CurveBin> bins(7);
    for (int j = 1; j <= 6; ++j) bins[j].value = j;
    EXPECT_EQ(firstBinBelow(1, 6, 1, bins.data()), 0);
    EXPECT_EQ(lastBinBelow(6, 6, 1, bins.data()), 0);
    EXPECT_EQ(firstBinBelow(1, 6, 3.5, bins.data()), 1);
    EXPECT_EQ(lastBinBelow(6, 4, 3.5, bins.data()), 3);
}

TEST_F(StartValues, SlopeOfTheLogarithmsStartsAtZero) {
    for (int16_t no : {23, 24, 27, 28}) {
        const ModelCase& c = modelCases()[no - 1];
        const Points p = pointsOf(c, 200, 5);
        double values[12], steps[12];
        for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
        std::vector<double> ys = p.y;
        ASSERT_EQ(estimateFromPoints(no, p.x.data(), ys.data(), 200, 0, StartValueHooks{}, values, steps), 1) << no;
        EXPECT_EQ(values[4], 0.0) << no;
        EXPECT_EQ(steps[4], 0.03) << no;
    }
}

// Lack of memory anywhere in an estimate gives 0, writes nothing and
// leaks nothing.
TEST_F(StartValues, LackOfMemoryFailsTheEstimate) {
    for (const ModelCase& c : modelCases()) {
        const Points p = pointsOf(c, 100, 9);
        for (int32_t k = 1;; ++k) {
            double values[12], steps[12];
            for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
            std::vector<double> ys = p.y;
            failAllocation(k);
            const int16_t result =
                estimateFromPoints(c.no, p.x.data(), ys.data(), 100, 0, StartValueHooks{}, values, steps);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(result, 1) << c.no;
                break;
            }
            EXPECT_EQ(result, 0) << "model " << c.no << " allocation " << k;
            for (int j = 0; j < 12; ++j) ASSERT_EQ(values[j], 1.0);
        }
    }
}

// A sub-fit that fails shows the failure box through the hook and gives 0.
struct BoxProbe {
    int shown = 0;
    int16_t model = 0;
};
void probeBox(void* context, int16_t model, int, const double*, const FitStatus& status) {
    auto* probe = static_cast<BoxProbe*>(context);
    ++probe->shown;
    probe->model = model;
    EXPECT_TRUE(hasFitCondition(status));
}

TEST_F(StartValues, AFailedSubFitShowsTheFailureBox) {
    // Model 21 at a negative argument of the logarithm fails at once.
    std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1, 2, 3, 4};
    double values[12] = {0, 1, -10, 1}, steps[12] = {0, 0.1, 0.1, 0.1};
    BoxProbe probe;
    StartValueHooks hooks;
    hooks.reportSubFit = probeBox;
    hooks.context = &probe;
    double merit = 0;
    EXPECT_EQ(runSubFit(21, x.data(), y.data(), nullptr, 4, values, steps, &merit, hooks), 0);
    EXPECT_EQ(probe.shown, 1);
    EXPECT_EQ(probe.model, 21);
    EXPECT_EQ(values[2], -10);
    // A sub-fit that works fits the free parameter.
    std::vector<double> line{0, 1 + std::exp(-0.5 * (1 - 2)), 1 + std::exp(-0.5 * (2 - 2)),
                             1 + std::exp(-0.5 * (3 - 2)), 1 + std::exp(-0.5 * (4 - 2))};
    double v[12] = {0, 1, 0, 0.5}, s[12] = {0, 0, 1, 0};
    EXPECT_EQ(runSubFit(13, x.data(), line.data(), nullptr, 4, v, s, &merit, hooks), 1);
    EXPECT_NEAR(v[2], 2, 1e-3);
    EXPECT_EQ(probe.shown, 1);
}

// x values so large that a walk's increment is below their resolution:
// every model's estimate still ends.
TEST_F(StartValues, WalksEndWhereTheirStepIsBelowTheResolutionOfX) {
    // Points 2 apart at 1e16, where x has a resolution of 2: the 7 bins of
    // model 1 lie 3.7 apart, a walk's step 0.37 does not move x.
    for (int n : {12, 300}) {
        Points p;
        for (int i = 0; i < n; ++i) {
            p.x.push_back(1e16 + 2.0 * i);
            p.y.push_back(1 + 5 * std::exp(-std::pow((i - n / 2.0) / (n / 6.0), 2)));
        }
        for (int16_t no = 1; no <= 29; ++no) {
            double values[12], steps[12];
            for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
            std::vector<double> ys = p.y;
            const int16_t result =
                estimateFromPoints(no, p.x.data(), ys.data(), n, 0, StartValueHooks{}, values, steps);
            EXPECT_TRUE(result == 1 || result == -1) << no;
        }
    }
}

} // namespace
} // namespace startvalues_test
