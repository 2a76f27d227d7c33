// The curve passes of a chart computation: their order, the walks along the
// axis chains, and the marks the drawing leaves on the curves.
#include "chart/layout/curvepasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/layout/areaorder.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curveoptions.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"

namespace {

namespace co = curveoption;

// Chart::layoutFlags.
constexpr uint32_t kStackedCurves = 0x01;
constexpr uint32_t kColumnsAsValues = 0x30; // 0x10 or 0x20: every column is a value
// Chart::kindFlags.
constexpr uint32_t kKind3D = 0x1;
constexpr uint32_t kKindDrawsLines = 0x10;
constexpr uint32_t kKindAxisPerCurve = 0x400;
constexpr uint32_t kKindPolar = 0x800;
constexpr uint32_t kKindStock = 0x2000 | 0x4000;
constexpr uint32_t kKindSpectrum = 0x40000 | 0x80000;
constexpr uint32_t kKindPeriodogram = 0x02000000;
// ChartCurve::options.
constexpr uint32_t kBarKinds = curveoption::barCurve | curveoption::boxKinds;
constexpr uint32_t kLeftOut = 0x10000000; // a column of the curve is switched off
constexpr uint32_t kLineOrMarkers =
    curveoption::line | curveoption::staircase | curveoption::interpolation | curveoption::fits;
// ChartCurve::options5.
constexpr uint32_t kCurvePassMark = 0x08;
constexpr uint32_t kSymbolPartA = 0x200;
constexpr uint32_t kSymbolPartB = 0x400;
constexpr uint32_t kTwoColumnMark = 0x80000;
constexpr uint32_t kDrawnOnPair = 0x40000000;
// ChartCurve::defaultFeatures: value labels.
constexpr uint32_t kValueLabels = 0x01;
// Draw-flag commands.
constexpr uint16_t kCurveDrawFlags = 0x400;

// An axis chain is followed through at most every axis once.
constexpr int kMaxChainSteps = kChartAxisCount;
constexpr int kEndWords = 6;

// Counts box curves as bars too, since kBarKinds joins the bar bit with the box kinds. A range bar
// can also be a bar, so callers that want plain bars test isRangeBar as well.
bool isBar(const ChartCurve& c) { return (c.options & kBarKinds) != 0; }
bool isRangeBar(const ChartCurve& c) { return (c.options & (co::rangeBarsSideBySide | co::rangeBars)) != 0; }
bool anyCurve(const Chart* chart, uint32_t mask) { return countCurvesWithOptions(chart, mask) > 0; }

// Slots are numbered from 1 here and slot 0 is never walked. A count of 0 gives 0, so loops from 1
// do not run, and a count beyond the table stops at its last slot.
int32_t lastCurve(const Chart* chart) { return std::clamp<int32_t>(chart->curveCount, 0, kChartSlotCount - 1); }

// No range check: n must be a valid slot index. drawCurve checks n before it comes here, and the
// loops stay within lastCurve.
ChartCurve& passCurveSlot(Chart* chart, int32_t n) { return chart->slots[n]; }

// The records in the chart's output list so far.
int32_t outputCount(Chart* chart) { return chart->primitives ? countRecords(chart->primitives, 0) : 0; }

// The axis of a chain link; null at the end of the chain or for a link that
// names no axis.
ChartAxis* linkedAxis(Chart* chart, int16_t link) {
    // Links are 1-based, so link 1 is axes[0], and 0 or a negative link ends the chain.
    return link >= 1 && link <= kChartAxisCount ? &chart->axes[link - 1] : nullptr;
}

ChartAxis* axisNumbered(Chart* chart, int16_t n) { return linkedAxis(chart, n); }

// A copy of an axis's six end words, taken before a drawing step that may overwrite them and put
// back afterwards.
struct EndWords {
    int32_t words[kEndWords];
};
EndWords keepEndWords(const ChartAxis* axis) {
    EndWords w{};
    std::memcpy(w.words, axis->endPoints, sizeof w.words);
    return w;
}
void putEndWords(ChartAxis* axis, const EndWords& w) { std::memcpy(axis->endPoints, w.words, sizeof w.words); }

// The largest non-negative value of a column over the rows where the
// curve has a Y value; -1 when there is none.
double columnMaximum(const Chart* chart, const ChartCurve& c, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    // Rows and columns of the store count from 1. A column of 0 or one past the store gives -1,
    // the same answer as a column without usable values.
    if (!s.cells || column < 1 || column > s.columns || c.yColumn < 1 || c.yColumn > s.columns) return -1;
    double best = -1;
    for (int32_t r = 1; r <= s.rows; ++r) {
        if (isMissingValue(s.cells[r][c.yColumn])) continue;
        const double v = s.cells[r][column];
        // Starting from -1 keeps "only zeros" apart from "nothing usable": the values -2, 0 and a
        // gap give 0, while -2 and a gap give -1.
        if (!isMissingValue(v) && v >= 0 && v > best) best = v;
    }
    return best;
}

// The stacked curves: collected, drawn as areas and outlines, released.
int16_t drawStackedPass(Chart* chart, ChartAxis* bottomX, int32_t* depthShift) {
    StackedCurveData data{};
    if (!collectStackedCurves(chart, bottomX, &data)) {
        // A failed collection may have filled part of data, so it is released on this path as well
        // as at the end.
        releaseStackedCurves(&data);
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int16_t ok = writeResultXColumn(chart);
    // With no collected curve the pass still succeeds and draws nothing. One curve gives areas
    // only; the outlines need at least two.
    if (ok && data.count >= 1) ok = renderStackedAreas(chart, bottomX, &data, depthShift);
    if (ok && data.count >= 2) ok = renderStackedOutlines(chart, bottomX, &data, depthShift);
    releaseStackedCurves(&data);
    return ok ? 1 : 0;
}

// The leading curve of two Y columns; the first curve left for the loop.
int32_t drawTwoColumnPass(Chart* chart, int32_t* depthShift, bool* failed) {
    if (!writeResultXColumn(chart)) {
        *failed = true;
        return 1;
    }
    // Curve 1 is handled here as a whole, so the result is 2 whether or not the renderer returns
    // non-zero, and the curve loop leaves slot 1 alone. Only a failed X column sets failed.
    ChartCurve& first = passCurveSlot(chart, 1);
    first.options5 &= ~kTwoColumnMark;
    if (renderTwoColumnCurve(chart, 1, depthShift))
        registerCurveElement(chart, 1,
                             static_cast<int32_t>(convertCurveFlags(first.legendSymbolWord, getMarkerBars(&first))));
    return 2;
}

// The legend symbol word of a drawn curve completed by the chart's kind.
uint32_t completeSymbolWord(const Chart* chart, const ChartCurve& c, uint32_t word) {
    // The order matters: bits are added first and then taken away by chart kind, so a later
    // removal wins over an earlier addition. For a plain 2D chart with an empty word, 0x2000000
    // and 0x4600000 give 0x6600000; without bit 0x01 of layoutMode this drops to 0x4600000.
    const uint32_t kind = chart->kindFlags;
    if (kind & kKindDrawsLines) {
        word |= 0x4600000;
    } else {
        if (!(kind & kKind3D)) word |= 0x2000000;
        word |= 0x4600000;
    }
    if ((c.options5 & kSymbolPartA) && !(c.options & (co::stackedBars | co::staircase)) &&
        !(kind & (kKindSpectrum | kKindPeriodogram))) {
        word |= 0x20000000;
        if (!(c.options & co::areaFill)) word |= 0x19000000;
    }
    if ((c.options5 & kSymbolPartB) && !(c.options & co::stackedBars)) word |= 0x20000000;
    if (kind & kKindSpectrum) word &= ~(0x2000000u | 0x800000u);
    if (!(chart->layoutMode & 0x01)) word &= ~0x2000000u;
    // Also removes the 0x800000 that drawOnePair set for a line and the 0x200000 added above:
    // 0x6600000 becomes 0x4400000.
    if (kind & kKindPeriodogram) word &= ~0x2a00000u;
    if ((kind & kKindPolar) && (word & 0x10)) word &= ~0x800000u;
    return word;
}

// Restores the chart's draw flags when the drawing of a curve ends.
class DrawFlagsKept {
public:
    // The flags are saved on construction and written back by the destructor, so every return of
    // drawCurveOnAxes restores them. Copying is disabled because a second copy would write them
    // back again.
    explicit DrawFlagsKept(Chart* chart) : chart_(chart), flags_(chart->drawFlags) {}
    DrawFlagsKept(const DrawFlagsKept&) = delete;
    DrawFlagsKept& operator=(const DrawFlagsKept&) = delete;
    ~DrawFlagsKept() { chart_->drawFlags = flags_; }

private:
    Chart* chart_;
    uint16_t flags_;
};

// The drawing of a curve on its current axis pair; legend and element
// wanted come back.
int16_t drawOnePair(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t n,
                    int16_t* legend, int16_t* element) {
    // Returns 0 on failure, 1 when the curve is finished without the legend and element step (a
    // successful stock curve), and 2 when the caller should go on to that step.
    ChartCurve& c = passCurveSlot(chart, n);
    if (!writeResultXColumn(chart)) return 0;
    if (chart->kindFlags & kKindStock) return renderStockCurve(chart, depthShift, n) ? 1 : 0;
    // A curve may carry both bar and line bits. The bars are drawn first and the line part follows
    // below, so one call can produce both.
    if (isBar(c) && !isRangeBar(c) &&
        !renderBarCurve(chart, depthShift, n, widthMaximum, depthMaximum, legend, element))
        return 0;
    if ((c.options & kLineOrMarkers) || (chart->kindFlags & kKindDrawsLines)) {
        if ((chart->kindFlags & kKind3D) && !*element) {
            *depthShift += toDrawingCoord(chart, c.depthOffset);
        }
        // Separate flags for the line part, because the bar renderer may already have asked for a
        // legend or an element. They are OR-ed in below, so neither part cancels the other's
        // request.
        int16_t lineLegend = 0, lineElement = 0;
        // A line with block bars in depth is a ribbon, not a line.
        const bool ribbon = (chart->kindFlags & kKind3D) && (c.options & co::line) && (c.options & co::blockBars);
        if (ribbon ? !renderRibbonCurve(chart, depthShift, n, &lineLegend, &lineElement)
                   : !renderAnalysedCurve(chart, depthShift, n, &lineLegend, &lineElement))
            return 0;
        *legend = static_cast<int16_t>(*legend | lineLegend);
        *element = static_cast<int16_t>(*element | lineElement);
        if (!(chart->kindFlags & kKindDrawsLines)) c.legendSymbolWord |= 0x800000;
    }
    return 2;
}

} // namespace

// Several passes call this before they draw, and only the first successful call writes: once
// resultColumn has moved from 0, later calls return 1 at once. It also returns 1 when no results
// are wanted, so 0 always means a failed write.
int16_t writeResultXColumn(Chart* chart) {
    if (!(chart->stateFlags & chartstate::resultsToTable) || !chart->resultTable || chart->resultColumn != 0) return 1;
    if (!writeColumnCells(chart, 0, 0, chart->resultColumn, nullptr, nullptr, 0, 0)) return 0;
    ++chart->resultColumn;
    return 1;
}

void barSizeMaxima(Chart* chart, double* widthMaximum, double* depthMaximum) {
    *widthMaximum = 0;
    *depthMaximum = 0;
    // Only bars with the blockBars option count, and the maxima run over all such curves: width
    // maxima of 4 and 7 give 7. Without any positive value the result stays 0, because the -1 of
    // an empty column never exceeds the starting value.
    for (int32_t n = 1; n <= lastCurve(chart); ++n) {
        ChartCurve& c = passCurveSlot(chart, n);
        if (!isBar(c) || !(c.options & co::blockBars)) continue;
        const double width = c.zColumn ? columnMaximum(chart, c, c.zColumn) : -1;
        const double depth = c.devXColumn ? columnMaximum(chart, c, c.devXColumn) : -1;
        // This changes the curve: a width or depth column without a positive value is detached, so
        // the drawing that follows sees 0, the same as no column.
        if (width <= 0) c.zColumn = 0;
        if (depth <= 0) c.devXColumn = 0;
        *widthMaximum = std::max(*widthMaximum, width);
        *depthMaximum = std::max(*depthMaximum, depth);
    }
}

// The first two cases replace all other passes and return. Otherwise stacked curves, combined bars
// and the two-column curve come first, and the loop draws the remaining curves one by one. The
// passes before the loop return 0 on failure, while a failure inside the loop still gives 1.
int16_t drawChartCurves(Chart* chart, ChartAxis* bottomX, int32_t* depthShift) {
    if (chart->layoutFlags & kColumnsAsValues) {
        renderColumnBoxes(chart, depthShift);
        return 1;
    }
    if (anyCurve(chart, co::line) && anyCurve(chart, co::rangeBars))
        return writeResultXColumn(chart) && renderXYPairCurves(chart, depthShift) ? 1 : 0;
    if ((chart->layoutFlags & kStackedCurves) && !drawStackedPass(chart, bottomX, depthShift)) return 0;
    if (((anyCurve(chart, co::barCurve) && anyCurve(chart, co::rangeBarsSideBySide | co::rangeBars)) ||
         (anyCurve(chart, co::blockBars) && anyCurve(chart, co::sideBySideBars))) &&
        !renderStackedBars(chart, depthShift))
        return 0;
    int32_t first = 1;
    if (anyCurve(chart, co::line) && anyCurve(chart, co::rangeBarsSideBySide)) {
        bool failed = false;
        first = drawTwoColumnPass(chart, depthShift, &failed);
        if (failed) return 0;
    }
    double widthMaximum = 0, depthMaximum = 0;
    // Must run before the loop, since the loop hands both maxima to each curve and sees the
    // columns this call may have detached.
    barSizeMaxima(chart, &widthMaximum, &depthMaximum);
    // A failing curve ends the loop but not the chart. What each curve
    // put into the output is noted for the order of the filled areas.
    const int32_t loopStart = outputCount(chart) + 1;
    std::vector<CurveOutputRun> runs;
    // Curves are drawn from the highest number down, so lower-numbered curves come later in the
    // output.
    for (int32_t n = lastCurve(chart); n >= first; --n) {
        const int32_t before = outputCount(chart);
        const int16_t drawn = drawCurve(chart, depthShift, widthMaximum, depthMaximum, n);
        // The run is noted even for a failed curve. With 10 records before and 14 after, it is 11
        // to 14; a curve that put out nothing gets 11 to 10, an empty run.
        runs.push_back({n, before + 1, outputCount(chart)});
        if (chart->kindFlags & kKindAxisPerCurve) --chart->leftYInUse;
        if (!drawn) break;
    }
    paintAreasLargestFirst(chart, loopStart, runs);
    return 1;
}

// Draws the curve on every pair of its X and Y axis chains. The curve's xAxis and yAxis are moved
// along while drawing, because the inner functions read the current pair from them, and both are
// back at their first values on return.
int16_t drawCurve(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t n) {
    if (n < 1 || n >= kChartSlotCount) return 0;
    ChartCurve& c = passCurveSlot(chart, n);
    beginCurvePointLabels(chart, n);
    const int16_t firstX = c.xAxis, firstY = c.yAxis;
    int16_t result = 0;
    ChartAxis* xAxis = axisNumbered(chart, firstX);
    for (int step = 0; xAxis && step < kMaxChainSteps; ++step) {
        // drawCurveOverYChain writes the Y axis's words 4 and 5 into this X axis, so its own words
        // are kept here and restored after the Y chain.
        const EndWords kept = keepEndWords(xAxis);
        const int16_t drawn = drawCurveOverYChain(chart, depthShift, widthMaximum, depthMaximum, n, xAxis);
        putEndWords(xAxis, kept);
        // The Y walk leaves yAxis at the last axis it reached, so each X axis must start again
        // from the first one.
        c.yAxis = firstY;
        // A failure on the first X axis makes the whole curve fail, which ends the caller's loop.
        // A failure on a later one leaves the earlier success standing.
        if (step == 0 && !drawn) break;
        result = static_cast<int16_t>(result | drawn);
        ChartAxis* next = linkedAxis(chart, xAxis->chainPrevious);
        if (!next) break;
        xAxis = next;
        // Turns the pointer back into a 1-based number: axes[2] becomes 3.
        c.xAxis = static_cast<int16_t>(next - chart->axes + 1);
        c.options5 &= ~kCurvePassMark;
    }
    c.xAxis = firstX;
    const bool labelBars = isBar(c) && !isRangeBar(c) && (c.defaultFeatures & kValueLabels) &&
                           (chart->stateFlags & chartstate::barValueLabels);
    // Closes what beginCurvePointLabels opened, so it runs after a failed drawing too.
    endCurvePointLabels(chart, n, labelBars ? 1 : 0);
    return result;
}

int16_t drawCurveOverYChain(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t n,
                            ChartAxis* xAxis) {
    ChartCurve& c = passCurveSlot(chart, n);
    ChartAxis* yAxis = axisNumbered(chart, c.yAxis);
    for (int step = 0; yAxis && step < kMaxChainSteps; ++step) {
        // The pair exchanges end words: Y takes words 0 and 1 from X, and X takes words 4 and 5
        // from Y, so both axes agree before the curve is drawn on them.
        yAxis->endPoints[0] = xAxis->endPoints[0];
        yAxis->endPoints[1] = xAxis->endPoints[1];
        xAxis->endPoints[4] = yAxis->endPoints[4];
        xAxis->endPoints[5] = yAxis->endPoints[5];
        // Taken after the exchange, so the restore undoes only what the drawing changed and the Y
        // axis keeps the words it got from X.
        const EndWords kept = keepEndWords(yAxis);
        const int16_t drawn = drawCurveOnAxes(chart, depthShift, widthMaximum, depthMaximum, n);
        c.options5 |= kDrawnOnPair;
        putEndWords(yAxis, kept);
        if (!drawn) return 0;
        ChartAxis* next = linkedAxis(chart, yAxis->chainPrevious);
        if (!next) break;
        yAxis = next;
        c.yAxis = static_cast<int16_t>(next - chart->axes + 1);
        c.options5 &= ~kCurvePassMark;
    }
    return 1;
}

int16_t drawCurveOnAxes(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t n) {
    ChartCurve& c = passCurveSlot(chart, n);
    // Cleared for each axis pair, so after a chain walk the word describes the last pair only.
    c.legendSymbolWord = 0;
    // Curves skipped here count as drawn; a 0 would stop the loop and with it all remaining
    // curves.
    if (c.options & (co::stackedBars | kLeftOut)) return 1;
    DrawFlagsKept keptFlags(chart);
    if (!(c.options & co::blockBars)) setDrawFlags(chart, kCurveDrawFlags);
    int16_t legend = 0, element = 0;
    const int16_t drawn = drawOnePair(chart, depthShift, widthMaximum, depthMaximum, n, &legend, &element);
    if (drawn != 2) return drawn;
    if (!legend && !element) return 1;
    c.legendSymbolWord = completeSymbolWord(chart, c, c.legendSymbolWord);
    // Must follow completeSymbolWord, which clears this bit for the same chart kind; when curve 1
    // itself is drawn, the bit would otherwise be lost.
    if (chart->kindFlags & kKindPeriodogram) passCurveSlot(chart, 1).legendSymbolWord |= 0x200000;
    // The text is built before the entry is emitted, and a failure of either skips the element
    // registration and fails the curve.
    if (legend && !(buildCurveLegendText(chart, 1, n, c.yColumn, -1, nullptr) &&
                    emitLegendEntry(chart, n, c.legendSymbolWord, nullptr)))
        return 0;
    if (element)
        registerCurveElement(chart, n, static_cast<int32_t>(convertCurveFlags(c.legendSymbolWord, getMarkerBars(&c))));
    return 1;
}
