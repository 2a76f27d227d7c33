// The major tick page of the axis notebook: the major tick marks and the
// major grid lines. Three of its switches are the minor tick page's too and
// show the same state on both.
#include <cstdlib>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/windows/formitems.h"
#include "graphics/styleentry.h"

namespace {

namespace mi = majortickitem;

// The inside switch shows the bit inverted for a secondary axis of a chart
// with the turned-inside kinds.
bool insideInverted(const AxisNotebook* n) {
    return (n->working.flags & axisopt::secondary) && (n->chart->kindFlags & axischart::turnedInside);
}

} // namespace

void setUpMajorTickPage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::majorTicks);
    const ChartAxis* w = &n->working;
    showMicrometres(n, form, mi::length, "%-.4g", w->tickLength);
    setChecked(form, mi::likeAxisLine, n->majorLineLikeAxis != 0);
    enableItem(form, mi::tickLine, n->majorLineLikeAxis == 0);
    const bool inside = (w->flags & axisopt::betweenClasses) != 0;
    setChecked(form, mi::inside, insideInverted(n) ? !inside : inside);
    enableItem(form, mi::inside, (w->flags & axisopt::secondary) != 0);
    setUpSharedTickItems(n, kMajorTickItems);
}

int16_t handleMajorTickPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    switch (item) {
        case mi::tickLine: editAxisLineStyle(n->window, &w->tickLine); return -1;
        case mi::likeAxisLine:
            n->majorLineLikeAxis = isChecked(form, item) ? 1 : 0;
            enableItem(form, mi::tickLine, n->majorLineLikeAxis == 0);
            return item;
        default: return handleSharedTickItem(n, kMajorTickItems, kMinorTickItems, item);
    }
}

int16_t writeMajorTickPage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::majorTicks);
    ChartAxis* w = &n->working;
    auto setBit = [target](uint32_t bit, bool on) {
        target->flags = on ? (target->flags | bit) : (target->flags & ~bit);
    };
    const int32_t length = readMicrometres(n, form, mi::length);
    target->tickLength = n->depth ? std::abs(length) : length;
    target->tickLine = w->tickLine;
    setBit(axisopt::ticksInside, isChecked(form, mi::drawn));
    setBit(axisopt::betweenClasses, insideInverted(n) ? !isChecked(form, mi::inside) : isChecked(form, mi::inside));
    setBit(axisopt::nearSideOff, !isChecked(form, mi::nearSide));
    setBit(axisopt::farSideOff, !isChecked(form, mi::farSide));
    if (isChecked(form, mi::likeAxisLine)) {
        n->majorLineLikeAxis = 1;
        target->tickLine = w->tickLine = w->axisLine;
    } else {
        n->majorLineLikeAxis = 0;
    }
    writeTickGrid(n, kMajorTickItems, target);
    return 1;
}
