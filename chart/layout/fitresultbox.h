// The box of fit results beside the legend: the result texts that the curve
// analysis collected in the chart during a computation, last block first.
//
// Fields under the names of this code: fitResultText = Chart::
// statisticsText (blocks each introduced by an at sign and one further
// character); the fit-result box is valueBoxes[1]: fitResultBox = values,
// fitResultSized = mode, fitResultMargin = value2, fitResultFrame =
// option, fitResultFrameLine = frame with fill.
#pragma once
#include <cstdint>

struct Chart;
struct DrawingBox;

// Copies the block of text that ends at *end (searching back for an at
// sign) to out + *count, advances *count and sets *end before that at sign;
// without one *pos becomes -1 and nothing is copied.
void takeTextBlock(const char* text, char* out, int32_t* count, int32_t* pos, int32_t* end);
// Whether the result text holds a block with something to show: a text
// without an at sign, or with empty blocks only, has no fit results to box.
bool holdsFitResults(const char* text);
// Assembles the fit results, last block first, into *out (a new heap text
// the caller frees) and, with draw, places and emits the box beside the
// legend, or where the page has no room beside it below or above the chart,
// its text in columns or smaller where it must (chart/layout/
// fitresultlayout.h). 1, or 0 with the error bit set when memory or
// measuring failed.
int16_t buildFitResultBox(Chart* chart, char** out, const DrawingBox& legendBox, DrawingBox* box, int16_t legendShown,
                          int16_t draw);
