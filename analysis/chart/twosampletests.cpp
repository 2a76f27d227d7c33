// Two-sample tests of a table selection and their report.
#include "analysis/chart/twosampletests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "analysis/specialfunctions.h"
#include "chart/3d/statisticswindow.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/markupbuild.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/textplacement.h"
#include "text/markuptag.h"

namespace analysis {

namespace {

constexpr int16_t kTwoSampleTestsValueType = 1;
// Applies to the values of one sample and to the rows common to both.
constexpr int32_t kLeastCount = 3;
// Spreads below this count as 0; pairs of 1 - r and 1 + r get it added so that neither factor is
// 0.
constexpr double kTinySpread = 1e-300;
// Stands in for smaller variances in fisherF, so that the ratio never divides by 0.
constexpr double kLeastVariance = 1e-10;
// A larger F is printed as ">300.0000".
constexpr double kLargestF = 300.0;
// Shown as the t, with its sign, where the spread leaves no divisor, and the bound at which
// Ferguson's t is cut.
constexpr double kLargestT = 2000.0;
// A correlation closer than this to 1 or -1 is set to exactly that.
constexpr double kUnitCorrelation = 1e-12;

// A line formatted into the text, however long its numbers print ("%f" of
// a large mean has hundreds of digits).
template <typename... Args>
void appendFormatted(std::string* text, const char* format, Args... args) {
    // The first call only measures. The buffer needs one more character for the terminating null,
    // which the resize below takes off again.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return;
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, args...);
    line.resize(static_cast<size_t>(length));
    text->append(line);
}

// Makes the argument match the %ld of the formats.
long asLong(int32_t n) { return static_cast<long>(n); }

// The text of a t as its line shows it.
struct TText {
    char text[32];
};
TText textOfTwoSampleTests(const TTestResult& r) {
    TText v{};
    // A t without a usable spread prints as "<-2000.0000" or ">2000.0000", depending on its sign.
    if (r.beyond && r.t < 0)
        std::snprintf(v.text, sizeof v.text, "<%.4lf", -kLargestT);
    else if (r.beyond)
        std::snprintf(v.text, sizeof v.text, ">%.4lf", kLargestT);
    else
        std::snprintf(v.text, sizeof v.text, "%.4lf", r.t);
    return v;
}

TTestResult tOfSpread(double difference, double spread, long df) {
    // These values remain when the spread and the difference are both 0: t = 0 with probability 1,
    // no sign of a difference.
    TTestResult r{df, 0.0, 1.0, 0};
    if (spread > 0 && std::isfinite(spread)) {
        // A difference of 3 with a spread of 1.5 gives t = 2.
        r.t = difference / spread;
        r.p = twoTailedTProbability(static_cast<double>(df), r.t);
    } else if (difference != 0) {
        // Different means without any spread: the bound stands for an unlimited t, and `beyond`
        // tells the text to print it as such.
        r.t = difference < 0 ? -kLargestT : kLargestT;
        r.p = 0.0;
        r.beyond = 1;
    }
    return r;
}

// The rows holding values in both sample columns: their number and the
// sum of (a - m1)(b - m2).
void commonRows(const Chart* chart, const SampleSummary& first, const SampleSummary& second, int32_t* n,
                double* products) {
    *n = 0;
    *products = 0;
    const ChartDataStore& store = chart->dataStore;
    // Column 0 marks a sample that takeColumn found too small; n then stays 0, so the paired tests
    // abort with their message.
    if (!store.cells || first.column < 1 || second.column < 1 || first.column > store.columns ||
        second.column > store.columns)
        return;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double a = store.cells[r][first.column];
        const double b = store.cells[r][second.column];
        // A row counts only when both cells hold a value; the negated comparisons drop NaN as
        // well.
        if (!(a < kMissingValue) || !(b < kMissingValue)) continue;
        ++*n;
        *products += (a - first.mean) * (b - second.mean);
    }
}

void meansOfIndependentSamples(const SampleSummary& a, const SampleSummary& b, std::string* text) {
    text->append("\n\nComparison of means for two independent distributions with same std. deviation:\n");
    const TTestResult student = studentT(a, b);
    appendFormatted(text, "df = %ld \tStudent's t = %s \tError prob. (two tailed) = %.4f", student.df,
                    textOfTwoSampleTests(student).text, student.p);
    text->append("\n\nComparison of means for two independent distributions with different std. deviation:\n");
    const TTestResult welch = welchT(a, b);
    appendFormatted(text, "df = %ld \tWelch's t = %s \tError prob. (two tailed) = %.4f", welch.df,
                    textOfTwoSampleTests(welch).text, welch.p);
}

void meansOfPairedSamples(const Chart* chart, const SampleSummary& a, const SampleSummary& b, std::string* text) {
    text->append("\n\nComparison of means for two distributions with paired samples:\n");
    TTestResult t{};
    double covariance = 0;
    int32_t n = 0;
    // n is set on failure too, and the message prints it.
    if (!pairedT(chart, a, b, &t, &covariance, &n)) {
        appendFormatted(text,
                        "To compute the covariance there must be at least 3 values common to both distributions. "
                        "n is %ld. Test aborted!",
                        asLong(n));
        return;
    }
    appendFormatted(text, "df = %ld \tCovariance = %12f \tStudent's t = %s \tError prob. (two tailed) = %.4f", t.df,
                    covariance, textOfTwoSampleTests(t).text, t.p);
}

// The two-tailed probability of an F with df1 and df2 degrees.
double fProbability(double f, double df1, double df2) {
    // BETAI gives the upper tail, which is doubled for two tails. A tail above one half would give
    // more than 1 and is mirrored: 0.6 becomes 1.2 and then 0.8.
    double p = 2 * BETAI(df2 / 2, df1 / 2, df2 / (df2 + df1 * f));
    if (p > 1) p = 2 - p;
    return p;
}

void variancesOfIndependentSamples(const SampleSummary& a, const SampleSummary& b, std::string* text) {
    text->append("\n\nComparison of variances for two independent distributions:\n");
    const FTestResult r = fisherF(a, b);
    // The probability is that of the F itself, also where the F shown is cut.
    const bool cut = r.f > kLargestF;
    appendFormatted(text, "df1 = %ld \tdf2 = %ld \tFisher's F = %s%.4lf \tError prob. (two tailed) = %.4f", r.df1,
                    r.df2, cut ? ">" : "", cut ? kLargestF : r.f, r.p);
}

// Ferguson's t of the paired variances and its prefix.
double fergusonT(const SampleSummary& a, const SampleSummary& b, double r, double df, const char** prefix) {
    // For variances 9 and 4, r = 0.6 and 16 degrees this is the root of 92.16, or 9.6, and t
    // becomes 4 * 5 / 9.6, about 2.08. The lower bound 0 keeps a product rounded below 0 out of
    // the root.
    const double q = std::sqrt(std::max(0.0, 4 * a.variance * b.variance * (1 - r * r)));
    const double d = a.variance - b.variance;
    *prefix = "";
    // A correlation of 1 or -1, or a variance of 0, leaves nothing to divide by, so the bound is
    // returned with a prefix that marks it.
    if (!(q > kTinySpread)) {
        *prefix = d < 0 ? "<" : ">";
        return d < 0 ? -kLargestT : kLargestT;
    }
    const double t = std::sqrt(df) * d / q;
    if (t > kLargestT) {
        *prefix = ">";
        return kLargestT;
    }
    if (t < -kLargestT) {
        *prefix = "<";
        return -kLargestT;
    }
    return t;
}

void variancesOfPairedSamples(const Chart* chart, const SampleSummary& a, const SampleSummary& b, std::string* text) {
    text->append("\n\nComparison of variances for two distributions with paired samples:\n");
    double r = 0;
    int32_t n = 0;
    if (!pearsonCorrelation(chart, a, b, &r, &n)) {
        appendFormatted(text,
                        "To compute Pearson's r N must be at least 3 values common to both distributions. N is %ld. "
                        "Test aborted!",
                        asLong(n));
        return;
    }
    // Two degrees fewer than common rows; with at least 3 rows this is 1 or more.
    const double df = n - 2;
    // With r = 0.6 and 16 degrees this is 0.6 * 5 = 3. At r = 1 or -1 the added kTinySpread keeps
    // the divisor above 0, so the result is huge but finite.
    const double tr = r * std::sqrt(df / ((1 - r + kTinySpread) * (1 + r + kTinySpread)));
    const double pr = twoTailedTProbability(df, tr);
    const char* prefix = "";
    // A t cut at the bound also enters the probability printed below as that bound.
    const double t = fergusonT(a, b, r, df, &prefix);
    appendFormatted(text,
                    "df = %ld \t Pearson's r = %.4lf \tError prob. (two tailed) = %.4f \n\t\tFerguson's t = "
                    "%s%.4lf \tError prob. (two tailed) = %.4f",
                    static_cast<long>(df), r, pr, prefix, t, twoTailedTProbability(df, t));
}

void releaseNames(SampleSummary* first, SampleSummary* second) {
    freeMem(first->name);
    freeMem(second->name);
    // Cleared so that the samples keep no pointer to freed memory.
    first->name = second->name = nullptr;
}

// The mean, variance and count of one sample column; its plain name.
bool takeColumn(const Chart* chart, int32_t column, SampleSummary* sample) {
    double mean = 0, deviation = 0;
    int32_t count = 0;
    getColumnMeanStdDev(&mean, &deviation, &count, chart->dataStore.rows, column, chart);
    // Too few values are not an error: the sample is left empty with column 0 and true is
    // returned, so the column still takes up one of the two places in findTwoSamples.
    if (count < kLeastCount) {
        sample->count = 0;
        sample->mean = sample->variance = 0;
        sample->column = 0;
        return true;
    }
    sample->count = count;
    sample->mean = mean;
    sample->variance = deviation * deviation;
    sample->column = column;
    const ChartDataStore& store = chart->dataStore;
    const char* name = store.columnNames ? store.columnNames[column] : nullptr;
    if (!name) return true;
    // The plain text is the name itself when it holds no markup (or no copy
    // could be made): the sample owns a copy in every case.
    char* plain = markupToPlainText(name);
    // Any other pointer is a new buffer, which the sample takes over and releaseNames frees; null
    // is reported as a failure.
    if (plain != name) {
        sample->name = plain;
        return plain != nullptr;
    }
    const auto length = static_cast<int32_t>(std::strlen(name));
    sample->name = static_cast<char*>(allocMem(length + 1));
    if (!sample->name) return false;
    // The extra byte copies the terminating null.
    std::memcpy(sample->name, name, static_cast<size_t>(length) + 1);
    return true;
}

// A plain name inside the markup: its slashes doubled.
std::string markupName(const char* name) {
    // A name such as "mg/l" becomes "mg//l".
    std::string out;
    for (const char* c = name; *c; ++c) {
        out += *c;
        if (*c == '/') out += '/';
    }
    return out;
}

// The sample block: both samples with their names, counts, means and
// deviations.
void appendSampleBlock(const SampleSummary& a, const SampleSummary& b, std::string* text) {
    char* prefix = nullptr;
    // Thrown rather than returned, so that this failure takes the same way as a failed string
    // allocation up to runTwoSampleTests.
    if (!makeStyledText(&prefix, ":\n", defaultCharStyle())) throw std::bad_alloc();
    const std::string colon = prefix;
    freeMem(prefix);
    // A sample without a name gets its numbers without a heading.
    if (a.name) *text += markupName(a.name) + colon;
    appendFormatted(text, "\tN = %ld \tMean: %12lf \tstd. deviation %12f\n", asLong(a.count), a.mean,
                    std::sqrt(std::max(0.0, a.variance)));
    if (b.name) *text += markupName(b.name) + colon;
    appendFormatted(text, "\tN = %ld \tMean: %12lf \tstd. deviation %12f", asLong(b.count), b.mean,
                    std::sqrt(std::max(0.0, b.variance)));
}

// Places the report; 1, or 0 when no window could be opened or the text
// not be inserted.
int16_t placeReport(QplWindow* target, const std::string& text) {
    // An empty report, from a run with both kinds of test switched off, counts as done and opens
    // no window.
    if (text.empty()) return 1;
    QplWindow* graph = target ? target : openGraphWindow("", 0, 0, 1, 0, 0, 0);
    if (!graph) return 0;
    return insertStatisticsText(graph, text.c_str(), defaultCharStyle());
}

} // namespace

std::string buildTwoSampleReport(const Chart* chart, const SampleSummary& a, const SampleSummary& b,
                                 const TwoSampleSwitches& s) {
    std::string text;
    if (!s.meanTests && !s.varianceTests) return text;
    appendSampleBlock(a, b, &text);
    // Each line is true when its test is switched off and otherwise has the value of the
    // comparison. The tests run in this order, and the first failure skips the rest.
    const bool built = (!(s.meanTests && s.independentTests) || compareMeans(chart, 1, a, b, &text)) &&
                       (!(s.meanTests && s.pairedTests) || compareMeans(chart, 0, a, b, &text)) &&
                       (!(s.varianceTests && s.independentTests) || compareVariances(chart, 1, a, b, &text)) &&
                       (!(s.varianceTests && s.pairedTests) || compareVariances(chart, 0, a, b, &text));
    // The comparisons turn bad_alloc into 0; it is thrown again here because the returned string
    // cannot report a failure.
    if (!built) throw std::bad_alloc();
    return text;
}

TwoSampleSwitches& twoSampleSwitches() {
    // Global: the choice stays for the program run.
    static TwoSampleSwitches switches{1, 0, 1, 1};
    return switches;
}

TTestResult studentT(const SampleSummary& a, const SampleSummary& b) {
    const double n1 = a.count, n2 = b.count;
    const long df = static_cast<long>(a.count) + b.count - 2;
    // The variances are weighted by their degrees. Two samples of 10 with variances 4 and 6 give
    // 90 / 18 = 5, a spread of sqrt(5 * 0.2) = 1, and so a t equal to the difference of the means.
    const double pooled = ((n1 - 1) * a.variance + (n2 - 1) * b.variance) / static_cast<double>(df);
    return tOfSpread(a.mean - b.mean, std::sqrt(std::max(0.0, pooled) * (1 / n1 + 1 / n2)), df);
}

TTestResult welchT(const SampleSummary& a, const SampleSummary& b) {
    const double n1 = a.count, n2 = b.count;
    // Each share is the squared standard error of one mean.
    const double share1 = a.variance / n1, share2 = b.variance / n2;
    const double s = share1 + share2;
    // Both shares 0: no spread to weigh, the degrees of both samples.
    long df = static_cast<long>(a.count) + b.count - 2;
    if (s > 0) {
        const double c = share1 / s;
        // The degrees are cut to a whole number. Shares of 0.3 and 0.1 give c = 0.75, and with 10
        // values in each sample the result 14.4 becomes 14.
        df = static_cast<long>(1.0 / (c * c / (n1 - 1) + (1 - c) * (1 - c) / (n2 - 1)));
    }
    return tOfSpread(a.mean - b.mean, s > kTinySpread ? std::sqrt(s) : 0.0, df);
}

int16_t pairedT(const Chart* chart, const SampleSummary& a, const SampleSummary& b, TTestResult* result,
                double* covariance, int32_t* n) {
    // `covariance` first receives the plain sum of products and is divided by the degrees below.
    commonRows(chart, a, b, n, covariance);
    if (*n < kLeastCount) return 0;
    const long df = *n - 1;
    *covariance /= static_cast<double>(df);
    // The variance of the differences, kept from going below 0 by rounding. Variances 4 and 9 with
    // covariance 5 give 3; over 12 rows the spread is sqrt(3 / 12) = 0.5.
    const double d = std::max(0.0, a.variance + b.variance - 2 * *covariance);
    *result = tOfSpread(a.mean - b.mean, std::sqrt(d / *n), df);
    return 1;
}

FTestResult fisherF(const SampleSummary& a, const SampleSummary& b) {
    const double s1 = std::max(a.variance, kLeastVariance);
    const double s2 = std::max(b.variance, kLeastVariance);
    // The larger variance goes on top and its degrees move with it, so F is at least 1. Variances
    // 4 and 10 from 8 and 12 values give F = 2.5 with df1 = 11 and df2 = 7.
    const bool firstLarger = s1 > s2;
    FTestResult r{};
    r.f = firstLarger ? s1 / s2 : s2 / s1;
    r.df1 = firstLarger ? a.count - 1 : b.count - 1;
    r.df2 = firstLarger ? b.count - 1 : a.count - 1;
    r.p = fProbability(r.f, static_cast<double>(r.df1), static_cast<double>(r.df2));
    return r;
}

double twoTailedTProbability(double df, double t) {
    // Without degrees of freedom nothing can be concluded, so the probability is 1.
    if (!(df > 0)) return 1.0;
    // t enters squared, so its sign does not matter; t = 0 makes the last argument 1 and the
    // probability 1.
    return BETAI(df / 2, 0.5, df / (df + t * t));
}

int16_t findTwoSamples(const Chart* chart, SampleSummary* first, SampleSummary* second) {
    *first = SampleSummary{1.0, 1.0, 0, 0, nullptr, defaultCharStyle()};
    *second = SampleSummary{2.0, 2.0, 0, 0, nullptr, defaultCharStyle()};
    const ChartDataStore& store = chart->dataStore;
    // Without cells both samples stay empty, which is not a failure.
    if (!store.cells) return 1;
    SampleSummary* samples[] = {first, second};
    int found = 0;
    // Stops at the second value column; later ones take no part in the tests.
    for (int32_t n = 1; n <= store.columns && found < 2; ++n) {
        const int32_t column = getDataColumnIndex(chart, n);
        if (store.cells[0][column] != kTwoSampleTestsValueType) continue;
        if (!takeColumn(chart, column, samples[found])) {
            // The first sample may already own a name when the second fails, so both are released
            // before returning.
            releaseNames(first, second);
            return 0;
        }
        ++found;
    }
    return 1;
}

int16_t compareMeans(const Chart* chart, int16_t independent, const SampleSummary& first, const SampleSummary& second,
                     std::string* text) {
    // Running out of memory becomes the result 0; text appended before that point stays in `text`.
    try {
        if (independent)
            meansOfIndependentSamples(first, second, text);
        else
            meansOfPairedSamples(chart, first, second, text);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int16_t compareVariances(const Chart* chart, int16_t independent, const SampleSummary& first,
                         const SampleSummary& second, std::string* text) {
    try {
        if (independent)
            variancesOfIndependentSamples(first, second, text);
        else
            variancesOfPairedSamples(chart, first, second, text);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int16_t pearsonCorrelation(const Chart* chart, const SampleSummary& first, const SampleSummary& second, double* r,
                           int32_t* n) {
    double products = 0;
    commonRows(chart, first, second, n, &products);
    *r = 0;
    if (*n < kLeastCount) return 0;
    // A variance of 0 cannot serve as a divisor. Two constant samples count as fully correlated,
    // while one constant and one varying sample leave r at 0.
    const bool flat1 = first.variance < kTinySpread, flat2 = second.variance < kTinySpread;
    if (flat1 && flat2) {
        *r = 1;
    } else if (!flat1 && !flat2) {
        *r = products / (std::sqrt(first.variance) * std::sqrt(second.variance) * (*n - 1));
        // The variances are squares of rounded deviations: samples on one
        // straight line come out a few units in the last place short of
        // +-1, which Ferguson's t must see as the line it is.
        if (std::fabs(*r) > 1 - kUnitCorrelation) *r = *r > 0 ? 1.0 : -1.0;
    }
    return 1;
}

int16_t runTwoSampleTests(QplWindow*, Chart* chart, int16_t unattended) {
    SampleSummary first{}, second{};
    if (!findTwoSamples(chart, &first, &second)) {
        // The flag tells the chart's user of the failure; findTwoSamples has already released the
        // names.
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    TwoSampleSwitches& switches = twoSampleSwitches();
    const int16_t pairingImpossible = first.count == 0 || second.count == 0 ? 1 : 0;
    // This changes the program-wide switches, so the paired tests stay off until they are switched
    // on again.
    if (pairingImpossible) switches.pairedTests = 0;
    // While this stays null, as in an unattended run, placeReport opens a new graph window.
    QplWindow* target = nullptr;
    bool run = true;
    // No form can be shown here, so both samples must be large enough by themselves.
    if (unattended)
        run = first.count >= kLeastCount && second.count >= kLeastCount;
    else
        run = editTwoSampleTests(&target, &first, &second, &switches, pairingImpossible) == 1;
    // A cancelled form or samples too small for an unattended run keep this 1 and set no error
    // flag.
    int16_t result = 1;
    if (run) {
        // Exceptions end here, so the names are released below whatever happens while the report
        // is built.
        try {
            result = placeReport(target, buildTwoSampleReport(chart, first, second, switches));
        } catch (const std::bad_alloc&) {
            result = 0;
        }
    }
    // Comes after the report is built, since its sample block reads the names.
    releaseNames(&first, &second);
    if (!result) chart->stateFlags |= chartstate::resultWriteFailed;
    return result;
}

} // namespace analysis
