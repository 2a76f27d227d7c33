// The built-in fit models 1 to 29: their parameter counts and their values.
// Their formulas are the model texts of the resource library; the code here
// computes the same functions directly.
#pragma once
#include <cstdint>

namespace analysis {

constexpr int16_t kBuiltinModelCount = 29;

// The number of parameters of model formulaNo, 0 outside 1..29.
int16_t builtinModelParamCount(int16_t formulaNo);

} // namespace analysis
