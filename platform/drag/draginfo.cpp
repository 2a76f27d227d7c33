// Drag information: allocation, access, names and release.
#include <cstring>
#include <unordered_set>

#include "platform/drag/drag.h"

namespace drag {

namespace {

// Holds the address of each information from allocDragInfo until releaseDragInfo frees it; the
// other functions judge a pointer by this set.
std::unordered_set<const DragInfo*>& liveInfos() {
    static std::unordered_set<const DragInfo*> live;
    return live;
}

} // namespace

DragInfo* allocDragInfo(int32_t items) {
    if (items < 1 || items > 100000) return nullptr;
    auto* info = new DragInfo;
    info->items.resize(static_cast<size_t>(items));
    liveInfos().insert(info);
    return info;
}

// Looks the address up without reading through it, so a pointer to an information already freed
// may be asked about.
bool isDragInfo(const DragInfo* info) { return info && liveInfos().count(info); }

bool accessDragInfo(DragInfo* info) { return isDragInfo(info) && info->accessible; }

bool queryDragString(const std::optional<std::string>& name, char* buffer, size_t size) {
    if (!name || !buffer || size == 0) return false;
    // With size 4 the name "abcdef" gives n = 3: "abc" and the NUL.
    size_t n = std::min(name->size(), size - 1);
    std::memcpy(buffer, name->data(), n);
    buffer[n] = 0;
    return true;
}

bool deleteDragStrings(DragInfo* info) {
    if (!accessDragInfo(info)) return false;
    info->stringsDeleted = true;
    return true;
}

bool releaseDragInfo(DragInfo* info) {
    if (!isDragInfo(info)) return false;
    // Reports success but frees nothing, because the running drag still uses the information;
    // inDrag has to be cleared before a release takes effect.
    if (info->inDrag) return true;
    liveInfos().erase(info);
    delete info;
    return true;
}

} // namespace drag
