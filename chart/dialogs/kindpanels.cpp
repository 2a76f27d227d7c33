// The panel of each chart kind run on the kind's remembered choices: which
// choice is which of the panel's values.
#include "chart/dialogs/kindpanels.h"

#include <cstring>

#include "chart/model/chart.h"
#include "chart/model/linkedtables.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"

namespace {

// The measurement unit of the chart's graph window, else the preferences'.
int16_t unitOfChart(const Chart* chart) {
    if (chart)
        if (const GraphDocument* d = graphDocumentOf(static_cast<const QplWindow*>(chart->owner))) return d->unit;
    return graphPreferences().unit;
}

// Whether a data set of the chart is read from a table file: its link
// names one, not the names of a data set without table.
int16_t linksATable(const Chart* chart) {
    if (!chart) return 0;
    const ChartDataStore& store = chart->dataStore;
    const char* none = defaultTableName();
    for (int16_t i = 0; i < store.linkCount; ++i) {
        const char* name = store.links[i].fileName;
        if (name && *name && !isNotLinkedName(name) && !(none && std::strcmp(name, none) == 0)) return 1;
    }
    return 0;
}

int16_t runPanelOfKind(KindPanelRequest* r, QplWindow** window) {
    KindChoices& c = *r->choices;
    QplWindow* table = r->table;
    const int16_t newChart = r->creating ? 1 : 0;
    // A new chart's link goes to the caller; an existing chart's panel shows
    // the chart's own, which a change of kind leaves alone.
    int16_t linked = newChart ? 0 : linksATable(r->chart);
    int16_t* link = newChart ? r->dataSetWord : &linked;
    switch (r->kind) {
        case 1:
            return editLineOptions(window, table, link, &c.subtype, &c.curveMark, &c.percent, &c.turned, &c.walls,
                                   &c.lineKindFlag, newChart);
        case 2: return editBarOptions(window, table, link, &c.subtype, &c.turned, &c.percent, &c.walls, newChart);
        case 3: return editPieOptions(window, table, link, &c.subtype, &c.percent, newChart);
        case 4: {
            const AreaOptions v{.subtype = &c.subtype,
                                .grid = &c.colourRamps,
                                .recompute = &c.regridRequested,
                                .smooth = c.contourShown ? &c.contourLines : nullptr,
                                .viewSwitch = &c.axes2021,
                                .switchC = &c.percent,
                                .switchD = &c.walls,
                                .switchA = &c.surfaceOption,
                                .switchB = &c.surfaceState,
                                .axisSwitch = c.axisChoiceShown ? &c.firstAxisFlag : nullptr,
                                .optionE = &c.kindFlagGrid,
                                .optionF = &c.kindFlagSurface};
            return editAreaOptions(window, table, link, &v, newChart);
        }
        case 5: {
            const TableOptions v{.form = &c.tableForm,
                                 .switch1 = &c.tableSwitches[0],
                                 .switch2 = &c.tableSwitches[1],
                                 .length2 = &c.tableValues[1],
                                 .length1 = &c.tableValues[0],
                                 .switch3 = &c.tableSwitches[2],
                                 .switch4 = &c.tableSwitches[3],
                                 .switch5 = &c.tableSwitches[4],
                                 .unit = unitOfChart(r->chart)};
            return editTableOptions(window, table, link, &v, newChart);
        }
        case 6: return editSpecialOptions(window, table, link, &c.subtype, &c.turned, &c.walls, newChart);
        case 7: return editProfileOptions(window, table, link, &c.subtype, &c.curveMark, &c.turned, &c.walls, newChart);
        case 8:
            return edit3DLineOptions(window, table, link, &c.kind, &c.subtype, &c.axes2021, &c.curveMark, &c.walls,
                                     newChart);
        case 10:
            return editPolarOptions(window, table, link, &c.subtype, &c.layoutMode, &c.renderOption, &c.renderOption2,
                                    &c.curveMark, &c.plusTen, newChart);
        case 11: return editLineVariantAOptions(window, table, link, &c.subtype, &c.turned, &c.walls, newChart);
        case 12: return editLineVariantBOptions(window, table, link, &c.subtype, &c.percent, &c.walls, newChart);
        case 13: {
            // A changed chart keeps the file it shows: the panel offers no
            // other one then.
            char kept[kObjectPathSize] = "";
            char* path = r->objectPath ? r->objectPath : kept;
            return editObjectOptions(window, table, link, path, c.subtypeOffered ? &c.subtype : nullptr, newChart);
        }
        default: return 0;
    }
}

} // namespace

int16_t runKindPanelRequest(KindPanelRequest* request) {
    if (!request || !request->choices) return 0;
    // The window slot is the chart's own: a panel writes it only for a new
    // chart, when the user chose a graph window.
    QplWindow* window = request->windowSlot ? static_cast<QplWindow*>(*request->windowSlot) : nullptr;
    const int16_t confirmed = runPanelOfKind(request, &window);
    if (confirmed && request->creating && request->windowSlot) *request->windowSlot = window;
    return confirmed;
}

const KindPanelOps kKindPanels{.runKindPanel = runKindPanelRequest};
