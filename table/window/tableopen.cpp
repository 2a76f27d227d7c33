// Opening table files, foreign files and new tables into table windows.
#include "table/window/tableopen.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablefont.h"
#include "table/window/tablecommandops.h"
#include "table/window/tablewindowframe.h"

namespace {

// File types that open as tables of their own: QTF, the older table files
// and the backups of QTF files.
constexpr FileType kQtfType = 5, kOldTableType = 6, kQtfBackupType = 42;

constexpr uint32_t kSystemPlaces = 0x80;
constexpr uint32_t kBehindOthers = 0x200;

uint32_t behindStyle(int16_t flags) { return (flags & tableopen::behind) ? kBehindOthers : 0; }

// The first untitled table window without changes, or null.
QplWindow* findReusableWindow() {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        const TableDocument* doc = tableDocumentOf(w);
        if (doc && doc->windowNumber != 0 && !(doc->flags & tableflag::modified)) return w;
    }
    return nullptr;
}

// A foreign file imported into the reused window or a new one. A window
// made for the file goes again when the import fails or is refused (a
// workbook of a format no reader takes): no empty table is left behind. A
// reused window stays, as it was before.
QplWindow* importForeignFile(const char* path, const char* options, int16_t useDialog, QplWindow* reusable,
                             int16_t flags) {
    QplWindow* target = reusable;
    if (target)
        raiseWindow(target);
    else
        target = openTableWindow("", options, 1, flags);
    if (!target) return nullptr;
    TableDocument* doc = tableDocumentOf(target);
    int16_t imported = 0;
    // Through the import options dialog where the program has one, else
    // under the option string (empty: the defaults of its format).
    if (useDialog && getTableCommandOps().importFileWithDialog) {
        doc->selLine1 = doc->selLine2 = 1;
        doc->selColumn1 = doc->selColumn2 = 1;
        imported = getTableCommandOps().importFileWithDialog(target, path);
    } else {
        // A window the user sees shows the progress of a large file.
        const int16_t progress = (flags & tableopen::hidden) ? 0 : 1;
        imported = importWithOptions(doc, path, options, progress);
    }
    if (!imported) {
        if (target != reusable) destroyWindow(target);
        return nullptr;
    }
    if (std::strlen(path) < sizeof doc->sourcePath) std::strcpy(doc->sourcePath, path);
    return target;
}

// A new table for a path that names no file yet, when the user wants one.
QplWindow* newTableForMissingFile(const char* path, int16_t flags) {
    setPointer(0);
    if (flags & tableopen::noQuestion) return nullptr;
    constexpr int16_t kNewTableButton = 1;
    if (showMessage(ids::graph::fileMissingAsk, 0, path) != kNewTableButton) return nullptr;
    QplWindow* window = newTableWindow(kSystemPlaces | behindStyle(flags), 2, 2);
    if (!window) return nullptr;
    TableDocument* doc = tableDocumentOf(window);
    setTablePath(window, path);
    doc->flags |= tableflag::hasFile;
    doc->windowNumber = 0;
    return window;
}

// A QTF or older table file read into a new window; null (the window gone)
// when it cannot be read.
QplWindow* readTableWindow(const char* path, FileType type, int16_t flags) {
    int32_t size = -1;
    const bool empty = getFileSize(path, &size) && size == 0;
    QplWindow* window = newTableWindow((empty ? 0 : kSystemPlaces) | behindStyle(flags), 2, 2);
    if (!window) return nullptr;
    TableDocument* doc = tableDocumentOf(window);
    int16_t read = 1;
    if (type == kOldTableType) {
        // The table keeps its untitled name: it is saved as a new QTF file.
        read = readOldTableFile(doc, path);
    } else {
        setTablePath(window, path);
        if (empty) {
            doc->flags |= tableflag::hasFile;
            doc->windowNumber = 0;
        } else {
            read = readTableFile(doc, path);
            if (read) setTableFont(doc, doc->fontId, doc->fontSize);
        }
    }
    if (!read) {
        discardTableWindow(window);
        return nullptr;
    }
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
    return window;
}

} // namespace

QplWindow* openTableWindow(const char* path, const char* options, int16_t useDialog, int16_t flags) {
    if (!path) path = "";
    if (!options) options = "";
    // A name given in another case than the file's (a script or stored
    // document of the older platform) opens the file; the exact name wins.
    char found[kMaxPath];
    if (*path && !fileExists(path) && findFileInAnyCase(path, found) && fileExists(found)) path = found;
    if (*path) {
        if (QplWindow* open = findTableWindowByPath(path)) {
            raiseWindow(open);
            return open;
        }
    }
    QplWindow* reusable = (flags & (tableopen::hidden | tableopen::newWindow)) ? nullptr : findReusableWindow();
    const FileType type = *path ? getFileType(path) : 0;
    const bool tableFile = type == kQtfType || type == kOldTableType || type == kQtfBackupType;
    if (*path && !tableFile) return importForeignFile(path, options, useDialog, reusable, flags);
    QplWindow* window = nullptr;
    if (!*path)
        window = newTableWindow(kSystemPlaces | behindStyle(flags), 2, 2);
    else if (!fileExists(path))
        window = newTableForMissingFile(path, flags);
    else
        window = readTableWindow(path, type, flags);
    if (!window || (flags & tableopen::hidden)) return window;
    if (!showWindow(window, &window->client)) {
        discardTableWindow(window);
        return nullptr;
    }
    // The new table takes the place of the unused one.
    if (*path && reusable && reusable != window) destroyWindow(reusable);
    return window;
}
