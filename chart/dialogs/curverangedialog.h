// The range dialog ("RSCSPEC" 23) of the table columns of a computed curve:
// the values at the curve's data points, or at steps over a range of x.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Items of the dialog.
namespace curverangeitem {
constexpr int16_t atDataPoints = 2, from = 3, to = 4, step = 5, ok = 9, cancel = 10, name = 12;
} // namespace curverangeitem

// Asks for the range of the curve's table columns; `xAxis` gives the date
// format and the direction. *mode comes in non-zero when the values at the
// data points are offered and goes out 1 when they were chosen; else
// *from <= *to and *step > 0 are the range chosen (they come in as proposed).
// 1 when confirmed; Esc or Cancel return 0 and change nothing. A window of a
// pipe session or of the program itself takes the opening choice unshown.
int16_t askCurveRangeDialog(Chart* chart, int32_t curve, const ChartAxis* xAxis, const char* title, int16_t* mode,
                            double* from, double* to, double* step);

// The remembered choice of the values at the data points (initially off).
int16_t rememberedWholeRange();
void setRememberedWholeRange(int16_t on);
