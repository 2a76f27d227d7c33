// The replace with template dialog ("RSCPANEL" index 15).
#include "graph/editor/templatereplace.h"

#include <algorithm>
#include <memory>

#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace fititem {
// These are item numbers of the form resource and must match it.
constexpr int16_t note = 1, byHeight = 2, noScaling = 3, byWidth = 4, stretch = 5, tilesX = 7, tilesY = 8, step = 9,
                  partial = 10, ok = 13, fitBox = 17, whole = 18, smallerLast = 19;
} // namespace fititem

constexpr int kTemplateIndex = 15;
constexpr int16_t kElementsHelp = 21170, kChartHelp = 21302;
constexpr int16_t kFormFlags = 5; // titled, centred
// Each list ends with -1, which enableFormItems takes as its end, so new items go before it.
constexpr int16_t kFitItems[] = {fititem::byHeight, fititem::byWidth, fititem::stretch, -1};
constexpr int16_t kTileItems[] = {fititem::partial, fititem::whole, fititem::step, 11, 12, -1};

// Either direction counts as tiling; which one it is matters only when the result is read.
bool isTiling(QplForm* f) { return isFormItemChecked(f, fititem::tilesX) || isFormItemChecked(f, fititem::tilesY); }

// Derives what can be used from what is checked, so it has to run after each change of those
// items. The smaller last tile is offered only for tiling with partial tiles.
void enableItems(QplForm* f) {
    enableFormItems(f, kFitItems, isFormItemChecked(f, fititem::fitBox));
    enableFormItems(f, kTileItems, isTiling(f) ? 1 : 0);
    enableFormItem(f, fititem::smallerLast, isTiling(f) && isFormItemChecked(f, fititem::partial) ? 1 : 0);
}

// The items that influence others refresh the enabling and answer -1; other ids are handed back
// unchanged. Nothing is refreshed before the form is visible, because showChoices does that itself
// as its last step.
int16_t fitCallback(QplForm* form, int16_t id) {
    switch (id) {
        case fititem::fitBox:
        case fititem::noScaling:
        case fititem::tilesX:
        case fititem::tilesY:
        case fititem::partial:
        case fititem::whole:
            if (form->visible) enableItems(form);
            return -1;
        default: return id;
    }
}

void showChoices(QplForm* f, int16_t fitKind, int16_t direction, int16_t noRemainder, int16_t fitWhole,
                 int16_t stepPercent) {
    // The low five bits hold the kind; the flags that switch choices off are tested further down
    // on the unmasked value.
    const int16_t kind = fitKind & 0x1F;
    const bool tiles = kind == templatefit::tiles;
    // Kinds 1, 2 and 4 share the fit box item, with one of its three sub-items telling them apart.
    setFormItemChecked(f, fititem::fitBox, kind == 1 || kind == 2 || kind == 4 ? 1 : 0);
    setFormItemChecked(f, fititem::byHeight, kind == templatefit::byHeight ? 1 : 0);
    setFormItemChecked(f, fititem::byWidth, kind == templatefit::byWidth ? 1 : 0);
    setFormItemChecked(f, fititem::stretch, kind == templatefit::stretch ? 1 : 0);
    setFormItemChecked(f, fititem::noScaling, kind == templatefit::noScaling ? 1 : 0);
    setFormItemChecked(f, fititem::tilesX, tiles && direction == 0 ? 1 : 0);
    setFormItemChecked(f, fititem::tilesY, tiles && direction != 0 ? 1 : 0);
    enableFormItem(f, fititem::noScaling, fitKind & templatefit::noScalingOff ? 0 : 1);
    enableFormItem(f, fititem::tilesX, fitKind & templatefit::tilesXOff ? 0 : 1);
    enableFormItem(f, fititem::tilesY, fitKind & templatefit::tilesYOff ? 0 : 1);
    setFormItemChecked(f, fitWhole ? fititem::whole : fititem::partial, 1);
    // Stored the other way round: the item is checked when a remainder tile is wanted, that is
    // when noRemainder is 0.
    setFormItemChecked(f, fititem::smallerLast, noRemainder ? 0 : 1);
    setFormItemInt(f, fititem::step, std::clamp<int16_t>(stepPercent, 1, 100));
    // Must come last, since it reads the checks set above.
    enableItems(f);
}

} // namespace

int16_t editTemplateReplace(int16_t* fitKind, int16_t* direction, int16_t* noRemainder, int16_t* fitWhole,
                            int16_t* stepPercent, int16_t variant) {
    // All five values are read to fill the form and written back on OK, so none may be null.
    if (!fitKind || !direction || !noRemainder || !fitWhole || !stepPercent) return 0;
    auto form = std::make_unique<QplForm>();
    QplForm* f = form.get();
    if (!openForm(f, "RSCPANEL", kTemplateIndex, fitCallback, kFormFlags)) return 0;
    // The variant changes only the help page and the note text, not the choices.
    f->helpId = variant == 1 ? kChartHelp : kElementsHelp;
    const char* note =
        getResString(variant == 1 ? ids::grapheditor::templateChartNote : ids::grapheditor::templateReplaceNote);
    setFormItemText(f, fititem::note, note ? note : "");
    showChoices(f, *fitKind, *direction, *noRemainder, *fitWhole, *stepPercent);
    const int16_t result = runForm(f, fititem::ok);
    // The caller's values are written only here, so a cancelled dialog leaves them unchanged.
    if (result == fititem::ok) {
        // Clamped at 32 bits before it is narrowed: 250 becomes 100, and 65540 also becomes 100,
        // where narrowing first would give 4.
        const int32_t step = getFormItemInt(f, fititem::step);
        *stepPercent = static_cast<int16_t>(std::clamp<int32_t>(step, 1, 100));
        *direction = isFormItemChecked(f, fititem::tilesY) ? 1 : 0;
        *noRemainder = isFormItemChecked(f, fititem::partial) && !isFormItemChecked(f, fititem::smallerLast) ? 1 : 0;
        *fitWhole = isFormItemChecked(f, fititem::whole) ? 1 : 0;
        // Tiling is tested first. The height and width items count only together with the fit box
        // item, because they can stay checked while disabled. Stretching is what remains. The
        // value written is a plain kind, without the switch-off flags that came in.
        if (isTiling(f))
            *fitKind = templatefit::tiles;
        else if (isFormItemChecked(f, fititem::byHeight) && isFormItemChecked(f, fititem::fitBox))
            *fitKind = templatefit::byHeight;
        else if (isFormItemChecked(f, fititem::byWidth) && isFormItemChecked(f, fititem::fitBox))
            *fitKind = templatefit::byWidth;
        else if (isFormItemChecked(f, fititem::noScaling))
            *fitKind = templatefit::noScaling;
        else
            *fitKind = templatefit::stretch;
    }
    // The form is closed only after its items have been read.
    closeForm(f);
    return result == fititem::ok ? 1 : 0;
}
