// Files dropped on the library windows.
#include "shell/libraries/librarydrop.h"

#include <cstdio>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/window.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "shell/libraries/graphicslibraryindex.h"
#include "shell/libraries/librarygrid.h"

namespace {

constexpr FileType kGraphType = 1;
constexpr FileType kDropTypes[] = {kGraphType, 3, 4, 22, 27, 28};
// The owner of the hidden graph window a picture is imported into.
constexpr int32_t kProgramOwner = -1;

int16_t acceptGraphNames(const char* name, int16_t) { return isGraphFileName(name) ? 1 : 0; }

// Whether the name may be (over)written: it is free, or the user confirms.
bool mayReplace(const std::string& target) {
    if (!fileExists(target.c_str())) return true;
    return showMessage(ids::graph::replaceFileAsk, 0, target.c_str()) == 1;
}

// The target's path, asked for until a free or confirmed name is chosen;
// empty when the user cancels.
std::string chooseTarget(const char* dropped, const std::string& folder) {
    // A dropped graph file keeps its name; a picture becomes a graph file of
    // its name.
    char name[kMaxPath], path[kMaxPath];
    splitPath(dropped, nullptr, name);
    joinPath(path, folder.c_str(), name);
    setFormatExtension(path, "QGF");
    std::string target = path;
    if (mayReplace(target)) return target;
    const char* filters[1] = {getResString(ids::grapheditor::graphFilesFilter)};
    if (!filters[0]) filters[0] = "";
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::graph::saveGraphTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptGraphNames;
    for (;;) {
        char dir[kMaxPath], name[kMaxPath] = "*.QGF";
        std::snprintf(dir, sizeof dir, "%s", folder.c_str());
        if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return {};
        char path[kMaxPath];
        joinPath(path, folder.c_str(), name);
        setFormatExtension(path, "QGF");
        if (mayReplace(path)) return path;
    }
}

bool copyGraphFile(const char* dropped, const std::string& target) {
    int32_t size = 0;
    if (!getFileSize(dropped, &size) || size == 0) {
        showMessage(ids::graph::fileCannotOpen, 1, dropped);
        return false;
    }
    // A file dropped onto its own place is there already.
    if (target == dropped) return true;
    return copyFile(dropped, target.c_str(), size) != 0;
}

// A picture imported into a hidden graph window and saved as the target.
bool importPicture(const char* dropped, FileType type, const std::string& target) {
    if (isReadOnlyFile(target.c_str())) {
        showMessage(ids::graph::fileReadOnly, 1, target.c_str());
        return false;
    }
    QplWindow* frame = openGraphWindow("", 0, 1, 0, kProgramOwner, 0, 0);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    if (!d) return false;
    const bool imported = importGraphicsFile(d, dropped, type, 0) && countRecords(d->elements, 1) > 0;
    const bool saved = imported && saveGraphDocument(d, target.c_str(), 0, 0);
    frame->ownerTag = 0;
    destroyWindow(frame);
    return saved;
}

} // namespace

bool isLibraryDropType(FileType type) {
    for (FileType t : kDropTypes)
        if (t == type) return true;
    return false;
}

int16_t acceptLibraryDrag(QplListView* list, int16_t draggingOut, FileType type, LibraryDropFeedback* feedback) {
    if (draggingOut || !isLibraryDropType(type)) return 0;
    showDropFeedback(list, feedback, true);
    return 1;
}

int16_t addDroppedFileToFolder(const char* dropped, const std::string& folder, std::string& added) {
    const std::string target = chooseTarget(dropped, folder);
    if (target.empty()) return 0;
    const FileType type = getFileType(dropped);
    const bool done = type == kGraphType ? copyGraphFile(dropped, target) : importPicture(dropped, type, target);
    if (!done) return 0;
    added = target;
    return 1;
}
