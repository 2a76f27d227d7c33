// The formula compiler: the language's cases, the caret after an error, the
// token limit, parameter mode and the release of string literals.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "tests/support/allocfail.h"

namespace {

// Compiles formulas from text and checks the success flag, the error code, the caret position and
// the tokens that compileFormula leaves. Each Compiled keeps the results of one formula together,
// and compile fills it from a text and a parameter mode. Where the value matters, the code goes on
// to evaluateCompiledFormula, either directly or through modelValue. The tokens are in postfix
// order, operands before their operation, and the tests rely on that when they index or count
// them.
struct Compiled {
    FormulaCodeHolder holder;
    int16_t ok = 0;
    // Starts at a value that is no error code, so a check for 0 after a success passes only if
    // compileFormula has set it.
    int16_t error = -1;
    FormulaCode& code() { return holder.code; }
};

// Mode 0 is the language of column formulas, with references such as S1. Mode 1 is that of model
// formulas, where x and the parameters a to j are names.
void compile(Compiled& c, const std::string& text, int16_t paramMode = 0) {
    c.ok = compileFormula(text.c_str(), &c.code(), &c.error, paramMode);
}

// The model value of a compiled formula without parameters.
double modelValue(const FormulaCode& code) {
    // Parameters are numbered from 1, so ten of them need eleven entries and entry 0 stays unused.
    const double parameters[11] = {};
    double result = 0;
    int32_t errorId = 0;
    EXPECT_TRUE(evaluateCompiledFormula(&code, parameters, 0, &result, &errorId));
    return result;
}

// "n1 n2 + ..." of k numbers: 2k - 1 tokens; a leading '-' adds one.
std::string sumOfOnes(int k, bool negated) {
    // Three numbers with the sign give "-1+1+1", which is three numbers, one negation and two
    // additions: 6 tokens, or 2k.
    std::string text = negated ? "-1" : "1";
    for (int i = 1; i < k; ++i) text += "+1";
    return text;
}

} // namespace

// The cases fix some limits of the grammar. A sign may start a formula or a parenthesis but not
// follow an operator, and powers do not chain: "2^3^2" stops at its second '^', while "(2^3)^2"
// compiles.
TEST(FormulaCompiler, CasesOfTheLanguage) {
    struct Case {
        const char* text;
        int16_t paramMode;
        int16_t error; // 0: compiles
        // Counted from 0, it is the last character of the token that was refused, or of the text
        // when that ends too early. "SINX(1)" gives 3, the X, and "(1+2" gives 3, the 2.
        int32_t caret; // after an error
    } cases[] = {
        {"2*-3", 0, FormulaError::syntax, 2},
        {"2*(-3)", 0, 0, 0},
        {"2^3^2", 0, FormulaError::textAfterEnd, 3},
        {"(2^3^2)", 0, FormulaError::closeExpected, 4},
        {"(2^3)^2", 0, 0, 0},
        {"1,5+1", 0, 0, 0},
        {"SIN(S1)  # note", 0, 0, 0},
        {"sin(s1)", 0, 0, 0},
        {"b*x", 1, FormulaError::parameterGap, 2},
        {"a+b*x", 1, 0, 0},
        {"K", 1, FormulaError::unknownName, 0},
        {"x", 0, FormulaError::unknownName, 0},
        {"a+PI*x", 1, 0, 0},
        {"LINE", 0, 0, 0},
        {"LINE()", 0, FormulaError::textAfterEnd, 4},
        {"LINE*a", 1, FormulaError::lineInModel, 3},
        {"SIN 1", 0, FormulaError::openExpected, 4},
        {"SIN", 0, FormulaError::openExpected, 2},
        {"MEAN(S1:S3)", 0, 0, 0},
        {"MEAN(S1,S3)", 0, FormulaError::colonExpected, 7},
        {"MEAN(1:S3)", 0, FormulaError::stringOrReferenceExpected, 5},
        {"NUMBERTODATE(\"DD.MM.YYYY\",S2)", 0, 0, 0},
        {"NUMBERTODATE(\"DD.MM.YYYY\",S2)+1", 0, FormulaError::numberToDateNotWhole, 30},
        {"NUMBERTODATE(\"D\",S2)", 0, FormulaError::numberToDateNotWhole, 19},
        {"2*NUMBERTODATE(\"DD.MM.YYYY\",S2)", 0, FormulaError::numberToDateNotWhole, 30},
        {"DATETONUMBER(\"DD.MM.YYYY\" S2)", 0, FormulaError::commaExpected, 27},
        {"LINK(\"A.QTF\", 3)", 0, 0, 0},
        {"LINK(\"A.CSV\", \"Q7LINK SEP=;\", S1+1)", 0, 0, 0},
        {"LINK(3)", 0, FormulaError::stringOrReferenceExpected, 5},
        {"LINK(\"a\" \"b\")", 0, FormulaError::commaExpected, 11},
        {"LINK(\"a\", \"b\" 3)", 0, FormulaError::commaExpected, 14},
        {"\"abc\"", 0, FormulaError::syntax, 4},
        {"LINK(\"open", 0, FormulaError::commaExpected, 9},
        {"1+*2", 0, FormulaError::syntax, 2},
        {"1 $ 2", 0, FormulaError::badCharacter, 2},
        {"S32767+1", 0, 0, 0},
        {"S32768", 0, FormulaError::unknownName, 5},
        {"SINX(1)", 0, FormulaError::unknownName, 3},
        {"", 0, FormulaError::syntax, 0},
        {"(1+2", 0, FormulaError::closeExpected, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Compiled compiled;
        compile(compiled, c.text, c.paramMode);
        // The flag is compared with a bool, so a success has to be exactly 1.
        EXPECT_EQ(compiled.ok, c.error == 0);
        EXPECT_EQ(compiled.error, c.error);
        // The position means something only after an error; the 0 in the rows that compile is not
        // checked.
        if (c.error) {
            EXPECT_EQ(compiled.code().pos, c.caret);
        }
    }
}

// The values also fix precedence and grouping. "-2^2" is -4 because the power binds tighter than
// the sign, "1-2-3" is -4 because subtraction groups from the left, and a lone "." reads as 0.
TEST(FormulaCompiler, NumbersAcceptBothSeparatorsAndExponents) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1,5+1", 2.5},   {"1.5E-3", 1.5e-3}, {"1.5e-3", 1.5e-3}, {"2E3", 2000},   {".5", 0.5},
                 {".", 0},         {"-2^2", -4},       {"2*(-3)", -6},     {"(2^3)^2", 64}, {"PI", kFormulaPi},
                 {"e", kFormulaE}, {"1-2-3", -4},      {"8/4/2", 1},       {"-2*3+1", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Compiled compiled;
        compile(compiled, c.text);
        // Stops the test here, since code that did not compile has no value to compare.
        ASSERT_TRUE(compiled.ok);
        EXPECT_DOUBLE_EQ(modelValue(compiled.code()), c.value);
    }
}

TEST(FormulaCompiler, CodeOfReferencesAndRanges) {
    Compiled lower, upper;
    compile(lower, "sin(s1)");
    // S and C both introduce a column, and case does not matter, so the two texts must give
    // identical tokens.
    compile(upper, "SIN(C1)");
    ASSERT_TRUE(lower.ok && upper.ok);
    ASSERT_EQ(lower.code().count, 2);
    ASSERT_EQ(upper.code().count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lower.code().tokens[i].opcode, upper.code().tokens[i].opcode);
        EXPECT_EQ(lower.code().tokens[i].operand, upper.code().tokens[i].operand);
    }
    EXPECT_EQ(lower.code().tokens[0].opcode, FormulaOpcode::reference);
    EXPECT_EQ(lower.code().tokens[0].operand, 1);
    EXPECT_EQ(lower.code().tokens[1].operand, FormulaFunction::sin);

    Compiled mean;
    compile(mean, "MEAN(S1:S3)");
    ASSERT_TRUE(mean.ok);
    // A range becomes two plain numbers, the first and last column, followed by the call. They are
    // not references, so no cell is read for them.
    ASSERT_EQ(mean.code().count, 3);
    EXPECT_EQ(mean.code().tokens[0].opcode, FormulaOpcode::number);
    EXPECT_EQ(mean.code().tokens[0].number, 1);
    EXPECT_EQ(mean.code().tokens[1].opcode, FormulaOpcode::number);
    EXPECT_EQ(mean.code().tokens[1].number, 3);
    EXPECT_EQ(mean.code().tokens[2].opcode, FormulaOpcode::call);
    EXPECT_EQ(mean.code().tokens[2].operand, FormulaFunction::mean);

    Compiled link;
    compile(link, "LINK(\"A B.QTF\", \"opts\", 2+1)");
    ASSERT_TRUE(link.ok);
    // The six tokens are the two strings, 2, 1, the addition and the call, which puts the call at
    // index 5.
    ASSERT_EQ(link.code().count, 6);
    EXPECT_STREQ(link.code().tokens[0].text, "A B.QTF");
    EXPECT_STREQ(link.code().tokens[1].text, "opts");
    EXPECT_EQ(link.code().tokens[5].operand, FormulaFunction::link);
    // The release returns the number of tokens, not of strings. It comes last because the texts
    // compared above belong to the code.
    EXPECT_EQ(freeFormulaCode(&link.code()), 6);
}

TEST(FormulaCompiler, ParameterMode) {
    Compiled model;
    compile(model, "a+b*x", 1);
    ASSERT_TRUE(model.ok);
    EXPECT_EQ(model.code().paramCount, 2);

    Compiled five;
    compile(five, "a+B+c+d*e", 1); // e is parameter 5, B parameter 2
    ASSERT_TRUE(five.ok);
    EXPECT_EQ(five.code().paramCount, 5);
    // In mode 0 the name e is Euler's number, so the count alone is not enough: a reference to
    // parameter 5 must really be among the tokens.
    bool sawE = false;
    for (int i = 0; i < five.code().count; ++i)
        if (five.code().tokens[i].opcode == FormulaOpcode::reference && five.code().tokens[i].operand == 5) sawE = true;
    EXPECT_TRUE(sawE);

    Compiled all;
    compile(all, "a+b+c+d+e+f+g+h+i+J*X", 1);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.code().paramCount, 10);
    // Each parameter has its own number as value, so the sum shows whether the names reach the
    // right entries: 45 for a to i, plus 10 * 2 for J*X, is 65.
    const double parameters[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    double y = 0;
    int32_t errorId = 0;
    ASSERT_TRUE(evaluateCompiledFormula(&all.code(), parameters, 2, &y, &errorId));
    EXPECT_DOUBLE_EQ(y, 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 * 2);

    Compiled noParameters;
    compile(noParameters, "2*x", 1);
    ASSERT_TRUE(noParameters.ok);
    // The variable x is not counted as a parameter.
    EXPECT_EQ(noParameters.code().paramCount, 0);

    Compiled column;
    compile(column, "S1", 0);
    ASSERT_TRUE(column.ok);
    EXPECT_EQ(column.code().paramCount, 0);
}

// errno left by an earlier call (a failed lookup gives ENOENT, 2) is not the
// formula's failure; a domain error of its own still is.
TEST(FormulaCompiler, TheModelCountsOnlyItsOwnErrno) {
    // With a = 3 and x = 2 the first formula gives 6, and the second takes the logarithm of 0,
    // which must fail whatever errno held before.
    const double parameters[11] = {0, 3};
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"a*x", true}, {"LOG(x-2)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Compiled model;
        compile(model, c.text, 1);
        ASSERT_TRUE(model.ok);
        for (int before : {0, 1, 2, EDOM}) {
            // Set directly before the evaluation, so that no other call can change errno in
            // between.
            errno = before;
            double y = 0;
            int32_t errorId = 0;
            EXPECT_EQ(evaluateCompiledFormula(&model.code(), parameters, 2, &y, &errorId) != 0, c.ok) << before;
            if (c.ok) {
                EXPECT_DOUBLE_EQ(y, 6);
            }
        }
    }
}

TEST(FormulaCompiler, HundredTokensCompileAndOneMoreFails) {
    // 50 numbers and 49 additions make 99 tokens, and the sign brings them to 100. The 51 numbers
    // of the next text need 50 additions, which makes 101.
    const std::string hundred = sumOfOnes(50, true);
    const std::string hundredOne = sumOfOnes(51, false);
    Compiled ok, tooLong;
    compile(ok, hundred);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.code().count, 100);
    compile(tooLong, hundredOne);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.error, FormulaError::tooManyTokens);
    // The 101st token is the last '+', emitted after its operand was read.
    EXPECT_EQ(tooLong.code().pos, static_cast<int32_t>(hundredOne.size()) - 1);

    // A literal that would be the 101st token is released with the code.
    std::string literal = sumOfOnes(49, true) + "+LINK(\"x\",1)";
    Compiled withLiteral;
    compile(withLiteral, literal);
    EXPECT_FALSE(withLiteral.ok);
    EXPECT_EQ(withLiteral.error, FormulaError::tooManyTokens);
}

TEST(FormulaCompiler, AnOpenLiteralEndsWithTheText) {
    // The comma after "open" lies inside the unclosed literal and cannot separate arguments, so
    // the compiler reaches the end of the text still expecting one.
    Compiled open;
    compile(open, "LINK(\"open, 3)");
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.error, FormulaError::commaExpected);
    // The literal swallowed the rest of the text.
    EXPECT_EQ(open.code().count, 1);
    EXPECT_STREQ(open.code().tokens[0].text, "open, 3)");
}

TEST(FormulaCompiler, NoMemoryForALiteralIsError11) {
    Compiled compiled;
    failAllocation(1);
    compile(compiled, "LINK(\"A.QTF\", 1)");
    // Switched back before the checks, so that the simulated failure does not reach into them or
    // into later tests.
    failAllocation(0);
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.error, FormulaError::noStringMemory);
}

TEST(FormulaCompiler, EveryErrorCodeHasItsText) {
    // The index is the error code, so the order of the entries matters and the text ids need not
    // ascend. The loop runs to FormulaError::count, so a new code needs its entry here as well.
    const uint32_t expected[] = {0x04D20012, 0x04D20013, 0x04D20014, 0x04D20016, 0x04D20017, 0x04D20018,
                                 0x04D20019, 0x04D2001A, 0x04D20061, 0x04D20062, 0x04D20063, 0x04D2001B,
                                 0x04D2001C, 0x04D2001D, 0x04D2001E, 0x04D20015, 0x04D2001F};
    for (int16_t code = 0; code < FormulaError::count; ++code) EXPECT_EQ(formulaErrorText(code), expected[code]);
    // The 17 codes run from 0 to 16, so 17 and -1 are the nearest values outside, and both must
    // give 0 instead of reading past the table.
    EXPECT_EQ(formulaErrorText(17), 0u);
    EXPECT_EQ(formulaErrorText(-1), 0u);
}
