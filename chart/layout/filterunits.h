// The record of a curve's Fourier filter and the conversions of its limits
// between frequencies, periods and spectral lines, which the filter settings
// dialog and the filter kernels share.
#pragma once
#include <cstdint>

// One pass or stop band. Limits in the record's units (frequencies or
// periods, or spectral lines while a filter runs); the width in spectral lines.
struct FilterBand {
    int16_t enabled = 0; // 0 off
    double low = 0.0;    // band start
    double high = 0.0;   // band end
    double width = 0.0;  // transition width; 1 or less is a sharp edge
    double factor = 0.0; // pass band: gain multiplier; stop band: gain floor
};

// The filter record a curve owns (null pointer in the curve: no filter); it
// is copied and released with its curve and holds no pointers. The chart
// model stores the same block as CurveFilter: filterunits.cpp checks that
// every field lies at the same place.
struct FilterRecord {
    int32_t transformLength = 0; // length of the last transform
    double highPassEdge = 0.0;
    double highPassWidth = 0.0;
    double highPassFactor = 0.0; // gain floor below the edge (useFactors)
    double lowPassEdge = 0.0;
    double lowPassWidth = 0.0;
    double lowPassFactor = 0.0; // gain floor above the edge (useFactors)
    FilterBand passBands[5];
    FilterBand stopBands[5];
};

// Keeps a frequency (frequencies non-zero) or a period within what a transform
// of `length` values spaced `step` apart can represent.
double clampFilterValue(double value, int32_t length, double step, int frequencies);

// clampFilterValue with the record's transformLength on every edge and band
// limit (low-pass edge, high-pass edge, then per band slot the pass band's
// high and low and the stop band's high and low).
void clampFilterFrequencies(FilterRecord& record, double step, int frequencies);

// Every edge and band limit replaced by its reciprocal.
void invertFilterFrequencies(FilterRecord& record);

// Every edge and band limit multiplied by factor.
void scaleFilterFrequencies(FilterRecord& record, double factor);

// A period in samples to the spectral line of a transform of `length` values,
// and a spectral line back to the period.
double toSpectralLine(int32_t length, double value);
