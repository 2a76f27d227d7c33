// The Fourier filter of a value sequence: the data windows, their names and
// the filtering of a sequence by a filter record in spectral-line units.
#pragma once
#include <cstdint>

#include "analysis/filterrecord.h"

namespace analysis {

// Room of the window name line that windowName writes.
inline constexpr int kWindowNameSize = 80;

// The data window at position j about `centre` with half width `halfWidth`:
// parabolic 1 − ((j − c)/w)², else triangular 1 − |j − c|/w, else cosine
// 0.5·|1 − cos(π·j/w)|; 1 without a window bit.
double windowValue(int j, uint32_t filterOptions, double centre, double halfWidth);

// The window's centre and half width for a transform of `length` values.
double windowCentre(int length);
double windowHalfWidth(int length, uint32_t filterOptions);

// "\n" and the window's name into buffer (kWindowNameSize bytes, cut to
// fit); an empty text without a window bit.
void windowName(char* buffer, uint32_t filterOptions);

// Filters values[1..n] in place with `record` in spectral-line units and
// transform length record.transformLength (a power of two of at least 2):
// values beyond the first min(n, L) are zero-padded in the transform and
// left as they are. The window, when one is set, stays applied. Returns 1,
// or 0 when memory runs out (the values unchanged).
int applyFrequencyFilter(double* values, int n, uint32_t filterOptions, const FilterRecord& record);

} // namespace analysis
