// High-low charts: every row of a curve draws a vertical range line between
// two of its values and a line from its point to the first value of the
// next row; in a 3-D chart with block bars the lines are ribbons along the
// depth, drawn in painter's order. A row holds three values (the point and
// the two ends of the range) or four (a first value, the point, the two
// ends), by the chart's kind flags threeValueRows (0x2000) and
// fourValueRows (0x4000). The values come from the curve's Y column and the
// next columns of its data set with the same column type; X from its X
// column, or the row number.
//
// Curve fields under the names of this code: optionFlags, optionFlags2 =
// options, options5; labelOptions = options3; labelStyle = valueLabels;
// legendFlags = legendSymbolWord; lineAttr, fillAttr = line2, fill2;
// errorBarAttr = line3; depthExtent = shapeValues[1]; depthPosition =
// depthOffset.
//
// The data store is never changed: rows are read in the order of their X
// through an index.
#pragma once
#include <cstdint>

struct Chart;

namespace highlowkind {
constexpr uint32_t threeValueRows = 0x2000; // Chart::kindFlags
constexpr uint32_t fourValueRows = 0x4000;
} // namespace highlowkind

// The rows a high-low curve draws, in the order of their X: x[1..count],
// and per row `width` values at values[i * width + k], k = 0..width - 1.
struct HighLowRows {
    double* x = nullptr;
    double* values = nullptr;
    int32_t count = 0;
    int32_t width = 0;
    HighLowRows() = default;
    HighLowRows(const HighLowRows&) = delete;
    HighLowRows& operator=(const HighLowRows&) = delete;
    ~HighLowRows();
    double at(int32_t row, int32_t k) const { return values[static_cast<int64_t>(row) * width + k]; }
};

// Reads the rows of the curve: a row without X, or with a value that is
// missing or that its axis cannot show, is left out; an X value that the X
// axis cannot show ends the reading (the rows read so far stay). A value
// the axes cannot show is reported once per reading (0x0EA10020, the row).
// 1 (count 0 when no row was accepted); 0 with the chart's error bit when
// memory ran out or the curve lacks one of its columns.
int16_t readHighLowRows(Chart* chart, int32_t curve, HighLowRows* rows);

// Draws the curve at the depth cursor (grown in a 3-D chart by the curve's
// depth). 1, also when no row was drawn (the curves after it are drawn
// all the same); 0 on failure.
int16_t drawHighLowCurve(Chart* chart, int32_t* depthCursor, int32_t curve);
