// Savitzky-Golay smoothing: each value replaced by the value at its own
// position of a least-squares polynomial fitted to a window around it.
#pragma once

namespace analysis {

// LU decomposition with partial pivoting (Crout, implicit scaling) of the
// 1-based n×n row-pointer matrix a in place; index[1..n] gets the row
// permutation, *parity ±1. Returns 1, or 0 when memory runs out.
int luDecompose(double** a, int n, int* index, double* parity);

// Solves a·x = b with a matrix from luDecompose; b[1..n] becomes x.
void luBackSubstitute(double** a, int n, const int* index, double* b);

// Weights c[1..np] of a window of nl points to the left and nr to the right
// for a polynomial of the given order (derivative 0: smoothing), in
// wrap-around order: c[1] the point itself, c[2..nl+1] the points 1..nl to the
// left, c[np], c[np−1], ... the points 1, 2, ... to the right. Returns 1, or 0
// when memory runs out.
int savitzkyGolayCoefficients(double* c, int np, int nl, int nr, int derivative, int order);

// Smooths values[1..count] in place with windows of `width` points (odd) and
// polynomials of `order`; windows are cut at the ends. Returns 1, or 0 when
// memory runs out (values unchanged).
int savitzkyGolaySmooth(int width, int order, double* values, int count);

} // namespace analysis
