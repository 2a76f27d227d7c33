// Files dragged over and dropped on the chart parts of a page: the part
// under a point, whether its chart takes data files, the rectangle of its
// axes and the quadrant of the drop; and the other chart-wide questions the
// chart-part class answers from the page (title frames).
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;

// The chart part at the page point (the top-level element there, stopping
// at chart parts), when anyPart is set or the part takes symbol files
// (flag 0x20); else null.
GraphElement* chartPartAt(GraphDocument* document, int32_t x, int32_t y, int16_t anyPart);
// -1: the chart's kind never takes data files; 1: it takes them; 0: neither
// (also for a chart the document does not hold).
int16_t chartAcceptsDataFiles(GraphDocument* document, int32_t chartKey);
// The same from the kind flag word and the template curve's flag 0x10.
int16_t acceptsDataFilesByKind(uint32_t kindFlags, int16_t templateFlag);
// The union of the bounds (without extent) of the chart's axis parts (part
// kind 4); an empty rectangle at 0, 0 when it has none.
void getChartAxisBounds(GraphDocument* document, int32_t chartKey, Rect* out);
// The quadrant of a drop at (x, y) on the rectangle: 3 when both lie below
// its centre (halves truncated), 1 when only x does, 4 when only y does,
// else 2.
int16_t dropQuadrant(const Rect& axes, int32_t x, int32_t y);
// After the frame of a text changed by (dx, dy, dw, dh) page units: when
// the text lies in title part 20001..20003, the chart's frame of that title
// grows by as much and counts as set.
void adjustChartTitleFrame(GraphDocument* document, GraphElement* element, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh);
