/*
 * Routes a chart to the renderer of its kind by testing the kind bits in a fixed order, where the
 * first match wins. The curves' text styles and feature masks are prepared before the renderer is
 * called. The renderers come from one table behind a single shared pointer, which the query and
 * the dispatch both read. A chart that matches no test is left untouched for the standard passes.
 */
#include "chart/layout/chartkinds.h"

#include "chart/layout/featuremasks.h"
#include "chart/model/chart.h"

namespace {

constexpr ChartKindOps kNoKindOps{};
// Never null, so readers dereference it without a test; an installed table must outlive its use
// here.
const ChartKindOps* gKindOps = &kNoKindOps;

// A renderer that is not there fails the chart.
int16_t failMissing(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// The text styles of the slots from the template, unless the chart was
// computed before with a kind of its own; then the feature masks of the
// template and of every curve.
void prepareCurves(Chart* chart) {
    // A previous kind of 0 or of bit 0x1 alone lies outside the mask, so the styles are spread;
    // after 0x200 they are kept.
    if (!(chart->previousKindFlags & kComputedKindMask)) spreadTemplateTextStyle(chart);
    refreshChartFeatures(chart, kChartSlotCount - 1);
}

// Kinds whose curves all take the template's masks.
void spreadTemplate(Chart* chart, bool always) {
    if (always || !(chart->previousKindFlags & kComputedKindMask)) spreadTemplateTextStyle(chart);
    spreadTemplateFeatures(chart);
}

template <typename Render, typename... Args>
int16_t render(Chart* chart, Render renderer, Args... args) {
    // An empty slot is noticed only here, after the preparation has already changed the curves.
    return renderer ? renderer(args...) : failMissing(chart);
}

} // namespace

void setChartKindOps(const ChartKindOps* ops) { gKindOps = ops ? ops : &kNoKindOps; }
const ChartKindOps* getChartKindOps() { return gKindOps; }

// Keep the tests in the order of dispatchChartKind: for kind 0x204 both must pick the table slot,
// not the area one.
bool rendersChartKind(uint32_t kind, int16_t subtype) {
    const ChartKindOps& ops = *gKindOps;
    if (kind & 0x200) return ops.renderTableChart;
    if (kind & 0x80) return ops.renderMultiColumnChart;
    if (kind & 0x100) return ops.renderXYPairChart;
    if (kind & 0x20) return ops.renderSpecialChart;
    if (kind & 0x40) return ops.renderCircularChart;
    if ((kind & 0x02) && subtype >= 1 && subtype <= 6) return ops.renderPieChart;
    if (kind & 0x04) return ops.renderAreaSurfaceChart;
    if (kind & 0x1000) return ops.renderMeshChart;
    if (kind & 0x08) return ops.renderAreaSurfaceChart;
    if (kind & 0x01000000) return ops.renderFileObjectChart;
    return true;
}

int16_t dispatchChartKind(void* window, Chart* chart, ColumnTypeCounts* counts) {
    const ChartKindOps& ops = *gKindOps;
    const uint32_t kind = chart->kindFlags;
    if (kind & 0x200) {
        prepareCurves(chart);
        return render(chart, ops.renderTableChart, window, chart);
    }
    if (kind & 0x80) {
        prepareCurves(chart);
        return render(chart, ops.renderMultiColumnChart, chart);
    }
    if (kind & 0x100) {
        prepareCurves(chart);
        return render(chart, ops.renderXYPairChart, chart);
    }
    if (kind & 0x20) {
        prepareCurves(chart);
        return render(chart, ops.renderSpecialChart, chart);
    }
    if (kind & 0x40) {
        spreadTemplate(chart, true);
        return render(chart, ops.renderCircularChart, chart);
    }
    // Any other subtype falls through to the later bits and, if none is set, to the standard
    // passes.
    if ((kind & 0x02) && chart->subtype >= 1 && chart->subtype <= 6) {
        prepareCurves(chart);
        const int16_t variant = chart->subtype >= 4 ? 1 : 0;
        // Subtype 5 gives variant 1, form 1: angle 35, not split. Subtype 3 gives variant 0, form
        // 2: angle 35, split.
        const int16_t form = static_cast<int16_t>((chart->subtype - 1) % 3);
        return render(chart, ops.renderPieChart, chart, variant, static_cast<int16_t>(form == 0 ? 90 : 35),
                      static_cast<int16_t>(form == 2));
    }
    if (kind & 0x04) {
        spreadTemplate(chart, false);
        return render(chart, ops.renderAreaSurfaceChart, chart, counts);
    }
    if (kind & 0x1000) {
        prepareCurves(chart);
        return render(chart, ops.renderMeshChart, chart, counts);
    }
    // Shares the renderer of 0x04, but refreshes the masks curve by curve instead of spreading the
    // template's.
    if (kind & 0x08) {
        prepareCurves(chart);
        return render(chart, ops.renderAreaSurfaceChart, chart, counts);
    }
    if (kind & 0x01000000) {
        prepareCurves(chart);
        return render(chart, ops.renderFileObjectChart, chart);
    }
    return kStandardChartKind;
}
