// The three chart titles: laid out above and below the chart's frame,
// their boxes kept in the chart's title places, and each made into a text
// element with its own chart part.
#pragma once
#include <cstdint>

#include "chart/3d/pagepoint.h"

struct Chart;
struct ExtentBox;

// Where a title lands on the page: its box's top left corner and size.
struct TitleBox {
    PagePoint topLeft;
    int32_t width, height;
};

// The page box of title `title` (1..3) whose layout put its top left corner
// at (left, top) in drawing units with the measured width and height. The
// left is at least 10000. A user-placed title keeps its stored place and
// size, the size growing (and written back) where the measured one is
// larger; any other title's place is written back in centimetres.
TitleBox placeTitleBox(Chart* chart, int16_t title, int32_t left, int32_t top, int32_t width, int32_t height);

// Lays out and emits the titles that are present (a text and the title bit
// 0x02 of their style) around `frame`: title 2 above it, title 1 above
// title 2, title 3 below, not below 10000. 1; 0 when a text could not be
// prepared (after the out-of-memory box) or an element was refused.
int16_t placeChartTitles(Chart* chart, const ExtentBox& frame);
