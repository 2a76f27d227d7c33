// Chart texts made into text elements: the text primitives of the output
// list, and the chart titles, which the emission lays out itself.
#pragma once
#include <cstdint>

#include "chart/3d/pagepoint.h"
#include "graphics/styleentry.h"
#include "text/charstyle.h"

struct Chart;
struct ChartPrimitive;

// One chart text as the element gets it; `corner` is the page point of the
// box's anchor (the lower left corner before the box is turned).
struct ChartTextRequest {
    int16_t id; // ChartElementId
    PagePoint corner;
    int32_t width, height;
    int32_t marginX, marginY;
    LineStyleEntry line;
    FillStyleEntry fill;
    const char* text; // markup
    int32_t length;
    int16_t angle; // tenths of a degree
    CharStyle style;
    int16_t secondOption; // frame or auto-size mode of the element's editor
};

// Creates the text element: the box's top left corner is the anchor moved
// by the height across the turned box; the first text option marks chart
// texts (titles 20001..20003, 30201..30422, the axis parts 30001..30021
// unless kindFlags 0x80, the curve texts 10022..19998 unless the chart's
// kind or template curve asks otherwise). 1, or 0 when the element was
// refused (out-of-memory bit set).
int16_t createTextElement(Chart* chart, const ChartTextRequest& request);
// The emit operation of text primitives.
int16_t emitTextPrimitive(Chart* chart, ChartPrimitive* primitive);
