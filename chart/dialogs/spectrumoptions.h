// The option dialogs of the spectrum charts, asked before such a chart is
// computed: the FFT spectrum ("RSCSPTYP" 2), the maximum-entropy spectrum
// ("RSCSPTYP" 3) and the periodogram ("RSCSPTYP" 4). Each edits the chart's
// template curve, where these settings live, as one undoable curve change,
// and answers 1 when the computation may go on, 0 to stop it.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct QplWindow;

// Items of the FFT spectrum dialog.
namespace fftspectrumitem {
constexpr int16_t ok = 2, cancel = 3, padLength = 6, truncateLength = 7, noWindow = 9, parabolicWindow = 10,
                  triangularWindow = 11, cosineWindow = 12, periods = 14, frequencies = 15, powerSpectrum = 16,
                  detrend = 17, normalize = 18;
} // namespace fftspectrumitem

// Items of the maximum-entropy spectrum dialog.
namespace memspectrumitem {
constexpr int16_t ok = 3, cancel = 4, periods = 6, frequencies = 7, order = 9, steps = 11, normalize = 12, detrend = 13;
} // namespace memspectrumitem

// Items of the periodogram dialog.
namespace lombitem {
constexpr int16_t oversampling = 2, highest = 3, ok = 6, cancel = 7, upperLimit = 10, lowerLimit = 12, periods = 14,
                  frequencies = 15, significanceLines = 17;
} // namespace lombitem

// `view` is the graph window (or its view) whose undo list takes the step.
int16_t editFftSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve);
int16_t editMemSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve);
int16_t editLombOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve);

// The dialog of the chart's spectrum kind: the FFT spectrum for kind bit
// 0x40000, else the maximum-entropy spectrum.
int16_t editSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve);
