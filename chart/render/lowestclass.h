// The class of a filled contour map beyond its outermost level: the values
// below the lowest level (above it when the value axis runs downward), which
// no level's plane covers. It is drawn first, as the plane of the whole
// traced frame, and keyed as "<" (or ">") with the boundary level, in the
// style of curve slot 0, which no level uses: the line and fill of the
// boundary level's slot with a fill colour one step further along the
// colours of the levels.
#pragma once
#include <cstdint>

struct Chart;
struct ColourRecord;

inline constexpr int16_t kLowestClassSlot = 0;

// The colour one step from the boundary slot's fill colour away from its
// neighbour's (in hue, saturation and value, the black share linearly); a
// paler boundary colour when there is no neighbour (neighbourSlot 0) or the
// step leaves the hue circle's range.
ColourRecord lowestClassColour(const Chart* chart, int16_t boundarySlot, int16_t neighbourSlot);

// Gives curve slot 0 the style of the class: the boundary slot's line and
// fill with the colour above; its legend text is built afresh by the key.
void styleLowestClass(Chart* chart, int16_t boundarySlot, int16_t neighbourSlot);
