// The table window's chart commands, the chart dialogs and the undoable
// chart changes, the option panels of the chart kinds and the template
// options, and the curve data command.
#include "shell/charthooks.h"

#include <algorithm>

#include "analysis/chart/nonlinearfitdialog.h"
#include "automation/pipechartops.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/griddialog.h"
#include "chart/dialogs/kindpanels.h"
#include "chart/dialogs/legenddialog.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/partsymbols.h"
#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/spectrumoptions.h"
#include "chart/dialogs/titledialog.h"
#include "chart/dialogs/valuelabeldialog.h"
#include "chart/dialogs/wholechartchange.h"
#include "automation/pipeprotocol.h"
#include "chart/dialogs/curverangedialog.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/curverenderers.h"
#include "chart/model/chartcommands.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartneighbourops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrequests.h"
#include "chart/model/diagramchange.h"
#include "chart/model/charttemplates.h"
#include "chart/model/kindsetup.h"
#include "graph/model/graphdocument.h"
#include "shell/curvedatachart.h"

int16_t createTableChart(QplWindow* table, int16_t kind) { return createChart(table, kind); }
int16_t showTableStatistics(QplWindow* table) {
    showSelectionStatistics(table);
    return 1;
}
int16_t showTableHistogram(QplWindow* table) {
    showSelectionHistogram(table);
    return 1;
}
int16_t runTableTests(QplWindow* table) {
    selectionStatisticsText(table);
    return 1;
}
int16_t createTableChartsFromTemplate(QplWindow* table) { return createChartsFromTemplate(table); }

namespace {

// The new-chart command of the ribbon kind (12): a 3-D chart whose curves
// are ribbons along the depth.
constexpr int16_t kRibbonChartCommand = 140;

// Whether some subtype of the kind is drawn: by the standard passes or by a
// renderer that is installed. A kind whose every subtype could only fail is
// not offered.
bool drawsSomeSubtype(int16_t kind) {
    const int16_t last = std::max<int16_t>(1, lastRuledSubtype(kind));
    for (int16_t subtype = 1; subtype <= last; ++subtype)
        if (rendersChartKind(kindFlagsOf(kind, subtype), subtype)) return true;
    return false;
}

} // namespace

bool offersChartKindCommand(int16_t command) {
    if (command == kRibbonChartCommand && !drawsRibbonCurves()) return false;
    const int16_t kind = chartKindOfCommand(command);
    return kind == 0 || drawsSomeSubtype(kind);
}

// The statistics, the tests and the histogram are offered while their
// computation is installed, the new charts while their curves' renderers are.
bool offersTableChartCommand(int16_t command) {
    constexpr int16_t kStatisticsCommand = 83;
    constexpr int16_t kTestsCommand = 84;
    constexpr int16_t kHistogramCommand = 85;
    if (command == kStatisticsCommand) return offersSelectionStatistics();
    if (command == kTestsCommand) {
        const SelectionStatisticsOps* ops = getSelectionStatisticsOps();
        return ops && ops->computeStatisticsSummary;
    }
    if (command == kHistogramCommand) return offersSelectionHistogram();
    return offersChartKindCommand(command);
}

bool offersGraphChartCommand(int16_t command) { return offersChartKindCommand(command) && offersChartCommand(command); }

namespace {

// The pipe's template requests: the hide word as sent, zoomed, and for the
// extended request its two further words as the placement and session flags.
QplWindow* templateForPipe(QplWindow* table, const char* file, uint16_t options, uint16_t flag, uint16_t extra1,
                           uint16_t extra2) {
    return createChartsFromTemplateFile(table, file, static_cast<int16_t>(options), static_cast<int16_t>(flag), 1,
                                        static_cast<int16_t>(extra1), static_cast<int16_t>(extra2));
}
// The result window of a pipe session's request goes to the session with
// the reply, whoever owns the table window.
QplWindow* statisticsForPipe(QplWindow* table, int16_t) { return showSelectionStatistics(table); }
QplWindow* histogramForPipe(QplWindow* table, int16_t) { return showSelectionHistogram(table); }
// Until the statistics are built, their requests answer "not built" (-1,
// as the pipe's other requests that are not built) without touching the
// table.
bool offersPipeRequest(int16_t request) {
    if (request == pipecmd::statistics) return offersSelectionStatistics();
    if (request == pipecmd::histogram) return offersSelectionHistogram();
    return true;
}
constexpr PipeChartOps kPipeCharts{.createChartsFromTemplate = templateForPipe,
                                   .showSelectionStatistics = statisticsForPipe,
                                   .showSelectionHistogram = histogramForPipe,
                                   .offersRequest = offersPipeRequest};

void runCurveStyleCommand(GraphDocument* document, Chart* chart, int16_t partId, int32_t command) {
    applyCurveStyleCommand(document ? document->frameWindow : nullptr, chart, partId, command);
}
// The chart dialogs, with the graph editor's curve data tool and the
// template options.
constexpr ChartDialogOps kChartDialogs{.editChartElement = editChartElement,
                                       .offersChartElement = offersChartElement,
                                       .editChartElementAlt = editAllCurvesElement,
                                       .hasPartPicture = hasPartUserSymbol,
                                       .removePartPicture = removeUserSymbol,
                                       .runCurveOperation = runCurveStyleCommand,
                                       .editViewRotation = rotateViewDialog,
                                       .runCurveDataTool = startCurveDataOnPart,
                                       .beginChartChange = beginKindChange,
                                       .commitChartChange = commitKindChange,
                                       .templateOptionsDialog = editTemplateOptions,
                                       .editChartTitle = editChartTitles,
                                       .editChartLettering = editChartLettering,
                                       .editCurveLettering = editValueLabels,
                                       .editCurveProperties = editChartSettings,
                                       .offersCurveProperties = offersChartSettings,
                                       .askCurveRange = askCurveRangeDialog};

// The requests of chart computations whose dialogs are built: the
// gridding's settings and progress, the options of spectra and
// periodograms. The other slots answer as without their dialogs.
constexpr ChartRequestOps kChartRequests{.handleContourRequest = handleGridRequest,
                                         .editSpectrumParameters = editSpectrumOptions,
                                         .editPeriodogramParameters = editLombOptions};

// The nonlinear fit dialog behind the curve fit panel.
constexpr NonlinearFitDialogOps kNonlinearFitDialog{.editNonlinearFit = editNonlinearFit};

} // namespace

void installChartHooks() {
    setPipeChartOps(&kPipeCharts);
    if (!getKindPanelOps()) setKindPanelOps(&kKindPanels);
    if (!getChartDialogOps()) setChartDialogOps(&kChartDialogs);
    setDiagramChangeOps(&kUndoableDiagramChanges);
    setChartRequestOps(&kChartRequests);
    setNonlinearFitDialogOps(&kNonlinearFitDialog);
}

void removeChartHooks() {
    setPipeChartOps(nullptr);
    if (getKindPanelOps() == &kKindPanels) setKindPanelOps(nullptr);
    if (getChartDialogOps() == &kChartDialogs) setChartDialogOps(nullptr);
    setDiagramChangeOps(nullptr);
    setChartRequestOps(nullptr);
    setNonlinearFitDialogOps(nullptr);
}
