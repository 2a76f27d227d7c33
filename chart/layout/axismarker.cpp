// Axis markers.
#include "chart/layout/axismarker.h"

#include "chart/layout/chartgeometry.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"

namespace {

constexpr uint32_t kMarkerFarSide = 0x02;            // ChartAxis::flags: the axis lies on the far side
constexpr int16_t kMarkerCartesianAxis = 0x01;       // ChartAxis::valueMode
constexpr uint32_t kMarkerColourScaleAxis = 0x20000; // kind flags byte 2 bit 0x02

// The pointer is tested before its first character is read, so null and empty text both count as
// no text.
bool hasText(const AxisMark& marker) { return marker.text && *marker.text; }

// The z of the axis's far corner, the origin's z without a computation.
double farCornerZ(const Chart* chart, const ChartAxis* axis, int16_t n) {
    // The axis number counts from 1 while the array counts from 0. The range test keeps the index
    // within 0 to 20, and any other number falls back to the axis's own z.
    const ChartLayoutWork* work = getLayoutWork(chart);
    return work && n >= 1 && n <= 21 ? work->farCorner[n - 1][2] : axis->offset;
}

// Turns an anchor into the left edge of the text: with x = 100 and w = 40, alignment 1 gives 60,
// alignment 2 gives 80 and any other value leaves 100.
void horizontalAlign(const AxisMark& marker, int32_t w, int32_t* x) {
    if (marker.style.charStyle.alignment == 1)
        *x -= w;
    else if (marker.style.charStyle.alignment == 2)
        *x -= w / 2;
}

} // namespace

int16_t isMarkerValue(double value, const ChartAxis* axis) {
    // The comparison is exact, with no tolerance, so a value that differs by rounding does not
    // match. Markers without text are passed over even if their line is drawn.
    for (const AxisMark& marker : axis->marks)
        if (marker.kind && hasText(marker) && marker.position == value) return 1;
    return 0;
}

// Draws the marker line from just outside the axis across the plot by crossDistance, then sets the
// label beyond the line's outer end. Axes placed in the Y range get a horizontal line, the others
// a vertical one.
void drawAxisMarker(Chart* chart, const ChartAxis* axis, int16_t group, int16_t axisNumber, double factor,
                    const AxisMark& marker, double crossDistance) {
    if (!marker.kind || !isInRange(marker.position, axis->minimum, axis->maximum)) return;
    const bool text = hasText(marker);
    // A line width of zero alone does not end the work, because the label still has to be placed.
    if (marker.line.width <= 0 && !text) return;
    const int16_t parent = (chart->kindFlags & kMarkerColourScaleAxis) && axisNumber == 21 ? 23100 : 20000;
    registerElement(chart, axisNumber, group, 4, 0x205, parent);
    setElementId(chart, axisNumber, group);

    const uint8_t t = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    // Both values are transformed before the subtraction, so distances follow the axis scale. With
    // a transform that changes nothing, minimum 10, position 25 and factor 2 give 30.
    const double p = (transformScale(t, marker.position) - transformScale(t, axis->minimum)) * factor;
    const bool far = (axis->flags & kMarkerFarSide) != 0;
    // This sign applies to both size2 and size1, so line start and label move the same way from
    // the axis: to larger coordinates on the far side, to smaller ones otherwise.
    const int32_t side = far ? 1 : -1;
    const int32_t z = toDrawingCoord(chart, axis->offset);
    const int32_t zFar = toDrawingCoord(chart, farCornerZ(chart, axis, axisNumber));
    setAttributes(chart, &marker.line, nullptr); // the chart keeps no fill of its axis parts
    int32_t w = 0, h = 0;
    // A failed measurement or a negative size drops only the label; the line is still emitted.
    const bool measured =
        text && measureTextExtent(chart, marker.text, &marker.style, &w, &h, 1) == 1 && w >= 0 && h >= 0;

    if (axis->placement >= axisLeftY && axis->placement <= axisLastFurtherY) {
        // Without the Cartesian bit the value becomes the radius of a circle around the axis
        // origin, and the return leaves out the label.
        if (!(axis->valueMode & kMarkerCartesianAxis)) {
            emitFullEllipse(chart, axis->originX, axis->originY, axis->offset, p);
            return;
        }
        const int32_t y = toDrawingCoord(chart, axis->originY + p);
        const int32_t x0 = toDrawingCoord(chart, axis->originX);
        const int32_t xFar = toDrawingCoord(chart, axis->originX + crossDistance);
        // On the near side, x0 = 500, size2 = 20 and size1 = 10 start the line at 480 and anchor
        // the label at 470.
        const int32_t start = x0 + side * marker.size2;
        emitLine(chart, start, y, z, xFar, y, zFar);
        if (!measured) return;
        int32_t x = start + side * marker.size1;
        if (marker.option) {
            const int16_t angle = marker.style.angle;
            int32_t ax = x, ay = y;
            // Rotated near-side text is moved back by its width along its own direction so that it
            // ends at the anchor. The next step moves half the height at a right angle (900 tenths
            // of a degree) to centre it on the line.
            if (!far) offsetAlongAngle(ax, ay, -w, &ax, &ay, angle);
            offsetAlongAngle(ax, ay, h / 2, &ax, &ay, static_cast<int16_t>(angle - 900));
            emitStyledText(chart, ax, ay, z, w, h, marker.text, &marker.style, 0, angle);
        } else {
            if (!far) x -= w;
            emitStyledText(chart, x, y - h / 2, z, w, h, marker.text, &marker.style, 0, 0);
        }
        return;
    }
    const int32_t x = toDrawingCoord(chart, axis->originX + p);
    const int32_t y0 = toDrawingCoord(chart, axis->originY);
    const int32_t yFar = toDrawingCoord(chart, axis->originY + crossDistance);
    const int32_t start = y0 + side * marker.size2;
    emitLine(chart, x, start, z, x, yFar, zFar);
    if (!measured) return;
    const bool exchanged = (chart->stateFlags & chartstate::turned) != 0;
    // The style's angle counts only when option is set; otherwise the label is emitted with angle
    // 0, whatever the style holds.
    const int16_t angle = marker.option ? marker.style.angle : int16_t{0};
    int32_t ax = x, ay = start + side * marker.size1;
    if (!marker.option && !exchanged) {
        // Text is placed by its top edge, so on the near side it is raised by its full height to
        // end at the anchor.
        if (!far) ay -= h;
        horizontalAlign(marker, w, &ax);
    } else if (angle != 0) {
        if (!far) offsetAlongAngle(ax, ay, -w, &ax, &ay, angle);
        offsetAlongAngle(ax, ay, h / 2, &ax, &ay, static_cast<int16_t>(angle - 900));
    } else {
        if (exchanged) ay -= h;
        horizontalAlign(marker, w, &ax);
    }
    emitStyledText(chart, ax, ay, z, w, h, marker.text, &marker.style, 0, angle);
}
