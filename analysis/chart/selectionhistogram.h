// The frequency distribution of a table selection: classes of equal width
// over the value columns (ColumnType 1) of a scratch chart's data store,
// counted into a new table window.
#pragma once
#include <cstdint>

struct Chart;

namespace analysis {

// The classes: class c (1..count) has the centre firstCentre + (c - 1) width
// and covers [lower + (c - 1) width, lower + c width). lower is
// firstCentre - width / 2, kept apart so that a proposal starts exactly at
// the smallest value (the centre and back again would round it away).
struct HistogramClasses {
    double firstCentre;
    double classWidth;
    int32_t classCount;
    double lower;
};

// The most classes a result table holds (one line each, the header and the
// closing line beside them).
inline constexpr int32_t kMostHistogramClasses = 999998;

// The classes proposed for the chart's value columns: 2 r^(1/3) classes
// (r the data rows) from the smallest to the largest value, one more class
// above. All values equal: one class of width 1 centred on the value. 0 when
// the store has no value column or no value (the column without values
// reported).
int16_t proposeHistogramClasses(const Chart* chart, HistogramClasses* classes);

// Class index 1..count of v, or 0 when v is missing, below the first class
// or beyond the last.
int32_t histogramClassOf(const HistogramClasses& classes, double v);

// Builds the table into a new table window (left in chart->owner), the
// classes asked in the options form unless withoutDialog. 1, or 0 when
// there is nothing to count, the form was cancelled, the window could not
// be opened (no message) or a cell or the counts could not be stored
// (message 0x15370001).
int16_t histogramTable(Chart* chart, int16_t withoutDialog);

} // namespace analysis
