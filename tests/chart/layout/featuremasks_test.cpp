// Curve feature masks by chart kind and curve options.
#include <gtest/gtest.h>

#include "chart/layout/featuremasks.h"
#include "chart/model/chart.h"

namespace {

// One row sets chart.kindFlags, curve.options and the curve number, and names the two masks that
// refreshCurveFeatures must leave on a blank curve.
struct MaskCase {
    const char* name;
    uint32_t kind;
    uint32_t options;
    // Matters in the area rows: with kind 0x8, curve 1 is allowed 0x300a0 but curve 32 gets 0x2b8.
    int32_t number;
    uint32_t allowed;
    uint32_t defaults;
};

TEST(FeatureMasks, AllowedAndDefaultMasksByKindAndOptions) {
    // Combined rows pin which flag wins: 0x01 | 0x08 gives the same masks as 0x08 alone, and
    // 0x01000000 overrides both the pie bit and stacking. For plain and stacked curves, 3-D only
    // removes bit 0x4 from the allowed mask (0x13fe becomes 0x13fa).
    const MaskCase cases[] = {
        {"pie", 0x2, 0, 1, 0x11e0, 0xc0},
        {"pie, 3-D", 0x2 | 0x1, 0x08, 3, 0x11e0, 0xc0},
        {"flat area, curve 1", 0x8, 0, 1, 0x300a0, 0x2a1},
        {"flat area, curve 32", 0x8, 0, 32, 0x2b8, 0x2a1},
        {"3-D area, curve 32", 0x8 | 0x1, 0, 32, 0x2b8, 0},
        {"3-D area", 0x8 | 0x1, 0, 5, 0x10080, 0},
        {"area with 0x200000, curve 32", 0x8 | 0x200000, 0, 32, 0x100a0, 0x2a1},
        {"stacked curve", 0, 0x08, 1, 0xe812fe, 0xe002c0},
        {"stacked curve, 3-D", 0x1, 0x08, 1, 0xe812fa, 0xe002c0},
        {"plain curve", 0, 0, 1, 0x13fe, 0x290},
        {"plain curve, 3-D", 0x1, 0, 1, 0x13fa, 0x290},
        {"kind 0x100", 0x100, 0, 1, 0x13de, 0x141},
        {"kind 0x1000", 0x1000, 0, 1, 0x11be, 0x290},
        {"stock kind", 0x2000, 0, 1, 0x12be, 0x290},
        {"scatter options", 0, 0x01, 1, 0x13be, 0x290},
        {"scatter with stack stays stacked", 0, 0x01 | 0x08, 1, 0xe812fe, 0xe002c0},
        {"paired options", 0, 0x01 | 0x20, 1, 0x2b8, 0x280},
        {"option 0x40", 0, 0x40, 1, 0x11fe, 0x40},
        {"columns as values", 0, 0x400000, 1, 0x87, 5},
        {"bar pair", 0, 0x04 | 0x10, 1, 0x13be, 0x290},
        {"kind 0x01000000 first", 0x01000000 | 0x2, 0x08, 1, 0xc05d8, 0x40140},
        {"kind 0x10", 0x10, 0, 1, 0x138, 0x120},
        {"kind 0x200", 0x200, 0, 1, 0x100a0, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Chart and curve start zeroed for each row, because a mask left on the curve can carry a
        // default bit into the next refresh.
        Chart chart{};
        chart.kindFlags = c.kind;
        ChartCurve curve{};
        curve.options = c.options;
        EXPECT_EQ(refreshCurveFeatures(&chart, c.number, &curve), 1);
        EXPECT_EQ(curve.allowedFeatures, c.allowed) << std::hex << curve.allowedFeatures;
        EXPECT_EQ(curve.defaultFeatures, c.defaults) << std::hex << curve.defaultFeatures;
    }
}

// Preset defaults 0x7 and 0x5 differ from the pie's 0xc0, so overwriting them would show.
TEST(FeatureMasks, ComputedChartKeepsTheDefaultsOfPresetCurves) {
    Chart chart{};
    chart.kindFlags = 0x2;
    chart.previousKindFlags = 0x8;
    chart.templateCurve.options5 = 0x40;
    chart.templateCurve.defaultFeatures = 0x7;
    for (ChartCurve& slot : chart.slots) slot.options5 = 0x40, slot.defaultFeatures = 0x5;
    chart.slots[2].options5 = 0; // presets not applied yet
    // Slot 1, with options5 bit 0x40, is passed over whole, while the template with the same bit
    // still gets its allowed mask.
    refreshChartFeatures(&chart, 3);
    EXPECT_EQ(chart.templateCurve.defaultFeatures, 0x7u);
    EXPECT_EQ(chart.templateCurve.allowedFeatures, 0x11e0u);
    EXPECT_EQ(chart.slots[1].defaultFeatures, 0x5u); // not refreshed
    EXPECT_EQ(chart.slots[1].allowedFeatures, 0u);
    // Called directly on the same slot, the refresh renews the allowed mask, keeps the defaults
    // and returns 0.
    EXPECT_EQ(refreshCurveFeatures(&chart, 1, &chart.slots[1]), 0);
    EXPECT_EQ(chart.slots[1].defaultFeatures, 0x5u);
    EXPECT_EQ(chart.slots[1].allowedFeatures, 0x11e0u);
    EXPECT_EQ(chart.slots[2].defaultFeatures, 0xc0u);
    EXPECT_EQ(chart.slots[4].allowedFeatures, 0u); // beyond the count

    // Value labels the user switched keep their bit when the curve had a mask.
    ChartCurve curve{};
    curve.allowedFeatures = 0x13fe;
    curve.defaultFeatures = 0x1;
    chart.previousKindFlags = 0;
    refreshCurveFeatures(&chart, 1, &curve);
    // The pie's 0xc0 plus the old bit 0x1, which stays although the pie's allowed mask 0x11e0
    // lacks it.
    EXPECT_EQ(curve.defaultFeatures, 0xc1u);
}

TEST(FeatureMasks, TemplateSpreadsMasksAndTextStyle) {
    Chart chart{};
    chart.kindFlags = 0x2;
    chart.templateCurve.valueLabels.style.angle = 450;
    chart.templateCurve.valueLabels.style.charStyle.size = 12000;
    // No refresh ran before, so the masks must be worked out from the chart kind during this call.
    spreadTemplateFeatures(&chart);
    spreadTemplateTextStyle(&chart);
    for (const ChartCurve& slot : chart.slots) {
        EXPECT_EQ(slot.allowedFeatures, 0x11e0u);
        EXPECT_EQ(slot.defaultFeatures, 0xc0u);
        EXPECT_EQ(slot.valueLabels.style.angle, 450);
        EXPECT_EQ(slot.valueLabels.style.charStyle.size, 12000);
    }
}

} // namespace
