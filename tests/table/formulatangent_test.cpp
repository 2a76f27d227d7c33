// Exact derivatives of model formulas by their parameters: every rule
// against a five-point difference of the formula's own values, the blocks
// equal to the point-by-point derivatives to the last bit, the points where
// a derivative does not exist, and the formulas left to differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "table/formulabatch.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "table/formulatangent.h"

namespace formulatangent_test {

struct Compiled {
    explicit Compiled(const char* text) {
        int16_t error = 0;
        ok = compileFormula(text, &holder.code, &error, 1) != 0;
    }
    FormulaCodeHolder holder;
    bool ok = false;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double valueAt(const FormulaCode* code, const double* params, double x) {
    double v = 0;
    int32_t errorId = 0;
    return evaluateCompiledFormula(code, params, x, &v, &errorId) ? v : std::nan("");
}

// The derivative by parameter k from the formula's values at four steps
// around it (error of the order of h^4).
double fivePoint(const FormulaCode* code, const double* params, int k, double x) {
    double p[11];
    std::memcpy(p, params, sizeof p);
    const double h = 1e-3 * std::fmax(std::fabs(params[k]), 1.0);
    double f[4];
    const double steps[4] = {-2 * h, -h, h, 2 * h};
    for (int i = 0; i < 4; ++i) {
        p[k] = params[k] + steps[i];
        f[i] = valueAt(code, p, x);
    }
    return (f[0] - 8 * f[1] + 8 * f[2] - f[3]) / (12 * h);
}

// Each function and operation of the language with its parameters where
// all is defined over x in [0.05, 4.5].
struct RuleCase {
    const char* formula;
    double params[11];
};
const RuleCase kRules[] = {
    {"a*EXP(-b*x)+c", {0, 3, 0.7, 0.5}},
    {"SIN(a*x)+COS(b*x)-TAN(c*x/10)", {0, 0.8, 1.3, 0.9}},
    {"ASIN(a*x/5)+ACOS(b*x/6)+ATAN(c*x)", {0, 0.9, 1.1, 2}},
    {"SINH(a*x)/COSH(b)+TANH(c*x-1)", {0, 0.6, 0.4, 0.8}},
    {"ASINH(a*x)+ACOSH(b+x)+ATANH(c*x/5)", {0, 1.5, 1.2, 0.9}},
    {"LOG(a*x)+LN(b+x)*SQRT(c*x)", {0, 2, 0.5, 3}},
    {"ABS(a-x)+DEG(b*x)/100+RAD(c)*x", {0, 2.2, 0.3, 40}},
    {"(a+b*x)^c+x^a-b^(c/2)", {0, 1.5, 0.7, 1.8}},
    {"(x-a)^2/b^2+c/(x+a)", {0, 1.2, 0.9, -2}},
    {"-a*x^b/(1+EXP(c-x))", {0, 1.3, 0.6, 2}},
};

std::vector<double> sampleXs() {
    std::vector<double> xs;
    for (int i = 0; i < 300; ++i) xs.push_back(0.05 + 0.015 * i);
    return xs;
}

// The block derivatives of every parameter, the point-by-point ones and the
// five-point differences.
TEST(FormulaTangent, EveryRuleMatchesDifferencesAndBlocksMatchPoints) {
    const std::vector<double> xs = sampleXs();
    for (const RuleCase& r : kRules) {
        SCOPED_TRACE(r.formula);
        Compiled c(r.formula);
        ASSERT_TRUE(c.ok);
        const FormulaCode* code = &c.holder.code;
        ASSERT_TRUE(formulaHasDerivatives(code));
        FormulaBatch batch;
        ASSERT_TRUE(prepareFormulaBatch(code, &batch));
        std::vector<double> values(batch.count * kFormulaBlock), tangents(batch.count * kFormulaBlock);
        const int16_t wanted[11] = {0, 1, 1, 1};
        for (size_t first = 0; first < xs.size(); first += kFormulaBlock) {
            const int count = static_cast<int>(std::min<size_t>(kFormulaBlock, xs.size() - first));
            ASSERT_NE(evaluateFormulaBlock(&batch, r.params, xs.data() + first, count, values.data()), nullptr);
            for (int k = 1; k <= 3; ++k) {
                ASSERT_TRUE(formulaDependsOn(&batch, k));
                const double* d = differentiateFormulaBlock(&batch, values.data(), k, count, tangents.data());
                ASSERT_NE(d, nullptr) << k;
                for (int i = 0; i < count; ++i) {
                    const double x = xs[first + i];
                    double point[11] = {};
                    differentiateFormulaAt(code, r.params, x, 3, wanted, point);
                    EXPECT_TRUE(sameBits(d[i], point[k])) << k << " at " << x << ": " << d[i] << " " << point[k];
                    const double numeric = fivePoint(code, r.params, k, x);
                    EXPECT_NEAR(d[i], numeric, 1e-7 * (1 + std::fabs(numeric))) << k << " at " << x;
                }
            }
        }
    }
}

// Where the value is defined but a derivative is not, or a step cannot
// move: x^b at x = 0 (0 by b, none by the base for b < 1), SQRT(a*x) at
// x = 0 (a flat 0), ABS at its corner (0, as a central difference gives),
// EXP beyond its limits (flat), a negative base by the exponent (no power
// between whole exponents).
TEST(FormulaTangent, PointsWithoutAFullDerivative) {
    struct Case {
        const char* formula;
        double params[11];
        double x;
        int k;
        double want; // NaN: not finite
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a*x^b", {0, 2, 1.5}, 0, 2, 0},   {"a*x^b", {0, 2, 1.5}, 0, 1, 0},  {"(x+a)^b", {0, 0, 0.5}, 0, 1, nan},
        {"(x+a)^b", {0, 0, 0.5}, 0, 2, 0}, {"SQRT(a*x)", {0, 2}, 0, 1, 0},   {"ABS(a-x)", {0, 1}, 1, 1, 0},
        {"ABS(a-x)", {0, 1}, 3, 1, -1},    {"EXP(a*x)", {0, 800}, 1, 1, 0},  {"EXP(a*x)", {0, -800}, 1, 1, 0},
        {"(x-a)^b", {0, 2, 3}, 1, 2, nan}, {"(x-a)^b", {0, 2, 3}, 1, 1, -3},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.formula) + " by " + char('a' + t.k - 1) + " at " + std::to_string(t.x));
        Compiled c(t.formula);
        ASSERT_TRUE(c.ok);
        const FormulaCode* code = &c.holder.code;
        ASSERT_TRUE(std::isfinite(valueAt(code, t.params, t.x)));
        const int16_t wanted[11] = {0, 1, 1};
        double point[11] = {};
        differentiateFormulaAt(code, t.params, t.x, 2, wanted, point);
        FormulaBatch batch;
        ASSERT_TRUE(prepareFormulaBatch(code, &batch));
        std::vector<double> values(batch.count * kFormulaBlock), tangents(batch.count * kFormulaBlock);
        ASSERT_NE(evaluateFormulaBlock(&batch, t.params, &t.x, 1, values.data()), nullptr);
        const double* block = differentiateFormulaBlock(&batch, values.data(), t.k, 1, tangents.data());
        if (std::isnan(t.want)) {
            EXPECT_FALSE(std::isfinite(point[t.k]));
            EXPECT_EQ(block, nullptr);
        } else {
            EXPECT_EQ(point[t.k], t.want);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block[0], t.want);
        }
    }
}

// FAC is a step function and RANDOM has no derivative: applied to a
// parameter they leave the formula to differences; applied to x alone, or
// to nothing but numbers, they do not.
TEST(FormulaTangent, StepFunctionsOfParametersHaveNoDerivatives) {
    const struct {
        const char* formula;
        bool has;
    } cases[] = {
        {"a*FAC(x)+b", true},   {"FAC(a)*x", false},         {"FAC(a*x+1)", false}, {"a+0*RANDOM(1)", true},
        {"RANDOM(a)+x", false}, {"RANDOMGAUSS(b)*a", false}, {"a*EXP(x)+b", true},
    };
    for (const auto& t : cases) {
        Compiled c(t.formula);
        ASSERT_TRUE(c.ok) << t.formula;
        EXPECT_EQ(formulaHasDerivatives(&c.holder.code), t.has) << t.formula;
    }
}

} // namespace formulatangent_test
