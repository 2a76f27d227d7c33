// The line style dialog: dash style, width, the styles of both line ends,
// colour and whether the line is drawn. A service of the line command, the
// fill and marker dialogs, the charts and the preferences.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// The line the dialog edits, owned by the caller.
struct LineStyleRecord {
    ColourRecord colour;
    int16_t style;        // dash style 1 to 6
    int16_t width;        // page units (micrometres)
    int16_t startEnd;     // 0, 1 or 2; -1: the line has no ends
    int16_t finishEnd;    // likewise
    int16_t secondButton; // in: 1 offers the second confirm; out: 1 when it confirmed
    int16_t noLine;       // 1 when no line is drawn
};

// The preset widths in centimetres, in list order.
inline constexpr double kPresetLineWidths[13] = {0.01, 0.015, 0.02, 0.025, 0.03, 0.035, 0.04,
                                                 0.05, 0.07,  0.1,  0.15,  0.2,  0.3};

// The index of the preset that equals `width` (page units) exactly, -1 none.
int16_t findPresetLineWidth(int16_t width);

// Edits `line` in `unit` (a measurement unit index). colourAllowed enables
// the colour button and grid and comes back 1 after the colour button was
// used; lineVisibleAllowed enables the line-visible box. 1 when confirmed
// (record, colourAllowed and colour model written back), else 0 with
// nothing changed.
int16_t editLineStyle(int16_t* colourModel, int16_t unit, LineStyleRecord* line, int16_t* colourAllowed,
                      int16_t lineVisibleAllowed);
