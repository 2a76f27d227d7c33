// Grid lines across the plot at the ticks of an axis, and the registration
// of the axis lines of a chart.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct AxisTickSet;

// Bits of AxisTickSet::flags read here.
namespace gridflag {
inline constexpr uint16_t on = 0x01;
inline constexpr uint16_t noLowerEnd = 0x02; // no line at the lower end of the axis
inline constexpr uint16_t noUpperEnd = 0x04; // no line at the upper end
} // namespace gridflag

// One line across the plot at every stored tick position of the list (a
// position along the axis from its origin) from `from` to `to` (the other
// coordinate, cm), at the axis's far z, in the list's line style. A tick
// within 1/1000 of the axis length of its lower or upper end is left out
// under the list's flags 0x02 and 0x04; of the others one line is drawn
// and the next `length` (the thinning count) are skipped. Lines of a
// horizontal axis run upright, those of a vertical axis across.
void drawGridLines(Chart* chart, const ChartAxis* axis, double from, double to, const AxisTickSet& list);
// Registers the axis as an element (index its number, group 0) when its
// axis line is wider than 0; an axis drawn with a line of width 0 is not
// selectable. 1 when registered.
int16_t registerAxisLine(Chart* chart, const ChartAxis* axis, int16_t number);
