// The common steps of the graph exports around their renderers.
#include "graph/editor/graphexport.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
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
    // The file gets its format's extension; one the user typed for it keeps
    // its case.
    setFormatExtension(out, extension);
    if (std::strlen(out) >= static_cast<size_t>(kMaxPath) - 1) return 0;
    if (checkReadOnly && isReadOnlyFile(out)) {
        showMessage(ids::graph::fileReadOnly, 1, out);
        return 0;
    }
    if (isUserWindow(d) && exists(out) && showMessage(ids::graph::replaceFileAsk, 0, out) == 0) return 0;
    return 1;
}

// The work file beside the target that a renderer writes; the target is
// replaced by it only after a complete write.
struct WorkFile {
    char path[kMaxPath] = "";
};

// Creates the work file (exclusively, with a fresh name, in the directory of
// the file the target names) and opens `stream` on it. 1, or 0 after the
// message naming the target (a directory without write access).
int16_t beginWorkFile(StreamFile* stream, const char* target, WorkFile* work) {
    if (beginSafeSave(stream, target, work->path)) return 1;
    showMessage(ids::graph::fileNotSaved, 1, target);
    return 0;
}

// For a renderer that writes by path: the work file made and closed again.
int16_t beginWorkPath(const char* target, WorkFile* work) {
    StreamFile stream{};
    if (!beginWorkFile(&stream, target, work)) return 0;
    if (closeStream(&stream)) return 1;
    abandonSafeSave(&stream, work->path);
    showMessage(ids::graph::fileNotSaved, 1, target);
    return 0;
}

// The end of a rendering into the work file: a result of 1 puts it in the
// target's place, anything else removes it (a cancel or a failure that the
// renderer reported: no further message).
int16_t finishWorkPath(int16_t result, const char* target, WorkFile* work) {
    StreamFile stream{};
    if (result != 1) {
        abandonSafeSave(&stream, work->path);
        return 0;
    }
    if (finishSafeSave(&stream, target, work->path)) return 1;
    showMessage(ids::graph::fileNotSaved, 1, target);
    return 0;
}

// The exports that write onto a stream opened here (the work file's).
int16_t exportOnStream(const char* target, const Render& render) {
    StreamFile stream{};
    WorkFile work;
    if (!beginWorkFile(&stream, target, &work)) return 0;
    const int16_t result = render(&stream);
    if (result != 1) {
        abandonSafeSave(&stream, work.path);
        return 0;
    }
    if (finishSafeSave(&stream, target, work.path)) return 1;
    showMessage(ids::graph::fileNotSaved, 1, target);
    return 0;
}

// A renderer that writes by path, into the work file.
int16_t exportByPath(const char* target, const std::function<int16_t(const char*)>& render) {
    WorkFile work;
    if (!beginWorkPath(target, &work)) return 0;
    return finishWorkPath(render(work.path), target, &work);
}

int16_t exportBitmap(GraphDocument* d, const char* path, const char* extension, int16_t format, int32_t resolution,
                     int32_t depthCode) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    return exportOnStream(target, [&](StreamFile* s) -> int16_t {
        return exportOps && exportOps->renderBitmap
                   ? exportOps->renderBitmap(d, s, target, format, resolution, depthCode, 0)
                   : 0;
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
    // 8 bits per pixel (depth code 2) at 80 dots per inch.
    const int16_t drawn = exportOps && exportOps->renderBitmap
                              ? exportOps->renderBitmap(d, &stream, target, bitmapformat::tiff, 80, 2, 1)
                              : 0;
    if (!closeStream(&stream) || drawn != 1) {
        deleteFile(previewPath);
        showMessage(ids::graph::fileNotSaved, 1, target);
        return 0;
    }
    return 1;
}

// A font report kept in the work folder under the target's name, with its
// extension in lower case ("figure.log"). It goes through a new work file
// made there exclusively and renamed into place, so that nothing another
// user placed under that name is written through; a report that cannot be
// kept is left out.
void keepFontReport(const char* report, const char* target, const char* extension) {
    char dir[kMaxPath], name[kMaxPath], to[kMaxPath], work[kMaxPath], ext[8];
    getTempDir(dir);
    splitPath(target, nullptr, name);
    lowerExtension(extension, ext);
    if (std::strlen(dir) + std::strlen(name) + sizeof ext + 2 >= static_cast<size_t>(kMaxPath)) return;
    setFileExtension(name, ext);
    joinPath(to, dir, name);
    int32_t size = 0;
    StreamFile in{}, out{};
    if (!getFileSize(report, &size) || !openStream(&in, report, 'r')) return;
    if (!createTempStream(&out, dir, work)) {
        closeStream(&in);
        return;
    }
    bool copied = size == 0 || copyStreamBytes(&out, &in, size) != 0;
    closeStream(&in);
    copied = closeStream(&out) != 0 && copied;
    if (!copied || !renameFile(work, to)) deleteFile(work);
}

// The PostScript driver reports the document's fonts in a file beside its
// output, named after it with the extension LOG (or ERR when a font has no
// PostScript form). Written beside the work file, the report never stays in
// the user's folder: a finished export keeps it in the work folder, a failed
// one drops it. A file of the user's named like the report is not touched.
void moveFontReport(const char* work, bool keep, const char* target) {
    for (const char* extension : {"LOG", "ERR"}) {
        char from[kMaxPath];
        std::strcpy(from, work);
        setFileExtension(from, extension);
        if (!exists(from)) continue;
        if (keep) keepFontReport(from, target, extension);
        deleteFile(from);
    }
}

} // namespace

void setGraphExportOps(const GraphExportOps* ops) { exportOps = ops; }

int16_t exportGem(GraphDocument* d, const char* path, int16_t mode) {
    char target[kMaxPath];
    // No read-only check: making the file in the target's place fails on
    // such a file and says so.
    if (!prepareTarget(d, path, "GEM", false, target)) return 0;
    Rect area{};
    getPrintAreaUnits(d, &area);
    return exportOnStream(target, [&](StreamFile* s) -> int16_t {
        const int16_t result = exportOps && exportOps->renderGem ? exportOps->renderGem(d, s, area, mode) : 0;
        // The GEM renderer writes onto this stream and leaves its errors to us.
        if (result == 0 && s->status != 0) showMessage(ids::graph::fileNotSaved, 1, target);
        return result;
    });
}

int16_t exportMetafile(GraphDocument* d, const char* path) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, "MET", true, target)) return 0;
    return exportByPath(target, [&](const char* work) -> int16_t {
        return exportOps && exportOps->renderMetafile ? exportOps->renderMetafile(d, work, 0) : 0;
    });
}

int16_t exportOs2Bmp(GraphDocument* d, int32_t resolution, int32_t depthCode, const char* path) {
    return exportBitmap(d, path, "BMP", bitmapformat::os2Bmp, resolution, depthCode);
}
int16_t exportWindowsBmp(GraphDocument* d, int32_t resolution, int32_t depthCode, const char* path) {
    return exportBitmap(d, path, "BMP", bitmapformat::windowsBmp, resolution, depthCode);
}
int16_t exportPcx(GraphDocument* d, int32_t resolution, int32_t depthCode, const char* path) {
    return exportBitmap(d, path, "PCX", bitmapformat::pcx, resolution, depthCode);
}
int16_t exportTiffFile(GraphDocument* d, int32_t resolution, int32_t depthCode, const char* path) {
    return exportBitmap(d, path, "TIF", bitmapformat::tiff, resolution, depthCode);
}

int16_t exportWindowsMetafile(GraphDocument* d, const char* path, const char* extension, int16_t mode) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    const int16_t clipboardForm = extensionIs(extension, "CLP") ? 1 : 0;
    return exportByPath(target, [&](const char* work) -> int16_t {
        return exportOps && exportOps->renderWindowsMetafile
                   ? exportOps->renderWindowsMetafile(d, work, clipboardForm, mode)
                   : 0;
    });
}

int16_t exportPostScript(GraphDocument* d, const char* path, const char* extension, int16_t withPreview,
                         int32_t embedFonts, int32_t epsDriver) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    if (isUserWindow(d) && hasBitmapElement(d)) showMessage(ids::graph::bitmapsInPostScript, 1);
    const bool eps = extensionIs(extension, "EPS");
    char preview[kMaxPath] = "";
    if (eps && withPreview && !writeEpsPreview(d, target, preview)) return 0;
    WorkFile work;
    int16_t result = 0;
    if (beginWorkPath(target, &work)) {
        const int16_t rendered = exportOps && exportOps->renderPostScript
                                     ? exportOps->renderPostScript(d, work.path, target, *preview ? preview : nullptr,
                                                                   eps ? 0 : 1, embedFonts, epsDriver)
                                     : 0;
        char workPath[kMaxPath];
        std::strcpy(workPath, work.path);
        result = finishWorkPath(rendered, target, &work);
        moveFontReport(workPath, result == 1, target);
    }
    if (*preview) deleteFile(preview);
    return result;
}

int16_t exportIllustrator(GraphDocument* d, const char* path, const char* extension) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, extension, true, target)) return 0;
    return exportByPath(target, [&](const char* work) -> int16_t {
        return exportOps && exportOps->renderIllustrator ? exportOps->renderIllustrator(d, work, target) : 0;
    });
}

int16_t exportHpgl(GraphDocument* d, const char* path) {
    char target[kMaxPath];
    if (!prepareTarget(d, path, "PLT", true, target)) return 0;
    return exportByPath(target, [&](const char* work) -> int16_t {
        return exportOps && exportOps->renderHpgl ? exportOps->renderHpgl(d, work) : 0;
    });
}

int16_t printGraphFiles(GraphDocument* d, DynArray* fileList, const char* name, int16_t flag) {
    return exportOps && exportOps->printFileList ? exportOps->printFileList(d, fileList, name, flag) : 0;
}
