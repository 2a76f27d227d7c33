// The chart records of versions 12 to 37 as they are read, before they are
// brought to the current Chart. Items keep the numbers of the record layout
// (header H1.., axis A1.., curve C1.., value box F1.., table layout S1..):
// word and double items sit at their own number in the arrays below. Owned
// texts and arrays are standard containers, so that every path out of the
// reader releases them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/model/chart.h"

struct Vgc;

// A text that may be absent (a stored count of 0).
using LegacyText = std::optional<std::string>;

struct LegacyFill {
    int16_t kind;
    int16_t preset;
    uint8_t colour1[4];
    uint8_t colour2[4];
    int16_t pattern;
    int16_t flag;
};

struct LegacyTextAttr {
    int16_t font;
    int32_t size; // 1/1000 point
    int16_t styleFlags;
    uint8_t colour[4];
    int16_t alignment; // 1 left, 2 centre, 4 right
    int32_t lineSpacing;
};

struct LegacyValueBox {
    double f[5];           // F1..F4
    int16_t w[24];         // F5, F8, F9, F14, F16..F20
    int32_t l[14];         // F6, F7, F10..F13
    LegacyFill border;     // F15
    uint8_t colour[4];     // F21
    LegacyFill background; // F22
};

struct LegacyAxis {
    double d[64];             // A1..A12, A36, A42, A45
    int16_t w[64];            // the word items
    int32_t l[64];            // A29..A34
    uint8_t lineColour[4];    // A18
    uint8_t gridColour[4];    // A21
    LegacyTextAttr labelAttr; // A37
    LegacyTextAttr titleAttr; // A40
    LegacyText title;         // A44
    uint16_t labelTokens[21]; // A53
    uint16_t dateTokens[21];  // A54
    bool tokensStored;
    LegacyText tickList; // A56
};

struct LegacyFit {
    int32_t model;
    int16_t termCount;
    double coefficients[8];
    double errors[8];
};

struct LegacyCurve {
    int16_t flags[47]; // option flags 0..46 (C1, C5..C13)
    int16_t w[48];     // the word items C2..C4, C23, C24, C26, C28..C35, C37, C41
    int32_t c14;
    double d[28];             // C15..C22, C25, C27
    LegacyTextAttr labelAttr; // C36
    LegacyText suffix;        // C38
    std::string name;         // C39, at most 161 characters
    LegacyFit fit;            // C40, when flag 45 is set
};

struct LegacyPlace {
    double x, y;
    int16_t flags;
};

struct LegacyTitle {
    LegacyText text;
    LegacyTextAttr attr;
};

struct LegacyColumn {
    int32_t sourceColumn;
    int16_t sourceAttribute;
    std::string displayFormat; // at most 37 characters
};

struct LegacyDataBlock {
    int32_t rows, columns;
    std::vector<LegacyColumn> descriptors;
    int32_t values[2];
    std::vector<double> cells;      // (rows+1) x (columns+1), row by row
    std::vector<std::string> texts; // the same for a table chart
    std::vector<std::string> rowNames, columnNames;
};

struct LegacyMatrixBlock {
    int32_t rows, columns; // 0: no matrix
    std::vector<double> cells;
    LegacyText titles[3];
};

struct LegacyChart {
    int16_t version;
    // header
    LegacyText tableName;                           // H1
    int16_t h[90];                                  // word items by number
    double hd[90];                                  // double items by number (H10, H50, H54, H56, H57)
    int32_t headerValue;                            // H3
    int16_t arrays[6][kChartSlotCount];             // H16
    uint8_t colours[2][kChartSlotCount][4];         // H17
    LegacyFill fills[kChartSlotCount];              // H18
    LegacyFill plotFill, secondFill;                // H19, H20
    double surfaceValues[7];                        // H33..H38, H41
    int16_t surfaceWords[2];                        // H39, H40
    FixedPlace fixedPlaces[3];                      // H43
    std::vector<int32_t> placeOffsets;              // H44, pairs
    int32_t templateSize;                           // H49
    LegacyValueBox boxes[2];                        // H60, H61
    std::vector<LegacyPlace> places;                // H62
    LegacyTextAttr legendAttr;                      // H63
    int32_t defaultSize;                            // H68
    LegacyTitle titles[3];                          // H69..H74
    double extents[3], set1[4], set2[4], angles[3]; // H76..H85
    int32_t margins[6];                             // H86
    // curves and axes
    LegacyCurve templateCurve;
    int32_t curveCount;
    LegacyCurve slots[kChartSlotCount];
    LegacyAxis axes[kChartAxisCount];
    double s[12];   // S1..S4
    int16_t sw[12]; // S5..S11
    LegacyDataBlock data;
    LegacyMatrixBlock matrix;
};

// Turns a legacy record (read and brought to the shape of version 37) into
// the chart. 1, or 0 when a copy could not be made; the chart then holds a
// partial conversion that the caller gives up.
int convertLegacyChart(Chart* chart, LegacyChart& legacy);

// What the chart model asks of the graph window that shows a chart: the page
// origin of its view context (drawing units), and the view context itself,
// on which the titles of the oldest records are measured. Without the table,
// or without the slot, the origin is (0, 0) and titles are measured on the
// program's screen context (defaultScreenVgc).
struct ChartPageOriginOps {
    void (*getPageOrigin)(const void* owner, int32_t* x, int32_t* y);
    Vgc* (*getViewContext)(const void* owner);
};
void setChartPageOriginOps(const ChartPageOriginOps* ops);
void getChartPageOrigin(const Chart* chart, int32_t* x, int32_t* y);
// The context on which the chart's texts are measured while it is read:
// the view context of its graph window, else the screen context; null when
// there is neither.
Vgc* getChartViewContext(const Chart* chart);
