// Colour interpolation and the colour ramps over a chart's curves.
#include "chart/layout/colourramp.h"

#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/colour.h"

namespace {

constexpr int16_t kHsvMode = 5;
constexpr int32_t kLastRampSlot = 31;
constexpr uint32_t kColourFixed = 0x4000000; // ChartCurve::options: the user chose the colour
constexpr ColourRecord kRampStart = {0, 0, 255, 0};
constexpr ColourRecord kRampEnd = {255, 0, 0, 0};

int16_t blendChannel(int16_t a, int16_t b, double t) { return static_cast<int16_t>(a + std::lround(t * (b - a))); }

// The fraction i / n as the ramps step it: a + round((b - a) * i / n).
int16_t stepBetween(int16_t a, int16_t b, int32_t i, int32_t n) {
    // The cast makes this a floating division. n must not be 0, which the n < 2 test in
    // interpolateAttributeColours ensures.
    return static_cast<int16_t>(a + std::lround(static_cast<double>(b - a) * i / n));
}

ColourRecord hsvStep(const ColourRecord& a, const ColourRecord& b, int32_t i, int32_t n) {
    // Equal ends stay exact: the way through hue, saturation and value
    // would round them.
    if (a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black) return a;
    int16_t ha = 0, sa = 0, va = 0, hb = 0, sb = 0, vb = 0;
    rgbToHsv(a, &ha, &sa, &va);
    rgbToHsv(b, &hb, &sb, &vb);
    ColourRecord out{};
    hsvToRgb(stepBetween(ha, hb, i, n), stepBetween(sa, sb, i, n), stepBetween(va, vb, i, n), &out);
    out.black = stepBetween(a.black, b.black, i, n);
    return out;
}

bool isCurveSlot(int32_t slot) { return slot >= 1 && slot < kChartSlotCount; }

} // namespace

void interpolateColour(ColourRecord* out, const ColourRecord& a, const ColourRecord& b, double t, int16_t mode) {
    if (mode != kHsvMode) {
        out->red = blendChannel(a.red, b.red, t);
        out->green = blendChannel(a.green, b.green, t);
        out->blue = blendChannel(a.blue, b.blue, t);
        out->black = blendChannel(a.black, b.black, t);
        return;
    }
    int16_t ha = 0, sa = 0, va = 0, hb = 0, sb = 0, vb = 0;
    rgbToHsv(a, &ha, &sa, &va);
    rgbToHsv(b, &hb, &sb, &vb);
    hsvToRgb(blendChannel(ha, hb, t), blendChannel(sa, sb, t), blendChannel(va, vb, t), out);
    out->black = blendChannel(a.black, b.black, t);
}

void interpolateAttributeColours(Chart* chart, int32_t first, int32_t last, const FillStyleEntry& firstFill,
                                 const FillStyleEntry& lastFill) {
    const int32_t n = last - first;
    if (n < 2) return;
    // The loop includes n, so slot last is rewritten too: unless the ends are equal its colours
    // come back through the HSV conversion, and its kind becomes that of firstFill.
    for (int32_t i = 1; i <= n; ++i) {
        if (!isCurveSlot(first + i)) continue;
        FillStyleEntry& fill = chart->slots[first + i].fill2;
        fill.colour = hsvStep(firstFill.colour, lastFill.colour, i, n);
        fill.background = hsvStep(firstFill.background, lastFill.background, i, n);
        fill.angle = stepBetween(firstFill.angle, lastFill.angle, i, n);
        fill.kind = firstFill.kind;
    }
}

int16_t interpolateCurveColours(Chart* chart, int32_t first, int32_t last, int16_t mode) {
    if (last > kLastRampSlot) last = kLastRampSlot;
    // Tested after the limit above, so a run that starts at slot 31 or later changes nothing.
    if (!isCurveSlot(first) || last <= first) return 1;
    if (mode > 0) {
        // A reference, so the blue goes into the first curve itself, while the end is a copy that
        // differs in colour alone. Background and angle thus have equal ends and reach the graded
        // curves unchanged.
        FillStyleEntry& start = chart->slots[first].fill2;
        start.colour = kRampStart;
        FillStyleEntry end = start;
        end.colour = kRampEnd;
        // The end takes red also when the ramp is too short to grade.
        chart->slots[last].fill2.colour = kRampEnd;
        const FillStyleEntry from = start;
        interpolateAttributeColours(chart, first, last, from, end);
        return 1;
    }
    if (!(chart->stateFlags & chartstate::colourRamps)) return 1;
    int32_t start = first;
    for (int32_t k = first + 1; k <= last; ++k) {
        // A fixed curve closes one stretch and opens the next; the last curve closes the final
        // stretch, fixed or not. For slots 1 to 6 with only 3 fixed the stretches are 1..3 and
        // 3..6.
        if (k != last && !(chart->slots[k].options & kColourFixed)) continue;
        // Copies, because grading writes slot k itself. The next stretch starts from that slot as
        // just written.
        const FillStyleEntry from = chart->slots[start].fill2;
        const FillStyleEntry to = chart->slots[k].fill2;
        interpolateAttributeColours(chart, start, k, from, to);
        start = k;
    }
    return 1;
}
