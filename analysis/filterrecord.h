// The Fourier filter of a curve: its transfer functions and the straight
// line removed before a transform. The option bits that select and shape it
// are in chart/layout/filteroptions.h, its record and the conversions of its
// limits in chart/layout/filterunits.h.
#pragma once
#include <cstdint>

#include "chart/layout/filteroptions.h"
#include "chart/layout/filterunits.h"

namespace analysis {

// Gain of the high-pass, stop-band and low-pass parts at spectral line `line`
// (record in spectral-line units); at least 0.
double filterGain(uint32_t filterOptions, const FilterRecord& record, double line);

// Gain of pass band `band` (0..4) at spectral line `line`; at least 0.
double passBandGain(uint32_t filterOptions, const FilterRecord& record, int band, double line);

// Subtracts the least-squares line through (i, values[i]), i = 1..count, and
// returns its intercept and slope. Returns 1 (0 would mean lack of memory;
// this form needs none).
int detrendLine(double* values, double* intercept, double* slope, int count);

// values[i] += intercept + i·slope, i = 1..count.
void addLine(double* values, double intercept, double slope, int count);

} // namespace analysis
