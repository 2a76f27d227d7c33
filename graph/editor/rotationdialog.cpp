// The rotation dialog.
#include "graph/editor/rotationdialog.h"

#include <cmath>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/rotation.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"

namespace {

namespace rotationitem {
constexpr int16_t top = 4, middle = 5, bottom = 6;
constexpr int16_t left = 8, centre = 9, right = 10;
constexpr int16_t step = 12;
constexpr int16_t angleLabel = 16, angle = 17, angleUnit = 18;
constexpr int16_t ok = 19;
} // namespace rotationitem

constexpr int kRotationTemplate = 9;
constexpr int16_t kRotationHelp = 21409;
constexpr int16_t kRotationFormFlags = 5; // titled, centred
constexpr const char* kAngleFormat = "%3.1f";

// The radio items of the alignment's two parts, by their bit values.
constexpr int16_t kVertical[3] = {rotationitem::top, rotationitem::middle, rotationitem::bottom};
constexpr int16_t kHorizontal[3] = {rotationitem::left, rotationitem::centre, rotationitem::right};

// lround takes the nearest tenth, so 12.36 degrees gives 124 where a plain cast would give 123.
int32_t roundTenths(double degrees) { return static_cast<int32_t>(std::lround(degrees * 10.0)); }

// Bits 0-1 hold the vertical part and bits 2-3 the horizontal one, so bottom right is 2 | 8 = 10.
// Both start from the previous value, so a part without a checked item keeps its former bits.
int32_t readAlignment(QplForm* form, int32_t previous) {
    int32_t y = previous & 0x03, x = previous & 0x0C;
    for (int32_t i = 0; i < 3; ++i) {
        if (isFormItemChecked(form, kVertical[i])) y = i;
        if (isFormItemChecked(form, kHorizontal[i])) x = 4 * i;
    }
    return x | y;
}

} // namespace

void rotationDialog(GraphDocument* d) {
    if (!d) return;
    QplForm form{};
    if (!openForm(&form, "RSCPANEL", kRotationTemplate, nullptr, kRotationFormFlags)) return;
    form.helpId = kRotationHelp;
    setFormItemNumber(&form, rotationitem::step, kAngleFormat, rotationAngleStep() / 10.0);
    setFormItemNumber(&form, rotationitem::angle, kAngleFormat, 0.0);
    const int16_t selected = d->selectedCount > 0 ? 1 : 0;
    // The list ends at -1.
    static constexpr int16_t kAngleItems[] = {rotationitem::angleLabel, rotationitem::angle, rotationitem::angleUnit,
                                              -1};
    enableFormItems(&form, kAngleItems, selected);
    const int32_t y = d->pivotAlignment & 0x03, x = (d->pivotAlignment & 0x0C) >> 2;
    // Two bits can also hold 3, which has no radio item and would index past the table. Nothing is
    // checked then, and readAlignment passes the 3 through unless the user picks an item.
    if (y < 3) setFormItemChecked(&form, kVertical[y], 1);
    if (x < 3) setFormItemChecked(&form, kHorizontal[x], 1);
    const int16_t result = runForm(&form, rotationitem::step);
    // The items are read while the form is still open; the result decides afterwards whether they
    // count.
    const double step = getFormItemNumber(&form, rotationitem::step);
    const double angle = getFormItemNumber(&form, rotationitem::angle);
    const int32_t alignment = readAlignment(&form, d->pivotAlignment);
    closeForm(&form);
    if (result != rotationitem::ok) return;
    graphPreferences().rotationStep = normaliseAngleStep(roundTenths(step));
    // Stored ahead of the returns below, so OK keeps it even without a rotation, and ahead of
    // pivotOfSelection, which has to see the new alignment.
    d->pivotAlignment = alignment;
    int32_t r = roundTenths(angle);
    // The range is tested in 32 bits, before the cast to int16_t. A negative angle then becomes
    // its positive equal: -900 gives 2700.
    if (!selected || r < -3599 || r > 3600) return;
    if (r < 0) r += 3600;
    int32_t px = 0, py = 0;
    if (!pivotOfSelection(d, &px, &py)) return;
    rotateSelectionUnmarked(d, static_cast<int16_t>(r), px, py);
}
