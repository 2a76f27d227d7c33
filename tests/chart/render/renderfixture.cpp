/*
 * Builds charts that are ready to be drawn into and reads back what was drawn. makeRenderChart
 * initialises a chart, passes it to its owning pointer, begins output and sets up the Cartesian
 * axes, which makePolarChart then turns into an angle and a radius axis. The readers copy the
 * points out of the chart's records but keep borrowed style pointers, so their results must not be
 * used after the chart is gone.
 */
#include "renderfixture.h"

#include <algorithm>

#include "chart/layout/emitstate.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

void RenderChartDeleter::operator()(Chart* chart) const {
    endChartOutput(chart);
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    // Comes last because the calls above still work on the chart.
    freeChart(chart, 1);
}

RenderChartPtr makeRenderChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    RenderChartPtr owned(chart);
    beginChartOutput(chart);
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    for (ChartAxis* a : {&x, &y}) {
        a->minimum = 0;
        a->maximum = 10;
        a->length = 10;
        a->scaleFactor = 1;
        a->scaleTransform = 0;
        a->originX = a->originY = a->offset = 0;
        a->valueMode = 0x01;
    }
    x.placement = 1;
    y.placement = 4;
    // Least x, greatest x, greatest y, least y: 10 cm at 10000 units each.
    const int32_t box[4] = {0, 100000, 100000, 0};
    for (int i = 0; i < 4; ++i) y.endPoints[i] = x.endPoints[i] = box[i];
    chart->slots[1].line2.width = 1;
    chart->slots[1].xAxis = 1;
    chart->slots[1].yAxis = 4;
    return owned;
}

RenderChartPtr makePolarChart() {
    RenderChartPtr chart = makeRenderChart();
    ChartAxis& angle = chart->axes[0];
    ChartAxis& radius = chart->axes[3];
    angle.valueMode = 0x02;
    angle.minimum = 0;
    angle.maximum = 360;
    angle.originX = 5;
    angle.originY = 5;
    angle.renderOption = 0;
    angle.renderOption2 = 1;
    radius.originX = 5;
    radius.originY = 5;
    radius.length = 5;
    radius.minimum = 0;
    radius.maximum = 10;
    // Centimetres per unit of value, 5 / 10. It is set by hand here and has to change together
    // with the length or the limits.
    radius.scaleFactor = 0.5;
    return chart;
}

std::vector<EmittedPrimitive> emittedPrimitives(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        const ChartPoint* pts = primitivePoints(p);
        out.push_back({primitiveKind(p), primitiveDrawFlags(p), std::vector<ChartPoint>(pts, pts + p->pointCount),
                       p->elementId, p->ownerIndex, p->attrRecord, p->attrData});
    }
    return out;
}

std::vector<EmittedPrimitive> drawnPrimitives(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : emittedPrimitives(chart))
        if (p.kind != primkind::none) out.push_back(std::move(p));
    return out;
}

// The width of a polygon at height y (its points at that height).
int32_t widthAt(const EmittedPrimitive& p, int32_t y) {
    int32_t lo = 0, hi = 0;
    // Lets the first match set both bounds. Points at 300 and 500 give 200; starting from 0 would
    // give 500. Only corners exactly at y count, not edges crossing it.
    bool any = false;
    for (const ChartPoint& q : p.points) {
        if (q.y != y) continue;
        lo = any ? std::min(lo, q.x) : q.x;
        hi = any ? std::max(hi, q.x) : q.x;
        any = true;
    }
    return hi - lo;
}
