// Block evaluation of model formulas: the steps of the postfix code, each
// run over a block of x values, and a change of one parameter run through
// the steps that depend on it.
#include "table/formulabatch.h"

#include <cerrno>
#include <cmath>

#include "table/formulaeval.h"

namespace {

constexpr uint16_t kDependsOnX = 1;

bool isBinary(int16_t opcode) {
    return opcode == FormulaOpcode::add || opcode == FormulaOpcode::subtract || opcode == FormulaOpcode::multiply ||
           opcode == FormulaOpcode::divide || opcode == FormulaOpcode::power;
}

// One function call over a block; false when it fails at some point.
bool callOverBlock(int16_t function, const double* a, int count, double* out) {
    if (function == FormulaFunction::exp) {
        for (int i = 0; i < count; ++i) out[i] = modelExp(a[i]);
        return true;
    }
    if (modelLeavesArgument(function)) {
        for (int i = 0; i < count; ++i) out[i] = a[i];
        return true;
    }
    int32_t errorId = 0;
    for (int i = 0; i < count; ++i)
        if (!applyModelFunction(function, a[i], &out[i], &errorId)) return false;
    return true;
}

// Whether a^b fails in a model.
bool outsidePowerDomain(double a, double b) { return (a == 0 && b <= 0) || (a < 0 && b != std::trunc(b)); }

// A division or power over a block whose right operand is the same at every
// point (a number, a parameter): the test of the operand is made once.
bool byUniformOverBlock(int16_t opcode, const double* a, double b, int count, double* out) {
    if (opcode == FormulaOpcode::divide) {
        if (b == 0) return false;
        for (int i = 0; i < count; ++i) out[i] = a[i] / b;
        return true;
    }
    if (b == 2) {
        for (int i = 0; i < count; ++i) out[i] = a[i] * a[i];
        return true;
    }
    const bool anyBase = b > 0 && b == std::trunc(b);
    for (int i = 0; i < count; ++i) {
        if (!anyBase && outsidePowerDomain(a[i], b)) return false;
        out[i] = modelPower(a[i], b);
    }
    return true;
}

// One binary operation over a block; false at a division by 0 or a power
// outside its domain. bUniform: b holds the same value at every point.
bool binaryOverBlock(int16_t opcode, const double* a, const double* b, bool bUniform, int count, double* out) {
    switch (opcode) {
        case FormulaOpcode::add:
            for (int i = 0; i < count; ++i) out[i] = a[i] + b[i];
            return true;
        case FormulaOpcode::subtract:
            for (int i = 0; i < count; ++i) out[i] = a[i] - b[i];
            return true;
        case FormulaOpcode::multiply:
            for (int i = 0; i < count; ++i) out[i] = a[i] * b[i];
            return true;
        default: break;
    }
    if (bUniform) return byUniformOverBlock(opcode, a, b[0], count, out);
    if (opcode == FormulaOpcode::divide) {
        bool zero = false;
        for (int i = 0; i < count; ++i) zero |= b[i] == 0;
        if (zero) return false;
        for (int i = 0; i < count; ++i) out[i] = a[i] / b[i];
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if (outsidePowerDomain(a[i], b[i])) return false;
        out[i] = modelPower(a[i], b[i]);
    }
    return true;
}

// The values of one step from those of its operands (a and b, already
// looked up). A step that does not depend on x is computed once and spread.
bool computeStep(const FormulaBatch* batch, const FormulaNode& node, const double* a, const double* b,
                 const double* parameters, const double* xs, int count, double* out) {
    const int n = (node.dependsOn & kDependsOnX) ? count : 1;
    bool ok = true;
    switch (node.opcode) {
        case FormulaOpcode::number:
            for (int i = 0; i < n; ++i) out[i] = node.number;
            break;
        case FormulaOpcode::reference:
            if (node.operand == 0)
                for (int i = 0; i < n; ++i) out[i] = xs[i];
            else
                out[0] = parameters[node.operand];
            break;
        case FormulaOpcode::negate:
            for (int i = 0; i < n; ++i) out[i] = -a[i];
            break;
        case FormulaOpcode::call:
            if (node.operand == FormulaFunction::mean)
                out[0] = batch->meanValue;
            else
                ok = callOverBlock(node.operand, a, n, out);
            break;
        default: {
            const bool bUniform = !(batch->nodes[node.right].dependsOn & kDependsOnX);
            ok = binaryOverBlock(node.opcode, a, b, bUniform, n, out);
        }
    }
    for (int i = n; i < count; ++i) out[i] = out[0];
    return ok;
}

// The values of the formula, or null when a point failed or the block left
// errno as the model evaluator's failures leave it.
const double* finishBlock(const double* result, int count) {
    if (errno == 1 || errno == 2 || errno == EDOM) return nullptr;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(result[i])) return nullptr;
    return result;
}

} // namespace

bool prepareFormulaBatch(const FormulaCode* code, FormulaBatch* batch) {
    *batch = FormulaBatch{};
    batch->meanValue = code->meanValue;
    int16_t stack[kModelStackDepth];
    int32_t top = 0;
    for (int16_t i = 0; i < code->count; ++i) {
        const FormulaToken& token = code->tokens[i];
        if (token.opcode == FormulaOpcode::string) continue;
        if (top >= kModelStackDepth) return false;
        FormulaNode node;
        node.opcode = token.opcode;
        node.operand = token.operand;
        node.number = token.number;
        const int16_t index = batch->count;
        if (token.opcode == FormulaOpcode::number) {
            stack[top++] = index;
        } else if (token.opcode == FormulaOpcode::reference) {
            if (token.operand < 0 || token.operand > 10) return false;
            node.dependsOn = static_cast<uint16_t>(1u << token.operand);
            stack[top++] = index;
        } else if (token.opcode == FormulaOpcode::call && token.operand == FormulaFunction::mean) {
            stack[top++] = index;
        } else if (token.opcode == FormulaOpcode::negate || token.opcode == FormulaOpcode::call) {
            if (top < 1) return false;
            if (token.opcode == FormulaOpcode::call &&
                (token.operand == FormulaFunction::random || token.operand == FormulaFunction::randomGauss))
                return false;
            node.left = stack[top - 1];
            node.dependsOn = batch->nodes[node.left].dependsOn;
            stack[top - 1] = index;
        } else if (isBinary(token.opcode)) {
            if (top < 2) return false;
            node.left = stack[top - 2];
            node.right = stack[top - 1];
            node.dependsOn = batch->nodes[node.left].dependsOn | batch->nodes[node.right].dependsOn;
            stack[--top - 1] = index;
        } else {
            return false;
        }
        batch->nodes[batch->count++] = node;
    }
    if (top < 1) return false;
    batch->result = stack[top - 1];
    return true;
}

bool formulaDependsOn(const FormulaBatch* batch, int k) {
    return batch->result >= 0 && (batch->nodes[batch->result].dependsOn & (1u << k)) != 0;
}

const double* evaluateFormulaBlock(const FormulaBatch* batch, const double* parameters, const double* xs, int count,
                                   double* values) {
    errno = 0;
    for (int16_t s = 0; s < batch->count; ++s) {
        const FormulaNode& node = batch->nodes[s];
        const double* a = node.left >= 0 ? values + node.left * kFormulaBlock : nullptr;
        const double* b = node.right >= 0 ? values + node.right * kFormulaBlock : nullptr;
        if (!computeStep(batch, node, a, b, parameters, xs, count, values + s * kFormulaBlock)) return nullptr;
    }
    return finishBlock(values + batch->result * kFormulaBlock, count);
}

const double* evaluateShiftedBlock(const FormulaBatch* batch, const double* parameters, int changed, const double* xs,
                                   int count, const double* base, double* shifted) {
    const uint16_t bit = static_cast<uint16_t>(1u << changed);
    errno = 0;
    for (int16_t s = 0; s < batch->count; ++s) {
        const FormulaNode& node = batch->nodes[s];
        if (!(node.dependsOn & bit)) continue;
        auto operand = [&](int16_t k) -> const double* {
            if (k < 0) return nullptr;
            return ((batch->nodes[k].dependsOn & bit) ? shifted : base) + k * kFormulaBlock;
        };
        if (!computeStep(batch, node, operand(node.left), operand(node.right), parameters, xs, count,
                         shifted + s * kFormulaBlock))
            return nullptr;
    }
    const double* result =
        ((batch->nodes[batch->result].dependsOn & bit) ? shifted : base) + batch->result * kFormulaBlock;
    return finishBlock(result, count);
}
