// The release of a chart, in parts chosen by a mask, on the roads that give
// up a chart before (or instead of) its life in a graph document.
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/graphdocument.h"

namespace {

// Releases a chart piece by piece: freeChartParts tests the mask bit by bit and hands each group
// of parts to a helper, ending with the record itself. The helpers clear the pointers they free,
// because a chart whose record bit is not set lives on after the call. kTextTable in the chart's
// flags changes how cells and the value matrix are treated, so the flags must still be valid when
// the parts go.
constexpr uint32_t kTextTable = 0x200; // kindFlags

void freeText(char** text) {
    freeMem(*text);
    *text = nullptr;
}

void takeOutOfDocument(QplWindow* window, Chart* chart) {
    GraphDocument* d = chartDocumentOf(window);
    if (!d) return;
    // Stops at the first match, since deleting shifts the indexes the loop relies on.
    for (int32_t i = 0; i < d->charts.count; ++i)
        if (static_cast<Chart*>(getArrayPtr(&d->charts, i)) == chart) {
            deleteArrayItem(&d->charts, i);
            return;
        }
}

void freeTickValues(Chart* chart) {
    for (ChartAxis& axis : chart->axes)
        for (AxisTickSet& set : axis.tickSets) {
            freeMem(set.values.values);
            set.values.values = nullptr;
            set.values.count = 0;
        }
}

void freeCurveTexts(ChartCurve* curve) {
    freeText(&curve->legendText);
    freeText(&curve->curveText);
}

void freeOwnedTexts(Chart* chart) {
    freeText(&chart->tableName);
    freeText(&chart->statisticsText);
    // A chart with this flag keeps its value matrix here; otherwise the dimensions are zeroed
    // along with the release.
    if (!(chart->kindFlags & kTextTable)) {
        freeValueMatrix(&chart->valueMatrix, 0);
        chart->valueMatrix.rows = 0;
        chart->valueMatrix.columns = 0;
    }
    freeCurveTexts(&chart->templateCurve);
    for (ChartCurve& slot : chart->slots) freeCurveTexts(&slot);
    clearFitWorkWords(chart);
}

void freeRecord(QplWindow* window, Chart* chart, int32_t mask) {
    // Must come before the release, or the document's list would hold a dangling pointer.
    if (mask & chartparts::fromDocument) takeOutOfDocument(window, chart);
    freeChart(chart, 0);
    // The array holds only pointers, so the symbols go before the array that leads to them.
    for (int32_t i = 0; i < chart->userSymbols.count; ++i)
        freeUserSymbol(static_cast<UserSymbol*>(getArrayPtr(&chart->userSymbols, i)));
    freeArray(&chart->userSymbols);
    freeArray(&chart->wordList);
    freeMem(chart);
}

} // namespace

void freeChartParts(QplWindow* window, Chart* chart, int32_t mask) {
    if (!chart) return;
    const int textCells = (chart->kindFlags & kTextTable) ? 1 : 0;
    // The low four bits pass on unchanged: unplaced (0xFF) gives 0x0F.
    const int storeMask =
        mask & (chartparts::rowNames | chartparts::columnNames | chartparts::cells | chartparts::descriptors);
    if (storeMask) freeDataStore(&chart->dataStore, textCells, storeMask);
    if (mask & chartparts::titles)
        for (ChartTitle& title : chart->titles) freeText(&title.text);
    if (mask & chartparts::tickValues) {
        freeTickValues(chart);
        // The matrix titles need both bits: 0x20 alone frees just the tick values, 0xA0 the titles
        // too.
        if (mask & chartparts::texts) {
            freeText(&chart->valueMatrix.xTitle);
            freeText(&chart->valueMatrix.yTitle);
            freeText(&chart->valueMatrix.zTitle);
        }
    }
    if (mask & chartparts::texts) freeOwnedTexts(chart);
    // Comes last because it frees the chart that the steps above still read.
    if (mask & chartparts::record) freeRecord(window, chart, mask);
}
