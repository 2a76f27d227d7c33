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

namespace ri = reflineitem;

constexpr int16_t kLineItems[3] = {ri::line1, ri::line2, ri::line3};
// The items that follow the line's own switch (the angle and its text
// follow the turned label too).
constexpr int16_t kLineOnItems[] = {ri::valueText,    ri::turned,         ri::line,         ri::frame,       ri::fill,
                                    ri::size,         ri::labelTextTitle, ri::distanceUnit, ri::distance,    ri::value,
                                    ri::distanceText, ri::overhang,       ri::overhangUnit, ri::overhangText};
constexpr double kMostTenths = 3600;

QplForm* referencePage(AxisNotebook* n) { return pageOf(n, axispage::referenceLines); }

void enableLineItems(QplForm* form, bool shown, bool turned) {
    for (int16_t item : kLineOnItems) enableItem(form, item, shown);
    enableItem(form, ri::labelText, shown);
    enableItem(form, ri::angle, shown && turned);
    enableItem(form, ri::angleText, shown && turned);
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
    showUnitName(n, form, ri::overhangUnit);
    showUnitName(n, form, ri::distanceUnit);
    setChecked(form, ri::shown, shown);
    showMicrometres(n, form, ri::overhang, "%-.4g", m.size2);
    showMicrometres(n, form, ri::distance, "%-.4g", m.size1);
    setChecked(form, ri::turned, m.option != 0);
    setItemNumber(form, ri::angle, "%-.1f", m.style.angle / 10.0);
    setDialogNumber(form, ri::value, "%-.10g", n->working.dateTokens, m.position, date);
    TextFormat format{};
    charStyleToFormat(&format, &m.style.charStyle);
    setControlText(form, ri::labelText, shown && m.text ? m.text : "", &format);
    redrawFormItem(form, ri::labelText);
}

void storeReferenceLine(AxisNotebook* n, int16_t line, bool date) {
    QplForm* form = referencePage(n);
    AxisMark& m = n->working.marks[line];
    m.option = isChecked(form, ri::turned) ? 1 : 0;
    m.style.angle = tenthsOf(getFormItemNumber(form, ri::angle));
    m.size1 = readMicrometres(n, form, ri::distance);
    m.size2 = readMicrometres(n, form, ri::overhang);
    m.position = getDialogNumber(form, ri::value, n->working.dateTokens, date);
    m.kind = isChecked(form, ri::shown) ? 1 : 0;
    // A line switched off keeps its label: the text control is not read.
    if (!m.kind) return;
    TextFormat format{};
    charStyleToFormat(&format, &m.style.charStyle);
    // Out of memory (reported by the read): the old text stays.
    // The line spacing is the box size's factor, not the control's.
    const int32_t spacing = m.style.charStyle.lineSpacing;
    if (!getControlTextAlloc(form, ri::labelText, &m.text, reinterpret_cast<intptr_t>(&format))) return;
    formatToCharStyle(&m.style.charStyle, &format);
    m.style.charStyle.lineSpacing = spacing;
}

int16_t handleReferenceLineItem(AxisNotebook* n, int16_t line, int16_t item) {
    QplForm* form = referencePage(n);
    AxisMark& m = n->working.marks[line];
    enableLineItems(form, isChecked(form, ri::shown), isChecked(form, ri::turned));
    switch (item) {
        case ri::frame: editAxisLineStyle(n->window, &m.style.frame); return -1;
        case ri::fill: editBoxFill(n, &m.style.background); return -1;
        case ri::size: {
            int16_t noSwitch = -1;
            editTextBoxSize(n, &m.style, &noSwitch);
            return -1;
        }
        case ri::line: editAxisLineStyle(n->window, &m.line); return -1;
        default: return item;
    }
}

void setUpReferenceLinePage(AxisNotebook* n) {
    QplForm* form = referencePage(n);
    setChecked(form, ri::line1, true);
    TextFormat format{};
    charStyleToFormat(&format, &n->working.marks[0].style.charStyle);
    setControlText(form, ri::labelText, "", &format);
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
