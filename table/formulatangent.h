// The derivatives of a model formula by its parameters, exact (the chain
// rule step by step, forward), for a block of x values and for one x. Both
// compute every derivative by the same operations in the same order, so
// they agree to the last bit, as the values of the two evaluators do.
#pragma once
#include <cstdint>

#include "table/formulabatch.h"
#include "table/formulacode.h"

// Whether every step of the code that depends on a parameter has a
// derivative: false when FAC (a step function), RANDOM or RANDOMGAUSS is
// applied to such a step, or the code is not a model's. The derivatives of
// such a formula are left to differences.
bool formulaHasDerivatives(const FormulaCode* code);

// The derivative by parameter k (1 to 10) of every step of the batch that
// depends on it, from the values of evaluateFormulaBlock for the same
// parameters and xs[0..count): step s at tangents[s * kFormulaBlock]
// (batch->count * kFormulaBlock doubles). Returns the formula's derivative,
// or null when it is not finite at some point (the formula has no
// derivative there). The batch must depend on k (formulaDependsOn).
const double* differentiateFormulaBlock(const FormulaBatch* batch, const double* values, int k, int count,
                                        double* tangents);

// The derivatives at x by the parameters k = 1..n with wanted[k] set into
// derivatives[k], the others 0, of a code whose value at x
// evaluateCompiledFormula computes without failing. A derivative that is not
// finite (no derivative there) is left as it is.
void differentiateFormulaAt(const FormulaCode* code, const double* parameters, double x, int n, const int16_t* wanted,
                            double* derivatives);
