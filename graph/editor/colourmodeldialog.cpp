// The colour model dialog ("RSCPANEL" index 23).
#include "graph/editor/colourmodeldialog.h"

#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"

namespace {

constexpr int kColourModelTemplate = 23;
constexpr int16_t kColourModelHelp = 21314;
constexpr int16_t kColourModelFormFlags = 5; // titled, centred
// The four model items are consecutive, so model m is item 2 + m: model 3 is item 5, which is
// kCmykItem.
constexpr int16_t kFirstModelItem = 2, kCmykItem = 5, kOk = 6;

} // namespace

int16_t editColorModel(int16_t* model, int16_t cmykAllowed) {
    if (!model) return 0;
    auto form = std::make_unique<QplForm>();
    QplForm* f = form.get();
    if (!openForm(f, "RSCPANEL", kColourModelTemplate, nullptr, kColourModelFormFlags)) return 0;
    f->helpId = kColourModelHelp;
    enableFormItem(f, kCmykItem, cmykAllowed == 1 ? 1 : 0);
    // A value outside 0 to 3 leaves the form without a preselected model.
    if (*model >= 0 && *model <= 3) setFormItemChecked(f, static_cast<int16_t>(kFirstModelItem + *model), 1);
    const int16_t result = runForm(f, kOk);
    // The caller's value is written only after OK and only for a checked item; otherwise it keeps
    // what it had.
    if (result == kOk)
        for (int16_t m = 0; m < 4; ++m)
            if (isFormItemChecked(f, static_cast<int16_t>(kFirstModelItem + m))) *model = m;
    closeForm(f);
    return result == kOk ? 1 : 0;
}

void colorModelCommand(GraphDocument* d) {
    if (!d || !d->viewVgc) return;
    Vgc* vgc = d->viewVgc;
    // The dialog edits a local copy, so cancelling leaves the context, the preferences and the
    // document untouched.
    int16_t model = vgc->colorModel;
    if (!editColorModel(&model, vgc->colorModelOn)) return;
    d->modified = 1;
    vgc->colorModel = model;
    graphPreferences().colourModel = model;
    d->colourModel = vgc->colorModel;
}
