// Two-sample tests of a table selection: Student's and Welch's t for the
// means, Fisher's F for the variances, and for paired samples Student's t,
// Pearson's r and Ferguson's t, reported as a text in a graph window.
#pragma once
#include <cstdint>
#include <string>

#include "chart/dialogs/twosamplepanel.h"

struct Chart;
struct QplWindow;

namespace analysis {

// The test choice of the program run, start values 1, 0, 1, 1
// (independent, paired, means, variances).
TwoSampleSwitches& twoSampleSwitches();

// The two samples of the chart's data store: the first two columns of
// ColumnType 1 with their mean, variance (squared sample deviation), count
// and plain name. A column of fewer than 3 values gives count, mean and
// variance 0 and no column; a missing second column leaves mean 2,
// variance 2, count 0. The names are owned by the caller (freeMem). 0 when
// a name could not be copied (both names released), else 1.
int16_t findTwoSamples(const Chart* chart, SampleSummary* first, SampleSummary* second);

// The whole command on a chart whose data store holds the selection: the
// panel (not shown when `unattended`: the samples and switches as they
// are), the report into the chosen graph window or a new one. 1 when done
// or cancelled, 0 (resultWriteFailed set) when the report could not be
// built or placed.
int16_t runTwoSampleTests(QplWindow* tableWindow, Chart* chart, int16_t unattended);

// The report's markup: the sample block (names in the program's default
// text style) and one block per chosen test; empty when no test is chosen.
// Throws std::bad_alloc when the text cannot grow.
std::string buildTwoSampleReport(const Chart* chart, const SampleSummary& first, const SampleSummary& second,
                                 const TwoSampleSwitches& switches);

// One test block appended to `text`: independent 1 for independent
// samples, 0 for paired ones. 1, or 0 when the text could not grow.
int16_t compareMeans(const Chart* chart, int16_t independent, const SampleSummary& first, const SampleSummary& second,
                     std::string* text);
int16_t compareVariances(const Chart* chart, int16_t independent, const SampleSummary& first,
                         const SampleSummary& second, std::string* text);

// Pearson's r over the rows holding a value in both sample columns, and
// their number n. 1, or 0 with r = 0 when n < 3.
int16_t pearsonCorrelation(const Chart* chart, const SampleSummary& first, const SampleSummary& second, double* r,
                           int32_t* n);

// The two-tailed error probability of a t with df degrees of freedom.
double twoTailedTProbability(double df, double t);

// A t of difference / spread, the first sample's mean less the second's: it
// keeps its sign. A spread of 0 (no spread at all) gives beyond = 1 (t shown
// as ">2000.0000", or "<-2000.0000" for a negative difference, p 0), or t 0
// with p 1 when the difference is 0 too.
struct TTestResult {
    long df;
    double t;
    double p;
    int16_t beyond;
};
// Student's t with the pooled variance, Welch's t (df truncated), the t of
// paired samples over the rows common to both columns (0 when fewer than 3).
TTestResult studentT(const SampleSummary& first, const SampleSummary& second);
TTestResult welchT(const SampleSummary& first, const SampleSummary& second);
int16_t pairedT(const Chart* chart, const SampleSummary& first, const SampleSummary& second, TTestResult* result,
                double* covariance, int32_t* n);

// Fisher's F of the larger over the smaller variance (each at least 1e-10)
// with its degrees and two-tailed probability.
struct FTestResult {
    long df1;
    long df2;
    double f;
    double p;
};
FTestResult fisherF(const SampleSummary& first, const SampleSummary& second);

} // namespace analysis
