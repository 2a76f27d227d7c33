/*
 * Replaces the data of a chart's first two curves by their spectrum, computed by a Fourier
 * transform or by the maximum entropy method. computeSpectrumChart prepares the store, with sorted
 * rows, extra columns, names and axis titles, and then calls computeSpectrum, which scans the
 * input and hands over to one of the two methods. Both methods copy the input into work arrays
 * before they blank the columns and write the abscissa and the spectrum over them. If wanted, the
 * result is also appended to the result table from resultColumn on. A return of 0 means failure,
 * while unusable input shows its message and returns 1.
 */
#include "analysis/chart/powerspectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/chart/charttransform.h"
#include "analysis/chart/storecolumns.h"
#include "analysis/fft.h"
#include "analysis/filterrecord.h"
#include "analysis/frequencyfilter.h"
#include "analysis/maxentropy.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/rowsort.h"
#include "chart/model/storeresize.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

constexpr uint32_t kFftSpectrum = 0x40000;
constexpr uint32_t kMemSpectrum = 0x80000;
constexpr uint32_t kDropLines = 0x4000;
// Fourier spectra with fewer store rows than this may get drop lines.
constexpr int32_t kDropLineRows = 50;
constexpr uint32_t kWindowBits = filteropt::cosineWindow | filteropt::parabolicWindow | filteropt::triangularWindow;

bool inStore(const ChartDataStore& store, int32_t column) { return column >= 1 && column <= store.columns; }

// Writes outside the store are dropped without a sign, so callers may pass a curve whose column
// does not exist.
void setStoreCell(ChartDataStore& store, int32_t r, int32_t c, double v) {
    if (inStore(store, c) && r >= 1 && r <= store.rows) store.cells[r][c] = v;
}

// The scan of the input: count, abscissa and value range.
struct SpectrumScan {
    int n = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double x1 = 0, x2 = 0; // the abscissae of the first two rows
    bool constantX = false;
};

// 1 when the scan may go on, else the result of computeSpectrum after its
// message (missing cells, constant columns, too few values).
int16_t scanInput(const ChartDataStore& store, const ChartCurve* c1, const ChartCurve* c2, int32_t rowCount,
                  bool rowNumbers, bool complexInput, SpectrumScan& s) {
    // Without an X column in the store the row numbers 1, 2, 3, ... serve as the abscissa.
    const bool numbered = rowNumbers || !inStore(store, c1->xColumn);
    double previous = 0;
    for (int32_t r = 1; r <= std::min(rowCount, store.rows); ++r) {
        const double x = numbered ? r : store.cells[r][c1->xColumn];
        const double y = readStoreCell(store, r, c1->yColumn);
        const bool imaginaryMissing = complexInput && !isPresentValue(readStoreCell(store, r, c2->yColumn));
        if (!isPresentValue(x) || !isPresentValue(y) || imaginaryMissing) {
            showMessage(ids::analysis::emptyChartCell, 1);
            return 0;
        }
        // Rows are compared with their predecessor, so two equal neighbours refuse the input: 1,
        // 2, 2 stops at the third row. Equal values are sure to be neighbours only in sorted
        // input.
        if (s.n > 0 && x == previous) {
            s.constantX = true;
            break;
        }
        // The first row sets the extremes; starting from the zeros of the struct would draw 0 into
        // the range.
        if (s.n == 0) {
            s.xmin = s.xmax = s.x1 = x;
            s.ymin = s.ymax = y;
        }
        if (s.n == 1) s.x2 = x;
        previous = x;
        s.xmin = std::min(s.xmin, x);
        s.xmax = std::max(s.xmax, x);
        s.ymin = std::min(s.ymin, y);
        s.ymax = std::max(s.ymax, y);
        ++s.n;
    }
    if (s.constantX || (s.n > 1 && s.xmin == s.xmax)) {
        showMessage(ids::analysis::constantSpectrumColumn, 1, tableColumnOf(store, c1->xColumn));
        return 0;
    }
    if (s.n > 1 && s.ymin == s.ymax) {
        showMessage(ids::analysis::constantSpectrumColumn, 1, tableColumnOf(store, c1->yColumn));
        return 0;
    }
    // This minimum holds for both methods, as both pass through this scan.
    if (s.n < 8) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(store, c1->yColumn));
        return 0;
    }
    return 1;
}

double abscissaOfRow(const ChartDataStore& store, const ChartCurve* c1, bool numbered, int32_t r) {
    return numbered || !inStore(store, c1->xColumn) ? r : store.cells[r][c1->xColumn];
}

// Row 0 of the table holds the heading. The role is set only if the text could be stored.
bool writeHeader(TableDocument* table, int32_t column, const std::string& text, int16_t role) {
    return setCellText(table, 0, column, text.c_str(), 0) && setColumnRole(table, column, role, 0);
}

// The five columns of the two-sided spectrum in the result table, in the
// sign convention of the usual forward transform (e^(−2πi·jk/L)).
int16_t reportFftSpectrum(Chart* chart, const std::vector<double>& value, int length, double span, int n,
                          uint32_t options) {
    // Having no result table is not a failure.
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    if (!table) return 1;
    const int32_t c = chart->resultColumn + 1;
    std::string first = std::string(getResString(ids::analysis::frequencyHeading)) + ": ";
    if (chart->axes[0].titleText && chart->axes[0].titleText[0]) first += std::string("\n") + chart->axes[0].titleText;
    char line[kWindowNameSize];
    windowName(line, options);
    first += line;
    if (options & filteropt::detrendFirst) first += std::string("\n") + getResString(ids::analysis::trendRemovedNote);
    char count[24];
    // N is the number of values that entered the transform: for 10 values it is 10 at length 16,
    // but 8 when they were cut to length 8.
    std::snprintf(count, sizeof count, "\nN=%d", std::min(n, length));
    first += count;
    if (!writeHeader(table, c, first, 2) ||
        !writeHeader(table, c + 1, getResString(ids::analysis::realPartHeading), 1) ||
        !writeHeader(table, c + 2, getResString(ids::analysis::imaginaryPartHeading), 1) ||
        !writeHeader(table, c + 3, getResString(ids::analysis::magnitudeHeading), 1) ||
        !writeHeader(table, c + 4, getResString(ids::analysis::phaseHeading), 1)) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    const int half = length / 2;
    // One row more than the length, because both ends of the range are listed although they share
    // one element: for length 8, k = -4 and k = 4 both give index 5.
    for (int32_t i = 1; i <= length + 1; ++i) {
        // Frequency index k = −L/2 .. L/2: the usual forward transform at k
        // is ours (e^(+2πi·jk/L)) at −k.
        const int k = i - half - 1;
        // Adding the length before the second remainder keeps the index positive. For length 8, k
        // = 1 gives -1 + 8 = 7 and so index 8, while k = -1 gives index 2.
        const int index = ((-k % length) + length) % length + 1;
        const double re = value[static_cast<size_t>(2 * index - 1)], im = value[static_cast<size_t>(2 * index)];
        double magnitude = 0, phase = 0;
        toMagnitudePhase(re, im, &magnitude, &phase);
        const double cells[5] = {k / span, re, im, magnitude, phase};
        // The comparison in the call writes a negative zero as a plain 0.
        for (int j = 0; j < 5; ++j)
            if (!setCellNumber(table, i, c + j, cells[j] == 0.0 ? 0.0 : cells[j], 0, 0)) {
                chart->stateFlags |= chartstate::resultWriteFailed;
                return 0;
            }
    }
    // The field moves one column past the block. From 0 the block fills columns 1 to 5 and leaves
    // 6 here, so the next block starts at 7 with an empty column between.
    chart->resultColumn = c + 5;
    return 1;
}

// Copies and prepares the values, transforms them in place and writes half the length plus one
// rows: frequency or period, magnitude and phase. The phase goes into the Y column of c2, even if
// that column held the imaginary input. The values must have passed scanInput, whose count and
// first two abscissae set the length and the step.
int16_t fftSpectrum(Chart* chart, ChartCurve* c1, ChartCurve* c2, int32_t rowCount, bool numbered,
                    const SpectrumScan& s) {
    ChartDataStore& store = chart->dataStore;
    const uint32_t options = chart->templateCurve.filterFlags;
    // The smallest power of two that holds all values, 16 for 10 values. Truncation takes the next
    // lower one, 8, and leaves the last two values out; 16 values keep length 16 either way.
    int length = 2;
    while (length < s.n) length *= 2;
    if ((options & filteropt::truncateToPowerOfTwo) && s.n < length) length /= 2;
    const int half = length / 2;
    // The first two rows give the step for the whole input, so the rows have to be evenly spaced.
    // For 16 values at a step of 0.5 the span is 8, and frequencies run from 0 in steps of 0.125
    // up to 1.
    const double step = s.x2 - s.x1;
    const double span = length * step;
    const int m = std::min(s.n, length);
    std::vector<double> values, data;
    if (!takeWorkArray(values, m + 1) || !takeWorkArray(data, 2 * static_cast<int64_t>(length) + 1)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    for (int j = 1; j <= m; ++j) values[static_cast<size_t>(j)] = store.cells[j][c1->yColumn];
    if (options & filteropt::detrendFirst) {
        double intercept = 0, slope = 0;
        if (!detrendLine(values.data(), &intercept, &slope, m)) return 0;
    }
    // The imaginary part comes straight from the store; removing the trend above changes the real
    // part alone.
    const bool complexInput = !(options & filteropt::realInputOnly) && inStore(store, c2->yColumn);
    for (int j = 1; j <= m; ++j) {
        data[static_cast<size_t>(2 * j - 1)] = values[static_cast<size_t>(j)];
        data[static_cast<size_t>(2 * j)] = complexInput ? store.cells[j][c2->yColumn] : 0.0;
    }
    if (options & kWindowBits) {
        // The window is laid over the transform length, not over the number of values, so with
        // fewer values than that its far end falls on the part after them.
        const double centre = windowCentre(length), width = windowHalfWidth(length, options);
        for (int j = 1; j <= length; ++j) {
            const double w = windowValue(j, options, centre, width);
            data[static_cast<size_t>(2 * j - 1)] *= w;
            data[static_cast<size_t>(2 * j)] *= w;
        }
    }
    // Done after all input has been copied out. The spectrum needs fewer rows than the input may
    // have, and old values would otherwise remain below it.
    for (int32_t r = 1; r <= std::min(rowCount, store.rows); ++r) {
        setStoreCell(store, r, c1->xColumn, kMissingValue);
        setStoreCell(store, r, c1->yColumn, kMissingValue);
        setStoreCell(store, r, c2->yColumn, kMissingValue);
    }
    complexFft(data.data(), length, 1);
    // An unscaled transform gives a sine of amplitude A at one of the frequencies a magnitude of A
    // times half the length, so this division brings back A. The result table gets the same scaled
    // values.
    for (double& v : data) v /= half;
    const bool periods = (options & filteropt::periodUnits) != 0;
    double maximum = 0;
    // These rows fit the store: half the length is less than the count of values, as in 8 for 9
    // values, so the last row written is at most the last row scanned.
    for (int32_t r = 1; r <= half + 1; ++r) {
        double magnitude = 0, phase = 0;
        toMagnitudePhase(data[static_cast<size_t>(2 * r - 1)], data[static_cast<size_t>(2 * r)], &magnitude, &phase);
        // Row 1 is frequency 0, which has no finite period and so stays missing. With a span of 8,
        // rows 2 and 3 get the periods 8 and 4, or the frequencies 0.125 and 0.25.
        double x = r == 1 ? (periods ? kMissingValue : 0.0) : (periods ? span / (r - 1) : (r - 1) / span);
        if (!numbered || inStore(store, c1->xColumn)) setStoreCell(store, r, c1->xColumn, x);
        setStoreCell(store, r, c1->yColumn, magnitude);
        setStoreCell(store, r, c2->yColumn, phase);
        maximum = std::max(maximum, magnitude);
    }
    // The table is filled from the transform itself, so it shows plain magnitudes even when the
    // chart shows power or normalized values.
    if ((chart->stateFlags & chartstate::writeResultTable) &&
        !reportFftSpectrum(chart, data, length, span, s.n, options))
        return 0;
    c1->options5 &= ~0x1000000u;
    c2->options5 &= ~0x1000000u;
    if (options & filteropt::powerSpectrum) {
        for (int32_t r = 1; r <= half + 1; ++r) store.cells[r][c1->yColumn] *= store.cells[r][c1->yColumn];
        // The maximum is squared with the cells so that normalizing still ends at 1: magnitudes 3
        // and 4 become 9 and 16, then 0.5625 and 1.
        maximum *= maximum;
    }
    if ((options & filteropt::normalizeToMaximum) && maximum > 0)
        for (int32_t r = 1; r <= half + 1; ++r) store.cells[r][c1->yColumn] /= maximum;
    return 1;
}

// Reads the spectrum back from the chart's store, so it must run after the rows are written and
// normalized; the heading then says whether they were.
int16_t reportMemSpectrum(Chart* chart, const ChartCurve* c1, int32_t rows, bool periods, int order) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    if (!table) return 1;
    const ChartDataStore& store = chart->dataStore;
    const int32_t c = chart->resultColumn + 1;
    std::string header = getResString(ids::analysis::maxEntropyTitle);
    header += " (" + std::to_string(order) + " " + getResString(ids::analysis::polesWord);
    if (chart->templateCurve.filterFlags & filteropt::normalizeToMaximum)
        header += std::string(", ") + getResString(ids::analysis::normalizedWord);
    header += ")";
    const char* name = getColumnName(store, c1->yColumn);
    if (name[0]) header += std::string("\n") + name;
    const char* first = getResString(periods ? ids::analysis::periodHeading : ids::analysis::frequencyHeading);
    bool written = writeHeader(table, c, first, 2) && writeHeader(table, c + 1, header, 1);
    for (int32_t r = 1; written && r <= rows; ++r)
        written = setCellNumber(table, r, c, store.cells[r][c1->xColumn], 0, 0) &&
                  setCellNumber(table, r, c + 1, store.cells[r][c1->yColumn], 0, 0);
    if (!written) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    chart->resultColumn = c + 2;
    return 1;
}

// Estimates the spectrum from Burg coefficients at evenly spaced frequencies or periods. `saved`
// may be the chart's own store, so the whole input is gathered in `sequence` before the columns
// are blanked.
int16_t memSpectrumChart(Chart* chart, const ChartDataStore& saved, ChartCurve* c1, ChartCurve* c2, int32_t rowCount,
                         bool numbered) {
    ChartDataStore& store = chart->dataStore;
    ChartCurve& tmpl = chart->templateCurve;
    const uint32_t options = tmpl.filterFlags;
    // One unused element in front makes the values start at index 1, as the called routines
    // expect; the count is therefore the size less 1.
    std::vector<double> sequence{0.0};
    double xmin = 0, xmax = 0;
    const bool savedNumbered = numbered || !inStore(saved, c1->xColumn);
    try {
        for (int32_t r = 1; r <= saved.rows; ++r) {
            const double x = abscissaOfRow(saved, c1, savedNumbered, r), y = readStoreCell(saved, r, c1->yColumn);
            // The first missing cell ends the input; what follows it is not used.
            if (!isPresentValue(x) || !isPresentValue(y)) break;
            if (sequence.size() == 1) xmin = xmax = x;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            sequence.push_back(y);
        }
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    const int n = static_cast<int>(sequence.size()) - 1;
    if (n < 4) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(saved, c1->yColumn));
        return 1;
    }
    if (options & filteropt::detrendFirst) {
        double intercept = 0, slope = 0;
        if (!detrendLine(sequence.data(), &intercept, &slope, n)) return 0;
    }
    // The mean distance of the rows, unlike the Fourier method's first step: 11 rows from 0 to 5
    // give 0.5.
    const double d = (xmax - xmin) / (n - 1);
    const bool periods = (options & filteropt::periodUnits) != 0;
    // The scan range is counted in samples, not in axis units: frequencies up to 0.5 cycles per
    // sample, or periods from 2 samples to the length of the input.
    double fmin = periods ? 2.0 : 0.0, fmax = periods ? n : 0.5;
    const ChartAxis* axis = c1->xAxis >= 1 && c1->xAxis <= 2 ? &chart->axes[c1->xAxis - 1] : nullptr;
    // An X axis with a placement other than 0 narrows the range to its limits, in either order.
    // With d = 0.5, frequencies from 0.2 to 0.8 on the axis become 0.1 to 0.4 per sample.
    if (axis && axis->placement != 0 && d > 0) {
        const double lo = std::min(axis->minimum, axis->maximum), hi = std::max(axis->minimum, axis->maximum);
        if (periods) {
            fmin = std::max(lo / d, 2.0);
            fmax = std::min(hi / d, static_cast<double>(n));
        } else {
            fmin = std::max(lo * d, 0.0);
            fmax = std::min(hi * d, 0.5);
        }
    }
    // The order is kept between 1 and n - 1, and the value used is stored back in the template
    // curve. As n is at least 4 here, the upper limit is at least 3.
    int order = std::max<int>(getMemOrder(&tmpl), 1);
    if (order > n - 1) order = n - 1;
    setMemOrder(&tmpl, static_cast<int16_t>(order));
    const int steps = std::max<int>(getMemSteps(&tmpl), 1);
    const double scanStep = (fmax - fmin) / steps;
    for (int32_t r = 1; r <= std::min(rowCount, store.rows); ++r) {
        setStoreCell(store, r, c1->xColumn, kMissingValue);
        setStoreCell(store, r, c1->yColumn, kMissingValue);
        if (c2 != c1) setStoreCell(store, r, c2->yColumn, kMissingValue);
    }
    std::vector<double> coefficients;
    if (!takeWorkArray(coefficients, order + 1)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    double meanSquare = 0;
    if (!burgCoefficients(sequence.data(), n, order, &meanSquare, coefficients.data())) return 0;
    double maximum = 0;
    int32_t rows = 0;
    // Both ends are included, so `steps` intervals give steps + 1 rows as far as the store has
    // room; computeSpectrumChart enlarges it for this.
    for (int k = 0; k <= steps && rows < store.rows; ++k) {
        const double v = fmin + k * scanStep;
        // The small tolerance keeps the last point when rounding puts it just above fmax. The
        // second test ends the loop at once if the axis limits leave an empty range, and no row is
        // written.
        if (v > fmax * (1 + 1e-12) || !(fmax >= fmin)) break;
        // The estimate takes a frequency per sample, so a period is inverted; it is at least 2,
        // which rules out a division by zero. n / 2 is an integer division, 4 for 9 values.
        const double power = memSpectrum(periods ? 1.0 / v : v, coefficients.data(), order, meanSquare) / (n / 2);
        ++rows;
        // Converts back to axis units: with d = 0.5, the frequency 0.1 per sample is written as
        // 0.2, and a period of 4 samples as 2.
        setStoreCell(store, rows, c1->xColumn, d > 0 ? (periods ? v * d : v / d) : v);
        setStoreCell(store, rows, c1->yColumn, power);
        maximum = std::max(maximum, power);
    }
    if ((options & filteropt::normalizeToMaximum) && maximum > 0)
        for (int32_t r = 1; r <= rows; ++r) store.cells[r][c1->yColumn] /= maximum;
    if (chart->stateFlags & chartstate::writeResultTable) {
        if (!reportMemSpectrum(chart, c1, rows, periods, order)) return 0;
        c1->options5 &= ~0x1000000u;
    }
    return 1;
}

} // namespace

// An axis with placement 0 gets the new title even if it has one. Any other axis keeps its own,
// unless the caller allows replacing a title that was taken from the columns.
void titleAnalysisAxis(ChartAxis& axis, const std::string& text, bool overColumnTitle) {
    if (axis.placement != 0 && !(overColumnTitle && (axis.flags & kAxisTitleFromColumns))) return;
    char* copy = static_cast<char*>(allocMem(static_cast<int32_t>(text.size()) + 1));
    // The old title is freed only after the new memory is there, so a failed allocation leaves the
    // axis as it was. The axis owns the copy afterwards.
    if (!copy) return;
    std::copy(text.begin(), text.end(), copy);
    freeMem(axis.titleText);
    axis.titleText = copy;
}

// The phase is in degrees from -180 to 180: re = 0 and im = 2 give magnitude 2 and phase 90.
void toMagnitudePhase(double re, double im, double* magnitude, double* phase) {
    *magnitude = std::sqrt(re * re + im * im);
    *phase = std::atan2(im, re) * 180.0 / std::numbers::pi;
}

namespace {

// The Fourier method wins when both bits are set.
bool memSpectrumOf(const Chart* chart) {
    return (chart->kindFlags & kMemSpectrum) && !(chart->kindFlags & kFftSpectrum);
}

// The saved store counts for the maximum entropy method alone; the Fourier method reads the
// chart's own store.
const ChartDataStore& spectrumSource(const Chart* chart, const ChartDataStore* saved) {
    return memSpectrumOf(chart) && saved ? *saved : chart->dataStore;
}

// Whether the input gives a spectrum; when not, after its message.
bool spectrumInputUsable(const Chart* chart, const ChartDataStore* saved, const ChartCurve* curve1,
                         const ChartCurve* curve2, int32_t rowCount, bool rowNumbersAsX, SpectrumScan& scan) {
    const ChartDataStore& source = spectrumSource(chart, saved);
    if (!source.cells || !inStore(source, curve1->yColumn)) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(source, curve1->yColumn));
        return false;
    }
    // Complex input exists only for the Fourier method, so a gap in the second curve does not stop
    // the other one.
    const bool complexInput = !memSpectrumOf(chart) && !(chart->templateCurve.filterFlags & filteropt::realInputOnly);
    return scanInput(source, curve1, curve2, rowCount, rowNumbersAsX, complexInput, scan) != 0;
}

} // namespace

// Scans the input itself even if the caller already has, because the store may have been changed
// since and the Fourier method takes its step and count from this scan.
int16_t computeSpectrum(Chart* chart, const ChartDataStore* saved, ChartCurve* curve1, ChartCurve* curve2,
                        int32_t rowCount, int16_t rowNumbersAsX) {
    const bool mem = memSpectrumOf(chart);
    const ChartDataStore& source = spectrumSource(chart, saved);
    SpectrumScan scan;
    if (!spectrumInputUsable(chart, saved, curve1, curve2, rowCount, rowNumbersAsX != 0, scan)) return 1;
    if (mem) return memSpectrumChart(chart, source, curve1, curve2, rowCount, rowNumbersAsX != 0);
    return fftSpectrum(chart, curve1, curve2, rowCount, rowNumbersAsX != 0, scan);
}

int16_t computeSpectrumChart(Chart* chart, const ChartDataStore* saved) {
    ChartDataStore& store = chart->dataStore;
    ChartCurve& tmpl = chart->templateCurve;
    ChartCurve* c1 = &chart->slots[1];
    ChartCurve* c2 = &chart->slots[2];
    const int32_t rows = store.rows, columns = store.columns;
    const bool fft = (chart->kindFlags & kFftSpectrum) != 0;
    const bool rowNumbers = (chart->layoutFlags & layoutflag::rowNumbers) || !inStore(store, c1->xColumn);
    const bool phaseColumn = chart->curveCount == 1 && fft;
    // New columns are numbered after the existing ones: with 2 columns, row numbers go into 3 and
    // the phase into 4, or the phase into 3 if there is an X column.
    int32_t planned = columns;
    const int32_t numberColumn = rowNumbers ? ++planned : 0;
    const int32_t phase = phaseColumn ? ++planned : 0;
    // A single Fourier curve has no imaginary part. The flag is set or cleared from the curve
    // count here, whatever it held before.
    if (phaseColumn)
        tmpl.filterFlags |= filteropt::realInputOnly;
    else
        tmpl.filterFlags &= ~filteropt::realInputOnly;
    // The scan compares neighbouring rows and the Fourier method takes its step from the first
    // two, so the rows must be in order of X first.
    if (!rowNumbers) sortRowsByColumn(chart, c1->xColumn, 1, rows, 1);
    // Input that gives no spectrum (after its message) is shown as it is,
    // under its own names: no frequency or amplitude titles, no drop lines.
    SpectrumScan scan;
    if (!spectrumInputUsable(chart, saved, c1, c2, rows, rowNumbers, scan)) return 1;
    // The maximum entropy method may need more rows than the data has: 100 rows and 200 steps make
    // 201.
    const int32_t plannedRows = fft ? rows : std::max<int32_t>(rows, std::max<int>(getMemSteps(&tmpl), 1) + 1);
    auto fail = [chart] {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return int16_t{0};
    };
    if ((planned > columns || plannedRows > rows) && !resizeChartDataStore(&store, plannedRows, planned)) {
        alertMessage(ids::framework::outOfMemory);
        return fail();
    }
    if (phase) {
        store.cells[0][phase] = 1;
        c2->yAxis = 5;
        c2->yColumn = phase;
        if (chart->axes[4].placement == 0 && !(chart->axes[4].titleText && chart->axes[4].titleText[0]))
            titleAnalysisAxis(chart->axes[4], getResString(ids::analysis::phaseHeading));
    }
    if (numberColumn) {
        store.cells[0][numberColumn] = 2;
        // Rows added by the enlargement get no number. With the column in place the row-number
        // flag goes off, and computeSpectrum can be told to read X from the store.
        for (int32_t r = 1; r <= store.rows; ++r) store.cells[r][numberColumn] = r <= rows ? r : kMissingValue;
        c1->xAxis = 1;
        c1->xColumn = numberColumn;
        chart->layoutFlags &= ~layoutflag::rowNumbers;
    }
    c2->xAxis = c1->xAxis;
    c2->xColumn = c1->xColumn;
    const bool periods = (tmpl.filterFlags & filteropt::periodUnits) != 0;
    // The columns of this computation's store name what they now hold, and
    // the axes take their titles from them: frequency (or period) along X,
    // amplitude or power up the Y axis, the phase on the right.
    const std::string abscissa = getResString(periods ? ids::analysis::periodWord : ids::analysis::frequencyWord);
    const std::string ordinate =
        getResString(fft && !(tmpl.filterFlags & filteropt::powerSpectrum) ? ids::analysis::amplitudeWord
                                                                           : ids::analysis::powerWord);
    if (!setColumnName(store, c1->xColumn, abscissa.c_str()) || !setColumnName(store, c1->yColumn, ordinate.c_str()) ||
        (phase && !setColumnName(store, phase, getResString(ids::analysis::phaseHeading)))) {
        alertMessage(ids::framework::outOfMemory);
        return fail();
    }
    titleAnalysisAxis(chart->axes[0], abscissa, true);
    titleAnalysisAxis(
        chart->axes[3],
        std::string(getResString(fft ? ids::analysis::fftSpectrumTitle : ids::analysis::maxEntropyAxisTitle)) +
            ordinate,
        true);
    // Dates count in hundredths of a second: the spectrum is per second.
    if (!numberColumn && !periods && store.columnInfo && inStore(store, c1->xColumn) &&
        store.columnInfo[c1->xColumn - 1].columnKind == 1)
        for (int32_t r = 1; r <= rows; ++r)
            if (isPresentValue(store.cells[r][c1->xColumn])) store.cells[r][c1->xColumn] /= 100.0;
    // Must follow the division of the dates above, since the step is derived from those cells.
    if (!computeSpectrum(chart, saved, c1, c2, rows, 0)) return fail();
    if (chart->axes[0].placement == 0 && fft && store.rows < kDropLineRows) {
        tmpl.options |= kDropLines;
        c1->options |= kDropLines;
        c2->options |= kDropLines;
    }
    // Periods were written in falling order, and sorting brings the rows into rising X again.
    sortRowsByColumn(chart, c1->xColumn, 1, store.rows, 1);
    // The second curve now carries the phase, so it has to count even if the chart began with one
    // curve.
    if (fft) chart->curveCount = 2;
    return 1;
}

} // namespace analysis
