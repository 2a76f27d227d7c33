// The window side of a table import: the model's window operations and the
// installed host of progress boxes and menus.
#include "io/table/importhost.h"

#include <chrono>

#include "resources/stringids.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

// The box is updated at most this often.
constexpr int64_t kProgressIntervalMs = 125;

// Global: the seam's one table, set at start-up by setImportHostOps.
const ImportHostOps* installed = nullptr;

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void setImportHostOps(const ImportHostOps* ops) { installed = ops; }

void beginImportEdit(TableDocument* doc) { beginTableEdit(doc); }

void endImportEdit(TableDocument* doc) { endTableEdit(doc, static_cast<int32_t>(ids::table::importing)); }

void fitImportWindow(TableDocument* doc) { requestScrollRangeUpdate(doc); }

void repaintImportWindow(TableDocument* doc) { invalidateTableArea(doc, nullptr); }

void setImportPointer(int16_t wait) { setTablePointer(wait ? 1 : 0); }

void refreshImportMenus(TableDocument* doc) {
    if (installed && installed->refreshMenus) installed->refreshMenus(doc);
}

int16_t askImportRoleOptions(char* pattern, uint16_t* options, uint16_t fixed) {
    return installed && installed->askRoleOptions ? installed->askRoleOptions(pattern, options, fixed) : 1;
}

ImportProgress::ImportProgress(TableDocument* doc, const char* path, int16_t wantBox) {
    if (wantBox && installed && installed->openProgress) box = installed->openProgress(doc, path);
    // Without a box (not wanted, a small file, or no memory for it) the
    // wait pointer shows instead.
    if (!box) setImportPointer(1);
    lastUpdate = steadyMilliseconds();
}

ImportProgress::~ImportProgress() { closeImportProgress(this); }

int16_t updateImportProgress(ImportProgress* progress, int64_t done, int64_t total) {
    if (!progress || !progress->box) return 1;
    if (progress->cancelled) return 0;
    const int64_t now = steadyMilliseconds();
    if (now - progress->lastUpdate < kProgressIntervalMs) return 1;
    progress->lastUpdate = now;
    int64_t percent = total > 0 ? (done * 100 + total - 1) / total : 0;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    if (installed && installed->updateProgress &&
        !installed->updateProgress(progress->box, static_cast<int16_t>(percent)))
        progress->cancelled = 1;
    return progress->cancelled ? 0 : 1;
}

void closeImportProgress(ImportProgress* progress) {
    if (!progress || !progress->open) return;
    progress->open = false;
    if (progress->box && installed && installed->closeProgress) installed->closeProgress(progress->box);
    progress->box = nullptr;
    setImportPointer(0);
}
