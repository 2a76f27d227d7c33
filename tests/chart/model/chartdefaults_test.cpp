// Defaults of new charts, curves, axes, text styles and boxes, and the
// style sets applied to curves, areas and axes.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chartfixture.h"
#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"

namespace {

// Restores the program-wide preferences a test changes.
class ChartDefaults : public ::testing::Test {
protected:
    // GoogleTest runs this even when a fatal assertion ends a test early, so a changed preference
    // does not reach the next test. Both globals go back to their built-in defaults, not to
    // whatever they held before the test.
    void TearDown() override {
        chartPreferences = ChartPreferences{};
        curveStyleSets = defaultCurveStyleSets();
    }
};

// Compares the raw bytes of the whole record, padding included, so it holds for a line that was
// copied whole and is stricter than a comparison field by field.
bool sameLine(const LineStyleEntry& a, const LineStyleEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameFill(const FillStyleEntry& a, const FillStyleEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The two expected words differ in the single bit 0x1000000, which is set when zero need not be in
// range: 0x2180183 + 0x1000000 = 0x3180183.
TEST_F(ChartDefaults, StateFlagsFollowTheZeroInRangePreference) {
    const struct {
        bool zeroInRange;
        uint32_t stateFlags;
    } cases[] = {{true, 0x2180183}, {false, 0x3180183}};
    for (const auto& c : cases) {
        // Has to come before newDefaultChart, which reads the preference while it builds the
        // chart.
        chartPreferences.zeroInRange = c.zeroInRange;
        Chart* chart = newDefaultChart();
        EXPECT_EQ(chart->stateFlags, c.stateFlags);
        // The previous flags start at 0 although stateFlags does not, so they are no copy of the
        // current word. The layout mode is handled differently, see the next test.
        EXPECT_EQ(chart->previousStateFlags, 0u);
        EXPECT_EQ(chart->previousKindFlags, 0u);
        EXPECT_EQ(chart->kindFlags, 0u);
        destroyChart(chart);
    }
}

// The preference adds bit 0x200 to the base mode 1, giving 0x201. Unlike the state flags, the
// previous layout mode starts equal to the current one.
TEST_F(ChartDefaults, LayoutModeFollowsTheAxisAtZPreference) {
    const struct {
        bool axisAtZ;
        int16_t layoutMode;
    } cases[] = {{false, 1}, {true, 0x201}};
    for (const auto& c : cases) {
        chartPreferences.axisAtZ = c.axisAtZ;
        Chart* chart = newDefaultChart();
        EXPECT_EQ(chart->layoutMode, c.layoutMode);
        EXPECT_EQ(chart->previousLayoutMode, c.layoutMode);
        destroyChart(chart);
    }
}

TEST_F(ChartDefaults, NewChartRecordFields) {
    Chart* chart = newDefaultChart();
    EXPECT_EQ(chart->version, 80);
    EXPECT_EQ(chart->originX, 105000);
    EXPECT_EQ(chart->originY, 150000);
    // The value with untouched preferences. NewChartOptionWordZeroGivesTwo checks the same field
    // with the option word at 0.
    EXPECT_EQ(chart->creationOptions, 0x263E);
    EXPECT_EQ(chart->tableName, nullptr);
    EXPECT_EQ(chart->headerValue, 0);
    EXPECT_EQ(chart->groupSwitches, 0);
    EXPECT_DOUBLE_EQ(chart->renderRatio, 0.8);
    EXPECT_STREQ(chart->rolePattern, "X/Y");
    EXPECT_EQ(chart->renderOption, 0);
    EXPECT_EQ(chart->renderOption2, 1);
    EXPECT_EQ(chart->plotGroup, 0);
    EXPECT_EQ(chart->plotGroup2, 2);
    EXPECT_EQ(chart->secondGroup, 0);
    EXPECT_EQ(chart->secondGroup2, 2);
    EXPECT_EQ(chart->kind, chartKindNone);
    EXPECT_EQ(chart->subtype, 0);
    EXPECT_EQ(chart->currentElement, -1);
    for (int32_t margin : chart->margins) EXPECT_EQ(margin, 1);
    // The extent starts inside out: the minimum is 2147483600 and the maximum -2147483600. Any
    // ordinary coordinate is below the one and above the other, so the first point taken in can
    // replace both.
    EXPECT_EQ(chart->outputExtent.minX, 0x7FFFFFD0);
    // The literal does not fit a signed 32-bit integer, hence the unsigned suffix and the cast; as
    // int32_t it is -2147483600.
    EXPECT_EQ(chart->outputExtent.maxZ, static_cast<int32_t>(0x80000030u));
    EXPECT_EQ(chart->legendFlags, 0);
    EXPECT_EQ(chart->legendOption, 1);
    EXPECT_TRUE(sameLine(chart->legendFrame, kVisibleLine));
    EXPECT_EQ(chart->legendFill.kind, 1);
    EXPECT_EQ(chart->legendFill.colour, kWhiteColour);

    // empty data store, value matrix, places and texts
    EXPECT_EQ(chart->dataStore.rows, 0);
    EXPECT_EQ(chart->dataStore.cells, nullptr);
    EXPECT_EQ(chart->dataStore.linkCount, 0);
    EXPECT_EQ(chart->valueMatrix.cells, nullptr);
    EXPECT_EQ(chart->placeCount, 0);
    EXPECT_EQ(chart->places, nullptr);
    EXPECT_EQ(chart->statisticsText, nullptr);
    // The chart name starts as an allocated empty text, while tableName and statisticsText start
    // as null. Code that tells the two states apart depends on this difference.
    ASSERT_NE(chart->chartName, nullptr);
    EXPECT_STREQ(chart->chartName, "");
    EXPECT_EQ(countUserSymbols(chart), 0);
    // This list holds pointers, so its element size follows the pointer width of the build, 8
    // bytes on a 64-bit one. The word list below has a fixed element size of 2.
    EXPECT_EQ(chart->userSymbols.elementSize, static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(chart->wordList.elementSize, 2);

    // 3-D view
    EXPECT_EQ(chart->view.viewFlag, 1);
    EXPECT_DOUBLE_EQ(chart->view.extents[1], 25000.0);
    EXPECT_DOUBLE_EQ(chart->view.set1[0], 800000.0);
    EXPECT_DOUBLE_EQ(chart->view.set1[3], 80.0);
    EXPECT_DOUBLE_EQ(chart->view.set2[2], 100000.0);
    EXPECT_DOUBLE_EQ(chart->view.set2[3], 70.0);
    EXPECT_EQ(chart->view.workWords[0], 1);
    EXPECT_EQ(chart->view.workWord, 0);

    // table-chart layout
    EXPECT_DOUBLE_EQ(chart->tableLayout.values[2], 4.5);
    EXPECT_DOUBLE_EQ(chart->tableLayout.values[3], 11.5);
    EXPECT_EQ(chart->tableLayout.mode, 2);
    EXPECT_EQ(chart->tableLayout.flags, 0x1037);
    EXPECT_DOUBLE_EQ(chart->tableLayout.values2[3], -1.0);
    EXPECT_EQ(chart->tableLayout.index1, -1);
    destroyChart(chart);
}

// An option word of 0 does not arrive as 0: the chart still gets bit 0x2, which is also part of
// the usual 0x263E.
TEST_F(ChartDefaults, NewChartOptionWordZeroGivesTwo) {
    chartPreferences.newChartOptions = 0;
    Chart* chart = newDefaultChart();
    EXPECT_EQ(chart->creationOptions, 2);
    destroyChart(chart);
}

TEST_F(ChartDefaults, TextStyleOfSize10000) {
    ChartTextStyle style{};
    // Fills a record that belongs to the caller and needs no chart. The sizes below go together:
    // line spacing 4408 and margin 702 are what a text size of 10000 gets.
    initTextStyle(&style);
    EXPECT_EQ(style.charStyle.size, 10000);
    EXPECT_EQ(style.charStyle.lineSpacing, 4408);
    EXPECT_EQ(style.margin, 702);
    EXPECT_EQ(style.storedValue, 0);
    EXPECT_EQ(style.charStyle.alignment, 1);
    // 0x61 is 0x40, 0x20 and 0x01 together. The legend and axis styles are checked against
    // variations of this word, for example 0x41 with bit 0x20 cleared.
    EXPECT_EQ(style.flags, 0x61);
    EXPECT_EQ(style.charStyle.colour, kBlackColour);
    EXPECT_EQ(style.background.kind, 0);
    EXPECT_EQ(style.background.angle, 90);
    EXPECT_EQ(style.background.colour, kLightGreyColour);
    EXPECT_EQ(style.background.background, kWhiteColour);
    EXPECT_EQ(linebits::lineMode(style.frame.packed), 0u);
}

// The titles depart from the plain text style: their flags are 2 instead of 0x61 and their margin
// is 0 instead of 702. The legend style keeps the line spacing of 4408 but also loses its margin
// and flag 0x20.
TEST_F(ChartDefaults, TitlesAndLegendStyle) {
    Chart* chart = newDefaultChart();
    const int32_t sizes[3] = {24000, 14000, 8000};
    // The first two titles share alignment 2; the third has 4, the value that the tick labels of
    // an axis use for right-aligned.
    const int16_t alignments[3] = {2, 2, 4};
    for (int t = 0; t < 3; ++t) {
        const ChartTitle& title = chart->titles[t];
        EXPECT_EQ(title.text, nullptr);
        EXPECT_EQ(title.style.charStyle.size, sizes[t]);
        EXPECT_EQ(title.style.charStyle.alignment, alignments[t]);
        EXPECT_EQ(title.style.flags, 2);
        EXPECT_EQ(title.style.margin, 0);
        EXPECT_EQ(title.style.background.spacing, 80);
        EXPECT_EQ(title.style.background.angle, 90);
        EXPECT_EQ(title.style.background.colour, kDarkGreyColour);
        EXPECT_EQ(title.style.background.background, kWhiteColour);
        // Looks at bit 0x10 alone and leaves the other bits of the style word open.
        EXPECT_TRUE(title.style.background.style & 0x10);
        EXPECT_TRUE(sameLine(title.style.frame, kHiddenLine));
    }
    EXPECT_EQ(chart->legendStyle.margin, 0);
    EXPECT_EQ(chart->legendStyle.charStyle.alignment, 1);
    EXPECT_EQ(chart->legendStyle.flags, 0x41);
    EXPECT_EQ(chart->legendStyle.charStyle.lineSpacing, 4408);
    destroyChart(chart);
}

TEST_F(ChartDefaults, AxisLengthsAndRecordNumbers) {
    Chart* chart = newDefaultChart();
    for (int i = 0; i < kChartAxisCount; ++i) {
        const ChartAxis& axis = chart->axes[i];
        // Records 0 to 2 are 9.0 long and the remaining ones 6.0. The chain gap follows from the
        // length: 9.0 / 25 = 0.36 and 6.0 / 25 = 0.24.
        const double length = i < 3 ? 9.0 : 6.0;
        EXPECT_EQ(axis.placement, 0) << i;
        EXPECT_DOUBLE_EQ(axis.length, length) << i;
        EXPECT_DOUBLE_EQ(axis.chainGap, length / 25) << i;
        EXPECT_DOUBLE_EQ(axis.originX, 4.5);
        EXPECT_DOUBLE_EQ(axis.originY, 5.5);
    }
    // record index and AxisNumber differ by one: the left Y axis is record 3
    EXPECT_DOUBLE_EQ(chart->axes[axisLeftY - 1].length, 6.0);
    EXPECT_DOUBLE_EQ(chart->axes[axisTopX - 1].length, 9.0);
    destroyChart(chart);
}

TEST_F(ChartDefaults, AxisFields) {
    Chart* chart = newDefaultChart();
    const ChartAxis& axis = chart->axes[0];
    EXPECT_EQ(axis.axisLine.width, 300);
    EXPECT_EQ(linebits::lineType(axis.axisLine.packed), 1u);
    EXPECT_EQ(linebits::lineMode(axis.axisLine.packed), 1u);
    // Both tick lines are byte for byte the axis line, so they share its width of 300, its type
    // and its mode.
    EXPECT_TRUE(sameLine(axis.tickLine, axis.axisLine));
    EXPECT_TRUE(sameLine(axis.minorTickLine, axis.axisLine));
    EXPECT_TRUE(sameLine(axis.backgroundFrame, kHiddenLine));
    EXPECT_EQ(axis.backgroundFill.colour, kLightGreyColour);
    EXPECT_EQ(axis.flags, 0x20064018u);
    EXPECT_EQ(axis.flags2, 0u);
    // A tick set starts without values, yet its line is already set up: width 200 and type 3,
    // against 300 and type 1 for the axis line.
    for (const AxisTickSet& set : axis.tickSets) {
        EXPECT_EQ(set.values.count, 0);
        EXPECT_EQ(set.values.values, nullptr);
        EXPECT_EQ(set.line.width, 200);
        EXPECT_EQ(linebits::lineType(set.line.packed), 3u);
    }
    EXPECT_EQ(axis.tickSize, 2000);
    EXPECT_EQ(axis.tickLength, 2000);
    // Minor ticks start at half the length of the major ones, 1000 against 2000.
    EXPECT_EQ(axis.minorTickLength, 1000);
    EXPECT_EQ(axis.halfTickLength, 1000);
    EXPECT_EQ(axis.minorStep, 4);
    EXPECT_DOUBLE_EQ(axis.minimum, 1.0);
    EXPECT_DOUBLE_EQ(axis.maximum, 9.0);
    EXPECT_DOUBLE_EQ(axis.labelDivisor, 1.0);
    EXPECT_EQ(axis.labelDistance, 2000);
    EXPECT_EQ(axis.labelDistance2, 2000);
    EXPECT_EQ(axis.chainPrevious, -1);
    EXPECT_EQ(axis.chainNext, -1);
    EXPECT_EQ(axis.valueMode, 1);
    EXPECT_EQ(axis.renderOption2, 1);

    // tick labels: right-aligned, flag 0x20 cleared then 0x2 set; labels2 a copy with 0x20, labels off
    char separator[2];
    // The expected characters are asked for at run time because they depend on the national
    // settings of the machine; fixed ones would fail elsewhere. The label stores a single
    // character, so just the first one is compared.
    queryNationalSeparator(national::decimalSeparator, separator);
    EXPECT_EQ(axis.labels.decimalSeparator, separator[0]);
    queryNationalSeparator(national::thousandsSeparator, separator);
    EXPECT_EQ(axis.labels.thousandsSeparator, separator[0]);
    EXPECT_EQ(axis.labels.decimals, getNationalDigits());
    EXPECT_EQ(axis.labels.digits, 6);
    // initLabelFormat leaves 1 in this field, as InitLabelFormatAndBackground shows. The axis
    // labels differ with 0, while the value labels of a curve keep the 1.
    EXPECT_EQ(axis.labels.value, 0);
    EXPECT_EQ(axis.labels.style.charStyle.alignment, 4);
    // Worked from the plain text style: 0x61 without 0x20 is 0x41, and with 0x2 added 0x43. The
    // minor labels go back from there: 0x43 without 0x2 is 0x41, and with 0x20 it is 0x61 again.
    EXPECT_EQ(axis.labels.style.flags, 0x43);
    ASSERT_NE(axis.labels.prefix, nullptr);
    EXPECT_STREQ(axis.labels.prefix, "");
    EXPECT_EQ(axis.labels2.style.flags, 0x61) << "minor labels start switched off";
    ASSERT_NE(axis.labels2.prefix, nullptr);
    // The minor labels are a copy of the major ones but need a prefix block of their own. With a
    // shared pointer, freeing or replacing the text of one would leave the other dangling.
    EXPECT_NE(axis.labels2.prefix, axis.labels.prefix);
    EXPECT_EQ(axis.titleStyle.charStyle.alignment, 2);
    EXPECT_EQ(axis.titleStyle.flags, 0x41);

    for (const AxisMark& mark : axis.marks) {
        EXPECT_EQ(mark.kind, 0);
        EXPECT_EQ(mark.size1, 2000);
        EXPECT_EQ(mark.size2, 2000);
        EXPECT_EQ(mark.text, nullptr);
        EXPECT_EQ(mark.line.width, 500);
        EXPECT_EQ(mark.style.charStyle.alignment, 2);
    }
    destroyChart(chart);
}

TEST_F(ChartDefaults, ValueBoxes) {
    Chart* chart = newDefaultChart();
    // The two boxes start with different words that have bit 0x200 in common. The remaining fields
    // are checked on the second box.
    EXPECT_EQ(chart->valueBoxes[0].value1, 0x200352);
    EXPECT_EQ(chart->valueBoxes[1].value1, 0x200);
    const ChartValueBox& box = chart->valueBoxes[1];
    EXPECT_EQ(box.value2, 2000);
    EXPECT_DOUBLE_EQ(box.values2[0], 100.0);
    EXPECT_DOUBLE_EQ(box.values2[1], 30.0);
    EXPECT_EQ(box.option, 1);
    EXPECT_EQ(box.option2, 140);
    EXPECT_EQ(box.workWord, 1);
    EXPECT_EQ(box.decimals, 4);
    EXPECT_EQ(box.digits, 4);
    EXPECT_EQ(box.value, 1);
    // the frame width of 300 is replaced with the whole frame
    EXPECT_EQ(box.frame.width, 100);
    EXPECT_TRUE(sameLine(box.frame, kVisibleLine));
    EXPECT_TRUE(sameFill(box.fill, kWhiteFill));
    destroyChart(chart);
}

TEST_F(ChartDefaults, CurveFields) {
    Chart* chart = newDefaultChart();
    // Index -1 stands for the template curve, so that it passes through the same checks as the
    // slots, slot 0 included.
    for (int n = -1; n < kChartSlotCount; ++n) {
        const ChartCurve& curve = n < 0 ? chart->templateCurve : chart->slots[n];
        EXPECT_EQ(curve.options5, 0x20300000u);
        EXPECT_EQ(curve.filterFlags, 0x40u);
        EXPECT_EQ(curve.options6, 0x441u);
        EXPECT_EQ(curve.shapeWords[0], 34);
        EXPECT_EQ(curve.shapeWords[1], 100);
        EXPECT_DOUBLE_EQ(curve.shapeValues[0], 0.3);
        EXPECT_DOUBLE_EQ(curve.shapeValues[3], 75);
        EXPECT_DOUBLE_EQ(curve.shapeValues[8], 50);
        EXPECT_EQ(curve.defaultFeatures, 0x210u);
        EXPECT_EQ(curve.labelCountdown, 1);
        EXPECT_EQ(curve.cornerCount, 4);
        EXPECT_EQ(curve.hasFit, 0);
        EXPECT_EQ(curve.fit, nullptr);
        EXPECT_EQ(curve.valueLabels.digits, 6);
        EXPECT_EQ(curve.valueLabels.value, 1);
        ASSERT_NE(curve.valueLabels.suffix, nullptr);
        // style entry 0, colours only
        EXPECT_EQ(curve.line1.colour, (ColourRecord{255, 0, 0, 0}));
        // The width stays 0 because just the colour of the marker line is taken at this point.
        // line2 below does have its width of 300.
        EXPECT_EQ(curve.line1.width, 0);
        EXPECT_EQ(curve.fill1.colour, (ColourRecord{255, 0, 0, 0}));
        EXPECT_EQ(curve.fill1.background, kWhiteColour);
        EXPECT_EQ(curve.line4.colour, kBlackColour);
        EXPECT_EQ(curve.line2.width, 300);
        EXPECT_EQ(curve.valueLabels.style.background.colour, kWhiteColour);
        // A new chart has no marker symbol in its curves yet. applyChartStyles with its last
        // argument 1 gives slots 1 to 32 the symbol of their set entry.
        EXPECT_EQ(curve.styleWord, 0);
    }
    destroyChart(chart);
}

// The marker sets give the marker outline and fill (line1, fill1), the curve
// sets the curve line (line2), the error-bar and fit lines (line3, line4)
// and the area fills (fill2, fill3); sets that differ show which went where.
TEST_F(ChartDefaults, CurveAndMarkerSetsGoToTheirOwnRecords) {
    const CurveStyleSets saved = curveStyleSets;
    // Within a set the 32 entries are alike, so this test tells which set feeds which record. That
    // slot n takes entry n - 1 is shown by ApplyChartStylesGivesEachCurveItsEntry.
    for (int i = 0; i < 32; ++i) {
        curveStyleSets.curveLineSet[i] = {{200, 10, 20, 0}, 300, linebits::pack(0, 0, 1, 1)};
        curveStyleSets.markerLineSet[i] = {{10, 200, 20, 0}, 150, linebits::pack(0, 0, 3, 1)};
        curveStyleSets.markerFillSet[i].colour = {10, 20, 200, 0};
        curveStyleSets.curveFillSet[i].colour = {90, 90, 10, 0};
    }
    Chart* chart = newDefaultChart();
    // The pass with colours only comes first, on a chart that has not yet received whole marker
    // lines.
    for (int full = 0; full <= 1; ++full) {
        SCOPED_TRACE(full ? "full" : "colours only");
        applyChartStyles(chart, 1, static_cast<int16_t>(full));
        // Visits slots 1 and 32, the first and last that have a set entry; the step of 31 skips
        // those between.
        for (int n = 1; n <= 32; n += 31) {
            SCOPED_TRACE(n);
            const ChartCurve& curve = chart->slots[n];
            // With colours only, width and packed bits of the marker line are not taken over, so
            // the whole record can be compared in the full pass alone. The colour check below
            // holds in both.
            if (full) {
                EXPECT_TRUE(sameLine(curve.line1, curveStyleSets.markerLineSet[n - 1]));
            }
            EXPECT_EQ(curve.line1.colour, (ColourRecord{10, 200, 20, 0}));
            EXPECT_EQ(curve.fill1.colour, (ColourRecord{10, 20, 200, 0}));
            // The curve line arrives whole in line2 and line3 in both passes, unlike the marker
            // line.
            EXPECT_TRUE(sameLine(curve.line2, curveStyleSets.curveLineSet[n - 1]));
            EXPECT_TRUE(sameLine(curve.line3, curveStyleSets.curveLineSet[n - 1]));
            EXPECT_EQ(curve.line4.width, 300);
            // line4 has the width of the curve set, but its colour is black and not the set's
            // {200, 10, 20, 0}.
            EXPECT_EQ(curve.line4.colour, kBlackColour);
            EXPECT_EQ(curve.fill2.colour, (ColourRecord{90, 90, 10, 0}));
            EXPECT_EQ(curve.fill3.colour, (ColourRecord{90, 90, 10, 0}));
        }
    }
    destroyChart(chart);
    curveStyleSets = saved;
}

TEST_F(ChartDefaults, ApplyChartStylesGivesEachCurveItsEntry) {
    Chart* chart = newDefaultChart();
    // Puts odd colours on one axis and its labels beforehand; otherwise the checks for black at
    // the end would pass even if applyChartStyles left the axes alone.
    chart->axes[2].axisLine.colour = {1, 2, 3, 4};
    chart->axes[2].labels.style.charStyle.colour = {1, 2, 3, 4};
    applyChartStyles(chart, 1, 1);
    for (int n = 1; n <= 32; ++n) {
        // Slots count from 1 and set entries from 0, so slot 1 takes entry 0 and slot 32 entry 31.
        const ChartCurve& curve = chart->slots[n];
        EXPECT_TRUE(sameLine(curve.line1, curveStyleSets.markerLineSet[n - 1])) << n;
        EXPECT_EQ(curve.styleWord, curveStyleSets.curveMarkerSet[n - 1].symbol) << n;
        EXPECT_EQ(curve.styleValue, 2000);
        EXPECT_EQ(curve.fill2.colour, kDefaultCurveColours[n - 1]) << n;
        EXPECT_EQ(curve.line4.colour, kBlackColour);
    }
    EXPECT_EQ(chart->slots[0].styleWord, 0); // slot 0 is left alone
    // The template curve does get a symbol, although slot 0 does not.
    EXPECT_EQ(chart->templateCurve.styleWord, 6);
    EXPECT_EQ(chart->plotFill.colour, (ColourRecord{155, 155, 155, 100}));
    EXPECT_EQ(chart->secondFill.colour, (ColourRecord{127, 127, 127, 128}));
    EXPECT_TRUE(sameLine(chart->secondFrame, kVisibleLine));
    EXPECT_EQ(chart->axes[2].axisLine.colour, kBlackColour);
    EXPECT_EQ(chart->axes[2].labels.style.charStyle.colour, kBlackColour);
    destroyChart(chart);
}

TEST_F(ChartDefaults, InitLabelFormatAndBackground) {
    NumberLabelFormat format{};
    // Returns 1 on success and leaves allocated prefix and suffix texts in the record. The
    // assertion is fatal because the lines below use them.
    ASSERT_EQ(initLabelFormat(&format), 1);
    char separator[2];
    queryNationalSeparator(national::decimalSeparator, separator);
    EXPECT_EQ(format.decimalSeparator, separator[0]);
    EXPECT_EQ(format.digits, 6);
    EXPECT_EQ(format.value, 1);
    EXPECT_STREQ(format.prefix, "");
    setLabelBackground(&format);
    EXPECT_EQ(format.style.background.colour, kWhiteColour);
    // No chart owns this format, so the test has to release both texts itself.
    freeMem(format.prefix);
    freeMem(format.suffix);
}

// The number format of the preferences gives new charts their separators:
// the axes' labels, the value boxes and every label format made; unset, the
// national settings' characters, an empty grouping character none.
TEST_F(ChartDefaults, NumbersTakeTheSeparatorsOfThePreferences) {
    // The array has the same name as the namespace. That compiles because the lookup of a name
    // before :: passes over variables, so national::decimalSeparator still finds the namespace.
    char national[2][2] = {};
    queryNationalSeparator(national::decimalSeparator, national[0]);
    queryNationalSeparator(national::thousandsSeparator, national[1]);
    // A 0 for the grouping character has two meanings. With the decimal character also 0, both
    // come from the national settings; with ',' set, 0 means no grouping at all. In the last row
    // the decimal character alone is unset and falls back, while the apostrophe is kept.
    const struct {
        char decimal, thousands; // the preferences
        char wantDecimal, wantThousands;
    } cases[] = {
        {0, 0, national[0][0], national[1][0]},
        {',', '.', ',', '.'},
        {',', 0, ',', 0},
        {0, '\'', national[0][0], '\''},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preferences '" << c.decimal << "' '" << c.thousands << "'");
        chartPreferences.decimalSeparator = c.decimal;
        chartPreferences.thousandsSeparator = c.thousands;
        Chart* chart = newDefaultChart();
        // Samples the major labels of one axis and the minor labels of another, so that the copied
        // formats are covered too.
        for (const NumberLabelFormat* f : {&chart->axes[0].labels, &chart->axes[3].labels2}) {
            EXPECT_EQ(f->decimalSeparator, c.wantDecimal);
            EXPECT_EQ(f->thousandsSeparator, c.wantThousands);
        }
        EXPECT_EQ(chart->valueBoxes[1].decimalSeparator, c.wantDecimal);
        EXPECT_EQ(chart->valueBoxes[1].thousandsSeparator, c.wantThousands);
        destroyChart(chart);
        // A format made without a chart reads the same preferences, so it has to agree with the
        // chart's own formats.
        NumberLabelFormat format{};
        ASSERT_EQ(initLabelFormat(&format), 1);
        EXPECT_EQ(format.decimalSeparator, c.wantDecimal);
        EXPECT_EQ(format.thousandsSeparator, c.wantThousands);
        freeMem(format.prefix);
        freeMem(format.suffix);
    }
}

// Changes no preferences and therefore does without the fixture and its clean-up.
TEST(UserSymbols, CountGetAndAdd) {
    Chart* chart = newDefaultChart();
    UserSymbol* symbols[3];
    for (int i = 0; i < 3; ++i) {
        // The 16 bytes are never filled in: the test compares addresses and does not look into the
        // symbols. It also frees none of the blocks itself once they are added.
        symbols[i] = static_cast<UserSymbol*>(allocMem(16));
        ASSERT_EQ(addUserSymbol(chart, symbols[i]), 1);
    }
    EXPECT_EQ(countUserSymbols(chart), 3);
    EXPECT_EQ(getUserSymbol(chart, 0), symbols[0]);
    EXPECT_EQ(getUserSymbol(chart, 2), symbols[2]);
    // Valid indexes run from 0 to count - 1. With three symbols, 3 is the first one past the end
    // and gives null, as does a negative index.
    EXPECT_EQ(getUserSymbol(chart, 3), nullptr);
    EXPECT_EQ(getUserSymbol(chart, -1), nullptr);
    destroyChart(chart);
}

} // namespace
