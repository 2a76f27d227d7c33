// The wrappers through which every graphics export of a graph document
// writes its file: the target's extension, the read-only and overwrite
// checks, the file the renderer writes and its removal when the renderer
// fails. The renderers themselves belong to the export modules, which
// install them at start-up.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct DynArray;
struct GraphDocument;
struct StreamFile;

// The bitmap formats of renderBitmap.
namespace bitmapformat {
constexpr int16_t os2Bmp = 0;
constexpr int16_t windowsBmp = 1;
constexpr int16_t pcx = 2;
constexpr int16_t tiff = 3;
} // namespace bitmapformat

// The export renderers. Each answers 1 on success, 0 on failure, and -1
// where it says so for a cancel. Every empty slot (or no table): 0, the
// export fails and its target is removed.
struct GraphExportOps {
    // Writes the document's printable area (page units) as GEM data; -1:
    // cancelled.
    int16_t (*renderGem)(GraphDocument* document, StreamFile* stream, const Rect& printArea, int16_t mode);
    // Creates and writes the OS/2 metafile.
    int16_t (*renderMetafile)(GraphDocument* document, const char* path, int16_t flags);
    // Writes a bitmap of the format (bitmapformat) onto the stream at the
    // resolution (dots per inch) and depth code; `path` names the target in
    // messages; `previewTitle` titles the progress box as a preview's.
    int16_t (*renderBitmap)(GraphDocument* document, StreamFile* stream, const char* path, int16_t format,
                            int32_t resolution, int32_t depthCode, int16_t previewTitle);
    // Creates and writes a Windows metafile; `clipboardForm` for ".CLP".
    int16_t (*renderWindowsMetafile)(GraphDocument* document, const char* path, int16_t clipboardForm, int16_t mode);
    // Creates and writes PostScript (`plain`) or EPS with the TIFF preview
    // at `previewPath` (null: none), the fonts embedded when asked, through
    // the alternative driver with `epsDriver`; -1: cancelled. `path` is the
    // work file that takes the place of `target` afterwards; the file names
    // the target.
    int16_t (*renderPostScript)(GraphDocument* document, const char* path, const char* target, const char* previewPath,
                                int16_t plain, int32_t embedFonts, int32_t epsDriver);
    int16_t (*renderIllustrator)(GraphDocument* document, const char* path, const char* target);
    int16_t (*renderHpgl)(GraphDocument* document, const char* path);
    // Hands graph files to the batch print list.
    int16_t (*printFileList)(GraphDocument* document, DynArray* fileList, const char* name, int16_t flag);
};
// Installs `ops` (kept, not copied); null removes them.
void setGraphExportOps(const GraphExportOps* ops);

// Each takes the document and the target path first; the path keeps an
// extension of the format in its own case, and gets the format's in lower
// case in place of none or another (setFormatExtension). The renderer writes a work file beside the
// target, which replaces the target only once it is complete: a failed or
// cancelled export leaves an existing target as it was and no file of its
// own. 1 on success, else 0.
int16_t exportGem(GraphDocument* document, const char* path, int16_t mode);
int16_t exportMetafile(GraphDocument* document, const char* path);
// The bitmaps take the resolution in dots per inch and the depth code.
int16_t exportOs2Bmp(GraphDocument* document, int32_t resolution, int32_t depthCode, const char* path);
int16_t exportWindowsBmp(GraphDocument* document, int32_t resolution, int32_t depthCode, const char* path);
int16_t exportPcx(GraphDocument* document, int32_t resolution, int32_t depthCode, const char* path);
int16_t exportTiffFile(GraphDocument* document, int32_t resolution, int32_t depthCode, const char* path);
// `mode` nonzero: the alternative driver (WMF only).
int16_t exportWindowsMetafile(GraphDocument* document, const char* path, const char* extension, int16_t mode);
int16_t exportPostScript(GraphDocument* document, const char* path, const char* extension, int16_t withPreview,
                         int32_t embedFonts, int32_t epsDriver);
int16_t exportIllustrator(GraphDocument* document, const char* path, const char* extension);
int16_t exportHpgl(GraphDocument* document, const char* path);
// Hands the list over to the batch printing unchanged; 0 without printing.
int16_t printGraphFiles(GraphDocument* document, DynArray* fileList, const char* name, int16_t flag);
