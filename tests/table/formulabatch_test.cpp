// Model formulas evaluated in blocks: every value, and every value after a
// change of one parameter, equal to the point-by-point evaluation's to the
// last bit; a block fails where a point fails; codes whose values depend on
// the order of evaluation are left to the point-by-point evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "table/formulabatch.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"

namespace formulabatch_test {

struct Compiled {
    explicit Compiled(const char* text) {
        int16_t error = 0;
        ok = compileFormula(text, &holder.code, &error, 1) != 0;
    }
    FormulaCodeHolder holder;
    bool ok = false;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The point-by-point value, or NaN when that evaluation fails.
double pointValue(const FormulaCode* code, const double* params, double x) {
    double v = 0;
    int32_t errorId = 0;
    return evaluateCompiledFormula(code, params, x, &v, &errorId) ? v : std::nan("");
}

constexpr const char* kFormulas[] = {
    "a+b*EXP(-((x-c)/d)^2)+e*EXP(-((x-f)/g)^2)+h*EXP(-((x-i)/j)^2)",
    "a*EXP(-b*x)+c*EXP(-((x-d)^2)/e^2)+f*EXP(-((x-g)^2)/h^2)",
    "(a+b*x+c*x^2+d*x^3)/(1+e*x+f*x^2+g*x^3)",
    "a*SIN(b*x)+COS(c)*ATAN(x/d)-SQRT(ABS(x))*LN(1+x*x)/LOG(10+e)",
    "-a*TANH(x)+SINH(b/10)*COSH(x/100)+ASINH(x)*DEG(c)/RAD(d)",
    "a/(1+EXP(b-c*x))",
};

// 300 points across two blocks, values of every sign, huge and tiny x.
std::vector<double> sampleXs() {
    std::vector<double> xs;
    for (int i = 0; i < 300; ++i) xs.push_back(-7.5 + 0.05 * i + (i % 7 == 0 ? 1e-9 : 0));
    xs[17] = 1e200;
    xs[18] = -1e-300;
    return xs;
}

TEST(FormulaBatch, BlocksAndShiftedParametersGiveTheSameBitsAsPointByPoint) {
    const std::vector<double> xs = sampleXs();
    double params[11] = {0, 0.5, 4.0, 2.0, 0.6, 6.0, 5.0, 0.9, 3.0, 8.0, 0.7};
    for (const char* text : kFormulas) {
        SCOPED_TRACE(text);
        Compiled c(text);
        ASSERT_TRUE(c.ok);
        FormulaBatch batch;
        ASSERT_TRUE(prepareFormulaBatch(&c.holder.code, &batch));
        std::vector<double> base(batch.count * kFormulaBlock), shifted(batch.count * kFormulaBlock);
        for (size_t first = 0; first < xs.size(); first += kFormulaBlock) {
            const int count = static_cast<int>(std::min<size_t>(kFormulaBlock, xs.size() - first));
            const double* y = evaluateFormulaBlock(&batch, params, xs.data() + first, count, base.data());
            bool pointsOk = true;
            for (int i = 0; i < count; ++i) pointsOk &= !std::isnan(pointValue(&c.holder.code, params, xs[first + i]));
            ASSERT_EQ(y != nullptr, pointsOk);
            if (!y) continue;
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(sameBits(y[i], pointValue(&c.holder.code, params, xs[first + i]))) << i;
            for (int l = 1; l <= 10; ++l) {
                const double kept = params[l];
                params[l] = kept + kept / 50;
                const double* s =
                    evaluateShiftedBlock(&batch, params, l, xs.data() + first, count, base.data(), shifted.data());
                ASSERT_NE(s, nullptr);
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE(sameBits(s[i], pointValue(&c.holder.code, params, xs[first + i]))) << l << " " << i;
                params[l] = kept;
            }
        }
    }
}

// A point that the point-by-point evaluation fails fails its block: a
// division by x at 0, a root or logarithm out of its domain, a power of 0
// to a negative exponent, and an arcsine out of range raised to the power 0
// (finite, but the evaluator fails it by errno).
TEST(FormulaBatch, APointThatFailsFailsItsBlock) {
    struct Case {
        const char* text;
        double goodX, failingX;
    };
    const Case cases[] = {
        {"a/x", 3, 0}, {"SQRT(x-a)", 3, 0.5}, {"LN(x)", 3, -1}, {"x^(-a)", 3, 0}, {"ASIN(x+a)^0", -0.5, 2}};
    double params[11] = {0, 1};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Compiled c(k.text);
        ASSERT_TRUE(c.ok);
        FormulaBatch batch;
        ASSERT_TRUE(prepareFormulaBatch(&c.holder.code, &batch));
        std::vector<double> base(batch.count * kFormulaBlock);
        const double good[] = {k.goodX, k.goodX, k.goodX};
        EXPECT_NE(evaluateFormulaBlock(&batch, params, good, 3, base.data()), nullptr);
        EXPECT_TRUE(std::isnan(pointValue(&c.holder.code, params, k.failingX)));
        const double bad[] = {k.goodX, k.failingX, k.goodX};
        EXPECT_EQ(evaluateFormulaBlock(&batch, params, bad, 3, base.data()), nullptr);
    }
}

TEST(FormulaBatch, RandomNumbersAndStackFaultsStayPointByPoint) {
    for (const char* text : {"a*RANDOM(1)+x", "x+RANDOMGAUSS(1)*a"}) {
        Compiled c(text);
        ASSERT_TRUE(c.ok) << text;
        FormulaBatch batch;
        EXPECT_FALSE(prepareFormulaBatch(&c.holder.code, &batch)) << text;
    }
    FormulaCode broken;
    broken.count = 1;
    broken.tokens[0].opcode = FormulaOpcode::add; // an operation without operands
    FormulaBatch batch;
    EXPECT_FALSE(prepareFormulaBatch(&broken, &batch));
}

TEST(FormulaBatch, TheDependenciesFollowTheParametersUsed) {
    Compiled c("a+b*EXP(-((x-c)/d)^2)");
    ASSERT_TRUE(c.ok);
    FormulaBatch batch;
    ASSERT_TRUE(prepareFormulaBatch(&c.holder.code, &batch));
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(formulaDependsOn(&batch, k)) << k;
    for (int k = 5; k <= 10; ++k) EXPECT_FALSE(formulaDependsOn(&batch, k)) << k;
}

} // namespace formulabatch_test
