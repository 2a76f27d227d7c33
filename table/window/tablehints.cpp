// The table window's hints panel.
#include "table/window/tablehints.h"

#include "framework/windows/hintnote.h"
#include "framework/windows/window.h"
#include "graph/model/graphprefs.h"
#include "table/tabledocument.h"
#include "table/window/tableview.h"

namespace {

constexpr const char* kHintsResource = "RSCHINTS";
constexpr int kTableHints = 2;
constexpr int16_t kHintsHelp = 10002;

} // namespace

int16_t noteFirstTableClick(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    int32_t& flags = graphPreferences().preferenceFlags;
    // A window opened behind the others (by a macro or a link) never shows them.
    if (!doc || (window->style & qplstyle::bottom) || (flags & kTableHintsShown)) return 0;
    flags |= kTableHintsShown;
    doc->hintsDue = true;
    return 1;
}

int16_t showDueTableHints(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !doc->hintsDue || window->overrideHandler) return 0;
    doc->hintsDue = false;
    showHintNote(kHintsResource, kTableHints, kHintsHelp);
    return 1;
}
