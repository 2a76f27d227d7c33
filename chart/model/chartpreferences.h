// The preferences that new charts read: program-wide values with the built-in
// defaults below, replaced by the settings file at start and by the
// preferences dialog. Only the chart values live here so far.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/colourrecord.h"
#include "text/charstyle.h"

struct ChartPreferences {
    uint16_t newChartOptions = 0x263E; // creationOptions of new charts (0 means 2)
    bool axisAtZ = false;              // new charts plot against the Z axes (layoutMode 0x200)
    bool zeroInRange = true;           // zero must lie in the Y and Z ranges
    char rolePattern[260] = "X/Y";     // column-role pattern of new charts
    int16_t textFont = 0;              // default text font id (set from the font table at start)
    int32_t textSize = 10000;          // default text size, thousandths of a point
    CharStyle titleStyles[3] = {
        {0, 24000, 0, {0, 0, 0, 255}, 2, 10580},
        {0, 14000, 0, {0, 0, 0, 255}, 2, 6171},
        {0, 8000, 0, {0, 0, 0, 255}, 4, 3526},
    };
    std::string titleTexts[3];    // default texts of titles 1 to 3 (markup)
    double axisOriginX = 4.5;     // cm
    double axisOriginY = 5.5;     // cm
    double axisLength = 9.0;      // cm, axes 1 to 3
    double otherAxisLength = 6.0; // cm, every other axis
    ColourRecord plotAreaColour = {155, 155, 155, 100};
    ColourRecord secondAreaColour = {127, 127, 127, 128};
    char defaultTableFolder[1024] = {}; // searched for a linked table that moved; empty: not set
    // The decimal and grouping characters of the numbers of new charts.
    // Both 0: those of the national settings. Otherwise a decimal character
    // of 0 takes the national one, and a grouping character of 0 groups no
    // digits.
    char decimalSeparator = 0;
    char thousandsSeparator = 0;
};

// Global: the preferences every new chart starts from, one set for the program;
// the shell loads and stores them.
inline ChartPreferences chartPreferences;
