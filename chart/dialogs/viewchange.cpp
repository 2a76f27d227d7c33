// The change record of a chart's 3-D view and the service that applies a
// change record with undo.
#include "chart/dialogs/viewchange.h"

#include <utility>

#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartrecalc.h"
#include "resources/stringids.h"

namespace {

// The record's values and the chart's, paired; `take` copies, else swaps.
void pairValues(ViewChangeRecord* r, ChartView& v, bool take) {
    auto both = [take](double& mine, double& theirs) {
        if (take)
            mine = theirs;
        else
            std::swap(mine, theirs);
    };
    both(r->angleX, v.angles[0]);
    both(r->angleY, v.angles[1]);
    both(r->shadingPercent, shadingPercent(v));
    both(r->viewScale, viewScale(v));
    for (int i = 0; i < 3; ++i) {
        both(r->light[i], lightPosition(v)[i]);
        both(r->secondPoint[i], secondPoint(v)[i]);
    }
    both(r->eyeX, eyeX(v));
    both(r->eyeY, eyeY(v));
    both(r->eyeDistance, eyeDistance(v));
    both(r->obliqueX, obliqueX(v));
    both(r->obliqueY, obliqueY(v));
    both(r->halfObliqueX, halfObliqueX(v));
    both(r->halfObliqueY, halfObliqueY(v));
    if (take)
        r->projection = sceneProjection(v);
    else
        std::swap(r->projection, sceneProjection(v));
}

void pairPlace(ViewChangeRecord* r, Chart* chart, bool take) {
    if (take) {
        r->originX = chart->originX;
        r->originY = chart->originY;
        for (int i = 0; i < kChartAxisCount; ++i) r->axisLengths[i] = chart->axes[i].length;
    } else {
        std::swap(r->originX, chart->originX);
        std::swap(r->originY, chart->originY);
        for (int i = 0; i < kChartAxisCount; ++i) std::swap(r->axisLengths[i], chart->axes[i].length);
    }
}

// The scene box that goes with the eye; a chart never prepared has none
// (an empty box, from which the eye is not rescaled).
void pairSceneExtent(ViewChangeRecord* r, Chart* chart, bool take) {
    if (take) {
        const SceneWork* work = findSceneWork(chart);
        r->sceneExtent = work ? work->savedExtent : ExtentBox{};
    } else if (SceneWork* work = getSceneWork(chart)) {
        std::swap(r->sceneExtent, work->savedExtent);
    }
}

} // namespace

int16_t exchangeViewValues(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<ViewChangeRecord*>(record);
    pairValues(r, chart->view, direction == 0);
    pairPlace(r, chart, direction == 0);
    pairSceneExtent(r, chart, direction == 0);
    return 1;
}

void initViewChange(ViewChangeRecord* record, Chart* chart) {
    *record = ViewChangeRecord{};
    record->head.recordSize = static_cast<int32_t>(sizeof(ViewChangeRecord));
    record->head.exchange = exchangeViewValues;
    record->head.release = nullptr;
    record->head.curves.chart = chart;
    record->head.menuText = ids::grapheditor::undoView3D;
    exchangeViewValues(&record->head, chart, 0);
}

int16_t applyChartChange(QplWindow* window, SettingsChange* change, int16_t mode) {
    Chart* chart = change->curves.chart;
    if (mode != 0 || !chart || !beginSettingsChange(window, change, chart, nullptr, 0)) return 0;
    // The frame of a new view: where the chart stood as drawn before.
    const bool view = change->exchange == exchangeViewValues;
    Rect frame{};
    const bool framed = view && measureDrawnChart(window, chart, &frame);
    if (!commitSettingsChange(window, change, 0)) return 0;
    updateCharts(window, chart, nullptr, nullptr, 1);
    // The step keeps the former origin and lengths (the exchange swapped
    // them in).
    if (framed)
        keepChartInFrame(window, chart, frame);
    else if (view)
        moveChartOntoPage(window, chart);
    return 1;
}
