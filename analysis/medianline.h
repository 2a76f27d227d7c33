// Robust straight line y = a + b·x that minimises the sum of absolute
// deviations; the medians come from a selection routine.
#pragma once

namespace analysis {

// Fits the line to x[1..n], y[1..n] (1-based). Writes the intercept, the slope
// and the mean absolute deviation. Returns 1; 0 when memory runs out, or for
// data that admit no such line (fewer than two points, all x equal, values
// that are not finite: the fit failure message is shown). The outputs are
// written only on success.
int fitMedianLine(const double* x, const double* y, int n, double* a, double* b, double* meanAbsDev);

// For slope b: *intercept = median of y_i - b·x_i, *absDev = sum of the absolute
// deviations from that line, *sum = the sign sum of x_i over the deviations
// (the quantity whose root is the best slope). Returns 1.0, or 0.0 when memory
// runs out.
double medianLineSlopeFunction(double* sum, double b, int n, const double* x, const double* y, double* intercept,
                               double* absDev);

// The k-th smallest (k counted from 1) of array[1..n]; the array is rearranged.
double quickSelect(int k, int n, double* array);

} // namespace analysis
