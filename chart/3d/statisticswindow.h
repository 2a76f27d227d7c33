// The statistics text of a chart (its fit results and the like) shown in a
// graph window of its own, numbered after the windows already open.
#pragma once
#include <cstdint>

#include "text/charstyle.h"

struct Chart;
struct QplWindow;

// 1 on success (also when there is nothing to show), 0 on failure.
int16_t showStatisticsText(Chart* chart);

// Inserts the markup text as a text element of the graph window, at the
// place of the statistics texts: the top-left corner of an empty page, else
// below the last element, the page grown to hold it when full, and scrolled
// into view (appendTextToPage), as one undo step. A style without font or
// size takes the document's text font and size. 1, or 0 when it could not be
// made.
int16_t insertStatisticsText(QplWindow* graphFrame, const char* text, const CharStyle& style);
