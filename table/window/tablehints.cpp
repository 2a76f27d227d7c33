// The table window's hints panel.
#include "table/window/tablehints.h"

#include "framework/windows/form.h"
#include "framework/windows/window.h"
#include "graph/model/graphprefs.h"

namespace {

constexpr const char* kHintsResource = "RSCHINTS";
constexpr int kTableHints = 2;
constexpr int16_t kHintsHelp = 10002;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int16_t kOkItem = 7;

} // namespace

int16_t showTableHintsAtFirstClick(const QplWindow* window) {
    int32_t& flags = graphPreferences().preferenceFlags;
    // A window opened behind the others (by a macro or a link) never shows them.
    if ((window->style & qplstyle::bottom) || (flags & kTableHintsShown)) return 0;
    // Recorded first: the panel's own loop may bring further clicks.
    flags |= kTableHintsShown;
    QplForm form{};
    if (!openForm(&form, kHintsResource, kTableHints, nullptr, kFormFlags)) return 1;
    form.helpId = kHintsHelp;
    runForm(&form, kOkItem);
    closeForm(&form);
    return 1;
}
