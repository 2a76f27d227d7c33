// The title of an axis taken over from the name of a data column.
#pragma once

struct Chart;
struct ChartAxis;

// Bits that let an axis title follow the column names: of the axis's flag
// word (set in new axes) and of the chart's state word.
inline constexpr unsigned kAxisTitleFromColumns = 0x4000;

// Makes the column name (markup) the axis title, when the name is not null
// and both the axis and the chart let titles follow the column names. The
// title style's override bit 0x20 (font) is set when the name has at most
// one font tag and cleared when it has more; the name keeps no tags of line
// spacing, spacing, indents and alignment, and no font, size or colour
// tags where the style's bits 0x20, 0x40 or 0x80 override them. Lack of
// memory sets the chart's error bit and leaves the old title. Fits the
// AxisTitleFromColumn seam of the axis ranges.
void setAxisTitleFromColumn(Chart* chart, const char* columnName, ChartAxis* axis);
