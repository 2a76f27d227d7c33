// The common steps of the graph exports around their renderers.
#include "graph/editor/graphexport.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/windows/window.h"
#include "graph/editor/pageformat.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Global: installed by the export modules at start-up.
const GraphExportOps* exportOps = nullptr;

using Render = std::function<int16_t(StreamFile*)>;

bool isUserWindow(const GraphDocument* d) { return d->frameWindow && d->frameWindow->ownerTag == 0; }

bool exists(const char* path) {
    FileInfo info{};
    return queryFileInfo(path, &info) != 0;
}

// The target with its extension; the read-only check (where the export has
// it) and, for the user's windows, the question before an existing file is
// replaced. 1 when the export goes on.
int16_t prepareTarget(GraphDocument* d, const char* path, const char* extension, bool checkReadOnly, char* out) {
    if (!path || std::strlen(path) >= static_cast<size_t>(kMaxPath)) return 0;
    std::strcpy(out, path);
    setFileExtension(out, extension);
    if (std::strlen(out) >= static_cast<size_t>(kMaxPath) - 1) return 0;
    if (checkReadOnly && isReadOnlyFile(out)) {
        showMessage(ids::graph::fileReadOnly, 1, out);
        return 0;
    }
    if (isUserWindow(d) && exists(out) && showMessage(ids::graph::replaceFileAsk, 0, out) == 0) return 0;
    return 1;
}

// A renderer that creates the file itself; a failure removes what it left.
int16_t finishRendered(int16_t result, const char* target) {
    if (result == 1) return 1;
    deleteFile(target);
    return 0;
}

// The exports that write onto a stream created here.
int16_t exportOnStream(const char* target, bool reportClose, const Render& render) {
    StreamFile stream{};
    if (!createStream(&stream, target)) {
        showMessage(ids::graph::fileCannotOpen, 1, target);
        return 0;
    }
    const int16_t result = render(&stream);
    if (!closeStream(&stream)) {
        deleteFile(target);
        if (reportClose) showMessage(ids::graph::fileNotSaved, 1, target);
        return 0;
    }
    return finishRendered(result, target);
}

int16_t exportBitmap(GraphDocument* d, const char* path, const char* extension, int16_t format, int32_t a, int32_t b) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    return exportOnStream(target, false, [&](StreamFile* s) -> int16_t {
        return exportOps && exportOps->renderBitmap ? exportOps->renderBitmap(d, s, format, a, b, 0) : 0;
    });
}

bool hasBitmapElement(GraphDocument* d) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t p = 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, p));
        if (e && e->type == elementtype::bitmap) return true;
    }
    return false;
}

// Extensions compare without regard to case (ASCII letters).
bool extensionIs(const char* extension, const char* name) {
    if (!extension) return false;
    for (; *extension && *name; ++extension, ++name)
        if (std::toupper(static_cast<unsigned char>(*extension)) != *name) return false;
    return *extension == *name;
}

// The TIFF preview of an EPS file, in a work file of its own beside the
// target (created exclusively under a fresh name); its path goes to
// `previewPath`. 1, or 0 after the message.
int16_t writeEpsPreview(GraphDocument* d, const char* target, char* previewPath) {
    char dir[kMaxPath];
    splitPath(target, dir, nullptr);
    StreamFile stream{};
    if (!createTempStream(&stream, *dir ? dir : ".", previewPath)) {
        showMessage(ids::graph::fileNotSaved, 1, target);
        return 0;
    }
    const int16_t drawn =
        exportOps && exportOps->renderBitmap ? exportOps->renderBitmap(d, &stream, bitmapformat::tiff, 2, 80, 1) : 0;
    if (!closeStream(&stream) || drawn != 1) {
        deleteFile(previewPath);
        showMessage(ids::graph::fileNotSaved, 1, target);
        return 0;
    }
    return 1;
}

} // namespace

void setGraphExportOps(const GraphExportOps* ops) { exportOps = ops; }

int16_t exportGem(GraphDocument* d, const char* path, int16_t mode) {
    char target[kMaxPath];
    // No read-only check: creating the stream fails on such a file and says so.
    if (!prepareTarget(d, path, "GEM", false, target)) return 0;
    Rect area{};
    getPrintAreaUnits(d, &area);
    return exportOnStream(target, true, [&](StreamFile* s) -> int16_t {
        return exportOps && exportOps->renderGem ? exportOps->renderGem(d, s, area, mode) : 0;
    });
}

int16_t exportMetafile(GraphDocument* d, const char* path) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, "MET", true, target)) return 0;
    return finishRendered(exportOps && exportOps->renderMetafile ? exportOps->renderMetafile(d, target, 0) : 0, target);
}

int16_t exportOs2Bmp(GraphDocument* d, int32_t a, int32_t b, const char* path) {
    return exportBitmap(d, path, "BMP", bitmapformat::os2Bmp, a, b);
}
int16_t exportWindowsBmp(GraphDocument* d, int32_t a, int32_t b, const char* path) {
    return exportBitmap(d, path, "BMP", bitmapformat::windowsBmp, a, b);
}
int16_t exportPcx(GraphDocument* d, int32_t a, int32_t b, const char* path) {
    return exportBitmap(d, path, "PCX", bitmapformat::pcx, a, b);
}
int16_t exportTiffFile(GraphDocument* d, int32_t a, int32_t b, const char* path) {
    return exportBitmap(d, path, "TIF", bitmapformat::tiff, a, b);
}

int16_t exportWindowsMetafile(GraphDocument* d, const char* path, const char* extension, int16_t mode) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    const int16_t clipboardForm = extensionIs(extension, "CLP") ? 1 : 0;
    return finishRendered(exportOps && exportOps->renderWindowsMetafile
                              ? exportOps->renderWindowsMetafile(d, target, clipboardForm, mode)
                              : 0,
                          target);
}

int16_t exportPostScript(GraphDocument* d, const char* path, const char* extension, int16_t withPreview, int32_t a,
                         int32_t b) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    if (isUserWindow(d) && hasBitmapElement(d)) showMessage(ids::graph::bitmapsInPostScript, 1);
    const bool eps = extensionIs(extension, "EPS");
    char preview[kMaxPath] = "";
    if (eps && withPreview && !writeEpsPreview(d, target, preview)) return 0;
    const int16_t result = exportOps && exportOps->renderPostScript
                               ? exportOps->renderPostScript(d, target, *preview ? preview : nullptr, eps ? 0 : 1, a, b)
                               : 0;
    if (*preview) deleteFile(preview);
    return finishRendered(result, target);
}

int16_t exportIllustrator(GraphDocument* d, const char* path, const char* extension) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    return finishRendered(exportOps && exportOps->renderIllustrator ? exportOps->renderIllustrator(d, target) : 0,
                          target);
}

int16_t exportHpgl(GraphDocument* d, const char* path) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, "PLT", true, target)) return 0;
    return finishRendered(exportOps && exportOps->renderHpgl ? exportOps->renderHpgl(d, target) : 0, target);
}

int16_t printGraphFiles(GraphDocument* d, DynArray* fileList, const char* name, int16_t flag) {
    return exportOps && exportOps->printFileList ? exportOps->printFileList(d, fileList, name, flag) : 0;
}
