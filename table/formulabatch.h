// A compiled model formula evaluated for a block of x values at once, and
// again for a change of one parameter, recomputing only what depends on it.
// Every value is computed by the same operations in the same order as the
// model evaluator's (evaluateCompiledFormula), so the results are the same
// to the last bit; a point that evaluator would fail fails the block.
#pragma once
#include <cstdint>

#include "table/formulacode.h"

// The number of x values of one block.
constexpr int kFormulaBlock = 256;

// One step of the formula: a token with the steps it takes its operands
// from (-1: none) and the inputs it depends on (bit 0: x, bit k: parameter k).
struct FormulaNode {
    int16_t opcode = FormulaOpcode::number;
    int16_t operand = 0;
    double number = 0;
    int16_t left = -1;
    int16_t right = -1;
    uint16_t dependsOn = 0;
};

// The steps of a compiled formula in evaluation order. A plain value: made
// by prepareFormulaBatch from a FormulaCode, which it does not keep.
struct FormulaBatch {
    FormulaNode nodes[kMaxFormulaTokens];
    int16_t count = 0;
    int16_t result = -1; // the step whose value the formula gives
    double meanValue = 0;
};

// Builds the steps of the code. False when the code cannot be run in blocks
// (a fault of its stack, a reference out of range, an operation of the
// column evaluator, RANDOM or RANDOMGAUSS, whose values depend on the order
// of evaluation): the caller evaluates point by point.
bool prepareFormulaBatch(const FormulaCode* code, FormulaBatch* batch);

// Whether the formula's value depends on parameter k (1 to 10).
bool formulaDependsOn(const FormulaBatch* batch, int k);

// Evaluates every step for xs[0..count) (count at most kFormulaBlock) with
// the parameters (parameters[k] is parameter k) into values, which holds
// batch->count * kFormulaBlock doubles, step s at values[s * kFormulaBlock].
// Returns the formula's values, or null when the evaluation of some point
// fails (a domain error, a division by 0, a value that is not finite).
const double* evaluateFormulaBlock(const FormulaBatch* batch, const double* parameters, const double* xs, int count,
                                   double* values);

// The same for parameters that differ from those of `base` (the values of
// evaluateFormulaBlock for the same xs) in parameter `changed` alone: only
// the steps that depend on it are computed again, into `shifted`; the others
// are read from base. The formula's values (in shifted or in base), or null.
const double* evaluateShiftedBlock(const FormulaBatch* batch, const double* parameters, int changed, const double* xs,
                                   int count, const double* base, double* shifted);
