// The Fourier filter settings of a curve: a notebook of four pages (units
// and data window, low and high pass, pass bands, stop bands) that edits the
// curve's filter options and filter record as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct FilterRecord;
struct QplForm;
struct QplWindow;

// Items of the notebook form.
namespace filterbookitem {
constexpr int16_t notebook = 2, ok = 3, cancel = 4, allCurves = 6;
} // namespace filterbookitem

// Items of the units and window page.
namespace filterunititem {
constexpr int16_t periods = 2, frequencies = 3, detrend = 4, noWindow = 6, parabolicWindow = 7, triangularWindow = 8,
                  cosineWindow = 9;
} // namespace filterunititem

// Items of the low and high pass page.
namespace filteredgeitem {
constexpr int16_t highPass = 3, highEdge = 7, highWidth = 6, highFactor = 14, lowPass = 9, lowEdge = 13, lowWidth = 12,
                  lowFactor = 16;
} // namespace filteredgeitem

// The items of one band on the pass band or stop band page.
struct FilterBandItems {
    int16_t on, low, high, width, factor;
};
// The switch that turns all bands of the page on or off, then bands 1 to 5.
constexpr int16_t kPassBandsSwitch = 3;
constexpr FilterBandItems kPassBandItems[5] = {
    {8, 7, 2, 10, 27}, {13, 12, 11, 14, 29}, {17, 15, 16, 18, 30}, {21, 19, 20, 22, 31}, {25, 23, 24, 26, 32}};
constexpr int16_t kStopBandsSwitch = 2;
constexpr FilterBandItems kStopBandItems[5] = {
    {12, 11, 13, 14, 28}, {8, 7, 9, 10, 29}, {17, 16, 15, 18, 30}, {21, 20, 19, 22, 31}, {25, 24, 23, 26, 32}};

// The pages in notebook order.
namespace filterpage {
constexpr int16_t units = 0, edges = 1, passBands = 2, stopBands = 3;
} // namespace filterpage

// The values of a new filter for X values `step` apart: both edges and every
// band limit at a quarter of the sampling frequency, widths 1, the factors
// of the edges 0, of pass bands 1 and of stop bands 0, every band off. The
// transform length is left as it is.
void initFilterRecord(FilterRecord* record, double step);

// Edits the filter of the curve of `curveId` (0: the template curve, whose
// filter the other curves on its axis take too). 1 when applied, 0 on
// Cancel, when the curve's data refuse a filter (after the message) or when
// memory ran out. Cancel leaves the chart as it was.
int16_t editCurveFilter(QplWindow* window, Chart* chart, int16_t curveId);

// A page of the dialog that runs now (filterpage), null when none runs.
QplForm* getCurveFilterPage(int16_t page);
// The notebook form of the dialog that runs now, null when none runs.
QplForm* getCurveFilterBook();
