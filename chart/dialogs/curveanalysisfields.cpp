// The steps the curve analysis panels share.
#include "chart/dialogs/curveanalysisfields.h"

#include <cmath>
#include <cstring>

#include "chart/dialogs/settingspage.h"
#include "chart/model/chartcopy.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

// The pointer is cleared along with the switch because copyNonlinearFit decides by `fit`, not by
// `hasFit`, and would otherwise read the freed record. The model text in curveText stays.
void dropNonlinearFit(ChartCurve* curve) {
    freeMem(curve->fit);
    curve->fit = nullptr;
    curve->hasFit = 0;
}

// Both copies are finished before `to` is touched, so a failed allocation at either step leaves
// its old record and text whole.
bool copyNonlinearFit(ChartCurve* to, const ChartCurve* from) {
    if (to == from) return true;
    CurveFit* fit = nullptr;
    if (from->fit) {
        fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        if (!fit) return false;
        std::memcpy(fit, from->fit, sizeof(CurveFit));
    }
    char* text = nullptr;
    if (from->curveText && !cloneString(&text, from->curveText, nullptr)) {
        freeMem(fit);
        return false;
    }
    // Nothing can fail from here on. hasFit follows the record actually copied rather than the
    // source's own switch, and a source without text leaves `to` without text.
    freeMem(to->fit);
    to->fit = fit;
    to->hasFit = fit ? 1 : 0;
    freeMem(to->curveText);
    to->curveText = text;
    return true;
}

namespace {

// An axis from 10 down to 0 counts as reversed; no axis, or equal ends, does not.
bool reversed(const RangeItems& items) { return items.axis && items.axis->minimum > items.axis->maximum; }

void showCurveAnalysisFieldsValue(QplForm* form, int16_t item, const ChartAxis* axis, double value) {
    if (axis)
        showAxisValue(form, item, "%-.5g", *axis, value);
    else
        setFormItemNumber(form, item, "%-.5g", value);
}

} // namespace

bool readAxisItem(QplForm* form, int16_t item, const ChartAxis* axis, double* value) {
    if (axis && isDateAxis(*axis)) return readAxisValue(form, item, *axis, value);
    char text[80] = "";
    getFormItemText(form, item, text, sizeof text);
    double v = 0;
    // `*value` is written only after all three tests pass, so the caller's number survives a
    // rejected text.
    if (!isNumberText(text) || !parseNumber(text, &v) || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

void showRangeItems(QplForm* form, const RangeItems& items, const ChartCurve* curve) {
    // The range accessors take a mutable curve; the cast only serves them, and nothing is written
    // here.
    auto* c = const_cast<ChartCurve*>(curve);
    const bool back = reversed(items);
    for (int16_t item : {items.first, items.second}) setFormItemLimit(form, item, 37);
    // A range of 2 to 8 on an axis running from 10 to 0 shows 8 in the first item and 2 in the
    // second.
    showCurveAnalysisFieldsValue(form, items.first, items.axis, back ? fitRangeEnd(c) : fitRangeStart(c));
    showCurveAnalysisFieldsValue(form, items.second, items.axis, back ? fitRangeStart(c) : fitRangeEnd(c));
}

void readRangeItems(QplForm* form, const RangeItems& items, ChartCurve* curve) {
    const bool back = reversed(items);
    // Uses the same reversal test as showRangeItems, so each item writes to the end it was filled
    // from.
    double* ends[2] = {back ? &fitRangeEnd(curve) : &fitRangeStart(curve),
                       back ? &fitRangeStart(curve) : &fitRangeEnd(curve)};
    const int16_t item[2] = {items.first, items.second};
    for (int i = 0; i < 2; ++i) {
        double value = 0;
        if (readAxisItem(form, item[i], items.axis, &value))
            *ends[i] = value;
        else
            alertMessage(ids::analysis::curveRangeNoValue);
    }
}
