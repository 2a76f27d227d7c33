// The chart layout's questions about the window that shows a chart: the
// view context its texts are measured on, the size of its page and the part
// of it a printer prints.
#include "chart/3d/chartview.h"

#include <cstdint>

#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"

namespace {

GraphDocument* documentShowing(const Chart* chart) {
    return chart ? graphDocumentOf(static_cast<const QplWindow*>(chart->owner)) : nullptr;
}

// No window (a pipe session's batch, the dump tool): the screen context.
Vgc* viewContextOf(const Chart* chart) {
    const GraphDocument* document = documentShowing(chart);
    return document ? document->viewVgc : nullptr;
}

void pageOf(const Chart* chart, double rect[4]) {
    const GraphDocument* document = documentShowing(chart);
    if (!document || document->pageWidth <= 0 || document->pageHeight <= 0) {
        // The fallback paper, A4 upright.
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = 21.0;
        rect[3] = 29.7;
        return;
    }
    // In the chart's own drawing coordinates (x to the right, y upward from
    // the chart's origin), where the layout places its parts.
    rect[0] = unitsToCm(document->pageX + chart->originX);
    rect[1] = unitsToCm(chart->originY - document->pageY - document->pageHeight);
    rect[2] = unitsToCm(document->pageWidth);
    rect[3] = unitsToCm(document->pageHeight);
}

// The printable area in the same coordinates; a document without one
// (no printer known) prints its whole page.
void printAreaOf(const Chart* chart, double rect[4]) {
    const GraphDocument* document = documentShowing(chart);
    Rect area{};
    if (document) getPrintAreaUnits(document, &area);
    if (!document || area.w <= 0 || area.h <= 0) {
        pageOf(chart, rect);
        return;
    }
    rect[0] = static_cast<double>(int64_t{area.x} + chart->originX) / kUnitsPerCm;
    rect[1] = static_cast<double>(int64_t{chart->originY} - area.y - area.h) / kUnitsPerCm;
    rect[2] = unitsToCm(area.w);
    rect[3] = unitsToCm(area.h);
}

constexpr ChartTextOps kProgramChartText{
    .getMeasureContext = viewContextOf,
    .getPageRectCm = pageOf,
    .getPrintAreaCm = printAreaOf,
};

} // namespace

const ChartTextOps* programChartTextOps() { return &kProgramChartText; }
