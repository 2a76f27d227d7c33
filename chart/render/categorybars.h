// Bars over categories: the rows of the chart's data store stand along the
// category axis and every bar curve draws one bar per row, laid out with the
// bars of the other curves of its kind (stacked, side by side, range bars).
// Also the value arrays these passes read.
//
// Coordinates are drawing units, categories along x and values along y.
//
// Curve fields under the names of this code. The bar fields that the chart
// record holds are read from it; the ones it has no field for take a fixed
// default:
//   optionFlags, optionFlags2     options, options5
//   labelOptions, legendFlags     options3, legendSymbolWord
//   barShape, shapeFacets         sectionShape, cornerCount
//   barWidthPercent               shapeValues[3] (bar width)
//   barDepthPercent               shapeValues[4] (the record's second bar
//                                 percentage, "bar gap")
//   referenceValue                shapeValues[5] (bar zero line)
//   barShiftPercent               no field: 0
//   markerBars                    shapeWords[2] (getMarkerBars)
//   line and fill of the bars     line2, fill2
//   series-line style             line4
//   errorCapWidth                 shapeValues[0] (chart units, default 0.3,
//                                 scaled with the chart's sizes)
//   errorPointStep                no field: 0 (getErrorPointStep, every
//                                 point)
//   errorBarAttr                  line3 (as the legend's error samples)
//   errorColumn, errorColumn2,    devColumn, devMinusColumn, devXColumn
//     xErrorColumn
//   depthPosition                 depthOffset (cm)
//   depthExtent                   shapeValues[1] (cm, block depth of
//                                 bars at numeric X)
// Chart fields: calcStatus = stateFlags, contentFlags = layoutFlags, the
// chart version = version, horizontalLayout = stateFlags 0x8000,
// depthChart = kindFlags 0x01, dataToTable = stateFlags 0x800000
// (chartstate::resultsToTable), tableColumnCounter = resultColumn.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace baroption {
constexpr uint32_t barCurve = 0x4; // ChartCurve::options
constexpr uint32_t stackedBars = 0x8;
constexpr uint32_t rangeBarsSideBySide = 0x10;
constexpr uint32_t rangeBars = 0x20;
constexpr uint32_t intervalBars = 0x40;
constexpr uint32_t sideBySideBars = 0x80;
constexpr uint32_t rectBarOption = 0x100;
constexpr uint32_t blockBars = 0x1000;
constexpr uint32_t curveHidden = 0x10000000;
constexpr uint32_t seriesLines = 0x4; // ChartCurve::options5
constexpr uint32_t curveDrawn = 0x8;
constexpr uint32_t fullDrawCommand = 0x200000;
constexpr uint32_t curveToTable = 0x1000000;
constexpr uint32_t curveInTable = 0x40000000;
constexpr uint32_t axisChainsInUse = 0x20000000; // Chart::stateFlags
constexpr uint32_t rowCategories = 0x200000;     // Chart::layoutFlags: the X values are row numbers
constexpr uint32_t depthChart = 0x01;            // Chart::kindFlags: every curve at its own depth
constexpr int32_t noTurn = static_cast<int32_t>(0x80000030);
} // namespace baroption

namespace barfield {
inline constexpr int barWidthPercent = 3; // ChartCurve::shapeValues index
inline constexpr int barDepthPercent = 4;
inline constexpr int referenceValue = 5;
inline constexpr int depthExtent = 1;
inline constexpr double barShiftPercent = 0.0;
} // namespace barfield

// The values a pass reads: x[1..rows] the category of each row (the row
// number on row categories), and per selected curve k (1..columns) a
// column of rows values, column(k)[1..rows]; a missing cell is
// kMissingValue.
struct BarArrays {
    double* x = nullptr;
    double* cells = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;
    BarArrays() = default;
    BarArrays(const BarArrays&) = delete;
    BarArrays& operator=(const BarArrays&) = delete;
    ~BarArrays();
    double* column(int32_t k) const { return cells + static_cast<int64_t>(k - 1) * (rows + 1); }
    double at(int32_t row, int32_t k) const { return column(k)[row]; }
};

// Mode 1: the curves with stacked bars (bars and stacked areas); mode 2: bar curves with side-by-side or
// interval bars; mode 3: two columns per range curve (the first of its
// pair of Y columns, then its Y column). Hidden curves keep their columns. 1, or
// 0 with the chart's error bit set when memory ran out.
int16_t buildBarArrays(Chart* chart, int16_t mode, BarArrays* arrays);

int16_t isBarCurveSkipped(const ChartCurve* curve, int16_t kind);
void getBarWidthAndDepth(const ChartCurve* curve, int32_t a, int32_t b, int32_t* width, int32_t* depth);
// The first row after `row` in the direction of step whose X is not
// missing, 0 when there is none between first and last.
int32_t findNextValidX(const double* x, int32_t step, int32_t first, int32_t last, int32_t row);

// One pass of a bar kind (1 stacked, 2 side by side, 3 range bars side by
// side, 4 range bars) over the row categories, or (row categories off,
// kinds 1 and 2) bars spanning from each X value to the next. In a depth
// chart each curve stands at its own depth and block bars are drawn in
// painter's order; block bars elsewhere are drawn as the same solids at the
// depth cursor. *depth becomes the largest depth reached. With the chart's
// result-table switch each drawn curve that asks for it writes its columns.
// 1, or 0 with the chart's error bit set; bars already emitted stay.
int16_t drawCategoryBars(Chart* chart, ChartAxis* categoryAxis, const BarArrays& arrays, int32_t* depth, int16_t kind);
// Chooses and runs the side-by-side or the range bar pass over category
// axis 1, the row names first into the result table when the chart writes
// one. 1 (also when no curve has such bars), or 0 with the chart's error
// bit set.
int16_t drawBarPasses(Chart* chart, int32_t* depth);
