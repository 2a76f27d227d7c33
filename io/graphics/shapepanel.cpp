// The panel of the shape import ("RSCPANEL" index 22): the bounds, the
// drawing units per centimetre, quantisation and simplification, and the
// attribute column that names the elements.
#include <algorithm>
#include <cmath>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/units.h"
#include "io/graphics/shapefile.h"
#include "io/graphics/shapeimport.h"
#include "resources/stringids.h"

namespace {

namespace shapeitem {
// Runs the import panel as one modal round trip: askShapeSettings fills the form from the state,
// runs it and copies the fields back only on ok, so a cancel leaves the state as it was. While the
// form runs, shapeCallback corrects the units, keeps the check boxes consistent and then lets
// updateShapeItems derive which fields are enabled. That derivation reads only the boxes, so it
// has to follow every change made to them in code. Reading back clamps the step, the loop
// threshold and the column, and keeps the old value of most fields that give no finite number.
constexpr int16_t cancel = 2, ok = 3, largest = 11, units = 13, fitted = 16, stepLabel = 17, step = 19, unitName = 20,
                  keep = 21, typeName = 22, parts = 24, columnLabel = 26, column = 28, loops = 29, spikes = 31,
                  noNames = 32, maxY = 33, minY = 34, minX = 35, maxX = 36, loopLabel = 38, threshold = 39,
                  loopUnit = 40, minimum = 41, minSize = 42, minLabel = 43, minUnit = 44;
} // namespace shapeitem

constexpr int kShapePanel = 22;
constexpr int16_t kShapeHelp = 22220;
constexpr int16_t kShapePanelFormFlags = 5; // titled, centred
constexpr double kSmallestUnits = 1e-6;

// The item lists that are switched together; -1 ends each list.
constexpr int16_t kQuantiseItems[] = {shapeitem::loops, shapeitem::spikes,   shapeitem::stepLabel,
                                      shapeitem::step,  shapeitem::unitName, -1};
constexpr int16_t kLoopItems[] = {shapeitem::loopLabel, shapeitem::threshold, shapeitem::loopUnit, -1};
constexpr int16_t kMinimumItems[] = {shapeitem::minLabel, shapeitem::minSize, shapeitem::minUnit, -1};
constexpr int16_t kColumnItems[] = {shapeitem::columnLabel, shapeitem::column, -1};

bool checkedShapePanel(QplForm* f, int16_t id) { return isFormItemChecked(f, id) != 0; }

// Units per centimetre of a magnitude below the smallest become the
// smallest, with their sign.
void correctUnits(QplForm* f) {
    // A zero becomes +0.000001 and -1e-9 becomes -0.000001; the six decimals of the format are
    // just enough to show that value, so a second call changes nothing.
    const double v = getFormItemNumber(f, shapeitem::units);
    if (std::isfinite(v) && std::fabs(v) < kSmallestUnits)
        setFormItemNumber(f, shapeitem::units, "%-10f", v < 0 ? -kSmallestUnits : kSmallestUnits);
}

// Works out every enabled state afresh from the boxes, so it can be called at any time. The
// minimum box is open only while loops is off, and its size field only while the minimum box
// itself is checked.
void updateShapeItems(QplForm* f) {
    const bool keep = checkedShapePanel(f, shapeitem::keep);
    const auto on = [](bool b) { return static_cast<int16_t>(b ? 1 : 0); };
    enableFormItems(f, kQuantiseItems, on(!keep));
    enableFormItem(f, shapeitem::minimum, on(!keep && !checkedShapePanel(f, shapeitem::loops)));
    enableFormItems(f, kLoopItems, on(!keep && checkedShapePanel(f, shapeitem::loops)));
    enableFormItems(f, kMinimumItems, on(!keep && checkedShapePanel(f, shapeitem::minimum)));
    enableFormItems(f, kColumnItems, on(!checkedShapePanel(f, shapeitem::noNames)));
}

// Changes the boxes only; the caller must run updateShapeItems afterwards.
void clearSimplification(QplForm* f) {
    for (int16_t id : {shapeitem::minimum, shapeitem::loops, shapeitem::spikes}) setFormItemChecked(f, id, 0);
}

// The units field is not corrected while it is itself the item reported, so a 0 entered there on
// the way to 0.5 is not replaced.
int16_t shapeCallback(QplForm* f, int16_t item) {
    if (item != shapeitem::units) correctUnits(f);
    if (item == shapeitem::keep && checkedShapePanel(f, shapeitem::keep)) clearSimplification(f);
    // Loop removal and the minimum size exclude each other: checking loops clears the minimum box,
    // and the update below then disables it.
    if (item == shapeitem::loops && checkedShapePanel(f, shapeitem::loops))
        setFormItemChecked(f, shapeitem::minimum, 0);
    updateShapeItems(f);
    return item;
}

// The mixed type -1 would end up in the default text, so the caller leaves it out.
StringId typeText(int32_t type) {
    switch (type) {
        case shapetype::null: return ids::grapheditor::shapeTypeNull;
        case shapetype::point: return ids::grapheditor::shapeTypePoint;
        case shapetype::polyline: return ids::grapheditor::shapeTypePolyline;
        case shapetype::polygon: return ids::grapheditor::shapeTypePolygon;
        case shapetype::multipoint: return ids::grapheditor::shapeTypeMultipoint;
        default: return ids::grapheditor::shapeTypeOther;
    }
}

void showShapeSettings(QplForm* f, GraphDocument* d, const ShapeImportState* s, const ShapeSummary& sum,
                       double fitted) {
    setFormItemNumber(f, shapeitem::maxY, "%12f", s->maxY);
    setFormItemNumber(f, shapeitem::minY, "%12f", s->minY);
    setFormItemNumber(f, shapeitem::minX, "%12f", s->minX);
    setFormItemNumber(f, shapeitem::maxX, "%12f", s->maxX);
    setFormItemInt(f, shapeitem::largest, sum.largestRecord);
    // The count of parts has 64 bits and the field 32, so a larger count shows as 2147483647.
    setFormItemInt(f, shapeitem::parts, static_cast<int32_t>(std::min<int64_t>(sum.parts, 0x7FFFFFFF)));
    char text[128] = "";
    if (sum.type != -1) copyResString(typeText(sum.type), text, sizeof text);
    setFormItemText(f, shapeitem::typeName, text);
    setFormItemNumber(f, shapeitem::units, "%-10f", s->unitsPerCm);
    setFormItemNumber(f, shapeitem::fitted, "%-8f", fitted);
    setFormItemNumber(f, shapeitem::step, "%-.3f", cmToCurrentUnit(d, unitsToCm(s->step)));
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    setFormItemText(f, shapeitem::unitName, unit);
    setFormItemChecked(f, shapeitem::keep, s->quantise ? 0 : 1);
    // Only polygons may switch between kept and quantised coordinates. updateShapeItems does not
    // touch this item, so the choice made here holds while the panel is open.
    enableFormItem(f, shapeitem::keep, sum.type == shapetype::polygon ? 1 : 0);
    setFormItemChecked(f, shapeitem::spikes, s->simplify.removeSpikes ? 1 : 0);
    setFormItemChecked(f, shapeitem::loops, s->simplify.removeLoops ? 1 : 0);
    setFormItemInt(f, shapeitem::threshold, s->simplify.loopThreshold);
    setFormItemChecked(f, shapeitem::minimum, s->simplify.minimumSize ? 1 : 0);
    setFormItemInt(f, shapeitem::minSize, s->simplify.minSize);
    // Column -1 cannot be shown as a number: the field gets 0 and the noNames box carries the -1.
    setFormItemInt(f, shapeitem::column, std::max(s->column, 0));
    setFormItemChecked(f, shapeitem::noNames, s->column == -1 ? 1 : 0);
    // Kept coordinates leave nothing to simplify.
    if (!s->quantise) clearSimplification(f);
    // Must come last, since it reads the boxes set above.
    updateShapeItems(f);
}

// A field without a finite number leaves the old value in place.
void readNumber(QplForm* f, int16_t id, double* out) {
    const double v = getFormItemNumber(f, id);
    if (std::isfinite(v)) *out = v;
}

// Cuts the fraction toward zero, so 2.9 gives 2, and limits the result before the cast, which
// would be undefined outside 32 bits: 5e9 gives 2000000000.
int32_t readInt(QplForm* f, int16_t id, int32_t old) {
    const double v = getFormItemNumber(f, id);
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::trunc(v), -2e9, 2e9)) : old;
}

void readShapeSettings(QplForm* f, GraphDocument* d, ShapeImportState* s) {
    // Repeated here because the callback skips the correction when the units field is the item
    // reported.
    correctUnits(f);
    readNumber(f, shapeitem::maxY, &s->maxY);
    readNumber(f, shapeitem::minY, &s->minY);
    readNumber(f, shapeitem::minX, &s->minX);
    readNumber(f, shapeitem::maxX, &s->maxX);
    readNumber(f, shapeitem::units, &s->unitsPerCm);
    const double step = getFormItemNumber(f, shapeitem::step);
    // The limit of 0 to 100 cm is applied in centimetres, whatever unit the user sees. A negative
    // entry becomes 0 and is then raised to kShapeMinStep by the next line.
    if (std::isfinite(step)) s->step = cmToUnits(std::clamp(currentUnitToCm(d, step), 0.0, 100.0));
    s->step = std::max(s->step, kShapeMinStep);
    s->quantise = !checkedShapePanel(f, shapeitem::keep);
    s->simplify.removeSpikes = checkedShapePanel(f, shapeitem::spikes);
    s->simplify.removeLoops = checkedShapePanel(f, shapeitem::loops);
    if (s->simplify.removeLoops) {
        // With the lowest threshold of 3, removeSmallLoops still accepts a walk of length 4, which
        // is the way around a single grid cell.
        s->simplify.loopThreshold = std::max(3, readInt(f, shapeitem::threshold, s->simplify.loopThreshold));
        s->simplify.minSize = readInt(f, shapeitem::minSize, s->simplify.minSize);
    }
    s->simplify.minimumSize = checkedShapePanel(f, shapeitem::minimum);
    if (s->simplify.minimumSize) s->simplify.minSize = readInt(f, shapeitem::minSize, s->simplify.minSize);
    // Unlike the other numbers, an unreadable column falls back to 0 (empty names) and not to the
    // old column, which may be -1.
    s->column = checkedShapePanel(f, shapeitem::noNames) ? -1 : std::max(0, readInt(f, shapeitem::column, 0));
}

} // namespace

bool askShapeSettings(GraphDocument* d, ShapeImportState* s, const ShapeSummary& sum) {
    QplForm form{};
    if (!openForm(&form, "RSCPANEL", kShapePanel, shapeCallback, kShapePanelFormFlags)) return false;
    form.helpId = kShapeHelp;
    // The units at opening are passed as the fitted value too, so that figure stays on show while
    // the user edits the units field.
    showShapeSettings(&form, d, s, sum, s->unitsPerCm);
    const int16_t result = runForm(&form, shapeitem::units);
    // The fields are read from the form, so this has to happen before closeForm.
    if (result == shapeitem::ok) readShapeSettings(&form, d, s);
    closeForm(&form);
    return result == shapeitem::ok;
}
