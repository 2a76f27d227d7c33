// The file-list dialog ("RSCFLIST" template 1): the directory list and the
// drive on the left, the chosen files on the right, list files to save and
// load.
#include "chart/dialogs/filelistdialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "chart/dialogs/filelistfile.h"
#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/rect.h"
#include "framework/files/directories.h"
#include "framework/files/drives.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "views/fileselect.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/pointers.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

namespace item = filelistitem;

// Lets the user gather files from several directories into one sorted list of paths, with a
// preview beside each of the two lists. A single FileListState holds the form, its list controls
// and the current directory; the form callback passes each event to handleItem, which changes that
// state and refills the control concerned. Rows are matched to s->entries and s->list by index, so
// a change to either has to be followed by a refill. The caller's array is edited in place and
// owns heap copies of its paths, so leaving by Cancel does not by itself undo the edits.
constexpr const char* kFileListDialogResource = "RSCFLIST";
constexpr int kFileListDialogTemplate = 1;
constexpr int16_t kFileListDialogHelpPanel = 22221;
constexpr int16_t kFileListDialogFormFlags = 5; // titled, centred
// A name of up to 26 characters is shown whole; a longer one is cut to 23, which the three dots
// bring back to 26.
constexpr size_t kNameShown = 26, kNameCut = 23;
constexpr size_t kDirectoryShown = 26;
constexpr size_t kChosenDirectoryShown = 24, kChosenDirectoryTail = 21;
constexpr FileType kListFileType = 46; // QLI
constexpr int16_t kReplaceButton = 1;

// One entry of the directory list.
struct DirectoryEntry {
    int16_t isDirectory;
    std::string name;
    // 0 for a directory.
    int32_t size;
    uint32_t stamp;
};

// The form's user data.
struct FileListState {
    QplForm form{};
    ListBoxBlock drives{};
    ControlBlock directoryList{};
    ControlBlock chosenList{};
    // The caller's array of char* paths; the dialog changes its contents but never frees the array
    // itself.
    DynArray* list = nullptr;
    char directory[kMaxPath]{};
    FileType type = 0;
    uint32_t driveMap = 0;
    // The position last acted on; handleItem compares it with the selection, so choosing the same
    // drive again does nothing.
    int16_t drivePosition = 0, chosenDrivePosition = 0;
    std::vector<DirectoryEntry> entries;
    // What the previews draw with; drawGraphFilePreview.
    PreviewPainterFn preview = drawGraphFilePreview;
};

FileListState* stateOf(QplForm* form) { return static_cast<FileListState*>(form->userData); }

// Ends at the first difference or at the common end, so a shorter name sorts first: "ab" against
// "abc" gives 0 - 99. The casts to unsigned char are needed because tolower is not defined for
// negative values.
int compareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a)), cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca) return ca - cb;
    }
}

// Folds byte by byte just as compareNoCase does, so two paths have the same key exactly when that
// function calls them equal.
std::string foldCase(const char* text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The elements are pointers themselves, hence the second dereference. The index must be below the
// count, and the path stays the property of the list.
char* pathAt(const DynArray* list, int32_t index) { return *static_cast<char**>(getArrayItem(list, index)); }

// Null when memory ran out; otherwise the owner has to release the copy with freeMem.
char* copyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(n)));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// ---- the directory list -------------------------------------------------------

void showCurrentDirectory(FileListState* s) {
    const size_t length = std::strlen(s->directory);
    // Keeps the end of a long path, which tells more than its start: of 30 characters the last 26
    // are shown, without dots.
    const char* shown = length <= kDirectoryShown ? s->directory : s->directory + length - kDirectoryShown;
    setFormItemText(&s->form, item::currentDirectory, shown);
}

// Reads the entries of the dialog's directory: its sub-directories, then
// its files of the dialog's type, each group by name without regard to case.
void readEntries(FileListState* s) {
    s->entries.clear();
    char pattern[kMaxPath];
    joinPath(pattern, s->directory, "*.*");
    FindFileData found{};
    for (int16_t more = findFile(&found, pattern, kFindDirectories, 1); more;
         more = findFile(&found, pattern, kFindDirectories, 0)) {
        const bool isDirectory = found.directory != 0;
        // The way up has its own button, item::parent, so these two entries are left out.
        if (isDirectory && (!std::strcmp(found.name, ".") || !std::strcmp(found.name, ".."))) continue;
        if (!isDirectory && getFileType(found.name) != s->type) continue;
        try {
            s->entries.push_back(
                {static_cast<int16_t>(isDirectory ? 1 : 0), found.name, isDirectory ? 0 : found.size, found.stamp});
        } catch (const std::bad_alloc&) {
            alertMessage(ids::graph::outOfMemory);
            // The loop is left before the search has run out, so the search has to be ended here.
            // The entries read so far are kept and still sorted.
            endFindFile(&found);
            break;
        }
    }
    std::sort(s->entries.begin(), s->entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        // isDirectory is 1 or 0, so the greater value goes first and puts the directories above
        // the files.
        if (a.isDirectory != b.isDirectory) return a.isDirectory > b.isDirectory;
        return compareNoCase(a.name.c_str(), b.name.c_str()) < 0;
    });
}

// Row i of the control shows s->entries[i]; selectedEntry relies on this, so nothing may be sorted
// or left out between the two.
void fillDirectoryList(FileListState* s) {
    setPointer(pointershape::wait);
    readEntries(s);
    int32_t firstFile = -1;
    clearListControl(&s->directoryList);
    // Updating is off while the rows go in and on again at the end, also when memory ran out on
    // the way.
    enableListUpdate(&s->directoryList, 0);
    for (size_t i = 0; i < s->entries.size(); ++i) {
        const DirectoryEntry& e = s->entries[i];
        if (!e.isDirectory && firstFile < 0) firstFile = static_cast<int32_t>(i);
        char name[64];
        shortenListName(e.name.c_str(), name, sizeof name);
        // Blank, mark, blank and name: the character 7 marks a directory, and a file has a blank
        // in its place, so the names line up by position.
        const std::string text = std::string(" ") + (e.isDirectory ? '\x07' : ' ') + " " + name;
        if (!insertListControlItem(&s->directoryList, static_cast<int32_t>(i), text.c_str())) {
            alertMessage(ids::graph::outOfMemory);
            break;
        }
    }
    // The first file is selected rather than the first row, so its preview shows at once: below
    // three sub-directories that is row 3. Without files no row is selected here.
    if (firstFile >= 0) selectListControlItem(&s->directoryList, static_cast<int16_t>(firstFile), 1);
    enableListUpdate(&s->directoryList, 1);
    showCurrentDirectory(s);
    redrawFormItem(&s->form, item::directoryPreview);
    restorePointer();
}

// Null when nothing is selected. The pointer leads into s->entries and is good only until the next
// readEntries.
const DirectoryEntry* selectedEntry(FileListState* s) {
    const int32_t i = getListControlSelection(&s->directoryList);
    return i >= 0 && i < static_cast<int32_t>(s->entries.size()) ? &s->entries[static_cast<size_t>(i)] : nullptr;
}

// Moves the dialog to another directory when it can be listed.
void enterDirectory(FileListState* s, const char* directory) {
    if (!dirExists(directory)) return;
    // `directory` must not be s->directory itself, because snprintf may not copy between
    // overlapping buffers; the callers pass buffers of their own.
    std::snprintf(s->directory, sizeof s->directory, "%s", directory);
    fillDirectoryList(s);
}

void goToParent(FileListState* s) {
    char parent[kMaxPath];
    splitPath(s->directory, parent, nullptr);
    // "/a" has the parent "/", the root itself none.
    if (!parent[0]) std::strcpy(parent, "/");
    // At the root the parent comes out as "/" again, so the list is not read a second time.
    if (std::strcmp(parent, s->directory) != 0) enterDirectory(s, parent);
}

// ---- the chosen list ------------------------------------------------------------

int32_t chosenSelection(FileListState* s) {
    // The selection is tested against the list rather than the control, so pathAt is never asked
    // for an index that the list does not have.
    const int32_t i = getListControlSelection(&s->chosenList);
    return i >= 0 && i < s->list->count ? i : -1;
}

void showChosenDirectory(FileListState* s) {
    const int32_t i = chosenSelection(s);
    if (i < 0) {
        setFormItemText(&s->form, item::chosenDirectory, "");
        return;
    }
    char dir[kMaxPath];
    splitPath(pathAt(s->list, i), dir, nullptr);
    const size_t length = std::strlen(dir);
    // A directory of 30 characters shows as three dots and its last 21, together the 24 that may
    // be shown.
    const std::string shown =
        length <= kChosenDirectoryShown ? dir : "..." + std::string(dir + length - kChosenDirectoryTail);
    setFormItemText(&s->form, item::chosenDirectory, shown.c_str());
}

void fillChosenList(FileListState* s) {
    // Position, selection and row count are read before the control is cleared, which would lose
    // them. On the first fill the count is 0, so the selection starts at row 0.
    const int32_t top = getListControlTop(&s->chosenList);
    const int32_t selected = std::max(getListControlSelection(&s->chosenList), 0);
    const int32_t before = countListControlItems(&s->chosenList);
    enableListUpdate(&s->chosenList, 0);
    clearListControl(&s->chosenList);
    for (int32_t i = 0; i < s->list->count; ++i) {
        char name[kMaxPath], shown[64];
        splitPath(pathAt(s->list, i), nullptr, name);
        shortenListName(name, shown, sizeof shown);
        if (!insertListControlItem(&s->chosenList, i, shown)) {
            alertMessage(ids::graph::outOfMemory);
            break;
        }
    }
    if (s->list->count > 0)
        selectListControlItem(&s->chosenList, static_cast<int16_t>(selected < before ? selected : 0), 1);
    // The old scroll position is taken up again only when the list still reaches that far.
    if (top > 0 && top < s->list->count) setListControlTop(&s->chosenList, top);
    enableListUpdate(&s->chosenList, 1);
    redrawFormItem(&s->form, item::chosenPreview);
    showChosenDirectory(s);
}

// Adds the entry of the dialog's directory unless the list holds its path
// already (compared without regard to case): 1 added, 0 already there, -1
// out of memory.
int16_t addEntry(FileListState* s, const DirectoryEntry& e, std::unordered_set<std::string>* known) {
    char path[kMaxPath];
    joinPath(path, s->directory, e.name.c_str());
    // With `known` the set answers for the whole list, which saves addAll a walk over the list for
    // each file; a single addition compares path by path instead.
    if (known) {
        // insert both tests and records the path. It may throw bad_alloc, which addAll catches.
        if (!known->insert(foldCase(path)).second) return 0;
    } else {
        for (int32_t i = 0; i < s->list->count; ++i)
            if (compareNoCase(pathAt(s->list, i), path) == 0) return 0;
    }
    char* copy = copyText(path);
    // The list owns the copy once it has been appended; until then it has to be freed here.
    if (!copy || !appendArrayItem(s->list, &copy)) {
        freeMem(copy);
        alertMessage(ids::graph::outOfMemory);
        return -1;
    }
    return 1;
}

void addSelected(FileListState* s) {
    const DirectoryEntry* e = selectedEntry(s);
    if (!e || e->isDirectory) return;
    // A path that is already there, or a lack of memory, leaves the list unchanged, so there is
    // nothing to sort or show.
    if (addEntry(s, *e, nullptr) == 1) {
        sortFileList(s->list);
        fillChosenList(s);
    }
    setFormFocus(&s->form, item::directoryList);
}

void addAll(FileListState* s) {
    std::unordered_set<std::string> known;
    try {
        // Paths chosen earlier go in first, so a file of this directory that is already listed is
        // passed over.
        for (int32_t i = 0; i < s->list->count; ++i) known.insert(foldCase(pathAt(s->list, i)));
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return;
    }
    bool added = false;
    for (const DirectoryEntry& e : s->entries) {
        if (e.isDirectory) continue;
        // Starts as a failure, so an exception from addEntry ends the loop just as its own -1
        // does.
        int16_t result = -1;
        try {
            result = addEntry(s, e, &known);
        } catch (const std::bad_alloc&) {
            alertMessage(ids::graph::outOfMemory);
        }
        if (result < 0) break;
        added = added || result == 1;
    }
    // Sorted and shown once after the loop. Files added before memory ran out stay in the list.
    if (added) {
        sortFileList(s->list);
        fillChosenList(s);
    }
}

void removeSelected(FileListState* s) {
    const int32_t i = chosenSelection(s);
    if (i < 0) return;
    // The path has to be freed while its element still exists; deleting the element first would
    // lose the only pointer to it.
    freeMem(pathAt(s->list, i));
    deleteArrayItem(s->list, i);
    sortFileList(s->list);
    fillChosenList(s);
    setFormFocus(&s->form, item::chosenList);
}

// ---- list files ---------------------------------------------------------------

int16_t acceptListFile(const char* name, int16_t) { return getFileType(name) == kListFileType ? 1 : 0; }

// The file selection of the list files in the dialog's directory; 1 with
// the joined path.
bool chooseListFile(FileListState* s, StringId title, int16_t saveMode, char* path) {
    const char* filters[] = {getResString(ids::grapheditor::fileListFilter)};
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = saveMode;
    request.title = getResString(title);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptListFile;
    char dir[kMaxPath], name[kMaxPath] = "";
    // The selection works on a copy, so browsing there does not move the dialog to another
    // directory.
    std::snprintf(dir, sizeof dir, "%s", s->directory);
    if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return false;
    // Written only after a file was chosen; `path` needs room for kMaxPath characters.
    joinPath(path, dir, name);
    return true;
}

bool mayWriteListFile(const char* path) {
    char dir[kMaxPath];
    splitPath(path, dir, nullptr);
    // A file directly below the root has an empty directory part, so "/" is tested instead.
    if (isReadOnlyFile(path) || checkFileAccess(dir[0] ? dir : "/", 'w') != 0) {
        showMessage(ids::graph::fileReadOnly, 1, path);
        return false;
    }
    // Any answer other than the replace button refuses the file, and saveListFile then asks for
    // another name.
    if (fileExists(path) && showMessage(ids::graph::replaceFileAsk, 0, path) != kReplaceButton) return false;
    // A file that a graph window has open is refused even after the user agreed to replace it.
    if (findGraphWindow(path)) {
        showMessage(ids::graph::fileShownElsewhere, 1, path);
        return false;
    }
    return true;
}

void saveListFile(FileListState* s) {
    // Asks again until a name may be written or the user cancels. A failed write is reported and
    // ends the loop.
    for (;;) {
        char path[kMaxPath];
        if (!chooseListFile(s, ids::graph::saveFileListTitle, 1, path)) return;
        // Leaves room for a dot, three letters and the closing zero: the longest name that passes
        // is 5 shorter than the buffer.
        if (std::strlen(path) + 4 >= sizeof path) continue;
        // Set before the checks, so they look at the name that is really written.
        setFormatExtension(path, "QLI");
        if (!mayWriteListFile(path)) continue;
        if (!writeFileListFile(path, s->list)) showMessage(ids::graph::fileNotSaved, 1, path);
        return;
    }
}

void loadListFile(FileListState* s) {
    char path[kMaxPath];
    if (!chooseListFile(s, ids::graph::loadFileListTitle, 0, path)) return;
    findFileInAnyCase(path, path); // a list named in another case than on disk
    if (getFileType(path) != kListFileType || !fileExists(path)) {
        showMessage(ids::graph::fileDamaged, 1, path);
        return;
    }
    if (!readFileListFile(path, s->list)) showMessage(ids::graph::fileListDamaged, 1, path);
    // Refilled after a failed read as well, so the control shows whatever the list holds by then.
    fillChosenList(s);
}

// ---- the form ------------------------------------------------------------------

int paintPreview(Vgc* vgc, QplFormItem* formItem, int32_t x, int32_t y, const char* path, FileListState* s,
                 Rect* update) {
    // The area is cleared when there is no path, no painter, or the painter answers 0. The cleared
    // area is 2 wider and 2 higher than the one given to the painter.
    if (path && s->preview && s->preview(path, vgc, x + 2, y, formItem->w - 4, formItem->h - 6, update)) return 1;
    clearPreviewArea(vgc, x + 2, y, formItem->w - 2, formItem->h - 4);
    return 1;
}

int paintDirectoryPreview(Vgc* vgc, QplFormItem* formItem, int32_t x, int32_t y, void* userData, Rect* update) {
    auto* s = static_cast<FileListState*>(userData);
    const DirectoryEntry* e = selectedEntry(s);
    char path[kMaxPath];
    if (e && !e->isDirectory) joinPath(path, s->directory, e->name.c_str());
    // `path` is filled only for a file; for a directory or no selection null is passed and the
    // buffer is never read.
    return paintPreview(vgc, formItem, x, y, e && !e->isDirectory ? path : nullptr, s, update);
}

int paintChosenPreview(Vgc* vgc, QplFormItem* formItem, int32_t x, int32_t y, void* userData, Rect* update) {
    auto* s = static_cast<FileListState*>(userData);
    const int32_t i = chosenSelection(s);
    return paintPreview(vgc, formItem, x, y, i >= 0 ? pathAt(s->list, i) : nullptr, s, update);
}

// Saving and confirming need at least one path, so both follow the count of the list.
void enableListButtons(FileListState* s) {
    const int16_t any = s->list->count > 0 ? 1 : 0;
    enableFormItem(&s->form, item::save, any);
    enableFormItem(&s->form, item::confirm, any);
}

void showCount(FileListState* s) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(s->list->count));
    setFormItemText(&s->form, item::count, text);
}

// Answers -1 for an event that was dealt with here, otherwise the item itself, which reaches
// editFileList as the result of the form.
int16_t handleItem(FileListState* s, int16_t id) {
    switch (id) {
        case item::parent: goToParent(s); return -1;
        case item::drives: {
            const auto position = static_cast<int16_t>(getListBoxSelection(&s->drives));
            // The test for a visible form keeps a selection made while the dialog is being set up
            // from moving it away from the caller's directory.
            if (position >= 0 && position != s->chosenDrivePosition && s->form.visible) {
                // One drive: the root of the file system.
                s->chosenDrivePosition = position;
                enterDirectory(s, "/");
            }
            return -1;
        }
        case item::directoryList: {
            const DirectoryEntry* e = selectedEntry(s);
            if (e && e->isDirectory) {
                char path[kMaxPath];
                // The path is put together first, because enterDirectory reads the entries anew
                // and `e` points into the old ones.
                joinPath(path, s->directory, e->name.c_str());
                enterDirectory(s, path);
            }
            redrawFormItem(&s->form, item::directoryPreview);
            return -1;
        }
        case item::chosenList:
            redrawFormItem(&s->form, item::chosenPreview);
            showChosenDirectory(s);
            return -1;
        case item::add: addSelected(s); return -1;
        case item::addAll: addAll(s); return -1;
        case item::remove: removeSelected(s); return -1;
        case item::clear:
            clearFileList(s->list);
            fillChosenList(s);
            return -1;
        case item::load: loadListFile(s); return -1;
        case item::save: saveListFile(s); return -1;
        case item::confirm:
            if (s->list->count > 0) return id;
            // With an empty list the button's check is taken back and the dialog goes on.
            setFormItemChecked(&s->form, item::confirm, 0);
            return -1;
        default: return id;
    }
}

int16_t fileListCallback(QplForm* form, int16_t code) {
    FileListState* s = stateOf(form);
    // The item number is the low byte of the code: 0x0105 stands for item 5.
    const auto id = static_cast<int16_t>(code & 0xFF);
    enableListButtons(s);
    const int16_t result = handleItem(s, id);
    // Repeated because the event may have changed the list: removing the last path disables save
    // and confirm at once.
    enableListButtons(s);
    showCount(s);
    return result;
}

bool fillDrives(FileListState* s) {
    int position = 0;
    for (int16_t bit = 0; bit < 32; ++bit) {
        // `position` counts only the bits that are set, so the map 5 (bits 0 and 2) fills
        // positions 0 and 1.
        if (!(s->driveMap & (1u << bit))) continue;
        if (!insertListBoxItem(&s->drives, position++, "/")) {
            clearListBox(&s->drives);
            return false;
        }
    }
    return true;
}

// The lists are cleared while the form they belong to is still open. The chosen paths are not
// touched; they belong to the caller.
void closeFileListDialogDialog(FileListState* s) {
    clearListBox(&s->drives);
    clearListControl(&s->directoryList);
    clearListControl(&s->chosenList);
    s->entries.clear();
    closeForm(&s->form);
}

} // namespace

// Frees the paths before the count drops to 0, as their pointers are lost afterwards. The array
// itself stays usable.
void clearFileList(DynArray* list) {
    for (int32_t i = 0; i < list->count; ++i) freeMem(pathAt(list, i));
    resizeArray(list, 0);
}

// Sorts by the whole path, so files of one directory stand together. Paths that differ only in
// case keep their order, and the early return spares an empty array the access to element 0.
void sortFileList(DynArray* list) {
    if (list->count < 2) return;
    auto** first = static_cast<char**>(getArrayItem(list, 0));
    std::stable_sort(first, first + list->count, [](const char* a, const char* b) { return compareNoCase(a, b) < 0; });
}

// `size` counts the closing zero, and snprintf cuts what does not fit. A name of 30 characters
// becomes its first 23 and three dots.
void shortenListName(const char* name, char* out, int32_t size) {
    const size_t length = std::strlen(name);
    if (length > kNameShown)
        std::snprintf(out, static_cast<size_t>(size), "%.*s...", static_cast<int>(kNameCut), name);
    else
        std::snprintf(out, static_cast<size_t>(size), "%s", name);
}

// `directory` needs room for kMaxPath characters, since a confirmed dialog writes its own back.
// The paths in `list` must come from allocMem, because the dialog releases them with freeMem. When
// the form cannot be opened or the drives cannot be filled in, the answer is 0 and the list stays
// as it was, even with clearOnCancel.
int16_t editFileList(char* directory, DynArray* list, FileType type, int16_t optionEnabled, int16_t clearOnCancel,
                     int16_t* option) {
    auto s = std::make_unique<FileListState>();
    s->list = list;
    s->type = type;
    // Set before openForm, so an event that arrives during opening already finds its state.
    s->form.userData = s.get();
    s->directoryList.owner = &s->form;
    s->chosenList.owner = &s->form;
    if (!openForm(&s->form, kFileListDialogResource, kFileListDialogTemplate, fileListCallback,
                  kFileListDialogFormFlags))
        return 0;
    s->form.helpId = kFileListDialogHelpPanel;
    // The dialog's own directory: the caller's when it can be listed, else
    // the process's current one.
    if (directory && directory[0] && dirExists(directory))
        std::snprintf(s->directory, sizeof s->directory, "%s", directory);
    else if (getCurrentDir(s->directory) != 0)
        std::strcpy(s->directory, "/");
    s->driveMap = getDriveMap();
    attachListBox(&s->drives, &s->form, item::drives);
    attachListControl(&s->directoryList, &s->form, item::directoryList);
    attachListControl(&s->chosenList, &s->form, item::chosenList);
    if (!fillDrives(s.get())) {
        alertMessage(ids::graph::outOfMemory);
        closeFileListDialogDialog(s.get());
        return 0;
    }
    selectListBoxItem(&s->drives, s->drivePosition, 1);
    setFormItemText(&s->form, item::chosenDirectory, "");
    setFormItemText(&s->form, item::currentDirectory, "");
    // Only the value 1 checks the box; a null `option` leaves it clear, and nothing is stored on
    // return.
    setFormItemChecked(&s->form, item::option, option && *option == 1 ? 1 : 0);
    enableFormItem(&s->form, item::option, optionEnabled ? 1 : 0);
    enableFormItem(&s->form, item::load, 1);
    enableFormItem(&s->form, item::spare, 1);
    // The painters get the state itself, which lives until this function returns, after the form
    // has been closed.
    setFormItemCallbacks(&s->form, item::directoryPreview, paintDirectoryPreview, nullptr, s.get());
    setFormItemCallbacks(&s->form, item::chosenPreview, paintChosenPreview, nullptr, s.get());
    fillDirectoryList(s.get());
    fillChosenList(s.get());
    enableListButtons(s.get());
    showCount(s.get());
    const int16_t result = runForm(&s->form, item::directoryList);
    // The count is tested again, so the answer 1 always comes with at least one path.
    const bool confirmed = result == item::confirm && list->count > 0;
    if (confirmed) {
        if (option) *option = isFormItemChecked(&s->form, item::option) ? 1 : 0;
        if (directory) std::snprintf(directory, kMaxPath, "%s", s->directory);
    } else if (clearOnCancel) {
        // Without clearOnCancel the paths added or removed before Cancel stay that way, because
        // the dialog worked on the caller's array.
        clearFileList(list);
    }
    closeFileListDialogDialog(s.get());
    return confirmed ? 1 : 0;
}
