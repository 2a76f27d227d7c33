// Result text lines and the statistics block of regression texts.
#include "analysis/resultlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/specialfunctions.h"
#include "chart/model/chart.h"
#include "fixtures.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

namespace {

using analysis::appendRegressionStatistics;
using analysis::appendResultLine;
using analysis::appendVarianceLines;

// The named reference sets of statistics_block.txt.
std::map<std::string, std::map<std::string, double>> readBlocks() {
    // Maps set name to key to value, one entry per fixture line. A key repeated within a set would
    // overwrite the earlier value.
    std::map<std::string, std::map<std::string, double>> sets;
    for (const std::string& line : fixtureLines("statistics_block.txt")) {
        std::istringstream in(line);
        std::string set, key;
        double value = 0;
        in >> set >> key >> value;
        sets[set][key] = value;
    }
    return sets;
}

// Splits the text at its line feeds and drops them; a null text gives no lines.
std::vector<std::string> linesOf(const char* text) {
    std::vector<std::string> lines;
    std::string s = text ? text : "";
    size_t start = 0;
    for (size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(s.substr(start, end - start));
    // After the loop start lies just behind the last line feed. Any remainder, such as the "b" of
    // "a\nb", makes it differ from the size and is not returned as a line.
    EXPECT_EQ(start, s.size()) << "every line ends with a line feed";
    return lines;
}

// The number after "head" in a line that begins with it.
double numberAfter(const std::string& line, const std::string& head) {
    // A wrong head is reported but does not stop the helper, so the next line limits the offset to
    // the line's length; a line that is too short then reads as 0.
    EXPECT_EQ(line.substr(0, head.size()), head);
    return std::strtod(line.c_str() + std::min(head.size(), line.size()), nullptr);
}

// Gives each test a fresh chart, a zeroed curve and an empty text. The append functions extend
// whatever text points to and may replace the pointer, so a test that starts another block must
// free it and set it back to null first.
class ResultLinesTest : public ::testing::Test {
protected:
    std::unique_ptr<Chart> chart = std::make_unique<Chart>();
    ChartCurve curve{};
    char* text = nullptr;

    void SetUp() override {
        // A static local opens the library once for the whole process, while the check below runs
        // for each test and skips its body if opening failed.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        // The chart's result format: 10 decimals, fixed from 1e-12 to 1e13.
        ChartValueBox& box = chart->valueBoxes[0];
        box.decimals = 10;
        box.digits = 12;
        box.decimalSeparator = '.';
        curve.curveMode = 1; // a straight line
    }
    void TearDown() override { freeMem(text); }

    // Returns a copy, so several labels can be joined in one expression. Taking them from the
    // library keeps the expected texts in step with its wording.
    std::string label(StringId id) { return getResString(id); }
};

} // namespace

TEST_F(ResultLinesTest, AppendResultLineGrowsTheTextLineByLine) {
    // A null or empty line counts as success but appends nothing, not even a line feed, so text
    // stays null.
    ASSERT_EQ(appendResultLine(&text, nullptr), 1);
    ASSERT_EQ(appendResultLine(&text, ""), 1);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(appendResultLine(&text, "@"), 1);
    ASSERT_EQ(appendResultLine(&text, "a = 1"), 1);
    char* before = text;
    ASSERT_EQ(appendResultLine(&text, ""), 1);
    // An empty line must leave an existing text alone too, down to the same pointer.
    EXPECT_EQ(text, before);
    EXPECT_STREQ(text, "@\na = 1\n");
    // A line of 100000 characters shows that the length is not bound by a small fixed buffer.
    const std::string wide(100000, 'w');
    ASSERT_EQ(appendResultLine(&text, wide.c_str()), 1);
    EXPECT_EQ(std::string(text), "@\na = 1\n" + wide + "\n");
}

TEST_F(ResultLinesTest, AppendResultLineLeavesTheTextWithoutMemory) {
    ASSERT_EQ(appendResultLine(&text, "first"), 1);
    // Makes the next allocation fail; the call with 0 below switches this off again, so that later
    // code allocates normally.
    failAllocation(1);
    EXPECT_EQ(appendResultLine(&text, "second"), 0);
    EXPECT_TRUE(allocationFailed());
    failAllocation(0);
    EXPECT_STREQ(text, "first\n");
}

TEST_F(ResultLinesTest, VarianceLinesTakeTheResultFormat) {
    ChartValueBox& box = chart->valueBoxes[0];
    box.decimals = 4;
    box.digits = 4;
    ASSERT_EQ(appendVarianceLines(chart.get(), "  ", &text, 2.25), 1);
    // The deviation is the root of the variance, 1.5 for 2.25, and both are padded to the four
    // decimals set above. The prefix goes before each of the two lines.
    EXPECT_EQ(std::string(text), "  " + label(ids::analysis::varianceLabel) + "  = 2.2500\n  " +
                                     label(ids::analysis::deviationLabel) + "  = 1.5000\n");
    freeMem(text);
    text = nullptr;
    // exponent form below 10^-4, written as a superscript when the format asks
    box.exponent = 1;
    // The variance 1e-6 is below 10^-4 and takes the exponent form, but its root 0.001 is not, so
    // the second line stays in fixed form as 0.0010.
    ASSERT_EQ(appendVarianceLines(chart.get(), "", &text, 1e-6), 1);
    const std::string dot(1, static_cast<char>(0xFA));
    EXPECT_EQ(std::string(text), label(ids::analysis::varianceLabel) + "  = 1.0000" + dot + "10/su-6/sn\n" +
                                     label(ids::analysis::deviationLabel) + "  = 0.0010\n");
}

// Twelve points and a straight line: eleven lines in order, every number as
// python3 evaluates the formulas.
TEST_F(ResultLinesTest, StatisticsBlockOfTwelvePointsMatchesTheReference) {
    const auto sets = readBlocks();
    ASSERT_EQ(sets.size(), 3u);
    for (const auto& [name, ref] : sets) {
        SCOPED_TRACE(name);
        freeMem(text);
        text = nullptr;
        const int32_t n = static_cast<int32_t>(ref.at("n"));
        const int32_t df = static_cast<int32_t>(ref.at("df"));
        ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, n, df, ref.at("r"), ref.at("meanSquare")), 1);
        const std::vector<std::string> lines = linesOf(text);
        ASSERT_EQ(lines.size(), 11u) << text;
        const std::string heading = label(ids::analysis::divisorHeading);
        const std::string variance = "  " + label(ids::analysis::varianceLabel) + "  = ";
        const std::string deviation = "  " + label(ids::analysis::deviationLabel) + "  = ";
        // Half a unit of the tenth decimal is the most that rounding to ten decimals can change;
        // the factor leaves a little room for the rounding of the comparison itself.
        const double unit = 0.5e-10 * (1 + 1e-9);
        EXPECT_EQ(lines[0], heading + " 1//n:");
        EXPECT_NEAR(numberAfter(lines[1], variance), ref.at("variance_n"), unit);
        EXPECT_NEAR(numberAfter(lines[2], deviation), ref.at("deviation_n"), unit);
        // The 2 is n - df = 12 - 10.
        EXPECT_EQ(lines[3], heading + " 1//(n-2):");
        EXPECT_NEAR(numberAfter(lines[4], variance), ref.at("variance_n_k"), unit);
        EXPECT_NEAR(numberAfter(lines[5], deviation), ref.at("deviation_n_k"), unit);
        // The correlation and both Eta lines are compared to half a unit of the fourth decimal,
        // not the tenth, so the box's ten decimals do not govern them.
        EXPECT_NEAR(numberAfter(lines[6], label(ids::analysis::correlationLabel) + "  = "), ref.at("r"), 0.5e-4);
        EXPECT_EQ(lines[7], "df = 10");
        // For a straight line the block writes half of tProbability, and replaces values up to
        // 0.00001 by the limit text.
        const double p = analysis::tProbability(df, ref.at("t")) / 2;
        if (p > 0.00001) {
            EXPECT_NEAR(numberAfter(lines[8], "p = "), p, 0.5e-5);
        } else {
            EXPECT_EQ(lines[8], "p <= 0.00001");
        }
        EXPECT_NEAR(numberAfter(lines[9], "Eta/su2/sn = "), ref.at("eta2"), 0.5e-4);
        EXPECT_NEAR(numberAfter(lines[10], "Eta/su2/sn/sdadj./sn = "), ref.at("eta2_adjusted"), 0.5e-4);
    }
    // The weak correlation writes its probability as a number.
    const auto& weak = sets.at("weak");
    // Ensures that at least one set goes through the numeric branch above; otherwise the limit
    // text alone could satisfy the loop.
    EXPECT_GT(analysis::tProbability(10, weak.at("t")) / 2, 0.01);
}

TEST_F(ResultLinesTest, StatisticsBlockEdgeCases) {
    // no degrees of freedom, or fewer than two points: no block
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 2, 0, 1.0, 0.0), 1);
    // Leaving the block out is a success, so both calls return 1 and text stays null.
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 1, 1, 1.0, 0.0), 1);
    EXPECT_EQ(text, nullptr);

    // a perfect negative correlation: p at its limit, Eta squared 1
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 12, 10, -1.0, 0.0), 1);
    std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6], label(ids::analysis::correlationLabel) + "  = -1");
    EXPECT_EQ(lines[8], "p <= 0.00001");
    EXPECT_EQ(lines[9], "Eta/su2/sn = 1");
    EXPECT_EQ(lines[10], "Eta/su2/sn/sdadj./sn = 1");
    freeMem(text);
    text = nullptr;

    // |r| at 0.99999 takes the limit too
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 5, 3, 0.99999, 1.0), 1);
    lines = linesOf(text);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[8], "p <= 0.00001");
    freeMem(text);
    text = nullptr;

    // a quadratic: n - df = 3, p not halved; r in exponent form when the
    // curve asks; a decimal comma from the result format
    curve.curveMode = 2;
    curve.valueLabels.exponentForm = 1;
    chart->valueBoxes[0].decimalSeparator = ',';
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 12, 9, 0.5, 1.0), 1);
    lines = linesOf(text);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[3], label(ids::analysis::divisorHeading) + " 1//(n-3):");
    EXPECT_EQ(lines[6], label(ids::analysis::correlationLabel) + "  = 5E-01");
    EXPECT_EQ(lines[7], "df = 9");
    // t is r * sqrt(df) / sqrt(1 - r * r), here 1.5 / 0.866 = 1.732.
    const double t = 0.5 * std::sqrt(9.0) / std::sqrt(0.75);
    char expected[64];
    std::snprintf(expected, sizeof expected, "p = %.5f", analysis::tProbability(9, t));
    std::string p = expected;
    for (char& c : p)
        if (c == '.') c = ',';
    while (p.back() == '0') p.pop_back();
    EXPECT_EQ(lines[8], p);
    // Eta squared is 0.5 * 0.5 = 0.25, in exponent form like r and with the decimal comma.
    EXPECT_EQ(lines[9], "Eta/su2/sn = 2,5E-01");
    freeMem(text);
    text = nullptr;

    // when n equals df the second divisor is left out
    curve.curveMode = 1;
    curve.valueLabels.exponentForm = 0;
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 4, 4, 0.5, 1.0), 1);
    // The second divisor would be n - 0 and repeat the first. Its heading, variance and deviation
    // are missing, so 11 - 3 = 8 lines remain.
    EXPECT_EQ(linesOf(text).size(), 8u);
}

// Without memory the block stops at once; what was appended is whole lines.
TEST_F(ResultLinesTest, StatisticsBlockWithoutMemory) {
    ASSERT_EQ(appendRegressionStatistics(chart.get(), &curve, &text, 12, 10, 0.9, 0.5), 1);
    const std::string whole = text;
    freeMem(text);
    text = nullptr;
    int failures = 0;
    // Fails the first allocation, then the second, and so on, until a run completes without
    // reaching the failing one. That run must reproduce the whole text and ends the loop.
    for (int n = 1; n < 50; ++n) {
        failAllocation(n);
        const int16_t result = appendRegressionStatistics(chart.get(), &curve, &text, 12, 10, 0.9, 0.5);
        // The flag is read before the failure is switched off, and that happens before the text is
        // copied and freed.
        const bool failed = allocationFailed();
        failAllocation(0);
        const std::string got = text ? text : "";
        freeMem(text);
        text = nullptr;
        if (!failed) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(got, whole);
            break;
        }
        ++failures;
        EXPECT_EQ(result, 0);
        // What was written must be a beginning of the whole text and end at a line feed, so a
        // failure never leaves half a line.
        EXPECT_EQ(whole.substr(0, got.size()), got);
        EXPECT_TRUE(got.empty() || got.back() == '\n');
        EXPECT_LT(got.size(), whole.size());
    }
    // One failure for each of the eleven lines. The count also catches a loop that never reached a
    // complete run, which would end with 49.
    EXPECT_EQ(failures, 11);
}

// The upper tail of chi-square against scipy's chi2.sf and, below the
// smallest double, mpmath's logarithm of it (gaussian_errors.txt): within
// 1e-6 of p everywhere, no underflow to 0, and a p as its text writes it.
TEST_F(ResultLinesTest, TheChiSquareTailIsScipysAndNeverZero) {
    int cases = 0;
    for (const std::string& line : fixtureLines("gaussian_errors.txt")) {
        std::istringstream in(line);
        std::string word;
        double df = 0, chiSquare = 0, logTail = 0, tail = 0;
        // The file holds other records too; those not starting with "tail" are skipped.
        if (!(in >> word) || word != "tail") continue;
        in >> df >> chiSquare >> logTail >> tail;
        ++cases;
        const double got = analysis::logChiSquareTail(df, chiSquare);
        // A relative error of p is the absolute error of its logarithm.
        EXPECT_LE(std::fabs(got - logTail), 1e-6) << df << " " << chiSquare << ": " << got;
        // Below about 1e-300 exp comes close to the smallest normal double and loses precision, so
        // there only the logarithm is compared.
        if (tail > 1e-300) EXPECT_LE(std::fabs(std::exp(got) - tail), 1e-6 * tail) << df << " " << chiSquare;
        const std::string text = analysis::probabilityText(got, false);
        // A p written with nothing but zeros has none of these digits and fails.
        EXPECT_NE(text.find_first_of("123456789"), std::string::npos) << text;
        if (logTail < std::log(1e-5)) {
            // The floor of the decimal logarithm is the exponent of the written number: 3.2e-12
            // has the logarithm -11.49, so the text must contain E-12.
            const double decimal = logTail / std::log(10.0);
            EXPECT_NE(text.find("E" + std::to_string(static_cast<int>(std::floor(decimal)))), std::string::npos)
                << text << " for " << decimal;
        }
    }
    EXPECT_GE(cases, 10);
    struct Text {
        double p;
        const char* text;
    } texts[] = {
        {0.43127, "p = 0.43127"}, {1.0, "p = 1"}, {3.21456e-12, "p = 3.2146E-12"}, {9.999999e-7, "p = 1.0000E-6"}};
    for (const Text& t : texts) EXPECT_EQ(analysis::probabilityText(std::log(t.p), false), t.text) << t.p;
    EXPECT_EQ(analysis::probabilityText(std::log(0.5), true), "p = 0,5");
    // exp(-2000) is 0 in a double, so the text has to be built from the logarithm: -2000 / ln 10 =
    // -868.589, which is 2.5765E-869. The flag true selects the decimal comma.
    EXPECT_EQ(analysis::probabilityText(-2000.0, true), "p = 2,5765E-869");
    // The whole distribution lies above 0, so p is 1 and its logarithm 0. Zero degrees of freedom
    // give NaN.
    EXPECT_EQ(analysis::logChiSquareTail(5, 0), 0.0);
    EXPECT_TRUE(std::isnan(analysis::logChiSquareTail(0, 3)));
}

// The goodness-of-fit lines: with given sigma chi-square, df, chi-square per
// degree and p; with unit weights R² and the residual standard error, and
// the errors scaled by the root of chi-square per degree; without degrees of
// freedom chi-square alone.
TEST_F(ResultLinesTest, GoodnessOfFitSaysWhatItsErrorsAre) {
    ChartValueBox& box = chart->valueBoxes[0];
    box.decimals = 4;
    box.digits = 4;
    analysis::GoodnessOfFit fit;
    fit.chiSquare = 140;
    fit.points = 101;
    fit.parameters = 4;
    fit.givenSigma = true;
    fit.rSquare = 0.5;
    // Given sigmas already fix the size of the errors, so they are not rescaled even though
    // chi-square per degree is above 1.
    EXPECT_EQ(analysis::standardErrorScale(fit), 1.0);
    ASSERT_EQ(analysis::appendGoodnessOfFit(chart.get(), &text, fit), 1);
    std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0], "Goodness of Fit:");
    // df is 101 - 4 = 97, and 140 / 97 = 1.4433 per degree.
    EXPECT_NE(lines[1].find(" = 140.0000, df = 97, "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("//df = 1.4433"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "p = 0.00282");
    freeMem(text);
    text = nullptr;

    fit.givenSigma = false;
    // Chosen so that chi-square per degree is 0.04, whose root 0.2 is both the error scale and the
    // residual standard error.
    fit.chiSquare = 97 * 0.04;
    EXPECT_DOUBLE_EQ(analysis::standardErrorScale(fit), 0.2);
    ASSERT_EQ(analysis::appendGoodnessOfFit(chart.get(), &text, fit), 1);
    lines = linesOf(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    // Without given sigmas the third line holds R² and the residual error instead of p. R² is
    // written as 0.5 without padding, while the error takes the four decimals of the box.
    EXPECT_EQ(lines[2].find("p ="), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(" = 0.5, " + label(ids::analysis::residualErrorLabel) + " = 0.2000"), std::string::npos)
        << lines[2];
    freeMem(text);
    text = nullptr;

    // As many points as parameters leave df = 0. The scale is then 0 instead of a division by
    // zero, and only the heading and the chi-square line remain.
    fit.points = 4;
    EXPECT_EQ(analysis::standardErrorScale(fit), 0.0);
    ASSERT_EQ(analysis::appendGoodnessOfFit(chart.get(), &text, fit), 1);
    EXPECT_EQ(linesOf(text).size(), 2u) << text;
    freeMem(text);
    text = nullptr;
    ASSERT_EQ(analysis::appendErrorSourceLine(&text, true), 1);
    ASSERT_EQ(analysis::appendErrorSourceLine(&text, false), 1);
    EXPECT_EQ(std::string(text),
              label(ids::analysis::errorsFromSigmaNote) + "\n" + label(ids::analysis::errorsFromResidualsNote) + "\n");
}
