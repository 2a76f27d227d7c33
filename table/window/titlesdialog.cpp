// The titles command and its dialog: the three free titles of a table.
#include <algorithm>
#include <memory>

#include "framework/base/alert.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tabletitles.h"
#include "table/tableundo.h"
#include "table/window/tablecommanddialogs.h"

namespace {

constexpr int16_t kTitleItems[3] = {3, 4, 5};
constexpr int16_t kOk = 9;
constexpr int kTitlesTemplate = 1;
constexpr int16_t kTitlesHelp = 21203;
constexpr int16_t kFormFlags = 5; // titled, centred

struct TitlesEdit {
    QplForm form{};
    char titles[3][kMaxTitleLength + 1] = {};
};

// The dialog on copies of the titles; 1 for OK with the new texts in
// `titles`, else 0.
int16_t editTitlesDialog(TitlesEdit* e) {
    // The form keeps a pointer to this block, so the block must stay in place until closeForm.
    e->form.userData = e;
    // A form that cannot be opened looks like a cancelled one to the caller: 0, with the titles
    // unchanged.
    if (!openForm(&e->form, "RSCTITLE", kTitlesTemplate, nullptr, kFormFlags)) return 0;
    e->form.helpId = kTitlesHelp;
    for (int k = 0; k < 3; ++k) {
        // The limit leaves out the terminator, for which each array has one extra place.
        setFormItemLimit(&e->form, kTitleItems[k], kMaxTitleLength);
        setFormItemText(&e->form, kTitleItems[k], e->titles[k]);
    }
    const int16_t result = runForm(&e->form, kTitleItems[0]);
    // The texts are fetched before closeForm, while the items still exist, and only for OK.
    if (result == kOk)
        for (int k = 0; k < 3; ++k) getFormItemText(&e->form, kTitleItems[k], e->titles[k], sizeof e->titles[k]);
    closeForm(&e->form);
    return result == kOk ? 1 : 0;
}

} // namespace

int16_t editTableTitles(TableDocument* doc) {
    auto e = std::make_unique<TitlesEdit>();
    for (int k = 0; k < 3; ++k) {
        // Copies the full length without stopping at a terminator, then adds one, so a title that
        // uses every place still ends properly.
        std::copy_n(doc->titles[k], kMaxTitleLength, e->titles[k]);
        e->titles[k][kMaxTitleLength] = '\0';
    }
    if (!editTitlesDialog(e.get())) return 0;
    const char* const titles[3] = {e->titles[0], e->titles[1], e->titles[2]};
    beginTableEdit(doc);
    const int16_t ok = setTableTitles(doc, titles);
    if (!ok) alertMessage(ids::graph::outOfMemory);
    // Reached after a failure too, so that each beginTableEdit has its end.
    endTableEdit(doc, ids::table::titles);
    return ok;
}
