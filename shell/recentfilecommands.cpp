// The recent-file commands.
#include "shell/recentfilecommands.h"

#include <string>

#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "shell/fileopening.h"
#include "shell/recentfiles.h"

namespace {

// The path of the recent-file item (43 the newest entry), or "" when the
// item shows no file.
std::string itemPath(int16_t id) {
    // Entries are stored oldest first but items count from the newest, so the index is mirrored:
    // with five entries item 43 gives index 4 and item 47 index 0. With only three entries item 46
    // gives -1, an item without a file.
    const int32_t index = recentFiles.count - 1 - (id - kRecentFileItem);
    if (index < 0 || index >= recentFiles.count) return "";
    const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, index));
    return r->path ? r->path : "";
}

// The file of the active taking-part window, or "".
std::string activeFile(QplWindow** window) {
    QplWindow* w = getActiveDocWindow(nullptr);
    *window = w;
    if (!w || !takesPartInRecentFiles(w)) return "";
    if (w->kindCode == kGraphWindowKind) {
        const GraphDocument* d = graphDocumentOf(w);
        return d ? d->fileName : "";
    }
    return w->title;
}

void toggleReopen() {
    QplWindow* window = nullptr;
    const std::string path = activeFile(&window);
    int16_t flags = 0;
    // The empty path must stop here: findRecentFile searches for a substring, and an empty one
    // would match the first stored path.
    if (path.empty() || !getRecentFileFlags(path.c_str(), &flags)) return;
    const int16_t set = (flags & recentflag::reopen) ? 0 : 1;
    setRecentFileFlags(path.c_str(), recentflag::reopen, set);
    setReopenMenuItem(window, path.c_str(), kReopenItem, set);
}

} // namespace

// A result of 0 means either an unmarked entry or no entry at all. Menus are left to the caller.
int16_t flipReopenMark(const char* path, int16_t flip) {
    int16_t flags = 0;
    if (!path || !*path || !getRecentFileFlags(path, &flags)) return 0;
    const int16_t marked = (flags & recentflag::reopen) ? 1 : 0;
    if (!flip) return marked;
    setRecentFileFlags(path, recentflag::reopen, marked ? 0 : 1);
    return marked ? 0 : 1;
}

void toggleGraphReopenAtStart(QplWindow* view) {
    const GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->fileName[0]) return;
    // Without an entry nothing is flipped and the result is 0, so the item is then unchecked.
    const int16_t marked = flipReopenMark(d->fileName, 1);
    setReopenMenuItem(d->frameWindow ? d->frameWindow : view, d->fileName, kReopenItem, marked);
}

// The result tells whether the id belongs here, not whether anything changed: item 161 gives 1
// even when the active file has no entry.
int32_t runRecentFileCommand(int16_t id) {
    if (id >= kRecentFileItem && id < kRecentFileItem + kRecentFileCount) {
        openRecentFile(id - kRecentFileItem);
        return 1;
    }
    if (id == kReopenItem) {
        toggleReopen();
        return 1;
    }
    if (id == kClearReopenMarks) {
        clearReopenMarks();
        return 1;
    }
    return 0;
}

// 0 covers both an id of other commands and an item that cannot be chosen now, such as a list item
// without a path or item 161 for an unlisted file.
int32_t queryRecentFileCommand(int16_t id) {
    if (id >= kRecentFileItem && id < kRecentFileItem + kRecentFileCount)
        return itemPath(id).empty() ? 0 : cmdstate::enabled;
    if (id == kClearReopenMarks) return cmdstate::enabled;
    if (id != kReopenItem) return 0;
    QplWindow* window = nullptr;
    const std::string path = activeFile(&window);
    int16_t flags = 0;
    if (path.empty() || !getRecentFileFlags(path.c_str(), &flags)) return 0;
    return cmdstate::enabled | ((flags & recentflag::reopen) ? cmdstate::checked : cmdstate::unchecked);
}
