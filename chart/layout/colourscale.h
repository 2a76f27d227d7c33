// The colour scale of charts whose markers are coloured by value: a bar
// with its own axis (axis 21) below or right of the plot.
//
// Fields under the names of this code: colourScaleFlags = Chart::
// legendFlags, colourScaleReplace = legendOption, the bar's line =
// legendFrame with legendFill; of axis 21 the bar's corner = values[2] (x)
// and values[3] (y), its orientation = placement.
#pragma once
#include <cstdint>

struct Chart;

// Bits of the colour scale's flag word (Chart::legendFlags).
namespace colourscale {
constexpr uint32_t below = 0x80;
constexpr uint32_t right = 0x100;
constexpr uint32_t hidden = 0x800;
} // namespace colourscale

// Chooses below or right of the plot for a scale that asks for a new place.
void placeColourScale(Chart* chart);
// Sets up axis 21 when asked, draws the bar and its axis. 1, or 0 when the
// axis failed.
int16_t layoutColourScale(Chart* chart);
