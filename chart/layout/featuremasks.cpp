/*
 * Derives two bit masks for each curve, what it may show and what starts switched on, from the
 * chart's kind bits and the curve's options. Both mask functions are ordered lists of tests in
 * which the first match wins, so they only compute, while refreshCurveFeatures stores the results.
 * The template curve is refreshed first, and whether its defaults were replaced decides if the
 * slots are redone.
 */
#include "chart/layout/featuremasks.h"

#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"

namespace {

constexpr uint32_t kPresetsApplied = 0x40; // options5: the kind presets reached this curve

bool isFlat(const Chart* chart) { return !(chart->kindFlags & 0x1); }

} // namespace

uint32_t allowedFeatures(const Chart* chart, const ChartCurve* curve) {
    const uint32_t k = chart->kindFlags;
    const uint32_t o = curve->options;
    // The two bases differ only in bit 0x4, which flat charts have in addition.
    const uint32_t base = isFlat(chart) ? 0x13fe : 0x13fa;
    if (k & 0x01000000) return 0xc05d8;
    if (k & 0x10) return 0x138;
    if (k & 0x40) return 0xb8;
    if (k & 0x80) return 0xa0;
    // Order matters: a flat chart with both 0x100 and 0x2 stops here with 0x13fe & ~0x20 = 0x13de.
    if (k & 0x100) return base & ~0x20u;
    if (k & 0x20) return 0x1138;
    if (k & 0x200) return 0x100a0;
    if (k & 0x2) return 0x11e0;
    if (k & 0x4) return 0x10100;
    if (k & 0x1000) return base & ~0x240u;
    if (k & 0x8) {
        const uint32_t mask = isFlat(chart) ? 0x300a0 : 0x10080;
        return (k & 0x200000) ? mask & ~0x20000u : mask;
    }
    // Needs both bits and must stay above the next test, which 0x01 alone can satisfy.
    if ((o & 0x01) && (o & 0x20)) return 0x2b8;
    if ((o & (0x01 | 0x200000)) && !(o & (0x200 | 0x08))) return base & ~0x40u;
    if (k & 0x6000) return base & ~0x140u;
    if (o & 0x40) return base & ~0x200u;
    if (o & 0x08) return (base & ~0x100u) | 0xe80000;
    if (o & 0x3c00000) return 0x87;
    if ((o & 0x04) && (o & 0x30)) return base & ~0x40u;
    return base;
}

uint32_t defaultFeatures(const Chart* chart, const ChartCurve* curve) {
    const uint32_t k = chart->kindFlags;
    const uint32_t o = curve->options;
    if (k & 0x01000000) return 0x40140;
    if (k & 0x10) return 0x120;
    if (k & 0x40) return 0x20;
    if (k & 0x80) return 0xa0;
    if (k & 0x100) return 0x141;
    if (k & 0x20) return 0x120;
    if (k & 0x200) return 0;
    if (k & 0x2) return 0xc0;
    if (k & 0x4) return 0;
    if (k & 0x1000) return 0x290;
    if (k & 0x8) return isFlat(chart) ? 0x2a1 : 0;
    if ((o & 0x01) && (o & 0x20)) return 0x280;
    if ((o & (0x01 | 0x200000)) && !(o & (0x200 | 0x08))) return 0x290;
    if (k & 0x6000) return 0x290;
    if (o & 0x40) return 0x40;
    if (o & 0x08) return 0xe002c0;
    if (o & 0x3c00000) return 5;
    return 0x290;
}

int16_t refreshCurveFeatures(const Chart* chart, int32_t number, ChartCurve* curve) {
    const uint32_t k = chart->kindFlags;
    // The curve numbered kMaxLayoutCurves gets a fixed mask for this kind, whatever its options.
    const uint32_t allowed =
        (number == kMaxLayoutCurves && (k & 0x8) && !(k & 0x200000)) ? 0x2b8 : allowedFeatures(chart, curve);
    uint32_t oldAllowed = curve->allowedFeatures;
    if (chart->previousKindFlags == 0 && (k & 0x04000000)) oldAllowed |= 0x1; // counts as changed
    // Returns before the defaults and label angle are touched.
    if (chart->previousKindFlags != 0 && (curve->options5 & kPresetsApplied)) {
        curve->allowedFeatures = allowed;
        return 0;
    }
    uint32_t defaults = defaultFeatures(chart, curve);
    if (defaults & 0x200) curve->labelAngle = 0;
    // Bit 0x1 survives from the stored defaults once the curve has had a mask: new 0x141 over
    // stored 0x290 gives 0x140.
    if (oldAllowed != 0) defaults = (defaults & ~0x1u) | (curve->defaultFeatures & 0x1);
    curve->defaultFeatures = defaults;
    curve->allowedFeatures = allowed;
    return 1;
}

void refreshChartFeatures(Chart* chart, int32_t count) {
    const bool replaced = refreshCurveFeatures(chart, 0, &chart->templateCurve) != 0;
    for (int32_t n = 1; n <= count; ++n) {
        // The slot index wraps but the refresh gets the unwrapped n, so its special case applies
        // only to kMaxLayoutCurves itself.
        ChartCurve& curve = chart->slots[wrapCurveNumber(n)];
        if (replaced || !(curve.options5 & kPresetsApplied)) refreshCurveFeatures(chart, n, &curve);
    }
}

// Slots receive copies of the template's masks; their own options play no part here, unlike in
// refreshChartFeatures.
void spreadTemplateFeatures(Chart* chart) {
    if (!refreshCurveFeatures(chart, 0, &chart->templateCurve)) return;
    for (ChartCurve& slot : chart->slots) {
        slot.defaultFeatures = chart->templateCurve.defaultFeatures;
        slot.allowedFeatures = chart->templateCurve.allowedFeatures;
    }
}

void spreadTemplateTextStyle(Chart* chart) {
    for (ChartCurve& slot : chart->slots) slot.valueLabels.style = chart->templateCurve.valueLabels.style;
}
