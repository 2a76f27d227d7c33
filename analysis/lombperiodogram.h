// The Lomb normalised periodogram of unevenly sampled values by the fast
// method: the values are spread onto a regular grid and two real FFTs give
// the sums of the Lomb formula.
#pragma once

namespace analysis {

// Points of the grid each value is spread over.
inline constexpr int kLombSpread = 4;
// Grids of this many points or more (two workspaces of 256 MB) are not
// built: the frequencies asked for would take more memory and time than a
// chart may. The most frequencies a periodogram can therefore have.
inline constexpr int kLombMostGrid = 1 << 24;
inline constexpr int kLombMostFrequencies = kLombMostGrid / (2 * kLombSpread);

// The number of frequencies and the grid size of a periodogram of n values
// with oversampling ofac and highest frequency hifac times the mean Nyquist
// frequency: nout = trunc(0.5·ofac·hifac·n); the grid starts at 64 and is
// doubled while below trunc(ofac·hifac·n·4). The workspaces need 2·grid + 1
// doubles.
int countLombFrequencies(int n, double ofac, double hifac);
int countLombGrid(int n, double ofac, double hifac);

// Adds `value` to array[1..size] spread over the m grid points nearest to
// `position` (Lagrange weights; a whole-number position takes it alone).
// m above 10 is reported as a debug line and spreads nothing.
void extirpolate(double value, double* array, int size, double position, int m);

// The periodogram of (x[i], y[i]), i = 1..n (n ≥ 2, the abscissae not all
// equal): frequencies in wk1[1..nout], normalised powers in wk2[1..nout];
// the index of the largest power in *jmax and its false-alarm probability
// in *prob. wk1 and wk2 hold nwk + 1 doubles, nwk at least twice the grid.
void lombPeriodogram(const double* x, const double* y, int n, double ofac, double hifac, double* wk1, double* wk2,
                     int nwk, int* nout, int* jmax, double* prob);

// ln(a/b).
double logRatio(double a, double b);

} // namespace analysis
