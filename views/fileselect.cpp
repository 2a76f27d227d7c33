// The file selection dialog: the form "RSCFSEL", its lists and call-back.
#include "views/fileselect.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/rect.h"
#include "framework/files/directories.h"
#include "framework/files/drives.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/pointers.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Lets the user pick a file or a directory, using the process's current directory as the place
// being browsed. selectFile saves that directory, opens the form, fills the lists and runs it;
// closeDialog releases the lists and goes back to the saved directory. Choosing a drive, a filter
// or a directory changes the state and then calls refill, which reads the directory, rebuilds the
// entries and the visible rows, and repaints the preview. Rows and entries share one index, which
// is how a selection finds its entry. The directory variants reuse selectFile with an empty name
// allowed.
constexpr const char* kFileResource = "RSCFSEL";
constexpr int kNameShownWhole = 28;
// Together with the three dots, a cut name is again 28 characters long, the longest that is shown
// whole.
constexpr int kNameShownCut = 25;
constexpr size_t kDirectoryTextWidth = 42;

// The state of one open dialog: the form's user data.
struct FileDialog {
    QplForm form{};
    // Owns the name strings, which freeEntries deletes. The order is that of the rows in fileList.
    std::vector<FileListEntry> entries;
    ControlBlock fileList{};
    ListBoxBlock driveList{};
    ListBoxBlock filterList{};
    // The directory as last read by readDirectory. The preview path and the result given to the
    // caller are built from it, so it must be read again after a change of directory.
    char directory[kMaxPath]{};
    // One bit for a drive, bit 0 being drive 0. List positions count the set bits and are not
    // drive numbers.
    uint32_t driveMap = 0;
    int16_t drivePosition = 0;
    int16_t filterPosition = 0;
    FileRequest* request = nullptr;
    // Sizes of the caller's buffers, terminating zero included. onOk checks against them before
    // the dialog may end with a name.
    int32_t nameSize = 0;
    int32_t directorySize = 0;

    ~FileDialog() { freeEntries(); }
    void freeEntries() {
        for (FileListEntry& e : entries) delete[] e.name;
        entries.clear();
    }
};

FileDialog* dialogOf(QplForm* form) { return static_cast<FileDialog*>(form->userData); }

// Returns a negative, zero or positive value like strcmp. A shorter name sorts first, since its
// terminating zero is compared with a letter. The casts are needed because tolower is undefined
// for negative char values.
int compareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a)), cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca) return ca - cb;
    }
}

bool entryBefore(const FileListEntry& a, const FileListEntry& b) {
    // Directories come before files. This relies on isDirectory being 0 or 1, as readEntries
    // stores it.
    if (a.isDirectory != b.isDirectory) return a.isDirectory > b.isDirectory;
    return compareNoCase(a.name, b.name) < 0;
}

// Returns null when memory runs out, without throwing. The caller owns the copy and frees it with
// delete[].
char* copyName(const char* name) {
    const size_t n = std::strlen(name);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy) std::memcpy(copy, name, n + 1);
    return copy;
}

// Reads the current directory into the entry list.
void readEntries(FileDialog* d) {
    // Frees the old names first, so pointers obtained from selectedEntry are invalid from here on.
    d->freeEntries();
    FindFileData found{};
    // The last argument is 1 to begin the search and 0 to continue it with the same found record.
    for (int16_t more = findFile(&found, "*.*", kFindDirectories, 1); more;
         more = findFile(&found, "*.*", kFindDirectories, 0)) {
        const bool isDir = found.directory != 0;
        // The two special entries are left out of the list; the parent item of the form leads
        // upwards instead.
        if (isDir && (!std::strcmp(found.name, ".") || !std::strcmp(found.name, ".."))) continue;
        // Directories bypass the filter so that the user can always move on. Files need a
        // call-back that accepts them under the current filter, so without a call-back no files
        // are listed.
        if (!isDir && !(d->request->acceptFile && d->request->acceptFile(found.name, d->filterPosition))) continue;
        char* name = copyName(found.name);
        if (!name) {
            alertMessage(ids::framework::outOfMemory);
            // The loop is left before findFile has reported the end, so the search has to be
            // closed here.
            endFindFile(&found);
            break;
        }
        try {
            d->entries.push_back({static_cast<int16_t>(isDir ? 1 : 0), name, isDir ? 0 : found.size, found.stamp});
        } catch (const std::bad_alloc&) {
            // The entry was not stored, so freeEntries would never reach this name. What was read
            // before is kept and still sorted.
            delete[] name;
            alertMessage(ids::framework::outOfMemory);
            endFindFile(&found);
            break;
        }
    }
    // Must be done before the rows are inserted, as their positions are taken from this order.
    std::sort(d->entries.begin(), d->entries.end(), entryBefore);
}

void showDirectory(FileDialog* d) {
    char text[kMaxPath];
    shortenDirectoryText(d->directory, text, sizeof text);
    setFormItemText(&d->form, fileitem::directory, text);
}

void fillFileList(FileDialog* d) {
    readEntries(d);
    clearListControl(&d->fileList);
    // Holds back repainting while rows are added. A failed insertion therefore leaves the loop
    // with break and not with return, so that updating is turned on again.
    enableListUpdate(&d->fileList, 0);
    int32_t position = 0;
    for (const FileListEntry& e : d->entries) {
        char text[80];
        formatFileListText(e, text, sizeof text);
        // On failure the rows shown are the beginning of the entry list, so row numbers still
        // match the entries.
        if (!insertListControlItem(&d->fileList, position++, text)) {
            alertMessage(ids::framework::outOfMemory);
            break;
        }
    }
    enableListUpdate(&d->fileList, 1);
    showDirectory(d);
}

void readDirectory(FileDialog* d) {
    if (getCurrentDir(d->directory) != 0) std::strcpy(d->directory, "/");
}

// Call it after the directory, drive or filter has changed. The directory is read first because
// fillFileList displays it, and the preview is painted last because it depends on the new list.
void refill(FileDialog* d) {
    setPointer(pointershape::wait);
    readDirectory(d);
    fillFileList(d);
    redrawFormItem(&d->form, fileitem::preview);
    restorePointer();
}

const FileListEntry* selectedEntry(FileDialog* d) {
    const int32_t i = getListControlSelection(&d->fileList);
    // The index is checked against the entries, so no selection gives null. The pointer leads into
    // the vector and must not be used after a refill.
    return i >= 0 && i < static_cast<int32_t>(d->entries.size()) ? &d->entries[static_cast<size_t>(i)] : nullptr;
}

// The drive of a position among the available drives.
int16_t driveAtPosition(uint32_t map, int16_t position) {
    // Counts set bits until the wanted position: with map 0b1100, position 0 is drive 2 and
    // position 1 is drive 3. A position past the last drive gives -1.
    for (int16_t bit = 0, seen = 0; bit < 26; ++bit) {
        if (!(map & (1u << bit))) continue;
        if (seen++ == position) return bit;
    }
    return -1;
}

// The reverse of driveAtPosition: the number of available drives below the given one. With map
// 0b1100, drive 3 has position 1.
int16_t positionOfDrive(uint32_t map, int16_t drive) {
    int16_t position = 0;
    for (int16_t bit = 0; bit < drive; ++bit)
        if (map & (1u << bit)) ++position;
    return position;
}

int16_t onDriveChosen(FileDialog* d) {
    const auto position = static_cast<int16_t>(getListBoxSelection(&d->driveList));
    // Choosing the current drive again does nothing. This also covers the selection that
    // selectFile makes itself, as drivePosition already holds that value.
    if (position < 0 || position == d->drivePosition || !d->form.visible) return -1;
    d->drivePosition = position;
    setCurrentDrive(driveAtPosition(d->driveMap, position));
    refill(d);
    return -1;
}

int16_t onFilterChosen(FileDialog* d) {
    const auto position = static_cast<int16_t>(getListBoxSelection(&d->filterList));
    if (position < 0 || position == d->filterPosition) return -1;
    // Set before the refill, since readEntries passes it to the caller's acceptFile.
    d->filterPosition = position;
    refill(d);
    return -1;
}

int16_t onFileChosen(FileDialog* d) {
    if (const FileListEntry* e = selectedEntry(d)) {
        // A file puts its name into the field. A directory empties the field, because onOk opens a
        // selected directory only when no name is entered.
        if (!e->isDirectory)
            setFormItemText(&d->form, fileitem::name, e->name);
        else if (getFormItemTextLength(&d->form, fileitem::name) > 0)
            setFormItemText(&d->form, fileitem::name, "");
    }
    redrawFormItem(&d->form, fileitem::preview);
    return -1;
}

// Decides whether OK opens a directory, ends the dialog or does nothing. An entered name takes
// precedence over a selected directory.
int16_t onOk(FileDialog* d) {
    const int32_t length = getFormItemTextLength(&d->form, fileitem::name);
    const FileListEntry* e = selectedEntry(d);
    if (e && e->isDirectory && length == 0) {
        // The entry's name is used before refill frees it. If the change fails, the list stays as
        // it is.
        if (changeDir(e->name)) refill(d);
        return -1;
    }
    if (length == 0) return d->request->acceptEmptyName ? fileitem::ok : -1;
    // The caller's buffers must hold the whole name and directory: neither is cut.
    if (length >= d->nameSize || static_cast<int32_t>(std::strlen(d->directory)) >= d->directorySize) {
        alertMessage(ids::framework::fileNameTooLong);
        return -1;
    }
    return fileitem::ok;
}

int16_t fileCallback(QplForm* form, int16_t item) {
    FileDialog* d = dialogOf(form);
    switch (item) {
        // The label items are handled like their lists. That is harmless because the handlers
        // compare the list's position with the stored one before acting.
        case fileitem::driveLabel:
        case fileitem::drives: return onDriveChosen(d);
        case fileitem::filterLabel:
        case fileitem::filters: return onFilterChosen(d);
        case fileitem::parent:
            if (changeDir("..")) refill(d);
            return -1;
        // Reads the current directory again, which also shows files added or removed in the
        // meantime.
        case fileitem::directory: refill(d); return -1;
        case fileitem::files: return onFileChosen(d);
        case fileitem::ok: return onOk(d);
        default: return item;
    }
}

int paintFileSelectPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect* update) {
    auto* d = static_cast<FileDialog*>(userData);
    const int32_t ax = x + 2, ay = y, aw = item->w - 4, ah = item->h - 6;
    const FileListEntry* e = selectedEntry(d);
    if (e && !e->isDirectory) {
        if (!d->request->previewPainter) return 1;
        char path[kMaxPath];
        joinPath(path, d->directory, e->name);
        // A painter that returns 0 has not shown the file, and the area is then cleared as it is
        // for a directory or no selection.
        if (d->request->previewPainter(path, vgc, ax, ay, aw, ah, update)) return 1;
    }
    clearPreviewArea(vgc, ax, ay, aw, ah);
    return 1;
}

// Rows are inserted in rising bit order, which driveAtPosition and positionOfDrive depend on.
// Returns false when an insertion fails, and selectFile then gives up.
bool fillLists(FileDialog* d) {
    int position = 0;
    for (int16_t bit = 0; bit < 26; ++bit) {
        if (!(d->driveMap & (1u << bit))) continue;
        // One drive: the root of the file system.
        if (!insertListBoxItem(&d->driveList, position++, "/")) {
            clearListBox(&d->driveList);
            return false;
        }
    }
    for (int16_t i = 0; i < d->request->filterCount; ++i) {
        // A missing text still gets an empty row, so that list positions remain equal to filter
        // indices.
        const char* text = d->request->filterTexts && d->request->filterTexts[i] ? d->request->filterTexts[i] : "";
        if (!insertListBoxItem(&d->filterList, i, text)) {
            clearListBox(&d->filterList);
            return false;
        }
    }
    return true;
}

// The lists are cleared while their form is still open. Going back to the start directory undoes
// the browsing for the rest of the process, on success as well as on cancel.
void closeDialog(FileDialog* d, const char* startDirectory) {
    clearListControl(&d->fileList);
    clearListBox(&d->driveList);
    clearListBox(&d->filterList);
    d->freeEntries();
    closeForm(&d->form);
    changeDir(startDirectory);
}

} // namespace

void initFileRequest(FileRequest* request) { *request = FileRequest{}; }

void formatFileListText(const FileListEntry& entry, char* out, int32_t size) {
    std::string text = entry.isDirectory ? " \x07 " : "   ";
    const std::string name = entry.name ? entry.name : "";
    // A name of 30 characters is shown as its first 25 and three dots; one of 28 is shown whole.
    if (name.size() > static_cast<size_t>(kNameShownWhole))
        text += name.substr(0, kNameShownCut) + "...";
    else
        text += name;
    // Rounds up to units of 1000 bytes: 0 gives 0, 1 gives 1 and 1500 gives 2. The wider type
    // keeps the addition from overflowing for very large files.
    if (!entry.isDirectory) text += ", " + std::to_string((static_cast<int64_t>(entry.size) + 999) / 1000) + " KB";
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

void shortenDirectoryText(const char* directory, char* out, int32_t size) {
    const size_t length = std::strlen(directory);
    // Stays in use when even the last part of the path is too long to show.
    const char* shown = ".";
    if (length <= kDirectoryTextWidth) {
        shown = directory;
    } else {
        // Looks for the longest ending that starts at a slash and fits. For a path of 50
        // characters with slashes at 0, 5 and 12, the ending at 5 has 45 characters and is too
        // long, while the one at 12 has 38 and is shown. The first character is skipped because
        // the whole path is already known not to fit.
        for (const char* p = directory + 1; *p; ++p) {
            if (*p == '/' && std::strlen(p) <= kDirectoryTextWidth) {
                shown = p;
                break;
            }
        }
    }
    std::snprintf(out, static_cast<size_t>(size), "%s", shown);
}

// Both buffers are input and output: they give the starting directory and name, and are
// overwritten when the dialog ends with OK. The request is used by pointer throughout and must
// stay valid during the call.
int16_t selectFile(FileRequest* request, char* directory, int32_t directorySize, char* name, int32_t nameSize) {
    auto d = std::make_unique<FileDialog>();
    d->request = request;
    d->nameSize = nameSize;
    d->directorySize = directorySize;
    d->fileList.owner = &d->form;
    d->form.userData = d.get();
    // Nothing has been attached and the current directory has not been changed yet, so there is
    // nothing to put back.
    if (!openForm(&d->form, kFileResource, 0, fileCallback, 5)) return 0;
    d->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kFileSelection));
    char startDirectory[kMaxPath];
    // Must be saved before changeDir, as closeDialog returns to it.
    getCurrentDir(startDirectory);
    changeDir(directory);
    // Asks for the directory actually reached, which is not the wanted one if the change failed.
    readDirectory(d.get());
    d->driveMap = getDriveMap();
    d->drivePosition = positionOfDrive(d->driveMap, getCurrentDrive());
    // Needed before fillFileList, because the first listing is already filtered by it.
    d->filterPosition = request->filterIndex;
    attachListControl(&d->fileList, &d->form, fileitem::files);
    attachListBox(&d->driveList, &d->form, fileitem::drives);
    attachListBox(&d->filterList, &d->form, fileitem::filters);
    setFormItemCallbacks(&d->form, fileitem::preview, paintFileSelectPreview, nullptr, d.get());
    if (!fillLists(d.get())) {
        alertMessage(ids::framework::outOfMemory);
        closeDialog(d.get(), startDirectory);
        return 0;
    }
    setFormTitle(&d->form, request->title ? request->title : "");
    setFormItemLimit(&d->form, fileitem::name, kFileNameLimit);
    setFormItemText(&d->form, fileitem::name, name);
    fillFileList(d.get());
    // The stored positions were set earlier, so the handlers see no change here and do not read
    // the directory a second time.
    selectListBoxItem(&d->driveList, d->drivePosition, 1);
    selectListBoxItem(&d->filterList, d->filterPosition, 1);
    const int16_t result = runForm(&d->form, fileitem::name);
    if (result == fileitem::ok) {
        // onOk made sure that the whole name fits.
        getFormItemText(&d->form, fileitem::name, name, nameSize);
        // Copied before closeDialog, like the name from its field.
        std::snprintf(directory, static_cast<size_t>(directorySize), "%s", d->directory);
    }
    closeDialog(d.get(), startDirectory);
    return result == fileitem::ok ? 1 : 0;
}

// Changes a copy of the request, so the caller's own settings stay as they were. The directory
// buffer must hold kMaxPath characters, and a name the user enters is dropped.
int16_t selectDirectory(FileRequest* request, char* directory) {
    FileRequest asked = *request;
    asked.acceptEmptyName = 1;
    char name[kFileNameLimit] = "";
    return selectFile(&asked, directory, kMaxPath, name, sizeof name);
}

// Fills with a system colour. The drawing mode is restored because the context belongs to the
// caller, whose preview painter may go on using it.
void clearPreviewArea(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    getSystemColour(1, &fill.colour);
    setFillAttr(vgc, fill);
    const int16_t oldMode = vgc->drawMode;
    vgc->drawMode = 1;
    drawBox(vgc, CornerBox{x, y, x + w, y + h});
    vgc->drawMode = oldMode;
}

int16_t selectDirectoryOnly(const char* title, const char* filterText, char* directory) {
    const char* filters[] = {filterText};
    FileRequest request;
    initFileRequest(&request);
    request.title = title;
    request.filterCount = 1;
    request.filterTexts = filters;
    // Refuses every file, so the list shows directories alone.
    request.acceptFile = [](const char*, int16_t) -> int16_t { return 0; };
    return selectDirectory(&request, directory);
}
