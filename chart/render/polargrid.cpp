/*
 * Draws the frame of a polar chart: spokes, ticks and labels around the circle, the radius axis,
 * and the circle itself. Both chart-level entry points end in drawPolarGrid, which draws the angle
 * axis, then the radius axis, then the circle. Each axis pass notes the next record index before
 * it emits, so that its extents can be gathered from its own records afterwards; while the chart
 * is measuring, that gathering is skipped. Element id and line attributes are current state of the
 * chart and must be set before the lines they apply to. Failures travel in the chart's error bit.
 */
#include "chart/render/polargrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "chart/layout/axislayout.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/ticklabel.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"

namespace {

// ChartAxis::valueMode (polarMode)
constexpr int16_t kDegrees = 0x02;
constexpr int16_t kRadians = 0x08;
constexpr int16_t kGrads = 0x10;
// Chart::layoutMode (coordinateMode): the chart is polar.
constexpr int16_t kPolarCoordinates = 0x02 | 0x04 | 0x08 | 0x10;
// ChartAxis::flags
constexpr uint32_t kMirrored = 0x04;
constexpr uint32_t kPolarGridFarSide = 0x02;
constexpr uint32_t kTicksPositive = 0x80;
constexpr uint32_t kLabelsPositive = 0x00800000;
// AxisTickSet::flags, NumberLabelFormat::style.flags
constexpr uint16_t kPolarGridGridOn = 0x01;
constexpr int16_t kPolarGridLabelsOn = 0x02;
// Identifier groups of the angle axis's parts.
constexpr int16_t kRadialGridGroup = 1; // 10000 + n
constexpr int16_t kMinorGridGroup = 8;  // 30500 + n
constexpr int16_t kMajorTickGroup = 9;  // 30600 + n, labels too
constexpr int16_t kMinorTickGroup = 10; // 30700 + n
constexpr int16_t kPolarGridRegistryParent = 20000;
// Minor ticks one circle gets at most.
constexpr int32_t kMaxMinorTicks = kMaxAngleTicks * 10;
// A label point this close to the centre's x (drawing units) is centred.
constexpr int32_t kCentredReach = 60;

struct CirclePoint {
    int32_t x, y;
};

// The point at `rho` drawing units from (cx, cy) at `degrees`.
CirclePoint pointAtPolarGrid(int32_t cx, int32_t cy, double rho, double degrees) {
    const double a = degToRad(degrees);
    // Angles run from the positive x side toward larger y, so rho 1000 at 0 degrees gives (cx +
    // 1000, cy). Fractions are cut toward zero.
    return {static_cast<int32_t>(std::trunc(cx + rho * std::cos(a))),
            static_cast<int32_t>(std::trunc(cy + rho * std::sin(a)))};
}

void lineBetween(Chart* chart, CirclePoint a, CirclePoint b) { emitLine(chart, a.x, a.y, 0, b.x, b.y, 0); }

bool isMeasuring(const Chart* chart) { return (chart->stateFlags & chartstate::measuring) != 0; }

// One past the present record count, which is the index the next emitted record will get. The 0
// returned while measuring is not used, as the callers then skip the extents.
int32_t nextIndex(Chart* chart) { return isMeasuring(chart) ? 0 : countRecords(chart->primitives, 0) + 1; }

} // namespace

// Turns an angle in degrees into the axis's unit and formats it, leaving the text's size in width
// and height. The degree bit wins over the other two, and with no unit bit set the value stays in
// degrees. Returns 0 when formatting or measuring fails.
int16_t formatAngleLabel(Chart* chart, const ChartAxis* angleAxis, double angle, std::string& text, int32_t* width,
                         int32_t* height) {
    const int16_t mode = angleAxis->valueMode;
    double v = angle;
    // An angle of 90 stays 90 in degrees, becomes about 1.5708 in radians and 100 in grads.
    if (!(mode & kDegrees)) {
        if (mode & kRadians)
            v = degToRad(angle);
        else if (mode & kGrads)
            v = angle / 360.0 * 400.0;
    }
    // The caller passes the offset from the start angle, which is negative when the circle runs
    // backwards; -90 is labelled 90.
    v = std::fabs(v);
    const NumberLabelFormat& labels = angleAxis->labels;
    if (!(mode & kDegrees) && (mode & kRadians) && labels.exponentForm) {
        if (angle == 0.0) {
            text = std::string(1, '0');
        } else {
            // The multiple of pi in the same format without power notation.
            NumberLabelFormat plain = labels;
            plain.exponentForm = 0;
            const double multiple = v / std::numbers::pi;
            if (!formatNumberLabel(chart, angleAxis, multiple, 0, text, width, height, plain, 1)) return 0;
            // Half a turn gives a multiple of 1 and reads "Pi" instead of a number times Pi; the
            // tolerance absorbs rounding in the conversion. A quarter turn gives the formatted 0.5
            // followed by " * Pi".
            text = std::fabs(multiple - 1.0) < 1e-12 ? std::string("Pi") : text + " * Pi";
        }
        // The text was changed after formatNumberLabel measured it, so its size has to be taken
        // again.
        return measureTextExtent(chart, text.c_str(), &labels.style, width, height, 1);
    }
    return formatNumberLabel(chart, angleAxis, v, 0, text, width, height, labels, 1);
}

// Sets the label beside its point so that the box extends away from the centre: to the right of
// points on the right, to the left of points on the left, and centred on points nearly above or
// below the centre. The right edge, divided by 10000, raises *rightmost when it lies further out.
void placeAngleLabel(Chart* chart, const char* text, const ChartTextStyle* style, int32_t cx, int32_t cy, int32_t px,
                     int32_t py, int32_t w, int32_t h, double* rightmost) {
    setAttributeRecord(chart, &style->frame);
    int32_t x = 0, y = 0;
    if (px > cx - kCentredReach && px < cx + kCentredReach) {
        x = px - w / 2;
        // With h = 200, a label above the centre gets y = py - 50. Below the centre the next line
        // makes it py - 150, so most of the box lies beyond the point on either side.
        y = py - h / 4;
        if (y < cy) y -= h / 2;
    } else if (px > cx) {
        x = px;
        y = py - h / 2;
    } else {
        x = px - w;
        y = py - h / 2;
    }
    emitStyledText(chart, x, y, 0, w, h, text, style, static_cast<uint16_t>(style->flags), 0);
    *rightmost = std::max(*rightmost, (static_cast<double>(x) + w) / 10000.0);
}

// Walks the circle once from the start angle and draws, for each major step, the spoke, the major
// tick, the minor ticks up to the next step and the label. Afterwards it registers the groups that
// were drawn. Returns 0 with the error bit set when a label cannot be formatted; nothing is
// registered then.
int16_t drawAngleTicks(Chart* chart, ChartAxis* angleAxis, int16_t angleNumber, int32_t radius, double* rightmost) {
    ChartAxis& a = *angleAxis;
    // The start angle is stored in tenths of a degree: 900 starts the circle at 90 degrees.
    const double a0 = a.renderOption / 10.0;
    AxisTickSet& majorGrid = a.tickSets[0];
    AxisTickSet& minorGrid = a.tickSets[1];
    setAttributes(chart, &majorGrid.line, &chart->secondFill);

    // Tick geometry across the circle (drawing units). A crossing tick (a
    // stored length below 0) is centred on the circle.
    const bool ticksPositive = (a.flags & kTicksPositive) != 0;
    // Ticks run from base + radius to that value less the length, so a positive length points
    // inward and a negated one outward. A stored 100 without the flag becomes -100 and reaches
    // from radius to radius + 100. A stored -100 becomes 100 with base 50 and reaches from radius
    // + 50 to radius - 50.
    const int64_t majorLength = ticksPositive ? a.tickLength : -static_cast<int64_t>(a.tickLength);
    const int64_t minorLength = ticksPositive ? a.minorTickLength : -static_cast<int64_t>(a.minorTickLength);
    const int64_t majorBase = a.tickLength < 0 ? majorLength / 2 : 0;
    const int64_t minorBase = a.minorTickLength < 0 ? minorLength / 2 : 0;
    int64_t labelAt = a.labelDistance;
    // When labels and ticks are on the same side and the tick is not a crossing one, the distance
    // counts from the tick's far end. With distance 150, tick length 100 and neither flag set,
    // majorLength is -100 and the label stands at radius + 250.
    if (((a.flags & kLabelsPositive) != 0) == ticksPositive)
        labelAt = majorBase == 0 ? labelAt - majorLength : labelAt + minorLength;
    else if (majorBase != 0)
        labelAt -= minorLength;
    const double oM = static_cast<double>(majorBase + radius);
    const double ok = static_cast<double>(minorBase + radius);
    const double L = static_cast<double>(labelAt + radius);
    const double M = static_cast<double>(majorLength);
    const double k = static_cast<double>(minorLength);

    const int32_t cx = toDrawingCoord(chart, a.originX);
    const int32_t cy = toDrawingCoord(chart, a.originY);
    const CirclePoint centre{cx, cy};
    const double direction = a.renderOption2 < 0 ? -1.0 : 1.0;
    // The range stops just short of a full turn so that the closing tick does not repeat the first
    // one: a step of 30 gives ticks at offsets 0 to 330, and 360 falls outside.
    const double last = a0 + direction * 359.9;
    const double step = direction * a.majorStep;
    // Negative counts become 0, which keeps the divisor minorCount + 1 at 1 or more.
    const int32_t minorCount = std::max<int32_t>(a.minorStep, 0);
    const bool majorGridOn = (majorGrid.flags & kPolarGridGridOn) != 0;
    const bool minorGridOn = (minorGrid.flags & kPolarGridGridOn) != 0;
    const bool labelsOn = (a.labels.style.flags & kPolarGridLabelsOn) != 0;

    // Both counters start at 1 and are lowered before they are tested, so the first tick gets its
    // spoke and its label.
    int32_t gridCounter = 1, labelCounter = 1, minorTicks = 0;
    bool majorDrawn = false, minorDrawn = false;
    std::string text;
    double theta = a0;
    for (int32_t tick = 0; tick < kMaxAngleTicks && isInRange(theta, a0, last); ++tick) {
        --gridCounter;
        --labelCounter;
        if (majorGridOn && gridCounter <= 0) {
            // The length field is the number of ticks to skip between spokes. With 2, the counter
            // goes from 0 to 3 and spokes fall on ticks 0, 3 and 6.
            gridCounter += majorGrid.length + 1;
            setElementId(chart, angleNumber, kRadialGridGroup);
            setAttributes(chart, &majorGrid.line, &chart->secondFill);
            lineBetween(chart, pointAtPolarGrid(cx, cy, radius, theta), centre);
        }
        // The minor ticks and minor grid lines are drawn inside this branch, so a major tick
        // length of 0 leaves them out as well.
        if (M != 0) {
            setAttributes(chart, &a.tickLine, &chart->secondFill);
            setElementId(chart, angleNumber, kMajorTickGroup);
            lineBetween(chart, pointAtPolarGrid(cx, cy, oM, theta), pointAtPolarGrid(cx, cy, oM - M, theta));
            majorDrawn = true;
            // Signed like step, so minor ticks follow the direction of the circle. A step of 30
            // with 2 minor ticks gives 10, placing them at theta + 10 and theta + 20.
            const double delta = step / (minorCount + 1);
            // Starts afresh at each major tick and begins at the full interval, since the major
            // tick counts as the line before it. With length 1, minor ticks 2, 4 and so on get a
            // grid line.
            int32_t minorGridCounter = minorGrid.length + 1;
            // minorTicks is not reset per major tick; its limit holds for the whole circle.
            for (int32_t j = 1; j <= minorCount && minorTicks < kMaxMinorTicks; ++j, ++minorTicks) {
                const double phi = theta + j * delta;
                --minorGridCounter;
                if (minorGridOn && minorGridCounter <= 0) {
                    minorGridCounter += minorGrid.length + 1;
                    setElementId(chart, angleNumber, kMinorGridGroup);
                    setAttributes(chart, &minorGrid.line, &chart->secondFill);
                    lineBetween(chart, pointAtPolarGrid(cx, cy, radius, phi), centre);
                }
                setAttributes(chart, &a.minorTickLine, &chart->secondFill);
                setElementId(chart, angleNumber, kMinorTickGroup);
                lineBetween(chart, pointAtPolarGrid(cx, cy, ok, phi), pointAtPolarGrid(cx, cy, ok - k, phi));
                minorDrawn = true;
            }
        }
        int32_t w = 0, h = 0;
        // The value counts from the start angle: with a start of 90, the tick at 120 is labelled
        // 30. Text is formatted even for ticks that show no label, so a failure there also ends
        // the drawing.
        if (!formatAngleLabel(chart, &a, theta - a0, text, &w, &h)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        setElementId(chart, angleNumber, kMajorTickGroup);
        if (labelsOn && labelCounter <= 0) {
            labelCounter += a.labelOption + 1;
            // Labels share the group of the major ticks, so a label alone is enough to have the
            // group considered for registration when the tick length is 0.
            majorDrawn = true;
            const CirclePoint p = pointAtPolarGrid(cx, cy, L, theta);
            placeAngleLabel(chart, text.c_str(), &a.labels.style, cx, cy, p.x, p.y, w, h, rightmost);
        }
        // A step that no longer moves the angle ends the circle.
        const double next = theta + step;
        if (!(next != theta)) break;
        theta = next;
    }

    // Registration waits until the loop is done, so each group is registered once for the circle,
    // and only when its line has a width above 0.
    if (majorDrawn && a.tickLine.width > 0)
        registerElement(chart, angleNumber, kMajorTickGroup, 4, 0x205, kPolarGridRegistryParent);
    if (minorDrawn && a.minorTickLine.width > 0)
        registerElement(chart, angleNumber, kMinorTickGroup, 4, 0x205, kPolarGridRegistryParent);
    if (majorGridOn && majorGrid.line.width > 0)
        registerElement(chart, angleNumber, kRadialGridGroup, 4, 0x204, kPolarGridRegistryParent);
    if (minorGridOn && minorGrid.line.width > 0)
        registerElement(chart, angleNumber, kMinorGridGroup, 4, 0x204, kPolarGridRegistryParent);
    return 1;
}

// Draws the angle axis and adds its extents to the chart's. It returns 1 even when the ticks
// failed; a caller learns of that from the chart's error bit.
int16_t drawPolarAngleAxis(ChartAxis* radiusAxis, ChartAxis* angleAxis, int16_t angleNumber, Chart* chart) {
    setDrawFlags(chart, 0x801);
    setPrimitiveLevel(chart, 255);
    // Must be taken before anything is emitted, or the extents would miss the first records of
    // this axis.
    const int32_t first = nextIndex(chart);
    double rightmost = -std::numeric_limits<double>::infinity();
    drawAngleTicks(chart, angleAxis, angleNumber, toDrawingCoord(chart, radiusAxis->length), &rightmost);
    if (!isMeasuring(chart))
        accumulateItemExtents(chart->primitives, first, countRecords(chart->primitives, 0),
                              static_cast<int16_t>(10000 + angleNumber), &angleAxis->axisExtent,
                              &angleAxis->itemExtent);
    const double R = radiusAxis->length;
    // The item extent is overwritten with the square around the circle, so ticks and labels
    // outside it do not enlarge the plot extent; they count through axisExtent in the text extent.
    // An origin of 5 and a length of 3 give 2 to 8, in drawing units.
    ExtentBox& square = angleAxis->itemExtent;
    square.minX = toDrawingCoord(chart, angleAxis->originX - R);
    square.maxX = toDrawingCoord(chart, angleAxis->originX + R);
    square.maxY = toDrawingCoord(chart, angleAxis->originY + R);
    square.minY = toDrawingCoord(chart, angleAxis->originY - R);
    square.minZ = square.maxZ = 0;
    unionExtent3D(&chart->textExtent, &angleAxis->axisExtent);
    unionExtent3D(&chart->plotExtent, &square);
    unionExtent3D(&chart->depthExtent, &square);
    return 1;
}

void drawPolarRadiusAxis(ChartAxis* radiusAxis, int16_t radiusNumber, Chart* chart) {
    // Without a polar layout bit neither the axis nor its extents are added.
    if (!(chart->layoutMode & kPolarCoordinates)) return;
    const int32_t first = nextIndex(chart);
    // Kept aside because the axis is drawn with the mirrored bit cleared and gets it back right
    // after.
    const uint32_t mirrored = radiusAxis->flags & kMirrored;
    radiusAxis->flags &= ~(kMirrored | kPolarGridFarSide);
    drawAxis(-1000, radiusAxis, radiusNumber, chart, 0);
    radiusAxis->flags |= mirrored;
    if (!isMeasuring(chart))
        accumulateItemExtents(chart->primitives, first, countRecords(chart->primitives, 0),
                              static_cast<int16_t>(10000 + radiusNumber), &radiusAxis->axisExtent,
                              &radiusAxis->itemExtent);
    unionExtent3D(&chart->textExtent, &radiusAxis->axisExtent);
    unionExtent3D(&chart->plotExtent, &radiusAxis->itemExtent);
    unionExtent3D(&chart->depthExtent, &radiusAxis->itemExtent);
}

// The circle comes last, after both axis passes have gathered their extents; the square set by the
// angle axis already allows for it. Ticks are centred on the angle axis's origin and the circle on
// the radius axis's, so the two origins must agree for the ticks to sit on the circle.
void drawPolarGrid(ChartAxis* radiusAxis, int16_t radiusNumber, ChartAxis* angleAxis, int16_t angleNumber,
                   Chart* chart) {
    drawPolarAngleAxis(radiusAxis, angleAxis, angleNumber, chart);
    drawPolarRadiusAxis(radiusAxis, radiusNumber, chart);
    // The passes before leave their own element ids set, so the circle needs its id set anew.
    setElementId(chart, angleNumber, 0);
    setAttributes(chart, &angleAxis->axisLine, &chart->secondFill);
    emitFullEllipse(chart, radiusAxis->originX, radiusAxis->originY, 0, radiusAxis->length);
}

int16_t drawChartPolarGrid(Chart* chart) {
    // Only an error raised during this call is reported; if the bit was already set, the result is
    // 1. Axis numbers count from 1, hence the - 1 in the array indexes below.
    const bool failedBefore = (chart->stateFlags & chartstate::error) != 0;
    drawPolarGrid(&chart->axes[axisLeftY - 1], axisLeftY, &chart->axes[axisBottomX - 1], axisBottomX, chart);
    return !failedBefore && (chart->stateFlags & chartstate::error) ? 0 : 1;
}

// Draws the same picture without the angle axis's spokes by clearing the grid bit in both tick
// sets of both axes for the duration of the call. The saved flag words are put back whether or not
// the drawing succeeded, so no return may come between clearing and restoring.
int16_t drawChartPolarAxes(Chart* chart) {
    ChartAxis* const axes[2] = {&chart->axes[axisLeftY - 1], &chart->axes[axisBottomX - 1]};
    uint16_t kept[2][2] = {};
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 2; ++k) {
            kept[a][k] = axes[a]->tickSets[k].flags;
            axes[a]->tickSets[k].flags &= static_cast<uint16_t>(~kPolarGridGridOn);
        }
    const int16_t drawn = drawChartPolarGrid(chart);
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 2; ++k) axes[a]->tickSets[k].flags = kept[a][k];
    return drawn;
}
