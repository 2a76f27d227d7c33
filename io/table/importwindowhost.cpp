// The window library's side of a table import: progress boxes over the
// table window and the refresh of its menus.
#include "framework/windows/progressbox.h"
#include "framework/windows/windowlist.h"
#include "framework/resources/reslib.h"
#include "io/table/importhost.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/roleoptionsdialog.h"

namespace {

void* openWindowProgress(TableDocument* doc, const char* path) {
    return openFileProgressBox(doc->window, nullptr, path, 0);
}

int16_t updateWindowProgress(void* box, int16_t percent) {
    return updateProgressBox(static_cast<ProgressBox*>(box), percent, getResString(ids::framework::working));
}

void closeWindowProgress(void* box) { closeProgressBox(static_cast<ProgressBox*>(box)); }

void refreshWindowMenus(TableDocument* doc) {
    if (doc->window) updateWindowMenus(doc->window);
}

} // namespace

const ImportHostOps kWindowImportHost{
    .openProgress = openWindowProgress,
    .updateProgress = updateWindowProgress,
    .closeProgress = closeWindowProgress,
    .refreshMenus = refreshWindowMenus,
    .askRoleOptions = editColumnRoleOptions,
};
