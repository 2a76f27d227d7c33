// Every entry of the lists where the user chooses a chart kind, in one
// table: the new-chart and kind commands of the Chart menu (table and graph
// windows) and the radio items of the kind panels. Each entry says which
// kind and subtype it makes and how that chart is drawn, so that an entry
// and its chart cannot drift apart: the panels take their radio items from
// here, and the tests walk the table.
#pragma once
#include <cstdint>
#include <span>

// The lists.
namespace kindlist {
constexpr int16_t chartMenu = 1;     // item: the command (139 to 151); subtype 0: the kind's panel chooses
constexpr int16_t linePanel = 2;     // kind 1
constexpr int16_t ribbonPanel = 3;   // kind 12
constexpr int16_t barPanel = 4;      // kind 2
constexpr int16_t piePanel = 5;      // kind 3
constexpr int16_t areaPanel = 6;     // kind 4: value the subtype as shown (stored subtypes above 8 shown 4 lower)
constexpr int16_t highLowPanel = 7;  // kind 11
constexpr int16_t line3DPanel = 8;   // kinds 8 and 4: value kind * 100 + subtype
constexpr int16_t profilePanel = 9;  // kind 7
constexpr int16_t specialPanel = 10; // kind 6
constexpr int16_t polarPanel = 11;   // kind 10
} // namespace kindlist

// What draws a chart of the entry: a renderer that draws the whole chart,
// an analysis that replaces its data first, or a pass of the curves.
enum class KindDrawing : int16_t {
    panel,           // a menu entry whose kind panel chooses the subtype
    curves,          // the standard passes, none of the below
    stockCurves,     // high-low ranges
    columnBoxes,     // box plots, with outliers, dot plots
    twoColumnCurves, // a band between two curves, ranges
    pairCurves,      // lines with range bars, of X and Y columns in pairs
    stackedAreas,    // stacked areas filled to each other
    stackedBars,     // bars in blocks beside each other (3-D bars in a row)
    ribbons,         // ribbons and walls along the depth
    tableChart,      // the whole-chart renderers
    starChart,
    bubbleChart,
    ternaryChart,
    roseChart,
    pieChart,
    matrixChart, // areas, surfaces, contours and cell maps
    scatter3D,
    fileObject,
    powerSpectrum, // the analyses
    fourierTransform,
    periodogram,
};

struct ChartKindEntry {
    int16_t list;
    int16_t item;  // the command, or the radio item of the panel
    int16_t value; // what the panel's radio item stands for (see the lists)
    int16_t kind;  // the chart the entry makes
    int16_t subtype;
    KindDrawing drawing;
};

namespace kindentry {
using D = KindDrawing;
namespace l = kindlist;
// clang-format off
inline constexpr ChartKindEntry kEntries[] = {
    // The Chart menu: the kind; its panel chooses the subtype.
    {l::chartMenu, 139, 0, 1, 0, D::panel},   // Line chart
    {l::chartMenu, 140, 0, 12, 0, D::panel},  // Ribbon chart
    {l::chartMenu, 141, 0, 2, 0, D::panel},   // Bar chart
    {l::chartMenu, 142, 0, 3, 0, D::panel},   // Pie chart
    {l::chartMenu, 143, 0, 5, 0, D::tableChart}, // Table chart
    {l::chartMenu, 145, 0, 11, 0, D::panel},  // High-low chart
    {l::chartMenu, 146, 0, 8, 0, D::panel},   // 3-D line chart (and 3-D scatter)
    {l::chartMenu, 147, 0, 4, 0, D::panel},   // Area and surface chart
    {l::chartMenu, 148, 0, 7, 0, D::panel},   // Profile chart
    {l::chartMenu, 149, 0, 6, 0, D::panel},   // Special chart
    {l::chartMenu, 150, 0, 10, 0, D::panel},  // Polar chart
    {l::chartMenu, 151, 0, 13, 0, D::fileObject},  // Object from a file
    // Line charts.
    {l::linePanel, 3, 1, 1, 1, D::curves},            // Lines
    {l::linePanel, 4, 2, 1, 2, D::curves},            // Filled to the X axis
    {l::linePanel, 5, 3, 1, 3, D::stackedAreas},      // Stacked areas
    {l::linePanel, 21, 4, 1, 4, D::curves},           // Plain lines
    {l::linePanel, 7, 5, 1, 5, D::curves},            // Lines by rows: a curve a row
    {l::linePanel, 22, 6, 1, 6, D::curves},           // Markers only
    {l::linePanel, 20, 7, 1, 7, D::pairCurves},       // Band between two curves
    {l::linePanel, 6, 8, 1, 8, D::curves},            // Steps with markers and error bars
    {l::linePanel, 13, 9, 1, 9, D::curves},           // Filled steps with error bars
    {l::linePanel, 14, 10, 1, 10, D::curves},         // High and low
    // Ribbon charts.
    {l::ribbonPanel, 3, 2, 12, 2, D::ribbons},       // Ribbons: bands along the depth
    {l::ribbonPanel, 4, 3, 12, 3, D::ribbons},       // Walls: each area down to the axis, in depth
    {l::ribbonPanel, 5, 1, 12, 1, D::stackedAreas},  // Stacked walls: each area on the sum below it
    // Bar charts.
    {l::barPanel, 3, 1, 2, 1, D::curves},    // Bars side by side
    {l::barPanel, 4, 2, 2, 2, D::curves},    // Bars from the mean of the values
    {l::barPanel, 5, 3, 2, 3, D::stackedAreas},    // Stacked bars, in percent with the switch
    {l::barPanel, 6, 4, 2, 4, D::curves},    // Bars side by side, as subtype 1
    {l::barPanel, 15, 5, 2, 5, D::curves},   // 3-D bars in a row
    {l::barPanel, 16, 6, 2, 6, D::stackedBars},   // 3-D bars from the mean
    {l::barPanel, 17, 7, 2, 7, D::stackedAreas},   // 3-D bars stacked: the stacked pass
    {l::barPanel, 18, 8, 2, 8, D::curves},   // 3-D bars in depth
    {l::barPanel, 7, 9, 2, 9, D::curves},    // Columns with range
    {l::barPanel, 19, 10, 2, 10, D::curves}, // 3-D columns with range
    {l::barPanel, 8, 11, 2, 11, D::curves},  // Bars with deviation
    {l::barPanel, 20, 12, 2, 12, D::curves}, // 3-D bars with deviation
    {l::barPanel, 27, 13, 2, 13, D::curves}, // Bars over the X intervals (interval bars)
    {l::barPanel, 28, 14, 2, 14, D::curves}, // Histogram bars: interval bars stacked
    {l::barPanel, 29, 15, 2, 15, D::curves}, // 3-D bars over the X intervals
    {l::barPanel, 30, 16, 2, 16, D::curves}, // 3-D histogram bars
    // Pie charts.
    {l::piePanel, 3, 1, 3, 1, D::pieChart},  // Pie
    {l::piePanel, 4, 2, 3, 2, D::pieChart},  // Tilted pie
    {l::piePanel, 5, 3, 3, 3, D::pieChart},  // Solid pie
    {l::piePanel, 6, 4, 3, 4, D::pieChart},  // Exploded pie
    {l::piePanel, 7, 5, 3, 5, D::pieChart},  // Tilted exploded pie
    {l::piePanel, 8, 6, 3, 6, D::pieChart},  // Solid exploded pie
    // Area and surface charts of a value matrix.
    {l::areaPanel, 3, 1, 4, 1, D::matrixChart},    // Areas
    {l::areaPanel, 4, 2, 4, 2, D::matrixChart},    // Areas with lines
    {l::areaPanel, 5, 3, 4, 3, D::matrixChart},    // Areas with side walls
    {l::areaPanel, 6, 4, 4, 4, D::matrixChart},    // Areas, side walls, lines
    {l::areaPanel, 7, 5, 4, 9, D::matrixChart},    // Filled contours in 3-D
    {l::areaPanel, 8, 6, 4, 10, D::matrixChart},   // Contour lines in 3-D
    {l::areaPanel, 9, 7, 4, 11, D::matrixChart},   // Filled contours, flat
    {l::areaPanel, 10, 8, 4, 12, D::matrixChart},  // Contour lines, flat
    {l::areaPanel, 19, 9, 4, 13, D::matrixChart},  // Cells sized by value
    {l::areaPanel, 18, 10, 4, 14, D::matrixChart}, // Ellipses sized by value
    {l::areaPanel, 17, 11, 4, 15, D::matrixChart}, // Cells coloured by level
    {l::areaPanel, 11, 12, 4, 16, D::matrixChart}, // Cell bitmap by level
    // High-low charts: rows of three values (the point, high, low) or four
    // (a first value, the point, high, low), flat or in depth; the entries
    // name the Y columns in the order a curve takes them.
    {l::highLowPanel, 3, 1, 11, 1, D::stockCurves},  // Close, high, low
    {l::highLowPanel, 6, 2, 11, 2, D::stockCurves},  // Open, close, high, low
    {l::highLowPanel, 7, 3, 11, 3, D::stockCurves},  // 3-D close, high, low
    {l::highLowPanel, 8, 4, 11, 4, D::stockCurves},  // 3-D open, close, high, low
    // 3-D lines, and the 3-D scatter (kind 4, subtypes 5 to 8).
    {l::line3DPanel, 3, 801, 8, 1, D::curves},     // 3-D lines
    {l::line3DPanel, 4, 802, 8, 2, D::curves},     // 3-D lines filled to the X axis
    {l::line3DPanel, 5, 808, 8, 8, D::ribbons},    // 3-D ribbons
    {l::line3DPanel, 6, 809, 8, 9, D::curves},     // 3-D blocks
    {l::line3DPanel, 19, 405, 4, 5, D::scatter3D}, // 3-D scatter
    {l::line3DPanel, 20, 406, 4, 6, D::scatter3D}, // with drop lines
    {l::line3DPanel, 21, 407, 4, 7, D::scatter3D}, // with error bars
    {l::line3DPanel, 22, 408, 4, 8, D::scatter3D}, // with drop lines and error bars
    // Profile charts.
    {l::profilePanel, 3, 1, 7, 1, D::curves},  // Lines
    {l::profilePanel, 4, 3, 7, 3, D::curves},  // Areas
    {l::profilePanel, 5, 4, 7, 4, D::curves},  // Steps with markers
    {l::profilePanel, 6, 5, 7, 5, D::curves},  // Bars: filled steps
    // Special charts.
    {l::specialPanel, 3, 1, 6, 1, D::starChart},         // Star
    {l::specialPanel, 4, 2, 6, 2, D::starChart},         // Filled star
    {l::specialPanel, 5, 3, 6, 3, D::bubbleChart},       // Bubble
    {l::specialPanel, 13, 4, 6, 4, D::columnBoxes},      // Box plot
    {l::specialPanel, 14, 5, 6, 5, D::columnBoxes},      // Box plot with outliers: fences, outside values
    {l::specialPanel, 16, 6, 6, 6, D::columnBoxes},      // Dot plot
    {l::specialPanel, 6, 7, 6, 7, D::curves},            // Vectors: arrows of Z length, Dev- direction
    {l::specialPanel, 7, 8, 6, 8, D::curves},            // Vectors with markers
    {l::specialPanel, 17, 9, 6, 9, D::ternaryChart},     // Ternary
    {l::specialPanel, 25, 10, 6, 10, D::roseChart},      // Axial rose
    {l::specialPanel, 15, 11, 6, 11, D::columnBoxes},    // Notched box plot
    {l::specialPanel, 23, 12, 6, 12, D::roseChart},      // Rose of directions
    {l::specialPanel, 29, 13, 6, 13, D::powerSpectrum},  // FFT spectrum
    {l::specialPanel, 31, 14, 6, 14, D::fourierTransform}, // Fourier transform
    {l::specialPanel, 30, 15, 6, 15, D::powerSpectrum},  // Maximum-entropy spectrum
    {l::specialPanel, 42, 16, 6, 16, D::periodogram},    // Periodogram
    // Polar charts.
    {l::polarPanel, 3, 1, 10, 1, D::curves},  // Lines
    {l::polarPanel, 4, 2, 10, 2, D::curves},  // Arrows from the centre to the points
    {l::polarPanel, 5, 3, 10, 3, D::curves},  // Areas
};
// clang-format on
} // namespace kindentry

// The whole table.
constexpr std::span<const ChartKindEntry> chartKindEntries() { return kindentry::kEntries; }
// The kind of a Chart menu command (0: none).
constexpr int16_t kindOfChartCommand(int16_t command) {
    for (const ChartKindEntry& e : kindentry::kEntries)
        if (e.list == kindlist::chartMenu && e.item == command) return e.kind;
    return 0;
}
// The number of entries of a list.
constexpr int32_t countKindEntries(int16_t list) {
    int32_t n = 0;
    for (const ChartKindEntry& e : kindentry::kEntries)
        if (e.list == list) ++n;
    return n;
}
