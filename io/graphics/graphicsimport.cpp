// The graphics import dispatcher.
#include "io/graphics/graphicsimport.h"

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "graph/editor/textimport.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/file/graphfile.h"
#include "io/graphics/bmpimport.h"
#include "io/graphics/dxfimport.h"
#include "io/graphics/gemreader.h"
#include "io/graphics/metimport.h"
#include "io/graphics/shapeimport.h"
#include "io/graphics/tiffimport.h"
#include "io/graphics/wmfimport.h"
#include "resources/stringids.h"

namespace {

// The plain text reader of the dispatcher: the text element reads the file
// itself, so the open stream goes unused.
int16_t importPlainTextFile(GraphDocument* d, StreamFile*, const char* path, int16_t) {
    return importPlainText(d, path);
}

// Closes the stream however the import ends.
struct OpenStream {
    StreamFile stream{};
    ~OpenStream() { closeStream(&stream); }
};

bool isGraphDocument(FileType type) { return type == 1 || type == 2 || type == 40 || type == 41; }

// A reader's result as the dispatcher's answer: a format error is reported
// here. The BMP reader answers 0 for a file that is no bitmap file at all
// (and -2 for a cancel), every other reader for a failure it reported.
int16_t answerOf(int16_t result, const char* path, FileType type) {
    if (result == 1) return importanswer::imported;
    if (result == -1) showMessage(ids::graph::fileDamaged, 1, path);
    if (result == 0 && type == 27) return importanswer::notTaken;
    return importanswer::refused;
}

GraphImportFilter filterOf(const GraphImportRoutes& routes, FileType type) {
    switch (type) {
        case 3: return routes.gemMetafile;
        case 4: return routes.windowsMetafile;
        case 14:
        case 34:
        case 35: return routes.plainText;
        case 22: return routes.os2Metafile;
        case 27: return routes.bitmap;
        case 28: return routes.tiff;
        case 44: return routes.dxf;
        default: return nullptr;
    }
}

// The whole file in memory for the rich text import.
bool importRichTextFile(RichTextImportFilter import, GraphDocument* d, StreamFile* stream, const char* path,
                        int32_t size) {
    if (size <= 0) return true; // nothing to read: no element
    auto* text = static_cast<char*>(allocMem(size));
    if (!text) {
        showMessage(ids::graph::outOfMemory, 1);
        return false;
    }
    if (!readBytes(stream, text, size)) {
        freeMem(text);
        showMessage(ids::graph::fileDamaged, 1, path);
        return false;
    }
    import(d, text, size); // its own result does not change the outcome
    freeMem(text);
    return true;
}

} // namespace

const GraphImportRoutes kGraphImportRoutes{
    .gemMetafile = importGemDrawing,
    .windowsMetafile = importWindowsMetafile,
    .plainText = importPlainTextFile,
    .os2Metafile = importOs2Metafile,
    .bitmap = importBitmapFile,
    .tiff = importTiffFile,
    .richText = importRichText,
    .dxf = importDxf,
    .shapes = importShapeFile,
};

int16_t answerImportWithRoutes(const GraphImportRoutes& routes, GraphDocument* d, const char* path, FileType type,
                               int16_t flags) {
    using namespace importanswer;
    if (!d || !path) return refused;
    int32_t size = 0;
    OpenStream file;
    if (!getFileSize(path, &size) || !openStream(&file.stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return refused;
    }
    // The readers measure texts and sizes through the view's context.
    refreshViewMapping(d);
    if (isGraphDocument(type)) {
        const int16_t readFlags = graphread::elementsOnly | graphread::withCharts;
        return readGraphFile(d, &file.stream, path, readFlags) ? imported : refused;
    }
    if (type == 37) {
        if (!routes.richText) return notTaken;
        return importRichTextFile(routes.richText, d, &file.stream, path, size) ? imported : refused;
    }
    if (type == 45) {
        if (!routes.shapes) return notTaken;
        return routes.shapes(d, &file.stream, path, flags) != 0 ? imported : refused;
    }
    const GraphImportFilter filter = filterOf(routes, type);
    if (!filter) return notTaken; // no reader: nothing read
    return answerOf(filter(d, &file.stream, path, flags), path, type);
}

int16_t importFileWithRoutes(const GraphImportRoutes& routes, GraphDocument* d, const char* path, FileType type,
                             int16_t flags) {
    const int16_t answer = answerImportWithRoutes(routes, d, path, type, flags);
    const bool hasReader = isGraphDocument(type) || (type == 37 && routes.richText) || (type == 45 && routes.shapes) ||
                           filterOf(routes, type);
    return answer == importanswer::imported || (answer == importanswer::notTaken && !hasReader) ? 1 : 0;
}

int16_t answerGraphicsImport(GraphDocument* d, const char* path, FileType type, int16_t flags) {
    return answerImportWithRoutes(kGraphImportRoutes, d, path, type, flags);
}

int16_t importGraphicsIntoDocument(GraphDocument* d, const char* path, FileType type, int16_t flags) {
    return importFileWithRoutes(kGraphImportRoutes, d, path, type, flags);
}
