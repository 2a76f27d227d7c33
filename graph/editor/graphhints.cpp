// The graph window's hints panel.
#include "graph/editor/graphhints.h"

#include "framework/windows/form.h"
#include "graph/model/graphprefs.h"

namespace {

constexpr const char* kHintsResource = "RSCHINTS";
constexpr int kGraphHints = 1;
constexpr int16_t kHintsHelp = 10006;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int16_t kOkItem = 7;

} // namespace

void showHintsOnce() {
    QplForm form{};
    if (!openForm(&form, kHintsResource, kGraphHints, nullptr, kFormFlags)) return;
    form.helpId = kHintsHelp;
    runForm(&form, kOkItem);
    closeForm(&form);
}

int16_t showHintsAtFirstClick(int32_t windowFlags) {
    int32_t& flags = graphPreferences().preferenceFlags;
    if ((windowFlags & 0xFF) != 0 || (flags & kHintsShown)) return 0;
    // Recorded first: the panel's own loop may bring further clicks.
    flags |= kHintsShown;
    showHintsOnce();
    return 1;
}
