/*
 * Filters one curve's Y column through a Fourier transform and, when asked, writes the result with
 * a descriptive header into the chart's result table. The filter works on a 1-based sequence
 * gathered from the whole store, while the caller's array may cover just a stretch of it, so an
 * offset links the two. The curve's own filter record is converted to spectral lines in place and
 * converted back after the transform, before its result is tested. The report comes last, since it
 * copies the values already put into the caller's array.
 */
#include "analysis/chart/curvefilter.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "analysis/chart/storecolumns.h"
#include "analysis/filterrecord.h"
#include "analysis/frequencyfilter.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

// These three masks are tested against ChartCurve::options5 and must keep the same values as
// rowsSortedByX, copyToResultTable and copiedToResultTable in curvebits.h.
constexpr uint32_t kRowsSortedByX = 0x100000;
constexpr uint32_t kCopyToResultTable = 0x1000000;
constexpr uint32_t kCopiedToResultTable = 0x40000000;
// On a date axis a period of 2 seconds becomes 200 store units, and a frequency of 2 per second
// becomes 0.02 per unit.
constexpr double kDateUnitsPerSecond = 100.0;

// Gives access to the curve's stored settings, not a copy, so every conversion made through it
// must be undone before returning. The curve must have a filter.
FilterRecord& recordOf(ChartCurve* curve) { return *reinterpret_cast<FilterRecord*>(curve->filter); }

// Every edge and band limit turned into a spectral line of a transform of
// `length` values (and back, the conversion being its own inverse); with
// `order` each band's lines in ascending order, which stays when the
// record goes back to the user's units.
void toSpectralLines(FilterRecord& r, int32_t length, bool order) {
    r.lowPassEdge = toSpectralLine(length, r.lowPassEdge);
    r.highPassEdge = toSpectralLine(length, r.highPassEdge);
    for (int j = 0; j < 5; ++j)
        for (FilterBand* band : {&r.passBands[j], &r.stopBands[j]}) {
            band->high = toSpectralLine(length, band->high);
            band->low = toSpectralLine(length, band->low);
            if (order && band->low > band->high) std::swap(band->low, band->high);
        }
}

std::string formatLine(const char* format, const char* name, double a, double b) {
    char line[160];
    std::snprintf(line, sizeof line, format, name, a, b);
    return line;
}

} // namespace

std::string describeCurveFilter(const Chart* chart, const ChartCurve* curve) {
    const FilterRecord& r = *reinterpret_cast<const FilterRecord*>(curve->filter);
    const uint32_t options = curve->filterFlags;
    std::string text = getResString(ids::analysis::fourierFilteredTitle);
    text += getResString((chart->templateCurve.filterFlags & filteropt::periodUnits) ? ids::analysis::periodWord
                                                                                     : ids::analysis::frequencyWord);
    const char* name = getColumnName(chart->dataStore, curve->yColumn);
    if (name[0]) text += std::string("\n'") + name + "'";
    char window[kWindowNameSize];
    windowName(window, options);
    text += window;
    if (options & filteropt::detrendFirst) text += std::string("\n") + getResString(ids::analysis::trendRemovedNote);
    char line[160];
    auto factorLine = [&](double factor) {
        std::snprintf(line, sizeof line, "\nFactor=%f", factor);
        text += line;
    };
    if (options & filteropt::highPass) {
        text +=
            formatLine("\n%s: f0=%f, s=%f", getResString(ids::analysis::highPassName), r.highPassEdge, r.highPassWidth);
        if (r.highPassFactor > 0) factorLine(r.highPassFactor);
    }
    if (options & filteropt::lowPass) {
        text +=
            formatLine("\n%s: f0=%f, s=%f", getResString(ids::analysis::lowPassName), r.lowPassEdge, r.lowPassWidth);
        if (r.lowPassFactor > 0) factorLine(r.lowPassFactor);
    }
    const struct {
        uint32_t bit;
        const FilterBand* bands;
        StringId name;
        bool pass;
    } kinds[] = {{filteropt::bandPass, r.passBands, ids::analysis::passBandName, true},
                 {filteropt::bandStop, r.stopBands, ids::analysis::stopBandName, false}};
    for (const auto& kind : kinds) {
        if (!(options & kind.bit)) continue;
        for (int j = 0; j < 5; ++j) {
            const FilterBand& band = kind.bands[j];
            if (!band.enabled) continue;
            std::snprintf(line, sizeof line, "\n%s %d: f0=%f, f1=%f, s=%f", getResString(kind.name), j + 1, band.low,
                          band.high, band.width);
            text += line;
            // A factor is printed only when it differs from the plain case: 1 for a pass band, 0
            // for a stop band.
            if (kind.pass ? band.factor != 1 : band.factor > 0) factorLine(band.factor);
        }
    }
    return text;
}

namespace {

// Puts the header in row 0 and yValues[1..count] in the rows below it, at the chart's current
// result column. No table counts as success. Running out of memory for the text returns 0 without
// setting resultWriteFailed; a refused table write sets it.
int16_t writeReport(Chart* chart, ChartCurve* curve, const double* yValues, int32_t count) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    if (!table) return 1;
    const int32_t c = chart->resultColumn;
    std::string text;
    try {
        text = describeCurveFilter(chart, curve);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Axis numbers are 1-based, so number 4 is axes[3]; a number outside 4 to 19 passes no axis to
    // the cell writer.
    const ChartAxis* yAxis = curve->yAxis >= 4 && curve->yAxis <= 19 ? &chart->axes[curve->yAxis - 1] : nullptr;
    // The chain stops at the first failure. The two columns to the left get roles only if they
    // exist: with c = 2, column 1 is set and column 0 is skipped.
    bool written = setCellText(table, 0, c, text.c_str(), 0) && (c - 2 <= 0 || setColumnRole(table, c - 2, 2, 0)) &&
                   (c - 1 <= 0 || setColumnRole(table, c - 1, 0, 0)) && setColumnRole(table, c, 1, 0);
    for (int32_t i = 1; written && i <= count; ++i) written = setCellValue(table, yAxis, i, c, yValues[i], 0, 0);
    if (!written) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    // Only a complete write moves on to the next column and clears the request, so the same column
    // is not written twice.
    ++chart->resultColumn;
    curve->options5 &= ~kCopyToResultTable;
    return 1;
}

} // namespace

int16_t fftFilterCurve(Chart* chart, ChartCurve* curve, const double* xValues, double* yValues, int32_t count) {
    if (!curve->filter || count < 1) return 1;
    const ChartDataStore& store = chart->dataStore;
    const uint32_t options = curve->filterFlags;
    if (!(curve->options5 & kRowsSortedByX))
        showMessage(ids::analysis::rowsNotSortedByX, 1, getColumnName(store, curve->yColumn));
    const bool hasX = curve->xColumn >= 1 && curve->xColumn <= store.columns;
    // Element 0 is a placeholder that makes the sequence 1-based like the caller's arrays.
    std::vector<double> sequence{0.0};
    int32_t start = -1;
    try {
        for (int32_t r = 1; r <= store.rows; ++r) {
            const double x = hasX ? readStoreCell(store, r, curve->xColumn) : r;
            const double y = readStoreCell(store, r, curve->yColumn);
            // Rows with a gap are dropped and their neighbours close up, so the transform sees
            // consecutive samples whatever the real distance.
            if (!isPresentValue(x) || !isPresentValue(y)) continue;
            sequence.push_back(y);
            // The offset is one less than the matching position: if the third valid row matches,
            // the size is 4 and start is 2, so yValues[1] later takes sequence[3]. The comparison
            // is exact, and among equal X values the last row wins.
            if (x == xValues[1]) start = static_cast<int32_t>(sequence.size()) - 2;
        }
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    const int n = static_cast<int>(sequence.size()) - 1;
    if (n < 4 || start < 0) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(chart->dataStore, curve->yColumn));
        return 1;
    }
    double intercept = 0, slope = 0;
    if ((options & filteropt::detrendFirst) && !detrendLine(sequence.data(), &intercept, &slope, n)) return 0;
    // The length is the smallest power of two not below n, or the largest not above it when
    // truncating: n = 100 gives 128 or 64, n = 64 gives 64 both ways.
    int32_t length = 2;
    while (length < n) length *= 2;
    if ((options & filteropt::truncateToPowerOfTwo) && length > n) length /= 2;
    // The spacing of the first two store rows stands for the whole column.
    double step = hasX ? store.cells[2][curve->xColumn] - store.cells[1][curve->xColumn] : 1.0;
    // An empty or equal first pair gives no step: the rows count as samples.
    if (!isPresentValue(step) || step <= 0) step = 1.0;

    FilterRecord& record = recordOf(curve);
    record.transformLength = length;
    const bool periods = (options & filteropt::periodUnits) != 0;
    const ChartAxis* xAxis = curve->xAxis >= 1 && curve->xAxis <= 2 ? &chart->axes[curve->xAxis - 1] : nullptr;
    const bool dates = xAxis && (xAxis->dateFlags & 0x1);
    // Order matters from here on: date scaling brings the limits to store units, the unit in which
    // step is measured, before they are clamped. Frequencies are then inverted so that both kinds
    // of setting reach the spectral conversion as periods counted in samples.
    if (dates) scaleFilterFrequencies(record, periods ? kDateUnitsPerSecond : 1.0 / kDateUnitsPerSecond);
    clampFilterFrequencies(record, step, periods ? 0 : 1);
    if (!periods) invertFilterFrequencies(record);
    scaleFilterFrequencies(record, 1.0 / step);
    toSpectralLines(record, length, true);
    // The outcome is kept, not acted on at once, so that a failure also passes through the
    // conversions back, which run in reverse order.
    const int filtered = applyFrequencyFilter(sequence.data(), n, options, record);
    // Back to the user's units, whether or not the filter ran.
    toSpectralLines(record, length, false);
    scaleFilterFrequencies(record, step);
    if (!periods) invertFilterFrequencies(record);
    if (dates) scaleFilterFrequencies(record, periods ? 1.0 / kDateUnitsPerSecond : kDateUnitsPerSecond);
    if (!filtered) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    // The trend goes back onto the filtered part; what lies beyond the
    // transform keeps its loaded values.
    if (options & filteropt::detrendFirst) addLine(sequence.data(), intercept, slope, std::min(n, length));
    // Limits the copy to points the transform covered: n = 100, length 64 and start 10 allow at
    // most 54. A start at or beyond the covered part copies nothing.
    const int32_t end = std::min(count, static_cast<int32_t>(std::min(n, length)) - start);
    for (int32_t i = 1; i <= end; ++i) yValues[i] = sequence[static_cast<size_t>(start + i)];
    const uint32_t state = curve->options5;
    if ((chart->stateFlags & chartstate::writeResultTable) && (state & kCopyToResultTable) &&
        !(state & kCopiedToResultTable))
        return writeReport(chart, curve, yValues, count);
    return 1;
}

} // namespace analysis
