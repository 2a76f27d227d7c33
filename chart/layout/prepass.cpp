/*
 * Brings the axes, curves, plot area and view of a chart in line with its kind and options by
 * comparing them with those of the previous computation. prepareChart gathers the chart, both sets
 * of flags and the main axes in one PrePass record and hands it to a fixed sequence of steps,
 * which mostly act only on what changed. Steps take axes out of use, and later ones test for that,
 * so their order matters. The steps do not copy the current flags into the previous ones; until
 * that happens, another call sees the same changes again.
 */
#include "chart/layout/prepass.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "chart/layout/axischain.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/curvemarks.h"
#include "chart/model/stylesets.h"
#include "framework/base/memory.h"
#include "graph/model/element.h"

namespace {

// A finding that noteJoinedAxes writes from the marks of the further axes; followDateColumns reads
// it back from the previous computation's flags.
constexpr uint32_t kJoinedAxesInUse = 0x10000000; // stateFlags
constexpr uint32_t kChainedMainAxes = 0x20000000; // stateFlags
constexpr int32_t kDrawingUnitsPerCm = 10000;

// The traits of this and the previous computation side by side. With now = 0x3 and before = 0x1,
// on(0x2) is true and changed(0x1) false. The callers pass one bit at a time; given several, has()
// would be true for any one of them.
struct Traits {
    KindTraits now;
    KindTraits before;
    bool has(uint32_t t) const { return now & t; }
    bool on(uint32_t t) const { return (now & t) && !(before & t); }
    bool off(uint32_t t) const { return !(now & t) && (before & t); }
    bool changed(uint32_t t) const { return (now ^ before) & t; }
};

// Axis numbers count from 1 while the array counts from 0; n is not checked.
ChartAxis& axisOfPrePass(Chart* chart, int n) { return chart->axes[n - 1]; }
bool inUse(const ChartAxis& axis) { return axis.placement != 0; }

// The alignment of the texts of both label formats: 1 left, 2 centre, 4 right.
void setLabelAlignment(ChartAxis& axis, int16_t alignment) {
    axis.labels.style.charStyle.alignment = alignment;
    axis.labels2.style.charStyle.alignment = alignment;
}
// Clears nothing but the placement: length, marks and ticks stay in the axis, and the steps that
// test inUse treat it as absent from here on.
void takeOutOfUse(ChartAxis& axis) { axis.placement = 0; }
bool hasChainPredecessor(const Chart* chart, const ChartAxis& axis) {
    return getPreviousAxis(const_cast<ChartAxis*>(chart->axes), &axis) != nullptr;
}
// Replaces bits 1 to 8 by the plain mode bit 0 and keeps the bits from 0x200 up, so 0x204 becomes
// 0x201.
void plainValueMode(ChartAxis& axis) { axis.valueMode = static_cast<int16_t>((axis.valueMode & ~0x1fe) | 0x1); }

const CurveStyleSets& styles() { return curveStyleSets; }
// Entry of curve k (1..32) of the style sets.
int entryOf(int k) { return k - 1; }

// Curve k sits in slot k itself, unlike its style set entry k - 1. Loops from 1 to 32 therefore
// pass over slot 0, while loops over chart->slots include it.
ChartCurve& curve(Chart* chart, int k) { return chart->slots[k]; }

// Gives axis n the state of a new one. A failure shows in the chart's error bit; the callers here
// do not look at the result, so prepareChart goes on and still returns 1.
int16_t reinitAxis(Chart* chart, int n) {
    ChartAxis& axis = axisOfPrePass(chart, n);
    // The old parts go first, while the axis still points to them.
    freeAxisParts(&axis, 0);
    if (!initAxis(&axis, n - 1)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}

// A link counts only when it holds a valid axis number; 0 and the -1 that a cut link gets both
// mean none.
bool isChainMember(const ChartAxis& axis) {
    return (axis.chainPrevious >= 1 && axis.chainPrevious <= kChartAxisCount) ||
           (axis.chainNext >= 1 && axis.chainNext <= kChartAxisCount);
}

// Each axis is judged by its own links, so a member is still found after its neighbour in the
// chain has been initialised.
void reinitChainedFurtherAxes(Chart* chart) {
    for (int n = axisFirstFurtherY; n <= axisLastFurtherY; ++n)
        if (isChainMember(axisOfPrePass(chart, n))) reinitAxis(chart, n);
}

// Yields the length that both axes of a pair take over when their chains are given up. It follows
// the chain links, so callers must ask for it before cutting them.
double largerChainOffset(Chart* chart, int a, int b) {
    return std::max(getAxisChainOffset(chart->axes, &axisOfPrePass(chart, a)),
                    getAxisChainOffset(chart->axes, &axisOfPrePass(chart, b)));
}

} // namespace

// Translates kind bits k and curve options o into trait bits. Later lines test bits already set in
// t, above all 0x1 and 0x20, so the order of the lines counts. Kind 0x2 without options gives
// 0x406; kind 0x3 gives 0x417, since 0x1 and 0x2 together add 0x10.
KindTraits deriveKindTraits(uint32_t k, uint32_t o) {
    // A kind of 0, as before the first computation, has no traits whatever the options say; every
    // trait the chart has then counts as gained.
    if (k == 0) return 0;
    KindTraits t = 0;
    const bool columnsAsValues = o & 0x3C00000;
    if (k & 0x1) t |= 0x1;
    if ((k & (0x2000 | 0x4000 | 0x80 | 0x2 | 0x80000 | 0x40000)) || columnsAsValues) t |= 0x2;
    if (o & 0x8) t |= 0x20;
    if ((k & (0x2 | 0x20)) || ((t & 0x20) && (t & 0x1) && (o & 0x1000) && (o & 0x100000) && (o & 0x200))) t |= 0x4;
    if ((o & (0x1 | 0x200000 | 0x40)) || ((k & 0x2) && (t & 0x1))) t |= 0x10;
    if ((k & (0x80 | 0x80000 | 0x40000 | 0x200000 | 0x1000000)) || columnsAsValues) t |= 0x40;
    // Needs the final state of 0x1 and 0x20: the trait belongs to flat charts without option 0x8.
    if (!(t & 0x1) && !(t & 0x20) && (o & (0x1 | 0x200000)) && !(o & 0x200)) t |= 0x80;
    if (k & 0x80) t |= 0x100;
    if (k & (0x40 | 0x800)) t |= 0x200;
    if ((k & (0x200 | 0x2 | 0x100 | 0x4)) || ((k & 0x8) && (o & 0x200)) || (o & (0x1000 | 0x200 | 0x4 | 0x3C00000)) ||
        ((o & 0x1) && (o & 0x30)))
        t |= 0x400;
    if (columnsAsValues) t |= 0x800;
    if (k & 0x200) t |= 0x1000;
    if (!(o & 0x200) && (o & (0x100000 | 0x200000))) t |= 0x2000;
    // Option 0x8000000 is in the first mask but excluded by the second test, so the trait comes
    // from 0x40000 or 0x80000, and only while 0x8000000 is off.
    if ((o & 0x80C0000) && !(o & 0x8000000)) t |= 0x4000;
    if ((k & 0x100) || ((o & 0x4) && !(o & (0x3C00000 | 0x8 | 0x40)))) t |= 0x8000;
    // Options 0x800000 and 0x2000000 both lie inside 0x3C00000, so this trait and the next come
    // together with 0x2, 0x40, 0x400 and 0x800.
    if (o & 0x800000) t |= 0x10000;
    if (o & 0x2000000) t |= 0x20000;
    if ((o & 0x1) && (o & 0x20)) t |= 0x40000;
    return t;
}

// Limits of 10 and 2 become 2 and 10; equal limits stay, and so does a pair holding a NaN, for
// which the comparison is false.
void orderAxisLimits(ChartAxis* axis) {
    if (axis->minimum > axis->maximum) std::swap(axis->minimum, axis->maximum);
}

// Both label formats are cleared alike; their other flag bits stay.
void clearAxisLabelBits(ChartAxis* axis) {
    axis->labels.style.flags = static_cast<int16_t>(axis->labels.style.flags & ~0x18);
    axis->labels2.style.flags = static_cast<int16_t>(axis->labels2.style.flags & ~0x18);
}

// Takes an axis out of its chain and lets it stand alone with the given length; an axis without a
// predecessor keeps its own length. `axis` must point into chart->axes, because its number comes
// from the pointer difference.
void setChainedAxisLength(Chart* chart, ChartAxis* axis, double length) {
    if (!hasChainPredecessor(chart, *axis)) return;
    const int16_t n = static_cast<int16_t>(axis - chart->axes + 1);
    dissolveAxisChain(chart->axes, n, 0);
    // Marks the link as cut after dissolveAxisChain had its use of it; the length follows last, so
    // that it is the one that remains.
    axis->chainPrevious = -1;
    axis->length = length;
}

// Takes degrees and stores radians: 90 becomes about 1.5708.
void setViewAngles(Chart* chart, double a, double b, double c) {
    const double toRadians = std::numbers::pi / 180.0;
    chart->view.angles[0] = a * toRadians;
    chart->view.angles[1] = b * toRadians;
    chart->view.angles[2] = c * toRadians;
}

// Takes centimetres and stores drawing units, so the call with 10, 7, 20 stores 100000, 70000 and
// 200000.
void setViewExtents(Chart* chart, double a, double b, double c) {
    chart->view.extents[0] = a * kDrawingUnitsPerCm;
    chart->view.extents[1] = b * kDrawingUnitsPerCm;
    chart->view.extents[2] = c * kDrawingUnitsPerCm;
}

namespace {

// What the steps of prepareChart share: the chart, the kind and state
// flags of this and the previous computation, the main axes and the traits
// they derive, and the caller's rescale answers. Lives on prepareChart's
// stack.
struct PrePass {
    // The state flags of this computation have no copy here: steps change them, and each step
    // reads them from the chart to see what earlier ones did.
    Chart* chart;
    // A copy taken once after markCurves, so the whole sequence works with the same kind.
    uint32_t k;  // kindFlags
    uint32_t pk; // the previous computation's kindFlags
    uint32_t ps; // the previous computation's stateFlags
    ChartAxis& x;
    ChartAxis& x2;
    ChartAxis& y;
    ChartAxis& y2;
    ChartAxis& z;
    bool a; // a vector chart
    bool aBefore;
    bool b; // a polar or one-axis-per-curve layout
    bool bBefore;
    // The caller's variables, written without a null test; both must be given.
    int16_t* rescaleX;
    int16_t* rescaleY;
    // Still all zero in takeRescaleRequests, which therefore decides by the raw kind bits.
    Traits t; // set once the state steps are done
};

// Copies the whole default line and fill of curve c, then forces a white background, so changes
// made to either by hand are lost. `cv` must be the slot of curve c.
void setDefaultMarkerStyle(ChartCurve& cv, int c) {
    cv.line1 = styles().markerLineSet[entryOf(c)];
    cv.fill1 = styles().markerFillSet[entryOf(c)];
    cv.fill1.background = kWhiteColour;
    cv.fill1.style |= 0x10;
}

// 4 to 7: the rescaling the state asks for; the value matrix and the axes that a change of layout mode makes stale.
void takeRescaleRequests(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    uint32_t& s = p.chart->stateFlags;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& y = p.y;
    ChartAxis& z = p.z;
    int16_t* rescaleX = p.rescaleX;
    int16_t* rescaleY = p.rescaleY;
    *rescaleX = (s & chartstate::rescaleX) ? 1 : 0; // 4
    *rescaleY = (s & chartstate::rescaleY) ? 1 : 0;
    // A new X scale makes the stored matrix stale. With the bit gone the next block is skipped,
    // and the matrix is not freed here.
    if (*rescaleX) s &= ~chartstate::valueMatrixValid;

    // Compares bit 0x200 alone; other changes of the layout mode do not count here.
    // resetLeftKindParts keeps this bit when it makes the mode plain.
    const bool layoutModeChanged = (chart->layoutMode ^ chart->previousLayoutMode) & 0x200;
    if ((k & (0x4 | 0x8)) && (s & chartstate::valueMatrixValid) && layoutModeChanged) { // 5
        freeValueMatrix(&chart->valueMatrix, 0);
        // Rows and columns go to 0 along with the freed storage, so that nobody indexes it by the
        // old size.
        chart->valueMatrix.rows = 0;
        chart->valueMatrix.columns = 0;
        s &= ~chartstate::valueMatrixValid;
        *rescaleY = 1;
        tpl.options5 |= 0x20;
    }
    if ((k & 0x1000) && layoutModeChanged) { // 6
        *rescaleY = 1;
        takeOutOfUse(z);
        takeOutOfUse(y);
        // Both axes return to the preferred length, since the old ones belong to the other layout
        // mode.
        z.length = chartPreferences.otherAxisLength;
        y.length = chartPreferences.otherAxisLength;
    }
    setDrawFlags(chart, 13); // 7
}

// 9 to 13: the marks, legend texts and curve bits of traits the chart left; the layout mode and the value box bit.
void resetLeftKindParts(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t pk = p.pk;
    uint32_t& s = p.chart->stateFlags;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    const bool a = p.a;
    const bool b = p.b;
    const Traits& t = p.t;
    if (t.off(0x8000)) { // 9
        y.marks[0].kind = 0;
        y2.marks[0].kind = 0;
        // Trait 0x8000 comes from kind 0x100 or from an option; the X mark is cleared only when
        // the previous kind was the source.
        if (pk & 0x100) x.marks[0].kind = 0;
    }
    if (s & chartstate::namesFromColumns) { // 10
        for (ChartCurve& slot : chart->slots) {
            freeMem(slot.legendText);
            // Leaves no slot pointing to freed text.
            slot.legendText = nullptr;
        }
    }
    if (t.off(0x2000)) { // 11
        tpl.options5 &= ~0x80000u;
        // The template and all slots change together, slot 0 included.
        for (ChartCurve& slot : chart->slots) slot.options5 &= ~0x80000u;
    }
    // The same mask as in plainValueMode. It runs before setAxisValueModes, which copies the
    // layout mode into the axes.
    if (!a && !b) chart->layoutMode = static_cast<int16_t>((chart->layoutMode & ~0x1fe) | 0x1); // 12
    // The box bit has the opposite sense of the trait: set while the trait is absent.
    if (t.has(0x4000))                                                                          // 13
        chart->valueBoxes[0].value1 &= ~0x100000;
    else
        chart->valueBoxes[0].value1 |= 0x100000;
}

// 14, 15: the value modes of the axes and the walls.
void setAxisValueModes(PrePass& p) {
    Chart* chart = p.chart;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& z = p.z;
    const bool a = p.a;
    const bool aBefore = p.aBefore;
    const bool b = p.b;
    const Traits& t = p.t;
    // Trait 0x200 and p.b test the same kind bits. The block thus runs in each computation of such
    // a layout, handing the layout mode to the axes, and once more on leaving it, when the axes
    // return to the plain mode.
    if (t.changed(0x200) || b) { // 14
        if (t.has(0x200))
            s &= ~chartstate::wallsAsBoxes;
        else if (!t.has(0x1))
            s |= chartstate::wallsAsBoxes;
        for (ChartAxis& axis : chart->axes) {
            if (b)
                axis.valueMode = chart->layoutMode;
            else
                plainValueMode(axis);
        }
    }
    // Entering and leaving are treated alike: the Z axis fits only the kind it was set up for.
    if (a != aBefore) { // 15
        takeOutOfUse(z);
        plainValueMode(z);
    }
}

// 16 to 20: which axes are scaled again; the axes a change of traits takes out of use.
void decideRescaling(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t ps = p.ps;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& x = p.x;
    ChartAxis& x2 = p.x2;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    ChartAxis& z = p.z;
    const Traits& t = p.t;
    int16_t* rescaleX = p.rescaleX;
    int16_t* rescaleY = p.rescaleY;
    // The X answer starts afresh here as 1 or 0, and the steps after it can only raise it to 1. A
    // request in the state bit is taken up again by takeRescaleFromOptions.
    if (t.changed(0x10)) { // 16
        *rescaleX = 1;
        if (hasChainPredecessor(chart, x) || hasChainPredecessor(chart, x2)) {
            // Read before resetMarkedAxes works on the chains it is measured along.
            const double length = largerChainOffset(chart, axisBottomX, axisTopX);
            if (hasChainPredecessor(chart, x)) resetMarkedAxes(chart, &x);
            if (hasChainPredecessor(chart, x2)) resetMarkedAxes(chart, &x2);
            // Both axes get the larger length, also the one that was in no chain, so the pair
            // stays equally long.
            x.length = length;
            x2.length = length;
        }
    } else {
        *rescaleX = 0;
    }
    if ((s ^ ps) & chartstate::againstRowNumbers) *rescaleX = 1;                     // 17
    // The trait concerns the upper X axis, so without a column of that type its change needs no
    // new scale.
    if (t.changed(0x80) && countColumnsOfType(columnXTop, chart) > 0) *rescaleX = 1; // 18
    *rescaleY = t.changed(0x20) ? 1 : 0;                                             // 19
    if ((s ^ ps) & chartstate::stacksOfHundred) *rescaleY = 1;
    if (t.changed(0x40) || t.changed(0x100)) { // 20
        // The further Y axes are not among these five and keep their placement.
        for (ChartAxis* axis : {&z, &x2, &x, &y2, &y}) takeOutOfUse(*axis);
    }
    // Goes through every axis of the chart, used or not, and drops tick sizes and offsets that
    // belonged to the other kind.
    if (t.changed(0x100)) {
        for (ChartAxis& axis : chart->axes) {
            axis.tickSize = 3000;
            axis.tickLength = 3000;
            axis.offset = 0;
            for (auto& pair : axis.offsets) pair[0] = pair[1] = 0;
        }
    }
}

// 21 to 23: the limits of the axes in order; the default features; the X axis of a changed layout.
void orderAxisLimitsAndFeatures(PrePass& p) {
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    const bool b = p.b;
    const bool bBefore = p.bBefore;
    const Traits& t = p.t;
    int16_t* rescaleX = p.rescaleX;
    // Done only for traits that need rising limits; other charts keep a minimum above the maximum.
    if (t.has(0x2)) orderAxisLimits(&x); // 21
    if (t.has(0x4)) orderAxisLimits(&y);
    // options2 holds the previous options, so this fires once, when the option is switched on
    // before and off now.
    if ((tpl.options2 & 0x2000000) && !(tpl.options & 0x2000000)) tpl.defaultFeatures &= ~0x1u; // 22
    if (b != bBefore) {                                                                         // 23
        takeOutOfUse(x);
        *rescaleX = 1;
    }
}

// 24, 25: the view and frame lines of a chart that leaves or becomes a pie.
void switchPieFrames(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    // Pies have no X and Y axes. They are taken out of use so that what the pie left in them is
    // not drawn as an axis, and the view gets fixed starting values.
    if ((pk & 0x2) && !(k & 0x2)) { // 24
        takeOutOfUse(x);
        takeOutOfUse(y);
        x.offset = 0;
        y.offset = 0;
        chart->view.viewFlag = 1;
        // Not final: the steps for 3-D run later and may set other extents, as when a chart leaves
        // the pie and 3-D at once.
        setViewExtents(chart, 10, 7, 20);
        setViewAngles(chart, 0, 0, 0);
        chart->view.set1[0] = 80.0 * kDrawingUnitsPerCm;
        chart->view.set1[1] = 50.0 * kDrawingUnitsPerCm;
        chart->view.set1[2] = 10.0 * kDrawingUnitsPerCm;
        tpl.line3.width = 300;
        for (int c = 1; c <= 32; ++c) {
            // Colour and width alone return to the defaults; the rest of the line stays as it is.
            curve(chart, c).line3.colour = styles().curveLineSet[entryOf(c)].colour;
            curve(chart, c).line3.width = styles().curveLineSet[entryOf(c)].width;
        }
    }
    if ((k & 0x2) && !(pk & 0x2)) { // 25
        tpl.line3.width = 500;
        // Covers slot 0 too, unlike the loop above that goes back to the style sets.
        for (ChartCurve& slot : chart->slots) {
            slot.line3.width = 500;
            slot.line3.colour = kBlackColour;
        }
    }
}

// 26: the ticks and mark sizes of a 3-D chart.
void fitTicksToThreeDimensions(PrePass& p) {
    ChartAxis& x = p.x;
    ChartAxis& x2 = p.x2;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    ChartAxis& z = p.z;
    const Traits& t = p.t;
    if (t.has(0x1)) { // 26
        for (ChartAxis* axis : {&x, &x2, &y, &y2}) {
            // A negative length becomes half its size and positive: -3000 gives 1500. The next
            // computation finds it positive and does not halve it again.
            if (axis->tickLength < 0) axis->tickLength = std::abs(axis->tickLength) / 2;
            if (axis->minorTickLength < 0) axis->minorTickLength = std::abs(axis->minorTickLength) / 2;
        }
        // The Z axis joins in here, though its ticks are left alone above.
        for (ChartAxis* axis : {&x, &x2, &y, &y2, &z})
            if (!inUse(*axis))
                for (AxisMark& mark : axis->marks) mark.size2 = 0;
    }
}

// 27: the axes, view and plot area of a chart that becomes 3-D.
void enterThreeDimensions(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    ChartAxis& z = p.z;
    const Traits& t = p.t;
    // Applies once, in the computation where the chart becomes 3-D; fitTicksToThreeDimensions has
    // already made the tick lengths non-negative, so those copied into tickSize below are too.
    if (t.on(0x1)) { // 27
        // The scene is drawn afresh, as a new chart's is: the box a flat
        // kind's drawing left would fit the 3-D view's eye to it.
        if (SceneWork* work = findSceneWork(chart)) *work = SceneWork{};
        if (k & 0x2) {
            takeOutOfUse(x);
            takeOutOfUse(y);
        } else {
            x.flags |= 0x10;
            x.tickSize = 2000;
            x.tickLength = 2000;
            x.axisLine.width = 300;
            // Earlier steps may have taken the Y axis out of use, and then neither its ticks nor
            // the view are touched.
            if (inUse(y)) {
                y.flags |= 0x4 | 0x10;
                y.tickSize = y.tickLength;
                chart->view.viewFlag = 1;
                setViewExtents(chart, 10, 7, 20);
            }
            if (inUse(y2)) {
                y2.tickSize = 0;
                y2.flags &= ~0x10u;
            }
            // Comes after the Y block because it takes back the 0x4 set there and replaces the
            // extents. An X axis of length 12 gives a middle extent of -6, stored as -60000.
            if (s & chartstate::turned) {
                if (y.placement == axisLeftY) {
                    y.flags &= ~0x4u;
                    y.flags |= 0x10;
                }
                setViewExtents(chart, 10, -x.length / 2, 20);
            }
            if (pk & 0x8) takeOutOfUse(z);
        }
        chart->plotFill.kind = 1;
        chart->plotFill.style |= 0x10;
        chart->plotFill.colour = chartPreferences.plotAreaColour;
        chart->plotFill.background = kWhiteColour;
        setFillPreset(&chart->plotFill, 0);
        // Set after the preset, so that this angle is the one that remains.
        chart->plotFill.angle = 90;
        chart->secondFrame.width = 100;
        chart->plotFrame.width = 100;
    }
}

// 28: the axes, view and plot area of a chart that is no longer 3-D.
void leaveThreeDimensions(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    ChartAxis& z = p.z;
    const Traits& t = p.t;
    // The counterpart of enterThreeDimensions, run once when the chart turns flat.
    if (t.off(0x1)) { // 28
        if (k & 0x2) {
            takeOutOfUse(x);
            takeOutOfUse(y);
        } else {
            x.tickSize = 2000;
            x.tickLength = 2000;
            x.axisLine.width = 300;
            if (inUse(y)) {
                y.flags &= ~0x4u;
                // Has to precede the lines that may take the Y axis out of use further down.
                y.tickSize = y.tickLength;
            }
            takeOutOfUse(y2);
            // Kind 0x8 keeps its view if it also has 0x4 or was already of kind 0x8; all others go
            // back to the flat view.
            if (!((k & 0x8) && ((k & 0x4) || (pk & 0x8)))) {
                chart->view.viewFlag = 0;
                setViewExtents(chart, 0, 0, 50);
                setViewAngles(chart, 0, 0, 0);
            }
            if (k & 0x8) {
                takeOutOfUse(z);
                takeOutOfUse(y);
                takeOutOfUse(x);
            }
        }
        // Runs for pies as well, because it stands outside the branches; the second X and Y axes
        // are not included.
        clearAxisLabelBits(&x);
        clearAxisLabelBits(&y);
        clearAxisLabelBits(&z);
        chart->plotFill.kind = 0;
        chart->secondFrame.width = 300;
        // Takes back the thinner width of 100 that both frames got in 3-D.
        chart->plotFrame.width = 300;
    }
}

// 29: the label angles and axes of a chart turned or turned back.
void turnAxisLabels(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t ps = p.ps;
    uint32_t& s = p.chart->stateFlags;
    ChartCurve& tpl = p.chart->templateCurve;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    const Traits& t = p.t;
    // A chart that becomes 3-D in this computation was already set up by enterThreeDimensions,
    // which looks at the turned bit itself.
    const bool stays3d = t.has(0x1) && (t.before & 0x1);
    // Without previous state flags there is nothing to compare with, so a new chart that starts
    // out turned keeps its angles.
    if (ps != 0 && ((s ^ ps) & chartstate::turned)) { // 29
        if (s & chartstate::turned) {
            x.labels.style.angle = 0;
            x.labels2.style.angle = 0;
            // Angles are set to 0 on turning and not brought back on turning back; the previous
            // values are not stored.
            tpl.labelAngle = 0;
            for (ChartCurve& slot : chart->slots) slot.labelAngle = 0;
            for (AxisMark& mark : x.marks) mark.style.angle = 0;
            if (stays3d) {
                // Leads to the same Y axis flags and second-axis ticks that a turned chart gets on
                // becoming 3-D.
                y.flags &= ~0x4u;
                if (inUse(y2)) {
                    y2.tickSize = 0;
                    y2.flags &= ~0x10u;
                }
            }
        } else if (stays3d) {
            x.tickLength = 2000;
            x.axisLine.width = 300;
            x.flags |= 0x10;
            // Saves the offset before the next line overwrites it with that of the X axis;
            // swapping the two would lose it.
            y.values[4] = y.offset;
            y.offset = x.offset;
            y.flags |= 0x4;
            y.tickSize = y.tickLength;
            if (inUse(y2)) {
                y2.tickSize = 2000;
                y2.flags |= 0x10;
            }
        }
    }
}

// 30 to 32: the axes and view of a chart that leaves or becomes an area chart, a cell map or a file object.
void resetAreaAxes(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    ChartAxis& x = p.x;
    ChartAxis& y = p.y;
    ChartAxis& z = p.z;
    const Traits& t = p.t;
    int16_t* rescaleX = p.rescaleX;
    int16_t* rescaleY = p.rescaleY;
    if ((pk & 0x8) && !(k & 0x8)) { // 30
        chart->view.set1[3] = 70;
        // A chart that was 3-D keeps its axes here, as they are not tied to the flat area form.
        if (!(t.before & 0x1))
            for (ChartAxis* axis : {&z, &x, &y}) takeOutOfUse(*axis);
    }
    if ((k & 0x8) && !(pk & 0x8)) { // 31
        // From kind 0x4 in 3-D the axes can stay and only this view value changes; from elsewhere
        // the three axes are given up.
        if ((pk & 0x4) && t.has(0x1))
            chart->view.set1[3] = 0;
        else
            for (ChartAxis* axis : {&z, &x, &y}) takeOutOfUse(*axis);
    }
    // Either bit coming or going counts, and the new scales go with axes taken out of use.
    if ((k ^ pk) & (0x200000 | 0x1000000)) { // 32
        *rescaleX = 1;
        *rescaleY = 1;
        for (ChartAxis* axis : {&z, &x, &y}) takeOutOfUse(*axis);
    }
}

// 33 to 35: the curve lines and fills of traits gained or lost.
void setCurveLines(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    ChartCurve& tpl = p.chart->templateCurve;
    const Traits& t = p.t;
    // Meant for the first computation, when the previous kind is 0; later gains of the trait leave
    // the line colours alone.
    if (pk == 0 && t.has(0x400)) { // 33
        tpl.line2.colour = kBlackColour;
        // With both options set, only the line of curve 1 belongs to this setting, and the other
        // curves keep their colours.
        if ((tpl.options & 0x1) && (tpl.options & 0x10))
            curve(chart, 1).line2.colour = kBlackColour;
        else
            for (int c = 1; c <= 32; ++c) curve(chart, c).line2.colour = kBlackColour;
    }
    // The test of the kind itself keeps the lines when the trait was lost through an option alone.
    if (k != pk && t.off(0x400)) { // 34
        if ((tpl.options & 0x1) && (tpl.options & 0x10)) {
            curve(chart, 1).line2 = kVisibleLine;
            curve(chart, 1).line2.colour = kBlackColour;
            curve(chart, 1).line2.width = 300;
        } else {
            // The template takes only the colour of the first default, while each curve below
            // takes its whole default line.
            tpl.line2.colour = styles().curveLineSet[entryOf(1)].colour;
            for (int c = 1; c <= 32; ++c) curve(chart, c).line2 = styles().curveLineSet[entryOf(c)];
        }
    }
    if (t.on(0x1000) || t.off(0x1000)) { // 35
        // Gaining the trait switches the fills off (0), losing it switches them on (1), for the
        // template and curves 1 to 32.
        const uint8_t kind = t.on(0x1000) ? 0 : 1;
        tpl.fill2.kind = kind;
        for (int c = 1; c <= 32; ++c) curve(chart, c).fill2.kind = kind;
    }
}

// 36, 37: the curve fills and marker fills of kinds the chart left.
void resetCurveFills(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    const uint32_t ps = p.ps;
    uint32_t& s = p.chart->stateFlags;
    ChartCurve& tpl = p.chart->templateCurve;
    const Traits& t = p.t;
    // Each of the four conditions is true when a state that held before holds no longer; any one
    // resets the fills.
    const bool lostFillState = (ps & 0x40000) && !(s & 0x40000); // 36
    const bool lostMeshKind = (pk & (0x800000 | 0x400000)) && !(k & (0x800000 | 0x400000));
    // Gaining 0x200000 ends the flat area just as losing 0x8 does: from 0x8 to 0x200008 the fills
    // are reset.
    const bool lostFlatArea = ((pk & 0x8) && !(pk & 0x200000)) && !((k & 0x8) && !(k & 0x200000));
    const bool lostSurface =
        ((pk & 0x200000) && !(pk & (0x400000 | 0x800000))) && !((k & 0x200000) && !(k & (0x400000 | 0x800000)));
    if (lostFillState || lostMeshKind || lostFlatArea || lostSurface) {
        // Replaces whole fills, so colours set by hand go as well.
        tpl.fill2 = styles().curveFillSet[entryOf(1)];
        for (int c = 1; c <= 32; ++c) curve(chart, c).fill2 = styles().curveFillSet[entryOf(c)];
    }
    if (t.off(0x800)) { // 37
        for (int c = 1; c <= 32; ++c) {
            // Limited to spacing and angle, so the markers keep their colours.
            curve(chart, c).fill1.spacing = styles().markerFillSet[entryOf(c)].spacing;
            curve(chart, c).fill1.angle = styles().markerFillSet[entryOf(c)].angle;
        }
    }
}

// 38 to 40: the marker colours and line types of traits gained or lost.
void setMarkerColours(PrePass& p) {
    Chart* chart = p.chart;
    const Traits& t = p.t;
    if (t.changed(0x10000)) { // 38
        for (int c = 1; c <= 32; ++c) {
            ChartCurve& cv = curve(chart, c);
            // The change runs both ways: black on gaining the trait, the default style on losing
            // it.
            if (t.has(0x10000)) {
                cv.line1.colour = kBlackColour;
                cv.fill1.colour = kBlackColour;
            } else {
                setDefaultMarkerStyle(cv, c);
            }
        }
    }
    if (t.changed(0x20000)) { // 39
        for (int c = 1; c <= 32; ++c) {
            ChartCurve& cv = curve(chart, c);
            if (t.has(0x20000)) {
                cv.line1.colour = kBlackColour;
                cv.fill1.colour = kBlackColour;
                cv.fill1.background = kWhiteColour;
                cv.fill1.style |= 0x10;
                cv.line2.colour = kBlackColour;
            } else {
                setDefaultMarkerStyle(cv, c);
                // The curve line is restored too, because gaining the trait had turned it black.
                cv.line2 = styles().curveLineSet[entryOf(c)];
            }
        }
    }
    if (t.changed(0x40000)) { // 40
        for (int c = 1; c <= 32; ++c) {
            ChartCurve& cv = curve(chart, c);
            if (t.has(0x40000)) {
                // Curves 1, 3, 5 and so on get line type 5 and the even ones keep theirs, so
                // neighbours differ without colour.
                if (c % 2 == 1) cv.line2.packed = linebits::withLineType(cv.line2.packed, 5);
                cv.line2.width = 500;
            } else {
                // Exchanges only the type bits inside the packed value, taking them from the
                // default line of the same curve.
                cv.line2.packed = linebits::withLineType(cv.line2.packed,
                                                         linebits::lineType(styles().curveLineSet[entryOf(c)].packed));
            }
        }
    }
}

// 41: the lines of the curves of an error-probability chart.
void setErrorProbabilityLines(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    const uint32_t pk = p.pk;
    if ((k & 0x2000000) && !(pk & 0x2000000)) { // 41
        // Curve 1 is left out. The line types run downwards, from 6 for curve 2 to 1 for curve 7,
        // so the six black lines can be told apart.
        for (int c = 2; c <= 7; ++c) {
            ChartCurve& cv = curve(chart, c);
            cv.line2.colour = kBlackColour;
            cv.line2.width = 200;
            cv.line2.packed = linebits::withLineType(cv.line2.packed, static_cast<unsigned>(8 - c));
        }
    } else if (!(k & 0x2000000) && (pk & 0x2000000)) {
        // Goes on to curve 32, beyond the six set above; curve 1 keeps its line.
        for (int c = 2; c <= 32; ++c) curve(chart, c).line2 = styles().curveLineSet[entryOf(c)];
    }
}

// 42: the plot area of a chart without Y axes.
void fillEmptyPlotArea(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    // Depends on the wall bit from setAxisValueModes and on the axes taken out of use so far. It
    // holds in every such computation, not just after a change, so another fill colour does not
    // last.
    if (!inUse(y) && !inUse(y2) && !(k & 0x1) && (s & chartstate::wallsAsBoxes)) { // 42
        chart->plotFill.kind = 1;
        chart->plotFill.colour = kWhiteColour;
        chart->plotFrame.width = 300;
    }
}

// Stands after the steps that take axes out of use, since only those are aligned anew; an axis in
// use keeps its alignment.
void alignLabelsOfUnusedAxes(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t k = p.k;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& x = p.x;
    ChartAxis& x2 = p.x2;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    // 43: the label alignment (4 right, 2 centre) of both label formats of
    // the axes out of use. The label intervals stay as they are: they say
    // which ticks get a label at all.
    for (ChartAxis* axis : {&x, &x2}) {
        if (!inUse(*axis)) setLabelAlignment(*axis, 4);
    }
    // Y axes are touched only in a turned chart; otherwise their alignment stays even when they
    // are out of use.
    if (s & chartstate::turned) {
        for (ChartAxis* axis : {&y, &y2}) {
            if (!inUse(*axis)) setLabelAlignment(*axis, 2);
        }
        if (k & 0x400) {
            for (int n = axisFirstFurtherY; n <= axisLastFurtherY; ++n) {
                ChartAxis& axis = axisOfPrePass(chart, n);
                if (!inUse(axis)) setLabelAlignment(axis, 2);
            }
        }
    }
}

// 44, 45: the rescaling that changed curve options and the state ask for.
void takeRescaleFromOptions(PrePass& p) {
    Chart* chart = p.chart;
    uint32_t& s = p.chart->stateFlags;
    ChartCurve& tpl = p.chart->templateCurve;
    int16_t* rescaleX = p.rescaleX;
    int16_t* rescaleY = p.rescaleY;
    // options2 holds the previous options; one differing bit in the template or any slot is
    // enough.
    bool optionsChanged = (tpl.options ^ tpl.options2) & 0x60000000; // 44
    for (const ChartCurve& slot : chart->slots)
        optionsChanged = optionsChanged || ((slot.options ^ slot.options2) & 0x60000000);
    // Passed on through the state bit, which the lines below read and which remains set
    // afterwards.
    if (optionsChanged) s |= chartstate::rescaleY;
    // Reads the state bits again because decideRescaling wrote its own answers over the first
    // ones, and steps may have set bits since.
    if (s & chartstate::rescaleX) *rescaleX = 1; // 45
    if (s & chartstate::rescaleY) *rescaleY = 1;
}

// 46: the axes whose date columns came or went are scaled again.
void followDateColumns(PrePass& p) {
    Chart* chart = p.chart;
    ChartDataStore& store = p.chart->dataStore;
    const uint32_t ps = p.ps;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& x = p.x;
    ChartAxis& x2 = p.x2;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    int16_t* rescaleX = p.rescaleX;
    int16_t* rescaleY = p.rescaleY;
    // Without cells there are no columns to look for dates in.
    if (store.rows > 0 && store.cells) { // 46
        struct DateCheck {
            ChartAxis* axis;
            int16_t type;
            bool isX;
        };
        // Both lengths are read before the loop: setChainedAxisLength dissolves chains, and the
        // second axis of a pair would otherwise be measured after the first had been cut loose.
        const double lengthX = largerChainOffset(chart, axisBottomX, axisTopX);
        const double lengthY = largerChainOffset(chart, axisLeftY, axisRightY);
        bool anyChange = false;
        for (const DateCheck& d : {DateCheck{&x, columnX, true}, DateCheck{&x2, columnXTop, true},
                                   DateCheck{&y, columnY, false}, DateCheck{&y2, columnYRight, false}}) {
            if (!inUse(*d.axis)) continue;
            const bool dateAxis = d.axis->dateFlags & dateaxis::dateAxis;
            const bool dateColumns = hasDateColumnOfType(chart, d.type) != 0;
            // Only a mismatch matters: a date axis without date columns, or date columns on an
            // axis of plain numbers.
            if (dateAxis == dateColumns) continue;
            setChainedAxisLength(chart, d.axis, d.isX ? lengthX : lengthY);
            d.axis->flags |= axislabel::scaledAutomatically;
            (d.isX ? *rescaleX : *rescaleY) = 1;
            anyChange = true;
        }
        // The further axes were joined to scales that no longer fit. noteJoinedAxes sets the bit
        // again if marked axes remain.
        if ((ps & kJoinedAxesInUse) && anyChange) {
            reinitChainedFurtherAxes(chart);
            s &= ~kJoinedAxesInUse;
        }
    }
}

// 47, 48: the axis chains and joined further axes the chart gave up.
void dissolveLeftAxisChains(PrePass& p) {
    Chart* chart = p.chart;
    const uint32_t ps = p.ps;
    uint32_t& s = p.chart->stateFlags;
    // Runs once, when the chart gives its chains up; each main axis pair becomes two single axes.
    if ((ps & chartstate::axisChains) && !(s & chartstate::axisChains)) { // 47
        for (auto [first, second] : {std::pair{axisBottomX, axisTopX}, std::pair{axisLeftY, axisRightY}}) {
            // Inside this loop p is the first axis of the pair and hides the PrePass record of the
            // same name.
            ChartAxis& p = axisOfPrePass(chart, first);
            ChartAxis& q = axisOfPrePass(chart, second);
            if (!hasChainPredecessor(chart, p) && !hasChainPredecessor(chart, q)) continue;
            const double length = largerChainOffset(chart, first, second);
            for (ChartAxis* axis : {&p, &q}) {
                axis->length = length;
                // Takes the maximum from the chain's first axis, found along the links. An axis
                // that starts its chain keeps its own.
                axis->maximum = findAxisChainStart(chart->axes, axis)->maximum;
            }
            // Cut only after both axes were handled, because the length and the chain start are
            // found through these links.
            p.chainPrevious = -1;
            q.chainPrevious = -1;
        }
        // Main axes are done by now; this clears the further Y axes that still hold a link.
        reinitChainedFurtherAxes(chart);
        s &= ~kChainedMainAxes;
    }
    if ((ps & chartstate::joinedFurtherAxes) && !(s & chartstate::joinedFurtherAxes)) { // 48
        for (int n = axisFirstFurtherY; n <= axisLastFurtherY; ++n)
            if (axisOfPrePass(chart, n).flags2 & 0x1) reinitAxis(chart, n);
        s &= ~kJoinedAxesInUse;
    }
}

// 49: the state bits of joined further axes and chained main axes.
void noteJoinedAxes(PrePass& p) {
    Chart* chart = p.chart;
    uint32_t& s = p.chart->stateFlags;
    ChartAxis& x = p.x;
    ChartAxis& x2 = p.x2;
    ChartAxis& y = p.y;
    ChartAxis& y2 = p.y2;
    // Has to follow dissolveLeftAxisChains, since it describes the links as they are after any
    // cutting. Without either setting the bits stay as that step left them.
    if (s & (chartstate::joinedFurtherAxes | chartstate::axisChains)) { // 49
        if (countMarkedExtraAxes(chart->axes) > 0)
            s |= kJoinedAxesInUse;
        else
            s &= ~kJoinedAxesInUse;
        bool chained = false;
        // One main axis with a predecessor is enough to set the bit.
        for (ChartAxis* axis : {&x, &x2, &y, &y2}) chained = chained || hasChainPredecessor(chart, *axis);
        if (chained)
            s |= kChainedMainAxes;
        else
            s &= ~kChainedMainAxes;
    }
}

} // namespace

// Runs all steps in their numbered order. Returns 0 when the chart has no columns, and then
// neither answer is written, so the caller must not read them; otherwise 1, even if an axis could
// not be initialised, which only the error bit tells.
int16_t prepareChart(Chart* chart, int16_t* rescaleX, int16_t* rescaleY) {
    ChartDataStore& store = chart->dataStore;
    if (store.columns <= 0) return 0; // 1
    // Goes before the kind flags are read, so that anything it changes in them is seen by all
    // steps.
    markCurves(chart);                // 2
    const uint32_t k = chart->kindFlags;
    const uint32_t pk = chart->previousKindFlags;
    PrePass p{.chart = chart,
              .k = k,
              .pk = pk,
              .ps = chart->previousStateFlags,
              .x = axisOfPrePass(chart, axisBottomX),
              .x2 = axisOfPrePass(chart, axisTopX),
              .y = axisOfPrePass(chart, axisLeftY),
              .y2 = axisOfPrePass(chart, axisRightY),
              .z = axisOfPrePass(chart, axisZ),
              .a = (k & 0x10) != 0, // 3
              .aBefore = (pk & 0x10) != 0,
              .b = (k & (0x800 | 0x40)) != 0,
              .bBefore = (pk & (0x800 | 0x40)) != 0,
              .rescaleX = rescaleX,
              .rescaleY = rescaleY,
              .t = {}};
    takeRescaleRequests(p);
    // Pairs the current kind with options and the previous kind with options2, so a trait can
    // change through either one.
    p.t = Traits{deriveKindTraits(k, chart->templateCurve.options),
                 deriveKindTraits(pk, chart->templateCurve.options2)}; // 8
    resetLeftKindParts(p);
    setAxisValueModes(p);
    decideRescaling(p);
    orderAxisLimitsAndFeatures(p);
    switchPieFrames(p);
    fitTicksToThreeDimensions(p);
    enterThreeDimensions(p);
    leaveThreeDimensions(p);
    turnAxisLabels(p);
    resetAreaAxes(p);
    setCurveLines(p);
    resetCurveFills(p);
    setMarkerColours(p);
    setErrorProbabilityLines(p);
    fillEmptyPlotArea(p);
    alignLabelsOfUnusedAxes(p);
    takeRescaleFromOptions(p);
    followDateColumns(p);
    dissolveLeftAxisChains(p);
    noteJoinedAxes(p);
    // Either direction gives a fresh axis; this comes last, so no other step works on it
    // afterwards.
    if ((k ^ pk) & 0x20000) reinitAxis(chart, axisZ2); // 50
    return 1;                                          // 51
}
