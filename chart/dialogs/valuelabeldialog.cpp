// The value-label dialog of a curve.
#include "chart/dialogs/valuelabeldialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/numberforms.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/settingspage.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "chart/model/labelformat.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/boxsize.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "views/colourdialog.h"

// The dialog stores the very bits the label layout reads.
static_assert(valuelabelbit::plotBottom == labeloption::atPlotBottom &&
              valuelabelbit::plotTop == labeloption::atPlotTop);
static_assert(valuelabelbit::above == labeloption::above && valuelabelbit::below == labeloption::below);
// Some bits have different names on the two sides (halfWay is inside, baseCentred is centred2), so
// each pair is compared by value, and a change on one side stops the build.
static_assert(valuelabelbit::centred == labeloption::centred && valuelabelbit::halfWay == labeloption::inside);
static_assert(valuelabelbit::value == labeloption::value && valuelabelbit::rowName == labeloption::text);
static_assert(valuelabelbit::alongCurve == labeloption::autoAngle &&
              valuelabelbit::fitsOnly == labeloption::fitIntoBar);
static_assert(valuelabelbit::baseCentred == labeloption::centred2 && valuelabelbit::baseAbove == labeloption::above2 &&
              valuelabelbit::baseBelow == labeloption::below2);

namespace {

namespace vi = valuelabelitem;
namespace vb = valuelabelbit;

constexpr const char* kValueLabelDialogResource = "RSCLETT";
constexpr int kValueLabelDialogTemplate = 0;
constexpr int16_t kValueLabelDialogHelpPanel = 21614;
constexpr int16_t kValueLabelDialogFormFlags = 5;        // titled, centred
constexpr int16_t kValueLabelDialogAllFillKinds = 31;    // editFillPattern
constexpr int16_t kColourOverride = 0x80;                // ChartTextStyle::flags
constexpr uint32_t kRowNames = 0x100;                    // Chart::kindFlags: curves are named by rows
constexpr uint32_t kLegendTexts = 0x4 | 0x8 | 0x1000000; // Chart::kindFlags: the legend shows the label format
constexpr int16_t kFullTurn = 3600;                      // tenths of a degree

// The position radio items with their bits, in the order OK tests them.
struct Position {
    int16_t item;
    uint32_t bit;
};
// The order counts: showValues checks the first entry whose bit is set, and readFlags takes the
// first checked item. A flag word holding both plotTop and above shows as plotTop.
constexpr Position kValueLabelDialogPositions[] = {
    {vi::plotBottom, vb::plotBottom}, {vi::plotTop, vb::plotTop},         {vi::above, vb::above},
    {vi::below, vb::below},           {vi::baseCentred, vb::baseCentred}, {vi::baseAbove, vb::baseAbove},
    {vi::baseBelow, vb::baseBelow},   {vi::halfWay, vb::halfWay},         {vi::centred, vb::centred}};
// Everything the dialog sets in the flag word; the other bits are kept.
constexpr uint32_t kEditedBits = vb::shown | vb::plotBottom | vb::plotTop | vb::below | vb::above | vb::centred |
                                 vb::halfWay | vb::baseCentred | vb::baseAbove | vb::baseBelow | vb::fitsOnly |
                                 vb::rowName | vb::value | vb::alongCurve | vb::curveColour | vb::underCurve;

struct LabelForm {
    QplWindow* window;
    Chart* chart;
    uint32_t choices;
    // The style buttons edit only this copy. It is made by initTextStyleCopy, so each way out of
    // editValueLabels after that has to pass it to freeTextStyle.
    NumberLabelFormat style; // the working copy
};

bool offered(const LabelForm& d, uint32_t bit) { return (d.choices & bit) != 0; }

// Works out the dependent items anew from the check boxes and the offered features. It runs after
// showValues and then after each item the handler receives, so it reads its state from the form
// and keeps none of its own.
void updateEnabling(QplForm* form, const LabelForm& d) {
    const bool on = !checked(form, vi::none);
    // These two boxes are enabled only with the half-way position. Leaving it clears them, so that
    // readFlags finds no check in a disabled box.
    if (!checked(form, vi::halfWay)) {
        setFormItemChecked(form, vi::fitsOnly, 0);
        setFormItemChecked(form, vi::curveColour, 0);
    }
    // The positions stay enabled while labels are off, since picking one is how labels are
    // switched on again after none.
    for (const Position& p : kValueLabelDialogPositions) enableFormItem(form, p.item, flag(offered(d, p.bit)));
    enableFormItem(form, vi::fitsOnly, flag(on && offered(d, vb::fitsOnly) && checked(form, vi::halfWay)));
    // fixedSpread works the other way round from the other feature bits: when set, it takes the
    // spread field away.
    const bool spread = on && !offered(d, vb::fixedSpread);
    for (int16_t item : {vi::spreadLabel, vi::spread, vi::spreadUnit}) enableFormItem(form, item, flag(spread));
    // Without the row name a label shows the value anyway, as readFlags enforces, so this box is a
    // real choice only beside the row name.
    enableFormItem(form, vi::value, flag(on && checked(form, vi::rowName)));
    enableFormItem(form, vi::overCurve, flag(on && offered(d, vb::underCurve)));
    const bool number = checked(form, vi::rowName);
    // The number format matters when a label draws a number or when the legend uses it; in the
    // second case the button works even with labels off.
    const bool format = (on && offered(d, vb::value) && (!number || checked(form, vi::value))) ||
                        (d.chart->kindFlags & kLegendTexts) != 0;
    enableFormItem(form, vi::format, flag(format));
    const bool box = on && (offered(d, vb::rowName) || offered(d, vb::value));
    for (int16_t item : {vi::font, vi::boxFill, vi::boxOutline, vi::boxSize}) enableFormItem(form, item, flag(box));
    enableFormItem(form, vi::rowName, flag(on && offered(d, vb::rowName)));
    enableFormItem(form, vi::alongCurve, flag(on && offered(d, vb::alongCurve)));
    enableFormItem(form, vi::curveColour, flag(on && offered(d, vb::curveColour) && checked(form, vi::halfWay)));
    // A typed angle and alongCurve exclude each other, so the angle field is closed while that box
    // is checked.
    const bool angle = on && !checked(form, vi::alongCurve) && (offered(d, vb::angle) || offered(d, vb::alongCurve));
    for (int16_t item : {vi::angleLabel, vi::angle}) enableFormItem(form, item, flag(angle));
    for (int16_t item : {vi::distanceLabel, vi::distance, vi::unitName}) enableFormItem(form, item, flag(on));
}

// The buttons of the label style; true when the item was one of them.
bool runStyleButton(LabelForm& d, int16_t item) {
    GraphDocument* doc = graphDocumentOf(d.window);
    ChartTextStyle& box = d.style.style;
    switch (item) {
        case vi::font: {
            ColourModelPair model{doc ? doc->colourModel : int16_t{0}, 1};
            editTextStyleFont(&model, &box);
            return true;
        }
        case vi::format: editChartTextStyle(&d.style); return true;
        case vi::boxFill: {
            FillStyleEntry fill = box.background;
            int16_t model = doc ? doc->colourModel : 0;
            if (editFillPattern(&model, doc ? doc->unit : 0, &fill, kValueLabelDialogAllFillKinds))
                box.background = fill;
            return true;
        }
        case vi::boxOutline: editChartLine(d.window, &box.frame, 1); return true;
        case vi::boxSize: {
            // Here the factor is the line spacing, edited together with the width (margin) and the
            // height (storedValue); all three are written back only when the dialog returns
            // nonzero.
            int32_t width = box.margin, height = box.storedValue, factor = box.charStyle.lineSpacing;
            int16_t on = -1;
            if (editBoxSize(doc, &width, &height, &on, &factor, 1)) {
                box.margin = width;
                box.storedValue = height;
                box.charStyle.lineSpacing = factor;
            }
            return true;
        }
        default: return false;
    }
}

// Enabling is brought up to date for every item, not only for the style buttons, because a click
// on a radio item or check box changes what else applies. A style button returns 0, which leaves
// the form open; other items, OK among them, are passed on.
int16_t labelFormHandler(QplForm* form, int16_t item) {
    auto& d = *static_cast<LabelForm*>(form->userData);
    const bool consumed = runStyleButton(d, item);
    updateEnabling(form, d);
    return consumed ? 0 : item;
}

// The name a curve goes by in the caption: its legend text, else its row or
// column name.
const char* curveName(const Chart* chart, const ChartCurve* curve, int16_t index) {
    const ChartDataStore& store = chart->dataStore;
    const char* column = nullptr;
    // With kRowNames the curve index selects the row. If there are no row names or the index is
    // out of range, the column name is tried instead, and column may still end up null.
    if ((chart->kindFlags & kRowNames) && store.rowNames && index >= 0 && index <= store.rows)
        column = store.rowNames[index];
    else if (store.columnNames && curve->yColumn >= 0 && curve->yColumn <= store.columns)
        column = store.columnNames[curve->yColumn];
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, index);
    return name;
}

void showValues(QplForm* form, const LabelForm& d, const ChartCurve& c, int16_t index) {
    const uint32_t flags = c.options3;
    // none starts checked and is cleared only when labels are shown. A shown flag without any
    // position bit leaves the position items unchecked, and readFlags then falls back to halfWay.
    setFormItemChecked(form, vi::none, 1);
    if (flags & vb::shown) {
        setFormItemChecked(form, vi::none, 0);
        for (const Position& p : kValueLabelDialogPositions)
            if (flags & p.bit) {
                setFormItemChecked(form, p.item, 1);
                break;
            }
    }
    setFormItemChecked(form, vi::fitsOnly, flag(flags & vb::fitsOnly));
    setFormItemChecked(form, vi::rowName, flag(flags & vb::rowName));
    setFormItemChecked(form, vi::value, flag(flags & vb::value));
    setFormItemChecked(form, vi::alongCurve, flag(flags & vb::alongCurve));
    setFormItemChecked(form, vi::curveColour, flag(flags & vb::curveColour));
    setFormItemChecked(form, vi::overCurve, flag(!(flags & vb::underCurve)));
    // 455 tenths show as 45. Writing 45 back unasked would turn the angle into 450, which is why
    // OK reads the field only after a change.
    setFormItemInt(form, vi::angle, c.labelAngle / 10);
    setFormItemInt(form, vi::spread, c.labelSkip);
    // Index 0 is the template, whose change goes to all curves, so the box is then checked and
    // cannot be cleared.
    setFormItemChecked(form, vi::allCurves, flag(index == 0));
    enableFormItem(form, vi::allCurves, flag(index != 0));
    GraphDocument* doc = graphDocumentOf(d.window);
    char unit[64] = "";
    if (doc) getCurrentUnitName(doc, unit);
    setFormItemText(form, vi::unitName, unit);
    // With a document the stored offset goes through centimetres into the current unit; without
    // one it shows in centimetres. editValueLabels takes the same path back.
    const double distance = doc ? cmToCurrentUnit(doc, unitsToCm(c.labelOffset)) : unitsToCm(c.labelOffset);
    setFormItemNumber(form, vi::distance, "%-.3g", distance);
}

// The flag word the items give, over the curve's other bits.
uint32_t readFlags(QplForm* form, const ShownFields& shown, uint32_t before, int16_t* spread) {
    // Clearing the edited bits first lets an unchecked box switch its bit off, while the bits
    // outside kEditedBits pass through.
    uint32_t flags = before & ~kEditedBits;
    // With labels off no position is stored and the spread keeps the value passed in. Otherwise
    // the spread is held between 0 and 32767, so -3 becomes 0.
    if (!checked(form, vi::none)) {
        uint32_t position = vb::halfWay;
        for (const Position& p : kValueLabelDialogPositions)
            if (checked(form, p.item)) {
                position = p.bit;
                break;
            }
        flags |= vb::shown | position;
        if (checked(form, vi::fitsOnly) && (position == vb::halfWay || position == vb::below)) flags |= vb::fitsOnly;
        *spread =
            static_cast<int16_t>(std::clamp(readChangedInt(form, shown, vi::spread, *spread), 0, int32_t{INT16_MAX}));
    }
    if (checked(form, vi::rowName)) flags |= vb::rowName;
    // Without the row name a label shows the value; a curve without labels
    // keeps the bit as it had it.
    if (!checked(form, vi::rowName) && checked(form, vi::none))
        flags |= before & vb::value;
    else if (checked(form, vi::value) || !checked(form, vi::rowName))
        flags |= vb::value;
    if (checked(form, vi::alongCurve)) flags |= vb::alongCurve;
    if (checked(form, vi::curveColour)) flags |= vb::curveColour;
    // The box has the opposite sense of its bit: a checked overCurve leaves underCurve at 0.
    if (!checked(form, vi::overCurve)) flags |= vb::underCurve;
    return flags;
}

int16_t readValueLabelDialogAngle(QplForm* form) {
    const int32_t angle = getFormItemInt(form, vi::angle);
    // A full turn or more gives 0 and is not reduced: 359 gives 3590, while 360 and 400 both give
    // 0. The test also keeps the product inside int16_t.
    if (angle <= -kFullTurn / 10 || angle >= kFullTurn / 10) return 0;
    return static_cast<int16_t>(angle * 10);
}

// A null text counts as empty, so a missing prefix equals one set to an empty string.
bool sameText(const char* a, const char* b) { return std::string(a ? a : "") == std::string(b ? b : ""); }

// Whether the number format of the labels differs (the legend then builds
// its texts anew).
bool numberFormatChanged(const NumberLabelFormat& a, const NumberLabelFormat& b) {
    // Only the fields that shape the number, with its prefix and suffix, count here; a new font or
    // box alone returns false, and the legend texts are kept.
    return a.decimals != b.decimals || a.digits != b.digits || a.exponentForm != b.exponentForm ||
           a.exponent != b.exponent || a.decimalSeparator != b.decimalSeparator || a.value != b.value ||
           a.thousandsSeparator != b.thousandsSeparator || !sameText(a.prefix, b.prefix) ||
           !sameText(a.suffix, b.suffix);
}

// The label settings of `from` given to `to`; false when memory ran out.
bool copyLabels(ChartCurve* to, const ChartCurve& from) {
    // editValueLabels may copy from one slot into all slots, so the source can meet itself.
    if (to == &from) return true;
    // The one step that can fail comes first, so a curve for which this returns false still has
    // its old flags, angle, spread and offset.
    if (!copyTextStyle(&to->valueLabels, &from.valueLabels)) return false;
    to->options3 = from.options3;
    to->labelAngle = from.labelAngle;
    to->labelSkip = from.labelSkip;
    to->labelOffset = from.labelOffset;
    return true;
}

void freeValueLabelDialogLegendText(ChartCurve* curve) {
    freeMem(curve->legendText);
    curve->legendText = nullptr;
}

} // namespace

// Runs the form on copies and commits only after OK. Button edits gather in d.style, while the
// other items stay in the form until it ends. beginCurveChange then supplies working curves that
// take both, and commitCurveChange receives them as one change. The form and d.style are released
// on each way out once they exist.
int16_t editValueLabels(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    LabelForm d{window, chart, curve->allowedFeatures, {}};
    if (!initTextStyleCopy(&d.style, &curve->valueLabels)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    QplForm form{};
    if (!openForm(&form, kValueLabelDialogResource, kValueLabelDialogTemplate, labelFormHandler,
                  kValueLabelDialogFormFlags)) {
        freeTextStyle(&d.style);
        return 0;
    }
    form.helpId = kValueLabelDialogHelpPanel;
    form.userData = &d;
    setFormTitle(&form,
                 makePanelCaption(ids::analysis::valueLabelsTitle, curveName(chart, curve, index), index).c_str());
    showValues(&form, d, *curve, index);
    updateEnabling(&form, d);
    // The distance shows to three digits in the current unit, the angle in
    // whole degrees: each is read back only when its text changed.
    const int16_t values[] = {vi::distance, vi::angle, vi::spread, -1};
    ShownFields shown{};
    // Has to come after the fields are filled and before the form runs, or an edit could not be
    // told from the opening text.
    keepShownFields(&form, values, &shown);
    const int16_t result = runForm(&form, vi::ok);
    if (result != vi::ok) {
        closeForm(&form);
        freeTextStyle(&d.style);
        return 0;
    }
    // The template, or a curve given to all, changes the whole curve set:
    // the copies to the other curves are part of the one undo step.
    const bool all = index == 0 || checked(&form, vi::allCurves);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        freeTextStyle(&d.style);
        return 0;
    }
    // The curve that takes the form's values. For a single curve it is the change's working curve;
    // for a change of all it is the working curve at index 0 and otherwise the curve's own slot,
    // from which the other slots are copied.
    ChartCurve* edited =
        all ? (index == 0 ? workingCurve(&change) : workingSlot(&change, index)) : workingCurve(&change);
    const bool legendTexts = (chart->kindFlags & kLegendTexts) != 0;
    // Compared before the next line overwrites the old format; afterwards the two sides would no
    // longer show the difference.
    const bool formatChanged = numberFormatChanged(edited->valueLabels, d.style);
    // A failure is only noted here: the form still has to be closed and d.style freed, and one
    // check after the copies serves both kinds of failure.
    bool ok = copyTextStyle(&edited->valueLabels, &d.style) != 0;
    if (isFieldChanged(&form, shown, vi::angle)) edited->labelAngle = readValueLabelDialogAngle(&form);
    int16_t spread = edited->labelSkip;
    edited->options3 = readFlags(&form, shown, edited->options3, &spread);
    edited->labelSkip = spread;
    if (edited->options3 & vb::curveColour)
        edited->valueLabels.style.flags = static_cast<int16_t>(edited->valueLabels.style.flags | kColourOverride);
    GraphDocument* doc = graphDocumentOf(window);
    // An offset of 1.2345 in the current unit shows as 1.23; reading it back without an edit would
    // lose the rest.
    if (isFieldChanged(&form, shown, vi::distance)) {
        const double distance = getFormItemNumber(&form, vi::distance);
        edited->labelOffset = cmToUnits(doc ? currentUnitToCm(doc, distance) : distance);
    }
    closeForm(&form);
    freeTextStyle(&d.style);
    if (all) {
        for (int32_t n = 1; n < kChartSlotCount && ok; ++n) ok = copyLabels(workingSlot(&change, n), *edited);
    }
    // Dropping the change gives up the whole working set, including slots that were already
    // filled, so no partial copy is committed.
    if (!ok) {
        dropCurveChange(&change);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    // A legend text built with the old number format must go, but only in charts whose legend
    // shows that format. A change given to all curves affects the texts of all slots, not just the
    // edited one.
    if (legendTexts && formatChanged) {
        if (all)
            for (int32_t n = 1; n < kChartSlotCount; ++n) freeValueLabelDialogLegendText(workingSlot(&change, n));
        else
            freeValueLabelDialogLegendText(edited);
    }
    return commitCurveChange(window, &change, 0);
}
