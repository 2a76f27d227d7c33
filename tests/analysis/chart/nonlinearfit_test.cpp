// The nonlinear fit of a chart's curve: the run on the curve's fit record,
// the stored result, the failures and their report, and the result text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "analysis/chart/nonlinearfittext.h"
#include "analysis/nonlinearfit.h"
#include "analysis/specialfunctions.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/analysis/chart/curvefitfixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;
using namespace fitfixture;

namespace nonlinearfit_chart_test {
namespace {

namespace nf = nonlinearfit;
constexpr uint32_t kShowText = 0x2000;

// A Gaussian peak on an offset, without noise: the fit finds its values.
std::vector<double> peakX() {
    std::vector<double> x;
    for (int i = 0; i <= 40; ++i) x.push_back(i * 0.25);
    return x;
}
std::vector<double> peakY(const std::vector<double>& x) {
    std::vector<double> y;
    for (double v : x) y.push_back(1 + 5 * std::exp(-std::pow((v - 4) / 1.5, 2)));
    return y;
}

struct NonlinearChart : FitChart {
    explicit NonlinearChart(const std::vector<double>& x, const std::vector<double>& y, const char* model,
                            std::vector<double> start)
        : FitChart({x, y}) {
        ChartCurve& c = curve();
        c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        std::memset(c.fit, 0, sizeof(CurveFit));
        c.hasFit = 1;
        setString(&c.curveText, model);
        c.options |= curvebit::nonlinearFit;
        c.options6 = nf::leastSquaresMerit | nf::modelFromText | kShowText;
        c.shapeValues[6] = x.front();
        c.shapeValues[7] = x.back();
        CurveFit& f = *c.fit;
        f.model = 10000;
        f.tolerance = 1e-12;
        f.termCount = static_cast<int16_t>(start.size());
        for (size_t j = 0; j < start.size(); ++j) {
            f.coefficients[j + 1] = start[j];
            f.errors[j + 1] = start[j] != 0 ? start[j] / 10 : 0.1;
        }
        xs = oneBased(x);
        ys = oneBased(y);
    }
    int16_t fit() {
        return showNonlinearFit(chart.get(), xAxis(), yAxis(), 1, xs.data(), ys.data(), nullptr,
                                static_cast<int32_t>(xs.size()) - 1, 0);
    }
    std::vector<double> xs, ys;
};

const char* kPeak = "a+b*EXP(-((x-c)/d)^2)";

TEST(NonlinearChartFit, FitsStoresDrawsAndWritesItsTextAndColumns) {
    const std::vector<double> x = peakX();
    NonlinearChart nc(x, peakY(x), kPeak, {0.5, 4, 3.5, 1});
    nc.withTable();
    RangeAnswer answer{1};
    answerRangeWith(&answer);
    ASSERT_NE(nc.fit(), 0);
    const CurveFit& f = *nc.curve().fit;
    EXPECT_EQ(f.workWord, 1);
    const double want[5] = {0, 1, 5, 4, 1.5};
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(f.work1[j], want[j], 1e-9) << j;
    EXPECT_LT(f.work1[11], 1e-15);
    // The start values stay the user's.
    EXPECT_EQ(f.coefficients[1], 0.5);
    EXPECT_TRUE(nc.curve().options & curvebit::nonlinearFit);
    EXPECT_TRUE(shownMessages().empty());
    const std::string text = nc.text();
    EXPECT_NE(text.find("Fitted model (N = 41)"), std::string::npos) << text;
    EXPECT_NE(text.find("a+b*EXP(-((x-c)//d)^2)"), std::string::npos) << text;
    EXPECT_NE(text.find("Least squares"), std::string::npos) << text;
    EXPECT_NE(text.find("Iterations: "), std::string::npos) << text;
    EXPECT_NE(text.find("Goodness of Fit:"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("b = ")), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("  ") + static_cast<char>(0xF1)), std::string::npos) << text;
    EXPECT_NE(text.find("df = 37"), std::string::npos) << text;
    // The fitted curve's two columns, then the model, values, uncertainties.
    EXPECT_EQ(nc.chart->resultColumn, 6);
    EXPECT_EQ(nc.cell(0, 4), "Values:");
    EXPECT_EQ(nc.cell(0, 5), "Uncertainties:");
    EXPECT_EQ(nc.cell(2, 3), "b");
    EXPECT_NEAR(nc.number(2, 4), 5, 1e-9);
    EXPECT_EQ(nc.cell(0, 3), "+1+5*exp(-((x-4)//(+1.5))^2)");
}

// The reference of gaussian_errors.txt: a Gaussian peak with noise, fitted by
// scipy's curve_fit with unit weights and with the points' sigma.
struct GaussianReference {
    std::vector<double> unitFit, unitErrors, sigmaFit, sigmaErrors;
    double unitChiSquare = 0, residualError = 0, rSquare = 0, sigmaChiSquare = 0, p = 0;
    std::vector<double> x, y, sigma;
};

GaussianReference readGaussianReference() {
    GaussianReference r;
    std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/gaussian_errors.txt");
    EXPECT_TRUE(in);
    const auto numbers = [](std::istringstream& line) {
        std::vector<double> v;
        for (double d; line >> d;) v.push_back(d);
        return v;
    };
    for (std::string text; std::getline(in, text);) {
        std::istringstream line(text);
        std::string which, what;
        line >> which >> what;
        if (which == "data") {
            for (std::string row; std::getline(in, row);) {
                std::istringstream values(row);
                double a = 0, b = 0, c = 0;
                if (values >> a >> b >> c) r.x.push_back(a), r.y.push_back(b), r.sigma.push_back(c);
            }
            break;
        }
        std::vector<double> v = numbers(line);
        if (which == "unit" && what == "fit") r.unitFit = v;
        if (which == "unit" && what == "err") r.unitErrors = v;
        if (which == "unit" && what == "chi2" && v.size() == 3)
            r.unitChiSquare = v[0], r.residualError = v[1], r.rSquare = v[2];
        if (which == "sigma" && what == "fit") r.sigmaFit = v;
        if (which == "sigma" && what == "err") r.sigmaErrors = v;
        if (which == "sigma" && what == "chi2" && v.size() == 2) r.sigmaChiSquare = v[0], r.p = v[1];
    }
    return r;
}

// The built-in Gaussian peak with estimated start values, as the fit panel
// and the nonlinear fit dialog leave a curve, fitted by the chart's pass.
struct GaussianChart : FitChart {
    explicit GaussianChart(const GaussianReference& ref) : FitChart({ref.x, ref.y}) {
        ChartCurve& c = curve();
        c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        std::memset(c.fit, 0, sizeof(CurveFit));
        c.hasFit = 1;
        setString(&c.curveText, "a+b*exp(-(((x-c)/d)^2))");
        c.options |= curvebit::nonlinearFit;
        c.options6 = nf::leastSquaresMerit | nf::builtinModel | nf::estimateStart | kShowText;
        c.shapeValues[6] = ref.x.front();
        c.shapeValues[7] = ref.x.back();
        CurveFit& f = *c.fit;
        f.model = 10000;
        f.tolerance = 1e-12;
        f.converged = 1;
        f.termCount = 4;
        for (int j = 1; j <= 10; ++j) f.coefficients[j] = 1.0, f.errors[j] = 0.01;
        xs = oneBased(ref.x);
        ys = oneBased(ref.y);
        sigma = oneBased(ref.sigma);
    }
    int16_t fit(bool givenSigma) {
        return showNonlinearFit(chart.get(), xAxis(), yAxis(), 1, xs.data(), ys.data(),
                                givenSigma ? sigma.data() : nullptr, static_cast<int32_t>(xs.size()) - 1, 0);
    }
    std::vector<double> xs, ys, sigma;
};

// Unit weights: the parameters and curve_fit's errors, which are scaled by
// the residual variance, R² and the residual standard error, no chi-square
// probability. Given sigma: curve_fit's errors with absolute_sigma=True and
// the upper tail of chi-square (chi2.sf).
TEST(NonlinearChartFit, AGaussianPeaksErrorsAndGoodnessOfFitAreScipys) {
    const GaussianReference ref = readGaussianReference();
    ASSERT_EQ(ref.x.size(), 101u);
    ASSERT_EQ(ref.unitErrors.size(), 4u);
    ASSERT_EQ(ref.sigmaErrors.size(), 4u);
    const auto relative = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
    for (bool given : {false, true}) {
        GaussianChart gc(ref);
        ASSERT_NE(gc.fit(given), 0) << given;
        const CurveFit& f = *gc.curve().fit;
        const std::vector<double>& fit = given ? ref.sigmaFit : ref.unitFit;
        const std::vector<double>& errors = given ? ref.sigmaErrors : ref.unitErrors;
        for (int j = 1; j <= 4; ++j) {
            EXPECT_LE(relative(f.work1[j], fit[j - 1]), 1e-6) << given << " parameter " << j << " " << f.work1[j];
            EXPECT_LE(relative(f.work2[j], errors[j - 1]), 1e-6) << given << " error " << j << " " << f.work2[j];
        }
        const double chiSquare = given ? ref.sigmaChiSquare : ref.unitChiSquare;
        EXPECT_LE(relative(f.work1[11], chiSquare), 1e-6) << given;
        const std::string text = gc.text();
        EXPECT_NE(text.find("df = 97, "), std::string::npos) << text;
        EXPECT_EQ(text.find("p = 0\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("p = 0.00000"), std::string::npos) << text;
        EXPECT_NE(text.find(getResString(given ? ids::analysis::errorsFromSigmaNote
                                               : ids::analysis::errorsFromResidualsNote)),
                  std::string::npos)
            << text;
        if (given) {
            EXPECT_LE(std::fabs(logChiSquareTail(97, f.work1[11]) - std::log(ref.p)), 1e-6);
            EXPECT_NE(text.find("\np = 0.00454\n"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(getResString(ids::analysis::residualErrorLabel) + std::string(" = 0.1964")),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(" = 0.98615, "), std::string::npos) << text;
            EXPECT_EQ(text.find(getResString(ids::analysis::errorsFromSigmaNote)), std::string::npos) << text;
        }
    }
}

// With a valid result the curve is drawn from the stored values, also
// after its data changed; nothing is fitted.
TEST(NonlinearChartFit, AValidResultIsDrawnWithoutFitting) {
    const std::vector<double> x = peakX();
    NonlinearChart nc(x, peakY(x), kPeak, {0.5, 4, 3.5, 1});
    CurveFit& f = *nc.curve().fit;
    f.workWord = 1;
    const double stored[5] = {0, 2, 3, 5, 1};
    for (int j = 1; j <= 4; ++j) f.work1[j] = stored[j];
    for (double& v : nc.ys) v = -v;
    ASSERT_NE(nc.fit(), 0);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(f.work1[j], stored[j]);
    EXPECT_EQ(nc.text().find("Iterations"), std::string::npos);
    EXPECT_FALSE(nc.text().empty());
}

// The next computation of a fitted curve (a redo brings back the chart with
// its stored result) draws from the result and writes the very text of the
// run, its iteration count included.
TEST(NonlinearChartFit, AStoredResultWritesTheTextOfItsRun) {
    const std::vector<double> x = peakX();
    NonlinearChart nc(x, peakY(x), kPeak, {0.5, 4, 3.5, 1});
    ASSERT_NE(nc.fit(), 0);
    const std::string first = nc.text();
    ASSERT_NE(first.find("Iterations: "), std::string::npos) << first;
    freeMem(nc.chart->statisticsText);
    nc.chart->statisticsText = nullptr;
    ASSERT_NE(nc.fit(), 0);
    EXPECT_EQ(nc.curve().fit->workWord, 1) << "drawn from the stored result";
    EXPECT_EQ(nc.text(), first);
}

// A model that divides by x on data with x = 0: Levenberg-Marquardt hands
// the fit to the simplex, which fails with the division and the x; the fit
// is switched off and nothing is stored.
TEST(NonlinearChartFit, ADivisionByXReportsTheDivisionAndTheXAndSwitchesTheFitOff) {
    NonlinearChart nc({2, 1, 0, 3, 4}, {2, 3, 5, 1, 1}, "a+b/x", {0, 1});
    EXPECT_EQ(nc.fit(), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::fitEvaluationFailed);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"a+b/x|Division by 0", "0", "a = 0, b = 1, "}));
    EXPECT_FALSE(nc.curve().options & curvebit::nonlinearFit);
    EXPECT_TRUE(nc.curve().options6 & nf::useSimplex);
    EXPECT_EQ(nc.curve().fit->workWord, 0);
    EXPECT_TRUE(nc.text().empty());
}

TEST(NonlinearChartFit, TheReportBreaksTheParametersAfterEveryFourth) {
    const double params[7] = {0, 1, -2.5, 3e-9, 4, 5.25, 6};
    EXPECT_EQ(fitParameterText(6, params), "a = 1, b = -2.5, c = 3e-09, d = 4, |e = 5.25, f = 6, ");
    clearShownMessages();
    reportFitFailure("a*EXP(b*x)", 2, params, 812.5, 1, 0, 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::fitOverflow);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"a*EXP(b*x)", "812.5", "a = 1, b = -2.5, "}));
    clearShownMessages();
    reportFitFailure("m", 1, params, 0, 0, 0, 0);
    EXPECT_TRUE(shownMessages().empty());
}

TEST(NonlinearChartFit, FewerThanThreePointsAreRefused) {
    NonlinearChart nc({1, 2}, {1, 2}, "a+b*x", {0, 1});
    EXPECT_EQ(nc.fit(), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewPoints);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "3"}));
}

// A simplex result shows no uncertainties and writes no uncertainty column.
TEST(NonlinearChartFit, ASimplexResultHasNoUncertainties) {
    const std::vector<double> x = peakX();
    NonlinearChart nc(x, peakY(x), kPeak, {0.9, 4.8, 3.9, 1.4});
    nc.curve().options6 |= nf::useSimplex;
    nc.curve().fit->tolerance = 1e-10;
    nc.withTable();
    RangeAnswer answer{1};
    answerRangeWith(&answer);
    ASSERT_NE(nc.fit(), 0);
    const std::string text = nc.text();
    EXPECT_EQ(text.find(static_cast<char>(0xF1)), std::string::npos) << text;
    EXPECT_EQ(nc.chart->resultColumn, 5);
    EXPECT_EQ(nc.cell(0, 4), "Values:");
    EXPECT_EQ(nc.cell(0, 5), "");
    EXPECT_EQ(nc.curve().fit->work2[1], 0);
}

// As many points in range as parameters: the parameters, no statistics.
TEST(NonlinearChartFit, AsManyPointsAsParametersWriteNoStatistics) {
    NonlinearChart nc({1, 2, 3}, {2, 5, 10}, "a+b*x+c*x^2", {1, 1, 1});
    ASSERT_NE(nc.fit(), 0);
    const std::string text = nc.text();
    EXPECT_NE(text.find("c = "), std::string::npos) << text;
    EXPECT_EQ(text.find("df = "), std::string::npos) << text;
    EXPECT_EQ(text.find("Eta"), std::string::npos) << text;
}

// A model value that cannot be given at one x leaves that point out of
// the residual sums, not out of N.
TEST(NonlinearChartFit, AMissingModelValueCountsInNButNotInTheSums) {
    NonlinearChart nc({0, 1, 2, 4, 5}, {9, 2, 1, 0.5, 0.4}, "a/x", {2});
    CurveFit& f = *nc.curve().fit;
    f.workWord = 1;
    f.work1[1] = 2;
    ASSERT_EQ(writeNonlinearFitText(nc.chart.get(), nc.xs.data(), nc.ys.data(), 5, 1, 0), 1);
    const std::string text = nc.text();
    EXPECT_NE(text.find("(N = 5)"), std::string::npos) << text;
    EXPECT_NE(text.find("df = 4"), std::string::npos) << text;
    // Residuals 0, 0, 0, 0 at x = 1, 2, 4, 5: the point at 0 would add 81.
    EXPECT_NE(text.find("Variance  = 0"), std::string::npos) << text;
}

TEST(NonlinearChartFit, FailedAllocationsFailTheFitCleanly) {
    const std::vector<double> x = peakX();
    int failures = 0;
    for (int32_t k = 1; k < 200; ++k) {
        NonlinearChart nc(x, peakY(x), kPeak, {0.5, 4, 3.5, 1});
        clearShownMessages();
        failAllocation(k);
        const int16_t drawn = nc.fit();
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_NE(drawn, 0);
            break;
        }
        ++failures;
        if (drawn) continue;
        // A failed minimiser stores nothing and shows no box of its own.
        EXPECT_EQ(nc.curve().fit->workWord == 0 || (nc.chart->stateFlags & chartstate::resultWriteFailed), true) << k;
    }
    EXPECT_GT(failures, 3);
}

} // namespace
} // namespace nonlinearfit_chart_test
