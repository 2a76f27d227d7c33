/*
 * Places the bar of a colour scale beside the plot and draws it with its axis. placeColourScale
 * settles the side in legendFlags and has to come before layoutColourScale, which takes a scale
 * without the below bit as standing on the right. A nonzero legendOption makes the layout compute
 * the geometry afresh; setUpScaleAxis stores it in the axis record in cm and clears the option, so
 * later layouts draw from the stored values.
 */
#include "chart/layout/colourscale.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axislayout.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendlayout.h"
#include "chart/model/chart.h"
#include "chart/model/chartaxis.h"

namespace {

constexpr int16_t kScaleAxis = 21;
constexpr int16_t kColourScaleGroup = 23100;

// A position through whole drawing units (halves away from zero) in cm.
double toWholeUnits(double cm) {
    // One cm is 10000 units: -1.23456 cm is -12345.6 units and becomes -1.2346 cm.
    const double units = cm * 10000.0;
    return (units < 0 ? -std::floor(-units + 0.5) : std::floor(units + 0.5)) / 10000.0;
}

ChartAxis& scaleAxis(Chart* chart) { return chart->axes[kScaleAxis - 1]; }

void setUpScaleAxis(Chart* chart) {
    ChartAxis& axis = scaleAxis(chart);
    const ExtentBox& frame = chart->plotExtent;
    const double left = frame.minX / 10000.0, bottom = frame.minY / 10000.0;
    const double width = (frame.maxX - frame.minX) / 10000.0, height = (frame.maxY - frame.minY) / 10000.0;
    const bool below = chart->legendFlags & colourscale::below;
    const double length = below ? width : height;
    // A 3 cm bar is 0.3 cm thick, an 8 cm bar 0.5 cm.
    const double thickness = std::min(length / 10, 0.5);
    double originX, originY, cornerX, cornerY;
    if (below) {
        originX = cornerX = left + (width - length) / 2;
        // The origin is the edge away from the plot, and the near edge keeps 0.5 cm from the
        // texts: with the lowest text at 5 cm and a thickness of 0.5 the bar spans 4.0 to 4.5.
        originY = chart->textExtent.minY / 10000.0 - thickness - 0.5;
        cornerY = originY + thickness;
    } else {
        originX = chart->textExtent.maxX / 10000.0 + thickness + 0.5;
        cornerX = originX - thickness;
        originY = cornerY = bottom + (height - length) / 2;
    }
    axis.placement = below ? 1 : 4;
    axis.length = toWholeUnits(length);
    axis.originX = toWholeUnits(originX);
    axis.originY = toWholeUnits(originY);
    axis.values[2] = toWholeUnits(cornerX);
    axis.values[3] = toWholeUnits(cornerY);
    const int16_t alignment = below ? 2 : 4;
    axis.labels.style.charStyle.alignment = alignment;
    axis.labels2.style.charStyle.alignment = alignment;
    axis.labels.style.angle = below ? 0 : 900;
    axis.labels2.style.angle = below ? 0 : 900;
    axis.offsetValue = 0;
    for (int i = 1; i < 10; ++i) axis.offsets[i][0] = axis.offsets[i][1] = 0;
    chart->legendOption = 0;
}

} // namespace

void placeColourScale(Chart* chart) {
    if (chart->legendOption == 0) return;
    if (chart->legendFlags & (colourscale::below | colourscale::right)) return;
    // Below is chosen only when the texts end more than 3 cm (30000 units) above y = 0.
    chart->legendFlags |= chart->textExtent.minY > 30000 ? colourscale::below : colourscale::right;
    chart->legendFlags &= ~colourscale::hidden;
}

int16_t layoutColourScale(Chart* chart) {
    if (chart->legendFlags & colourscale::hidden) return 1;
    if (chart->legendOption != 0) setUpScaleAxis(chart);
    registerElement(chart, kScaleAxis, 0, 4, 0x214, kColourScaleGroup);
    ChartAxis& axis = scaleAxis(chart);
    const int32_t originX = static_cast<int32_t>(std::lround(axis.originX * 10000));
    const int32_t originY = static_cast<int32_t>(std::lround(axis.originY * 10000));
    const int32_t cornerX = static_cast<int32_t>(std::lround(axis.values[2] * 10000));
    const int32_t cornerY = static_cast<int32_t>(std::lround(axis.values[3] * 10000));
    const int32_t length = static_cast<int32_t>(std::lround(axis.length * 10000));
    int32_t left, top, width, height;
    // y grows upwards. In both cases top - height gives originY again, so the rectangle is passed
    // by its lower left corner.
    if (chart->legendFlags & colourscale::below) {
        left = originX;
        top = cornerY;
        height = cornerY - originY;
        width = length;
    } else {
        left = cornerX;
        top = originY + length;
        width = originX - cornerX;
        height = length;
    }
    setElementId(chart, kScaleAxis, 0);
    setDrawFlags(chart, drawflag::outline);
    setPrimitiveLevel(chart, 255);
    // An unfilled bar sends the clearing command, since a filled flag set for an earlier element
    // would otherwise stay in force.
    setDrawFlags(chart, chart->legendFill.kind != 0 ? drawflag::filled : drawflag::clearFilled);
    setAttributes(chart, &chart->legendFrame, &chart->legendFill);
    emitRectangle(chart, left, top - height, width, height);
    // Kept across drawAxis and put back before the failure test, so the plot's box is the same
    // after either outcome.
    const ExtentBox plot = chart->plotExtent;
    const int16_t laidOut = drawAxis(-1000, &axis, kScaleAxis, chart, 0);
    chart->plotExtent = plot;
    if (!laidOut) return 0;
    registerElement(chart, kColourScaleGroup, 0, 0, 0, 0);
    return 1;
}
