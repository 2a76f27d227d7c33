// One curve of a chart, and the template curve that new curves start from.
// Owns filter, fit, legendText, curveText and the texts of valueLabels; the
// chart releases them (freeCurveParts).
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct ChartCurve {
    int16_t yAxis;   // AxisNumber of the Y axis
    int32_t yColumn; // data-store column of the Y values (1-based; 0 none)
    int16_t xAxis;   // AxisNumber of the X axis
    int32_t xColumn; // 0 = row numbers
    int16_t zAxis;   // 20, 21; 0 none
    int32_t zColumn;
    int32_t devColumn;
    int32_t devMinusColumn;
    int32_t devXColumn;
    int16_t dataSet;           // link index of the curve's columns
    uint32_t legendSymbolWord; // work
    int16_t shapeWords[3];
    uint32_t options;
    uint32_t options2; // options of the last successful computation
    uint32_t options3;
    uint32_t options4;
    uint32_t options5;
    uint32_t filterFlags; // bits 0-3: filter in use
    uint32_t options6;
    CurveFilter* filter; // owned, or null
    int32_t workValue;
    int16_t curveWord1;
    int16_t curveWord2;
    int32_t curveValue;
    int16_t curveMode;
    int16_t hasFit; // non-zero exactly when fit is attached
    NumberLabelFormat valueLabels;
    int32_t labelValue;
    double shapeValues[13];
    int16_t sectionShape;
    int16_t cornerCount;
    double inset;
    double depthOffset;
    uint32_t defaultFeatures;
    uint32_t allowedFeatures;
    int16_t labelAngle;
    int16_t labelSkip;
    int16_t labelCountdown; // work
    int32_t labelOffset;
    char* legendText; // owned, or null (a default text is built)
    char sourceName[260];
    CurveFit* fit;        // owned, or null
    int32_t styleValue;   // marker size
    int16_t styleWord;    // marker code
    FillStyleEntry fill1; // marker fill
    LineStyleEntry line1;
    LineStyleEntry line2;
    LineStyleEntry line3;
    LineStyleEntry line4;
    FillStyleEntry fill2;
    FillStyleEntry fill3;
    char* curveText; // owned, or null
};
