// The settings dialog and the progress box of the gridding of scattered
// data (form "RSCXYZ"), which the gridding asks for with the chart requests
// 279 to 281 sent to the chart's graph window; they run in the GUI thread.
#pragma once
#include <cstdint>

struct GridSettingsRequest;
struct GridProgress;

namespace griditem {
constexpr int16_t quadrants = 3, octants = 4, neighbours = 7, power = 8;
constexpr int16_t rowLabel = 10, valueLabel = 11, columnLabel = 12;
constexpr int16_t columnMinimum = 13, columnStep = 14, columnMaximum = 15;
constexpr int16_t rowMinimum = 19, rowStep = 20, rowMaximum = 21;
constexpr int16_t ok = 22, cancel = 23;
constexpr int16_t columnDataMinimum = 25, columnDataMaximum = 27, rowDataMaximum = 29, rowDataMinimum = 30;
constexpr int16_t stop = 2, percent = 3; // the progress box
} // namespace griditem

// The chart requests 279 (the dialog, payload a GridSettingsRequest), 280
// (open or update the box, payload a GridProgress) and 281 (close it; 1).
// Other requests: 0. Fills ChartRequestOps::handleContourRequest.
int32_t handleGridRequest(int32_t msg, intptr_t payload);

// 1 when the user confirmed with OK: the request then holds the new
// settings and node counts; 0 for Cancel (the request unchanged).
int32_t editGridSettings(GridSettingsRequest* request);
// Opens the box on the first call, then shows the percentage and lets the
// box take its waiting messages (the stop button). 0 when it cannot open.
int32_t showGridProgress(GridProgress* progress);
// Hides and closes the box.
void closeGridProgress(GridProgress* progress);
