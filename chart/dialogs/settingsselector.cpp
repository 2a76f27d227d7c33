// The choice of the settings page of a chart.
#include "chart/dialogs/settingsselector.h"

#include "chart/dialogs/areapage.h"
#include "chart/dialogs/barpage.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/linepage.h"
#include "chart/dialogs/linevariantpage.h"
#include "chart/dialogs/piepage.h"
#include "chart/dialogs/special4page.h"
#include "chart/dialogs/special5page.h"
#include "chart/dialogs/special6page.h"
#include "chart/dialogs/special7page.h"
#include "chart/dialogs/surfacegridpage.h"
#include "chart/dialogs/surfacenotebook.h"
#include "chart/dialogs/tablechartpage.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartpartids.h"
#include "chart/model/kindsetup.h"
#include "graph/model/graphdocument.h"

namespace {

// Global: the installed pages (the program's, or a test's).
const ChartSettingsPages* installedPages = &kChartSettingsPages;

// What the settings of a chart and curve lead to: a page (possibly an empty
// slot) with the curve id it is given, the kind panel of `kind`, or nothing.
enum class SettingsRoute : uint8_t { nothing, page, kindPanel };
struct SettingsChoice {
    SettingsRoute route;
    SettingsPage page;
    int16_t curveId; // of the page
    int16_t kind;    // of the kind panel
};

SettingsChoice pageChoice(SettingsPage page, int16_t curveId) { return {SettingsRoute::page, page, curveId, 0}; }

// The family bits of the curve choose the page (line before bar when both
// are set); without family bit the chart's route bits choose.
SettingsChoice chooseSettings(Chart* chart, int16_t curveId) {
    namespace b = settingsbit;
    const SettingsChoice none{SettingsRoute::nothing, nullptr, 0, 0};
    if (!chart) return none;
    const ChartCurve* curve = getChartCurve(chart, curveId);
    if (!curve) return none;
    const ChartSettingsPages& p = *installedPages;
    const uint32_t family = curve->options5 & b::familyMask;
    const uint32_t route = chart->kindFlags;
    const bool templateOnly = (route & b::templateOnly) != 0;
    if (family) {
        if (family & b::lineFamily) return pageChoice(p.linePage, curveId);
        if (family & b::barFamily) return pageChoice(p.barPage, curveId);
        if (family & b::lineVariantFamily) return pageChoice(p.lineVariantPage, curveId);
        if (family & b::specialFamily5) return pageChoice(p.specialPage5, curveId);
        if (family & b::specialFamily4) return pageChoice(p.specialPage4, curveId);
        if (family & b::specialFamily7) return pageChoice(p.specialPage7, 0);
        if (family & b::specialFamily6) return pageChoice(p.specialPage6, curveId);
        if (family & b::areaFamily) return pageChoice(p.areaPage, curveId);
        if (family & b::surfaceFamily) {
            if (!(route & b::surfaceGridPage)) return pageChoice(p.surfaceNotebook, curveId);
            if (curve->options5 & b::surfaceGridFamily) return pageChoice(p.surfaceGridPage, 0);
            return pageChoice(p.surfaceSecondNotebook, curveId);
        }
        if (family & b::objectFamily) return pageChoice(p.surfaceSecondNotebook, templateOnly ? 0 : curveId);
        if (family & b::pieFamily) return pageChoice(p.piePage, curveId);
        return none;
    }
    if (route & b::reopenSpecialPanel) return {SettingsRoute::kindPanel, nullptr, 0, 6};
    if (route & (b::reopenKindPanel | b::reopenKindPanelA | b::reopenKindPanelB))
        return {SettingsRoute::kindPanel, nullptr, 0, chart->kind};
    if (route & b::tablePage) return pageChoice(p.tablePage, curveId);
    return none;
}

// Whether changeChartKind opens the kind's panel in the window: a panel is
// installed, the kind has one, and a window that keeps undo has the chart
// transaction to record the change in.
bool opensKindPanel(QplWindow* window, int16_t kind) {
    const KindPanelOps* panels = getKindPanelOps();
    if (!panels || !panels->runKindPanel || !kindChoices(kind)) return false;
    const GraphDocument* d = window ? chartDocumentOf(window) : nullptr;
    if (!d || !d->undoEnabled) return true;
    const ChartDialogOps* dialogs = getChartDialogOps();
    return dialogs && dialogs->beginChartChange && dialogs->commitChartChange;
}

} // namespace

// The pages of the chart families; an empty slot answers 0 until its page
// is built.
constexpr ChartSettingsPages kChartSettingsPages{
    .linePage = editLineSettings,
    .barPage = editBarSettings,
    .lineVariantPage = editLineVariantSettings,
    .specialPage5 = editSpecial5Settings,
    .specialPage4 = editSpecial4Settings,
    .specialPage7 = editSpecial7Settings,
    .specialPage6 = editSpecial6Settings,
    .areaPage = editAreaSettings,
    .surfaceNotebook = editSurfaceSettings,
    .surfaceGridPage = editSurfaceGridPage,
    .surfaceSecondNotebook = editSurfaceLevels,
    .piePage = editPieSettings,
    .tablePage = editTableChartSettings,
};

void setChartSettingsPages(const ChartSettingsPages* pages) { installedPages = pages ? pages : &kChartSettingsPages; }

int16_t editChartSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    const SettingsChoice choice = chooseSettings(chart, curveId);
    switch (choice.route) {
        case SettingsRoute::page: return choice.page ? choice.page(window, chart, choice.curveId) : 0;
        case SettingsRoute::kindPanel: return changeChartKind(window, chart, choice.kind);
        default: return 0;
    }
}

bool offersChartSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    const SettingsChoice choice = chooseSettings(chart, curveId);
    switch (choice.route) {
        case SettingsRoute::page: return choice.page != nullptr;
        case SettingsRoute::kindPanel: return opensKindPanel(window, choice.kind);
        default: return false;
    }
}

void copyToFamilySlots(CurveChange* change, uint32_t family,
                       void (*copyFields)(ChartCurve* to, const ChartCurve* from)) {
    const ChartCurve* from = workingCurve(change);
    for (int32_t n = 1; n < kChartSlotCount; ++n) {
        ChartCurve* slot = workingSlot(change, n);
        if (slot && (slot->options5 & family)) copyFields(slot, from);
    }
}
