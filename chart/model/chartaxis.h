// One axis of a chart. Owns its texts, the values of its tick sets and its two
// drawn-item lists; the chart releases them (freeAxisParts).
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct RecordList;

// Values of a tick set: count doubles, owned.
struct ValueList {
    int16_t count;
    double* values;
};

struct AxisTickSet {
    uint16_t flags; // bit 0x01 of the first set: grid or tick list on
    ValueList values;
    LineStyleEntry line;
    int16_t length;
    double workValue;
    int32_t value;
};

struct AxisMark {
    int16_t kind; // 0 not in use, 1 shown
    double position;
    LineStyleEntry line;
    int16_t option;
    ChartTextStyle style;
    char* text; // owned
    int32_t size1;
    int32_t size2;
};

struct ChartAxis {
    double originX; // start of the axis in cm
    double originY;
    double offset;
    double length;  // cm
    double minimum; // limits, may be stored reversed
    double maximum;
    // values[0..4] stored values; values[5] the first labelled value of a
    // spacing axis (kept in one array here, so it follows values[4] rather
    // than scaleFactor).
    double values[6];
    double majorStep;
    double scaleFactor; // work
    int16_t placement;  // AxisNumber of the position in use; 0 not in use
    int16_t minorStep;
    LineStyleEntry axisLine;
    LineStyleEntry tickLine;
    int32_t tickLength; // drawing units
    LineStyleEntry minorTickLine;
    int32_t minorTickLength;
    AxisTickSet tickSets[2];
    double labelDivisor;
    // offset pairs (x, y in drawing units): [0] axis line, [1] major grid,
    // [2] title, [3] minor grid, [4] wall, [5]-[7] marks, [8] major ticks,
    // [9] minor ticks (offsetValue follows offsets[0] in stored records)
    int32_t offsets[10][2];
    int32_t offsetValue;
    int32_t tickSize;
    NumberLabelFormat labels;
    int32_t labelDistance;
    int16_t labelOption;
    NumberLabelFormat labels2;
    int32_t labelDistance2;
    int16_t labelOption2;
    char* titleText; // owned
    ChartTextStyle titleStyle;
    int16_t titleOption;
    char unitText[6];
    int16_t scaleTransform; // ScaleTransform
    AxisMark marks[3];
    int16_t renderOption;
    int16_t renderOption2;
    int16_t valueMode;
    int16_t dateFlags; // DateAxisFlags
    uint16_t dateTokens[38];
    uint16_t labelTokens[38];
    char* tickListText;     // owned
    int32_t endPoints[6];   // work: four device positions, two further values
    ExtentBox itemExtent;   // work
    ExtentBox axisExtent;   // work
    RecordList* drawnItems; // owned work list
    int16_t chainPrevious;  // -1 none
    int16_t chainNext;
    double chainGap;
    double chainOffset;
    void* workPointer;       // work, not owned
    RecordList* drawnItems2; // owned work list
    uint32_t flags;
    uint32_t flags2;
    LineStyleEntry backgroundFrame;
    FillStyleEntry backgroundFill;
    char* backgroundText; // owned
    int32_t extraValue;
    int32_t halfTickLength;
    char* extraText; // owned
    // The user's minor tick list (owned): shown and kept by the scale page,
    // stored in the extension area of the chart record.
    char* minorTickListText;
};
