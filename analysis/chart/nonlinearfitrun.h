// The nonlinear fit of one curve: the run with its progress box, the failure
// report, and the storing and drawing of the result.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartAxis;

namespace analysis {

// The clock of the progress updates, in milliseconds. Empty, or no table: a
// steady clock of the program.
struct FitClockOps {
    uint32_t (*now)();
};
// Installs `ops` (kept, not copied); null removes them.
void setFitClockOps(const FitClockOps* ops);

// Fits the model of curve `curve` (numbers above 32 fold) to x[1..n],
// y[1..n] with the errors sigma[1..n] (null: unit weights) and draws the
// fitted curve at depth z; a curve whose result is valid is drawn from its
// stored values without fitting. 1 when a fitted curve was drawn or stored;
// 0 when the fit failed (reported once; the curve's nonlinear fit is then
// switched off), was cancelled, or the curve has no fit record. The run's
// iteration count goes to *iterations (0 when nothing was fitted); the
// record keeps it with the result, and a curve drawn from its stored result
// gives that count again.
int16_t runNonlinearFit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                        const double* y, const double* sigma, int32_t n, int32_t z, int32_t* iterations);

// The failure box: message 0x0EA10031 for an overflow, 0x0EA10032 for a
// failed evaluation or an error id, with the model name (and the reason of
// the error id), the x of the failing point and the parameters "a = ..., "
// with "|" after every fourth. Nothing without a condition.
void reportFitFailure(const char* modelName, int n, const double* params, double failureX, int16_t overflow,
                      int16_t evaluationFailed, int32_t errorId);
// The parameter text of the failure box.
std::string fitParameterText(int n, const double* params);

} // namespace analysis
