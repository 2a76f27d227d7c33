// The numbers dialog of the 3-D view: the angles, the eye and the light as
// numbers in the window's unit; a value is taken only when it passes its
// test.
#include <cmath>
#include <cstdio>

#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/viewpreview.h"
#include "chart/layout/viewprojection.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/units.h"

namespace {

namespace ni = viewnumberitem;

// Shows the 3-D view's state as numbers in a form and writes them back when the form ends with OK.
// The state keeps angles in degrees, the eye and the light in drawing units and the scene's sizes
// in centimetres; fillNumbers turns these into what the user reads and takeNumbers reverses each
// conversion, so the two must change together. A length outside its range leaves the former value
// standing, except a low eye height, which is raised to the least one allowed.
constexpr const char* kViewNumbersDialogResource = "RSCROT";
constexpr int16_t kViewNumbersDialogHelpPanel = 26350;
constexpr int16_t kViewNumbersDialogFormFlags = 5; // titled, centred
constexpr double kViewNumbersDialogUnitsPerCm = 10000.0;
constexpr const char* kViewNumbersDialogLengthFormat = "%-.5g";
// Two decimals: the angles run up to 180 degrees, which two significant
// digits would not give back.
constexpr const char* kAngleFormat = "%.2f";
constexpr int16_t kViewNumbersDialogUnitItems[] = {19, 21, 23, 4, 6, 8};

struct Numbers {
    ViewDialogState* state;
    GraphDocument* document;
};

// Drawing units count 10000 to the centimetre: 25000 becomes 2.5 cm, and only then the window's
// unit.
double shown(const Numbers& n, double units) {
    return cmToCurrentUnit(n.document, units / kViewNumbersDialogUnitsPerCm);
}
double typedCm(QplForm* form, const Numbers& n, int16_t item) {
    return currentUnitToCm(n.document, getFormItemNumber(form, item));
}

void fillNumbers(QplForm* form, const Numbers& n) {
    const ViewDialogState& s = *n.state;
    char unit[32] = "";
    getCurrentUnitName(n.document, unit);
    for (int16_t item : kViewNumbersDialogUnitItems) setFormItemText(form, item, unit);
    setFormItemNumber(form, ni::angleX, kAngleFormat, s.angles[0]);
    // The second angle is shown as 90 less the stored one: a stored -30 reads 120, and takeNumbers
    // gets -30 back from 90 - 120.
    setFormItemNumber(form, ni::angleY, kAngleFormat, 90 - s.angles[1]);
    setFormItemNumber(form, ni::eyeX, kViewNumbersDialogLengthFormat, shown(n, s.eyeBlock[viewfield::eyeX]));
    // The stored height counts from the middle of the scene, the shown one from its bottom: 50000
    // (5 cm) with a half height of 4 cm reads 9 cm.
    setFormItemNumber(form, ni::eyeHeight, kViewNumbersDialogLengthFormat,
                      shown(n, s.eyeBlock[viewfield::eyeY]) + cmToCurrentUnit(n.document, s.halfHeight));
    setFormItemNumber(form, ni::distance, kViewNumbersDialogLengthFormat, shown(n, s.eyeBlock[viewfield::eyeDistance]));
    setFormItemNumber(form, ni::lightX, kViewNumbersDialogLengthFormat, shown(n, s.lightPosition[0]));
    setFormItemNumber(form, ni::lightY, kViewNumbersDialogLengthFormat, shown(n, s.lightPosition[1]));
    setFormItemNumber(form, ni::lightZ, kViewNumbersDialogLengthFormat, shown(n, s.lightPosition[2]));
    setFormItemNumber(form, ni::sceneWidth, kViewNumbersDialogLengthFormat,
                      cmToCurrentUnit(n.document, 2 * s.halfWidth));
    setFormItemNumber(form, ni::sceneHeight, kViewNumbersDialogLengthFormat,
                      cmToCurrentUnit(n.document, 2 * s.halfHeight));
    setFormItemNumber(form, ni::sceneDepth, kViewNumbersDialogLengthFormat, cmToCurrentUnit(n.document, s.depth));
}

// Both ends are excluded, and a NaN fails as well.
bool within(double v, double low, double high) { return v > low && v < high; }

void takeNumbers(QplForm* form, const Numbers& n) {
    ViewDialogState& s = *n.state;
    s.angles[0] = getFormItemNumber(form, ni::angleX);
    s.angles[1] = 90 - getFormItemNumber(form, ni::angleY);
    if (const double x = typedCm(form, n, ni::eyeX); within(x, -640, 640))
        s.eyeBlock[viewfield::eyeX] = x * kViewNumbersDialogUnitsPerCm;
    double height = typedCm(form, n, ni::eyeHeight);
    // Outside the central projection the eye may not stand lower than the scene's top: with a half
    // height of 4 cm, a typed 5 cm is raised to 8 and stored as 40000 above the middle.
    const double least = s.projection == projectionkind::central ? 0.01 : 2 * s.halfHeight;
    if (height < least) height = least;
    // A NaN slips through the comparison above, so this test is what keeps it, and an infinity,
    // out of the state.
    if (std::isfinite(height)) s.eyeBlock[viewfield::eyeY] = (height - s.halfHeight) * kViewNumbersDialogUnitsPerCm;
    if (const double d = typedCm(form, n, ni::distance); d >= 1 && d < 640)
        s.eyeBlock[viewfield::eyeDistance] = d * kViewNumbersDialogUnitsPerCm;
    if (const double x = typedCm(form, n, ni::lightX); within(x, -640, 640))
        s.lightPosition[0] = x * kViewNumbersDialogUnitsPerCm;
    if (const double y = typedCm(form, n, ni::lightY); within(y, -640, 640))
        s.lightPosition[1] = y * kViewNumbersDialogUnitsPerCm;
    if (const double z = typedCm(form, n, ni::lightZ); z >= 1 && z < 640)
        s.lightPosition[2] = z * kViewNumbersDialogUnitsPerCm;
}

} // namespace

int16_t runViewNumbers(ViewDialogState* state, GraphDocument* document) {
    QplForm form{};
    if (!openForm(&form, kViewNumbersDialogResource, 1, nullptr, kViewNumbersDialogFormFlags)) return 0;
    form.helpId = kViewNumbersDialogHelpPanel;
    const Numbers n{state, document};
    fillNumbers(&form, n);
    const int16_t result = runForm(&form, ni::angleX);
    // The items are read while the form is still open; a result other than OK leaves the state
    // untouched.
    if (result == ni::ok) takeNumbers(&form, n);
    closeForm(&form);
    return result == ni::ok ? 1 : 0;
}
