// The recent-file commands.
#include "shell/recentfilecommands.h"

#include <string>

#include "framework/base/alert.h"
#include "framework/files/filetype.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "shell/recentfiles.h"

namespace {

constexpr FileType kTypeQgf = 1;
constexpr FileType kTypeMtl = 2;

// The path of the recent-file item (43 the newest entry), or "" when the
// item shows no file.
std::string itemPath(int16_t id) {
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

void openRecentFile(int16_t id) {
    const std::string path = itemPath(id);
    if (path.empty()) return;
    const FileType type = getFileType(path.c_str());
    if (type != kTypeQgf && type != kTypeMtl) {
        showMessage(ids::graph::fileKindNotOpened, 1, path.c_str());
        return;
    }
    if (QplWindow* frame = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0)) addRecentFile(frame, path.c_str());
}

void toggleReopen() {
    QplWindow* window = nullptr;
    const std::string path = activeFile(&window);
    int16_t flags = 0;
    if (path.empty() || !getRecentFileFlags(path.c_str(), &flags)) return;
    const int16_t set = (flags & recentflag::reopen) ? 0 : 1;
    setRecentFileFlags(path.c_str(), recentflag::reopen, set);
    setReopenMenuItem(window, path.c_str(), kReopenItem, set);
}

} // namespace

int32_t runRecentFileCommand(int16_t id) {
    if (id >= kRecentFileItem && id < kRecentFileItem + kRecentFileCount) {
        openRecentFile(id);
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
