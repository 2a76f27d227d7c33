// The working records of one layout of a table chart: the measured size of
// every cell, the column widths and row heights derived from them, and what
// the layout found out while measuring. Everything is in drawing units
// (10000 per centimetre); drawing y grows upwards, so the table hangs down
// from its top left corner (originX, originY).
//
// Fields of the chart under the names of the table code (chartnames.h):
// tableLayout.values[0], [1] = rowMargin, columnMargin; values[2], [3] =
// tableX, tableY; flags = tableFlags; values2[0], [1] = tableWidth,
// tableHeight; values2[2], [3] = laidOutWidth, laidOutHeight; index1,
// index2 = layoutRows, layoutColumns; value = previousTableFlags; word =
// fitTolerance. Per slot: valueLabels.style = labelStyle, line2 = lineAttr,
// fill2 = fillAttr, fill3 = alternateFill, options5 = optionFlags2,
// shapeValues[11] = columnWidth (cm).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartDataStore;

struct TableCellSize {
    int32_t width;
    int32_t height;
};

struct TableSizes {
    TableCellSize** cells = nullptr; // rows + 1 by columns + 1; row 0 the header, column 0 the row names
    int32_t* columnWidths = nullptr; // columns 0..columns
    int32_t* rowHeights = nullptr;   // rows 0..rows
    int32_t totalWidth = 0;          // over the shown columns and rows
    int32_t totalHeight = 0;
    int64_t runningWidth = 0; // extent of the table measured so far
    int64_t runningHeight = 0;
};

struct TableContext {
    Chart* chart = nullptr;
    ChartDataStore* store = nullptr;
    void* window = nullptr;    // the graph window, for the unit of messages; may be null
    ChartAxis* axis = nullptr; // the left Y axis
    int32_t marginY = 0;       // row margin
    int32_t marginX = 0;       // column margin
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t depth = 0;
    int32_t firstColumn = 1; // 0 with the row-name column
    int32_t firstRow = 1;    // 0 with the header row
    int16_t headerRowShown = 0;
    int16_t rowNamesShown = 0;
    int16_t wideTexts = 1;     // a text may be drawn wider than its column
    int16_t growthLimited = 0; // fitting never enlarges the fonts
    uint32_t options = 0;      // tableFlags at the start of the layout
    TableSizes sizes;
};

// Bits of tableFlags.
namespace tableflag {
constexpr uint32_t background = 0x01;
constexpr uint32_t horizontalLines = 0x02;
constexpr uint32_t verticalLines = 0x04;
constexpr uint32_t equalWidths = 0x08;
constexpr uint32_t rowNamesWanted = 0x10;
constexpr uint32_t columnNamesWanted = 0x20;
constexpr uint32_t rowNamesShown = 0x40;
constexpr uint32_t headerShown = 0x80;
constexpr uint32_t resizedInHeight = 0x100;
constexpr uint32_t widthChanged = 0x200;
constexpr uint32_t resized = 0x400;
constexpr uint32_t fontsSilently = 0x800;
constexpr uint32_t textsAtTop = 0x1000;
constexpr uint32_t textsAtBottom = 0x2000;
constexpr uint32_t widthsKept = 0x8000;
constexpr uint32_t newData = 0x10000;
constexpr uint32_t equalHeights = 0x20000;
} // namespace tableflag

// Bits of a slot's optionFlags2 (ChartCurve::options5) in a table chart.
namespace tableslot {
constexpr uint32_t used = 0x40;                // used by a column, its alignment set up
constexpr uint32_t alternateRows = 0x04000000; // odd rows take alternateFill
} // namespace tableslot

// The stored width of the column drawn with a slot (cm; negative: just set
// by the user).
double& slotColumnWidth(Chart* chart, int32_t slot);
bool isSlotUsed(const Chart* chart, int32_t slot);
