// The export wrappers' renderer slots filled with this module's renderers.
#include "io/graphics/exportrenderers.h"

#include "graph/editor/graphexport.h"
#include "framework/files/chunkfile.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/drawingbounds.h"
#include "io/graphics/graphprint.h"
#include "io/graphics/vectorrender.h"

namespace {

// Adapts this module's renderers to the signatures that the export and preview tables expect.
// Small slot functions reorder arguments, narrow the depth code and turn flags into 0 or 1, while
// renderers whose signature already fits stand in the table directly. Installing passes the
// addresses of the two constant tables, which live as long as the program, and removing passes
// null instead. The preview slot writes the drawing's preview as a chunk of the graph stream it is
// given.
int16_t renderBitmapSlot(GraphDocument* d, StreamFile* stream, const char* path, int16_t format, int32_t resolution,
                         int32_t depthCode, int16_t previewTitle) {
    const auto depth = static_cast<int16_t>(depthCode);
    switch (format) {
        case bitmapformat::os2Bmp: return exportOs2Bmp(d, stream, path, depth, resolution);
        case bitmapformat::windowsBmp: return exportWindowsBmp(d, stream, path, depth, resolution);
        case bitmapformat::pcx: return exportPcx(d, stream, path, depth, resolution);
        case bitmapformat::tiff: return exportTiff(d, stream, path, depth, resolution, previewTitle);
        // An unknown format writes nothing and returns 0.
        default: return 0;
    }
}

int16_t renderGemSlot(GraphDocument* d, StreamFile* stream, const Rect& frame, int16_t variant) {
    return renderGem(d, frame, stream, variant);
}

int16_t renderPostScriptSlot(GraphDocument* d, const char* path, const char* target, const char* preview, int16_t plain,
                             int32_t embedFonts, int32_t epsDriver) {
    // The sense of `plain` is inverted here: nonzero passes 0 and zero passes 1. `target` moves to
    // the end.
    return exportPostScript(d, path, plain ? 0 : 1, embedFonts ? 1 : 0, 1, preview, epsDriver ? 1 : 0, target);
}

// The depth code of the preview: 24 bits, which the memory bitmap always has.
constexpr int16_t kPreviewDepthCode = 4;

int16_t writeFilePreview(GraphStream* s) {
    GraphDocument* d = s->document;
    Rect bounds{};
    // A drawing without area has no preview (the fit would divide by zero).
    if (!getDrawingBounds(d->elements, &bounds) || bounds.w <= 0 || bounds.h <= 0) return 1;
    // The chunk must be open before the renderer writes and is closed after it returned 1. The &&
    // chain stops at the first failure, which makes the result 0.
    return beginChunk(&s->chunks, graphchunk::preview) &&
                   renderGraphPreview(d, s->stream, s->fileName, kPreviewDepthCode) == 1 && endChunk(&s->chunks)
               ? 1
               : 0;
}

} // namespace

constexpr GraphPreviewOps kGraphFilePreview{.writePreview = writeFilePreview};

constexpr GraphExportOps kGraphExportRenderers{
    .renderGem = renderGemSlot,
    .renderMetafile = renderMetafile,
    .renderBitmap = renderBitmapSlot,
    .renderWindowsMetafile = renderWindowsMetafile,
    .renderPostScript = renderPostScriptSlot,
    .renderIllustrator = renderIllustrator,
    .renderHpgl = renderHpgl,
    .printFileList = printFileList,
};

void installGraphExportRenderers() {
    setGraphExportOps(&kGraphExportRenderers);
    setGraphPreviewOps(&kGraphFilePreview);
}

void removeGraphExportRenderers() {
    setGraphExportOps(nullptr);
    setGraphPreviewOps(nullptr);
}
