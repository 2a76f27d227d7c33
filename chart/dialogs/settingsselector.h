// The choice of the settings page of a chart and one of its curves (the
// chart settings command and the part dispatch), and what every page does
// when its change covers all curves.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct CurveChange;
struct QplWindow;

// The family bits of a curve's options5 and the route bits of the chart's
// kindFlags that choose the page.
namespace settingsbit {
constexpr uint32_t barFamily = 0x100, lineFamily = 0x200, lineVariantFamily = 0x400, specialFamily5 = 0x800,
                   specialFamily4 = 0x1000, pieFamily = 0x2000, specialFamily7 = 0x4000, specialFamily6 = 0x8000,
                   areaFamily = 0x10000, surfaceFamily = 0x20000, surfaceGridFamily = 0x400000,
                   objectFamily = 0x8000000, familyMask = 0x0803FF00;
constexpr uint32_t reopenKindPanel = 0x4, reopenSpecialPanel = 0x20, tablePage = 0x200, reopenKindPanelA = 0x2000,
                   reopenKindPanelB = 0x4000, surfaceGridPage = 0x200000, templateOnly = 0x1000000;
} // namespace settingsbit

// A settings page: (window, chart, curve id) -> 1 when the chart changed.
using SettingsPage = int16_t (*)(QplWindow* window, Chart* chart, int16_t curveId);

// The pages by family. An empty slot answers 0 (nothing changes).
struct ChartSettingsPages {
    SettingsPage linePage;
    SettingsPage barPage;
    SettingsPage lineVariantPage;
    SettingsPage specialPage5;
    SettingsPage specialPage4;
    SettingsPage specialPage7; // opened for curve id 0
    SettingsPage specialPage6;
    SettingsPage areaPage;
    SettingsPage surfaceNotebook;       // the first form
    SettingsPage surfaceGridPage;       // no curve id
    SettingsPage surfaceSecondNotebook; // the second form (of object charts as well)
    SettingsPage piePage;
    SettingsPage tablePage;
};
// The program's pages.
extern const ChartSettingsPages kChartSettingsPages;
// Installs a table of pages (a test's); null puts the program's back.
void setChartSettingsPages(const ChartSettingsPages* pages);

// Opens the page that fits the chart and the curve (0: the template, all
// curves); 1 when the chart changed, 0 when cancelled or nothing applies.
// A chart without family bit whose kind panel opens again changes its kind
// through changeChartKind (one undoable step).
int16_t editChartSettings(QplWindow* window, Chart* chart, int16_t curveId);
// Whether editChartSettings would open something for the chart and curve
// in the window: a filled page slot, or the kind panel that reopens. The
// settings command is enabled only then.
bool offersChartSettings(QplWindow* window, Chart* chart, int16_t curveId);

// All-curves mode of a page: copies the page's fields (copyFields) from the
// working template into every working slot (1 to 32) whose curve carries
// `family`, inside the whole-set change, before its commit.
void copyToFamilySlots(CurveChange* change, uint32_t family,
                       void (*copyFields)(ChartCurve* to, const ChartCurve* from));
