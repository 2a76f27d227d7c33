/*
 * Derives one layout bit of each curve from the chart's kind flags and the curve's own options.
 * The bit is set or cleared afresh and is never an input of the tests, so repeated calls give the
 * same result.
 */
#include "chart/model/curvemarks.h"

#include "chart/model/chart.h"

void markCurve(const Chart* chart, ChartCurve* c, int32_t number) {
    const uint32_t k = chart->kindFlags;
    const uint32_t o = c->options;
    const uint32_t p = c->options5;
    bool set;
    // The first matching branch decides: with 0x200 in options5, kind flag 0x4 no longer counts.
    if ((k & 0x2000) && (k & 0x1))
        set = true;
    else if (p & 0x200)
        set = (o & 0x200) || ((o & 0x8) && !(o & 0x200000)) || (number == 1 && (o & 0x10));
    else
        set = (p & 0x400) || ((p & 0x100) && !(o & 0x2000000)) || ((p & 0x800) && (o & 0x200)) ||
              (p & (0x1000 | 0x4000 | 0x2000)) || (k & 0x4) || ((k & 0x8) && (o & 0x200));
    c->options5 = set ? (p | kCurveLayoutBit) : (p & ~kCurveLayoutBit);
}

void markCurves(Chart* chart) {
    markCurve(chart, &chart->templateCurve, 0);
    for (int n = 0; n < kChartSlotCount; ++n) markCurve(chart, &chart->slots[n], n);
}
