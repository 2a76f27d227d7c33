// Object maps: named elements of the chart's graph document coloured by
// value classes, with value labels and a class legend.
#include "chart/render/objectmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "chart/layout/autoscale.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/colourramp.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/labelformat.h"
#include "chart/render/elementnameindex.h"
#include "chart/render/levellegend.h"
#include "chart/render/objectclasses.h"
#include "chart/render/stylesnapshot.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"
#include "text/markuptag.h"

namespace {

// Bits of the chart's words read or set here (stateFlags unless named).
constexpr uint32_t kObjectMapKind = 0x1000000;      // kindFlags byte 3 0x01
constexpr uint32_t kRescaleEachTime = 0x80000;      // byte 10 0x08
constexpr uint32_t kKeepClassScale = 0x4000000;     // byte 11 0x04
constexpr uint32_t kMapDrawn = 0x2000000;           // byte 11 0x02
constexpr uint32_t kObjectMapAutomaticStep = 0x08;  // ChartAxis::flags
// The same bit as kClassSquareRootGrading in objectclasses.cpp; the two must stay equal.
constexpr uint32_t kSquareRootGrading = 0x800000;   // template options5
constexpr uint32_t kObjectMapSlotDrawn = 0x40;      // options5
constexpr uint32_t kObjectMapCurveDrawn = 0x08;     // options5
constexpr uint32_t kObjectMapLabelsOn = 0x01;       // options3
constexpr uint32_t kObjectMapLabelBelow = 0x08;     // options3
constexpr uint32_t kObjectMapLabelAbove = 0x10;     // options3
constexpr uint32_t kAutomaticLabelColour = 0x40000; // options3
constexpr int16_t kValueType = 1;
constexpr int16_t kClassAxis = 4;
constexpr int16_t kMapGroup = 20000;
constexpr int32_t kLegendBelowRoom = 25000;
constexpr int32_t kLegendRightRoom = 30000;
constexpr ColourRecord kWhite{255, 255, 255, 0};
constexpr ColourRecord kBlack{0, 0, 0, 255};

// The legend flags are the bits of value1 in the first value box, reached by reference, so setting
// a flag through the result changes the chart itself.
uint32_t& legendWordOfObjectMap(Chart* chart) { return reinterpret_cast<uint32_t&>(chart->valueBoxes[0].value1); }

double transformedObjectMap(const ChartAxis& axis, double v) {
    return axis.scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis.scaleTransform), v);
}

// The axis factor: segment length over the transformedObjectMap range (0 for an
// empty range).
double axisFactor(const ChartAxis& axis) {
    // A length of 10 over a linear range from 0 to 100 gives 0.1. An empty range divides by zero
    // and is caught by the test for a finite result.
    const double span = transformedObjectMap(axis, axis.maximum) - transformedObjectMap(axis, axis.minimum);
    const double f = axis.length / span;
    return std::isfinite(f) ? f : 0;
}

// Class i takes the value at major grid position i, in slot (i mod 31) + 1.
void fillClassLimits(Chart* chart, const ChartAxis& axis) {
    // Clearing comes first: gradeClasses and buildClassLegend skip a slot with a missing limit, so
    // a slot left over from a longer axis must not keep its old one.
    for (int k = 1; k < kChartSlotCount; ++k) setClassLimit(chart, k, kMissingValue);
    const int32_t n = countClassLimits(&axis);
    const double f = axisFactor(axis);
    for (int32_t i = 0; i < n; ++i) {
        double v = axis.minimum;
        axisPositionToValue(&axis, f, axis.tickSets[0].values.values[i], &v);
        // Counted from 0, grid position 31 lands in slot 1 again and replaces the limit of
        // position 0; slot 32 never receives one.
        setClassLimit(chart, i % kMostClassSlots + 1, v);
    }
}

// 1 when text on the colour must be light (white): a dark colour.
bool needsLightText(const ColourRecord& c) {
    // The black part darkens the colour first. The weights add up to 1000, so white gives 255000
    // and the threshold is about half of that: pure red gives 76245 and takes white text, a grey
    // of 200 without black gives 200000 and takes black.
    const int32_t keep = 255 - std::clamp<int32_t>(c.black, 0, 255);
    const int32_t r = c.red * keep / 255, g = c.green * keep / 255, b = c.blue * keep / 255;
    return r * 299 + g * 587 + b * 114 < 128000;
}

// A row's name as plain text (markup stripped); empty when there is none.
bool plainRowName(const Chart* chart, int32_t row, std::string* name) {
    name->clear();
    const ChartDataStore& store = chart->dataStore;
    const char* markup = store.rowNames ? store.rowNames[row] : nullptr;
    if (!markup || !*markup) return true;
    // The text itself comes back when it holds no tag.
    char* plain = markupToPlainText(markup);
    if (!plain) return false;
    name->assign(plain);
    // Only a newly made text may be freed; when the same pointer came back it still belongs to the
    // data store.
    if (plain != markup) freeMem(plain);
    return true;
}

// What one computation of the map works with.
struct MapWork {
    // The callers initialise this struct by position, so a new field belongs after these, or the
    // braces in countRowElements and drawObjectMapChart must change too.
    Chart* chart;
    GraphDocument* document;
    ElementNameIndex index;
    std::vector<std::string> names; // plain row names, 1-based
    std::vector<double> values;     // the rows' values (missing: skipped)
    std::vector<int32_t> positions; // scratch
    // Set in styleClasses and read by both painting and labelling, so both look up a value's class
    // in the same way.
    int16_t gradeDistance = 0;
    int16_t gradeWidth = 0;
};

// The rows' plain names and values; a row without a name, or without an
// element of its name, is skipped. The number of elements all rows name;
// with `report`, a name that several elements carry is said once per row.
int64_t countNamedRows(MapWork& w, int32_t valueColumn, bool report) {
    // An element named by two rows counts twice, and a row with a missing value still counts. The
    // total therefore says whether names match, not how many elements will be painted.
    const ChartDataStore& store = w.chart->dataStore;
    w.names.assign(static_cast<size_t>(store.rows) + 1, std::string());
    w.values.assign(static_cast<size_t>(store.rows) + 1, kMissingValue);
    int64_t total = 0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        std::string& name = w.names[static_cast<size_t>(r)];
        if (!plainRowName(w.chart, r, &name) || name.empty()) continue;
        const int32_t n = countElementsNamed(w.index, name);
        total += n;
        if (n == 0) continue;
        if (report && n > 1) showMessage(ids::analysis::nameOnSeveralElements, 1, n, name.c_str());
        // Without a value column each row that names an element gets 0.0 rather than a missing
        // value.
        double v = 0.0;
        if (valueColumn > 0 && store.cells) v = store.cells[r][valueColumn];
        w.values[static_cast<size_t>(r)] = std::isnan(v) ? kMissingValue : v;
    }
    return total;
}

// paintNamedElements calls this before and after a change, so that both the old and the new area
// are redrawn if the bounds differ.
void growByElement(Rect* dirty, GraphElement* e) {
    if (!e) return;
    Rect box{};
    getElementBounds(e, &box);
    extendRect(dirty, box);
}

// Every element of the row's name takes the class style of the value.
bool paintNamedElements(MapWork& w, StyleSnapshot* snapshot, const ChartAxis& axis, int32_t row, Rect* dirty) {
    // False stands for a failed collection, which the caller turns into bad_alloc; a name without
    // elements is not an error. When two rows name the same element, the later row's style stays.
    if (!collectElementsNamed(w.index, w.names[static_cast<size_t>(row)], &w.positions)) return false;
    if (w.positions.empty()) return true;
    LineStyleEntry line{};
    FillStyleEntry fill{};
    findClassStyle(w.chart, &line, &fill, &axis, w.values[static_cast<size_t>(row)], w.gradeDistance, w.gradeWidth);
    const uint32_t scheme = w.chart->templateCurve.options;
    GraphDocument* d = w.document;
    for (int32_t p : w.positions) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, p));
        if (!e || isRecordDeleted(e)) continue;
        // Must come before the change, so that the undo step holds the old style.
        noteElementStyles(snapshot, p);
        growByElement(dirty, e);
        if (scheme & mapscheme::lineClasses) {
            LineStyleEntry own{};
            // The element's own line is read first, so only its width or its colour changes; a
            // fill, below, is replaced as a whole.
            if (!getElementProperty(e, propertycode::line, &own)) continue;
            if (scheme & mapscheme::lineWidthClasses)
                own.width = line.width;
            else
                own.colour = line.colour;
            e = setElementProperty(d, e, propertycode::line, &own);
        } else {
            e = setElementProperty(d, e, propertycode::fill, &fill);
        }
        growByElement(dirty, e);
    }
    return true;
}

// The value label of a row on the largest element of its name. 1 drawn (or
// no element of the name), 0 labels off for the class or nothing drawn.
int16_t labelNamedElements(MapWork& w, ChartAxis& axis, int32_t row) {
    Chart* chart = w.chart;
    if (!collectElementsNamed(w.index, w.names[static_cast<size_t>(row)], &w.positions)) return 0;
    if (w.positions.empty()) return 1;
    Rect largest{};
    // Starting at -1 lets an element with an empty box be chosen, and the strict comparison keeps
    // the first of equal ones. The areas are 64-bit because the product of two document lengths
    // may not fit 32.
    int64_t largestArea = -1;
    for (int32_t p : w.positions) {
        const Rect box = elementBoundsAt(w.index, p);
        const int64_t area = int64_t{box.w} * box.h;
        if (area > largestArea) {
            largestArea = area;
            largest = box;
        }
    }
    FillStyleEntry elementFill{};
    auto* first = static_cast<GraphElement*>(getRecord(w.document->elements, w.positions.front()));
    const bool fillRead = first && getElementProperty(first, propertycode::fill, &elementFill);
    const double value = w.values[static_cast<size_t>(row)];
    LineStyleEntry line{};
    FillStyleEntry fill{};
    const int32_t cls = findClassStyle(chart, &line, &fill, &axis, value, w.gradeDistance, w.gradeWidth);
    ChartCurve& slot = chart->slots[cls];
    if (!(slot.options3 & kObjectMapLabelsOn)) return 0;
    // The label goes to the middle of the box. Document y counts down and chart y up: with originY
    // 20000, a box at y 5000 and 2000 high has its middle at 14000.
    const int32_t x = largest.x + largest.w / 2 + chart->originX;
    int32_t y = chart->originY - largest.y - largest.h / 2;
    setElementId(chart, static_cast<int16_t>(cls + 21), 0);
    setAttributeRecord(chart, &slot.valueLabels.style.frame);
    // The text colour follows the element's fill only when the text stands directly on it: the
    // class fill is of kind 1 and the label has no background of its own.
    if (fillRead && (slot.options3 & kAutomaticLabelColour) && slot.fill2.kind == 1 &&
        slot.valueLabels.style.background.kind == 0) {
        setDrawFlags(chart, 0x80);
        setOverrideColour(chart, needsLightText(elementFill.colour) ? kWhite : kBlack);
    }
    // Half the height moves the anchor to the box's edge, for the same box from 14000 up to 15000.
    // Above wins when both bits are set.
    if (slot.options3 & kObjectMapLabelAbove)
        y += largest.h / 2;
    else if (slot.options3 & kObjectMapLabelBelow)
        y -= largest.h / 2;
    const int16_t drawn = drawValueLabel(chart, x, y, 0, largest.w, largest.h, &axis, value, 0, 0,
                                         w.names[static_cast<size_t>(row)].c_str(), slot.valueLabels.style, &slot);
    if (drawn) registerElement(chart, static_cast<int16_t>(cls + 21), 0, 3, 0x180, kMapGroup);
    setDrawFlags(chart, 0x2000);
    return drawn;
}

// The first computation's styles, or the classes between the user's first
// and last graded again.
void styleClasses(MapWork& w, ChartAxis& axis, bool restyle) {
    Chart* chart = w.chart;
    ChartCurve& tpl = chart->templateCurve;
    const uint32_t scheme = tpl.options;
    const int32_t n = countClassLimits(&axis);
    const int32_t last = std::clamp(n, 1, kMostClassSlots);
    if (restyle) {
        // Needed before the assign functions, whose class grading does nothing while this bit is
        // off.
        chart->stateFlags |= mapstate::gradingOn;
        axis.flags &= ~kObjectMapAutomaticStep;
        if (scheme & mapscheme::lineClasses)
            assignLineClassStyles(chart, &axis);
        else
            assignFillClassStyles(chart, &axis, &w.gradeDistance, &w.gradeWidth);
        // Done after the styles are assigned, because assignFillClassStyles decides in the
        // template whether labels have a background; the finished label style is then copied to
        // the slots from 1 up.
        ChartTextStyle& label = tpl.valueLabels.style;
        label.margin = label.charStyle.size / 10;
        label.background.colour = kWhite;
        label.flags = static_cast<int16_t>(label.flags | 0x80);
        for (int k = 1; k < kChartSlotCount; ++k) chart->slots[k].valueLabels.style = label;
        return;
    }
    // From here on the first and last slot supply the end styles and the classes between are
    // computed. The ends are passed by value, so writing to those slots while grading does no
    // harm. With the grading bit off, line and hatch classes keep their own styles.
    if (scheme & mapscheme::lineClasses) {
        if (scheme & mapscheme::lineWidthClasses)
            gradeLineWidth(chart, &axis, 1, n, chart->slots[1].line2.width, chart->slots[last].line2.width);
        else
            gradeLineColour(chart, &axis, 1, n, chart->slots[1].line2.colour, chart->slots[last].line2.colour);
    } else if (scheme & mapscheme::colourRamp) {
        interpolateCurveColours(chart, 1, n, 0);
    } else {
        w.gradeDistance = (scheme & mapscheme::hatchDensity) ? 1 : 0;
        w.gradeWidth = !w.gradeDistance && (scheme & mapscheme::hatchWidth) ? 1 : 0;
        const FillStyleEntry& a = chart->slots[1].fill2;
        const FillStyleEntry& b = chart->slots[last].fill2;
        if (w.gradeWidth) gradeHatch(chart, &axis, 1, n, a.hatchA, b.hatchA, 1);
        if (w.gradeDistance) gradeHatch(chart, &axis, 1, n, a.spacing, b.spacing, 0);
    }
}

// The view shows the map and its legend.
void scrollToMap(Chart* chart, GraphDocument* d, const Rect& dirty) {
    QplWindow* view = d ? d->viewWindow : nullptr;
    if (!view || !d->viewVgc) return;
    const bool below = legendWordOfObjectMap(chart) & legendflag::below;
    // The point aimed at lies on the legend's side of the map: 20000 below its lower edge, or at
    // its right edge, 20000 below the middle.
    const int32_t x = below ? dirty.x + dirty.w / 2 : dirty.x + dirty.w;
    const int32_t y = below ? dirty.y + dirty.h + 20000 : dirty.y + dirty.h / 2 + 20000;
    double xCm = 0, yCm = 0;
    docPointToPageCm(d, x, y, &xCm, &yCm);
    const double p = getDevicePixelsPerUnit(d->viewVgc);
    // Page centimetres count up from the lower corner; the canvas counts
    // down from its top. The point comes to the middle of the view.
    view->scrollX = roundToInt(xCm * kUnitsPerCm * p) - view->view.w / 2;
    view->scrollY = view->canvasHeight - roundToInt(yCm * kUnitsPerCm * p) - view->view.h / 2;
    clampScrollPosition(view, 1);
}

} // namespace

// Settles the class axis in a fixed order: range, autoscaling, layout of the grid, then the limits
// read off the major grid positions. Nothing may count or read classes before drawAxis has run.
// The state bits tested are those on entry, a new axis forces a rescale, and the result is always
// 1.
int16_t setUpClassAxis(Chart* chart, int16_t type, ChartAxis* axis, int16_t number, int16_t* isNew, int16_t rescale) {
    ChartCurve& tpl = chart->templateCurve;
    const uint32_t state = chart->stateFlags;
    *isNew = 0;
    if (axis->placement == 0) {
        *isNew = 1;
        axis->placement = number;
        axis->labels.style.charStyle.size = 14000;
        axis->length = 10.0;
        rescale = 1;
    }
    if (!checkColumnsForLogAxis(chart, type)) axis->scaleTransform = scaleLinear;
    double lo = 0, hi = 0;
    getColumnTypeRange(type, chart, &lo, &hi, 1);
    if ((state & kRescaleEachTime) || rescale || (state & kKeepClassScale)) {
        axis->values[0] = lo;
        axis->values[1] = hi;
    }
    if ((state & kRescaleEachTime) || rescale) {
        axis->minimum = lo;
        axis->maximum = hi;
        // Equal extremes need some width: for 5 and 5 the maximum becomes 10, for -5 and -5 it
        // becomes 0.
        if (std::fabs(axis->maximum - axis->minimum) < 1e-300) axis->maximum = std::fabs(axis->minimum) + axis->minimum;
    }
    if (rescale) {
        checkAxisScale(axis, "Y");
        double step = 0;
        autoscaleAxis(chart, axis, &step);
    }
    chart->stateFlags |= chartstate::measuring;
    if (state & kKeepClassScale) {
        drawAxis(0, axis, number, chart, 0);
    } else if (rescale || (state & kRescaleEachTime)) {
        // Two passes: the first finds the major grid, then the minimum is moved to the first grid
        // position and the second lays the axis out from there. A range from 3 with its first
        // position at 5 would start at 5, so the first class limit and the axis minimum agree.
        axis->flags |= kObjectMapAutomaticStep;
        drawAxis(0, axis, number, chart, 0);
        if (countClassLimits(axis) > 0) {
            double first = axis->minimum;
            axisPositionToValue(axis, axisFactor(*axis), axis->tickSets[0].values.values[0], &first);
            setTickOrigin(axis, first);
            axis->minimum = first;
        }
        drawAxis(0, axis, number, chart, 0);
        axis->flags &= ~kObjectMapAutomaticStep;
    } else {
        drawAxis(0, axis, number, chart, 0);
    }
    if ((tpl.options & mapscheme::colourRamp) && (tpl.options5 & kSquareRootGrading) &&
        (axis->values[0] < 0 || axis->minimum < 0 || axis->maximum < 0))
        tpl.options5 &= ~kSquareRootGrading;
    if (rescale && !((state & kRescaleEachTime) && (axis->flags & kObjectMapAutomaticStep))) {
        copyNumberFormat(&tpl.valueLabels, &axis->labels);
        for (ChartCurve& slot : chart->slots) copyNumberFormat(&slot.valueLabels, &axis->labels);
    }
    fillClassLimits(chart, *axis);
    // A discrete class holds values up to its limit, so a first limit at the axis minimum would
    // take in little more than that minimum. The axis therefore starts at the second limit: 0, 10,
    // 20 become 10, 20, and a value of 5 falls into the first class. The limits must be read again
    // after the new layout.
    if (rescale && (state & mapstate::discreteClasses) && !isMissingValue(getClassLimit(chart, 2))) {
        axis->minimum = getClassLimit(chart, 2);
        setTickOrigin(axis, axis->minimum);
        axis->flags |= kObjectMapAutomaticStep;
        drawAxis(0, axis, number, chart, 0);
        axis->flags &= ~kObjectMapAutomaticStep;
        fillClassLimits(chart, *axis);
    }
    chart->curveCount = 32;
    chart->stateFlags &= ~chartstate::measuring;
    double page[4];
    getChartPageRectCm(chart, page);
    axis->endPoints[0] = 0;
    axis->endPoints[1] = roundToInt(page[2] * kUnitsPerCm);
    axis->endPoints[2] = roundToInt(page[3] * kUnitsPerCm);
    axis->endPoints[3] = 0;
    return 1;
}

// Counts without painting. A result of 0 can mean no matching element, a failed index or lack of
// memory; the caller cannot tell them apart.
int64_t countRowElements(Chart* chart, void* window, int32_t valueColumn, int16_t report) {
    MapWork w{chart, graphDocumentOf(static_cast<const QplWindow*>(window)), {}, {}, {}, {}};
    try {
        if (!buildElementNameIndex(&w.index, w.document)) return 0;
        return countNamedRows(w, valueColumn, report != 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t legendBelowIfRoom(Chart* chart, int32_t needed) {
    // Chart y counts up, so minY is the room under the map. Too little is handed back as it is;
    // otherwise the flags are set and 0 returned.
    if (chart->textExtent.minY < needed) return chart->textExtent.minY;
    legendWordOfObjectMap(chart) |= legendflag::rows | legendflag::below;
    return 0;
}

int32_t legendRightIfRoom(Chart* chart, int32_t needed) {
    double page[4];
    getChartPageRectCm(chart, page);
    const int32_t space = roundToInt(page[2] * kUnitsPerCm) - chart->textExtent.maxX;
    if (needed > space) return space;
    legendWordOfObjectMap(chart) |= legendflag::columns | legendflag::reverse | legendflag::right;
    return 0;
}

void setRampLegendLayout(Chart* chart) {
    uint32_t& word = legendWordOfObjectMap(chart);
    // The helpers only add flags, so an earlier placement has to be cleared first.
    word &= ~(legendflag::rows | legendflag::columns | legendflag::reverse | legendflag::below | legendflag::right);
    // Below the map is tried first, then the right side; 0 from a helper ends the search. If
    // neither has room, below is asked for with a need of 0, which any map whose minY is not
    // negative meets.
    if (legendBelowIfRoom(chart, kLegendBelowRoom) && legendRightIfRoom(chart, kLegendRightRoom))
        legendBelowIfRoom(chart, 0);
    ChartValueBox& box = chart->valueBoxes[0];
    box.values2[0] = 0;
    box.values2[1] = 0;
    box.option = 0;
    word |= legendflag::textsOnly | legendflag::textsByBarColour | legendflag::textsOnBarBoxes;
    ChartTextStyle& text = chart->legendStyle;
    text.background.kind = 1;
    text.charStyle.alignment = 2;
    text.frame = chart->templateCurve.line2;
    text.frame.colour = kBlack;
    text.margin = text.charStyle.size / 5;
    text.storedValue = text.margin / 2;
}

void setPatternLegendLayout(Chart* chart) {
    uint32_t& word = legendWordOfObjectMap(chart);
    ChartValueBox& box = chart->valueBoxes[0];
    // Percentages of the font height, as keepLegendOnPage uses them: 100 between columns, 40
    // between rows. The right side is taken without looking for room; keepLegendOnPage does that
    // once the entries are known.
    box.values2[0] = 100.0;
    box.values2[1] = 40.0;
    word &= ~(legendflag::rows | legendflag::below);
    word |= legendflag::columns | legendflag::reverse | legendflag::right;
    box.option = 0;
    word &= ~(legendflag::textsOnly | legendflag::textsByBarColour | legendflag::textsOnBarBoxes);
    ChartTextStyle& text = chart->legendStyle;
    text.background.kind = 0;
    text.charStyle.alignment = 4;
    text.margin = 0;
    text.storedValue = 0;
    text.frame.packed = static_cast<uint16_t>(text.frame.packed & ~0x1800);
}

void centreBelowNarrowMap(Chart* chart) {
    ExtentBox& extent = chart->textExtent;
    if (extent.maxX - extent.minX >= 90000) return;
    double page[4];
    getChartPageRectCm(chart, page);
    // The box the legend takes is centred on the page and holds the map:
    // from the map's left edge to as far from the page's right edge, or,
    // for a map right of the page's middle, mirrored about the middle.
    const int32_t width = roundToInt(page[2] * kUnitsPerCm);
    // On a page 200000 wide a map from 20000 to 80000 gets the box 20000 to 180000, and so does a
    // map from 120000 to 180000. Both ends are computed before either is stored, since each needs
    // both old edges.
    const int32_t left = std::min(extent.minX, width - extent.maxX);
    const int32_t right = std::max(extent.maxX, width - extent.minX);
    extent.minX = left;
    extent.maxX = right;
}

void keepLegendOnPage(Chart* chart, int32_t first, int32_t last) {
    uint32_t& word = legendWordOfObjectMap(chart);
    const ChartValueBox& box = chart->valueBoxes[0];
    // Only a legend on the right whose workWord is set can be moved; drawObjectMapChart sets it
    // when it chooses a layout.
    if (!(word & legendflag::right) || box.workWord == 0) return;
    // The columns the layout will fill: entries stacked down the map's
    // height, at least one in each.
    const int32_t fontH = roundToInt(chart->legendStyle.charStyle.size * 0.0351 / 1000 * kUnitsPerCm);
    const int32_t rowGap = roundToInt(fontH * box.values2[1] / 100),
                  columnGap = roundToInt(fontH * box.values2[0] / 100);
    const int32_t margin = box.option > 0 ? 4 * std::max(box.value2, 0) : 0;
    const ExtentBox& map = chart->plotExtent;
    const int64_t height = int64_t{map.maxY} - map.minY - margin;
    int64_t width = 0, stacked = 0, widest = 0;
    bool any = false;
    for (int32_t slot = first; slot <= last; ++slot) {
        const LegendEntry* e = getLegendEntry(chart, slot);
        if (!e || !e->primitives) continue;
        const int64_t h = int64_t{e->top} - e->bottom;
        // With height 100, gap 10 and three entries of 30 the column grows to 30 and 70, and the
        // third entry would make 110, so it opens a new column. The test on any lets an entry
        // taller than the column stand alone in it.
        if (any && stacked + rowGap + h > height) {
            width += widest + columnGap;
            stacked = 0;
            widest = 0;
            any = false;
        }
        stacked += (any ? rowGap : 0) + h;
        widest = std::max<int64_t>(widest, int64_t{e->right} - e->left);
        any = true;
    }
    // The loop adds a column only when the next one begins, so the last is added here.
    width += widest + margin;
    double page[4];
    getChartPageRectCm(chart, page);
    const int64_t room = roundToInt(page[2] * kUnitsPerCm) - int64_t{chart->textExtent.maxX} - 10000;
    // The legend stays on the right if it fits, and also when there is too little room below.
    // Because of this test legendBelowIfRoom succeeds in what follows.
    if (width <= room || chart->textExtent.minY < kLegendBelowRoom) return;
    word &= ~(legendflag::columns | legendflag::reverse | legendflag::right);
    legendBelowIfRoom(chart, kLegendBelowRoom);
    centreBelowNarrowMap(chart);
    // buildLegend runs after this function, so the widened box has to reach plotExtent now.
    chart->plotExtent = chart->textExtent;
}

void setLineLegendLayout(Chart* chart) {
    setPatternLegendLayout(chart);
    chart->valueBoxes[0].option = 1;
}

int16_t buildClassLegend(Chart* chart, const ChartAxis* axis) {
    const bool lines = chart->templateCurve.options & mapscheme::lineClasses;
    const int32_t n = std::min(countClassLimits(axis), kMostClassSlots);
    for (int32_t i = 0; i < n; ++i) {
        ChartCurve& slot = chart->slots[i + 1];
        if (isMissingValue(getClassLimit(chart, i + 1))) continue;
        slot.legendSymbolWord = 0x400000 + 0x4000000 + (lines ? 0x01 : 0x810);
        slot.options5 |= kObjectMapSlotDrawn | kObjectMapCurveDrawn;
    }
    if (n == 0) return 1;
    const int16_t entries = buildLevelLegend(chart, axis, n - 1);
    if (entries == 0 && (chart->stateFlags & chartstate::error)) return 0;
    // A colour ramp's legend got its place from setRampLegendLayout, which looks at the room, so
    // only the others are checked here, before buildLegend lays them out.
    if (!(chart->templateCurve.options & mapscheme::colourRamp) || lines) keepLegendOnPage(chart, 1, entries);
    buildLegend(chart, 1, entries);
    return 1;
}

// Runs index, class axis, styles, painting, legend and labels in that order, since the later steps
// use what the earlier ones left: the styles need the limits, the painting needs the styles and
// the legend needs the extent of the painted elements. A bad_alloc on the way ends in the handler
// at the bottom, which sets the error state.
int16_t drawObjectMapChart(Chart* chart) {
    if (!(chart->kindFlags & kObjectMapKind)) return 0;
    ChartCurve& tpl = chart->templateCurve;
    const int32_t valueColumn = findColumnOfType(chart, kValueType);
    MapWork w{chart, graphDocumentOf(static_cast<const QplWindow*>(chart->owner)), {}, {}, {}, {}};
    try {
        if (!buildElementNameIndex(&w.index, w.document)) throw std::bad_alloc();
        if (countNamedRows(w, valueColumn, false) == 0) {
            alertMessage(ids::analysis::noNamedElement);
            return 0;
        }
        setViewExtents(chart, 0, 0, 50);
        setViewAngles(chart, 0, 0, 0);
        chart->view.viewFlag = 1;
        chart->view.workWords[0] = 0;
        chart->view.workWords[1] = 0;

        int16_t rescaleX = 0, rescale = 0;
        if (!prepareChart(chart, &rescaleX, &rescale)) return 0;
        for (int k = 1; k < kChartSlotCount; ++k) {
            setClassLimit(chart, k, kMissingValue);
            chart->slots[k].legendSymbolWord = 0;
        }
        ChartAxis& axis = chart->axes[kClassAxis - 1];
        int16_t isNew = 0;
        setUpClassAxis(chart, kValueType, &axis, kClassAxis, &isNew, rescale);

        // The default styles replace the present ones on the first computation and whenever the
        // scheme word differs from options2; otherwise styleClasses only grades again.
        const bool restyle = chart->previousKindFlags == 0 || tpl.options != tpl.options2;
        styleClasses(w, axis, restyle);

        // The colouring, kept as one undo step of the window.
        Rect dirty{};
        StyleSnapshot snapshot;
        beginStyleSnapshot(&snapshot, w.document);
        const ChartDataStore& store = chart->dataStore;
        for (int32_t r = 1; r <= store.rows; ++r) {
            if (isMissingValue(w.values[static_cast<size_t>(r)])) continue;
            if (!paintNamedElements(w, &snapshot, axis, r, &dirty)) throw std::bad_alloc();
        }
        const uint32_t scheme = tpl.options;
        pushStyleSnapshot(
            &snapshot, (scheme & mapscheme::lineClasses) ? ids::grapheditor::undoLineStyle : ids::grapheditor::undoFill,
            chart);
        if (!snapshot.saved.empty()) w.document->modified = 1;
        invalidateDocRect(w.document, dirty);

        tpl.options5 |= kObjectMapSlotDrawn;
        ExtentBox& extent = chart->textExtent;
        // The dirty rectangle is in document coordinates, y down; the extent is in chart
        // coordinates, y up. With originY 20000, y 5000 and height 3000 it runs from 12000 to
        // 15000.
        extent.minX = dirty.x + chart->originX;
        extent.maxX = extent.minX + dirty.w;
        extent.minY = chart->originY - dirty.y - dirty.h;
        extent.maxY = extent.minY + dirty.h;
        extent.minZ = extent.maxZ = 0;
        chart->stateFlags |= kMapDrawn;

        if (restyle) {
            chart->valueBoxes[0].workWord = 1;
            if (scheme & mapscheme::lineClasses)
                setLineLegendLayout(chart);
            else if (scheme & mapscheme::colourRamp)
                setRampLegendLayout(chart);
            else
                setPatternLegendLayout(chart);
        }
        double page[4];
        getChartPageRectCm(chart, page);
        const uint32_t legend = legendWordOfObjectMap(chart);
        if (legend & legendflag::below) {
            centreBelowNarrowMap(chart);
        } else if ((legend & legendflag::right) && (scheme & mapscheme::colourRamp) &&
                   !(scheme & mapscheme::lineClasses)) {
            // For a ramp legend on the right the extent takes the page's height less 20000 at each
            // end instead of the map's height.
            extent.minY = 20000;
            extent.maxY = roundToInt(page[3] * kUnitsPerCm - 20000);
        }
        chart->plotExtent = extent;

        if (!buildClassLegend(chart, &axis)) return 0;

        int16_t labelled = 0;
        for (int32_t r = 1; r <= store.rows; ++r) {
            if (isMissingValue(w.values[static_cast<size_t>(r)])) continue;
            labelled = static_cast<int16_t>(labelled | labelNamedElements(w, axis, r));
        }
        if (chart->stateFlags & chartstate::error) return 0;

        if (restyle) scrollToMap(chart, w.document, dirty);

        if (chart->stateFlags & chartstate::resultsToTable) {
            // With no result column yet, column 0 is written first; the value column then follows
            // with its own type code and title.
            if (chart->resultColumn == 0 && !writeColumnCells(chart, 0, 0, 0, nullptr, nullptr, 0, 0)) return 0;
            if (valueColumn > 0) {
                ++chart->resultColumn;
                const double code = store.cells ? store.cells[0][valueColumn] : kValueType;
                const char* header = store.columnNames ? store.columnNames[valueColumn] : nullptr;
                if (!writeColumnCells(chart, valueColumn, static_cast<int16_t>(std::lround(code)), chart->resultColumn,
                                      header ? header : "", &axis, 0, 0))
                    return 0;
            }
        }
        if (labelled) registerElement(chart, kMapGroup, 0, 0, 0, 0);
        return 1;
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
}
