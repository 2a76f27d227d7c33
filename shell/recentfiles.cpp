// The recent-file list.
#include "shell/recentfiles.h"

#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "shell/recovery.h"

// Keeps an array of paths with flag bits, oldest at index 0, and carries changes of it into the
// File menus of the open windows. Each path stored here is a heap copy owned by its entry, so it
// has to be freed before the entry is dropped or given another path. Lookups by path all go
// through findRecentFile, which skips entries without a path. A newly used file is appended, its
// older entry removed, the list trimmed and the menus refilled, in that order. The array must have
// been set up by initRecentFileList before entries are added.
DynArray recentFiles{};

namespace {

constexpr FileType kRecentFilesTypeQgf = 1;
constexpr FileType kRecentFilesTypeMtl = 2;
constexpr FileType kRecentFilesTypeQtf = 5;
constexpr FileType kRecentFilesTypeQge = 47;
constexpr int32_t kNoMenuBar = 0x02; // GraphDocument::windowFlags

RecentFile* entryAt(DynArray* list, int32_t i) { return static_cast<RecentFile*>(getArrayItem(list, i)); }

// The size counts the terminating zero. The caller owns the copy and gives it back with freeMem;
// null means that memory ran out.
char* copyPath(const char* path) {
    const auto n = static_cast<int32_t>(std::strlen(path) + 1);
    auto* copy = static_cast<char*>(allocMem(n));
    if (copy) std::memcpy(copy, path, n);
    return copy;
}

void removeEntry(DynArray* list, int32_t i) {
    freeMem(entryAt(list, i)->path);
    deleteArrayItem(list, i);
}

// The file the window shows: the graph document's file name, a table
// window's title.
std::string shownFile(const QplWindow* window) {
    if (window->kindCode == kGraphWindowKind) {
        const GraphDocument* document = graphDocumentOf(window);
        return document ? document->fileName : "";
    }
    return window->title;
}

template <typename F>
void forEachTakingPart(F f) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (takesPartInRecentFiles(w)) f(w);
}

void refreshRecentFileItems() {
    forEachTakingPart([](QplWindow* w) { fillRecentFilesMenu(w); });
}

// A window without a document counts as having a menu bar, so callers still have to check
// graphDocumentOf for null.
bool hasNoMenuBar(const QplWindow* window) {
    const GraphDocument* document = graphDocumentOf(window);
    return document && (document->windowFlags & kNoMenuBar);
}

} // namespace

bool takesPartInRecentFiles(const QplWindow* window) {
    if (!window || window->type != qpltype::document) return false;
    if (window->kindCode == kTableWindowKind) return true;
    return window->kindCode == kGraphWindowKind && !hasNoMenuBar(window);
}

int16_t initRecentFileList(DynArray* list) {
    initArray(list, sizeof(RecentFile));
    if (!resizeArray(list, kRecentFileCount)) return 0;
    // Zeroed entries have a null path and no flags, which is what the rest of the code takes for
    // an empty entry. The list is registered only after this, so a failed resize leaves no
    // half-built list behind.
    std::memset(list->data, 0, sizeof(RecentFile) * kRecentFileCount);
    setRecentFileList(list);
    return 1;
}

void freeRecentFileList(DynArray* list) {
    // The paths go first, because the array storage holds the pointers to them.
    for (int32_t i = 0; i < list->count; ++i) freeMem(entryAt(list, i)->path);
    freeArray(list);
    if (getRecentFileList() == list) setRecentFileList(nullptr);
}

int32_t findRecentFile(const char* path) {
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        const char* stored = entryAt(&recentFiles, i)->path;
        // The stored path may be longer than the one searched for: "plot.qgf" finds
        // "/work/plot.qgf". With several matches the lowest index, the oldest entry, wins. An
        // empty search text matches any stored path, so callers rule it out beforehand.
        if (stored && std::strstr(stored, path)) return i;
    }
    return -1;
}

int16_t getRecentFileFlags(const char* path, int16_t* flags) {
    const int32_t i = findRecentFile(path);
    if (i < 0) return 0;
    *flags = entryAt(&recentFiles, i)->flags;
    return 1;
}

int16_t setRecentFileFlags(const char* path, int16_t bits, int16_t set) {
    // Only the given bits change: with flags 3, clearing bit 1 leaves 2.
    auto change = [&](RecentFile* r) { r->flags = static_cast<int16_t>(set ? r->flags | bits : r->flags & ~bits); };
    if (path) {
        const int32_t i = findRecentFile(path);
        if (i < 0) return 0;
        change(entryAt(&recentFiles, i));
        return 1;
    }
    for (int32_t i = 0; i < recentFiles.count; ++i) change(entryAt(&recentFiles, i));
    forEachTakingPart(
        [&](QplWindow* w) { setMenuItemTextCheck(w, kReopenItem, getResString(ids::graph::reopenItemText), set); });
    return 1;
}

void clearReopenMarks() { setRecentFileFlags(nullptr, recentflag::reopen, 0); }

int32_t trimRecentFiles(DynArray* list, int32_t count, int16_t mask) {
    int32_t removed = 0;
    // The index advances only past a protected entry, since a removal moves the next one into the
    // same place. With six entries, a limit of five and entry 0 marked, entry 1 is removed. If all
    // six are marked, the list stays at six.
    for (int32_t i = 0; i < list->count && list->count > count;) {
        if (entryAt(list, i)->flags & mask) {
            ++i;
            continue;
        }
        removeEntry(list, i);
        ++removed;
    }
    return removed;
}

void setReopenMenuItem(QplWindow* window, const char* path, int16_t item, int16_t checked) {
    if (!takesPartInRecentFiles(window) || shownFile(window).find(path) == std::string::npos) return;
    setMenuItemTextCheck(window, item, getResString(ids::graph::reopenItemText), checked);
}

int16_t addRecentFile(QplWindow* window, const char* path) {
    const FileType type = getFileType(path);
    const bool valid = isValidPath(path) != 0;
    if (window && type != kRecentFilesTypeQge) {
        // This test comes before the one for hasMenu, so a graph window without menu bar counts as
        // handled (1) and not as a failure (0).
        if (valid && (type == kRecentFilesTypeQgf || type == kRecentFilesTypeMtl) && hasNoMenuBar(window)) return 1;
        if (!window->hasMenu) return 0;
    }
    if (!valid || (type != kRecentFilesTypeQgf && type != kRecentFilesTypeMtl && type != kRecentFilesTypeQtf &&
                   type != kRecentFilesTypeQge))
        return 1;
    // A recovery copy is removed once offered: it is no file to open again.
    if (isRecoveryCopy(path)) return 1;
    RecentFile entry{copyPath(path), 0, 0};
    if (!entry.path) return 0;
    const int32_t old = findRecentFile(path);
    // The older entry's flags move to the new one, so using a file again keeps its reopen mark.
    if (old >= 0) entry.flags = entryAt(&recentFiles, old)->flags;
    // Appending before the older entry is removed leaves the list unchanged when memory runs out.
    // The new entry lands at the end, so the index in old still holds for the removal.
    if (!appendArrayItem(&recentFiles, &entry)) {
        freeMem(entry.path);
        return 0;
    }
    if (old >= 0) removeEntry(&recentFiles, old);
    trimRecentFiles(&recentFiles, kRecentFileCount, recentflag::reopen);
    if (type != kRecentFilesTypeQge && window) {
        int16_t flags = 0;
        // The flags are looked up again because trimming may have removed the new entry itself:
        // when five older ones are all marked, the unmarked newcomer is the only one that can go.
        const int16_t found = getRecentFileFlags(path, &flags);
        setReopenMenuItem(window, path, kReopenItem, found && (flags & recentflag::reopen) ? 1 : 0);
    }
    refreshRecentFileItems();
    return 1;
}

// A path without an entry still gives 1 and refreshes the menus; 0 means only that the list was
// already at the minimum.
int16_t removeRecentFile(const char* path, int32_t minimum) {
    if (recentFiles.count <= minimum) return 0;
    const int32_t i = findRecentFile(path);
    if (i >= 0) removeEntry(&recentFiles, i);
    refreshRecentFileItems();
    return 1;
}

int16_t fillSampleRecentFiles(const char* programDir) {
    static constexpr const char* kEnglish[5] = {"GRAPHICS/GRAPHICS.QGE", "GRAPHICS/XYPLOT.QTF", "GRAPHICS/CATEGORY.QTF",
                                                "VORNGERM/VORNGERM.QGE", "VORNSWIS/VORNSWIS.QGE"};
    static constexpr const char* kGerman[5] = {"GRAFIKEN/GRAFIKEN.QGE", "GRAFIKEN/XYLINIEN.QTF",
                                               "GRAFIKEN/KATEGORI.QTF", "VORNGERM/VORNGERM.QGE",
                                               "VORNSWIS/VORNSWIS.QGE"};
    const bool english = std::strcmp(getResString(ids::graph::graphicsFolderName), "GRAPHICS") == 0;
    for (int32_t i = 0; i < kRecentFileCount && i < recentFiles.count; ++i) {
        RecentFile* r = entryAt(&recentFiles, i);
        // A path shorter than four characters counts as empty and is replaced; longer ones are
        // kept, so the samples fill only the gaps.
        if (r->path && std::strlen(r->path) >= 4) continue;
        const std::string path = std::string(programDir) + "/" + (english ? kEnglish : kGerman)[i];
        // Only the samples that were installed with the program.
        if (!fileExists(path.c_str())) continue;
        // The copy is made before the old path is freed, so the entry stays valid if memory runs
        // out. Entries filled earlier in the loop remain.
        char* copy = copyPath(path.c_str());
        if (!copy) return 0;
        freeMem(r->path);
        r->path = copy;
        if (i < 3) r->flags = static_cast<int16_t>(r->flags | recentflag::reopen);
    }
    return 1;
}

void forgetMissingRecentFiles() {
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        RecentFile* r = entryAt(&recentFiles, i);
        if (!r->path || !r->path[0] || fileExists(r->path)) continue;
        // The entry is emptied, not deleted, so the count and the places of the others stay the
        // same. Its menu item then has no path and is not enabled.
        freeMem(r->path);
        r->path = nullptr;
        r->flags = 0;
    }
    refreshRecentFileItems();
}
