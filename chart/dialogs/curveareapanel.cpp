// The area panel of a curve.
#include "chart/dialogs/curveareapanel.h"

#include <cmath>
#include <utility>

#include "chart/dialogs/panelcaption.h"
#include "chart/layout/axischain.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace ai = curveareaitem;

constexpr const char* kCurveAreaPanelResource = "RSCPANEL";
constexpr int kCurveAreaPanelTemplate = 18;
constexpr int16_t kCurveAreaPanelHelpPanel = 26419;
constexpr int16_t kCurveAreaPanelFormFlags = 5; // titled, centred
constexpr int32_t kFieldLength = 37;
// Segments with a smaller x step are kept away from the interpolations, which divide by x - px.
constexpr double kLeastStep = 1e-300;
constexpr int16_t kDateAxis = 0x01; // ChartAxis::dateFlags
constexpr const char* kNumberFormat = "%-.10g";
constexpr size_t kTokenCount = sizeof(ChartAxis::dateTokens) / sizeof(ChartAxis::dateTokens[0]);

// The missing-value marker, infinities and NaN all count as gaps.
bool present(double v) { return v != kMissingValue && std::isfinite(v); }

// form->userData points to this record on showCurveArea's stack, so it has to outlive the running
// form.
struct AreaPanel {
    const Chart* chart;
    const ChartCurve* curve;
    bool dates;
    DateToken tokens[kTokenCount + 1]; // the X axis's date format, ended
};

// Columns count from 1, so column 0 yields a missing value. The row is not checked: callers must
// stay within 1..store.rows.
double cellOf(const ChartDataStore& store, int32_t row, int32_t column) {
    if (column < 1 || column > store.columns) return kMissingValue;
    return store.cells[row][column];
}

double readField(QplForm* form, int16_t item) {
    const auto& p = *static_cast<const AreaPanel*>(form->userData);
    return getDialogNumber(form, item, p.tokens, p.dates);
}
void showField(QplForm* form, int16_t item, double value) {
    const auto& p = *static_cast<const AreaPanel*>(form->userData);
    setDialogNumber(form, item, kNumberFormat, p.tokens, value, p.dates);
}

// measureCurveArea needs from <= to, so limits typed as 8 and 2 are exchanged and written back
// before the area is computed.
void computeArea(QplForm* form) {
    const auto& p = *static_cast<const AreaPanel*>(form->userData);
    double from = readField(form, ai::from), to = readField(form, ai::to);
    if (from > to) {
        std::swap(from, to);
        showField(form, ai::from, from);
        showField(form, ai::to, to);
    }
    // The base lies on the Y scale and is read as a plain number even when the limits are dates.
    const double base = getFormItemNumber(form, ai::base);
    const double area = measureCurveArea(p.chart, p.curve, from, to, base);
    setFormItemNumber(form, ai::area, kNumberFormat, area);
}

// Changing a limit or the base empties the area item, so a result never stands beside inputs it
// was not computed from.
int16_t areaPanelHandler(QplForm* form, int16_t item) {
    switch (item) {
        case ai::from:
        case ai::to:
        case ai::base: setFormItemText(form, ai::area, ""); return item;
        case ai::compute: computeArea(form); return 0;
        default: return item;
    }
}

} // namespace

// Walks the rows once, keeping the previous point in px and py. Each segment adds a rectangle from
// the base to its starting y plus a triangle for the rise. The sum is signed: stretches below the
// base, or running back in x, subtract.
double measureCurveArea(const Chart* chart, const ChartCurve* curve, double from, double to, double base) {
    if (!chart || !curve || !chart->dataStore.cells) return 0.0;
    const ChartDataStore& store = chart->dataStore;
    // With row numbers as X values the curve's xColumn is not read at all.
    const bool numbered = (chart->layoutFlags & kRowCategories) != 0;
    auto inside = [&](double x) { return x >= from && x <= to; };
    double area = 0.0, px = kMissingValue, py = kMissingValue;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double x = numbered ? static_cast<double>(r) : cellOf(store, r, curve->xColumn);
        const double y = cellOf(store, r, curve->yColumn);
        const bool previous = present(px) && present(py);
        if (present(x) && present(y) && previous) {
            if (inside(x)) {
                if (std::fabs(x - px) > kLeastStep && !inside(px)) {
                    // The segment enters the range at `from`.
                    const double yFrom = py + (y - py) * (from - px) / (x - px);
                    // With from = 2, base 0 and a segment from (1, 0) to (3, 4), yFrom is 2 and dx
                    // is 1, so 2 + 1 = 3 is added.
                    const double dx = x - from;
                    area += dx * (yFrom - base) + dx * (y - yFrom) / 2.0;
                } else {
                    // Also takes segments with almost no x step: no division is needed, and a
                    // vertical one adds nothing.
                    const double dx = x - px;
                    area += dx * (py - base) + dx * (y - py) / 2.0;
                }
            } else if (inside(px) && std::fabs(x - px) > kLeastStep) {
                // The segment leaves the range at `to`: its end there is the
                // previous point of the next row.
                const double dx = to - px;
                // With to = 2, base 0 and a segment from (1, 0) to (3, 4), dx is 1 and rise is 2,
                // so 0 + 1 = 1 is added.
                const double rise = (y - py) * (to - px) / (x - px);
                area += dx * (py - base) + dx * rise / 2.0;
                px = to;
                py = py + rise;
                // Skips the assignments below, which would replace the cut point with the row's
                // own point. If the next row is outside too, dx is 0 and nothing more is added.
                continue;
            }
        }
        // Missing values are stored as well; that is how an empty cell drops the segments on both
        // sides of it.
        px = x;
        py = y;
    }
    return area;
}

int16_t showCurveArea(QplWindow*, Chart* chart, int16_t curveId) {
    const ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 1;
    const int16_t index = mapCurveIdToIndex(curveId);
    int16_t type = 0;
    const ChartAxis* axis = getCurveXAxis(chart, curve, &type);
    // The empty braces zero all tokens. The loop below fills only kTokenCount of them, so the
    // extra last one stays zero and ends the format.
    AreaPanel p{chart, curve, axis && (axis->dateFlags & kDateAxis), {}};
    if (axis)
        for (size_t i = 0; i < kTokenCount; ++i) p.tokens[i] = axis->dateTokens[i];
    QplForm form{};
    if (!openForm(&form, kCurveAreaPanelResource, kCurveAreaPanelTemplate, areaPanelHandler, kCurveAreaPanelFormFlags))
        return 1;
    form.helpId = kCurveAreaPanelHelpPanel;
    form.userData = &p;
    const ChartDataStore& store = chart->dataStore;
    // The column name is looked up only for an index within 0..columns; otherwise the display name
    // is requested with a null column.
    const char* column = store.columnNames && curve->yColumn >= 0 && curve->yColumn <= store.columns
                             ? store.columnNames[curve->yColumn]
                             : nullptr;
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, index);
    setFormTitle(&form, makePanelCaption(ids::analysis::curveAreaTitle, name, index).c_str());
    for (int16_t item : {ai::from, ai::to}) setFormItemLimit(&form, item, kFieldLength);
    // The limits start at the axis's data minimum and maximum, or at 0 when the curve has no X
    // axis.
    showField(&form, ai::from, axis ? axis->values[0] : 0.0); // dataMinimum
    showField(&form, ai::to, axis ? axis->values[1] : 0.0);   // dataMaximum
    setFormItemNumber(&form, ai::base, "%.1f", 0.0);
    setFormItemText(&form, ai::area, "");
    // The result of the run is not needed, since the panel has no change to commit or take back.
    runForm(&form, ai::from);
    closeForm(&form);
    return 1;
}
