// The result text and the table columns of a curve's regression.
#include "analysis/chart/regressiontext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "chart/layout/axisdatetext.h"
#include "analysis/chart/curvebits.h"
#include "analysis/chart/resulttextwriter.h"
#include "analysis/doubledouble.h"
#include "analysis/resultlines.h"
#include "analysis/specialfunctions.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numerickernels.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace analysis {

namespace {

namespace fo = fitoption;

constexpr int16_t kMostDegree = 26;
constexpr uint32_t kRegressionTextAllCurveTexts = 0x200000; // legendFlags (valueBoxes[0].value1)
constexpr int kRegressionTextFitFrom = 6;                   // ChartCurve::shapeValues
constexpr int kRegressionTextFitTo = 7;

// One set bit of uncertaintyKinds is enough. Wherever this decides on the uncertainty column,
// non-null uncertainties are required as well, because the option alone does not prove that the
// fit delivered them.
bool hasUncertaintyKind(uint32_t options) { return (options & fo::uncertaintyKinds) != 0; }

// The series of the orthogonal polynomials or the centred one where the fit
// gives it: the power series of x far from 0 cancels its own digits.
double fittedValue(const RegressionResult& fit, double x) {
    // All three arrays are needed for the recurrence; if one is null, the value comes from the
    // power series, so `coefficients` must be present then.
    if (fit.orthogonal && fit.alpha && fit.beta)
        return evalOrthogonalSeries(fit.degree, x, fit.alpha, fit.beta, fit.orthogonal);
    return evalPowerSeries(fit.degree, x, fit.coefficients);
}

// Builds the block and the cells of one regression text.
struct RegressionText {
    Chart* chart;
    const ChartCurve& curve;
    const RegressionResult& fit;
    // Owns the text block until it has been appended to the chart's text; the members above are
    // borrowed and must outlive this struct.
    ResultTextWriter out;
};

// `m` is the number of points inside the fit range, not the length of the data arrays. Only degree
// 1 has a title of its own; every other degree, 0 included, is put as a number between the two
// header strings.
std::string titleOfRegressionText(int16_t degree, int32_t m) {
    std::string title;
    if (degree == 1) {
        title = getResString(ids::analysis::regressionLineTitle);
    } else {
        title = getResString(ids::analysis::fitPolynomialHeader);
        title += std::to_string(degree);
        title += getResString(ids::analysis::fitPolynomialHeaderEnd);
    }
    return title + " (N = " + std::to_string(m) + ")";
}

// The formula of the fitted polynomial as a table cell takes it.
std::string formulaText(const double* b, int16_t degree) {
    char text[64];
    std::snprintf(text, sizeof text, "%-.12g", b[0]);
    std::string formula = text;
    for (int i = 1; i <= degree; ++i) {
        // A negative coefficient brings its own sign, so a plus is written only for the others: b
        // = {1, -2, 3} gives "1-2*x^1+3*x^2".
        std::snprintf(text, sizeof text, b[i] < 0 ? "%-.14g*x^%d" : "+%-.14g*x^%d", b[i], i);
        formula += text;
    }
    return formula;
}

// The goodness of the fit over the points of its range.
void writeRegressionTextGoodnessOfFit(RegressionText& t, const RegressionQuality& q) {
    GoodnessOfFit fit;
    // The chi-square follows the d + 1 parameter uncertainties: for a straight line it is entry 2,
    // after those of a and b. The array must not be null here, which the caller checks.
    fit.chiSquare = t.fit.uncertainties[t.fit.degree + 1];
    fit.points = q.m;
    fit.parameters = t.fit.degree + 1;
    fit.givenSigma = t.fit.givenSigma;
    fit.rSquare = q.r * q.r;
    if (!appendGoodnessOfFit(t.chart, &t.out.block, fit)) throw ResultTextFailure{};
}

// The parameters with their uncertainties when the fit gives them; the
// table takes the uncertainties of the methods that give a column for them.
void writeRegressionTextParameters(RegressionText& t) {
    const int16_t d = t.fit.degree;
    const double* u = t.fit.uncertainties;
    // The text shows uncertainties whenever the fit has them, but the table needs the method's
    // option too. The same condition decides in writeRegressionText how many columns the curve
    // takes up, so the two must change together.
    const bool column = u && hasUncertaintyKind(t.curve.options6);
    for (int i = 0; i <= d; ++i) {
        const char letter = static_cast<char>('a' + i);
        std::string text = std::string(1, letter) + " = " + t.out.resultNumber(t.fit.coefficients[i]);
        if (u) text += std::string("  ") + kPlusMinusSign + t.out.resultNumber(u[i]);
        t.out.line(text);
        // Row 0 holds the formula and the headings, so parameter i goes to row i + 1: a, the
        // constant term, to row 1 and b to row 2.
        t.out.cell(i + 1, 0, std::string(1, letter));
        t.out.cell(i + 1, 1, t.out.plainNumber(t.fit.coefficients[i], 12));
        if (column) t.out.cell(i + 1, 2, t.out.plainNumber(u[i], 12));
    }
    if (u && !appendErrorSourceLine(&t.out.block, t.fit.givenSigma)) throw ResultTextFailure{};
}

// Lines appear in the text in the order of the calls, while cells go to fixed positions. A failure
// in any step throws, leaving the partial block to the writer's destructor and the cells already
// set in the table.
void writeRegressionTextBlock(RegressionText& t, const RegressionQuality& q) {
    const ChartCurve& c = t.curve;
    const int16_t d = t.fit.degree;
    const bool uncertainties = hasUncertaintyKind(c.options6) && t.fit.uncertainties;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(t.chart, &c, &type);
    t.out.line("@");
    t.out.line(resultColumnName(t.chart, c.yColumn));
    t.out.line(styledResultPrefix(t.chart));
    t.out.line(titleOfRegressionText(d, q.m));
    // The goodness of fit reads the chi-square from the uncertainties, hence the null test; the
    // lineFitWithUncertainties method goes without this part.
    if (t.fit.uncertainties && !(c.options6 & fo::lineFitWithUncertainties)) writeRegressionTextGoodnessOfFit(t, q);
    if (uncertainties && !(c.options6 & fo::lineFitWithUncertainties)) t.out.cell(0, 2, "Uncertainties:");
    t.out.line(d == 1 ? "y = a + bx" : "y = a + bx + ...");
    t.out.cell(0, 0, formulaText(t.fit.coefficients, d));
    t.out.cell(0, 1, "Values:");
    t.out.line(t.out.fitRangeLine(t.curve, xAxis));
    writeRegressionTextParameters(t);
    // With this method the entry after the last coefficient holds the merit value; for other
    // methods it has another meaning and is not printed.
    if (c.options6 & fo::absoluteMerit) {
        t.out.line(getResString(ids::analysis::absoluteMeritMethod));
        t.out.line(getResString(ids::analysis::meritValueLabel) + t.out.resultNumber(t.fit.coefficients[d + 1]));
    }
    if (!appendRegressionStatistics(t.chart, &c, &t.out.block, q.m, q.df, q.r, q.meanSquare)) throw ResultTextFailure{};
}

} // namespace

// Sums in double-double: the differences of squares below cancel most of
// their digits on data far from 0.
RegressionQuality measureRegression(const ChartCurve& c, const RegressionResult& fit, const double* x, const double* y,
                                    int32_t n) {
    const double from = c.shapeValues[kRegressionTextFitFrom], to = c.shapeValues[kRegressionTextFitTo];
    DoubleDouble sy, syy, sr, srr;
    RegressionQuality q;
    for (int32_t i = 1; i <= n; ++i) {
        // Points outside the fit range count neither in m nor in the sums, so the statistics
        // describe only the fitted part of the data.
        if (!isInRange(x[i], from, to)) continue;
        ++q.m;
        const double r = y[i] - fittedValue(fit, x[i]);
        sy = add(sy, y[i]);
        syy = add(syy, twoProduct(y[i], y[i]));
        sr = add(sr, r);
        srr = add(srr, twoProduct(r, r));
    }
    q.df = q.m - (fit.degree + 1);
    // Without degrees of freedom r and the mean square stay 0: a line through 2 points has df = 2
    // - 2 = 0.
    if (q.m <= 1 || q.df <= 0) return q;
    const double m = q.m;
    // The sum of squares about the mean, Σy² - (Σy)²/m: for y = 1, 2, 3 it is 14 - 36/3 = 2. It is
    // rounded to a double only after the subtraction, which keeps the digits that survive the
    // cancellation.
    const double syyCentred = toDouble(add(syy, negate(divide(multiply(sy, sy), DoubleDouble{m, 0}))));
    const double srrCentred = toDouble(add(srr, negate(divide(multiply(sr, sr), DoubleDouble{m, 0}))));
    // Equal y values leave nothing to explain and would divide by zero below, so r is set to 1. If
    // the residuals scatter as much as the data or more, r keeps its 0 and no root of a negative
    // number is taken. With 2 for the data and 0.5 for the residuals, r = √0.75, about 0.866.
    if (syyCentred == 0)
        q.r = 1;
    else if (srrCentred < syyCentred)
        q.r = std::sqrt((syyCentred - srrCentred) / syyCentred);
    // The root has no sign; only a straight line has a single slope to take it from.
    if (fit.degree == 1 && fit.coefficients[1] < 0) q.r = -q.r;
    q.meanSquare = srrCentred / m;
    return q;
}

// Builds the whole block first and appends it to the chart's text last, so a failure on the way
// leaves that text untouched.
int16_t writeRegressionText(Chart* chart, const double* x, const double* y, int32_t n, int32_t curve,
                            const RegressionResult& fit) {
    if (curve > kChartSlotCount - 1) return 1;
    // Tested before the options, so too high a degree returns 0 even if no text is wanted, and
    // without setting resultWriteFailed.
    if (fit.degree > kMostDegree) return 0;
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (!(chart->valueBoxes[0].value1 & kRegressionTextAllCurveTexts) && !(c.options6 & fo::showRegressionText))
        return 1;
    // A curve already marked as copied to the result table gets no second text.
    if (c.options5 & curvestate::copiedToResultTable) return 1;
    if (fit.degree < 0 || !fit.coefficients) return 1;
    // Table output needs the chart's state bit, an existing table and the curve's own option;
    // otherwise the writer gets a null table and its cell calls do nothing.
    const bool tableOutput = (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
                             (c.options5 & curvestate::copyToResultTable);
    RegressionText t{chart,
                     c,
                     fit,
                     {readResultNumberFormat(chart->valueBoxes[0]),
                      tableOutput ? static_cast<TableDocument*>(chart->resultTable) : nullptr, chart->resultColumn}};
    try {
        const RegressionQuality q = measureRegression(c, fit, x, y, n);
        writeRegressionTextBlock(t, q);
        if (!appendResultLine(&chart->statisticsText, t.out.block)) throw ResultTextFailure{};
    } catch (const ResultTextFailure&) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        // The writer's destructor frees the block, and resultColumn has not moved, so a later
        // result starts at the same column.
        return 0;
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    // Moves past the columns just filled: names and values, plus the uncertainties when they were
    // written. A wrong count would overwrite this curve's cells or leave a gap.
    if (tableOutput) chart->resultColumn += hasUncertaintyKind(c.options6) && fit.uncertainties ? 3 : 2;
    return 1;
}

} // namespace analysis
