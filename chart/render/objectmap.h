// Object maps (chart kind 13): the chart recolours the elements of its own
// graph document that carry the row names of its data, each by the class of
// its row's value on a class axis that is measured but never drawn; it
// writes value labels onto the largest element of each name, builds a
// legend of the classes and scrolls the view to the map. The styles the
// elements had before are kept as one undo step of the graph window.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The renderer of the file-object slot: 1 drawn, 0 failed (no element of
// the document carries a row name: the message, and nothing changes).
int16_t drawObjectMapChart(Chart* chart);

// The number of elements of the window's document that carry the row
// names (markup stripped), over all rows with a name; 0 also when memory
// ran out. With `report`, every row whose name several elements carry shows
// the count and the name.
int64_t countRowElements(Chart* chart, void* window, int32_t valueColumn, int16_t report);

// Lays out the class axis (only measured) and fills the class limits of
// slots 1..31. `isNew` is set for an axis used for the first time (which
// forces the rescale).
int16_t setUpClassAxis(Chart* chart, int16_t type, ChartAxis* axis, int16_t number, int16_t* isNew, int16_t rescale);

// Legend placements of the three scheme families. The two room tests
// answer 0 when they placed the legend, else the room there is.
int32_t legendBelowIfRoom(Chart* chart, int32_t needed);
int32_t legendRightIfRoom(Chart* chart, int32_t needed);
void setRampLegendLayout(Chart* chart);
void setPatternLegendLayout(Chart* chart);
void setLineLegendLayout(Chart* chart);
// Below a map narrower than 9 cm the legend's room is centred on the page:
// the chart's first extent box grows to be symmetric about the page's
// middle, still holding the map.
void centreBelowNarrowMap(Chart* chart);
// A legend of a hatch or line scheme that the first computation places
// right of the map but would reach beyond the page there (the entries of
// slots first..last in columns as high as the map) goes below the map when
// 2.5 cm are free there; else it stays.
void keepLegendOnPage(Chart* chart, int32_t first, int32_t last);
// The legend entries of the classes that have a limit. 1, or 0 when an
// entry could not be made.
int16_t buildClassLegend(Chart* chart, const ChartAxis* axis);
