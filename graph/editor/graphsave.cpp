// Saving graph documents.
#include "graph/editor/graphsave.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/chosenpath.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/window.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "resources/stringids.h"

namespace {

// The accept functions and proposeSaveName compare these codes with what getFileType returns: 1
// for a graph document, 2 for a template.
constexpr FileType kSaveDocumentType = 1;
constexpr FileType kSaveTemplateType = 2;

// A non-zero answer of queryFileInfo counts as existing; the details it fills in are not used.
bool saveTargetExists(const char* path) {
    FileInfo info{};
    return queryFileInfo(path, &info) != 0;
}

// Accepts at most kMaxPath - 5 characters, so that a four-character extension such as ".QGF" and
// the terminating zero still fit into a buffer of kMaxPath bytes. A null or longer path gives
// false and leaves `out` untouched.
bool copyPath(char* out, const char* path) {
    if (!path || std::strlen(path) >= static_cast<size_t>(kMaxPath) - 4) return false;
    std::strcpy(out, path);
    return true;
}

// These two are the acceptFile callbacks of the save dialog. chooseSaveName picks one by
// asTemplate, so the dialog is filtered by file type and not only by the pattern text.
int16_t acceptDocuments(const char* name, int16_t) { return getFileType(name) == kSaveDocumentType ? 1 : 0; }
int16_t acceptTemplates(const char* name, int16_t) { return getFileType(name) == kSaveTemplateType ? 1 : 0; }

// Whether the user may save to the chosen name; each refusal says why.
bool mayTakeName(GraphDocument* d, const char* target) {
    // The read-only test comes first, so the user is not asked about replacing a file that would
    // be refused anyway.
    if (isReadOnlyFile(target)) {
        showMessage(ids::graph::fileReadOnly, 1, target);
        return false;
    }
    if (saveTargetExists(target) && showMessage(ids::graph::replaceFileAsk, 0, target) == 0) return false;
    // Finding the document's own frame is no conflict: saving under its present name stays
    // possible. Another graph window with the same name would leave two documents claiming one
    // file.
    QplWindow* other = findGraphWindow(target);
    if (other && other != d->frameWindow) {
        showMessage(ids::graph::fileShownElsewhere, 1, target);
        return false;
    }
    return true;
}

// The Save As dialog until a usable name is chosen; 0 when cancelled.
int16_t chooseSaveName(GraphDocument* d, int16_t asTemplate, char* target) {
    char dir[kMaxPath];
    char name[kMaxPath];
    proposeSaveName(d, asTemplate, name);
    // The document's own name is offered in its own folder.
    if (!asTemplate && d->saveFolder[0])
        std::snprintf(dir, sizeof dir, "%s", d->saveFolder);
    else if (!asTemplate && d->hasFile && std::strchr(d->fileName, '/'))
        splitPath(d->fileName, dir, nullptr);
    else
        getSaveStartDirectory(d->frameWindow, asTemplate, dir);
    const char* filter =
        getResString(asTemplate ? ids::grapheditor::templateFilesFilter : ids::grapheditor::graphFilesFilter);
    const char* filters[1] = {filter ? filter : ""};
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::graph::saveGraphTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = asTemplate ? acceptTemplates : acceptDocuments;
    request.previewPainter = drawGraphFilePreview;
    for (;;) {
        // `dir` and `name` live outside the loop, so after a refusal the dialog opens again with
        // what they hold at that point. Cancelling is the only way out without a usable name.
        if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return 0;
        joinChosenPath(target, dir, name);
        // The extension has to be added before mayTakeName, because the read-only, replace and
        // open-window checks must see the name that will really be written.
        addDefaultExtension(target, asTemplate ? "MTL" : "QGF");
        if (mayTakeName(d, target)) return 1;
    }
}

// The service table and its slot are both optional; without them the system texts stay as they
// are.
void refreshSystemText(GraphDocument* d, const char* name) {
    const GraphServiceOps* ops = getGraphServiceOps();
    if (ops && ops->refreshSystemText) ops->refreshSystemText(d, name);
}

// Writes the document to a new file beside the target, which takes the
// target's place (the old one kept as backup when asked) only when complete.
int16_t writeBesideTarget(GraphDocument* d, const char* target) {
    // Once beginSafeSave has succeeded, each path must end in abandonSafeSave or one of the finish
    // calls with the same stream and work name. Until the finish call the graph is written to the
    // work file, not to the target.
    StreamFile stream{};
    char work[kMaxPath];
    if (!beginSafeSave(&stream, target, work)) {
        showMessage(ids::graph::fileNotSaved, 1, target);
        return 0;
    }
    // The writer reports its own failures.
    if (!writeGraphFile(d, &stream, target)) {
        abandonSafeSave(&stream, work);
        return 0;
    }
    const int16_t placed = graphPreferences().makeBackups ? finishSafeSaveKeepingBackup(&stream, target, work)
                                                          : finishSafeSave(&stream, target, work);
    if (!placed) showMessage(ids::graph::fileNotSaved, 1, target);
    return placed;
}

} // namespace

// Goes through the same begin, write and finish steps as writeBesideTarget, but shows no message
// of its own when the first or last step fails and ignores the makeBackups preference. The path is
// used as given, without an added extension.
int16_t writeGraphCopy(GraphDocument* d, const char* path) {
    if (!d || isComputingCharts(d)) return 0;
    StreamFile stream{};
    char work[kMaxPath];
    if (!beginSafeSave(&stream, path, work)) return 0;
    if (!writeGraphFile(d, &stream, path)) {
        abandonSafeSave(&stream, work);
        return 0;
    }
    return finishSafeSave(&stream, path, work);
}

void proposeSaveName(const GraphDocument* d, int16_t asTemplate, char* out) {
    out[0] = '\0';
    // A template gets the pattern even when the document has a file, so its own name is never
    // proposed for a template.
    if (asTemplate || !d->hasFile || !d->fileName[0]) {
        std::strcpy(out, asTemplate ? "*.MTL" : "*.QGF");
        return;
    }
    splitPath(d->fileName, nullptr, out);
    if (getFileType(out) == kSaveDocumentType) return;
    const int16_t form = graphPreferences().numberedNames;
    // With 0x20 set the numbering call gets 1, with only 0x40 it gets 0; when both bits are set
    // the prefix form wins. The limit of kMaxPath - 4 keeps room for the extension, and an empty
    // result stays empty instead of becoming a bare extension.
    if (form & (numberedname::prefix | numberedname::suffix)) {
        nextNumberedName(out, kMaxPath - 4, (form & numberedname::prefix) ? 1 : 0, '_');
        if (out[0]) setFileExtension(out, "qgf");
    } else {
        // A drawing read from another format: its name as a graph file.
        setFileExtension(out, "qgf");
    }
}

// Settles the target name first, then takes a snapshot of the document's state, changes that
// state, and writes through writeBesideTarget. Every refusal before the snapshot leaves the
// document unchanged; a failed write afterwards is undone from the snapshot.
int16_t saveGraphDocument(GraphDocument* d, const char* path, int16_t saveAs, int16_t asTemplate) {
    if (!d) return 0;
    // A chart being computed holds a working copy of its data: the file
    // would get that copy, not the user's data.
    if (isComputingCharts(d)) {
        showMessage(ids::analysis::savedWhileComputing, 1);
        return 0;
    }
    char target[kMaxPath];
    QplWindow* frame = d->frameWindow;
    // Tag 0 marks a window of the user. A document without a frame counts as not the user's, so it
    // is saved without dialogs too.
    const bool user = frame && frame->ownerTag == 0;
    if (!copyPath(target, path && *path ? path : d->fileName)) return 0;
    if (!user) {
        addDefaultExtension(target, "QGF");
    } else if (saveAs) {
        if (!chooseSaveName(d, asTemplate, target)) return 0;
    } else if (isReadOnlyFile(target)) {
        showMessage(ids::graph::fileReadOnly, 1, target);
        return 0;
    }
    // What a failed save gives back: the document keeps its name and title.
    struct Before {
        char fileName[sizeof d->fileName];
        char title[sizeof frame->title];
        int16_t hasFile, modified, untitledNumber;
    };
    // make_unique zeroes the block, so the title is an empty string when there is no frame to copy
    // it from.
    auto before = std::make_unique<Before>();
    std::memcpy(before->fileName, d->fileName, sizeof d->fileName);
    if (frame) std::memcpy(before->title, frame->title, sizeof frame->title);
    before->hasFile = d->hasFile;
    before->modified = d->modified;
    before->untitledNumber = d->untitledNumber;
    // Setting modified here also makes the date and time texts below refresh for a document that
    // had no changes.
    if (!user || saveAs) {
        d->hasFile = 1;
        d->modified = 1;
        d->untitledNumber = 0;
        refreshViewMapping(d);
    }
    // This happens before the write, so the file name text is already refreshed for the new name
    // when the graph is written.
    if (saveAs && frame) setGraphFileName(frame, target);
    if (d->modified) {
        refreshSystemText(d, "SysTextDate");
        refreshSystemText(d, "SysTextTime");
    }
    if (!writeBesideTarget(d, target)) {
        d->hasFile = before->hasFile;
        d->modified = before->modified;
        d->untitledNumber = before->untitledNumber;
        // The stored title goes back directly; setGraphFileName would put the file name in its
        // place. The name is restored before the text refresh, so that the refresh meets the old
        // name.
        if (saveAs && frame) {
            std::memcpy(d->fileName, before->fileName, sizeof d->fileName);
            setWindowTitle(frame, before->title);
            refreshSystemText(d, "SysTextFilename");
        }
        refreshViewMapping(d);
        return 0;
    }
    // From here on the file is in place, so the recent list and the announcement never name a file
    // that failed to save.
    addRecentGraphFile(frame, target);
    announceSavedFile(target);
    d->modified = 0;
    d->hasFile = 1;
    d->untitledNumber = 0;
    return 1;
}
