// The graph window's hints panel.
#include "graph/editor/graphhints.h"

#include "framework/windows/hintnote.h"
#include "framework/windows/window.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"

namespace {

constexpr const char* kHintsResource = "RSCHINTS";
constexpr int kGraphHints = 1;
constexpr int16_t kHintsHelp = 10006;

} // namespace

void showHintsOnce() { showHintNote(kHintsResource, kGraphHints, kHintsHelp); }

int16_t noteFirstGraphClick(GraphDocument* d) {
    int32_t& flags = graphPreferences().preferenceFlags;
    // One set bit among the low eight window flags is enough to refuse. kHintsShown lies in the
    // shared preferences, so a click in one graph window settles it for the others.
    if ((d->windowFlags & 0xFF) != 0 || (flags & kHintsShown)) return 0;
    flags |= kHintsShown;
    d->hintsDue = 1;
    return 1;
}

int16_t showDueGraphHints(QplWindow* view, GraphDocument* d) {
    // hintsDue stays set while a handler overrides the view, so a later move tries again.
    if (!d->hintsDue || !view || view->overrideHandler) return 0;
    d->hintsDue = 0;
    showHintsOnce();
    return 1;
}
