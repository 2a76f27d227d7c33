// Save As for tables and the save question on closing.
#include "table/window/tablesave.h"

#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/chosenpath.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/window.h"
#include "graph/model/graphprefs.h"
#include "resources/stringids.h"
#include "table/filepreview.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablehostops.h"
#include "table/window/tablewindowframe.h"

namespace {

constexpr FileType kQtfType = 5;
// Bits of the numbered-names preference.
constexpr int16_t kNumberInFront = 0x20, kNumberBehind = 0x40;
// Buttons of the questions.
constexpr int16_t kSaveButton = 0, kDiscardButton = 1;
constexpr int16_t kAskAgainButton = 0;

int16_t acceptTables(const char* name, int16_t) { return getFileType(name) == kQtfType ? 1 : 0; }

int16_t previewTable(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height, Rect*) {
    return paintFilePreview(path, vgc, x, y, width, height);
}

bool exists(const char* path) {
    FileInfo info{};
    return queryFileInfo(path, &info) != 0;
}

// Whether the chosen target may be written; each refusal says why.
bool mayTakeName(const QplWindow* window, const char* target) {
    if (isReadOnlyFile(target)) {
        showMessage(ids::graph::fileReadOnly, 1, target);
        return false;
    }
    if (window->ownerTag == 0 && exists(target) &&
        showMessage(ids::graph::replaceFileAsk, 0, target) == kAskAgainButton)
        return false;
    return true;
}

// Writes the table under the new name; a failed write gives the document
// its old name back, so that it never names a file it was not saved to.
bool writeUnderName(QplWindow* window, TableDocument* doc, const char* target) {
    char oldPath[sizeof doc->path];
    std::memcpy(oldPath, doc->path, sizeof oldPath);
    setTablePath(window, target);
    if (writeTableFile(doc, target)) return true;
    setTablePath(window, oldPath);
    return false;
}

} // namespace

void proposeTableSaveName(const char* suggestedPath, char* out) {
    out[0] = '\0';
    if (!suggestedPath || !*suggestedPath || std::strlen(suggestedPath) >= static_cast<size_t>(kMaxPath) - 4) return;
    splitPath(suggestedPath, nullptr, out);
    char ext[kMaxPath];
    getFileExtension(out, ext);
    if (getFileType(out) == kQtfType) return;
    const int16_t form = graphPreferences().numberedNames;
    if (!ext[0]) {
        // An untitled table ("Table 1") has no name of its own to offer.
        out[0] = '\0';
    } else if (form & (kNumberInFront | kNumberBehind)) {
        nextNumberedName(out, kMaxPath - 4, (form & kNumberInFront) ? 1 : 0, '_');
        if (out[0]) setFileExtension(out, "qtf");
    } else {
        // A table read from another file (a CSV): that file's name.
        setFileExtension(out, "qtf");
    }
}

int16_t saveTableAs(QplWindow* window, const char* suggestedPath) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    // An untitled table read from a CSV offers the CSV's name.
    if (!(doc->flags & tableflag::hasFile) && doc->sourcePath[0]) suggestedPath = doc->sourcePath;
    if (!suggestedPath) suggestedPath = "";
    char dir[kMaxPath];
    char name[kMaxPath];
    proposeTableSaveName(suggestedPath, name);
    // A proposed name is offered in the folder of the file it comes from.
    if (doc->saveFolder[0])
        std::snprintf(dir, sizeof dir, "%s", doc->saveFolder);
    else if (name[0] && std::strchr(suggestedPath, '/'))
        splitPath(suggestedPath, dir, nullptr);
    else
        getTableDirectory(dir);
    const char* filters[1] = {getResString(ids::graph::tableFileFilter)};
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::graph::saveTableTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptTables;
    request.previewPainter = previewTable;
    for (;;) {
        if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return 0;
        char target[kMaxPath];
        joinChosenPath(target, dir, name);
        addDefaultExtension(target, "QTF");
        // A refused name or a failed write (reported) asks again.
        if (!mayTakeName(window, target) || !writeUnderName(window, doc, target)) continue;
        splitPath(target, dir, nullptr);
        setTableDirectory(dir);
        return 1;
    }
}

int16_t askSaveChanges(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !(doc->flags & tableflag::modified) || window->ownerTag != 0) return 1;
    for (;;) {
        const int16_t answer = showMessage(ids::graph::saveChangesAsk, 0, doc->path);
        if (answer == kDiscardButton) return 1;
        if (answer != kSaveButton) return 0;
        const bool saved = (doc->flags & tableflag::hasFile) ? writeTableFile(doc, doc->path) != 0
                                                             : saveTableAs(window, doc->path) != 0;
        if (saved) return 1;
    }
}
