// The small sub-records of a chart: text styles, number formats, extents,
// boxes, places, the 3-D view, the table-chart layout, curve filters and fits.
// All are plain data; the texts that NumberLabelFormat owns are released by
// the record that embeds it (chart copy and release).
#pragma once
#include <cstdint>

#include "graphics/styleentry.h"
#include "text/charstyle.h"

// Text style of every chart text.
struct ChartTextStyle {
    CharStyle charStyle;
    LineStyleEntry frame;      // frame of the text box
    FillStyleEntry background; // background of the text box
    int32_t margin;            // margin of the text box in drawing units
    int32_t storedValue;
    int16_t angle; // tenths of a degree
    int16_t flags; // 0x2 titles, 0x4 angle fixed by the user, 0x20, 0x40
};

// A number format with prefix, suffix and style. Owns prefix and suffix
// (empty texts after initialisation, never null then).
struct NumberLabelFormat {
    int16_t decimals;
    int16_t digits; // significant digits
    int16_t exponentForm;
    int16_t exponent;
    char decimalSeparator;
    char spare1;
    int16_t value;
    char thousandsSeparator;
    char spare2;
    char* prefix;
    char* suffix;
    ChartTextStyle style; // its angle and flags are the label angle and flags
    int16_t kept;         // 0 or 1
};

// Extent in drawing units; empty = minima 0x7FFFFFD0, maxima 0x80000030.
struct ExtentBox {
    int32_t minX, minY, minZ;
    int32_t maxX, maxY, maxZ;
};

// Filter block of a curve (owned by the curve).
struct CurveFilterStage {
    int16_t kind;
    double values[4];
};
struct CurveFilter {
    int32_t mode;
    double values[6];
    CurveFilterStage stages[5];
    CurveFilterStage stages2[5];
};

// Fit block of a curve (owned by the curve).
struct CurveFit {
    int32_t model;
    int16_t termCount;
    double coefficients[11];
    double errors[11];
    double work1[12];
    double work2[12];
    double tolerance;
    int16_t workWord;
    int16_t converged;
    int32_t iterations; // of the run that gave work1 and work2; not stored in files
};

// A box of layout settings (two per chart).
struct ChartValueBox {
    double values[4]; // position x, y in chart centimetres, width, height
    int16_t mode;     // 1 once moved; plus 0x2 / 0x4 once scaled in x / y
    int32_t value1;   // of the first box: chart option bits
    int32_t value2;
    double values2[2];
    int16_t words[3];
    int16_t option;
    int16_t option2;
    LineStyleEntry frame;
    FillStyleEntry fill;
    int16_t workWord;
    // the number-format fields of a NumberLabelFormat
    int16_t decimals;
    int16_t digits;
    int16_t exponentForm;
    int16_t exponent;
    char decimalSeparator;
    char spare1;
    int16_t value;
    char thousandsSeparator;
    char spare2;
    int16_t kept;
};

// Layout of a table chart.
struct TableChartLayout {
    double values[4]; // values[2], [3]: position in chart centimetres
    int16_t mode;
    int32_t flags; // 0x10000 text store built; 0x400, 0x200, 0x100 resized
    double values2[4];
    int32_t index1;
    int32_t index2;
    int32_t value;
    int16_t word;
};

// 3-D view of a chart.
struct ChartView {
    int16_t workWords[2];
    int16_t viewFlag;  // 1: drawn through the 3-D view
    double extents[3]; // drawing units
    double work[4];
    double angles[3]; // rotation angles
    double set1[4];   // three lengths in drawing units and a number
    double set2[4];
    int16_t workWord;
};

// Place of a chart text (chart centimetres, y upward).
struct ChartPlace {
    double x;
    double y;
    double work[2];
    int16_t flags; // 1 once moved or scaled
};

// Place of title 1 to 3 in page centimetres (y downward).
struct FixedPlace {
    double values[4]; // x, y, width, height
    int16_t flags;    // 1 once the title was moved or scaled
};

// A title text and its style.
struct ChartTitle {
    char* text; // owned markup text, or null
    ChartTextStyle style;
};
