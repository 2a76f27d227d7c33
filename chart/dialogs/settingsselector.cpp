// The choice of the settings page of a chart.
#include "chart/dialogs/settingsselector.h"

#include "chart/dialogs/curvechange.h"
#include "chart/model/chart.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartpartids.h"

namespace {

// Global: the installed pages (the program's, or a test's).
const ChartSettingsPages* installedPages = &kChartSettingsPages;

int16_t openPage(SettingsPage page, QplWindow* window, Chart* chart, int16_t curveId) {
    return page ? page(window, chart, curveId) : 0;
}

} // namespace

// The pages come with the dialogs of the chart families; until then their
// slots answer 0.
constexpr ChartSettingsPages kChartSettingsPages{};

void setChartSettingsPages(const ChartSettingsPages* pages) { installedPages = pages ? pages : &kChartSettingsPages; }

int16_t editChartSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    namespace b = settingsbit;
    if (!chart) return 0;
    const ChartCurve* curve = getChartCurve(chart, curveId);
    if (!curve) return 0;
    const ChartSettingsPages& p = *installedPages;
    const uint32_t family = curve->options5 & b::familyMask;
    const uint32_t route = chart->kindFlags;
    const bool templateOnly = (route & b::templateOnly) != 0;
    if (family) {
        if (family & b::lineFamily) return openPage(p.linePage, window, chart, curveId);
        if (family & b::barFamily) return openPage(p.barPage, window, chart, curveId);
        if (family & b::lineVariantFamily) return openPage(p.lineVariantPage, window, chart, curveId);
        if (family & b::specialFamily5) return openPage(p.specialPage5, window, chart, curveId);
        if (family & b::specialFamily4) return openPage(p.specialPage4, window, chart, curveId);
        if (family & b::specialFamily7) return openPage(p.specialPage7, window, chart, 0);
        if (family & b::specialFamily6) return openPage(p.specialPage6, window, chart, curveId);
        if (family & b::areaFamily) return openPage(p.areaPage, window, chart, curveId);
        if (family & b::surfaceFamily) {
            if (!(route & b::surfaceGridPage)) return openPage(p.surfaceNotebook, window, chart, curveId);
            if (curve->options5 & b::surfaceGridFamily) return openPage(p.surfaceGridPage, window, chart, 0);
            return openPage(p.surfaceSecondNotebook, window, chart, curveId);
        }
        if (family & b::objectFamily)
            return openPage(p.surfaceSecondNotebook, window, chart, templateOnly ? 0 : curveId);
        if (family & b::pieFamily) return openPage(p.piePage, window, chart, curveId);
        return 0;
    }
    if (route & b::reopenSpecialPanel) return changeChartKind(window, chart, 6);
    if (route & (b::reopenKindPanel | b::reopenKindPanelA | b::reopenKindPanelB))
        return changeChartKind(window, chart, chart->kind);
    if (route & b::tablePage) return openPage(p.tablePage, window, chart, curveId);
    return 0;
}

void copyToFamilySlots(CurveChange* change, uint32_t family,
                       void (*copyFields)(ChartCurve* to, const ChartCurve* from)) {
    const ChartCurve* from = workingCurve(change);
    for (int32_t n = 1; n < kChartSlotCount; ++n) {
        ChartCurve* slot = workingSlot(change, n);
        if (slot && (slot->options5 & family)) copyFields(slot, from);
    }
}
