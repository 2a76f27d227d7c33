// The reference line page of the axis notebook: three lines drawn across
// the plot at chosen axis values, each with a label in a framed box. Three
// radio items choose the line the page shows; every other item event stores
// the page into that line of the working copy.
#include <cmath>
#include <cstdint>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/chartcopy.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "text/charstyle.h"
#include "text/textformat.h"

namespace {

constexpr int16_t kLineItems[3] = {reflineitem::line1, reflineitem::line2, reflineitem::line3};
// The items that follow the line's own switch (the angle and its text
// follow the turned label too).
constexpr int16_t kLineOnItems[] = {reflineitem::valueText,      reflineitem::turned,       reflineitem::line,
                                    reflineitem::frame,          reflineitem::fill,         reflineitem::size,
                                    reflineitem::labelTextTitle, reflineitem::distanceUnit, reflineitem::distance,
                                    reflineitem::value,          reflineitem::distanceText, reflineitem::overhang,
                                    reflineitem::overhangUnit,   reflineitem::overhangText};
constexpr double kMostTenths = 3600;

QplForm* referencePage(AxisNotebook* n) { return pageOf(n, axispage::referenceLines); }

void enableLineItems(QplForm* form, bool shown, bool turned) {
    for (int16_t item : kLineOnItems) enableItem(form, item, shown);
    enableItem(form, reflineitem::labelText, shown);
    enableItem(form, reflineitem::angle, shown && turned);
    enableItem(form, reflineitem::angleText, shown && turned);
}

// An angle typed in degrees as tenths: truncated toward zero; beyond a
// full turn either way (or no number) it is 0.
int16_t tenthsOf(double degrees) {
    const double tenths = std::trunc(degrees * 10.0);
    if (!(tenths >= -kMostTenths && tenths <= kMostTenths)) return 0;
    return static_cast<int16_t>(tenths);
}

} // namespace

void showReferenceLine(AxisNotebook* n, int16_t line, bool date) {
    QplForm* form = referencePage(n);
    const AxisMark& m = n->working.marks[line];
    const bool shown = m.kind != 0;
    enableLineItems(form, shown, m.option != 0);
    showUnitName(n, form, reflineitem::overhangUnit);
    showUnitName(n, form, reflineitem::distanceUnit);
    setChecked(form, reflineitem::shown, shown);
    showMicrometres(n, form, reflineitem::overhang, "%-.4g", m.size2);
    showMicrometres(n, form, reflineitem::distance, "%-.4g", m.size1);
    setChecked(form, reflineitem::turned, m.option != 0);
    setItemNumber(form, reflineitem::angle, "%-.1f", m.style.angle / 10.0);
    setDialogNumber(form, reflineitem::value, "%-.10g", n->working.dateTokens, m.position, date);
    TextFormat format{};
    charStyleToFormat(&format, &m.style.charStyle);
    setControlText(form, reflineitem::labelText, shown && m.text ? m.text : "", &format);
    redrawFormItem(form, reflineitem::labelText);
}

void storeReferenceLine(AxisNotebook* n, int16_t line, bool date) {
    QplForm* form = referencePage(n);
    AxisMark& m = n->working.marks[line];
    m.option = isChecked(form, reflineitem::turned) ? 1 : 0;
    m.style.angle = tenthsOf(getFormItemNumber(form, reflineitem::angle));
    m.size1 = readMicrometres(n, form, reflineitem::distance);
    m.size2 = readMicrometres(n, form, reflineitem::overhang);
    m.position = getDialogNumber(form, reflineitem::value, n->working.dateTokens, date);
    m.kind = isChecked(form, reflineitem::shown) ? 1 : 0;
    // A line switched off keeps its label: the text control is not read.
    if (!m.kind) return;
    TextFormat format{};
    charStyleToFormat(&format, &m.style.charStyle);
    // Out of memory (reported by the read): the old text stays.
    // The line spacing is the box size's factor, not the control's.
    const int32_t spacing = m.style.charStyle.lineSpacing;
    if (!getControlTextAlloc(form, reflineitem::labelText, &m.text, reinterpret_cast<intptr_t>(&format))) return;
    formatToCharStyle(&m.style.charStyle, &format);
    m.style.charStyle.lineSpacing = spacing;
}

int16_t handleReferenceLineItem(AxisNotebook* n, int16_t line, int16_t item) {
    QplForm* form = referencePage(n);
    AxisMark& m = n->working.marks[line];
    enableLineItems(form, isChecked(form, reflineitem::shown), isChecked(form, reflineitem::turned));
    switch (item) {
        case reflineitem::frame: editAxisLineStyle(n->window, &m.style.frame); return -1;
        case reflineitem::fill: editBoxFill(n, &m.style.background); return -1;
        case reflineitem::size: {
            int16_t noSwitch = -1;
            editTextBoxSize(n, &m.style, &noSwitch);
            return -1;
        }
        case reflineitem::line: editAxisLineStyle(n->window, &m.line); return -1;
        default: return item;
    }
}

void setUpReferenceLinePage(AxisNotebook* n) {
    QplForm* form = referencePage(n);
    setChecked(form, reflineitem::line1, true);
    TextFormat format{};
    charStyleToFormat(&format, &n->working.marks[0].style.charStyle);
    setControlText(form, reflineitem::labelText, "", &format);
}

int16_t handleReferenceLinePage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    const bool date = isDateAxis(&n->working);
    for (int16_t k = 0; k < 3; ++k) {
        if (item != kLineItems[k]) continue;
        showReferenceLine(n, k, date);
        n->referenceShown = static_cast<int16_t>(k + 1);
        return item;
    }
    const int16_t k = n->referenceShown;
    if (k < 1 || k > 3 || !isChecked(form, kLineItems[k - 1])) return item;
    const int16_t answer = handleReferenceLineItem(n, static_cast<int16_t>(k - 1), item);
    storeReferenceLine(n, static_cast<int16_t>(k - 1), date);
    return answer;
}

int16_t writeReferenceLinePage(AxisNotebook* n, ChartAxis* target, int32_t* bytes) {
    // Every text is copied before any line of the target changes.
    char* texts[3] = {};
    int32_t counted = 0;
    for (int k = 0; k < 3; ++k) {
        if (cloneString(&texts[k], n->working.marks[k].text, &counted)) continue;
        for (char* t : texts) freeMem(t);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    for (int k = 0; k < 3; ++k) {
        const AxisMark& w = n->working.marks[k];
        AxisMark& t = target->marks[k];
        t.kind = w.kind;
        t.position = w.position;
        t.line = w.line;
        t.option = w.option;
        t.style = w.style;
        t.size1 = w.size1;
        t.size2 = w.size2;
        freeMem(t.text);
        t.text = texts[k];
    }
    *bytes += counted;
    return 1;
}
