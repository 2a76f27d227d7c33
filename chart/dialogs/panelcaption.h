// What the chart panels share to show a curve: the caption of a curve
// panel, the display name of a curve, the counted model texts of the
// resource library and the font of a chart text style.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/stringid.h"

struct Chart;
struct ChartCurve;
struct ChartTextStyle;
struct ColourModelPair;

// The caption of a panel: for a curve number above 0 the one-curve prefix,
// for 0 the all-curves prefix, for a negative number none; then the title
// text; then, for one curve with a name, ": " and as much of the name's
// plain text as keeps the caption within 62 characters.
std::string makePanelCaption(StringId title, const char* curveName, int32_t curveNumber);

// For a curve number above 0: the curve's legend text when it has one, else
// `columnName`; for 0 or below *name is left as it is.
void getCurveDisplayName(const Chart* chart, const char** name, const char* columnName, const ChartCurve* curve,
                         int32_t curveNumber);

// The counted text `index` (1, 2, ...) of the fit models: its two leading
// digits go to *number (0 when the text has no more than them) and the rest
// to *text. False, with nothing written, for an index before the first or
// past the last text.
bool loadCountedString(int32_t index, int16_t* number, std::string* text);

// The font of a chart text style in the text format dialog: family and
// style of its font id, size and colour, with the override bits 0x20 (own
// font), 0x40 (own size) and 0x80 (own colour) as the dialog's flags. 1
// when confirmed (the style updated), 0 when cancelled (untouched).
int16_t editTextStyleFont(ColourModelPair* model, ChartTextStyle* style);
