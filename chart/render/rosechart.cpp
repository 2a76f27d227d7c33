#include "chart/render/rosechart.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "chart/layout/autoscale.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/prepass.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/polargrid.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"

namespace {

// Chart::layoutMode (coordinateMode): the angle unit.
constexpr int16_t kRoseChartDegrees = 0x02;
constexpr int16_t kRoseChartRadians = 0x08;
constexpr int16_t kRoseChartGrads = 0x10;
constexpr int16_t kUnitBits = 0x1FF;
// Chart::stateFlags
constexpr uint32_t kRadialAxisShown = 0x01; // set when the unit is chosen
// ChartAxis::flags
constexpr uint32_t kRoseChartKeptMaximum = 0x200;
constexpr uint32_t kAxisWall = 0x10;
constexpr uint32_t kRadialAxis = 0x1000;
// ChartCurve::options, options5, options3
constexpr uint32_t kRoseChartFilled = 0x200;
constexpr uint32_t kRoseChartOutlined = 0x200000;
constexpr uint32_t kRoseChartSlotDrawn = 0x40;
constexpr uint32_t kRoseChartLabelsOn = 0x01;
constexpr uint32_t kLabelInward = 0x08;
constexpr uint32_t kLabelOutward = 0x10;
constexpr int16_t kRoseChartRegistryParent = 20000;
constexpr int16_t kSectorsId = 22; // the element of curve 1

double periodOf(int16_t mode) {
    if (mode & kRoseChartDegrees) return 360.0;
    if (mode & kRoseChartRadians) return 2.0 * std::numbers::pi;
    return 400.0;
}

// The sector count of a unit when the chart has none.
int16_t defaultSectors(int16_t mode) {
    return (mode & kRoseChartGrads) && !(mode & (kRoseChartDegrees | kRoseChartRadians)) ? 20 : 18;
}

double toDegrees(double a, int16_t mode) {
    if (mode & kRoseChartDegrees) return a;
    if (mode & kRoseChartRadians) return a * 180.0 / std::numbers::pi;
    return a / 400.0 * 360.0;
}

double fromDegrees(double a, int16_t mode) {
    if (mode & kRoseChartDegrees) return a;
    if (mode & kRoseChartRadians) return a * std::numbers::pi / 180.0;
    return a / 360.0 * 400.0;
}

// Tenths of a degree, rounded, within one turn (the sign kept).
int32_t tenthsOf(double degrees) {
    const double t = std::round(10.0 * degrees);
    return static_cast<int32_t>(std::fmod(t, 3600.0));
}

// The one column of type Y, or 0 when there is none or more than one.
int32_t findAngleColumn(const ChartDataStore& store) {
    int32_t found = 0;
    for (int32_t c = 1; store.cells && c <= store.columns; ++c) {
        if (store.cells[0][c] != 1.0) continue;
        if (found) return 0;
        found = c;
    }
    return found;
}

struct CountArray {
    uint32_t* counts = nullptr;
    ~CountArray() { freeMem(counts); }
};

// The angle unit and the sector count, chosen from the data on the first
// computation of the kind. 0 when the column's range cannot be had.
int16_t chooseUnit(Chart* chart) {
    double low = 0, high = 0;
    if (!getColumnTypeRange(1, chart, &low, &high, 0)) return 0;
    ChartAxis& angle = chart->axes[0];
    angle.values[0] = low;
    angle.values[1] = high;
    int16_t mode = static_cast<int16_t>(chart->layoutMode & ~kUnitBits);
    if (high < 2.0 * std::numbers::pi)
        mode = static_cast<int16_t>(mode | kRoseChartRadians);
    else if (high < 360.0)
        mode = static_cast<int16_t>(mode | kRoseChartDegrees);
    else
        mode = static_cast<int16_t>(mode | kRoseChartGrads);
    chart->layoutMode = mode;
    chart->sectorOption2 = defaultSectors(mode);
    chart->stateFlags |= kRadialAxisShown;
    // The labels of the unit: an axis set up for radians before (multiples
    // of pi, two places) would write degrees as "90.00" in power form.
    angle.labels.decimals = (mode & kRoseChartRadians) ? int16_t{2} : int16_t{0};
    angle.labels.exponentForm = (mode & kRoseChartRadians) ? int16_t{1} : int16_t{0};
    angle.minorStep = (mode & kRoseChartDegrees) ? 8 : (mode & kRoseChartRadians) ? 4 : 10;
    return 1;
}

void firstUseOfAngleAxis(Chart* chart, int16_t mode) {
    ChartAxis& a = chart->axes[0];
    a.placement = 1;
    a.offset = 0.0;
    a.labelDistance = 4000;
    a.labels.decimals = 0;
    a.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    a.tickSets[0].line.packed = linebits::withLineType(a.tickSets[0].line.packed, 2);
    setViewAngles(chart, 0, 0, 0);
    setViewExtents(chart, 0, 0, 50);
    a.flags &= ~kRoseChartKeptMaximum;
    if (mode & kRoseChartDegrees) {
        a.minorStep = 8;
    } else if (mode & kRoseChartRadians) {
        a.minorStep = 4;
        a.labels.decimals = 2;
        a.labels.exponentForm = 1; // multiples of pi
    } else {
        a.minorStep = 10;
    }
    a.majorStep = 45.0;
    a.values[5] = 0.0; // tick origin
    a.minimum = 0.0;
    chart->templateCurve.options &= ~kRoseChartFilled;
    chart->slots[1].options &= ~kRoseChartFilled;
    chart->slots[1].valueLabels.decimals = 0;
    chart->templateCurve.valueLabels.decimals = 0;
}

void firstUseOfRadialAxis(Chart* chart) {
    const ChartAxis& a = chart->axes[0];
    ChartAxis& r = chart->axes[3];
    r.originX = a.originX;
    r.originY = a.originY;
    r.offset = 0.0;
    r.placement = 4;
    r.tickSets[0].flags &= static_cast<uint16_t>(~0x01u);
    r.flags |= kRadialAxis;
    // The circle fills the frame the chart was given across its shorter
    // side: a frame taller than wide (the angle axis the shorter) keeps the
    // circle within its width too.
    r.length = (a.length > 0 ? std::min(a.length, r.length) : r.length) / 2.0;
    r.tickSets[0].line.packed = linebits::withLineType(r.tickSets[0].line.packed, 3);
    r.tickLength = -2 * r.tickLength;
    r.minorTickLength = r.tickLength / 2;
    r.minorStep = 1;
}

// A radial axis scaled automatically ends on the tick past the largest
// count (the step its range gives), so that the outer circle stands above
// every sector, on a round value, and the outermost labelled ring reaches
// the longest sector.
void reachNextTick(Chart* chart, ChartAxis& radial, double largest) {
    if ((radial.scaleTransform & 0xFF) != 0 || (radial.flags & (axislabel::logBits | axislabel::reciprocal))) return;
    double step = radial.majorStep;
    if (!prepareAxisTicks(chart, &radial, &step) || !(step > 0) || !std::isfinite(step)) return;
    step = std::max(step, 1.0); // counts
    const double end = (std::floor(largest / step) + 1) * step;
    if (std::isfinite(end) && end > largest) radial.maximum = end;
}

void emitRadius(Chart* chart, double cx, double cy, double r, double degrees) {
    const double a = degToRad(degrees);
    emitLineAt(chart, cx, cy, 0, cx + r * std::cos(a), cy + r * std::sin(a), 0);
}

} // namespace

int16_t roseSectorOf(double angle, double period, int16_t sectors, int16_t axial) {
    if (sectors <= 0 || !(period > 0)) return 0;
    double v = angle;
    if (!(v >= 0.0) || isMissingValue(v)) return 0;
    if (axial && v >= period / 2) v -= period / 2;
    if (!(v < period)) return 0;
    const auto k = static_cast<int32_t>(v / (period / sectors));
    return k < sectors ? static_cast<int16_t>(k + 1) : 0;
}

namespace {

// One sector of a rose as its label needs it: the count, the radius and
// the angles (degrees) it spans, the centre, and whether the sector is
// mirrored through the centre.
struct RoseSector {
    uint32_t count;
    double r;
    double a0, a1;
    double cx, cy;
    int16_t axial;
};

// The count of a sector at its middle angle, inside or outside its arc as
// the labels ask (twice for a mirrored sector). `text` is the caller's
// buffer for the formatted number.
void drawSectorLabel(Chart* chart, ChartAxis& radial, ChartCurve& slot, const RoseSector& sector, std::string& text) {
    const uint32_t count = sector.count;
    const double a0 = sector.a0, a1 = sector.a1, cx = sector.cx, cy = sector.cy;
    const int16_t axial = sector.axial;
    double r = sector.r;
    int32_t w = 0, h = 0;
    if (!formatNumberLabel(chart, &radial, count, 0, text, &w, &h, slot.valueLabels, 0)) {
        chart->stateFlags |= chartstate::error; // the label could not be measured
    } else {
        const double m = std::max(w, h) / 10000.0;
        if (slot.options3 & kLabelInward) r -= m;
        if (slot.options3 & kLabelOutward) r += m;
        const double mid = degToRad((a0 + a1) / 2);
        setAttributeRecord(chart, &slot.valueLabels.style.frame);
        for (int side = 0; side <= axial; ++side) {
            const double at = mid + side * std::numbers::pi;
            drawValueLabel(chart, toDrawingCoord(chart, cx + r * std::cos(at)),
                           toDrawingCoord(chart, cy + r * std::sin(at)), 0, 0, 0, &radial, count, 161, 0, nullptr,
                           slot.valueLabels.style, &slot);
        }
        setAttributes(chart, &slot.line2, &slot.fill2);
    }
}

} // namespace

int16_t drawRoseChart(Chart* chart) {
    chart->view.workWords[0] = 0;
    chart->view.workWords[1] = 0;
    ChartDataStore& store = chart->dataStore;
    const int32_t column = findAngleColumn(store);
    if (!column) {
        alertMessage(ids::analysis::notOneAngleColumn);
        return 0;
    }
    int16_t rescaleX = 0, rescaleY = 0;
    if (!prepareChart(chart, &rescaleX, &rescaleY)) return 0;
    int32_t values = 0;
    for (int32_t row = 1; row <= store.rows && values < 2; ++row)
        if (store.cells[row][column] < kMissingValue) ++values;
    if (!values) {
        // The angle column has no value: at least one is needed.
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(store, column), 1);
        return 0;
    }
    if (chart->kindFlags != chart->previousKindFlags && !chooseUnit(chart)) return 0;
    int16_t mode = chart->layoutMode;
    if (!(mode & (kRoseChartDegrees | kRoseChartRadians | kRoseChartGrads)))
        mode = static_cast<int16_t>(mode | kRoseChartDegrees);
    // A sector count the chart does not hold (a file may give 0) is the
    // unit's own.
    if (chart->sectorOption2 <= 0) chart->sectorOption2 = defaultSectors(mode);
    const int16_t sectors = chart->sectorOption2;
    const double period = periodOf(mode);
    const double width = period / sectors;
    const int16_t axial = chart->sectorOption != 0 ? 1 : 0;

    CountArray work;
    work.counts = static_cast<uint32_t*>(allocMem(static_cast<int32_t>(sizeof(uint32_t)) * (sectors + 1)));
    if (!work.counts) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    std::fill(work.counts, work.counts + sectors + 1, 0u);
    for (int32_t row = 1; row <= store.rows; ++row)
        ++work.counts[roseSectorOf(store.cells[row][column], period, sectors, axial)];

    ChartAxis& angle = chart->axes[0];
    ChartAxis& radial = chart->axes[3];
    const uint32_t largest = *std::max_element(work.counts + 1, work.counts + sectors + 1);
    if (largest == 0) {
        // Every direction lies outside the unit's circle (below zero or
        // past a full turn): there is no sector to draw, as if the column
        // were empty.
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(store, column), 1);
        return 0;
    }
    bool rescaled = false;
    if (rescaleY || largest >= radial.maximum) {
        if (!((chart->stateFlags & chartstate::rescaleY) && (radial.flags & kRoseChartKeptMaximum)))
            radial.flags &= ~kRoseChartKeptMaximum;
        radial.maximum = largest;
        if (radial.maximum - radial.minimum < 1.0) radial.maximum = radial.minimum + 1.0;
        radial.minimum = 0.0;
        radial.maximum += 0.5;
        rescaled = true;
    }
    ChartCurve& slot = chart->slots[1];
    slot.yColumn = column;
    slot.xAxis = 1;
    if (angle.placement == 0) firstUseOfAngleAxis(chart, mode);
    angle.valueMode = mode;
    angle.renderOption = chart->renderOption;
    angle.renderOption2 = chart->renderOption2 < 0 ? -1 : 1;
    angle.maximum = period;
    const double start = fromDegrees(angle.renderOption / 10.0, mode);
    registerElement(chart, 1, 0, 4, 0x204, kRoseChartRegistryParent);
    slot.yAxis = 4;
    if (radial.placement == 0) firstUseOfRadialAxis(chart);
    radial.valueMode = mode;
    if (rescaled) reachNextTick(chart, radial, largest);
    const auto t = static_cast<uint8_t>(radial.scaleTransform & 0xFF);
    double span = transformScale(t, radial.maximum) - transformScale(t, radial.minimum);
    if (!(span > 0) || !std::isfinite(span)) span = 1.0;
    const double f = radial.length / span;
    angle.flags &= ~kAxisWall;
    radial.flags &= ~kAxisWall;

    // The centre: both axes start there while the chart is drawn.
    const double R = radial.length;
    const double savedAngleX = angle.originX, savedAngleY = angle.originY;
    const double savedRadialX = radial.originX, savedRadialY = radial.originY;
    const double cx = angle.originX + R, cy = radial.originY + R;
    angle.originX = radial.originX = cx;
    angle.originY = radial.originY = cy;
    radial.endPoints[0] = toDrawingCoord(chart, cx - R);
    radial.endPoints[1] = toDrawingCoord(chart, cx + R);
    radial.endPoints[2] = toDrawingCoord(chart, cy + R);
    radial.endPoints[3] = toDrawingCoord(chart, cy - R);
    drawPolarAngleAxis(&radial, &angle, 1, chart);

    registerElement(chart, kSectorsId, 0, 3, 0x194, kRoseChartRegistryParent);
    setElementId(chart, kSectorsId, 0);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 1);
    if (slot.options & kRoseChartFilled) {
        setDrawFlags(chart, 0x208);
        if (slot.options5 & kRoseChartOutlined) setDrawFlags(chart, 1);
    } else {
        setDrawFlags(chart, 0x800);
    }
    setAttributes(chart, &slot.line2, &slot.fill2);
    slot.options5 |= kRoseChartSlotDrawn;
    chart->templateCurve.options5 |= kRoseChartSlotDrawn;

    const double step = angle.renderOption2 * width;
    std::string text;
    double a = start;
    for (int16_t k = 1; k <= sectors; ++k, a += step) {
        const uint32_t count = work.counts[k];
        double r = (count - radial.minimum) * f;
        double a0 = toDegrees(a, mode), a1 = toDegrees(a + step, mode);
        if (a1 < a0) std::swap(a0, a1);
        const int32_t t0 = tenthsOf(a0), t1 = tenthsOf(a1);
        emitArcAt(chart, cx, cy, 0, r, static_cast<int16_t>(t0), static_cast<int16_t>(t1));
        if (axial)
            emitArcAt(chart, cx, cy, 0, r, static_cast<int16_t>((t0 + 1800) % 3600),
                      static_cast<int16_t>((t1 + 1800) % 3600));
        emitRadius(chart, cx, cy, r, a0);
        emitRadius(chart, cx, cy, r, a1);
        if (axial && (chart->drawFlags & 0x01)) {
            emitRadius(chart, cx, cy, r, ((t0 + 1800) % 3600) / 10.0);
            emitRadius(chart, cx, cy, r, ((t1 + 1800) % 3600) / 10.0);
        }
        if ((slot.options3 & kRoseChartLabelsOn) && r <= radial.length && count != 0) {
            const RoseSector sector{.count = count, .r = r, .a0 = a0, .a1 = a1, .cx = cx, .cy = cy, .axial = axial};
            drawSectorLabel(chart, radial, slot, sector, text);
        }
    }
    if (chart->stateFlags & kRadialAxisShown) {
        registerElement(chart, 4, 0, 4, 0x204, kRoseChartRegistryParent);
        drawPolarRadiusAxis(&radial, 4, chart);
    }
    setDrawFlags(chart, 0x801);
    setPrimitiveLevel(chart, 255);
    setElementId(chart, 1, 0);
    setAttributes(chart, &angle.axisLine, &chart->plotFill);
    emitFullEllipse(chart, cx, cy, 0, R);
    angle.originX = savedAngleX;
    angle.originY = savedAngleY;
    radial.originX = savedRadialX;
    radial.originY = savedRadialY;
    registerElement(chart, kRoseChartRegistryParent, 0, 0, 0, 0);
    return 1;
}
