// The alignment dialog ("RSCPANEL" index 2).
#include "graph/editor/aligndialog.h"

#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/graphdocument.h"

namespace {

constexpr int kAlignTemplate = 2;
constexpr int16_t kAlignHelp = 21407;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int16_t kOk = 14;

// checkedOf scans these arrays in order, and their entries are both item numbers and AlignMode
// codes, so an item found checked is already the mode to return.
constexpr int16_t kHorizontalItems[] = {alignmode::left,        alignmode::centreX,     alignmode::right,
                                        alignmode::distributeX, alignmode::pageCentreX, alignmode::noChangeX};
constexpr int16_t kVerticalItems[] = {alignmode::bottom,      alignmode::centreY,     alignmode::top,
                                      alignmode::distributeY, alignmode::pageCentreY, alignmode::noChangeY};
// Enabled only when more than one element is selected.
constexpr int16_t kSeveralOnly[] = {alignmode::left,        alignmode::centreX, alignmode::right,
                                    alignmode::distributeX, alignmode::bottom,  alignmode::centreY,
                                    alignmode::distributeY, alignmode::top,     -1};

// Global: the choices are kept for the program's run, as the dialog offers
// them again next time.
AlignParams keptChoice;

// The array is taken by reference so that its length is deduced and needs no end marker, unlike
// kSeveralOnly with its closing -1. The first checked item wins; with none checked the answer is
// the fallback.
template <size_t N>
int16_t checkedOf(QplForm* form, const int16_t (&items)[N], int16_t fallback) {
    for (int16_t id : items)
        if (isFormItemChecked(form, id)) return id;
    return fallback;
}

} // namespace

AlignParams getKeptAlignChoice() { return keptChoice; }
void resetKeptAlignChoice() { keptChoice = AlignParams{}; }

// Works on a copy of the kept choice, so a cancelled dialog or a form that fails to open leaves
// both keptChoice and `choice` as they were.
int16_t alignDialog(GraphDocument* d, AlignParams* choice) {
    if (!d || !choice) return 0;
    AlignParams shown = keptChoice;
    const bool several = d->selectedCount > 1;
    // With fewer than two elements only page centring survives from the kept choice. A kept left
    // (3) is shown as noChangeX (7), while pageCentreX (17) stays. Without this a disabled item
    // could come up checked.
    if (!several) {
        if (shown.horizontal != alignmode::pageCentreX) shown.horizontal = alignmode::noChangeX;
        if (shown.vertical != alignmode::pageCentreY) shown.vertical = alignmode::noChangeY;
    }
    auto form = std::make_unique<QplForm>();
    if (!openForm(form.get(), "RSCPANEL", kAlignTemplate, nullptr, kFormFlags)) return 0;
    form->helpId = kAlignHelp;
    setFormItemChecked(form.get(), shown.horizontal, 1);
    setFormItemChecked(form.get(), shown.vertical, 1);
    enableFormItems(form.get(), kSeveralOnly, several ? 1 : 0);
    const int16_t result = runForm(form.get(), shown.horizontal);
    if (result == kOk) {
        // The items are read while the form is still open, so this must stay ahead of closeForm.
        keptChoice.horizontal = checkedOf(form.get(), kHorizontalItems, alignmode::noChangeX);
        keptChoice.vertical = checkedOf(form.get(), kVerticalItems, alignmode::noChangeY);
        *choice = keptChoice;
    }
    closeForm(form.get());
    return result == kOk ? 1 : 0;
}
