// The minor tick page of the axis notebook: the minor tick marks (their
// length may follow the major one at half its size) and the minor grid
// lines.
#include <cstdlib>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/windows/formitems.h"
#include "graphics/styleentry.h"

namespace {

// The length field, its unit and its caption are switched together, because a length that follows
// the major one cannot be typed in.
void enableLengthItems(QplForm* form, bool on) {
    for (int16_t item : {minortickitem::length, minortickitem::unit, minortickitem::lengthText})
        enableItem(form, item, on);
}

} // namespace

void setUpMinorTickPage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::minorTicks);
    const ChartAxis* w = &n->working;
    showMicrometres(n, form, minortickitem::length, "%-.4g", w->minorTickLength);
    setChecked(form, minortickitem::half, n->minorTickHalf != 0);
    enableLengthItems(form, n->minorTickHalf == 0);
    setChecked(form, minortickitem::likeMajor, n->minorLineLikeMajor != 0);
    enableItem(form, minortickitem::tickLine, n->minorLineLikeMajor == 0);
    setUpSharedTickItems(n, kMinorTickItems);
}

int16_t handleMinorTickPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    // The notebook calls this handler itself for `half`, `likeMajor`, `drawn` and `mirrored` after
    // settingUp is back to 0; an earlier call would return here without effect.
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    switch (item) {
        case minortickitem::tickLine: editAxisLineStyle(n->window, &w->minorTickLine); return -1;
        // Only the enabling changes here. minorTickHalf is set from the check box in
        // writeMinorTickPage.
        case minortickitem::half: enableLengthItems(form, !isChecked(form, item)); return item;
        case minortickitem::likeMajor:
            n->minorLineLikeMajor = isChecked(form, item) ? 1 : 0;
            enableItem(form, minortickitem::tickLine, n->minorLineLikeMajor == 0);
            return item;
        default: return handleSharedTickItem(n, kMinorTickItems, kMajorTickItems, item);
    }
}

// After the major page: the half length follows the major length just
// written.
int16_t writeMinorTickPage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::minorTicks);
    const ChartAxis* w = &n->working;
    int32_t length = 0;
    if (isChecked(form, minortickitem::half)) {
        n->minorTickHalf = 1;
        // Reads the target, not the working copy, so writeMajorTickPage must have run before. The
        // division drops the remainder: 2001 gives 1000.
        length = target->tickLength / 2;
    } else {
        n->minorTickHalf = 0;
        length = readMicrometres(n, form, minortickitem::length);
    }
    // On a chart with depth the sign is dropped, so -500 is stored as 500; without depth a
    // negative length keeps its sign.
    target->minorTickLength = n->depth ? std::abs(length) : length;
    if (isChecked(form, minortickitem::likeMajor)) {
        n->minorLineLikeMajor = 1;
        target->minorTickLine = w->tickLine;
    } else {
        n->minorLineLikeMajor = 0;
        // The line dialog has already changed the working copy, so a plain copy is enough here.
        target->minorTickLine = w->minorTickLine;
    }
    writeTickGrid(n, kMinorTickItems, target);
    return 1;
}
