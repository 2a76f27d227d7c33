// The nonlinear fit step of the per-curve pass and its result text.
#include "analysis/chart/nonlinearfittext.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/resulttextwriter.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "analysis/doubledouble.h"
#include "analysis/nonlinearfit.h"
#include "analysis/orthopoly.h"
#include "analysis/resultlines.h"
#include "analysis/specialfunctions.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axisdatetext.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"

namespace analysis {

namespace {

namespace nf = nonlinearfit;

// Fewest points showNonlinearFit accepts; with n = 2 it shows a message and returns 0 before
// anything is fitted or drawn.
constexpr int32_t kNonlinearFitTextLeastPoints = 3;
constexpr uint32_t kAllCurveTexts = 0x200000; // legendFlags (valueBoxes[0].value1)
constexpr uint32_t kShowText = 0x2000;        // fitOptions: showRegressionText
constexpr int kNonlinearFitTextFitFrom = 6;   // ChartCurve::shapeValues
constexpr int kNonlinearFitTextFitTo = 7;
constexpr uint16_t kNonlinearFitTextFitLineFlags = 0x801;

// The goodness of fit over the points in the fit range.
struct FitQuality {
    // Counted before the model is evaluated, so it includes points in the range for which the
    // model gives no value.
    int32_t m = 0;
    // m less the curve's termCount, fixed parameters included. It can be zero or negative, for
    // example -2 for an empty range and two parameters.
    int32_t df = 0;
    // Correlation from 0 to 1; stays 0 when the model leaves as much scatter as the plain mean of
    // y, or more.
    double r = 0;
    double meanSquare = 0;
};

// What the writing functions share for one curve. Lines gather in out.block, and
// writeNonlinearFitText appends them to the chart's text at the end. `curve` is a reference into
// the chart's slots, so this must not outlive the chart. `simplex` drops the uncertainties from
// both the text and the table.
struct FitText {
    Chart* chart;
    const ChartCurve& curve;
    ResultTextWriter out;
    bool simplex;
};

// An owned heap text with its slashes doubled.
std::string escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        // "a/b" becomes "a//b"; other characters pass through unchanged.
        if (ch == '/') out += '/';
    }
    return out;
}

// The curve's own text serves when hasFit is set or there is no fit record; otherwise the name is
// loaded by the built-in model's number, which the record keeps in `converged`.
std::string modelTitle(const ChartCurve& c) {
    if (c.hasFit || !c.fit) return escaped(c.curveText ? c.curveText : "");
    int16_t count = 0;
    std::string name;
    loadCountedString(c.fit->converged, &count, &name);
    return escaped(name);
}

// Needs a fit record. The substituted text arrives in a heap buffer that this function must
// release with freeMem once it is copied. A failed substitution throws, and writeNonlinearFitText
// catches it.
std::string withValues(const ChartCurve& c) {
    char* out = nullptr;
    const char* text = c.curveText ? c.curveText : "";
    if (!substituteFitParameters(&out, text, c.fit->termCount, c.fit->work1)) throw ResultTextFailure{};
    std::string result = escaped(out);
    freeMem(out);
    return result;
}

// Counts the points in the fit range and sums the residuals of the model's
// values; a value the model cannot give (missing, or an evaluation that
// fails) leaves its point out of the sums.
FitQuality measureFit(const ChartCurve& c, const FormulaCode* model, const double* x, const double* y, int32_t n) {
    const double from = c.shapeValues[kNonlinearFitTextFitFrom], to = c.shapeValues[kNonlinearFitTextFitTo];
    // Sums are kept in double-double because the centred sum below subtracts two numbers that can
    // be nearly equal, which would cost plain doubles most of their digits.
    DoubleDouble sy, syy, srr;
    FitQuality q;
    for (int32_t i = 1; i <= n; ++i) {
        if (!isInRange(x[i], from, to)) continue;
        ++q.m;
        sy = add(sy, y[i]);
        syy = add(syy, twoProduct(y[i], y[i]));
        if (!model) continue;
        int32_t errorId = 0;
        // errno carries the evaluation's failure, so it is cleared first to keep an older value
        // from counting, and again afterwards so that this one does not leak to later code.
        errno = 0;
        const double value = evaluateFormulaAt(model, c.fit->work1, x[i], &errorId);
        const bool failed = errno == 1;
        errno = 0;
        // Written as a negated comparison so that NaN is skipped too, not only values at or above
        // the missing mark.
        if (failed || !(value < kMissingValue)) continue;
        const double r = y[i] - value;
        srr = add(srr, twoProduct(r, r));
    }
    q.df = q.m - c.fit->termCount;
    // An empty range leaves r and meanSquare at 0 and avoids the division by m below.
    if (q.m < 1) return q;
    const double m = q.m;
    // Sum of squares about the mean, syy - sy²/m. For y = 1, 2, 3 this is 14 - 36/3 = 2; a
    // residual sum of 0.5 then gives r = sqrt(1.5/2), about 0.866.
    const double syyCentred = toDouble(add(syy, negate(divide(multiply(sy, sy), DoubleDouble{m, 0}))));
    const double residual = toDouble(srr);
    // All y in the range are equal: r is set to 1, as the quotient below would divide by zero. The
    // residual test in the next branch keeps the root's argument positive.
    if (syyCentred == 0)
        q.r = 1;
    else if (residual < syyCentred)
        q.r = std::sqrt((syyCentred - residual) / syyCentred);
    q.meanSquare = q.m < 2 || q.df < 1 ? 0 : residual / m;
    return q;
}

// The parameters the fit varied: those whose step is not 0.
int32_t freeNonlinearFitTextParameterCount(const CurveFit& f) {
    int32_t count = 0;
    for (int j = 1; j <= std::min<int>(f.termCount, kMaxFitParams); ++j)
        if (std::fabs(f.errors[j]) > kFixedStep) ++count;
    return count;
}

// The goodness of the fit over the points of its range.
void writeGoodnessOfFit(FitText& t, const FitQuality& q) {
    const CurveFit& f = *t.curve.fit;
    GoodnessOfFit fit;
    fit.chiSquare = f.work1[11];
    fit.points = q.m;
    fit.parameters = freeNonlinearFitTextParameterCount(f);
    fit.givenSigma = f.work2[11] != 0;
    fit.rSquare = q.r * q.r;
    if (!appendGoodnessOfFit(t.chart, &t.out.block, fit)) throw ResultTextFailure{};
}

StringId methodOfNonlinearFitText(uint32_t options) {
    // Tested first, so the Lorentz method is named when both merit bits are set.
    if (options & nf::lorentzMerit) return ids::analysis::lorentzMeritMethod;
    if (options & nf::absoluteMerit) return ids::analysis::absoluteMeritMethod;
    return ids::analysis::leastSquaresMethod;
}

void writeParameters(FitText& t) {
    const CurveFit& f = *t.curve.fit;
    t.out.line(getResString(ids::analysis::fitParametersHeading));
    for (int i = 1; i <= f.termCount; ++i) {
        // Parameters count from 1, so i = 3 gives "c".
        const std::string letter(1, static_cast<char>('a' + i - 1));
        std::string text = letter + " = " + t.out.resultNumber(f.work1[i]);
        if (!t.simplex) text += std::string("  ") + kPlusMinusSign + t.out.resultNumber(f.work2[i]);
        t.out.line(text);
        // Table row i belongs to parameter i; row 0 holds the headings from writeBlock.
        t.out.cell(i, 0, letter);
        t.out.cell(i, 1, t.out.plainNumber(f.work1[i], 12));
        if (!t.simplex) t.out.cell(i, 2, t.out.plainNumber(f.work2[i], 12));
    }
    if (!t.simplex && !appendErrorSourceLine(&t.out.block, f.work2[11] != 0)) throw ResultTextFailure{};
}

// Puts the block together in reading order. Any step that fails throws ResultTextFailure, so the
// caller never appends a half-built block.
void writeBlock(FitText& t, const FitQuality& q, int32_t iterations) {
    const ChartCurve& c = t.curve;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(t.chart, &c, &type);
    t.out.line("@");
    t.out.line(resultColumnName(t.chart, c.yColumn));
    t.out.line(styledResultPrefix(t.chart));
    t.out.line(std::string(getResString(ids::analysis::fitModelHeader)) + " (N = " + std::to_string(q.m) + ")");
    t.out.line(modelTitle(c));
    t.out.line(t.out.fitRangeLine(t.curve, xAxis));
    if (t.out.table) {
        t.out.cell(0, 0, withValues(c));
        t.out.cell(0, 1, "Values:");
        if (!t.simplex) t.out.cell(0, 2, "Uncertainties:");
    }
    t.out.line(getResString(methodOfNonlinearFitText(c.options6)));
    // A count of 0 means nothing was fitted, and the line is left out.
    if (iterations > 0) t.out.line(getResString(ids::analysis::iterationsLabel) + std::to_string(iterations));
    // hasFit is also what makes writeNonlinearFitText compile a model; without it measureFit has
    // summed no residuals.
    if (c.hasFit) writeGoodnessOfFit(t, q);
    writeParameters(t);
    if (!appendRegressionStatistics(t.chart, &c, &t.out.block, q.m, q.df, q.r, q.meanSquare)) throw ResultTextFailure{};
}

} // namespace

// Returns 1 both when the text was written and when none is wanted, and 0 only on failure. The
// model is compiled first, then measureFit supplies the statistics, writeBlock builds the lines,
// and the finished block goes to statisticsText.
int16_t writeNonlinearFitText(Chart* chart, const double* x, const double* y, int32_t n, int32_t curve,
                              int32_t iterations) {
    // Tested before the number is folded, so a curve beyond the slots writes nothing instead of
    // repeating the text of the slot it folds onto.
    if (curve > kChartSlotCount - 1) return 1;
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (!c.fit) return 1;
    if (!(chart->valueBoxes[0].value1 & kAllCurveTexts) && !(c.options6 & kShowText)) return 1;
    if (c.options5 & curvestate::copiedToResultTable) return 1;
    const bool tableOutput = (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
                             (c.options5 & curvestate::copyToResultTable);
    FormulaCodeHolder compiled;
    const FormulaCode* model = nullptr;
    if (c.hasFit) {
        const char* text = c.curveText ? c.curveText : "";
        int16_t error = 0;
        if (!compileFormula(text, &compiled.code, &error, 1)) {
            showFormulaError(text, compiled.code.pos, error);
            return 0;
        }
        // The mean runs over all n points, not just the fit range, as in runNonlinearFit, so a
        // formula using it gives the same values here as during the fit.
        double sum = 0;
        for (int32_t i = 1; i <= n; ++i) sum += y[i];
        compiled.code.meanValue = n > 0 ? sum / n : 0;
        model = &compiled.code;
    }
    const bool simplex = (c.options6 & nf::useSimplex) != 0;
    FitText t{chart,
              c,
              {readResultNumberFormat(chart->valueBoxes[0]),
               tableOutput ? static_cast<TableDocument*>(chart->resultTable) : nullptr, chart->resultColumn},
              simplex};
    try {
        const FitQuality q = measureFit(c, model, x, y, n);
        writeBlock(t, q, iterations);
        if (!appendResultLine(&chart->statisticsText, t.out.block)) throw ResultTextFailure{};
    } catch (const ResultTextFailure&) {
        // The flag records the failure on the chart; neither exception leaves this function.
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    // Moves past the columns just filled: letters and values, plus uncertainties unless simplex.
    // Starting at 4, the next curve writes at 7, or at 6 after a simplex fit.
    if (tableOutput) chart->resultColumn += simplex ? 2 : 3;
    return 1;
}

// Fits and draws through runNonlinearFit, then writes the text from the record that run filled.
// Returns 0 if either part fails, so a 0 can also come after the curve has been drawn.
int16_t showNonlinearFit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                         const double* y, const double* sigma, int32_t n, int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (n < kNonlinearFitTextLeastPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn),
                    kNonlinearFitTextLeastPoints);
        return 0;
    }
    // Line attributes and draw flags must be set before the run, because runNonlinearFit draws the
    // curve itself.
    setAttributes(chart, &c.line4, nullptr);
    setDrawFlags(chart, kNonlinearFitTextFitLineFlags);
    int32_t iterations = 0;
    const int16_t drawn = runNonlinearFit(chart, xAxis, yAxis, curve, x, y, sigma, n, z, &iterations);
    if (!drawn) return 0;
    c.legendSymbolWord |= 0x1;
    if (!writeNonlinearFitText(chart, x, y, n, curve, iterations)) return 0;
    return drawn;
}

} // namespace analysis
