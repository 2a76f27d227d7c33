/*
 * Derives the look of the class beyond the outermost level from the slots of the levels beside it.
 * lowestClassColour continues the step between two fill colours, and styleLowestClass writes the
 * result into slot 0 with the boundary's line and fill.
 */
#include "chart/render/lowestclass.h"

#include <algorithm>

#include "chart/model/chart.h"
#include "framework/base/colour.h"
#include "framework/base/memory.h"

namespace {

int16_t clampedComponent(int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, 255)); }

} // namespace

ColourRecord lowestClassColour(const Chart* chart, int16_t boundarySlot, int16_t neighbourSlot) {
    const ColourRecord& a = chart->slots[boundarySlot].fill2.colour;
    int16_t h = 0, s = 0, v = 0;
    rgbToHsv(a, &h, &s, &v);
    ColourRecord out{};
    if (neighbourSlot > 0 && neighbourSlot < kChartSlotCount && neighbourSlot != boundarySlot) {
        const ColourRecord& b = chart->slots[neighbourSlot].fill2.colour;
        int16_t hb = 0, sb = 0, vb = 0;
        rgbToHsv(b, &hb, &sb, &vb);
        // Hues 100 and 80 continue to 120. Hues 20 and 60 would give -20, which is out of range
        // and leads to the paler colour below.
        const int32_t hue = 2 * h - hb;
        // Two levels of one colour step nowhere: the class is told apart
        // by a paler colour instead.
        if (hue >= 0 && hue <= 255 && (hb != h || sb != s || vb != v)) {
            // Unlike the hue, these are clamped: saturations 200 and 120 give 280, held at 255.
            hsvToRgb(static_cast<int16_t>(hue), clampedComponent(2 * s - sb), clampedComponent(2 * v - vb), &out);
            out.black = clampedComponent(2 * a.black - b.black);
            return out;
        }
    }
    // Half the saturation, and the value moved halfway to 255, so 155 becomes 205.
    hsvToRgb(h, static_cast<int16_t>(s / 2), clampedComponent(v + (255 - v) / 2), &out);
    out.black = a.black;
    return out;
}

void styleLowestClass(Chart* chart, int16_t boundarySlot, int16_t neighbourSlot) {
    ChartCurve& lowest = chart->slots[kLowestClassSlot];
    const ChartCurve& boundary = chart->slots[boundarySlot];
    const ColourRecord colour = lowestClassColour(chart, boundarySlot, neighbourSlot);
    lowest.line2 = boundary.line2;
    lowest.fill2 = boundary.fill2;
    // Must follow the fill assignment, which brings the boundary's own colour along.
    lowest.fill2.colour = colour;
    freeMem(lowest.legendText);
    // Cleared so that the freed text is neither read nor freed again.
    lowest.legendText = nullptr;
}
