// The choices of alignment: one AlignMode code per axis. The codes are also
// the item numbers of the alignment dialog.
#pragma once
#include <cstdint>

using AlignMode = int16_t;

namespace alignmode {
// Horizontal.
constexpr AlignMode left = 3, centreX = 4, right = 5, distributeX = 6, noChangeX = 7, pageCentreX = 17;
// Vertical: 9 the lowest y, 11 the highest y + h.
constexpr AlignMode bottom = 9, centreY = 10, top = 11, distributeY = 12, noChangeY = 13, pageCentreY = 18;
} // namespace alignmode

// A plain value record: what the alignment dialog hands to the alignment of
// the selection.
struct AlignParams {
    AlignMode horizontal = alignmode::noChangeX;
    AlignMode vertical = alignmode::noChangeY;
};
