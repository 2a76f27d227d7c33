// Result text lines and the regression statistics block.
#include "analysis/resultlines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "analysis/specialfunctions.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

// Correlations this close to 1 have no error probability worth a number.
constexpr double kPerfectCorrelation = 0.99999;

// Every number in these texts takes its format from the chart's first value box, read anew on each
// call.
ShortNumberFormat resultFormat(const Chart* chart) { return readResultNumberFormat(chart->valueBoxes[0]); }

// A line of text and a number in the chart's result format.
int16_t appendNumberLine(const Chart* chart, char** text, const std::string& head, double value) {
    // The string joins here can throw std::bad_alloc; there is no catch at this level, so callers
    // must hold one, as appendVarianceLines does.
    const ShortNumberFormat format = resultFormat(chart);
    char number[kNumberMarkupSize];
    formatResultNumber(number, value, format, format.exponentMarkup);
    return appendResultLine(text, (head + number).c_str());
}

// A number by formatDouble, in the result format's decimal character.
std::string plainNumber(const Chart* chart, double value, int16_t decimals, int16_t exponent) {
    char number[kNumberTextSize];
    // The decimal character is passed as a flag, 1 for a comma and 0 for anything else.
    formatDouble(number, value, decimals, resultFormat(chart).decimalChar[0] == ',' ? 1 : 0, exponent);
    return number;
}

// Relies on appendRegressionStatistics for df >= 1 and for catching std::bad_alloc. Each failed
// append returns at once, so the lines before it stay in the text.
int16_t appendStatistics(const Chart* chart, const ChartCurve* curve, char** text, int32_t n, int32_t df, double r,
                         double meanSquare) {
    const std::string heading = getResString(ids::analysis::divisorHeading);
    if (!appendResultLine(text, (heading + " 1//n:").c_str())) return 0;
    if (!appendVarianceLines(chart, "  ", text, meanSquare)) return 0;
    // k is the number of degrees of freedom used up by the fit: n = 10 with df = 8 gives k = 2 and
    // the heading "1//(n-2):".
    const long k = static_cast<long>(n) - df;
    if (k > 0) {
        if (!appendResultLine(text, (heading + " 1//(n-" + std::to_string(k) + "):").c_str())) return 0;
        // meanSquare has the divisor n; multiplying by n / df exchanges it for df. The product
        // starts with a double, so no integer division occurs.
        if (!appendVarianceLines(chart, "  ", text, meanSquare * n / df)) return 0;
    }
    const int16_t exponent = getStatsForceExponent(curve);
    std::string line =
        std::string(getResString(ids::analysis::correlationLabel)) + "  = " + plainNumber(chart, r, 4, exponent);
    if (!appendResultLine(text, line.c_str())) return 0;
    if (!appendResultLine(text, ("df = " + std::to_string(df)).c_str())) return 0;

    line = "p <= 0.00001";
    // Besides choosing the text, this bound keeps 1 - r² above zero for the division below.
    if (std::fabs(r) < kPerfectCorrelation) {
        // With r = 0.6 and df = 16, t = 0.6·4 / 0.8 = 3.
        const double t = r * std::sqrt(static_cast<double>(df)) / std::sqrt(1.0 - r * r);
        double p = tProbability(df, t);
        // tProbability works on t², so the sign of r plays no part; only for polynomials of degree
        // 1 is its result halved.
        if (getPolynomialDegree(curve) == 1) p /= 2.0;
        // A smaller p would lose its digits in five decimals, so the bound set above stays as the
        // text.
        if (p > 0.00001) line = "p = " + plainNumber(chart, p, 5, 0);
    }
    if (!appendResultLine(text, line.c_str())) return 0;

    const std::string eta = toSuperscript("Eta", "2");
    line = eta + " = " + plainNumber(chart, r * r, 4, exponent);
    if (!appendResultLine(text, line.c_str())) return 0;
    const std::string adjusted = toSubrscript(eta.c_str(), "adj.");
    // With n = 11, df = 8 and r² = 0.84 this is 1 - 10·0.16 / 8 = 0.8. A weak correlation can make
    // it negative: r² = 0.1 gives -0.125.
    const double adjustedValue = 1.0 - (n - 1.0) * (1.0 - r * r) / df;
    line = adjusted + " = " + plainNumber(chart, adjustedValue, 4, exponent);
    return appendResultLine(text, line.c_str());
}

// A number of the goodness-of-fit lines in the chart's result format.
std::string resultNumberText(const Chart* chart, double value) {
    const ShortNumberFormat format = resultFormat(chart);
    char number[kNumberMarkupSize];
    formatResultNumber(number, value, format, format.exponentMarkup);
    return number;
}

} // namespace

double standardErrorScale(const GoodnessOfFit& fit) {
    if (fit.givenSigma) return 1.0;
    const int32_t df = fit.points - fit.parameters;
    // The negated comparison also catches a NaN chi-square, which would pass a plain test for < 0.
    if (df < 1 || !(fit.chiSquare >= 0)) return 0.0;
    return std::sqrt(fit.chiSquare / df);
}

std::string probabilityText(double logP, bool comma) {
    constexpr double kLowestFixed = 1e-5;
    char number[kNumberTextSize];
    // Must come first: NaN fails both tests below and would reach the exponent form.
    if (std::isnan(logP)) return "p = ?";
    if (logP >= std::log(kLowestFixed)) {
        // The cap at 0 keeps a logarithm that rounding has pushed slightly above 0 from giving a p
        // above 1.
        formatDouble(number, std::exp(std::fmin(logP, 0.0)), 5, comma ? 1 : 0, 0);
        return std::string("p = ") + number;
    }
    // Only an infinite chi-square has no tail at all.
    if (std::isinf(logP)) return "p < 1E-308";
    // Mantissa and exponent from the decimal logarithm: the number itself may
    // lie below the smallest double.
    const double decimal = logP / std::log(10.0);
    // Rounding down leaves a fraction in [0, 1), hence a mantissa from 1 up to 10. For logP =
    // -1000, decimal is about -434.2945, the exponent -435 and the mantissa 5.0760.
    double exponent = std::floor(decimal);
    double mantissa = std::pow(10.0, decimal - exponent);
    // Four decimals would print such a mantissa as 10.0000, so it carries into the exponent:
    // 9.99997E-7 becomes 1.0000E-6.
    if (mantissa >= 9.99995) {
        mantissa = 1.0;
        exponent += 1.0;
    }
    std::snprintf(number, sizeof number, "%.4fE%.0f", mantissa, exponent);
    std::string text = number;
    if (comma) std::replace(text.begin(), text.end(), '.', ',');
    return "p = " + text;
}

int16_t appendGoodnessOfFit(const Chart* chart, char** text, const GoodnessOfFit& fit) {
    try {
        if (!appendResultLine(text, "Goodness of Fit:")) return 0;
        const std::string chi = toSuperscript(getResString(ids::analysis::chiSquareLabel), "2");
        const int32_t df = fit.points - fit.parameters;
        std::string line = chi + " = " + resultNumberText(chart, fit.chiSquare);
        // Leaving here guarantees df >= 1 for the divisions and the tail probability below.
        if (df < 1) return appendResultLine(text, line.c_str());
        line += ", df = " + std::to_string(df) + ", " + chi + "//df = " + resultNumberText(chart, fit.chiSquare / df);
        if (!appendResultLine(text, line.c_str())) return 0;
        const bool comma = resultFormat(chart).decimalChar[0] == ',';
        if (fit.givenSigma)
            line = probabilityText(logChiSquareTail(df, fit.chiSquare), comma);
        else
            line = std::string(toSuperscript("R", "2")) + " = " + plainNumber(chart, fit.rSquare, 5, 0) + ", " +
                   getResString(ids::analysis::residualErrorLabel) + " = " +
                   resultNumberText(chart, std::sqrt(fit.chiSquare / df));
        return appendResultLine(text, line.c_str());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int16_t appendErrorSourceLine(char** text, bool givenSigma) {
    return appendResultLine(
        text, getResString(givenSigma ? ids::analysis::errorsFromSigmaNote : ids::analysis::errorsFromResidualsNote));
}

int16_t appendResultLine(char** text, const char* line) {
    if (!line || !*line) return 1;
    const size_t oldLength = *text ? std::strlen(*text) : 0;
    const size_t lineLength = std::strlen(line);
    // The 2 extra bytes are the line feed and the terminator: "ab\n" plus "cd" needs 3 + 2 + 2 =
    // 7.
    const size_t size = oldLength + lineLength + 2;
    // reallocMem takes its sizes as int32_t, so a longer text is refused before the casts could
    // overflow.
    if (size > static_cast<size_t>(INT32_MAX)) return 0;
    char* grown = static_cast<char*>(
        reallocMem(*text, static_cast<int32_t>(size), *text ? static_cast<int32_t>(oldLength + 1) : 0));
    // *text is not yet reassigned, so the caller keeps its old pointer on failure.
    if (!grown) return 0;
    // The copy starts on the old terminator, which joins the new line directly to the old text.
    std::memcpy(grown + oldLength, line, lineLength);
    grown[oldLength + lineLength] = '\n';
    grown[oldLength + lineLength + 1] = '\0';
    *text = grown;
    return 1;
}

int16_t appendVarianceLines(const Chart* chart, const char* label, char** text, double variance) {
    try {
        const std::string indent = label ? label : "";
        if (!appendNumberLine(chart, text, indent + getResString(ids::analysis::varianceLabel) + "  = ", variance))
            return 0;
        return appendNumberLine(chart, text, indent + getResString(ids::analysis::deviationLabel) + "  = ",
                                std::sqrt(variance));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int16_t appendRegressionStatistics(const Chart* chart, const ChartCurve* curve, char** text, int32_t n, int32_t df,
                                   double r, double meanSquare) {
    // Too few points is no failure: it returns 1 with the text untouched, and keeps df = 0 away
    // from the divisions in appendStatistics.
    if (df < 1 || n < 2) return 1;
    try {
        return appendStatistics(chart, curve, text, n, df, r, meanSquare);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace analysis
