// The size of a chart text before it is placed: the markup laid out by the
// text engine in the text's style, on the view device context of the graph
// window that shows the chart.
#pragma once
#include <cstdint>

struct Chart;
struct ChartTextStyle;
struct Vgc;

// What the layout asks of the window that shows a chart.
struct ChartTextOps {
    // The device context on which the chart's texts are measured: the view
    // context of the graph document shown in the chart's window (Chart::
    // owner). Empty slot, or a null answer (no window: the dump tool, a pipe
    // or a batch recalculation): the program's screen context
    // (defaultScreenVgc), which measures at the screen's resolution with the
    // fonts of the set-up.
    Vgc* (*getMeasureContext)(const Chart* chart);
    // The page of the graph document shown in the chart's window in cm:
    // x, y (its lower left corner in the chart's drawing coordinates),
    // width, height. Empty slot: the fallback paper, A4 upright.
    void (*getPageRectCm)(const Chart* chart, double rect[4]);
    // The part of that page a printer prints, in the same form. Empty slot:
    // the whole page (getPageRectCm).
    void (*getPrintAreaCm)(const Chart* chart, double rect[4]);
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setChartTextOps(const ChartTextOps* ops);

// The page the chart stands on (cm: x, y, width, height), through the
// installed table or the fallback paper.
void getChartPageRectCm(const Chart* chart, double rect[4]);
// The printable area of that page (cm: x, y, width, height), through the
// installed table, else the whole page.
void getChartPrintAreaCm(const Chart* chart, double rect[4]);

// Width and height of the markup text in the style's character style. Line
// spacing, spacings, indents and alignment tags never count; the style's
// flags 0x20, 0x40, 0x80 (its font, size, colour win) leave out the font,
// size and colour tags too. With `unwrapped` the width is an output only,
// else the incoming width is the wrap width. An empty text measures 0 x 0.
// 1 measured, 0 when there is no context or the layout failed (width and
// height are then not to be used).
int16_t measureTextExtent(const Chart* chart, const char* text, const ChartTextStyle* style, int32_t* width,
                          int32_t* height, int16_t unwrapped);
