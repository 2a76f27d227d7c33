/*
 * Fills in view, axis and curve settings according to the chart's kind, and decides from the state
 * of each part whether it still needs them. A zero previousKindFlags marks a first computation, a
 * placement of 0 an axis not yet placed, and kKindPresetsApplied a curve already served, so
 * repeated computations leave settled parts mostly alone. Values flow from the template curve to
 * the slots: the bar presets correct the template first, then each unmarked slot copies from it,
 * and the template itself is treated last. Changing that order changes what the slots receive.
 */
#include "chart/layout/kindpresets.h"

#include <algorithm>
#include <numbers>

#include "chart/layout/chartkinds.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/prepass.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/stylesets.h"

namespace {

constexpr double kSmallestBarPercent = 0.3;
constexpr double kLargestBarPercent = 100.0;
constexpr int kBarWidth = 3; // shapeValues: bar width and gap percentages
constexpr int kBarGap = 4;
constexpr int kMeanReference = 5;
constexpr int kBarSection = 10;
constexpr uint32_t kMarkingBoxKinds = 0x3800000; // options: notched and outlier boxes, dot plots
constexpr int16_t kFirstMarkerSymbol = 1;
constexpr int16_t kLastMarkerSymbol = 12;
constexpr uint8_t kKeptFillStyle = 0x10; // FillStyleEntry::style

// Axis numbers count from 1, the array from 0.
ChartAxis& axisOf(Chart* chart, int n) { return chart->axes[n - 1]; }
bool isNew(const ChartAxis& axis) { return axis.placement == 0; }
bool is3d(const Chart* chart) { return chart->kindFlags & 0x1; }
int32_t curveCountOf(const Chart* chart) { return std::min<int32_t>(chart->layoutCurveCount, kMaxLayoutCurves); }

// Only the bits in the mask are replaced, whether set or clear in the source: 1100 with source
// 0010 and mask 0110 becomes 1010.
void copyKindPresetsFlagBits(uint32_t* to, uint32_t from, uint32_t bits) { *to = (*to & ~bits) | (from & bits); }

// The chart was computed before, and flat.
bool enteredDepth(const Chart* chart) {
    // A chart not computed before has none of the mask's bits and so does not count as flat;
    // callers test for that case separately.
    const uint32_t pk = chart->previousKindFlags;
    return (pk & kComputedKindMask) && !(pk & 0x1);
}

// The gaps in depth between the curves (none where the chart is flat).
void setCurveGapsInDepth(Chart* chart) {
    ChartCurve& tpl = chart->templateCurve;
    if (is3d(chart)) {
        // Stacked curves, and bars without option 0x40, share one depth and get no gap; other
        // curves in depth stand 0.5 apart.
        const bool flatBars = (chart->layoutFlags & layoutflag::bars) && !(tpl.options & 0x40);
        tpl.depthOffset = ((chart->layoutFlags & layoutflag::stacked) || flatBars) ? 0 : 0.5;
        axisOf(chart, axisBottomX).flags |= 0x10;
    } else {
        tpl.depthOffset = 0;
    }
    for (ChartCurve& slot : chart->slots) slot.depthOffset = tpl.depthOffset;
}

void setMajorTicks(ChartAxis& axis, unsigned lineType) {
    axis.tickSets[0].flags |= 0x01;
    axis.tickSets[0].line.packed = linebits::withLineType(axis.tickSets[0].line.packed, lineType);
}

} // namespace

// Box and dot plots mark values with a curve's marker.
void giveVisibleMarker(ChartCurve* curve, int32_t number) {
    // The template comes in as number 0 and, like a number above 32, uses the first entry of the
    // style sets.
    const int i = number >= 1 && number <= 32 ? number - 1 : 0;
    const MarkerEntry& entry = curveStyleSets.curveMarkerSet[i];
    if (curve->styleWord < kFirstMarkerSymbol || curve->styleWord > kLastMarkerSymbol) curve->styleWord = entry.symbol;
    if (curve->styleValue <= 0) curve->styleValue = entry.size;
    // Line and fill are replaced together, and only when both are missing. A marker with just one
    // of them keeps it, and the other stays empty.
    if (linebits::lineMode(curve->line1.packed) == 0 && curve->fill1.kind == 0) {
        curve->line1 = curveStyleSets.markerLineSet[i];
        curve->fill1 = curveStyleSets.markerFillSet[i];
        curve->fill1.background = kWhiteColour;
        curve->fill1.style |= kKeptFillStyle;
    }
}

bool isStackedOption(uint32_t optionByte) { return optionByte & (0x80 | 0x10); }

void setCurveTextAngles(Chart* chart) {
    const int16_t angle = (chart->stateFlags & chartstate::turned) ? 0 : 900;
    chart->templateCurve.valueLabels.style.angle =
        chart->templateCurve.labelAngle == 3 ? angle : chart->templateCurve.valueLabels.style.angle;
    for (ChartCurve& slot : chart->slots)
        if (slot.labelAngle == 3) slot.valueLabels.style.angle = angle;
    chart->titles[1].style.angle = angle;
    chart->titles[2].style.angle = angle;
}

void applyBarPresets(Chart* chart, int16_t rescaleY) {
    ChartCurve& tpl = chart->templateCurve;
    ChartAxis& x = axisOf(chart, axisBottomX);
    const bool boxType = chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2);
    chart->layoutFlags |= layoutflag::noZColumns; // 1
    if (is3d(chart)) chart->zInUse = 1;

    const double width = std::clamp(tpl.shapeValues[kBarWidth], kSmallestBarPercent, kLargestBarPercent); // 2
    const double gap = std::clamp(tpl.shapeValues[kBarGap], kSmallestBarPercent, kLargestBarPercent);
    // The slots are overwritten only when the template was out of range, so widths set on single
    // curves otherwise survive. Both values are then copied, even if one was fine: a width of 0
    // and a gap of 50 give every slot 0.3 and 50.
    if (width != tpl.shapeValues[kBarWidth] || gap != tpl.shapeValues[kBarGap]) {
        tpl.shapeValues[kBarWidth] = width;
        tpl.shapeValues[kBarGap] = gap;
        for (ChartCurve& slot : chart->slots) {
            slot.shapeValues[kBarWidth] = width;
            slot.shapeValues[kBarGap] = gap;
        }
    }
    const int32_t rows = chart->dataStore.rows;
    // Narrow bars of a chart that has just become a bar chart go without
    // outlines; later computations leave the curves' outlines as the user
    // set them (a frame fitting that shortens the axes for a while, a turn
    // undone, must not take them away).
    const bool becomesBars = chart->kindFlags != chart->previousKindFlags;
    // The test on rows also guards the division. An axis of length 12 with 50 rows leaves 0.24 per
    // row, so the outline bit goes; with 30 rows it is 0.4 and the bit stays.
    if (becomesBars && (chart->layoutFlags & layoutflag::rowNumbers) && !boxType && rows > 0 &&
        x.length / rows < 0.3) { // 3
        tpl.options5 &= ~0x200000u;
        for (ChartCurve& slot : chart->slots) slot.options5 &= ~0x200000u;
    }
    // Everything below for box types happens once, while the X axis is new; otherwise each
    // computation would shorten the axis again.
    if (!isNew(x) && boxType) return; // 4
    if (boxType) {
        int32_t n = curveCountOf(chart);
        if (tpl.options & 0x01000000) n -= 2;
        // Four columns on an axis of 12 give 9. With option 0x01000000 two curves are not counted,
        // so five give n = 3 and a length of 8. A count of 1 is kept out because it would make the
        // length 0.
        if (n >= 2) x.length = x.length * (n - 1) / n;
    } else if (isNew(x) && rows >= 2 && rows <= 4) {
        // Only the axis of a new chart: a placed axis keeps the length it
        // has, or each computation would shorten it again.
        x.length = x.length * (rows - 1) / rows;
    } else if (isNew(x) && rows == 1) {
        // The formula for two to four rows would give a length of 0 for a single row, so the axis
        // takes a third of the left Y axis instead.
        x.length = axisOf(chart, axisLeftY).length / 3;
    }
    const bool bothSides = chart->leftYInUse && chart->rightYInUse;
    if (!is3d(chart) && !(tpl.options & (0x3c00000 | 0x08 | 0x40 | 0x10 | 0x20)) && rescaleY && !bothSides) {
        ChartAxis& y = axisOf(chart, chart->leftYInUse ? axisLeftY : axisRightY);
        AxisMark& mark = y.marks[0];
        mark.kind = 1;
        mark.position = 0;
        mark.size2 = 0;
        mark.line.width = 300;
        mark.line.packed = linebits::withLineType(mark.line.packed, 1);
    }
    // 5
    if ((tpl.options2 & 0x04) && isStackedOption(tpl.options & 0xff) == isStackedOption(tpl.options2 & 0xff)) return;
    // A single curve with this bit keeps the gap and section presets below from being set for the
    // whole chart.
    for (int32_t n = 1; n <= curveCountOf(chart); ++n)
        if (chart->slots[n].options2 & 0x04) return;
    // The second layout flag is tested first and wins if both are set. Only the template's gap
    // changes here; slots not yet marked copy it later in applyCurveKindPresets.
    if (chart->layoutFlags & layoutflag::columnsAsValues2) {
        tpl.shapeValues[kBarGap] = 60;
    } else if (chart->layoutFlags & layoutflag::columnsAsValues) {
        tpl.shapeValues[kBarGap] = 30;
    } else {
        tpl.shapeValues[kBarSection] = 20;
        // The section value is written to the slots directly because applyCurveKindPresets does
        // not copy it from the template.
        for (ChartCurve& slot : chart->slots) slot.shapeValues[kBarSection] = 20;
    }
}

void applyCurveKindPresets(Chart* chart, ChartCurve* curve, int32_t number) {
    const ChartCurve& tpl = chart->templateCurve;
    const uint32_t k = chart->kindFlags;
    const uint32_t o = curve->options;
    // Clears bits 8 to 17 and 0x08000000, so that the steps below start from nothing and bits of
    // an earlier kind do not linger. The outline bit 0x200000 lies outside the mask and keeps its
    // value unless a step copies or clears it.
    curve->options5 &= ~(0x3ff00u | 0x08000000u); // 1
    if (curve != &tpl) curve->valueLabels.style = tpl.valueLabels.style;
    // This kind stops here: none of the template's shape values, inset or marker settings below
    // reach the curve.
    if (k & 0x10) { // 2
        curve->options5 |= 0x8000;
        return;
    }
    // A new chart in depth, or one that was flat until now, has its curves
    // stand apart in depth as a new one's do (a flat kind's curves have no
    // depth: given a kind in depth they were drawn in one).
    if (is3d(chart) && (!(chart->previousKindFlags & kComputedKindMask) || enteredDepth(chart))) { // 3
        // These kinds also leave early, with a fixed gap of 0.5 and without the template values
        // copied in step 4.
        if (k & 0x6000) {
            curve->depthOffset = 0.5;
            return;
        }
        // This runs after setCurveGapsInDepth, so 1.0 replaces the gap given there; curves with
        // option 0x1000 keep it.
        if (!(o & 0x1000)) curve->depthOffset = 1.0;
    }
    curve->shapeValues[0] = tpl.shapeValues[0]; // 4
    curve->curveValue = tpl.curveValue;
    curve->inset = tpl.inset;
    copyKindPresetsFlagBits(&curve->options5, tpl.options5, 0x100000);
    curve->labelValue = 0;
    // Either 0x400 or 0x200 is set here, never both, but step 6 can still add 0x200 to a curve
    // that got 0x400.
    if ((o & 0x01) && !(o & 0x04)) { // 5
        if (o & (0x200 | 0x10 | 0x20)) copyKindPresetsFlagBits(&curve->options5, tpl.options5, 0x200000);
        if (o & 0x1000) {
            curve->options5 |= 0x400;
            curve->shapeValues[1] = tpl.shapeValues[1];
            curve->shapeValues[2] = tpl.shapeValues[2];
        } else {
            curve->options5 |= 0x200;
        }
    }
    if (o & 0x200000) { // 6
        curve->options5 |= 0x200;
        if (o & 0x200) copyKindPresetsFlagBits(&curve->options5, tpl.options5, 0x200000);
    }
    if (o & 0x04) { // 7
        copyKindPresetsFlagBits(&curve->options5, tpl.options5, 0x200000);
        // A curve with option 0x40 keeps its own width and gap. The others take the template's,
        // which applyBarPresets has already brought into 0.3 to 100.
        if (!(o & 0x40)) {
            curve->shapeValues[kBarWidth] = tpl.shapeValues[kBarWidth];
            curve->shapeValues[kBarGap] = tpl.shapeValues[kBarGap];
        }
        curve->options5 |= 0x100;
        bool blackBands = o & (0x400000 | 0x1000000);
        // The outline bit copied above is dropped again here, so the black line below is not
        // applied to this case. Option 0x02000000 is tested first and wins over 0x800000. The
        // symbols 1 and 12 both lie in the range that giveVisibleMarker accepts, so the call below
        // does not replace them.
        if (o & 0x02000000) {
            curve->options5 &= ~0x200000u;
            curve->styleWord = 1;
        } else if (o & 0x800000) {
            curve->styleWord = 12;
            blackBands = true;
        }
        if (blackBands && (curve->options5 & 0x200000)) curve->line2.colour = kBlackColour;
        if (o & kMarkingBoxKinds) giveVisibleMarker(curve, number);
        curve->sectionShape = tpl.sectionShape;
        curve->cornerCount = tpl.cornerCount;
        if (!(o & (0x3c00000 | 0x40 | 0x08 | 0x10 | 0x20))) {
            if (chart->leftYInUse)
                axisOf(chart, axisLeftY).marks[0].position = curve->shapeValues[kMeanReference];
            else if (chart->rightYInUse)
                axisOf(chart, axisRightY).marks[1].position = curve->shapeValues[kMeanReference];
        }
    }
    if ((o & 0x08) && (o & (0x200 | 0x04))) copyKindPresetsFlagBits(&curve->options5, tpl.options5, 0x200000); // 8
    // The first curve of such a pair can get a black line in step 9 and is kept out of step 10,
    // which would overwrite it.
    const bool pairedFirst = number == 1 && (o & 0x01) && (o & 0x10);
    if ((curve->options5 & 0x200000) && (curve->options5 & 0x10000000)) { // 9
        if ((o & 0x08) || ((o & 0x200) && (o & (0x01 | 0x200000))) || (o & 0x04) || pairedFirst)
            curve->line2.colour = kBlackColour;
    }
    // The whole line is replaced, colour included, so black from step 9 lasts only where this step
    // is passed over. The range test keeps out the template, whose number 0 would index before the
    // set.
    if (!(o & 0x08) && !(o & (0x200 | 0x1000)) && !(k & 0x02000000) && (o & (0x01 | 0x200000)) && !pairedFirst &&
        number >= 1 && number <= 32) // 10
        curve->line2 = curveStyleSets.curveLineSet[number - 1];
}

void applyKindPresets(Chart* chart, int16_t rescaleY) {
    ChartCurve& tpl = chart->templateCurve;
    const uint32_t k = chart->kindFlags;
    ChartAxis& x = axisOf(chart, axisBottomX);
    ChartAxis& y = axisOf(chart, axisLeftY);
    ChartAxis& y2 = axisOf(chart, axisRightY);
    ChartAxis& z = axisOf(chart, axisZ);
    if (chart->previousKindFlags == 0) { // 1
        const bool boxType = chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2);
        const bool categories = (chart->layoutFlags & layoutflag::rowNumbers) && (tpl.options & 0x200000);
        // Exactly 500 rows do not count as many; the bit is cleared from 501 on.
        const bool manyRows =
            chart->dataStore.rows > 500 && !(k & 0x200) && !boxType && (tpl.options & (0x100000 | 0x200000));
        if (categories || manyRows) {
            tpl.options &= ~0x8000u;
            for (ChartCurve& slot : chart->slots) slot.options &= ~0x8000u;
        }
        setViewAngles(chart, 0, 0, 0);
        chart->view.viewFlag = 1;
        // The length is read before applyBarPresets can shorten the axis: a turned chart with an X
        // axis of 12 gets -6 as its second extent, even if the axis ends up shorter.
        if (is3d(chart))
            setViewExtents(chart, 10, (chart->stateFlags & chartstate::turned) ? -x.length / 2 : 7, 20);
        else
            setViewExtents(chart, 0, 0, 50);
        if (k & 0x04000000) {
            tpl.defaultFeatures = (tpl.defaultFeatures & ~0x90u) | 0x121;
            for (ChartCurve& slot : chart->slots) slot.defaultFeatures = tpl.defaultFeatures;
        }
        tpl.options5 |= 0x20000000;
        for (ChartCurve& slot : chart->slots) slot.options5 |= 0x20000000;
    }
    chart->view.workWords[0] = chart->view.workWords[1] = static_cast<int16_t>(k & 0x1);                    // 2
    // This has to come before the curve loop of step 10, which hands the template's corrected
    // width and gap to the slots.
    if ((chart->layoutFlags & layoutflag::bars) && !(tpl.options & 0x40)) applyBarPresets(chart, rescaleY); // 3
    if ((k & 0x10) && isNew(z)) {                                                                           // 4
        z.length = 1.0;
        chart->slots[1].styleWord = 6;
        chart->slots[1].fill1.colour = kWhiteColour;
        z.valueMode = static_cast<int16_t>(z.valueMode & ~0x1ff);
        // Taking the larger limit also covers an axis whose limits are stored in reverse. An upper
        // limit of 6.2 selects 0x08, 350 selects 0x02 and 400 selects 0x10; the mask above has
        // removed any earlier choice.
        const double upper = std::max(z.minimum, z.maximum);
        z.valueMode |= upper <= 2 * std::numbers::pi ? 0x08 : upper <= 360 ? 0x02 : 0x10;
    }
    // Once either Y axis has been placed, the text angles are no longer reset.
    if (isNew(y) && isNew(y2)) setCurveTextAngles(chart);                                          // 5
    if (is3d(chart) && isNew(y) && chart->leftYInUse) y.flags |= chart->rightYInUse ? 0x10 : 0x14; // 6
    if (is3d(chart) && isNew(y2) && chart->rightYInUse) y2.flags |= 0x4000010;
    if (isNew(x) && chart->bottomXInUse) { // 7
        if (chart->layoutFlags & layoutflag::stacked) chart->valueBoxes[0].value1 |= 0x04;
        if (!(k & 0x400)) setCurveGapsInDepth(chart);
        const int16_t angular = chart->layoutMode & 0x1fe;
        if (angular) {
            if (tpl.options5 & 0x80000) {
                tpl.options5 &= ~0x80000u;
                for (int n = 1; n <= 32; ++n) chart->slots[n].options5 &= ~0x80000u;
            }
            x.labelDistance = 4000;
            setMajorTicks(x, 2);
            x.labels.decimals = 0;
            x.flags |= 0x80;
            x.majorStep = 45;
            x.values[5] = 0;
            // The bits are tested one after another, so a later one overrides an earlier: 0x02
            // with 0x10 leaves a minor step of 9. The decimals set to 0 above are likewise
            // replaced under 0x08.
            if (angular & 0x02) x.minorStep = 8;
            if (angular & 0x08) {
                x.minorStep = 4;
                x.labels.decimals = 2;
                x.labels.exponentForm = 1;
            }
            if (angular & 0x10) x.minorStep = 9;
        }
    }
    // A chart given a kind in depth (its X axis in use before) has its
    // curves stand apart in depth as a new chart's do: its flat kind's
    // curves had no gaps, and were drawn crowded.
    if (!isNew(x) && chart->bottomXInUse && !(k & 0x400) && is3d(chart) && enteredDepth(chart))
        setCurveGapsInDepth(chart);
    ChartAxis& z2 = axisOf(chart, axisZ2);
    if ((k & 0x20000) && isNew(z2)) { // 8
        // The length is taken after applyBarPresets, so it matches an X axis that was shortened
        // there.
        z2.length = x.length;
        z2.tickLength = 0;
        setMajorTicks(z2, 1);
        z2.tickSets[0].line.width = 300;
        z2.valueMode = static_cast<int16_t>((z2.valueMode & ~0x1fe) | 0x1);
        z2.flags = (z2.flags & ~0x10u) | 0x80;
        z2.flags2 |= 0x10;
        z2.backgroundFill.kind = 5;
        z2.backgroundFill.colour.red = 0;
        z2.backgroundFill.colour.green = 0;
        z2.backgroundFill.colour.blue = 255;
        z2.backgroundFill.background.red = 255;
        z2.backgroundFill.background.green = 0;
        z2.backgroundFill.background.blue = 0;
        z2.backgroundFrame = z2.axisLine;
    }
    const int32_t count = curveCountOf(chart);
    if (!(tpl.options5 & kKindPresetsApplied)) { // 9
        if ((k & 0x10000) && (chart->stateFlags & chartstate::barMean) && (tpl.options & 0x04) &&
            (tpl.options & 0x80)) {
            double sum = 0;
            int32_t means = 0;
            for (int32_t n = 1; n <= count; ++n) {
                const int32_t column = chart->slots[n].yColumn;
                if (!column) continue;
                double mean = 0, deviation = 0;
                int32_t values = 0;
                getColumnMeanStdDev(&mean, &deviation, &values, chart->dataStore.rows, column, chart);
                // Columns without values do not pull the result down: means of 4 and 8 beside an
                // empty column give 6. If no column has values, the reference is 0.
                if (values == 0) continue;
                sum += mean;
                ++means;
            }
            tpl.shapeValues[kMeanReference] = means ? sum / means : 0;
            // With the flag cleared, a later computation does not work out the mean again and the
            // reference stays as it is.
            chart->stateFlags &= ~chartstate::barMean;
        }
        // Slots already marked keep their own reference; the test has to run before the loop below
        // marks the rest.
        for (int32_t n = 0; n <= count; ++n)
            if (!(chart->slots[n].options5 & kKindPresetsApplied))
                chart->slots[n].shapeValues[kMeanReference] = tpl.shapeValues[kMeanReference];
    }
    for (int32_t n = 1; n <= count; ++n) { // 10
        ChartCurve& slot = chart->slots[n];
        if (slot.options5 & kKindPresetsApplied) continue;
        applyCurveKindPresets(chart, &slot, n);
        slot.options5 |= kKindPresetsApplied;
    }
    // The template goes last because its own pass may clear its outline bit 0x200000, which the
    // slots copy from it. Its mark also closes step 9 for later computations.
    if (!(tpl.options5 & kKindPresetsApplied)) {
        applyCurveKindPresets(chart, &tpl, 0);
        tpl.options5 |= kKindPresetsApplied;
    }
}
