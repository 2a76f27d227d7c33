// The requests that a chart computation sends to the graph window showing
// the chart, for the steps that need the user: the parameter dialogs of
// spectra and periodograms, the 3-D view and contour operations and the
// progress box. They run in the GUI thread inside the window's handler,
// with the window as the owner of every dialog.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct QplWindow;

// Request numbers (window messages of the graph view).
namespace chartrequest {
constexpr int32_t view3D = 277; // 277 and 278: 3-D view data
constexpr int32_t view3DLast = 278;
constexpr int32_t contour = 279; // 279 to 281: contour data
constexpr int32_t contourLast = 281;
constexpr int32_t spectrum = 286;       // chart kind bit 0x40000
constexpr int32_t spectrumForm2 = 287;  // chart kind bit 0x80000
constexpr int32_t periodogram = 288;    // chart kind bit 0x2000000
constexpr int32_t progress = 289;       // payload: ProgressBoxState
constexpr int32_t fitProgress = 290;    // payload: FitProgress (open or update)
constexpr int32_t fitProgressEnd = 291; // payload: FitProgress (close)
} // namespace chartrequest

// What the requests ask of the chart dialogs and of the 3-D and contour
// code, which are built above this layer. Installed at start-up by the
// modules that fill it; a test installs a recorder.
struct ChartRequestOps {
    // The 3-D view operation on the graph window's view with the request
    // (277 or 278) and its payload. Empty (or no table): nothing is done; the
    // request is answered 1 all the same.
    int32_t (*handleViewRequest)(QplWindow* view, int32_t msg, intptr_t payload);
    // The contour operation of request 279 to 281; its result answers the
    // request. Empty: nothing is done and the answer is 1, as in a window of
    // a pipe session, so the computation goes on with what it has.
    int32_t (*handleContourRequest)(int32_t msg, intptr_t payload);
    // The parameter dialog of spectrum charts (requests 286 and 287) on the
    // chart's template curve; 1 confirmed, 0 cancelled. Empty: 1, the chart
    // is computed with its stored parameters.
    int16_t (*editSpectrumParameters)(Chart* chart, QplWindow* view, ChartCurve* templateCurve);
    // The parameter dialog of periodogram charts (request 288); 1 confirmed,
    // 0 cancelled. Empty: 1, the stored parameters.
    int16_t (*editPeriodogramParameters)(Chart* chart, QplWindow* view, ChartCurve* templateCurve);
};
// Installs `ops` (kept, not copied); null removes them.
void setChartRequestOps(const ChartRequestOps* ops);

// Answers a request that a computation sent to the graph view `view`: the
// result its sender receives (1 for a request it does not know). `mp1` is the
// request's payload (a Chart* for 286 to 288, a ProgressBoxState* for 289),
// `mp2` its extra word, unused. The graph window answers the interactive
// requests of a window that a session owns by itself and never calls this.
int32_t handleChartRequest(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
