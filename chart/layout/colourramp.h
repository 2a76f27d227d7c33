// Colour interpolation of charts: one colour between two, and the ramps
// that grade the fill colours of a run of curves between two end curves.
//
// A curve's fill attributes here are its fill2 record: the fill kind byte,
// the foreground and background colours and the angle word are what a ramp
// writes.
#pragma once
#include <cstdint>

struct Chart;
struct ColourRecord;
struct FillStyleEntry;

// The colour at fraction t from a to b: mode 5 in hue, saturation and value
// (each 0..255, hue differences taken as they are, without wrap-around),
// any other mode in red, green and blue; the black share linearly in both.
// Each component is a + round(t * (b - a)).
void interpolateColour(ColourRecord* out, const ColourRecord& a, const ColourRecord& b, double t, int16_t mode);

// The curves in slots first + 1 .. last take colours graded in hue,
// saturation and value from `firstFill` to `lastFill` (the black share and
// the angle word linearly), with the fill kind of `firstFill`; nothing when
// last - first < 2. Slots outside 1..32 are not touched.
void interpolateAttributeColours(Chart* chart, int32_t first, int32_t last, const FillStyleEntry& firstFill,
                                 const FillStyleEntry& lastFill);

// Colour ramp over the curve slots first..last (last limited to 31). Mode
// > 0 starts a fresh ramp from blue at the first curve to red at the last
// (background colours keep the first curve's); mode <= 0 grades, only when
// the chart's colour-ramp state bit is set, each stretch between two curves
// whose colour the user fixed (or the last curve). Always 1.
int16_t interpolateCurveColours(Chart* chart, int32_t first, int32_t last, int16_t mode);
