/*
 * Checks the gain a FilterRecord gives at a single spectral line, the conversions applied to its
 * limits, the removal and restoring of a straight line, and the record's memory layout. The option
 * bits choose which limits of the record take part, so the same record can give different gains. A
 * width of 1 is a sharp edge, a larger one a linear slope outside the limits. Arrays given to the
 * detrending functions hold their data from index 1, whereas bands count from 0.
 */
#include "analysis/filterrecord.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "chart/model/chartparts.h"

using namespace analysis;

TEST(FilterGain, HighPassEdgesSharpAndSloped) {
    FilterRecord r;
    r.highPassEdge = 10;
    r.highPassWidth = 4;
    struct Case {
        double line, gain;
    };
    for (Case c : {Case{10, 1}, Case{25, 1}, Case{9, 0.75}, Case{7, 0.25}, Case{6, 0}, Case{0, 0}})
        EXPECT_DOUBLE_EQ(filterGain(filteropt::highPass, r, c.line), c.gain) << c.line;
    r.highPassWidth = 1;
    EXPECT_EQ(filterGain(filteropt::highPass, r, 9.99), 0.0);
    r.highPassWidth = std::nan("");
    EXPECT_EQ(filterGain(filteropt::highPass, r, 9.99), 0.0);
    EXPECT_EQ(filterGain(filteropt::highPass, r, 10), 1.0);
    // The factor is a floor below the edge only with useFactors.
    r.highPassFactor = 0.1;
    EXPECT_EQ(filterGain(filteropt::highPass, r, 3), 0.0);
    EXPECT_DOUBLE_EQ(filterGain(filteropt::highPass | filteropt::useFactors, r, 3), 0.1);
}

TEST(FilterGain, StopBandAndLowPass) {
    FilterRecord r;
    r.stopBands[2] = {1, 5, 5, 1, 0};
    for (double line = 0; line <= 10; line += 0.5)
        EXPECT_EQ(filterGain(filteropt::bandStop, r, line), line == 5 ? 0.0 : 1.0) << line;
    r.stopBands[2] = {1, 10, 20, 4, 0.25};
    EXPECT_DOUBLE_EQ(filterGain(filteropt::bandStop, r, 8), 0.5);
    EXPECT_DOUBLE_EQ(filterGain(filteropt::bandStop, r, 15), 0.0);
    EXPECT_DOUBLE_EQ(filterGain(filteropt::bandStop, r, 23), 0.75);
    EXPECT_DOUBLE_EQ(filterGain(filteropt::bandStop | filteropt::useFactors, r, 15), 0.25);
    // A disabled band does nothing.
    r.stopBands[2].enabled = 0;
    EXPECT_EQ(filterGain(filteropt::bandStop, r, 15), 1.0);
    FilterRecord lp;
    lp.lowPassEdge = 20;
    lp.lowPassWidth = 10;
    EXPECT_EQ(filterGain(filteropt::lowPass, lp, 20), 1.0);
    EXPECT_DOUBLE_EQ(filterGain(filteropt::lowPass, lp, 25), 0.5);
    EXPECT_EQ(filterGain(filteropt::lowPass, lp, 31), 0.0);
    // Combined: the low pass applies only while the gain is above 0.
    lp.highPassEdge = 5;
    lp.highPassWidth = 1;
    EXPECT_EQ(filterGain(filteropt::lowPass | filteropt::highPass, lp, 3), 0.0);
    EXPECT_EQ(filterGain(filteropt::lowPass | filteropt::highPass, lp, 10), 1.0);
}

TEST(PassBandGain, FactorsOnlyWithUseFactors) {
    FilterRecord r;
    r.passBands[1] = {1, 10, 12, 1, 2.0};
    EXPECT_EQ(passBandGain(filteropt::bandPass, r, 1, 11), 1.0);
    EXPECT_EQ(passBandGain(filteropt::bandPass | filteropt::useFactors, r, 1, 11), 2.0);
    EXPECT_EQ(passBandGain(filteropt::bandPass | filteropt::useFactors, r, 1, 13), 0.0);
    r.passBands[1].width = 4;
    EXPECT_DOUBLE_EQ(passBandGain(filteropt::bandPass, r, 1, 14), 0.5);
    EXPECT_DOUBLE_EQ(passBandGain(filteropt::bandPass, r, 1, 7), 0.25);
}

TEST(FilterConversions, ClampInvertScaleAndSpectralLines) {
    // 64 points at interval 0.01 span 0.64. With a last argument of 1 the range is 1/0.64 = 1.5625
    // to 1/(2 * 0.01) = 50; with 0 it is the reciprocal range, 0.02 to 0.64.
    EXPECT_DOUBLE_EQ(clampFilterValue(1000, 64, 0.01, 1), 50);
    EXPECT_DOUBLE_EQ(clampFilterValue(0.001, 64, 0.01, 0), 0.02);
    EXPECT_DOUBLE_EQ(clampFilterValue(0.01, 64, 0.01, 1), 1 / 0.64);
    EXPECT_DOUBLE_EQ(clampFilterValue(5, 64, 0.01, 0), 0.64);
    EXPECT_EQ(clampFilterValue(0.3, 64, 0.01, 0), 0.3);

    FilterRecord r;
    r.lowPassEdge = 3;
    r.highPassEdge = 0.7;
    r.passBands[4] = {1, 0.2, 0.9, 3, 1};
    r.stopBands[0] = {1, 1.5, 2.5, 1, 0};
    FilterRecord copy = r;
    invertFilterFrequencies(r);
    EXPECT_DOUBLE_EQ(r.lowPassEdge, 1 / 3.0);
    // Low takes its own reciprocal, 1/0.2 = 5, and is not swapped with high.
    EXPECT_DOUBLE_EQ(r.passBands[4].low, 5.0);
    EXPECT_EQ(r.passBands[4].width, 3); // widths are never converted
    invertFilterFrequencies(r);
    EXPECT_NEAR(r.lowPassEdge, copy.lowPassEdge, 1e-15);
    EXPECT_NEAR(r.highPassEdge, copy.highPassEdge, 1e-15);
    EXPECT_NEAR(r.stopBands[0].high, copy.stopBands[0].high, 1e-15);
    scaleFilterFrequencies(r, 10);
    EXPECT_NEAR(r.stopBands[0].low, 15, 1e-13);
    r.transformLength = 64;
    clampFilterFrequencies(r, 0.01, 1);
    EXPECT_DOUBLE_EQ(r.lowPassEdge, 30);
    EXPECT_DOUBLE_EQ(r.stopBands[3].low, 1 / 0.64); // unused limits are clamped as well

    // Within range the conversion is length / value and undoes itself: 16 gives 4, and 4 gives 16.
    // Outside it, 100 gives 0.5 rather than 0.64, and 0 gives 128 instead of a division by zero.
    EXPECT_EQ(toSpectralLine(64, 8), 8);
    EXPECT_EQ(toSpectralLine(64, toSpectralLine(64, 16)), 16);
    EXPECT_EQ(toSpectralLine(64, 100), 0.5);
    EXPECT_EQ(toSpectralLine(64, 0), 128);
}

TEST(DetrendLine, RemovesAndRestoresTheLine) {
    double v[] = {0, 3.5, 5.0, 7.0, 8.0, 10.5};
    double orig[6];
    std::copy(v, v + 6, orig);
    double a = 0, b = 0;
    ASSERT_EQ(detrendLine(v, &a, &b, 5), 1);
    // The values at 1 to 5 average 6.8 and have slope 17/10 = 1.7, so the intercept is 6.8 - 3 *
    // 1.7 = 1.7 too.
    EXPECT_NEAR(b, 1.7, 1e-14);
    EXPECT_NEAR(a, 1.7, 1e-14);
    double sum = 0;
    for (int i = 1; i <= 5; ++i) sum += v[i];
    EXPECT_NEAR(sum, 0.0, 1e-13);
    addLine(v, a, b, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(v[i], orig[i], 1e-14);
    // One point cannot determine a slope, so b must be 0 and the whole value goes into a.
    double single[] = {0, 4.0};
    ASSERT_EQ(detrendLine(single, &a, &b, 1), 1);
    EXPECT_EQ(single[1], 0.0);
    EXPECT_EQ(b, 0.0);
}

// The chart model's block and the filter's record are one block: each field
// the chart stores is the field the filter reads.
TEST(FilterRecord, IsTheChartCurvesFilterBlockFieldForField) {
    CurveFilter block{};
    block.mode = 256;
    for (int k = 0; k < 6; ++k) block.values[k] = 10.0 + k;
    for (int b = 0; b < 5; ++b) {
        block.stages[b].kind = static_cast<int16_t>(b + 1);
        block.stages2[b].kind = static_cast<int16_t>(-b - 1);
        for (int k = 0; k < 4; ++k) {
            block.stages[b].values[k] = 100.0 * (b + 1) + k;
            block.stages2[b].values[k] = -100.0 * (b + 1) - k;
        }
    }
    FilterRecord r;
    // The sizes must agree before the copy: a larger record would read past the block, a smaller
    // one would miss its last fields.
    static_assert(sizeof r == sizeof block);
    std::memcpy(static_cast<void*>(&r), &block, sizeof r);
    EXPECT_EQ(r.transformLength, 256);
    EXPECT_EQ(r.highPassEdge, 10.0);
    EXPECT_EQ(r.highPassWidth, 11.0);
    EXPECT_EQ(r.highPassFactor, 12.0);
    EXPECT_EQ(r.lowPassEdge, 13.0);
    EXPECT_EQ(r.lowPassWidth, 14.0);
    EXPECT_EQ(r.lowPassFactor, 15.0);
    for (int b = 0; b < 5; ++b) {
        // Each field got a different number, so two swapped fields would show up; negative kinds
        // also prove that the sign survives.
        EXPECT_EQ(r.passBands[b].enabled, b + 1);
        EXPECT_EQ(r.passBands[b].low, 100.0 * (b + 1));
        EXPECT_EQ(r.passBands[b].high, 100.0 * (b + 1) + 1);
        EXPECT_EQ(r.passBands[b].width, 100.0 * (b + 1) + 2);
        EXPECT_EQ(r.passBands[b].factor, 100.0 * (b + 1) + 3);
        EXPECT_EQ(r.stopBands[b].enabled, -b - 1);
        EXPECT_EQ(r.stopBands[b].low, -100.0 * (b + 1));
        EXPECT_EQ(r.stopBands[b].factor, -100.0 * (b + 1) - 3);
    }
}
