// The context menu of a chart part: the links to tables, the commands that
// the part's member and the chart add, ungrouping, the chart's dialog and
// the member's properties.
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;

// The chart graph commands the menu runs.
namespace chartcommand {
constexpr int16_t recalculate = 137;
constexpr int16_t lettering = 154;
constexpr int16_t settings = 156; // the chart's settings, chosen by its kind
} // namespace chartcommand

// Shows the menu of the chart part that holds `member` (the element under
// the pointer) at the pointer position in view pixels (two int32) and runs
// the chosen entry; 0 when the member lies in no chart part, else 1.
int16_t showChartPartMenu(GraphDocument* document, GraphElement* member, const int32_t* pointer);
