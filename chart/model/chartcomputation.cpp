// The output of one chart computation and the fit work words.
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"

namespace {

// The depth range a computation starts from, in the record's field order.
constexpr ExtentBox kStartDepthExtent{-6000000, 6000000, -6000000, 6000000, -6000000, 6000000};

} // namespace

int16_t initComputation(Chart* chart) {
    chart->depthExtent = kStartDepthExtent;
    chart->view.workWords[0] = 1;
    chart->lineSegmentValue = 0;
    freeMem(chart->registry);
    chart->registry = nullptr;
    chart->registryCapacity = 0;
    chart->registryCount = 0;
    chart->pointCount = 0;
    return beginComputationOutput(chart) ? 1 : 0;
}

void endComputation(Chart* chart) {
    endComputationOutput(chart);
    chart->registryCapacity = 0;
    chart->registryCount = 0;
}

void clearFitWorkWords(Chart* chart) {
    if (chart->templateCurve.fit) chart->templateCurve.fit->workWord = 0;
    for (ChartCurve& slot : chart->slots)
        if (slot.fit) slot.fit->workWord = 0;
}
