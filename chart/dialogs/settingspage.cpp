// What the settings pages of the chart families share.
#include "chart/dialogs/settingspage.h"

#include <cmath>
#include <cstdio>

#include "chart/dialogs/panelcaption.h"
#include "chart/model/chart.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"

namespace {

constexpr const char* kResource = "RSCSPEC";
constexpr int16_t kFormFlags = 5; // titled, centred

const GraphDocument* documentOf(QplWindow* window) { return window ? graphDocumentOf(window) : nullptr; }

} // namespace

int16_t openSettingsPage(QplForm* form, int index, QplFormCallback callback, int16_t helpId, StringId caption,
                         const Chart* chart, const ChartCurve* curve, int32_t nameColumn, int16_t curveIndex) {
    if (!openForm(form, kResource, index, callback, kFormFlags)) return 0;
    form->helpId = helpId;
    const ChartDataStore& store = chart->dataStore;
    const char* column = nullptr;
    if (store.columnNames && nameColumn >= 0 && nameColumn <= store.columns) column = store.columnNames[nameColumn];
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, curveIndex);
    setFormTitle(form, makePanelCaption(caption, name, curveIndex).c_str());
    return 1;
}

void showAllCurvesBox(QplForm* form, int16_t item, int16_t curveIndex) {
    setFormItemChecked(form, item, curveIndex == 0 ? 1 : 0);
    enableFormItem(form, item, curveIndex == 0 ? 0 : 1);
}

void showUnitNames(QplForm* form, QplWindow* window, const int16_t* items) {
    char unit[64] = "";
    if (const GraphDocument* d = documentOf(window)) getCurrentUnitName(d, unit);
    for (; *items >= 0; ++items) setFormItemText(form, *items, unit);
}

void showLength(QplForm* form, int16_t item, const char* format, QplWindow* window, double cm) {
    const GraphDocument* d = documentOf(window);
    setFormItemNumber(form, item, format, d ? cmToCurrentUnit(d, cm) : cm);
}

double readLength(QplForm* form, int16_t item, QplWindow* window) {
    const GraphDocument* d = documentOf(window);
    const double value = getFormItemNumber(form, item);
    return d ? currentUnitToCm(d, value) : value;
}

double readFiniteNumber(QplForm* form, int16_t item, double fallback) {
    const double value = getFormItemNumber(form, item);
    return std::isfinite(value) ? value : fallback;
}

double readFiniteLength(QplForm* form, int16_t item, QplWindow* window, double fallback) {
    const double value = readLength(form, item, window);
    return std::isfinite(value) ? value : fallback;
}

void readItemText(QplForm* form, int16_t item, char* text, int size) {
    text[0] = '\0';
    getFormItemText(form, item, text, size);
}

void enableItems(QplForm* form, const int16_t* items, bool on) {
    for (; *items >= 0; ++items) enableFormItem(form, *items, on ? 1 : 0);
}
