// The layout of category axes.
#include "chart/layout/categoryaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/axischain.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axismarker.h"
#include "chart/layout/axisrecordguard.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/axistitle.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/categorylabels.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/labelalign.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelist.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "text/markuptag.h"

namespace {

// Lays out and draws one category axis of a chart: class labels, optional group labels, tick
// marks, grid lines, the axis line with its markers, and the title. drawCategoryAxis builds one
// CategoryAxisPass and hands it from step to step; each step leaves there what later ones need,
// such as the label row, the label extent and the title distance. The order matters, because
// labels fix the distances for groups and title, and tick positions must exist before marks are
// drawn. CategoryAxisGuard undoes the temporary changes to chart and axis on leaving. A label that
// cannot be formatted or measured ends the layout with the error state set.
constexpr uint32_t kCategoryAxisFarSide = 0x02; // ChartAxis::flags
constexpr uint32_t kCategoryAxisDepthWall = 0x10;
constexpr uint32_t kCategoryAxisTicksPositive = 0x80;
constexpr uint32_t kCategoryAxisTickList = 0x200;
constexpr uint32_t kCategoryAxisNoOriginTick = 0x800;
constexpr uint32_t kCategoryAxisNoEndTick = 0x1000;
constexpr uint32_t kCategoryAxisLabelsPositive = 0x00800000;
constexpr uint32_t kCategoryAxisNoMajorTicks = 0x01000000;
constexpr uint32_t kCategoryAxisNoMinorTicks = 0x02000000;
constexpr uint32_t kCategoryAxisFlaggedEntries = 0x01; // ChartAxis::flags2
constexpr uint32_t kChainTitle = 0x02;
constexpr uint32_t kCategoryAxisColourScaleAxis = 0x20000; // Chart::kindFlags
constexpr uint32_t kCategoryAxisChainsInUse = 0x20000000;  // Chart::stateFlags
constexpr int16_t kCategoryAxisLabelsOn = 0x02;            // ChartTextStyle::flags
// Set on a label style, this keeps the automatic choice between 0 and 900 from touching the angle.
constexpr int16_t kFixedAngle = 0x04;
constexpr int16_t kAlignPlus = 0x08;
constexpr int16_t kAlignMinus = 0x10;
constexpr uint16_t kCategoryAxisGridOn = 0x01; // AxisTickSet::flags
constexpr uint16_t kCategoryAxisNoGridAtOrigin = 0x02;
constexpr uint16_t kCategoryAxisNoGridAtEnd = 0x04;
constexpr int16_t kCategoryAxisDepthAxis = 20;

// Numbers 4 to 19 share three rules here: placement is forced to 1, the axis line takes the plot
// fill, and the automatic label angle is not written.
bool isYNumber(int16_t n) { return n >= 4 && n <= 19; }

int16_t registryCategoryAxisBase(const Chart* chart, int16_t n) {
    // Axis 21 gets its own registry base when the chart carries the colour scale flag; the other
    // axis numbers, and 21 without that flag, share 20000.
    return (chart->kindFlags & kCategoryAxisColourScaleAxis) && n == 21 ? 23100 : 20000;
}

void registerCategoryAxisPart(Chart* chart, const ChartAxis* axis, int16_t n, int16_t group, int32_t flags) {
    if (axis->flags2 & kCategoryAxisFlaggedEntries) flags |= 0x10000000;
    registerElement(chart, n, group, 4, flags, registryCategoryAxisBase(chart, n));
}

// Everything the layout changes only for its own duration, given back on
// every path.
class CategoryAxisGuard {
public:
    // Must be built before the side bits, limits or origin are changed, since what it records here
    // is what comes back.
    CategoryAxisGuard(Chart* chart, ChartAxis* axis, double* corner)
        : chart_(chart), axis_(axis),
          state_(chart->stateFlags), angles_{axis->labels.style.angle, axis->labels2.style.angle} {
        record_.emplace(axis, corner, axisrecord::limits, kCategoryAxisTicksPositive | kCategoryAxisLabelsPositive);
    }
    CategoryAxisGuard(const CategoryAxisGuard&) = delete;
    CategoryAxisGuard& operator=(const CategoryAxisGuard&) = delete;
    ~CategoryAxisGuard() {
        // The limits have to be back before computeAxisScale runs below, otherwise the scale would
        // be derived from the temporary limits.
        record_.reset();
        if (raisedAngle_) {
            axis_->labels.style.angle = angles_[0];
            axis_->labels2.style.angle = angles_[1];
        }
        // Just the turned bit returns to its earlier state. Other bits set during the layout stay,
        // so the error bit from abandonCategoryAxis is still there for the caller.
        chart_->stateFlags = (chart_->stateFlags & ~chartstate::turned) | (state_ & chartstate::turned);
        // An exception leaving a destructor would end the program, so a failure to recompute the
        // scale is swallowed.
        try {
            computeAxisScale(axis_);
        } catch (...) {}
    }
    // The label angles are raised for the alignment of an upright axis and
    // come back with the rest (the angle the layout chose stays).
    void keepAngles() {
        // Replaces the angles taken at construction, because chooseCategoryAxisLabelAngle may have
        // written a new one since then. It has to be called before the angle is raised, or the
        // raised value would be the one kept.
        angles_[0] = axis_->labels.style.angle;
        angles_[1] = axis_->labels2.style.angle;
        raisedAngle_ = true;
    }

private:
    Chart* chart_;
    ChartAxis* axis_;
    // The placement, origin, far corner, limits and side bits.
    std::optional<AxisRecordGuard> record_;
    // The whole flag word is stored, but the destructor takes just the turned bit from it.
    uint32_t state_;
    int16_t angles_[2];
    bool raisedAngle_ = false;
};

// The labels of the classes, released at the end.
struct ClassLabel {
    // Both strings are owned here and freed with freeMem. Copying is deleted because two copies
    // would free the same memory twice.
    char* text = nullptr;
    char* group = nullptr;
    ClassLabel() = default;
    ClassLabel(const ClassLabel&) = delete;
    ClassLabel& operator=(const ClassLabel&) = delete;
    ~ClassLabel() {
        freeMem(text);
        freeMem(group);
    }
};

// Describes the classes for one run. The pointers are borrowed from the chart, the axis and the
// caller, and nothing here is freed.
struct Layout {
    Chart* chart;
    ChartAxis* axis;
    const ChartAxis* cross;
    int16_t n;
    int16_t depthPass;
    // False for axes whose class labels are measured but not drawn.
    bool regular;
    // The chart is turned: the axis is drawn along x first and rotated upright in
    // drawCategoryTitle.
    bool exchanged;
    // Class labels then use the second label style and the minor tick list, while the groups take
    // the first style and the major list.
    bool grouped;
    bool measuring;
    // Indexed by class number, which starts at 1. The array or a single entry may be null, meaning
    // no label.
    char* const* labels;
    int32_t count;
    // Column of the data store that holds the dates, or 0 when the labels come from names.
    int32_t dateColumn;
    double w;       // class width, cm
    double L;       // length, cm
    int32_t lo, hi; // classes between the limits, within 1..count
    // Far corner of the axis, or null when there is none; users must test it first.
    const double* corner;
};

// Formats class k; false when memory ran out.
bool formatClass(Layout& l, int32_t k, ClassLabel& out) {
    return formatCategoryLabel(l.chart, &out.text, &out.group, l.axis, l.dateColumn, l.labels, k) != 0;
}

// With a date column each class counts as labelled, so the names are not looked at.
bool hasLabel(const Layout& l, int32_t k) { return l.dateColumn > 0 || (l.labels && l.labels[k]); }

// Null text is measured as an empty string, so a class without text does not by itself count as a
// failure.
bool measureCategoryAxis(const Chart* chart, const char* text, const ChartTextStyle* style, int32_t* w, int32_t* h) {
    return measureTextExtent(chart, text ? text : "", style, w, h, 1) != 0;
}

// Step 10: the automatic label angle. False when a label failed.
bool chooseCategoryAxisLabelAngle(Layout& l) {
    // Finds the widest label among the visible classes and sets the angle to 900 when it does not
    // fit into one class width, else to 0. A turned axis or a fixed angle returns early without
    // measuring.
    ChartAxis* axis = l.axis;
    const bool minorInForce = l.grouped && (axis->labels2.style.flags & kCategoryAxisLabelsOn);
    ChartTextStyle& style = minorInForce ? axis->labels2.style : axis->labels.style;
    if (l.exchanged || (style.flags & kFixedAngle)) return true;
    // For other axes the angle is left alone, but the labels are still formatted and measured, so
    // a failure is still reported.
    const bool own = l.regular && !isYNumber(l.n);
    // Classes of 0.5 cm or less skip the measuring, so no label can fail on this path.
    if (l.w <= 0.5) {
        if (own) axis->labels.style.angle = 900;
        return true;
    }
    int32_t widest = 0;
    for (int32_t k = l.lo; k <= l.hi; ++k) {
        if (!hasLabel(l, k)) continue;
        ClassLabel c;
        if (!formatClass(l, k, c)) return false;
        // With grouped labels whose second style is switched off, the group text is the one that
        // shows, so it is measured instead.
        const char* text = l.grouped && !minorInForce ? c.group : c.text;
        int32_t w = 0, h = 0;
        if (!measureCategoryAxis(l.chart, text, &style, &w, &h)) return false;
        widest = std::max(widest, w);
    }
    // Extents are in 1/10000 cm and the class width in cm. A widest label of 25000 is 2.5 cm: with
    // classes of 2 cm the angle becomes 900, with classes of 3 cm it becomes 0.
    if (own) style.angle = widest / 10000.0 > l.w ? 900 : 0;
    return true;
}

// The x of a label centred at P on an upright axis.
int32_t uprightLabelX(int32_t P, int32_t width, int32_t height, int16_t options) {
    // With P 1000, width 200 and height 60 the label starts at 900; kAlignPlus moves it to 930 and
    // kAlignMinus to 870.
    int32_t x = P - width / 2;
    if (options & kAlignPlus) x += height / 2;
    if (options & kAlignMinus) x -= height / 2;
    return x;
}

// Steps 17 and 18 for one list: tick marks and grid lines. Returns whether
// a mark or a grid line was drawn.
void drawMarksAndGrid(Layout& l, int set, const std::vector<double>& skip, bool* mark, bool* grid) {
    // The two results are only ever set to true, so the caller must start them as false. Both the
    // tick list and skip must be ascending, because the index into skip never moves back.
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const AxisTickSet& ticks = axis->tickSets[set];
    const bool major = set == 0;
    // Positions closer than a thousandth of the axis length count as equal, for example 0.01 cm on
    // a 10 cm axis, which absorbs rounding in computed positions.
    const double eps = l.L / 1000;
    const double T = (major ? axis->tickLength : axis->minorTickLength) / 10000.0;
    const LineStyleEntry& markStyle = major ? axis->tickLine : axis->minorTickLine;
    const bool noMarks = (axis->flags & (major ? kCategoryAxisNoMajorTicks : kCategoryAxisNoMinorTicks)) != 0;
    const int16_t interval = ticks.length;
    // Counts down to the next grid line. With interval 1 the major list gets lines at positions 0,
    // 2, 4 and so on; the minor list starts one interval later and gets them at 1, 3, 5.
    int32_t counter = major ? 1 : interval + 1;
    size_t at = 0;
    const double x0 = axis->originX, y0 = axis->originY;
    for (int32_t i = 0; i < ticks.values.count; ++i) {
        const double p = ticks.values.values[i];
        // A minor position on a major one is left to the major list.
        while (at < skip.size() && skip[at] < p - eps) ++at;
        // A skipped minor position does not advance the grid counter, so the interval counts just
        // the minor positions that remain.
        if (at < skip.size() && std::fabs(skip[at] - p) <= eps) continue;
        const double x = x0 + p;
        const bool atOrigin = std::fabs(p) <= eps, atEnd = std::fabs(p - l.L) <= eps;
        if (!noMarks && !((axis->flags & kCategoryAxisNoOriginTick) && atOrigin) &&
            !((axis->flags & kCategoryAxisNoEndTick) && atEnd)) {
            // b is the upper end of the mark, which runs down by |T|. With y0 3 and T 0.2 it spans
            // 3 to 2.8, or 3.2 to 3 with the positive flag; T -0.2 without that flag straddles the
            // axis from 3.1 to 2.9. In the depth pass it starts at y0 in each case.
            double b = y0;
            if (!l.depthPass && T < 0) b += std::fabs(T) / 2;
            if (!l.depthPass && (axis->flags & kCategoryAxisTicksPositive)) b += std::fabs(T);
            setElementId(chart, l.n, major ? 9 : 10);
            setAttributes(chart, &markStyle, &chart->secondFill);
            emitLineAt(chart, x, b, 0, x, b - std::fabs(T), 0);
            *mark = true;
        }
        // The counter advances whether or not the mark was drawn and whether or not the grid is
        // on, so suppressing an end tick does not shift the grid rhythm.
        if (--counter > 0) continue;
        counter += interval + 1;
        if (!(ticks.flags & kCategoryAxisGridOn)) continue;
        if ((ticks.flags & kCategoryAxisNoGridAtOrigin) && std::fabs(x - x0) <= eps) continue;
        if ((ticks.flags & kCategoryAxisNoGridAtEnd) && std::fabs(x - (x0 + l.L)) <= eps) continue;
        // Grid lines are emitted with segment value 0, and the value in force before is put back
        // after each line.
        const int32_t owner = chart->lineSegmentValue;
        setLineSegmentValue(chart, 0);
        setElementId(chart, l.n, major ? 1 : 8);
        setAttributes(chart, &ticks.line, &chart->secondFill);
        const double overhang = ticks.value / 10000.0;
        // Three directions: across the plot up to the far corner, into the depth along the far
        // corner's third coordinate for the depth pass, or into the depth of the crossing axis.
        // Without a corner the first two shrink to the overhang below the axis, and without a
        // crossing axis the third has no length.
        if (l.regular && !l.depthPass)
            emitLineAt(chart, x, y0 - overhang, 0, x, l.corner ? l.corner[1] : y0, 0);
        else if (l.regular)
            emitLineAt(chart, x, y0 - overhang, axis->offset, x, y0, l.corner ? l.corner[2] : axis->offset);
        else
            emitLineAt(chart, x, y0, axis->offset, x, y0, l.cross ? l.cross->offset - l.cross->length : axis->offset);
        setLineSegmentValue(chart, owner);
        *grid = true;
    }
}

std::vector<double> listOf(const ValueList& v) { return std::vector<double>(v.values, v.values + v.count); }

// Appends to a list of at most INT16_MAX entries.
void appendPosition(Chart* chart, ValueList* list, double p) {
    // Positions beyond the limit are dropped silently; drawGroups allows for this by comparing the
    // count before and after.
    if (list->count < INT16_MAX) setValueListItem(chart, list, list->count, p);
}

// Step 16: the groups of grouped labels. False when a label failed.
bool drawGroups(Layout& l, int32_t row, const ChartTextStyle& style, int32_t* extent) {
    // Joins neighbouring classes with the same group text, appends the end of each group to the
    // major list and centres the text between the last two positions. The major list must be empty
    // on entry, as the starting 0 is appended here.
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    ValueList& major = axis->tickSets[0].values;
    appendPosition(chart, &major, 0.0);
    const bool boundaries = (axis->flags & categoryaxis::ticksAtBoundaries) != 0;
    const bool positive = (axis->flags & kCategoryAxisLabelsPositive) != 0;
    const int32_t X0 = toDrawingCoord(chart, axis->originX);
    const bool labelsOn = (axis->labels.style.flags & kCategoryAxisLabelsOn) != 0;
    // c counts the classes passed so far and gives the group's end; counter picks which groups get
    // a text.
    int32_t c = 0, counter = 1;
    const int32_t first = std::max(l.lo, 1), last = std::min(l.hi, l.count);
    std::string groupText;
    for (int32_t k = first; k <= last;) {
        bool started = false;
        // Comparing with this later tells whether the group added a position; it may not when that
        // lies off the axis or the list is full.
        const int16_t before = major.count;
        for (; k <= last; ++k) {
            if (!hasLabel(l, k)) {
                // A class without a label closes the current group and still belongs to it, so it
                // adds to the width before the next group begins.
                ++c;
                ++k;
                break;
            }
            ClassLabel label;
            if (!formatClass(l, k, label)) return false;
            const char* source = label.group ? label.group : "";
            char* stripped = markupToPlainText(source);
            const std::string plain = stripped ? stripped : source;
            // The conversion result is released only when it is a separate buffer; if it is the
            // source itself, ClassLabel frees it.
            if (stripped && stripped != source) freeMem(stripped);
            if (!started) {
                groupText = plain;
                started = true;
            } else if (plain != groupText) {
                // k is not advanced, so the class with the different text is formatted again as
                // the first of the next group. That first class is always consumed, which keeps
                // the outer loop moving.
                break;
            }
            ++c;
        }
        // For groups A, A, B with 2 cm classes and ticks at boundaries, the ends are 2 * 2 = 4 and
        // 3 * 2 = 6. Together with the leading 0 this centres A at 2 and B at 5. Without
        // boundaries the position lies half a class further on.
        const double at = boundaries ? c * l.w : c * l.w + l.w / 2;
        if (boundaries || (at >= 0 && at <= l.L + 0.01)) appendPosition(chart, &major, at);
        // When no position was added, the text is centred between the last position and the end of
        // the axis.
        const double centre = major.count > before && major.count >= 2
                                  ? (major.values[major.count - 1] + major.values[major.count - 2]) / 2
                                  : (major.count ? major.values[major.count - 1] : 0) +
                                        (l.L - (major.count ? major.values[major.count - 1] : 0)) / 2;
        // A stretch that began with an unlabelled class has no text and does not use up a turn of
        // the interval. With labelOption 1 every second named group is labelled.
        if (!started || --counter > 0) continue;
        counter += axis->labelOption + 1;
        // Tested this late because the positions are needed for marks and grid lines even when the
        // group texts are off.
        if (!labelsOn) continue;
        int32_t w = 0, h = 0;
        if (!measureCategoryAxis(chart, groupText.c_str(), &style, &w, &h)) return false;
        const int32_t P = X0 + toDrawingCoord(chart, centre);
        int32_t start = 0;
        // On a turned axis a label on the positive side is moved by its height through x here, and
        // y below then does not treat it as positive.
        const int32_t x = l.exchanged ? uprightLabelX(P, w, h, axis->labels.style.flags) - (positive ? h : 0)
                                      : labelStartAlongAxis(axis->labels, &start, P, w, h);
        const int32_t y = positive && !l.exchanged ? row : row - h;
        setElementId(chart, l.n, 9);
        // A label's box takes its own style's frame and fill, not those of
        // the axis line drawn before it.
        setAttributeRecord(chart, &style.frame);
        emitStyledText(chart, x, y, 0, w, h, groupText.c_str(), &style, static_cast<uint16_t>(style.flags), 0);
        *extent = std::max(*extent, h);
    }
    return true;
}

// What the steps of drawCategoryAxis share: the layout of the classes, the
// depth origin set aside for the depth axis, the row of the labels and the
// distances the title keeps from the axis.
struct CategoryAxisPass {
    // Borrowed from drawCategoryAxis, which must keep the guard alive for as long as the pass is
    // in use.
    CategoryAxisGuard& guard;
    double* corner;
    bool measuring;
    // Number of the next primitive at the start, counted from 1, or 0 while measuring. Alignment,
    // rotation and extents work on the range from here to the current end.
    int32_t first;         // first primitive of the axis
    double depthOrigin[3]; // origin and offset before the depth axis turned
    Layout l{};            // the classes and their labels
    const FillStyleEntry* partFill = nullptr;
    int32_t X0 = 0, Y0 = 0; // origin in drawing units
    int32_t lambda = 0;     // length in drawing units
    bool positive = false;  // labels on the positive side
    int32_t row = 0;        // the row of the class labels
    // Grows when groups are placed and is cleared when the labels lie on the positive side.
    int32_t titleDistance = 0;
    int32_t labelExtent = 0;
    bool labelsOn = false;     // the class labels are on
    bool emittedLabel = false; // a class label was drawn
};

// The layout given up on an error; the side bits come back.
int16_t abandonCategoryAxis(CategoryAxisPass& p) {
    Chart* chart = p.l.chart;
    ChartAxis* axis = p.l.axis;
    // This bit outlives the guard, which restores just the turned bit of the state flags.
    chart->stateFlags |= chartstate::error;
    // drawCategoryAxis flipped the same two bits at the start, and flipping them again gives the
    // old values back.
    if (axis->flags & kCategoryAxisFarSide) axis->flags ^= kCategoryAxisTicksPositive | kCategoryAxisLabelsPositive;
    return int16_t{0};
}

// The scale, and for the depth axis the turn of the chart (the first pass)
// or its origin moved to 0 (the depth pass).
void scaleAndTurnDepthAxis(CategoryAxisPass& p, Chart* chart, ChartAxis* axis, int16_t n, int16_t depthPass) {
    double* corner = p.corner;
    double(&depthOrigin)[3] = p.depthOrigin;
    computeAxisScale(axis);

    // Saved before the swap and the move to 0 below, because turnDepthAxisBack needs the untouched
    // origin.
    depthOrigin[0] = axis->originX;
    depthOrigin[1] = axis->originY;
    depthOrigin[2] = axis->offset;
    if (n == kCategoryAxisDepthAxis && !depthPass) {
        // Must be set before setUpCategoryClasses, which reads it to decide that the axis is drawn
        // turned.
        chart->stateFlags |= chartstate::turned;
        std::swap(axis->originX, axis->originY);
        std::swap(axis->minimum, axis->maximum);
        if (corner) std::swap(corner[0], corner[1]);
        // The limits have just changed places, so the scale computed at the top no longer matches
        // them.
        computeAxisScale(axis);
    } else if (n == kCategoryAxisDepthAxis) {
        // The depth axis is drawn flat from the zero point so that it can be rotated about it
        // later; the corner is made relative to the same point.
        axis->originX = axis->originY = axis->offset = 0;
        if (corner)
            for (int k = 0; k < 3; ++k) corner[k] -= depthOrigin[k];
    }
}

// The classes of the axis: their labels and count, the date column of date
// categories, the class width and the classes between the limits.
void setUpCategoryClasses(CategoryAxisPass& p, Chart* chart, ChartAxis* axis, int16_t n, const ChartAxis* crossAxis,
                          char* const* categoryLabels, int16_t depthPass, int16_t dateCategories) {
    Layout& l = p.l;
    l.chart = chart;
    l.axis = axis;
    l.cross = crossAxis;
    l.n = n;
    l.depthPass = depthPass;
    // Covers axes 1 and 2, axes 4 to 19, and axis 20 in its depth pass. In the first pass axis 20
    // is not regular and takes the column names.
    l.regular = (n >= 1 && n <= 2) || isYNumber(n) || (n == kCategoryAxisDepthAxis && depthPass);
    l.exchanged = (chart->stateFlags & chartstate::turned) != 0;
    l.grouped = (axis->flags & categoryaxis::groupedLabels) != 0;
    l.measuring = p.measuring;
    l.corner = p.corner;
    if (isYNumber(n)) axis->placement = 1;

    const ChartDataStore& store = chart->dataStore;
    // Without labels from the caller a regular axis has one class per row of the store. With them,
    // or on an axis that is not regular, there is one class per column.
    if (l.regular && !categoryLabels) {
        l.labels = store.rowNames;
        l.count = store.rows;
        if (dateCategories && (axis->dateFlags & categoryaxis::dateCategories)) {
            // Takes the first column that passes either check and stops there.
            for (int32_t c = 1; c <= store.columns && l.dateColumn == 0; ++c)
                if (checkAxisDateColumn(chart, axis, 2, c) || checkAxisDateColumn(chart, axis, 9, c)) l.dateColumn = c;
            // No column holds dates, so the request is withdrawn on the axis and the row names
            // serve as labels.
            if (l.dateColumn == 0) axis->dateFlags &= ~categoryaxis::dateCategories;
        }
    } else {
        l.labels = l.regular ? categoryLabels : store.columnNames;
        l.count = store.columns;
    }
    setElementId(chart, n, 0);
    p.partFill = isYNumber(n) ? &chart->plotFill : &chart->secondFill;
    setAttributes(chart, &axis->axisLine, p.partFill);

    chooseCategoryRhythm(chart, axis);
    l.w = categoryClassWidth(axis);
    l.L = axis->length;
    // Limits may come in either order. From 0.5 to 5.5 the visible classes are 1 to 5; when no
    // whole number lies between the limits, hi falls below lo and the class loops do nothing.
    const double low = std::ceil(std::fmin(axis->minimum, axis->maximum));
    const double high = std::floor(std::fmax(axis->minimum, axis->maximum));
    l.lo = static_cast<int32_t>(std::clamp(low, 1.0, double{INT32_MAX}));
    l.hi = static_cast<int32_t>(std::clamp(high, 0.0, static_cast<double>(l.count)));
    // An infinite limit leaves hi at 0, below lo, which is at least 1, so no class is visited.
    if (!std::isfinite(low) || !std::isfinite(high)) l.hi = 0;
}

// The date units of automatically scaled date categories and the label
// angle; false when a label failed.
bool fitCategoryLabels(CategoryAxisPass& p) {
    Layout& l = p.l;
    ChartAxis* axis = l.axis;
    const ChartDataStore& store = l.chart->dataStore;
    if ((axis->flags & axislabel::scaledAutomatically) && l.dateColumn > 0 && store.cells) {
        // The range is cut to the rows of the store because the cells are read directly; an empty
        // range leaves the date units as they are.
        const int32_t a = std::max<int32_t>(1, l.lo), b = std::min<int32_t>(l.hi, store.rows);
        if (a <= b) fitCategoryDateUnits(axis, store.cells[a][l.dateColumn], store.cells[b][l.dateColumn]);
    }
    // Runs after the date units are fitted, because it measures the formatted labels.
    return chooseCategoryAxisLabelAngle(l);
}

// The origin and length in drawing units, the row of the class labels past
// the ticks and the title's distance from the axis.
void placeLabelRow(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t depthPass = l.depthPass;
    p.X0 = toDrawingCoord(chart, axis->originX);
    p.Y0 = toDrawingCoord(chart, axis->originY);
    p.lambda = toDrawingCoord(chart, l.L);
    const int32_t Y0 = p.Y0;
    // With grouped labels the class labels stand at the minor ticks, so the minor length and the
    // second distance apply.
    const int32_t T = l.grouped ? axis->minorTickLength : axis->tickLength;
    const int32_t D = l.grouped ? axis->labelDistance2 : axis->labelDistance;
    p.positive = (axis->flags & kCategoryAxisLabelsPositive) != 0;
    const bool positive = p.positive;
    // Room the marks take on the side of the labels: the full length by default, nothing when
    // marks point to the positive side and labels lie on the other, and half for a negative
    // length, which is centred on the axis. At a depth wall it is the larger of tickSize and T.
    int32_t allowance = std::abs(T);
    if (!depthPass && (axis->flags & kCategoryAxisTicksPositive) && T >= 0) allowance = positive ? T : 0;
    if (depthPass && (axis->flags & kCategoryAxisDepthWall)) allowance = std::max(axis->tickSize, T);
    if (!depthPass && T < 0) allowance = std::abs(T) / 2;
    // With Y0 50000, D 1000 and T 2000, labels below the axis get row 47000, or 49000 if the marks
    // point up. Labels above get 53000 when the marks also point up and 51000 when they do not.
    p.row = positive ? ((axis->flags & kCategoryAxisTicksPositive) || T <= 0 ? Y0 + D + allowance : Y0 + D)
                     : Y0 - D - allowance;
    p.titleDistance = D + allowance;
}

// Step 13: the class labels, aligned along the axis; false when a label
// failed.
bool drawClassLabels(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t n = l.n;
    const bool measuring = p.measuring;
    const bool positive = p.positive;
    const int32_t row = p.row;
    int32_t& labelExtent = p.labelExtent;
    bool& emittedLabel = p.emittedLabel;
    // Style, element group and interval must come from the same level: group 10 for class labels
    // beneath groups, 9 for plain ones.
    const NumberLabelFormat& record = l.grouped ? axis->labels2 : axis->labels;
    const int16_t labelGroup = l.grouped ? 10 : 9;
    p.labelsOn = (record.style.flags & kCategoryAxisLabelsOn) != 0;
    const bool labelsOn = p.labelsOn;
    const int16_t interval = l.grouped ? axis->labelOption2 : axis->labelOption;
    int32_t counter = 1;
    for (int32_t k = l.lo; labelsOn && k <= l.hi; ++k) {
        if (!isMajorCategory(k, axis)) continue;
        if (--counter > 0) continue;
        // With interval 2 the first, fourth and seventh major classes get a label.
        counter += interval + 1;
        // Such a class has already used its turn, so the label is left out and does not move to
        // the next class.
        if (isMarkerValue(k, axis) || !hasLabel(l, k)) continue;
        ClassLabel c;
        if (!formatClass(l, k, c)) return false;
        int32_t w = 0, h = 0;
        if (!measureCategoryAxis(chart, c.text, &record.style, &w, &h)) return false;
        // Axes that are not regular stop after measuring: nothing is drawn, but a label that fails
        // still ends the layout.
        if (!l.regular) continue;
        const int32_t P = mapAxisValue(chart, k, axis);
        int32_t start = 0;
        const int32_t x = l.exchanged ? uprightLabelX(P, w, h, axis->labels.style.flags)
                                      : labelStartAlongAxis(axis->labels, &start, P, w, h);
        setElementId(chart, n, labelGroup);
        setAttributeRecord(chart, &record.style.frame); // as the group labels
        emitStyledText(chart, x, positive ? row : row - h, 0, w, h, c.text, &record.style,
                       static_cast<uint16_t>(record.style.flags), 0);
        // Read in drawCategoryMarks, where a drawn label can justify a registry entry even without
        // a tick mark.
        emittedLabel = true;
        labelExtent = std::max(labelExtent, h);
    }
    const auto labelId = static_cast<int16_t>(getElementGroupBase(labelGroup) + n);
    // Alignment works on emitted primitives, picked by element id between first and last, so it is
    // left out while measuring.
    if (labelsOn && !measuring) {
        const int32_t last = countRecords(chart->primitives, 0);
        NumberLabelFormat& aligned = l.grouped ? axis->labels2 : axis->labels;
        if (l.exchanged) {
            // The raise by 900 holds for the alignment call alone. It is taken back right after,
            // and the guard resets the chosen angle should the call throw.
            p.guard.keepAngles();
            aligned.style.angle = static_cast<int16_t>(aligned.style.angle + 900);
        }
        alignLabelsAlongX(chart, axis, aligned, labelId, p.first, last, row, &labelExtent);
        if (l.exchanged) aligned.style.angle = static_cast<int16_t>(aligned.style.angle - 900);
    }
    return true;
}

// Step 15 and 16: positions (and groups); false when a group label failed.
bool placeCategoryTicks(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t n = l.n;
    const bool measuring = p.measuring;
    const bool positive = p.positive;
    const int32_t row = p.row;
    const int32_t Y0 = p.Y0;
    int32_t& labelExtent = p.labelExtent;
    int32_t& titleDistance = p.titleDistance;
    // Plain labels need no more than the tick positions. With groups the tick lists change roles
    // first, and then the group row is placed beyond the class labels.
    if (!l.grouped) {
        fillCategoryTickPositions(chart, axis);
    } else {
        // The major classes go to the minor list, the groups to the major.
        const int16_t step = axis->minorStep;
        // Replaced for the one call below and restored after it. The clamp fits the step into 16
        // bits: 0.5 becomes 1 and 40000 becomes 32767.
        axis->minorStep = static_cast<int16_t>(std::clamp(axis->majorStep, 1.0, double{INT16_MAX}));
        fillCategoryTickPositions(chart, axis);
        axis->minorStep = step;
        std::swap(axis->tickSets[0].values, axis->tickSets[1].values);
        // After the swap the major list holds the old minor positions; drawGroups appends, so
        // these have to go first.
        clearValueList(&axis->tickSets[0].values);
        int32_t groupRow = row;
        // Groups lie one label extent and one distance further out: row 47000 with extent 4000 and
        // distance 1000 gives 42000. A turned axis with positive labels skips the extent.
        if (!(positive && l.exchanged)) groupRow = positive ? groupRow + labelExtent : groupRow - labelExtent;
        groupRow = positive ? groupRow + axis->labelDistance : groupRow - axis->labelDistance;
        // Taken after the class labels were drawn, so that the alignment below covers the group
        // labels alone.
        const int32_t groupFirst = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
        int32_t groupExtent = 0;
        if (!drawGroups(l, groupRow, axis->labels.style, &groupExtent)) return false;
        // The title has to clear the groups as well. With Y0 50000, group row 42000 and group
        // extent 3000 the distance is at least 11000.
        titleDistance = std::max(titleDistance, std::abs(Y0 - groupRow) + groupExtent);
        if (!measuring && (axis->labels.style.flags & kCategoryAxisLabelsOn)) {
            const int32_t last = countRecords(chart->primitives, 0);
            alignLabelsAlongX(chart, axis, axis->labels, static_cast<int16_t>(getElementGroupBase(9) + n), groupFirst,
                              last, groupRow, &groupExtent);
        }
        labelExtent = std::max(labelExtent, groupExtent);
    }
    return true;
}

// Steps 17 and 18: marks, grid lines and registry entries.
void drawCategoryMarks(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t n = l.n;
    const bool labelsOn = p.labelsOn;
    const bool emittedLabel = p.emittedLabel;
    // Passed as the skip list, so that a minor mark is not drawn where a major one follows.
    const std::vector<double> majorList = listOf(axis->tickSets[0].values);
    bool minorMark = false, minorGrid = false, majorMark = false, majorGrid = false;
    drawMarksAndGrid(l, 1, majorList, &minorMark, &minorGrid);
    // An element is registered when something was drawn and its line has a width; an invisible
    // grid gets no entry.
    if (minorGrid && (axis->tickSets[1].flags & kCategoryAxisGridOn) && axis->tickSets[1].line.width > 0)
        registerCategoryAxisPart(chart, axis, n, 8, 0x204);
    drawMarksAndGrid(l, 0, {}, &majorMark, &majorGrid);
    if (majorGrid && (axis->tickSets[0].flags & kCategoryAxisGridOn) && axis->tickSets[0].line.width > 0)
        registerCategoryAxisPart(chart, axis, n, 1, 0x204);
    setLineSegmentValue(chart, 0);
    setElementId(chart, n, 0);
    const bool minorLabels = l.grouped && labelsOn;
    const bool majorLabels = (axis->labels.style.flags & kCategoryAxisLabelsOn) != 0;
    // Two conditions must hold: a mark or a class label of this level was drawn, and either the
    // marks have length and width or the labels are on without the marks being switched off.
    if ((minorMark || (l.grouped && emittedLabel)) && ((axis->minorTickLength != 0 && axis->minorTickLine.width > 0) ||
                                                       (minorLabels && !(axis->flags & kCategoryAxisNoMinorTicks))))
        registerCategoryAxisPart(chart, axis, n, 10, 0x205);
    if ((majorMark || (!l.grouped && emittedLabel)) && ((axis->tickLength != 0 && axis->tickLine.width > 0) ||
                                                        (majorLabels && !(axis->flags & kCategoryAxisNoMajorTicks))))
        registerCategoryAxisPart(chart, axis, n, 9, 0x205);
}

// Step 19: the axis line, the depth edge and the markers.
void drawCategoryAxisLine(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t n = l.n;
    const int16_t depthPass = l.depthPass;
    const ChartAxis* crossAxis = l.cross;
    const double* corner = p.corner;
    setElementId(chart, n, 0);
    // Marks and grid lines have changed the current attributes, so those of the axis line are set
    // again.
    setAttributes(chart, &axis->axisLine, p.partFill);
    emitLineAt(chart, axis->originX, axis->originY, axis->offset, axis->originX + l.L, axis->originY, axis->offset);
    if (corner) {
        setAttributes(chart, &axis->axisLine, &chart->secondFill);
        const int16_t level = chart->level;
        // The edge running into the depth is emitted at level -1, and the level in force is put
        // back afterwards.
        setPrimitiveLevel(chart, -1);
        emitLineAt(chart, axis->originX, axis->originY, axis->offset, axis->originX, axis->originY, corner[2]);
        setPrimitiveLevel(chart, level);
    }
    const auto t = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    // Centimetres per unit of the transformed scale. On an untransformed axis of 10 cm with limits
    // 0.5 and 5.5 this is 10 / 5 = 2.
    const double F = l.L / (transformScale(t, axis->maximum) - transformScale(t, axis->minimum));
    const double across =
        l.regular && !depthPass && corner ? corner[1] - axis->originY : (crossAxis ? crossAxis->length : 0.0);
    // The three markers use element groups 5, 6 and 7.
    for (int16_t g = 0; g < 3; ++g)
        drawAxisMarker(chart, axis, static_cast<int16_t>(5 + g), n, F, axis->marks[g], across);
    setElementId(chart, n, 0);
}

// The depth axis drawn flat, given back its origin and turned into the
// depth of the chart.
void turnDepthAxisBack(CategoryAxisPass& p, int32_t end) {
    Chart* chart = p.l.chart;
    ChartAxis* axis = p.l.axis;
    double* corner = p.corner;
    const double(&depthOrigin)[3] = p.depthOrigin;
    const int32_t first = p.first;
    // Reverses what scaleAndTurnDepthAxis did for the depth pass, including the far corner, which
    // must be added back exactly once.
    axis->originX = depthOrigin[0];
    axis->originY = depthOrigin[1];
    axis->offset = depthOrigin[2];
    if (corner)
        for (int k = 0; k < 3; ++k) corner[k] += depthOrigin[k];
    // The measuring test is needed on its own: first and end are both 0 then, so end >= first
    // would hold.
    if (!(chart->stateFlags & (chartstate::measuring | chartstate::error)) && end >= first) {
        // The view angles are borrowed to pass a quarter turn to rotatePrimitives3D and are copied
        // back afterwards.
        const double angles[3] = {chart->view.angles[0], chart->view.angles[1], chart->view.angles[2]};
        chart->view.angles[0] = 0;
        chart->view.angles[1] = std::numbers::pi / 2;
        chart->view.angles[2] = 0;
        rotatePrimitives3D(chart, first, end);
        // Moved after the rotation, because the primitives were drawn about the zero point; moving
        // them first would swing the origin away as well.
        translatePrimitives3D(chart, depthOrigin[0], depthOrigin[1], depthOrigin[2], first, end);
        std::copy(angles, angles + 3, chart->view.angles);
    }
}

// Step 20: title and extents.
void drawCategoryTitle(CategoryAxisPass& p) {
    Layout& l = p.l;
    Chart* chart = l.chart;
    ChartAxis* axis = l.axis;
    const int16_t n = l.n;
    const int16_t depthPass = l.depthPass;
    const bool measuring = p.measuring;
    const int32_t first = p.first;
    const int32_t X0 = p.X0, Y0 = p.Y0;
    int32_t& labelExtent = p.labelExtent;
    int32_t& titleDistance = p.titleDistance;
    const bool hasTitle = axis->titleText && *axis->titleText;
    if (l.regular && hasTitle) registerCategoryAxisPart(chart, axis, n, 3, 0x201);
    // Labels on the positive side are on the other side of the axis from the title, so they take
    // no room from it.
    if (p.positive) labelExtent = titleDistance = 0;
    int32_t titleLength = p.lambda;
    // An axis in a chain with a chain title uses the chain offset as title length in place of its
    // own length.
    if ((chart->stateFlags & kCategoryAxisChainsInUse) && (axis->flags2 & kChainTitle))
        titleLength = toDrawingCoord(chart, getAxisChainOffset(chart->axes, axis));
    if (n == kCategoryAxisDepthAxis && depthPass) {
        setElementId(chart, n, 3);
        if (hasTitle)
            drawTitleForAxisAlongX(0, axis, -titleDistance, labelExtent, X0, Y0, titleLength, chart, depthPass);
        const int32_t end = measuring ? 0 : countRecords(chart->primitives, 0);
        // Extents are gathered while the axis still lies flat, before turnDepthAxisBack rotates it
        // into the depth.
        if (!measuring && end >= first) accumulateAxisExtents(chart, chart->primitives, n, first, end);
        turnDepthAxisBack(p, end);
    } else if (!l.exchanged) {
        setElementId(chart, n, 3);
        if (hasTitle)
            drawTitleForAxisAlongX(0, axis, -titleDistance, labelExtent, X0, Y0, titleLength, chart, depthPass);
        const int32_t end = measuring ? 0 : countRecords(chart->primitives, 0);
        if (!measuring && end >= first) accumulateAxisExtents(chart, chart->primitives, n, first, end);
    } else {
        // Labels, marks and lines were drawn along x and are turned upright here. The title
        // follows after the rotation, since drawTitleForAxisAlongY already places it for an
        // upright axis; extents come last so that they cover both.
        if (!measuring && countRecords(chart->primitives, 0) >= first)
            rotatePrimitivesAbout(chart, first, axis->originX, axis->originY, l.L);
        setElementId(chart, n, 3);
        if (hasTitle)
            drawTitleForAxisAlongY(0, axis, -titleDistance, labelExtent, Y0, X0, titleLength, chart, depthPass);
        setElementId(chart, n, 0);
        const int32_t end = measuring ? 0 : countRecords(chart->primitives, 0);
        if (!measuring && end >= first) accumulateAxisExtents(chart, chart->primitives, n, first, end);
    }
}

} // namespace

// Returns 1 when the axis was drawn and 0 when a label failed; an axis with its own tick list
// returns the result of drawAxis.
int16_t drawCategoryAxis(Chart* chart, ChartAxis* axis, int16_t axisNumber, const ChartAxis* crossAxis,
                         char* const* categoryLabels, int16_t depthPass, int16_t dateCategories) {
    const int16_t n = axisNumber;
    // The minor step is reset on the first layout only, as the laidOut flag is set further down on
    // both paths.
    if (!(axis->flags & categoryaxis::laidOut)) axis->minorStep = 1;
    if (axis->flags & kCategoryAxisTickList) {
        const int16_t r = drawAxis(0, axis, n, chart, depthPass);
        axis->flags |= categoryaxis::laidOut;
        return r;
    }
    ChartLayoutWork* work = getLayoutWork(chart);
    // Corners are stored from index 0 while axis numbers start at 1. Without layout data, or with
    // a number out of range, the pointer stays null and the steps do without a corner.
    double* corner = work && n >= 1 && n <= kChartAxisCount ? work->farCorner[n - 1] : nullptr;
    CategoryAxisGuard guard(chart, axis, corner);
    // For an axis on the far side, marks and labels change sides for the time of the layout. This
    // comes after the guard has recorded the original bits.
    if (axis->flags & kCategoryAxisFarSide) axis->flags ^= kCategoryAxisTicksPositive | kCategoryAxisLabelsPositive;
    axis->flags |= categoryaxis::laidOut;
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;
    CategoryAxisPass p{.guard = guard,
                       .corner = corner,
                       .measuring = measuring,
                       .first = measuring ? 0 : countRecords(chart->primitives, 0) + 1,
                       .depthOrigin = {}};
    // The depth axis must be turned or moved before the classes are set up, because they read the
    // turned state and the limits left here.
    scaleAndTurnDepthAxis(p, chart, axis, n, depthPass);
    setUpCategoryClasses(p, chart, axis, n, crossAxis, categoryLabels, depthPass, dateCategories);
    if (!fitCategoryLabels(p)) return abandonCategoryAxis(p);
    placeLabelRow(p);
    if (!drawClassLabels(p) || !placeCategoryTicks(p)) return abandonCategoryAxis(p);
    drawCategoryMarks(p);
    drawCategoryAxisLine(p);
    drawCategoryTitle(p);
    setElementId(chart, n, 0);
    if (axis->flags & kCategoryAxisFarSide) axis->flags ^= kCategoryAxisTicksPositive | kCategoryAxisLabelsPositive;
    return 1;
}
