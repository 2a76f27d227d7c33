// Gauss-Jordan elimination with full pivoting.
#pragma once
#include <cstdint>

namespace analysis {

// a[1..n][1..n] (row-pointer table) is replaced by its inverse and
// b[1..n][1..m] by the solutions of a·x = b. A singular matrix is reported to
// the debug log and still gives 1 (a and b then hold the partial elimination);
// 0 only when memory runs out.
int16_t gaussj(double** a, int32_t n, double** b, int32_t m);

} // namespace analysis
