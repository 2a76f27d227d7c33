// The spectrum of a chart's data, shown for one computation in place of the
// data: the FFT spectrum (amplitude or power, with the phase as a second
// curve) or the maximum-entropy power spectrum.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct ChartDataStore;

namespace analysis {

// Magnitude √(re² + im²) and phase in degrees of a complex value.
void toMagnitudePhase(double re, double im, double* magnitude, double* phase);

// Titles an axis not yet in use, or, with `overColumnTitle`, one whose title
// comes from the column names (a chart whose kind became a spectrum or a
// transform); a title the user typed stays.
void titleAnalysisAxis(ChartAxis& axis, const std::string& text, bool overColumnTitle = false);

// Prepares the chart's (working) store, from which `saved` was copied, and
// computes the spectrum into it: 1, also after a message that leaves the
// data to be drawn; 0 with resultWriteFailed when memory ran out, the
// store could not grow or the result table could not be written.
int16_t computeSpectrumChart(Chart* chart, const ChartDataStore* saved);

// The computation proper on rows 1..rowCount: 1 when computed or after a
// message that leaves the data; 0 when memory ran out or a result cell
// could not be written.
int16_t computeSpectrum(Chart* chart, const ChartDataStore* saved, ChartCurve* curve1, ChartCurve* curve2,
                        int32_t rowCount, int16_t rowNumbersAsX);

} // namespace analysis
