// Opening files by their type. Table windows, graphics libraries, imports and
// macros come from modules above the shell's start through the command
// line's table; until a module fills its slot, the user is told that the
// file cannot be opened yet.
#include "shell/fileopening.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/window.h"
#include "framework/windows/windowbusy.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/scratchimport.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/programsettings.h"
#include "table/importformatops.h"
#include "shell/recentfiles.h"

namespace {

namespace filetype {
constexpr FileType qgf = 1, mtl = 2, gem = 3, qtf = 5, mge = 6, qcd = 15, qgBackup = 40, mtBackup = 41, qtBackup = 42,
                   qge = 47;
} // namespace filetype

// The owner of windows the program opens for itself (and macros for theirs).
constexpr int32_t kProgramOwner = -1;
// Recent-file entries a failed reopen may shrink the list to.
constexpr int32_t kKeptRecentFiles = 5;

bool isAnyOf(FileType type, std::initializer_list<FileType> types) {
    for (FileType t : types)
        if (t == type) return true;
    return false;
}

void tellFileOpeningNotYet(const char* path) { showMessage(ids::graph::fileKindNotOpened, 1, path); }
void tellMissing(const char* path) { showMessage(ids::graph::fileCannotOpen, 1, path); }

bool hasFileOpeningExtension(const char* path) {
    char ext[kMaxPath];
    getFileExtension(path, ext);
    return ext[0] != 0;
}

// A table window for the file (tables and other formats the table import
// reads); 1 when one opened.
int16_t openTable(const char* path) {
    const CommandLineOps& ops = getCommandLineOps();
    if (!ops.openTableWindow) {
        tellFileOpeningNotYet(path);
        return 0;
    }
    if (!ops.openTableWindow(path)) return 0;
    if (getFileType(path) == filetype::qtf) addRecentFile(findTableWindow(path), path);
    return 1;
}

int16_t openLibrary(const char* path) {
    const CommandLineOps& ops = getCommandLineOps();
    if (!ops.openGraphicsLibrary) {
        tellFileOpeningNotYet(path);
        return 0;
    }
    return ops.openGraphicsLibrary(path) ? 1 : 0;
}

QplWindow* openGraph(const char* path, FileType type) {
    QplWindow* frame = openGraphWindow(path, 0, 1, 1, 0, 0, 0);
    if (frame && (type == filetype::qgf || type == filetype::mtl)) addRecentFile(frame, path);
    return frame;
}

// The answers of the graphics import (CommandLineOps::importFileIntoGraph).
constexpr int16_t kImportRead = 1, kImportNotTaken = -1;

struct ForeignFile {
    QplWindow* frame;
    const char* path;
    FileType type;
    int16_t answer = kImportNotTaken;
};

bool readForeignFile(GraphDocument*, void* context) {
    auto* file = static_cast<ForeignFile*>(context);
    file->answer = getCommandLineOps().importFileIntoGraph(file->frame, file->path, file->type);
    return file->answer == kImportRead;
}

// A drawing of another format imported into a new graph window: the import
// fills a list of its own, whose elements then enter the document centred
// in the part of the page the view shows, as one undoable step. Null, with
// no window left behind, when the import fails or brings no element;
// `answer` says whether a graphics reader took the file.
QplWindow* importIntoNewGraph(const char* path, FileType type, int16_t* answer) {
    *answer = kImportNotTaken;
    const CommandLineOps& ops = getCommandLineOps();
    if (!ops.importFileIntoGraph) return nullptr;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, kProgramOwner, 0, 0);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    if (!d) return nullptr;
    refreshViewMapping(d);
    ForeignFile file{frame, path, type};
    setWindowBusy(frame, 1);
    const ScratchImport read = importIntoScratchList(d, readForeignFile, &file, false);
    setWindowBusy(frame, 0);
    *answer = file.answer;
    // The window is the user's from here on, so that the menus the insertion
    // refreshes offer its commands.
    frame->ownerTag = 0;
    if (!read.list) {
        destroyWindow(frame);
        return nullptr;
    }
    raiseWindow(frame);
    // A view wider or taller than the page shows the page's surround too, where
    // nothing is drawn: the elements go on the page.
    Rect visible{0, 0, 0, 0};
    getVisibleDocRect(d, &visible);
    const Rect page{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    Rect area{0, 0, 0, 0};
    if (!overlapRect(&area, visible, normalizedRect(page))) area = visible;
    const Rect target = placeInsertedBox(area, read.bounds);
    if (insertElementList(frame, read.list, target)) {
        d->modified = 1;
        invalidateDocRect(d, target);
    }
    return frame;
}

// The name with `ext` appended when that names a file, in any case; a file
// of exactly that name with the extension in upper or lower case first.
bool findWithExtension(const char* path, const char* ext, std::string& found) {
    for (bool upper : {true, false}) {
        std::string name = std::string(path) + ".";
        for (const char* c = ext; *c; ++c) name += upper ? *c : static_cast<char>(*c - 'A' + 'a');
        if (name.size() >= kMaxPath) return false;
        if (fileExists(name.c_str())) {
            found = name;
            return true;
        }
    }
    char any[kMaxPath];
    if (!findFileInAnyCase((std::string(path) + "." + ext).c_str(), any) || !fileExists(any)) return false;
    found = any;
    return true;
}

// The file a name given in another case than the file's means (a script or
// stored document of the older platform); the exact name wins.
const char* existingName(const char* path, char (&found)[kMaxPath]) {
    if (fileExists(path) || !findFileInAnyCase(path, found) || !fileExists(found)) return path;
    return found;
}

// The Import table dialog's filter of the first import format.
constexpr int16_t kFirstImportFormatFilter = 3;

// The files the Open dialog lists under each filter.
constexpr const char* kOpenFilterMark = "";

// The dialog's directory and name as one path; a name typed with its own
// full path stands alone.
void chosenPath(char (&path)[kMaxPath], const char* dir, const char* name) {
    if (name[0] == '/')
        std::snprintf(path, kMaxPath, "%s", name);
    else
        joinPath(path, dir, name);
}

} // namespace

int16_t acceptOpenFile(const char* path, int16_t filterIndex) {
    using namespace filetype;
    const FileType type = getFileType(path);
    switch (filterIndex) {
        case 0: return isAnyOf(type, {qgf, mtl, gem, qtf, mge, qgBackup, mtBackup, qtBackup, qge});
        case 1: return 1;
        case 2: return isAnyOf(type, {qgf, qgBackup, qge});
        case 3: return type == gem;
        case 4: return isAnyOf(type, {mtl, mtBackup});
        case 5: return isAnyOf(type, {qtf, mge, qtBackup});
        default: return 0;
    }
}

int16_t isTableFile(const char* path, int16_t) { return getFileType(path) == filetype::qtf ? 1 : 0; }

int16_t openChosenFile(const char* given) {
    using namespace filetype;
    char found[kMaxPath];
    const char* path = existingName(given, found);
    if (!hasFileOpeningExtension(path)) {
        if (fileExists(path)) return openTable(path);
        std::string found;
        if (findWithExtension(path, "QGF", found)) return openGraph(found.c_str(), qgf) ? 1 : 0;
        if (findWithExtension(path, "QTF", found)) return openTable(found.c_str());
        tellMissing(path);
        return 0;
    }
    if (!fileExists(path)) {
        tellMissing(path);
        return 0;
    }
    const FileType type = getFileType(path);
    if (isAnyOf(type, {qgf, mtl, gem, qgBackup, mtBackup})) return openGraph(path, type) ? 1 : 0;
    if (type == qge) return openLibrary(path);
    if (isAnyOf(type, {qtf, mge, qtBackup})) return openTable(path);
    // A picture or drawing (WMF, MET, BMP, TIF, DXF, SHP): imported into a
    // new graph. Only a file no graphics reader takes is offered to the
    // tables like every other format: a picture its reader read (even one
    // holding nothing) or refused is not read as a table.
    if (isAnyOf(type, {4, 22, 27, 28, 44, 45})) {
        int16_t answer = kImportNotTaken;
        if (importIntoNewGraph(path, type, &answer)) return 1;
        if (answer != kImportNotTaken) return 0;
    }
    return openTable(path);
}

void cmdFileOpen() {
    const char* filters[] = {
        getResString(ids::graph::allDocumentsFilter),         getResString(ids::table::allFilesFilter),
        getResString(ids::grapheditor::graphFilesFilter),     getResString(ids::grapheditor::gemFilesFilter),
        getResString(ids::grapheditor::styleTemplatesFilter), getResString(ids::table::tableFilesFilter),
    };
    for (const char*& f : filters)
        if (!f) f = kOpenFilterMark;
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::graph::openTitle);
    request.filterCount = static_cast<int16_t>(std::size(filters));
    request.filterTexts = filters;
    request.acceptFile = acceptOpenFile;
    request.previewPainter = drawGraphFilePreview;
    char name[kMaxPath] = "";
    char* dir = programSettings.lastOpenDir;
    if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return;
    char path[kMaxPath];
    chosenPath(path, dir, name);
    openChosenFile(path);
}

int16_t acceptImportFile(const char* path, int16_t filterIndex) {
    using namespace filetype;
    const bool tableDocument = isAnyOf(getFileType(path), {qtf, mge, qtBackup});
    switch (filterIndex) {
        case 0: return tableDocument || anyImportFormatAccepts(path);
        case 1: return 1;
        case 2: return tableDocument;
        default: return importFormatAccepts(static_cast<int16_t>(filterIndex - kFirstImportFormatFilter), path);
    }
}

void cmdImportTable() {
    // Importable files, all files, tables, then every import format.
    std::vector<const char*> filters = {
        getResString(ids::table::importableFilesFilter),
        getResString(ids::table::allFilesFilter),
        getResString(ids::table::tableFilesFilter),
    };
    for (int16_t row = 0; row < countImportFormats(); ++row) filters.push_back(getResString(importFormatName(row)));
    for (const char*& f : filters)
        if (!f) f = kOpenFilterMark;
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::graph::importTableTitle);
    request.filterCount = static_cast<int16_t>(filters.size());
    request.filterTexts = filters.data();
    request.acceptFile = acceptImportFile;
    char name[kMaxPath] = "";
    char* dir = programSettings.importDir;
    if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return;
    char path[kMaxPath];
    chosenPath(path, dir, name);
    if (!hasFileOpeningExtension(path) && !fileExists(path) && std::strlen(path) + 4 < kMaxPath)
        addDefaultExtension(path, "QTF");
    openTable(path);
}

int16_t openFileByName(const char* given) {
    using namespace filetype;
    char found[kMaxPath];
    const char* path = existingName(given, found);
    if (!fileExists(path)) {
        tellMissing(path);
        return 0;
    }
    const FileType type = getFileType(path);
    QplWindow* frame = nullptr;
    if (type == qgf || type == mtl) {
        frame = openGraph(path, type);
    } else if (type == qtf) {
        if (!openTable(path)) return 0;
        frame = findTableWindow(path);
    } else if (type == qge) {
        return openLibrary(path);
    } else {
        return 0;
    }
    if (frame) raiseWindow(frame);
    return frame || type == qtf ? 1 : 0;
}

int16_t openRecentFile(int32_t n) {
    const int32_t index = recentFiles.count - 1 - n;
    if (index < 0 || index >= recentFiles.count) return 0;
    const auto* entry = static_cast<const RecentFile*>(getArrayItem(&recentFiles, index));
    if (!entry->path || !entry->path[0]) return 0;
    const std::string path = entry->path; // the list changes when the file opens
    return openFileByName(path.c_str());
}

int32_t reopenRecentFiles(int16_t mask) {
    struct Entry {
        std::string path;
        int16_t flags;
    };
    std::vector<Entry> copy;
    bool anyMarked = false;
    try {
        copy.reserve(static_cast<std::size_t>(recentFiles.count));
        for (int32_t i = 0; i < recentFiles.count; ++i) {
            const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, i));
            copy.push_back({r->path ? r->path : "", r->flags});
            anyMarked = anyMarked || (r->flags & mask);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int32_t opened = 0;
    // A file that is gone fails without a box: the start is not the moment
    // to report files the user did not ask for now (the sample files of a
    // first start may not be installed); the list forgets it as it forgets
    // any file that fails.
    auto tryOpen = [&](const std::string& path) {
        if (path.empty()) return;
        if (fileExists(path.c_str()) && openFileByName(path.c_str())) {
            ++opened;
        } else if (!removeRecentFile(path.c_str(), kKeptRecentFiles)) {
            setRecentFileFlags(path.c_str(), mask, 0);
        }
    };
    for (std::size_t i = 0; i < copy.size(); ++i)
        if ((copy[i].flags & mask) || (!anyMarked && i + 1 == copy.size())) tryOpen(copy[i].path);
    if (opened == 0 && recentFiles.count > 0) {
        const auto* newest = static_cast<const RecentFile*>(getArrayItem(&recentFiles, recentFiles.count - 1));
        if (newest->path) tryOpen(newest->path);
    }
    return opened;
}

void chooseAndRunMacro(QplWindow* window) {
    const CommandLineOps& ops = getCommandLineOps();
    // Without the interpreter the user learns it before choosing a file.
    if (!ops.runRexxMacro) {
        showMessage(ids::graph::macrosNotAvailable, 1);
        return;
    }
    const char* filters[] = {getResString(ids::graph::macroFilesFilter)};
    if (!filters[0]) filters[0] = kOpenFilterMark;
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::graph::runMacroTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = [](const char* path, int16_t) -> int16_t { return getFileType(path) == filetype::qcd; };
    char name[kMaxPath] = "";
    char* dir = programSettings.macroDir;
    if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return;
    char path[kMaxPath];
    chosenPath(path, dir, name);
    ops.runRexxMacro(window, path);
    // The windows the macro opened belong to the user from now on.
    auto ownedByMacro = [](QplWindow* w, void*) -> int32_t { return w->ownerTag == kProgramOwner; };
    while (QplWindow* w = findWindow(ownedByMacro, nullptr)) w->ownerTag = 0;
}
