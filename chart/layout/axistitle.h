// Axis titles: the title of a vertical axis (turned beside the axis, or
// unturned beyond one of its ends) and of a horizontal axis (below or above
// it), placed beyond the tick labels. All positions are drawing units.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The depth pass of a surface's depth axis (`depthPass` above 1): its title
// goes a label's height lower, clear of the first label, which the depth
// brings down on the page.
namespace depthpass {
constexpr int16_t surface = 2;
}

// The title of a vertical axis whose line stands at x = `across` from y =
// `alongStart` over `length`, its labels `labelDistance` from the line and
// reaching `labelExtent` wide. `orientation` 0 for an ordinary axis, 90 or
// -90 for the depth orientations of a depth pass. Title position
// (titleOption) 0-9: turned by 900 beside the axis (0 centred, 1 at the
// start, others at the end); 10, 11 unturned beyond the end, 12, 13 before
// the start (11, 13 centred on the line, 10, 12 on the outer side). 1 when
// emitted, 0 (error bit 0x800 set, nothing emitted) when the title cannot be
// measured.
int16_t drawTitleForAxisAlongY(int16_t orientation, const ChartAxis* axis, int32_t labelDistance, int32_t labelExtent,
                               int32_t across, int32_t alongStart, int32_t length, Chart* chart, int16_t depthPass);
// The title of a horizontal axis at y = `across` from x = `alongStart` over
// `length`: below the labels on the near side, above them on the far side;
// title position 0 centred, 1 at the start, others at the end. Results as
// above.
int16_t drawTitleForAxisAlongX(int16_t orientation, const ChartAxis* axis, int32_t labelDistance, int32_t labelExtent,
                               int32_t alongStart, int32_t across, int32_t length, Chart* chart, int16_t depthPass);
