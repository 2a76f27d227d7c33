// Exact derivatives of model formulas by their parameters: each step's
// derivative from its operands' values and derivatives (forward, the chain
// rule), over a block of x values and for one x, by the same rules.
#include "table/formulatangent.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "framework/base/numfunc.h"
#include "table/formulaeval.h"

namespace {

// The rule of a function: its derivative at a (value v) times the
// argument's derivative da. A zero da gives 0 without looking at a, so that
// a point where the function has no derivative but the argument does not
// move (SQRT(x·a) at x = 0) costs nothing.
using CallRule = double (*)(double a, double v, double da);

// Uses the value v already computed, since the derivative of e^a is e^a itself. At exactly 700 or
// -700 the normal rule still applies.
double expRule(double a, double v, double da) {
    // EXP is held at 1e300 and 1e-300 beyond an argument of 700: flat there.
    return da == 0 || a > 700 || a < -700 ? 0 : v * da;
}
double sinRule(double a, double, double da) { return da == 0 ? 0 : std::cos(a) * da; }
double cosRule(double a, double, double da) { return da == 0 ? 0 : -std::sin(a) * da; }
// 1 + v² equals 1/cos² and needs no second trigonometric call: with v = 1 and da = 2 the result is
// (1 + 1) · 2 = 4.
double tanRule(double, double v, double da) { return da == 0 ? 0 : (1 + v * v) * da; }
double asinRule(double a, double, double da) { return da == 0 ? 0 : da / std::sqrt(1 - a * a); }
double acosRule(double a, double, double da) { return da == 0 ? 0 : -da / std::sqrt(1 - a * a); }
double atanRule(double a, double, double da) { return da == 0 ? 0 : da / (1 + a * a); }
double sinhRule(double a, double, double da) { return da == 0 ? 0 : std::cosh(a) * da; }
double coshRule(double a, double, double da) { return da == 0 ? 0 : std::sinh(a) * da; }
// Works from the value like tanRule, with the sign changed: 1 - v² is the slope of tanh.
double tanhRule(double, double v, double da) { return da == 0 ? 0 : (1 - v * v) * da; }
double asinhRule(double a, double, double da) { return da == 0 ? 0 : da / std::sqrt(a * a + 1); }
double acoshRule(double a, double, double da) { return da == 0 ? 0 : da / std::sqrt(a * a - 1); }
double atanhRule(double a, double, double da) { return da == 0 ? 0 : da / (1 - a * a); }
double logRule(double a, double, double da) { return da == 0 ? 0 : da / (a * std::numbers::ln10); }
double lnRule(double a, double, double da) { return da == 0 ? 0 : da / a; }
// Written with the root itself: for a = 9, v = 3 and da = 6 this gives 6 / 6 = 1. At a = 0 with a
// moving argument the division is by zero and the result is not finite, which the block version
// reports as null.
double sqrtRule(double, double v, double da) { return da == 0 ? 0 : da / (2 * v); }
// The kink at a = 0 counts as slope 0, so a model such as ABS(x·a) stays finite there.
double absRule(double a, double, double da) { return a > 0 ? da : a < 0 ? -da : 0; }
// The conversion is linear, so converting da is the whole rule and neither a nor v matters.
double degRule(double, double, double da) { return radToDeg(da); }
double radRule(double, double, double da) { return degToRad(da); }
// The functions of ranges and texts leave their argument in a model.
double leaveRule(double, double, double da) { return da; }

// The rule of a function that has a derivative; null for the others.
CallRule callRule(int16_t function) {
    namespace F = FormulaFunction;
    switch (function) {
        case F::exp: return expRule;
        case F::sin: return sinRule;
        case F::cos: return cosRule;
        case F::tan: return tanRule;
        case F::asin: return asinRule;
        case F::acos: return acosRule;
        case F::atan: return atanRule;
        case F::sinh: return sinhRule;
        case F::cosh: return coshRule;
        case F::tanh: return tanhRule;
        case F::asinh: return asinhRule;
        case F::acosh: return acoshRule;
        case F::atanh: return atanhRule;
        case F::log: return logRule;
        case F::ln: return lnRule;
        case F::sqrt: return sqrtRule;
        case F::abs: return absRule;
        case F::deg: return degRule;
        case F::rad: return radRule;
        // Functions that pass their argument through have slope 1. The remaining ones yield null,
        // which formulaHasDerivatives turns into a refusal when the argument depends on a
        // parameter.
        default: return modelLeavesArgument(function) ? leaveRule : nullptr;
    }
}

double productRule(double a, double b, double, double da, double db) { return da * b + a * db; }
// The textbook (da·b - a·db) / b² shortened with v = a / b. For a = 6, b = 2, da = db = 1: v = 3
// and (1 - 3) / 2 = -1, the same as (2 - 6) / 4.
double quotientRule(double, double b, double v, double da, double db) { return (da - v * db) / b; }
// a^b: b·a^(b-1) by the base, a^b·ln a by the exponent. Where the value is
// 0 (a = 0, b > 0) it stays 0 as the exponent moves; a negative base has a
// power only at whole exponents and so no derivative by the exponent.
double powerRule(double a, double b, double v, double da, double db) {
    double t = 0;
    // The test on da keeps a fixed base from spoiling the result: at a = 0, b = 0.5 the power
    // 0^(-0.5) is infinite, and infinite times 0 would be NaN. Squares take 2·a and skip the call
    // of pow.
    if (da != 0) t = (b == 2 ? 2 * a : b * std::pow(a, b - 1)) * da;
    // v != 0 keeps log(0) out of the sum. The NaN for a negative base is deliberate: it marks the
    // point as having no derivative. With a = 3, b = 2, da = db = 1 the sum is 6 + 9·ln 3, about
    // 15.89.
    if (db != 0 && v != 0) t += a < 0 ? std::numeric_limits<double>::quiet_NaN() : v * std::log(a) * db;
    return t;
}

// The derivative of a binary step with operands a, b, value v.
double binaryRule(int16_t opcode, double a, double b, double v, double da, double db) {
    // The product, quotient and power rules are shared with binaryBlock; a formula changed in just
    // one of the two would break the agreement to the last bit. Any other opcode is taken as a
    // power, so callers must pass binary steps.
    switch (opcode) {
        case FormulaOpcode::add: return da + db;
        case FormulaOpcode::subtract: return da - db;
        case FormulaOpcode::multiply: return productRule(a, b, v, da, db);
        case FormulaOpcode::divide: return quotientRule(a, b, v, da, db);
        default: return powerRule(a, b, v, da, db);
    }
}

bool isBinaryStep(int16_t opcode) {
    return opcode == FormulaOpcode::add || opcode == FormulaOpcode::subtract || opcode == FormulaOpcode::multiply ||
           opcode == FormulaOpcode::divide || opcode == FormulaOpcode::power;
}

// The derivative block of a derivative-free operand.
const double kZeros[kFormulaBlock] = {};

// The rule is a template argument, so each function gets its own loop in which the compiler can
// inline the rule instead of calling through a pointer at each point.
template <CallRule Rule>
void callBlock(const double* a, const double* v, const double* da, int count, double* out) {
    for (int i = 0; i < count; ++i) out[i] = Rule(a[i], v[i], da[i]);
}

using CallBlock = void (*)(const double*, const double*, const double*, int, double*);

// Finds the loop of a rule by its position. A null rule matches no entry and so gives null.
CallBlock callBlockOf(CallRule rule) {
    // The two tables run in parallel: a new rule must be added to both at the same index, or steps
    // would be differentiated by another function's rule.
    constexpr CallRule rules[] = {expRule,  sinRule,  cosRule,  tanRule,   asinRule,  acosRule,  atanRule,
                                  sinhRule, coshRule, tanhRule, asinhRule, acoshRule, atanhRule, logRule,
                                  lnRule,   sqrtRule, absRule,  degRule,   radRule,   leaveRule};
    constexpr CallBlock blocks[] = {
        callBlock<expRule>,   callBlock<sinRule>,   callBlock<cosRule>,   callBlock<tanRule>,  callBlock<asinRule>,
        callBlock<acosRule>,  callBlock<atanRule>,  callBlock<sinhRule>,  callBlock<coshRule>, callBlock<tanhRule>,
        callBlock<asinhRule>, callBlock<acoshRule>, callBlock<atanhRule>, callBlock<logRule>,  callBlock<lnRule>,
        callBlock<sqrtRule>,  callBlock<absRule>,   callBlock<degRule>,   callBlock<radRule>,  callBlock<leaveRule>};
    for (size_t i = 0; i < sizeof rules / sizeof rules[0]; ++i)
        if (rules[i] == rule) return blocks[i];
    return nullptr;
}

// The derivative of one binary step over a block.
void binaryBlock(int16_t opcode, const double* a, const double* b, const double* v, const double* da, const double* db,
                 int count, double* out) {
    switch (opcode) {
        case FormulaOpcode::add:
            for (int i = 0; i < count; ++i) out[i] = da[i] + db[i];
            break;
        case FormulaOpcode::subtract:
            for (int i = 0; i < count; ++i) out[i] = da[i] - db[i];
            break;
        case FormulaOpcode::multiply:
            for (int i = 0; i < count; ++i) out[i] = productRule(a[i], b[i], v[i], da[i], db[i]);
            break;
        case FormulaOpcode::divide:
            for (int i = 0; i < count; ++i) out[i] = quotientRule(a[i], b[i], v[i], da[i], db[i]);
            break;
        default:
            for (int i = 0; i < count; ++i) out[i] = powerRule(a[i], b[i], v[i], da[i], db[i]);
    }
}

} // namespace

// Runs the code on a stack that holds, instead of values, a mask of the parameters each entry
// depends on. For a1·x the masks are 2 and 0, and the product's is 2. A function without a rule is
// refused just where its argument's mask is not 0.
bool formulaHasDerivatives(const FormulaCode* code) {
    uint16_t depends[kModelStackDepth];
    int32_t top = 0;
    for (int16_t i = 0; i < code->count; ++i) {
        const FormulaToken& token = code->tokens[i];
        // Text tokens take no place on the stack.
        if (token.opcode == FormulaOpcode::string) continue;
        if (top >= kModelStackDepth) return false;
        if (token.opcode == FormulaOpcode::number) {
            depends[top++] = 0;
        } else if (token.opcode == FormulaOpcode::reference) {
            // Reference 0 is x, by which nothing is differentiated here, so its mask is 0;
            // parameters 1 to 10 use bits 1 to 10, which fit in 16 bits.
            if (token.operand < 0 || token.operand > 10) return false;
            depends[top++] = token.operand == 0 ? 0 : static_cast<uint16_t>(1u << token.operand);
        } else if (token.opcode == FormulaOpcode::call) {
            // The mean is a constant of the code that takes no operand from the stack: it adds an
            // entry instead of replacing one.
            if (token.operand == FormulaFunction::mean) {
                depends[top++] = 0;
                continue;
            }
            if (top < 1) return false;
            // On a constant or on x alone any function will do, because its derivative by the
            // parameters is 0 anyway.
            if (depends[top - 1] == 0) continue;
            if (!callRule(token.operand)) return false;
        } else if (token.opcode == FormulaOpcode::negate) {
            if (top < 1) return false;
        } else if (isBinaryStep(token.opcode)) {
            if (top < 2) return false;
            --top;
            // The result depends on whatever either operand depends on.
            depends[top - 1] |= depends[top];
        } else {
            return false;
        }
    }
    return top >= 1;
}

// Walks the steps once in batch order, so operands must stand before the steps that use them. Rows
// of steps that do not depend on k are left unwritten.
const double* differentiateFormulaBlock(const FormulaBatch* batch, const double* values, int k, int count,
                                        double* tangents) {
    const uint16_t bit = static_cast<uint16_t>(1u << k);
    // Reading the row of an independent operand directly would pick up leftovers in the buffer, so
    // such operands get the shared zero block.
    auto tangentOf = [&](int16_t s) -> const double* {
        return (batch->nodes[s].dependsOn & bit) ? tangents + s * kFormulaBlock : kZeros;
    };
    for (int16_t s = 0; s < batch->count; ++s) {
        const FormulaNode& node = batch->nodes[s];
        if (!(node.dependsOn & bit)) continue;
        double* out = tangents + s * kFormulaBlock;
        const double* v = values + s * kFormulaBlock;
        switch (node.opcode) {
            case FormulaOpcode::reference:
                // A reference with this bit set is parameter k itself, hence slope 1 at every x.
                for (int i = 0; i < count; ++i) out[i] = 1;
                break;
            case FormulaOpcode::negate: {
                const double* da = tangentOf(node.left);
                for (int i = 0; i < count; ++i) out[i] = -da[i];
                break;
            }
            case FormulaOpcode::call: {
                // The lookup happens once per step, not per point.
                const CallBlock block = callBlockOf(callRule(node.operand));
                if (!block) return nullptr;
                block(values + node.left * kFormulaBlock, v, tangentOf(node.left), count, out);
                break;
            }
            default:
                binaryBlock(node.opcode, values + node.left * kFormulaBlock, values + node.right * kFormulaBlock, v,
                            tangentOf(node.left), tangentOf(node.right), count, out);
        }
    }
    // Points into the caller's buffer, so another call with the same buffer overwrites it.
    const double* result = tangents + batch->result * kFormulaBlock;
    // The final row alone is tested; one point that is not finite rejects the whole block.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(result[i])) return nullptr;
    return result;
}

// Computes values and derivatives together in one run over the code, for all wanted parameters at
// once. wanted, parameters and derivatives are indexed from 1, and parameters beyond 10 are not
// touched.
void differentiateFormulaAt(const FormulaCode* code, const double* parameters, double x, int n, const int16_t* wanted,
                            double* derivatives) {
    int wantedList[10];
    int wantedCount = 0;
    for (int k = 1; k <= n && k <= 10; ++k) {
        // Set before anything can return early, so an abandoned run leaves zeros.
        derivatives[k] = 0;
        if (wanted[k]) wantedList[wantedCount++] = k;
    }
    double value[kModelStackDepth];
    uint16_t depends[kModelStackDepth];
    // An entry [s][k] may be read only when bit k of depends[s] is set: numbers and the mean leave
    // their entries unset. Index 0 stays unused.
    double tangent[kModelStackDepth][11];
    int32_t top = 0;
    for (int16_t i = 0; i < code->count; ++i) {
        const FormulaToken& token = code->tokens[i];
        if (token.opcode == FormulaOpcode::string) continue;
        if (top >= kModelStackDepth) return;
        switch (token.opcode) {
            case FormulaOpcode::number:
                value[top] = token.number;
                depends[top++] = 0;
                break;
            case FormulaOpcode::reference: {
                const int r = token.operand;
                value[top] = r == 0 ? x : parameters[r];
                depends[top] = r == 0 ? 0 : static_cast<uint16_t>(1u << r);
                for (int w = 0; w < wantedCount; ++w) tangent[top][wantedList[w]] = wantedList[w] == r ? 1 : 0;
                ++top;
                break;
            }
            case FormulaOpcode::negate:
                value[top - 1] = -value[top - 1];
                for (int w = 0; w < wantedCount; ++w) {
                    double& t = tangent[top - 1][wantedList[w]];
                    if (depends[top - 1] & (1u << wantedList[w])) t = -t;
                }
                break;
            case FormulaOpcode::call: {
                const int16_t f = token.operand;
                if (f == FormulaFunction::mean) {
                    value[top] = code->meanValue;
                    depends[top++] = 0;
                    break;
                }
                const double a = value[top - 1];
                // Starting from a gives the pass-through functions their value without a call.
                double v = a;
                int32_t errorId = 0;
                if (f == FormulaFunction::exp)
                    v = modelExp(a);
                else if (!modelLeavesArgument(f))
                    applyModelFunction(f, a, &v, &errorId);
                value[top - 1] = v;
                // Without a parameter in the argument the value is all that later steps need.
                if (!depends[top - 1]) break;
                const CallRule rule = callRule(f);
                for (int w = 0; w < wantedCount; ++w) {
                    const int k = wantedList[w];
                    if (!(depends[top - 1] & (1u << k))) continue;
                    tangent[top - 1][k] = rule ? rule(a, v, tangent[top - 1][k]) : 0;
                }
                break;
            }
            default: {
                // The right operand is popped but its mask and derivatives are still read at index
                // top below; nothing may be pushed before this step is done.
                const double b = value[--top];
                const double a = value[top - 1];
                double v = 0;
                switch (token.opcode) {
                    case FormulaOpcode::add: v = a + b; break;
                    case FormulaOpcode::subtract: v = a - b; break;
                    case FormulaOpcode::multiply: v = a * b; break;
                    case FormulaOpcode::divide: v = a / b; break;
                    default: v = modelPower(a, b);
                }
                value[top - 1] = v;
                const uint16_t both = depends[top - 1] | depends[top];
                for (int w = 0; w < wantedCount; ++w) {
                    const int k = wantedList[w];
                    const uint16_t bit = static_cast<uint16_t>(1u << k);
                    if (!(both & bit)) continue;
                    // An operand without the bit counts as 0, as kZeros does for the block. For
                    // a1·x with a1 = 2, x = 3: da = 1, db = 0, so the derivative is 1·3 + 2·0 = 3.
                    const double da = depends[top - 1] & bit ? tangent[top - 1][k] : 0;
                    const double db = depends[top] & bit ? tangent[top][k] : 0;
                    tangent[top - 1][k] = binaryRule(token.opcode, a, b, v, da, db);
                }
                // Stored last, because the loop still needs the left operand's own mask.
                depends[top - 1] = both;
            }
        }
    }
    if (top < 1) return;
    for (int w = 0; w < wantedCount; ++w) {
        const int k = wantedList[w];
        // A wanted parameter that the formula does not use keeps the 0 set at the start.
        if (depends[top - 1] & (1u << k)) derivatives[k] = tangent[top - 1][k];
    }
}
