// The column evaluator and the model evaluator: empty cells in arithmetic,
// errors, the printed result, the range functions, CUM and DIF, dates, the
// missing-value marker, random numbers and the depth of the value stack.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "table/formulalink.h"
#include "table/formularecalc.h"
#include "table/tablecells.h"
#include "tablefixture.h"

namespace {

// The outcome of evaluating a formula on one line. text counts when ok is set, errorId when it is
// not; an errorId of 0 then means that the line failed without a message of its own.
struct LineResult {
    int16_t ok;
    std::string text;
    int32_t errorId;
};

// Evaluates formulas in two ways: evaluate() calls the evaluator directly for one line, while
// recalc() goes through recalcColumns and leaves its results in the table's cells.
class FormulaEvalTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        resizeTable(doc, 6, 9);
    }
    void put(int32_t line, int32_t column, const char* text) { setCellText(doc, line, column, text, 0); }
    // Compiles the formula as a column formula (last argument 0; modelValue passes 1) and
    // evaluates it on one line as if it belonged to column 8. The result is returned and not
    // written to a cell. A formula that does not compile is recorded as a failure, but the
    // evaluation still runs.
    LineResult evaluate(const char* formula, int32_t line = 1, int32_t decimals = 2) {
        FormulaCodeHolder holder;
        int16_t error = 0;
        EXPECT_TRUE(compileFormula(formula, &holder.code, &error, 0)) << formula;
        FormulaEvalContext context;
        context.doc = doc;
        context.firstLine = 1;
        context.lastLine = 5;
        context.column = 8;
        context.decimals = decimals;
        LinkCache cache;
        LineResult r;
        r.ok = evaluateFormula(&context, &cache, line, &holder.code, &r.text, &r.errorId);
        // recalcColumns closes linked tables at its end; this path does not go through it, so the
        // tables are closed here.
        closeLinkedTables(doc);
        return r;
    }
    // Sets a formula on a column and recalculates that column.
    void recalc(int32_t column, const char* formula, int32_t first = 1, int32_t last = 5) {
        doc->columnRecords[column].formula = formula;
        doc->columnRecords[column].formulaFirstLine = first;
        doc->columnRecords[column].formulaLastLine = last;
        // A column number recalculates that column alone; -1 would take all formula columns.
        // Columns that feed this one must therefore have been calculated before.
        recalcColumns(doc, column);
    }
};

// Evaluates a model formula at x with a = 2 and b = 3. Parameters count from slot 1, so slot 0 is
// a filler. The value is returned even when *ok is 0, and then says nothing.
double modelValue(const char* formula, double x, int16_t* ok, int32_t* errorId) {
    FormulaCodeHolder holder;
    int16_t error = 0;
    EXPECT_TRUE(compileFormula(formula, &holder.code, &error, 1)) << formula;
    const double parameters[11] = {0, 2, 3};
    double y = 0;
    // Library functions set errno but do not clear it, so without this a test could see the value
    // left by an earlier evaluation.
    errno = 0;
    *ok = evaluateCompiledFormula(&holder.code, parameters, x, &y, errorId);
    return y;
}

} // namespace

// An empty cell drops out of a sum, a difference, a divisor or an exponent: with S1 empty and S2 =
// 5, S1-S2 is -5 and S2/S1 is 5. As a factor, dividend or base it makes the result empty, as does
// an operation on two empty cells. A zero divisor is an error even under an empty dividend. The
// range functions skip empty cells, so STABW(S1:S3) sees 5 and 7: the squared deviations 1 + 1
// over n - 1 = 1 give 1.41, and STERR divides that by the root of 2.
TEST_F(FormulaEvalTest, ColumnEvaluatorCases) {
    // Line 1: column 1 empty, column 2 = 5, column 3 = 7, column 4 a text,
    // columns 5 to 7 empty.
    put(1, 2, "5");
    put(1, 3, "7");
    put(1, 4, "abc");
    struct Case {
        const char* formula;
        int16_t ok;
        const char* text; // when ok
        // 0 stands for a failure without a message: a text used as a number, a column outside the
        // table, a range that is reversed or has one column, or too few values for the function.
        uint32_t errorId; // when failed
    } cases[] = {
        {"S1+S2", 1, "5.00", 0},
        {"S1-S2", 1, "-5.00", 0},
        {"S2-S1", 1, "5.00", 0},
        {"S1*S2", 1, "", 0},
        {"S2/S1", 1, "5.00", 0},
        {"S1/S2", 1, "", 0},
        {"S1+S5", 1, "", 0},
        {"S1-S5", 1, "", 0},
        {"-S1", 1, "", 0},
        {"S1^2", 1, "", 0},
        {"S2^S1", 1, "5.00", 0},
        {"S2/0", 0, nullptr, ids::table::divisionByZero},
        {"S1/0", 0, nullptr, ids::table::divisionByZero},
        {"(-8)^(1/3)", 0, nullptr, ids::table::invalidPower},
        {"(-8)^3", 1, "-512.00", 0},
        {"0^0", 0, nullptr, ids::table::invalidPower},
        {"0^(-1)", 0, nullptr, ids::table::invalidPower},
        {"EXP(701)", 0, nullptr, ids::table::exponentTooLarge},
        {"EXP(-701)", 0, nullptr, ids::table::exponentTooLarge},
        {"EXP(0)", 1, "1.00", 0},
        {"LN(0)", 0, nullptr, ids::table::logOfNonPositive},
        {"LOG(-1)", 0, nullptr, ids::table::logOfNonPositive},
        {"LOG(1000)", 1, "3.00", 0},
        {"SQRT(-1)", 0, nullptr, ids::table::sqrtOfNegative},
        {"SQRT(S1)", 1, "", 0},
        {"ACOSH(0.5)", 0, nullptr, ids::table::acoshOutOfRange},
        {"ATANH(1)", 0, nullptr, ids::table::atanhOutOfRange},
        {"ABS(-2)", 1, "2.00", 0},
        {"FAC(5.9)", 1, "120.00", 0},
        {"DEG(PI)", 1, "180.00", 0},
        {"LINE*10", 1, "10.00", 0},
        {"S4+1", 0, nullptr, 0},
        {"S9", 0, nullptr, 0},
        {"SUM(S2:S2)", 0, nullptr, 0},
        {"SUM(S3:S2)", 0, nullptr, 0},
        {"SUM(S0:S2)", 0, nullptr, 0},
        {"SUM(S2:S9)", 0, nullptr, 0},
        {"SUM(S1:S3)", 1, "12.00", 0},
        {"MEAN(S1:S3)", 1, "6.00", 0},
        {"MIN(S1:S3)", 1, "5.00", 0},
        {"MAX(S1:S3)", 1, "7.00", 0},
        {"STABW(S1:S3)", 1, "1.41", 0},
        {"STERR(S1:S3)", 1, "1.00", 0},
        {"STABW(S1:S2)", 0, nullptr, 0},
        {"MIN(S5:S7)", 0, nullptr, 0},
        {"MEAN(S2:S4)", 0, nullptr, 0},
        {"RANDOM(S1)", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const LineResult r = evaluate(c.formula);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.text, c.text);
        } else {
            // The id is compared on failure alone; the text of a failed line is not looked at.
            EXPECT_EQ(static_cast<uint32_t>(r.errorId), c.errorId);
        }
    }
    // The evaluator reports errors through errorId and opens no message box itself; that is left
    // to the recalculation.
    EXPECT_TRUE(shownMessages().empty());
}

// STABW and STERR of values far from zero, where the one-pass sum of
// squares cancels. The expected values are Python's statistics.stdev of the
// same values (exact rational arithmetic, rounded once), divided by sqrt(n)
// for STERR.
TEST_F(FormulaEvalTest, DeviationOfValuesFarFromZero) {
    struct Case {
        std::vector<const char*> values; // S1, S2, ...
        double stabw;
        double sterr;
    } cases[] = {
        {{"1000000001", "1000000002", "1000000003"}, 1.0, 0.5773502691896258},
        {{"2451545.1", "2451545.2", "2451545.3"}, 0.09999999986030161, 0.05773502683830768},
        {{"1000000000000001", "1000000000000002", "1000000000000004", "1000000000000008"},
         3.095695936834452,
         1.547847968417226},
        {{"1E15", "1.000000000000003E15"}, 2.1213203435596424, 1.4999999999999998},
        {{"2459580.25", "2459581.5", "2459583.75", "2459590.125", "2459600.0625"}, 8.165093385871346, 3.65154077068845},
        {{"-999999999.5", "-999999999.25", "-999999999.75", "-999999999.125"},
         0.27716947282604315,
         0.13858473641302158},
        {{"1", "2", "3", "4", "5", "6", "7"}, 2.160246899469287, 0.816496580927726},
        {{"0.1", "0.2", "0.3"}, 0.09999999999999999, 0.057735026918962574},
        // A gap (an empty cell) is left out, as in the other range functions.
        {{"1000000001", "", "1000000003"}, 1.4142135623730951, 1.0},
        {{"5", "5", "5"}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        for (int32_t column = 1; column <= 7; ++column) put(1, column, "");
        int32_t column = 1;
        for (const char* v : c.values) put(1, column++, v);
        // column has moved one past the last value, so three values give "(S1:S3)". A gap counts
        // as a column here although it adds no value.
        const std::string range = "(S1:S" + std::to_string(column - 1) + ")";
        const struct {
            std::string formula;
            double expected;
        } results[] = {{"STABW" + range, c.stabw}, {"STERR" + range, c.sterr}};
        for (const auto& result : results) {
            SCOPED_TRACE(result.formula + " of " + c.values[0]);
            // The result comes back as printed text, so it is asked for with 14 decimals; the
            // usual two would round away the digits under test.
            const LineResult r = evaluate(result.formula.c_str(), 1, 14);
            ASSERT_TRUE(r.ok);
            const double got = std::strtod(r.text.c_str(), nullptr);
            // The relative part allows for large results, the absolute part for an expected value
            // of 0, where a relative tolerance alone would demand equality. For 1.0 the limit is
            // 1.1e-11.
            EXPECT_NEAR(got, result.expected, 1e-12 + 1e-11 * result.expected) << r.text;
        }
    }
}

// Plain notation holds up to 1E14 at least, and 1E15 has switched to an exponent; the same happens
// to tiny values such as 1E-15. Zero is kept out of that rule and prints as 0.00. A small negative
// value that rounds to zero keeps its sign, as -0.00.
TEST_F(FormulaEvalTest, ResultIsPrintedWithTheColumnsDecimals) {
    struct Case {
        const char* formula;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {"3.14159", 2, "3.14"},
        {"0", 2, "0.00"},
        {"1E15", 2, "1.00E+15"},
        {"1E-15", 2, "1.00E-15"},
        {"-1E15", 2, "-1.00E+15"},
        {"1E14", 2, "100000000000000.00"},
        {"2/3", 0, "1"},
        {"2/3", 14, "0.66666666666667"},
        {"123456.789", 1, "123456.8"},
        {"-0.001", 2, "-0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const LineResult r = evaluate(c.formula, 1, c.decimals);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.text, c.text);
    }
}

// The model evaluator differs from the column evaluator in places: EXP beyond its limits yields
// 1e300 or 1e-300 and succeeds, where a column formula fails with exponentTooLarge.
TEST_F(FormulaEvalTest, ModelEvaluator) {
    int16_t ok = 0;
    int32_t errorId = 0;
    // 2 + 3 * 4 = 14, which also shows that a and b are read from slots 1 and 2.
    EXPECT_DOUBLE_EQ(modelValue("a+b*x", 4, &ok, &errorId), 14);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(modelValue("EXP(701)", 0, &ok, &errorId), 1e300);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(modelValue("EXP(-701)", 0, &ok, &errorId), 1e-300);
    EXPECT_TRUE(ok);
    modelValue("a/(x-1)", 1, &ok, &errorId);
    EXPECT_FALSE(ok);
    EXPECT_EQ(static_cast<uint32_t>(errorId), ids::table::divisionByZero);
    modelValue("(x-3)^a", 1, &ok, &errorId); // (-2)^2 is fine
    EXPECT_TRUE(ok);
    // (-8)^(2/3): a negative base needs a whole exponent, so this fails where (-2)^2 above
    // succeeds.
    modelValue("x^(a/3)", -8, &ok, &errorId);
    EXPECT_FALSE(ok);
    // modelValue cleared errno before the call, so the 1 was set by this evaluation.
    EXPECT_EQ(errno, 1);
    modelValue("ASIN(x)", 2, &ok, &errorId); // outside the domain
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(modelValue("MEAN(a:b)+x", 5, &ok, &errorId), 5); // MEAN is the code's meanValue, 0
    EXPECT_TRUE(ok);
    // With x = 5 and a = 2 the sum is 5 + 2; there is no column to run down in a model.
    EXPECT_DOUBLE_EQ(modelValue("CUM(x)+DIF(a)", 5, &ok, &errorId), 7); // pass their value through
    EXPECT_TRUE(ok);
}

// Both functions work on the result found above in the formula's own column, so the lines must be
// calculated from top to bottom. CUM adds to it, and an empty cell leaves the sum as it was: 1, 3,
// 3, 6. DIF subtracts the line's value from it: 10, then 10 - 3 = 7, then 7 - 2 = 5.
TEST_F(FormulaEvalTest, CumAndDifRunDownTheirOwnColumn) {
    const char* values[] = {"1", "2", "", "3"};
    for (int i = 0; i < 4; ++i) put(i + 1, 1, values[i]);
    recalc(2, "CUM(S1)", 1, 4);
    EXPECT_STREQ(getCellText(doc, 1, 2), "1.00");
    EXPECT_STREQ(getCellText(doc, 2, 2), "3.00");
    EXPECT_STREQ(getCellText(doc, 3, 2), "3.00");
    EXPECT_STREQ(getCellText(doc, 4, 2), "6.00");

    const char* more[] = {"10", "3", "2"};
    for (int i = 0; i < 3; ++i) put(i + 1, 3, more[i]);
    recalc(4, "DIF(S3)", 1, 3);
    EXPECT_STREQ(getCellText(doc, 1, 4), "10.00");
    EXPECT_STREQ(getCellText(doc, 2, 4), "7.00");
    EXPECT_STREQ(getCellText(doc, 3, 4), "5.00");
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(FormulaEvalTest, CumOverALongEmptyStretchStaysLinear) {
    // The column stays empty below line 1 for 100,000 lines, so every line
    // looks for the value of line 1; a look through every line above would
    // take minutes.
    constexpr int32_t kLines = 100000;
    resizeTable(doc, kLines + 1, 4);
    put(1, 1, "4");
    // Column 3 holds a factor on the first and the last line alone. In between the product has an
    // empty factor and stays empty, which makes the long gap in column 2.
    put(1, 3, "1");
    put(kLines, 3, "1");
    put(kLines - 1, 1, "");
    recalc(2, "CUM(S1)*S3", 1, kLines);
    EXPECT_STREQ(getCellText(doc, 1, 2), "4.00");
    EXPECT_STREQ(getCellText(doc, 2, 2), "");
    EXPECT_STREQ(getCellText(doc, kLines - 1, 2), "");
    // Column 1 is empty here, so CUM passes on the 4 found 99,999 lines above, and the factor 1
    // makes it visible.
    EXPECT_STREQ(getCellText(doc, kLines, 2), "4.00");
}

TEST_F(FormulaEvalTest, DatesThroughAColumnFormatBothWays) {
    put(1, 1, "24.12.2020");
    put(2, 1, "01.03.1999");
    put(3, 1, "not a date");
    recalc(2, "DATETONUMBER(\"DD.MM.YYYY\",S1)", 1, 3);
    // This reads the number printed into column 2, so the recalculation of column 2 has to come
    // first.
    recalc(3, "NUMBERTODATE(\"DD.MM.YYYY\",S2)", 1, 3);
    EXPECT_STREQ(getCellText(doc, 1, 3), "24.12.2020");
    EXPECT_STREQ(getCellText(doc, 2, 3), "01.03.1999");
    EXPECT_STREQ(getCellText(doc, 3, 2), ""); // no match: empty
    EXPECT_STREQ(getCellText(doc, 3, 3), "");
    // One day is 8,640,000 hundredths of a second.
    const double dec24 = std::stod(getCellText(doc, 1, 2));
    put(4, 1, "25.12.2020");
    recalc(2, "DATETONUMBER(\"DD.MM.YYYY\",S1)", 1, 4);
    EXPECT_DOUBLE_EQ(std::stod(getCellText(doc, 4, 2)) - dec24, 8640000);

    // A format without month or year is a duration.
    put(1, 5, "01:30");
    recalc(6, "DATETONUMBER(\"hh:mm\",S5)", 1, 1);
    // 90 minutes * 60 seconds * 100 hundredths = 540,000.
    EXPECT_STREQ(getCellText(doc, 1, 6), "540000.00");
    recalc(7, "NUMBERTODATE(\"hh:mm\",S6)", 1, 1);
    EXPECT_STREQ(getCellText(doc, 1, 7), "01:30");
}

TEST_F(FormulaEvalTest, TheMissingValueMarker) {
    // Equal to the marker "-999" as a number but not as a text, which is what tells the two ways
    // of comparing apart.
    put(1, 1, "-999.0");
    put(1, 2, "5");
    doc->missingEnabled = 1;
    std::strcpy(doc->missingMarker, "-999");
    doc->missingNumeric = 1;
    // The marked cell counts as empty, so the sum is 5. Where the marker does not apply, the cell
    // is an ordinary number and the sum is -999 + 5 = -994.
    EXPECT_EQ(evaluate("S1+S2").text, "5.00");
    doc->missingNumeric = 0; // texts must be equal now
    EXPECT_EQ(evaluate("S1+S2").text, "-994.00");
    put(1, 1, "-999");
    EXPECT_EQ(evaluate("S1+S2").text, "5.00");
    doc->missingEnabled = 0;
    EXPECT_EQ(evaluate("S1+S2").text, "-994.00");
}

TEST_F(FormulaEvalTest, RandomNumbersDifferByLineAndRecalculation) {
    recalc(2, "RANDOM(1)", 1, 5);
    std::string first[6];
    for (int line = 1; line <= 5; ++line) {
        first[line] = getCellText(doc, line, 2);
        const double v = std::stod(first[line]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
    EXPECT_NE(first[1], first[2]);
    // Recalculated once with 14 decimals before the text is kept: a comparison with the old
    // two-decimal text would differ by its format alone, whatever numbers were drawn.
    doc->columnRecords[2].formulaDecimals = 14;
    recalcColumns(doc, 2);
    const std::string again = getCellText(doc, 1, 2);
    recalcColumns(doc, 2);
    EXPECT_NE(again, getCellText(doc, 1, 2));
}

// The code is built by hand from number tokens, which push a value and take none off, so the count
// of tokens is also the depth reached.
TEST_F(FormulaEvalTest, AStackDeeperThanTheCodeNeedsFailsTheLineQuietly) {
    FormulaCode code;
    code.count = kFormulaStackDepth + 1; // pushes one more value than the stack holds
    for (int i = 0; i < code.count; ++i) {
        code.tokens[i] = FormulaToken{};
        code.tokens[i].opcode = FormulaOpcode::number;
        code.tokens[i].number = 1;
    }
    FormulaEvalContext context;
    context.doc = doc;
    context.column = 8;
    LinkCache cache;
    std::string text;
    // A start value other than 0 shows that the evaluator itself writes the 0 of a failure without
    // a message.
    int32_t errorId = 99;
    EXPECT_FALSE(evaluateFormula(&context, &cache, 1, &code, &text, &errorId));
    EXPECT_EQ(errorId, 0);
    code.count = kFormulaStackDepth; // one value fewer fits
    EXPECT_TRUE(evaluateFormula(&context, &cache, 1, &code, &text, &errorId));
    EXPECT_EQ(text, "1.00");
    EXPECT_TRUE(shownMessages().empty());
}
