// The regression of a curve: its fits against R's lm and the NIST
// polynomial sets, the curve and table it draws, and its result text.
#include "analysis/chart/curveregression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/chartanalyses.h"
#include "analysis/chart/curveanalysis.h"
#include "analysis/chart/curvebits.h"
#include "analysis/chart/regressiontext.h"
#include "analysis/specialfunctions.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/numerickernels.h"
#include "chart/model/chart.h"
#include "chart/render/curverendering.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "tests/analysis/chart/curvefitfixture.h"
#include "tests/analysis/fixtures.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;
using namespace fitfixture;

namespace curveregression_test {
namespace {

namespace fo = fitoption;

// The bit of options6 that asks for a weighted fit when the regression runs through a chart.
// Direct calls of fitRegression choose the weighting by passing deviations or a null pointer.
constexpr uint32_t kWeightedFit = 0x10;

// One case of the R reference: lm of a polynomial, unweighted or weighted
// by 1/sd^2.
struct LmCase {
    int degree = 0;
    bool weighted = false;
    // uncertainties: R's divided by its residual standard error (those of
    // the given deviations); lmUncertainties: R's own.
    std::vector<double> coefficients, uncertainties, lmUncertainties;
    double r = 0, chiSquare = 0, p = 0, sigma = 0;
    std::vector<std::pair<double, double>> predicted;
};

// All cases share one data set. The vectors start at index 0 as read, so the tests pass them
// through oneBased before handing them to the fitting functions.
struct LmReference {
    std::vector<LmCase> cases;
    std::vector<double> x, y, sd;
};

// Takes what is left of a line whose keyword has already been read, and stops at the end or at the
// first word that is not a number.
std::vector<double> numbersAfter(std::istringstream& line) {
    std::vector<double> v;
    for (double d; line >> d;) v.push_back(d);
    return v;
}

const LmReference& lmReference() {
    // The file is parsed once, on first use, and the object lives until the program ends, so
    // callers may keep references into it.
    static const LmReference ref = [] {
        LmReference r;
        std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/regression_lm.txt");
        EXPECT_TRUE(in);
        for (std::string text; std::getline(in, text);) {
            std::istringstream line(text);
            std::string word;
            line >> word;
            // A "case" line opens a new entry, and the keywords below fill the latest one through
            // back(). In the file a case line must therefore come before the lines that belong to
            // it.
            if (word == "case") {
                LmCase c;
                int weighted = 0, n = 0;
                line >> c.degree >> weighted >> n;
                c.weighted = weighted != 0;
                r.cases.push_back(c);
            } else if (word == "coef") {
                r.cases.back().coefficients = numbersAfter(line);
            } else if (word == "se") {
                r.cases.back().uncertainties = numbersAfter(line);
            } else if (word == "lmse") {
                r.cases.back().lmUncertainties = numbersAfter(line);
            } else if (word == "sigma") {
                line >> r.cases.back().sigma;
            } else if (word == "r") {
                line >> r.cases.back().r;
            } else if (word == "chi2") {
                line >> r.cases.back().chiSquare >> r.cases.back().p;
            } else if (word == "predict" || word == "data") {
                int m = 0;
                line >> m;
                // The m lines after the keyword are taken from the same stream, so the outer loop
                // goes on behind them. A "predict" line needs only two numbers; the third variable
                // then goes unused.
                for (int i = 0; i < m && std::getline(in, text); ++i) {
                    std::istringstream values(text);
                    double a = 0, b = 0, c = 0;
                    values >> a >> b >> c;
                    if (word == "predict") {
                        r.cases.back().predicted.emplace_back(a, b);
                    } else {
                        r.x.push_back(a);
                        r.y.push_back(b);
                        r.sd.push_back(c);
                    }
                }
            }
        }
        return r;
    }();
    return ref;
}

// The tolerance scales with the expected value: 200 at 1e-10 allows a difference of 2e-8. An
// expected value of 0 allows none, so such values need EXPECT_NEAR instead.
void expectRelative(double got, double want, double tolerance, const std::string& what) {
    EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want)) << what << ": " << got << " against " << want;
}

// The coefficients of a formula cell "c0+c1*x^1-c2*x^2...".
std::vector<double> formulaCoefficients(const std::string& formula) {
    // strtod takes the sign and any exponent along with the number, so the inner loop only has to
    // skip from "*" to the next sign. "1-2*x^1+0.5*x^2" gives 1, then -2 after which "*x^1" is
    // skipped, then 0.5. An empty cell gives an empty vector. The text must consist of such terms
    // only.
    std::vector<double> out;
    const char* p = formula.c_str();
    while (*p) {
        char* end = nullptr;
        out.push_back(std::strtod(p, &end));
        p = end;
        if (*p == '*') {
            while (*p && *p != '+' && *p != '-') ++p;
        }
    }
    return out;
}

// The data of the R reference on a chart: X, Y and the deviation column,
// the fit range over the data.
struct LmChart : FitChart {
    LmChart() : FitChart({lmReference().x, lmReference().y, lmReference().sd}, {2, 1, 4}, {"x", "Value", "sd"}) {
        curve().devColumn = 3;
        // The range reaches beyond the data at both ends, so measureRegression counts every point;
        // a test with other x values sets its own range.
        curve().shapeValues[6] = 0.5;
        curve().shapeValues[7] = 9.5;
        // A regression that gives up clears this bit together with curveMode. The allocation test
        // relies on the bit being set at the start to recognise that.
        curve().options |= curvebit::polynomialFit;
    }
};

TEST(CurveRegression, SvdFitsEqualRsLinearModels) {
    const LmReference& ref = lmReference();
    ASSERT_EQ(ref.cases.size(), 10u);
    const std::vector<double> x = oneBased(ref.x), y = oneBased(ref.y), sd = oneBased(ref.sd);
    const auto n = static_cast<int32_t>(ref.x.size());
    for (const LmCase& k : ref.cases) {
        const std::string name = "degree " + std::to_string(k.degree) + (k.weighted ? " weighted" : "");
        // Each case gets a new fit object, which owns the arrays that fitRegression fills;
        // result() hands them on to the measuring and text functions.
        RegressionFit fit;
        ASSERT_EQ(fitRegression(fo::svdPolynomialFit, static_cast<int16_t>(k.degree), x.data(), y.data(),
                                k.weighted ? sd.data() : nullptr, nullptr, n, &fit),
                  1)
            << name;
        for (int i = 0; i <= k.degree; ++i) {
            expectRelative(fit.coefficients[i], k.coefficients[static_cast<size_t>(i)], 1e-10,
                           name + " coefficient " + std::to_string(i));
            // Unit weights: lm's errors, scaled by the residual variance;
            // given deviations: the errors they give.
            expectRelative(fit.uncertainties[i],
                           (k.weighted ? k.uncertainties : k.lmUncertainties)[static_cast<size_t>(i)], 1e-10,
                           name + " uncertainty " + std::to_string(i));
        }
        // The coefficients occupy indices 0 to degree, and chi-square follows in the next slot of
        // the uncertainties: index 4 for a cubic.
        const double chiSquare = fit.uncertainties[k.degree + 1];
        expectRelative(chiSquare, k.chiSquare, 1e-10, name + " chi-square");
        // Each of the degree + 1 coefficients uses up one point, so a cubic leaves n - 4 degrees
        // of freedom.
        const int df = n - k.degree - 1;
        // A chi-square variable with df degrees of freedom is a gamma variable of shape df/2 taken
        // at half its value, hence the two halved arguments. The reference has the upper tail, so
        // the result is subtracted from 1.
        EXPECT_NEAR(1.0 - getChiProb(df / 2.0, chiSquare / 2.0), k.p, 1e-10) << name;
        for (const auto& [xv, want] : k.predicted)
            expectRelative(evalPowerSeries(k.degree, xv, fit.coefficients.get()), want, 1e-10, name + " at x");
        LmChart lm;
        // This call takes x and y but no deviations, so r is compared with R's only for the
        // unweighted cases; the number of points and the degrees of freedom are checked for all.
        const RegressionQuality q = measureRegression(lm.curve(), fit.result(), x.data(), y.data(), n);
        EXPECT_EQ(q.m, n);
        EXPECT_EQ(q.df, df);
        if (!k.weighted) expectRelative(q.r, k.r, 1e-10, name + " r");
    }
}

// The straight line of the orthogonal method and its polynomials give lm's
// standard errors (scaled by the residual variance: they have no given
// deviations), and the text shows them with R², the residual standard error
// and where the errors come from; a range from 0 reads "0".
TEST(CurveRegression, TheStraightLineAndOrthogonalFitsGiveLmsStandardErrors) {
    const LmReference& ref = lmReference();
    const std::vector<double> x = oneBased(ref.x), y = oneBased(ref.y);
    const auto n = static_cast<int32_t>(ref.x.size());
    for (const LmCase& k : ref.cases) {
        // Weighted cases have given deviations, whereas this test is about errors that the fit
        // derives from its own residuals.
        if (k.weighted) continue;
        RegressionFit fit;
        // Degree 1 goes to the straight line method and the higher degrees to orthogonal
        // polynomials, so one loop over the cases covers both.
        const uint32_t method = k.degree == 1 ? fo::straightLineFit : fo::orthogonalPolynomialFit;
        ASSERT_EQ(fitRegression(method, static_cast<int16_t>(k.degree), x.data(), y.data(), nullptr, nullptr, n, &fit),
                  1);
        ASSERT_NE(fit.uncertainties.get(), nullptr) << k.degree;
        // No deviations were passed, so the result must say that its errors come from the
        // residuals; the note in the text is checked further down.
        EXPECT_FALSE(fit.givenSigma);
        for (int i = 0; i <= k.degree; ++i)
            expectRelative(fit.uncertainties[i], k.lmUncertainties[static_cast<size_t>(i)], 1e-9,
                           "degree " + std::to_string(k.degree) + " error " + std::to_string(i));
    }
    LmChart lm;
    lm.curve().curveMode = 1;
    lm.curve().options6 = fo::straightLineFit | fo::showRegressionText;
    // Overrides the lower end 0.5 of the chart. A lower end of exactly 0 is the value whose
    // printed form is tested below.
    lm.curve().shapeValues[6] = 0;
    lm.chart->valueBoxes[0].decimals = 4;
    ASSERT_NE(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, n, 0), 0);
    const std::string text = lm.text();
    // The sign is the single byte 0xF1, not a UTF-8 sequence, so the search strings are put
    // together from chars. The cast keeps the comparison right where char is signed.
    const std::string plusMinus = std::string("  ") + static_cast<char>(0xF1);
    EXPECT_NE(text.find("a = -0.1014" + plusMinus + "1.0157\nb = 0.6894" + plusMinus + "0.1824\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(getResString(ids::analysis::errorsFromResidualsNote)), std::string::npos) << text;
    EXPECT_NE(text.find(getResString(ids::analysis::residualErrorLabel) + std::string(" = 1.9609")), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n0 <= x <= 9.5"), std::string::npos) << text;
    // With four decimals and no exponent form asked for, no number in the text may carry an
    // exponent, not even the 0 of the range.
    EXPECT_EQ(text.find("E+00"), std::string::npos) << text;
}

// Orthogonal polynomials give the curve of the SVD fit, and through their
// power series the same coefficients.
TEST(CurveRegression, OrthogonalPolynomialsGiveTheSvdCurve) {
    const LmReference& ref = lmReference();
    const std::vector<double> x = oneBased(ref.x), y = oneBased(ref.y);
    const auto n = static_cast<int32_t>(ref.x.size());
    for (const LmCase& k : ref.cases) {
        if (k.weighted) continue;
        const auto d = static_cast<int16_t>(k.degree);
        RegressionFit svd, orthogonal;
        ASSERT_EQ(fitRegression(fo::svdPolynomialFit, d, x.data(), y.data(), nullptr, nullptr, n, &svd), 1);
        ASSERT_EQ(fitRegression(fo::orthogonalPolynomialFit, d, x.data(), y.data(), nullptr, nullptr, n, &orthogonal),
                  1);
        // Steps of 0.25 are exact in binary, so the loop ends on 9.5 itself and covers 37 places.
        // Agreement between the data points matters too, since the drawn curve passes there.
        for (double xv = 0.5; xv <= 9.5; xv += 0.25) {
            const double want = evalPowerSeries(d, xv, svd.coefficients.get());
            const double got =
                evalOrthogonalSeries(d, xv, orthogonal.alpha.get(), orthogonal.beta.get(), orthogonal.orthogonal.get());
            // Relative for large values but absolute below 1: a curve value of 0.01 may differ by
            // 1e-10 and not by 1e-12, so a curve crossing zero does not fail through rounding
            // alone.
            EXPECT_LE(std::fabs(got - want), 1e-10 * std::max(1.0, std::fabs(want))) << k.degree << " at " << xv;
        }
        for (int i = 0; i <= d; ++i)
            expectRelative(orthogonal.coefficients[i], k.coefficients[static_cast<size_t>(i)], 1e-10,
                           "power coefficient " + std::to_string(i) + " of degree " + std::to_string(d));
        LmChart lm;
        // The curve carries the method in options6. It is set to the method that produced the
        // result, so that the measurement is told which kind of fit it gets.
        lm.curve().options6 = fo::orthogonalPolynomialFit;
        const RegressionQuality q = measureRegression(lm.curve(), orthogonal.result(), x.data(), y.data(), n);
        expectRelative(q.r, k.r, 1e-10, "orthogonal r of degree " + std::to_string(d));
    }
}

// Through a chart: the drawn fit's table at R's x values, the formula
// cell's coefficients, and the text as a golden.
TEST(CurveRegression, AChartsCubicFitTablesRsPredictionsAndWritesItsText) {
    const LmReference& ref = lmReference();
    for (bool weighted : {false, true}) {
        // The indices depend on the order of the cases in the reference file; the assertion on the
        // degree stops the test if that order changes.
        const LmCase& k = ref.cases[weighted ? 7 : 2];
        ASSERT_EQ(k.degree, 3);
        LmChart lm;
        lm.withTable();
        // Answers the question for the table range in place of a user: x from 0.5 to 9.5 in steps
        // of 0.125, which makes 73 rows. The object must outlive the call, as its call count is
        // read afterwards.
        RangeAnswer answer{0, 0.5, 9.5, 0.125};
        answerRangeWith(&answer);
        lm.curve().curveMode = 3;
        lm.curve().options6 = fo::svdPolynomialFit | fo::showRegressionText | (weighted ? kWeightedFit : 0);
        lm.chart->valueBoxes[0].decimals = 4;
        // The weighted text in exponent form, its exponents as superscripts.
        lm.chart->valueBoxes[0].exponentForm = weighted ? 1 : 0;
        lm.chart->valueBoxes[0].exponent = weighted ? 1 : 0;
        const std::vector<double> x = oneBased(ref.x), y = oneBased(ref.y), sd = oneBased(ref.sd);
        ASSERT_NE(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(),
                              weighted ? sd.data() : nullptr, nullptr, static_cast<int32_t>(ref.x.size()), 0),
                  0);
        EXPECT_EQ(answer.calls, 1);
        // Columns 1, 2: x and the fitted values; 3 to 5: the parameters.
        EXPECT_EQ(lm.chart->resultColumn, 6);
        for (const auto& [xv, want] : k.predicted) {
            // Turns an x value into its one-based table row: 2.0 gives 1.5 / 0.125 = 12, and so
            // row 13. The rounding to an integer takes care of predicted x values read from text.
            const auto row = static_cast<int32_t>(std::lround((xv - 0.5) / 0.125)) + 1;
            EXPECT_DOUBLE_EQ(lm.number(row, 1), xv);
            EXPECT_NEAR(lm.number(row, 2), want, 1e-10 * std::fabs(want)) << xv;
        }
        const std::vector<double> formula = formulaCoefficients(lm.cell(0, 3));
        ASSERT_EQ(formula.size(), 4u) << lm.cell(0, 3);
        // The constant with 12 digits, the others with 14.
        for (size_t i = 0; i < 4; ++i)
            expectRelative(formula[i], k.coefficients[i], i == 0 ? 1e-11 : 1e-13, "formula cell");
        // Row 0 has the formula and the headings; the four rows below belong to the four
        // coefficients of a cubic. Columns 3 to 5 are joined with tabs so that the golden file
        // holds them next to the text.
        std::string table;
        for (int32_t row = 0; row <= 4; ++row)
            table += lm.cell(row, 3) + "\t" + lm.cell(row, 4) + "\t" + lm.cell(row, 5) + "\n";
        expectGolden(lm.text() + "--- table\n" + table,
                     weighted ? "regression_text_weighted.txt" : "regression_text_cubic.txt");
        EXPECT_EQ(lm.curve().legendSymbolWord & 0x1, 0x1u);
    }
}

// The NIST polynomial sets through a chart reach the digits the kernels
// reach alone (11 and more), by both methods.
TEST(CurveRegression, NistPolynomialSetsThroughAChartKeepElevenDigits) {
    // The certified coefficients run from the constant upwards, in the same order as the terms of
    // the formula cell.
    struct Set {
        const char* name;
        int16_t degree;
        std::vector<double> certified;
    };
    const Set sets[] = {
        {"Pontius", 2, {0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14}},
        {"Wampler1", 5, {1, 1, 1, 1, 1, 1}},
    };
    for (const Set& set : sets) {
        std::ifstream in(std::string(QAVO_TESTDATA) + "/nist-strd/" + set.name + ".dat");
        ASSERT_TRUE(in) << set.name;
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        int first = 0, last = 0;
        for (const std::string& l : lines)
            if (l.find("Data") != std::string::npos && l.find("(lines") != std::string::npos)
                std::sscanf(l.substr(l.find("(lines")).c_str(), "(lines %d to %d)", &first, &last);
        std::vector<double> xs, ys;
        ASSERT_GT(first, 0) << set.name;
        // The line numbers of the header count from 1, hence the i - 1. The second condition keeps
        // a header that promises too many lines from reading past the end.
        for (int i = first; i <= last && i <= static_cast<int>(lines.size()); ++i) {
            std::istringstream ls(lines[static_cast<size_t>(i - 1)]);
            double yv = 0, xv = 0;
            // NIST lists y before x, so the two must be read in this order.
            if (ls >> yv >> xv) {
                xs.push_back(xv);
                ys.push_back(yv);
            }
        }
        for (uint32_t method : {fo::svdPolynomialFit, fo::orthogonalPolynomialFit}) {
            FitChart fc({xs, ys});
            fc.withTable();
            const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
            // The axis limit and the end of the fit range are set together to the extreme x
            // values, so no point falls outside the fit.
            fc.xAxis()->minimum = fc.curve().shapeValues[6] = *low;
            fc.xAxis()->maximum = fc.curve().shapeValues[7] = *high;
            fc.curve().curveMode = set.degree;
            fc.curve().options6 = method | fo::showRegressionText;
            const std::vector<double> x = oneBased(xs), y = oneBased(ys);
            ASSERT_NE(showPolyfit(fc.chart.get(), fc.xAxis(), fc.yAxis(), 1, x.data(), y.data(), nullptr, nullptr,
                                  static_cast<int32_t>(xs.size()), 0),
                      0)
                << set.name;
            // No range answer is given here, and the formula stands in column 1. Where a table of
            // fitted values is written first, it moves to column 3.
            const std::vector<double> got = formulaCoefficients(fc.cell(0, 1));
            ASSERT_EQ(got.size(), set.certified.size()) << fc.cell(0, 1);
            for (size_t i = 0; i < got.size(); ++i) {
                // The number of agreeing digits is the negative logarithm of the relative error:
                // 1e-12 gives 12. An exact match gives infinity, which passes as well.
                const double lre = -std::log10(std::fabs(got[i] - set.certified[i]) / std::fabs(set.certified[i]));
                EXPECT_GE(lre, 11) << set.name << " B" << i << " = " << got[i] << " by " << method;
            }
        }
    }
}

// Fits over dates through a chart, by both methods (the sets of
// date_polyfits.txt without weights: day numbers near 45 000, Julian days
// near 2.46e6): the fitted values the table gets at the data rows are the
// exact ones, the points themselves for a fit of degree d through d + 1
// points; the formula cell has the exact coefficients, and the text's r is
// that of the exact residuals.
TEST(CurveRegression, FitsOverDatesGoThroughTheirPointsByBothMethods) {
    const std::vector<PointSet> sets = readPointSets("date_polyfits.txt", 3, 7);
    ASSERT_FALSE(sets.empty());
    for (const PointSet& s : sets) {
        // This test passes no deviations to the fit, so only sets computed without weights can
        // serve as its reference.
        if (s.reference("weighted")[0] != 0) continue;
        const auto d = static_cast<int16_t>(s.reference("degree")[0]);
        const int32_t n = s.n();
        // The columns are one-based with padding at index 0. It is dropped here because the chart
        // takes plain vectors, and oneBased adds it again for the fit.
        const std::vector<double> xs(s.columns[0].begin() + 1, s.columns[0].end());
        const std::vector<double> ys(s.columns[1].begin() + 1, s.columns[1].end());
        const std::vector<double>& fitted = s.reference("fitted");
        const std::vector<double>& coef = s.reference("coef");
        // The sums are kept in long double because syy later divides chi-square to give the
        // expected r, which is compared to ten digits.
        long double mean = 0, syy = 0;
        double yScale = 0;
        for (double v : ys) mean += v / n;
        for (double v : ys) {
            syy += (v - mean) * (v - mean);
            yScale = std::fmax(yScale, std::fabs(v));
        }
        for (uint32_t method : {fo::svdPolynomialFit, fo::orthogonalPolynomialFit}) {
            const std::string name = s.name + (method == fo::svdPolynomialFit ? " by svd" : " orthogonal");
            FitChart fc({xs, ys});
            fc.withTable();
            // This answer asks for the fitted values at the data rows instead of an even range. No
            // x column is written then, and row r of the table belongs to point r.
            RangeAnswer rows{1};
            answerRangeWith(&rows);
            const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
            fc.xAxis()->minimum = fc.curve().shapeValues[6] = *low;
            fc.xAxis()->maximum = fc.curve().shapeValues[7] = *high;
            const auto [bottom, top] = std::minmax_element(ys.begin(), ys.end());
            // The margin of 1 keeps the extreme points off the ends of the axis, and leaves it a
            // positive length even if all y values are equal.
            fc.yAxis()->minimum = *bottom - 1;
            fc.yAxis()->maximum = *top + 1;
            fc.curve().curveMode = d;
            fc.curve().options6 = method | fo::showRegressionText;
            const std::vector<double> x = oneBased(xs), y = oneBased(ys);
            ASSERT_NE(
                showPolyfit(fc.chart.get(), fc.xAxis(), fc.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, n, 0), 0)
                << name;
            // Column 1 the fitted values, 2 the residuals, 3 on the text.
            for (int32_t r = 1; r <= n; ++r) {
                // The allowance is relative to the largest |y| of the set, not to the single
                // value: with a maximum of 250 it is 2.5e-8 in every row, also where a fitted
                // value is close to 0.
                EXPECT_NEAR(fc.number(r, 1), fitted[static_cast<size_t>(r - 1)], 1e-10 * yScale)
                    << name << " row " << r;
                if (n == d + 1) EXPECT_NEAR(fc.number(r, 2), 0.0, 1e-10 * yScale) << name << " row " << r;
            }
            const std::vector<double> formula = formulaCoefficients(fc.cell(0, 3));
            ASSERT_EQ(formula.size(), coef.size()) << name << ": " << fc.cell(0, 3);
            for (size_t i = 0; i < coef.size(); ++i)
                expectRelative(formula[i], coef[i], 1e-11, name + " formula coefficient " + std::to_string(i));
            // A fit with as many coefficients as points has no residuals, so r would say nothing
            // about the fit; only sets with points to spare go on.
            if (n == d + 1) continue;
            RegressionFit fit;
            ASSERT_EQ(fitRegression(method, d, x.data(), y.data(), nullptr, nullptr, n, &fit), 1) << name;
            const RegressionQuality q = measureRegression(fc.curve(), fit.result(), x.data(), y.data(), n);
            // r² is the share of the variation that the fit explains. If chi-square were a tenth
            // of syy, r would be the square root of 0.9, about 0.949.
            const double r = std::sqrt(1.0 - static_cast<double>(s.reference("chisq")[0] / syy));
            // r can be negative, as it is for a falling line, while the root above is not; hence
            // the absolute value.
            expectRelative(std::fabs(q.r), r, 1e-10, name + " r");
        }
    }
}

// curveMode holds the degree and is left unset here, unlike in the other tests. The call must
// still return 1, because having nothing to fit is not an error, and the result column must not
// move.
TEST(CurveRegression, DegreeZeroDrawsAndWritesNothingAndSucceeds) {
    LmChart lm;
    lm.withTable();
    lm.curve().options6 = fo::svdPolynomialFit | fo::showRegressionText;
    const std::vector<double> x = oneBased({1, 2, 3}), y = oneBased({1, 4, 9});
    EXPECT_EQ(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, 3, 0), 1);
    EXPECT_TRUE(drawnPrimitives(lm.chart.get()).empty());
    EXPECT_EQ(lm.text(), "");
    EXPECT_EQ(lm.chart->resultColumn, 1);
}

TEST(CurveRegression, FewerThanTwoPointsAreRefused) {
    LmChart lm;
    lm.curve().curveMode = 1;
    lm.curve().options6 = fo::svdPolynomialFit;
    const std::vector<double> x = oneBased({1}), y = oneBased({1});
    // Unlike degree zero, this is a failure: the return value is 0 and exactly one message names
    // the problem.
    EXPECT_EQ(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, 1, 0), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewPoints);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "2"}));
}

// From (2, 1) to (6, 9) the slope is 8 / 4 = 2 and the constant 1 - 2 * 2 = -3, whichever method
// is used.
TEST(CurveRegression, TwoPointsGiveTheLineThroughBothAndNoChiSquare) {
    const std::vector<double> x = oneBased({2, 6}), y = oneBased({1, 9});
    for (uint32_t method : {fo::svdPolynomialFit, fo::lineFitWithUncertainties, fo::orthogonalPolynomialFit}) {
        RegressionFit fit;
        ASSERT_EQ(fitRegression(method, 1, x.data(), y.data(), nullptr, nullptr, 2, &fit), 1) << method;
        EXPECT_NEAR(fit.coefficients[0], -3, 1e-12) << method;
        EXPECT_NEAR(fit.coefficients[1], 2, 1e-12) << method;
        // A method may leave the uncertainties null. If they are there, index 2 is the chi-square
        // slot of a straight line, and two points on their own line leave it at zero.
        if (fit.uncertainties.get()) EXPECT_NEAR(fit.uncertainties[2], 0, 1e-20) << method;
    }
}

// The polynomial regression of ill-conditioned fits, high degrees over x far
// from 0 (tests/fixtures/analysis/polyfit_covariance.txt, exact references):
// the uncertainty of every coefficient keeps as many digits as the
// coefficients, less half a digit, and never fewer than 9.
TEST(CurveRegression, IllConditionedPolynomialsKeepTheDigitsOfTheirUncertainties) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/analysis/polyfit_covariance.txt");
    ASSERT_TRUE(in);
    int sets = 0;
    std::string name;
    int degree = 0;
    std::vector<double> x, y, coef, unc;
    // An ASSERT inside this lambda leaves only the lambda, not the test. A set that stops there is
    // not counted, so the final check on the number of sets fails as well.
    auto check = [&] {
        RegressionFit fit;
        const int n = static_cast<int>(x.size()) - 1;
        // Deviations of 1 given: the uncertainties are the unscaled ones of
        // the references, not scaled by the residual variance.
        const std::vector<double> ones(x.size(), 1.0);
        ASSERT_EQ(fitRegression(fo::svdPolynomialFit, static_cast<int16_t>(degree), x.data(), y.data(), ones.data(),
                                nullptr, n, &fit),
                  1)
            << name;
        // Digits of agreement, capped at 15, about what a double can hold. Equal values return the
        // cap directly and so avoid the logarithm of 0; a relative error of 1e-10 gives 10.
        auto digits = [](double got, double want) {
            const double e = std::fabs(got - want) / std::fabs(want);
            return e == 0 ? 15.0 : std::fmin(15.0, -std::log10(e));
        };
        // Both start at the cap and sink to the worst value of the set, so one poor coefficient
        // decides. If the coefficients keep 11 digits, the uncertainties need at least 10.5.
        double coefDigits = 15, uncDigits = 15;
        for (int i = 0; i <= degree; ++i) {
            coefDigits = std::fmin(coefDigits, digits(fit.coefficients[i], coef[static_cast<size_t>(i)]));
            uncDigits = std::fmin(uncDigits, digits(fit.uncertainties[i], unc[static_cast<size_t>(i)]));
        }
        EXPECT_GE(uncDigits, coefDigits - 0.5) << name;
        EXPECT_GE(uncDigits, 9) << name;
        ++sets;
    };
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string key;
        words >> key;
        std::vector<double> values{};
        if (key == "set") {
            words >> name >> degree;
            // Starts the arrays of a new set with the padding at index 0. Without this reset, the
            // points of the previous set would stay in front, since the lines below append.
            x = {0.0};
            y = {0.0};
            continue;
        }
        for (double v; words >> v;) values.push_back(v);
        // x and y are appended, so a long series may be spread over several lines; "coef" and
        // "unc" each replace the previous values and need a single line.
        if (key == "x") x.insert(x.end(), values.begin(), values.end());
        if (key == "y") y.insert(y.end(), values.begin(), values.end());
        if (key == "coef") coef = values;
        // This line triggers the check, so in each set it must come after the x, y and coef lines.
        if (key == "unc") {
            unc = values;
            check();
        }
    }
    EXPECT_EQ(sets, 5);
}

// The straight line with uncertainties alone: the uncertainties after the
// plus-minus sign, no goodness of fit, and an uncertainty column without
// its header.
TEST(CurveRegression, TheLineWithUncertaintiesShowsThemWithoutGoodnessOfFit) {
    LmChart lm;
    lm.withTable();
    lm.curve().curveMode = 1;
    lm.curve().options6 = fo::lineFitWithUncertainties | fo::showRegressionText;
    const std::vector<double> x = oneBased({1, 2, 3, 4, 5}), y = oneBased({9, 7.5, 6.5, 4.2, 3});
    lm.curve().shapeValues[6] = 1;
    lm.curve().shapeValues[7] = 5;
    ASSERT_NE(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, 5, 0), 0);
    const std::string text = lm.text();
    EXPECT_NE(text.find(std::string("  ") + static_cast<char>(0xF1)), std::string::npos) << text;
    EXPECT_EQ(text.find("Goodness of Fit:"), std::string::npos) << text;
    EXPECT_NE(lm.cell(0, 3), "Uncertainties:");
    EXPECT_NE(lm.cell(1, 3), "");
    EXPECT_NE(lm.cell(2, 3), "");
    // The fit used three columns: the formula with the names, the values and the uncertainties.
    // The next free one is therefore 4.
    EXPECT_EQ(lm.chart->resultColumn, 4);
    // The slope is negative, and so is r.
    EXPECT_NE(text.find(std::string(getResString(ids::analysis::correlationLabel)) + "  = -0.9"), std::string::npos)
        << text;
}

TEST(CurveRegression, TheFormulaCellWritesSignsOnce) {
    LmChart lm;
    lm.withTable();
    lm.curve().options6 = fo::orthogonalPolynomialFit | fo::showRegressionText;
    lm.curve().options6 = fo::svdPolynomialFit | fo::showRegressionText;
    const double coefficients[] = {1, -2, 0.5, 0.5};
    // A fit of degree 2 has three uncertainties and, in the fourth place, its chi-square, so the
    // array needs four elements even though all are 0.
    const double uncertainties[] = {0, 0, 0, 0};
    const std::vector<double> x = oneBased({1, 2, 3, 4}), y = oneBased({0, 0, 0, 0});
    // The result is put together by hand, without a fit, so the coefficients printed are known
    // exactly. The three null pointers stand where an orthogonal fit would have its own arrays.
    ASSERT_EQ(writeRegressionText(lm.chart.get(), x.data(), y.data(), 4, 1,
                                  RegressionResult{nullptr, nullptr, nullptr, uncertainties, coefficients, 2}),
              1);
    // A negative coefficient brings its own minus and a positive one gets a plus: 1, then -2 as
    // "-2*x^1", then 0.5 as "+0.5*x^2". Neither "+-2" nor a plus in front of the constant may
    // appear.
    EXPECT_EQ(lm.cell(0, 1), "1-2*x^1+0.5*x^2");
    EXPECT_EQ(lm.cell(0, 2), "Values:");
    EXPECT_EQ(lm.cell(0, 3), "Uncertainties:");
}

// Texts that are not wanted, and a range without points.
TEST(CurveRegression, WhenTheTextIsLeftOut) {
    const double coefficients[] = {1, 2, 2};
    // The third number is the chi-square slot of a straight line, not an uncertainty.
    const double uncertainties[] = {0.1, 0.2, 3};
    const RegressionResult fit{nullptr, nullptr, nullptr, uncertainties, coefficients, 1};
    const std::vector<double> x = oneBased({1, 2, 3, 4}), y = oneBased({3, 5.1, 6.9, 9});
    struct Case {
        const char* what;
        int32_t curve;
        uint32_t fitOptions;
        double from, to;
        bool text;
    };
    // The first two cases leave the text out, one because of the curve number and one because the
    // option is missing. In the third, x runs from 1 to 4 and the range from 6 to 8, and a text is
    // still written.
    for (const Case& k : {Case{"curve 33", 33, fo::svdPolynomialFit | fo::showRegressionText, 0, 5, false},
                          Case{"texts off", 1, fo::svdPolynomialFit, 0, 5, false},
                          Case{"no point in range", 1, fo::svdPolynomialFit | fo::showRegressionText, 6, 8, true}}) {
        LmChart lm;
        lm.withTable();
        lm.curve().options6 = k.fitOptions;
        lm.chart->valueBoxes[0].value1 &= ~0x200000;
        lm.curve().shapeValues[6] = k.from;
        lm.curve().shapeValues[7] = k.to;
        // Leaving out the text counts as success, so the return value is 1 in all three cases and
        // only the text and the table tell them apart.
        EXPECT_EQ(writeRegressionText(lm.chart.get(), x.data(), y.data(), 4, k.curve, fit), 1) << k.what;
        EXPECT_EQ(!lm.text().empty(), k.text) << k.what;
        EXPECT_EQ(lm.cell(0, 1).empty(), !k.text) << k.what;
        if (!k.text) continue;
        const RegressionQuality q = measureRegression(lm.curve(), fit, x.data(), y.data(), 4);
        // With no point in range nothing can be divided by the count: r has to be a plain 0, and
        // the text gives N = 0 without degrees of freedom.
        EXPECT_EQ(q.m, 0);
        EXPECT_EQ(q.r, 0);
        EXPECT_NE(lm.text().find("(N = 0)"), std::string::npos) << lm.text();
        EXPECT_EQ(lm.text().find("df ="), std::string::npos) << lm.text();
    }
}

// The straight line by least absolute deviations (the absolute merit with
// bit 0x8000): the robust line, its mean deviation, no uncertainties.
TEST(CurveRegression, TheAbsoluteMeritLineIsTheMedianLine) {
    LmChart lm;
    lm.withTable();
    lm.curve().curveMode = 1;
    lm.curve().options6 = fo::lineFitWithUncertainties | fo::absoluteMerit | fo::showRegressionText;
    lm.curve().shapeValues[6] = 0;
    lm.curve().shapeValues[7] = 10;
    // A line 1 + 2x with one far outlier, which least squares would follow.
    const std::vector<double> x = oneBased({1, 2, 3, 4, 5, 6, 7}), y = oneBased({3, 5, 7, 90, 11, 13, 15});
    ASSERT_NE(showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), nullptr, nullptr, 7, 0), 0);
    const std::vector<double> formula = formulaCoefficients(lm.cell(0, 1));
    ASSERT_EQ(formula.size(), 2u) << lm.cell(0, 1);
    EXPECT_NEAR(formula[0], 1, 1e-9);
    EXPECT_NEAR(formula[1], 2, 1e-9);
    EXPECT_EQ(lm.text().find(static_cast<char>(0xF1)), std::string::npos) << lm.text();
    EXPECT_NE(lm.text().find(getResString(ids::analysis::meritValueLabel)), std::string::npos) << lm.text();
    // One column fewer than for the line with uncertainties, since this method has none to write.
    EXPECT_EQ(lm.chart->resultColumn, 3);
}

// Allocation failures anywhere in the fit, its curve, its table or its
// text: nothing drawn, the chart's failure bit set or the regression
// switched off, nothing leaked.
TEST(CurveRegression, FailedAllocationsEndTheRegression) {
    const LmReference& ref = lmReference();
    const std::vector<double> x = oneBased(ref.x), y = oneBased(ref.y), sd = oneBased(ref.sd);
    int failures = 0;
    for (uint32_t method : {fo::svdPolynomialFit, fo::orthogonalPolynomialFit, fo::errorsInBothFit}) {
        // Each round makes a later allocation fail, the k-th. Once the call needs fewer than k
        // allocations nothing fails, the fit must succeed, and the loop goes on to the next
        // method.
        for (int32_t k = 1; k < 1000; ++k) {
            // Chart, table and range answer are built anew before the failure is armed, so only
            // allocations made by showPolyfit are counted and no round inherits the state of an
            // earlier one.
            LmChart lm;
            lm.withTable();
            RangeAnswer answer{0, 0.5, 9.5, 0.5};
            answerRangeWith(&answer);
            // The fit with errors in both variables is a straight line, so its degree is 1; the
            // other two methods run as cubics.
            lm.curve().curveMode = method == fo::errorsInBothFit ? 1 : 3;
            lm.curve().options6 = method | fo::showRegressionText;
            failAllocation(k);
            const int16_t drawn = showPolyfit(lm.chart.get(), lm.xAxis(), lm.yAxis(), 1, x.data(), y.data(), sd.data(),
                                              sd.data(), static_cast<int32_t>(ref.x.size()), 0);
            // This must be read before the failure is disarmed in the next line, which in turn has
            // to happen before the checks, as they allocate strings of their own.
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_NE(drawn, 0) << method;
                break;
            }
            ++failures;
            // A kernel that found another way to its result, or an output
            // failure after the curve was drawn (the failure bit of the
            // output layer then), leaves the regression whole.
            if (drawn) {
                EXPECT_NE(lm.text().find("Eta"), std::string::npos) << method << " failing allocation " << k;
                continue;
            }
            // Giving up clears both the degree and the option bit. Either this or the failure bit
            // of the chart must show that the missing curve was noticed.
            const bool switchedOff = lm.curve().curveMode == 0 && !(lm.curve().options & curvebit::polynomialFit);
            EXPECT_TRUE((lm.chart->stateFlags & chartstate::resultWriteFailed) || switchedOff)
                << method << " failing allocation " << k;
        }
    }
    // Guards against a test that passes without testing anything: if the failures were never
    // triggered, every method would succeed in its first round and the count would stay at 0.
    EXPECT_GT(failures, 20);
}

// A result cell that cannot be stored sets the failure bit, and the pass
// draws the curve's data in place of the fit.
TEST(CurveRegression, AFailedCellDrawsTheDataInstead) {
    // The other tests call showPolyfit directly. This one goes through analyseCurve, which needs
    // the renderers and analyses installed before it can draw the data or run the fit.
    installCurveRenderers();
    installChartAnalyses();
    LmChart lm;
    lm.withTable();
    // The curve's X and Y columns still fit; the fit's first cell does not.
    lm.chart->resultColumn = kMaxTableColumns - 2;
    RangeAnswer answer{0, 0.5, 9.5, 0.5};
    answerRangeWith(&answer);
    lm.curve().curveMode = 2;
    // Has the data drawn as one line, which is what the count below looks for in place of the fit.
    lm.curve().options |= curvebit::drawAsLine;
    lm.curve().options6 = fo::svdPolynomialFit | fo::showRegressionText;
    lm.curve().line4.width = 1;
    int16_t legend = 0, element = 0;
    int32_t depth = 0;
    analyseCurve(lm.chart.get(), &depth, 1, &legend, &element);
    EXPECT_TRUE(lm.chart->stateFlags & chartstate::resultWriteFailed);
    size_t dataLines = 0;
    // A primitive counts as the data line if it has element 22 and as many points as the series.
    // Exactly one is expected, so the data may neither be missing nor be drawn twice.
    for (const EmittedPrimitive& p : drawnPrimitives(lm.chart.get()))
        dataLines += p.elementId == 22 && p.points.size() == lmReference().x.size() ? 1 : 0;
    EXPECT_EQ(dataLines, 1u);
    EXPECT_EQ(lm.text(), "");
    // The column before the limit was still written, which shows that the failure came with the
    // fit's own cells and not earlier.
    EXPECT_NE(lm.cell(1, kMaxTableColumns - 1), "");
    // Undoes the installation, so that tests running later in the same process do not find these
    // analyses in place.
    removeChartAnalyses();
}

} // namespace
} // namespace curveregression_test
