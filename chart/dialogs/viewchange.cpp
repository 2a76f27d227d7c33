// The change record of a chart's 3-D view and the service that applies a
// change record with undo.
#include "chart/dialogs/viewchange.h"

#include <algorithm>
#include <utility>

#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartrecalc.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kFitResultPart = 23001; // the box of the fit results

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

void pairViewFrame(ViewChangeRecord* r, Chart* chart, bool take) {
    if (take) {
        const SceneWork* work = findSceneWork(chart);
        r->viewFrame = work ? work->viewFrame : KeptViewFrame{};
    } else if (SceneWork* work = getSceneWork(chart)) {
        std::swap(r->viewFrame, work->viewFrame);
    }
}

bool sameAxisLengths(const double* a, const double* b) {
    for (int i = 0; i < kChartAxisCount; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The frame a new view of the chart is kept in and the place and axes it is
// drawn from: those of the chart's first turn while it stands as its last
// turn left it (moved along with it), else its drawing as it stands.
KeptViewFrame givenViewFrame(Chart* chart, const Rect& drawn) {
    double lengths[kChartAxisCount];
    for (int i = 0; i < kChartAxisCount; ++i) lengths[i] = chart->axes[i].length;
    const SceneWork* work = findSceneWork(chart);
    if (work && work->viewFrame.kept && drawn.w == work->viewFrame.fitted.w && drawn.h == work->viewFrame.fitted.h &&
        sameAxisLengths(lengths, work->viewFrame.fittedLengths)) {
        KeptViewFrame given = work->viewFrame;
        given.frame.x += drawn.x - given.fitted.x;
        given.frame.y += drawn.y - given.fitted.y;
        given.originX += chart->originX - given.fittedOriginX;
        given.originY += chart->originY - given.fittedOriginY;
        // The new view's drawing takes its own room.
        given.spareWidth = given.spareHeight = 0;
        return given;
    }
    KeptViewFrame given{};
    given.kept = 1;
    if (work) given.fitResults = work->fitResults;
    given.frame = drawn;
    std::copy(lengths, lengths + kChartAxisCount, given.lengths);
    given.originX = chart->originX;
    given.originY = chart->originY;
    return given;
}

// The rounds in which the fit results leave the chart more room.
constexpr int kSpareRounds = 3;

// The fit results take their room in the frame beside the chart as the
// layout sees it, its texts where they lie in the scene; drawn upright,
// they may take more (the labels of a chart seen edge-on). Where the chart
// with its fit results still stands wider or taller than its frame, the
// results leave it that much more room and the chart is fitted again from
// the axes and the place of the turn's start.
void leaveRoomForDrawnChart(QplWindow* window, Chart* chart, SceneWork* work, const KeptViewFrame& given) {
    GraphDocument* d = graphDocumentOf(window);
    if (!work || !d || !findChartPart(d, chartKey(chart), kFitResultPart)) return;
    for (int round = 0; round < kSpareRounds; ++round) {
        Rect drawn{};
        if (!measureDrawnChart(window, chart, &drawn)) return;
        const int32_t wider = drawn.w - given.frame.w, taller = drawn.h - given.frame.h;
        if (wider <= 0 && taller <= 0) return;
        work->viewFrame.spareWidth += std::max(wider, 0);
        work->viewFrame.spareHeight += std::max(taller, 0);
        for (int i = 0; i < kChartAxisCount; ++i) chart->axes[i].length = given.lengths[i];
        chart->originX = given.originX;
        chart->originY = given.originY;
        const int16_t undo = d->undoEnabled;
        d->undoEnabled = 0;
        updateCharts(window, chart, nullptr, nullptr, kRecomputeKeepingParameters);
        d->undoEnabled = undo;
        keepChartInFrame(window, chart, given.frame);
    }
}

} // namespace

int16_t exchangeViewValues(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<ViewChangeRecord*>(record);
    pairValues(r, chart->view, direction == 0);
    pairPlace(r, chart, direction == 0);
    pairSceneExtent(r, chart, direction == 0);
    pairViewFrame(r, chart, direction == 0);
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
    // The view or settings the chart has already: nothing to record, and
    // the chart is not fitted into its frame again.
    if (!changesChartSettings(change)) {
        dropSettingsChange(change);
        return 1;
    }
    // The frame of a new view: where the chart stood as drawn before its
    // first turn.
    const bool view = change->exchange == exchangeViewValues;
    Rect drawn{};
    const bool framed = view && measureDrawnChart(window, chart, &drawn);
    KeptViewFrame given = framed ? givenViewFrame(chart, drawn) : KeptViewFrame{};
    if (!commitSettingsChange(window, change, 0)) return 0;
    // The step keeps the former origin and lengths (the exchange swapped
    // them in); the new view starts from those of the first turn.
    // While it is fitted, the parts placed by the room they find take it
    // inside the frame.
    SceneWork* work = framed ? getSceneWork(chart) : nullptr;
    if (framed) {
        for (int i = 0; i < kChartAxisCount; ++i) chart->axes[i].length = given.lengths[i];
        chart->originX = given.originX;
        chart->originY = given.originY;
        if (work) {
            work->viewFrame = given;
            work->viewFrame.fitting = 1;
        }
    }
    updateCharts(window, chart, nullptr, nullptr, 1);
    if (!framed) {
        if (view) moveChartOntoPage(window, chart);
        return 1;
    }
    keepChartInFrame(window, chart, given.frame);
    leaveRoomForDrawnChart(window, chart, work, given);
    // The chart as this turn leaves it, for the next one to recognise.
    if (work) {
        given.spareWidth = work->viewFrame.spareWidth;
        given.spareHeight = work->viewFrame.spareHeight;
    }
    given.fitting = 0;
    if (work && measureDrawnChart(window, chart, &given.fitted)) {
        for (int i = 0; i < kChartAxisCount; ++i) given.fittedLengths[i] = chart->axes[i].length;
        given.fittedOriginX = chart->originX;
        given.fittedOriginY = chart->originY;
        work->viewFrame = given;
    } else if (work) {
        work->viewFrame = KeptViewFrame{};
    }
    return 1;
}
