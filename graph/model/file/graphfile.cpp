// The graph file reader and the two writers: chunks in order, charts and
// their user symbols, and the common opening and closing.
#include "graph/model/file/graphfile.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Reads graph files chunk by chunk into a document, and writes a document or the clipboard as such
// chunks. Each run goes through openGraphStream and closeGraphStream and shares one GraphStream,
// which holds the chunk position, the fonts, the charts and the outcome. `done` is set on success,
// but also on failures that need no closing message. readChunks picks the accepted tags by version
// and passes each accepted chunk to readChunk. The writers collect the fonts first and write
// charts before the symbols that refer to them by position.
constexpr uint32_t tags(std::initializer_list<int> list) {
    uint32_t mask = 0;
    for (int t : list) mask |= 1u << t;
    return mask;
}

// The range is tested first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined.
bool accepts(uint32_t mask, int16_t tag) { return tag >= 0 && tag < 32 && (mask >> tag & 1); }

// Tag 12 is accepted only together with 6, since readSymbolChunk finds a symbol's chart among the
// chart chunks already read.
uint32_t versionedTags(int16_t flags) {
    const bool elementsOnly = flags & graphread::elementsOnly;
    const bool charts = flags & graphread::withCharts;
    if (elementsOnly && charts) return tags({6, 10, 11, 12});
    if (elementsOnly) return tags({10, 11});
    if (charts) return tags({6, 8, 9, 10, 11, 12, 13});
    return tags({8, 9, 10, 11, 13});
}

// Shows its own message and sets outOfMemory, which keeps closeGraphStream from showing another.
int16_t failOutOfMemory(GraphStream* s) {
    showMessage(ids::graph::outOfMemory, 1);
    s->outOfMemory = 1;
    return 0;
}

int16_t readWindowChunk(GraphStream* s) {
    Rect16 r{};
    if (!readBeRect(s->stream, &r)) return 0;
    s->windowRect = {r.x, r.y, r.w, r.h};
    return 1;
}

int16_t readCommentChunk(GraphStream* s) {
    int32_t n;
    // The length is checked before the array is sized by it, so a damaged length does not turn
    // into a huge allocation.
    if (!readInt32(s->stream, &n) || n < 0 || !holdsBytes(s, n)) return 0;
    if (!resizeArray(&s->document->comment, n)) {
        s->done = 1;
        return failOutOfMemory(s);
    }
    return n == 0 || readBytes(s->stream, s->document->comment.data, n);
}

// The page record of files without version: sizes in 600ths of an inch.
int16_t readPageChunk(GraphStream* s) {
    int32_t width, height;
    int16_t format, unit, ignored;
    double stepX, stepY;
    if (!readInt32(s->stream, &width) || !readInt32(s->stream, &height)) return 0;
    if (!readInt16(s->stream, &format) || !readInt16(s->stream, &unit) || !readInt16(s->stream, &ignored) ||
        !readDouble(s->stream, &stepX) || !readDouble(s->stream, &stepY))
        return 0;
    // Converts to 10000ths of an inch: 6600 (11 inches) becomes 110000. The product is formed in
    // 64 bits and tested by isPageSide before it is narrowed.
    const int64_t pageWidth = int64_t(uint32_t(width)) * 10000 / 600;
    const int64_t pageHeight = int64_t(uint32_t(height)) * 10000 / 600;
    if (!isPageSide(pageWidth) || !isPageSide(pageHeight)) return 0;
    GraphDocument* d = s->document;
    d->pageWidth = int32_t(pageWidth);
    d->pageHeight = int32_t(pageHeight);
    // 0 for a page wider than high, 1 otherwise, so a square page gets 1.
    d->orientation = d->pageWidth > d->pageHeight ? 0 : 1;
    // The page is centred on the origin: a width of 110000 puts its left edge at -55000.
    d->pageX = -d->pageWidth / 2;
    d->pageY = -d->pageHeight / 2;
    d->paperFormat = format;
    d->unit = unit;
    d->gridStepX = stepX;
    d->gridStepY = stepY;
    return 1;
}

// Chunk 6: a chart record. One that cannot be read is dropped (its user
// symbols with it) and reading goes on.
int16_t readChartChunk(GraphStream* s) {
    Chart* chart = newFileChart();
    Chart* kept = nullptr;
    if (chart) {
        setFileChartOwner(chart, s->document->viewWindow);
        const int read = readFileChart(chart, s->stream);
        // A damaged record does not stop the reading; the flag makes closeGraphStream report it at
        // the end, even if the rest succeeds.
        if (read < 0) s->chartDamaged = 1;
        if (read > 0) {
            const uint32_t key = uint32_t(getFileChartKey(chart));
            // The key is halved and negated: the third chart is written with key 6 and gets -3
            // here. The unsigned type makes the shift fill with zero.
            setFileChartKey(chart, -int32_t(key >> 1));
            if (!appendArrayItem(&s->document->charts, &chart)) {
                // The document did not take the chart, so it is still this function's to free.
                // After a successful append it stays in the document even if the next append
                // fails.
                freeFileChart(chart);
                return failOutOfMemory(s);
            }
            kept = chart;
        } else {
            freeFileChart(chart);
        }
    }
    // A chart that could not be read leaves a null entry, so that positions in s->charts keep
    // matching the owner indices of the symbols that follow.
    if (!appendArrayItem(&s->charts, &kept)) return failOutOfMemory(s);
    return 1;
}

// Chunk 12: a user symbol of a chart chunk before it. The owner index counts
// the chart chunks of this file; a symbol of a chart that could not be read
// is dropped.
int16_t readSymbolChunk(GraphStream* s) {
    UserSymbol* symbol = readUserSymbol(s);
    if (!symbol) return 0;
    // The symbol belongs to this function until addChartSymbol succeeds, so each earlier way out
    // frees it.
    if (symbol->owner < 0 || symbol->owner >= s->charts.count) {
        freeUserSymbol(symbol);
        return 0;
    }
    auto* chart = static_cast<Chart*>(getArrayPtr(&s->charts, symbol->owner));
    if (!chart) {
        freeUserSymbol(symbol);
        return 1;
    }
    if (!addChartSymbol(chart, symbol)) {
        freeUserSymbol(symbol);
        s->done = 1;
        return 0;
    }
    return 1;
}

// Kept as a pointer, not copied. While it is null, a chunk 5 makes the read fail.
const GraphImportOps* importOps = nullptr;

// Chunk 5: the GEM metafile of the oldest files, read by the graphics import.
int16_t readGemChunk(GraphStream* s) {
    if (!importOps || !importOps->importGemChunk) return 0;
    const bool elementsOnly = s->readerFlags & graphread::elementsOnly;
    const int16_t flags = int16_t((elementsOnly ? 1 : 0) | (s->quiet ? 4 : 0));
    const int16_t result = importOps->importGemChunk(s->document, s->document->frameWindow, s->stream, s->fileName,
                                                     int16_t(elementsOnly ? 6 : 2), flags);
    if (result >= 1) {
        s->document->untitledNumber = 0;
        return 1;
    }
    // After 0 and -2 closeGraphStream stays silent, whereas other negative results leave `done`
    // unset and end in the damaged-file message.
    if (result == 0 || result == -2) s->done = 1;
    if (result == -2) dropOrphanElements(s->document);
    return 0;
}

int16_t readColourModelChunk(GraphStream* s) {
    int16_t marker, model;
    if (!readInt16(s->stream, &marker) || !readInt16(s->stream, &model)) return 0;
    s->document->formatMarker = marker;
    s->document->colourModel = model;
    return 1;
}

int16_t readChunk(GraphStream* s, int16_t tag) {
    switch (tag) {
        case graphchunk::windowRect: return readWindowChunk(s);
        case graphchunk::comment: return readCommentChunk(s);
        case graphchunk::page: return readPageChunk(s);
        case graphchunk::chart: return readChartChunk(s);
        // Settings, view and fonts are slices of one table: entries 0 to 3, 3 to 6, and 7. Entry 3
        // belongs to both of the first two. writeDocumentChunks uses the same slices, so a change
        // to the table has to be made on both sides.
        case graphchunk::settings: return readSubRecords(s, kGraphSubRecords, 4);
        case graphchunk::view: return readSubRecords(s, kGraphSubRecords + 3, 4);
        case graphchunk::fonts: return readSubRecords(s, kGraphSubRecords + 7, 1);
        case graphchunk::elements: return readElementList(s);
        case graphchunk::userSymbol: return readSymbolChunk(s);
        case graphchunk::colourModel: return readColourModelChunk(s);
        case graphchunk::gem: return readGemChunk(s);
        default: return 0;
    }
}

// Moves and sizes the frame window to the rectangle read, inside the screen.
void placeFrameWindow(GraphStream* s) {
    QplWindow* frame = s->document->frameWindow;
    // The width is -1 from opening until a window chunk has been read.
    if (s->windowRect.w < 1 || !frame) return;
    Rect r = s->windowRect;
    int16_t screenWidth = 0, screenHeight = 0;
    if (frame->classParent) getWindowSize(frame->classParent, &screenWidth, &screenHeight);
    // The corner is moved first and the size is then cut to the room left: x 1800 and width 300 on
    // a screen 1920 wide give width 120. A screen size of 0 means unknown and sets no limit.
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    if (screenWidth > 0) r.w = std::min(r.w, screenWidth - r.x);
    if (screenHeight > 0) r.h = std::min(r.h, screenHeight - r.y);
    if (r.w >= 1 && r.h >= 1) setWindowRect(frame, &r);
}

// Seeks to the end and back, so the read position is unchanged on success; -1 when a step fails.
int32_t fileSizeOf(StreamFile* file) {
    const int32_t at = tellStream(file);
    if (at < 0 || !seekStream(file, 2, 0)) return -1;
    const int32_t size = tellStream(file);
    return seekStream(file, 0, at) ? size : -1;
}

// Moves to the next chunk. 1 with its tag; 0 at the clean end of the file;
// -1 for a chunk or header cut short (seeking past the end would hide it).
int16_t nextFileChunk(GraphStream* s, int32_t fileSize, int16_t* tag) {
    // Summed in 64 bits, because a damaged length could overflow 32.
    const int64_t end = int64_t(s->chunks.dataStart) + s->chunks.length;
    if (end == fileSize) return 0;
    // The next chunk needs 6 bytes for its header: with the chunk ending at 100, a file of 104
    // bytes is cut short.
    if (end > fileSize || end + 6 > fileSize) return -1;
    if (!nextChunk(&s->chunks, tag)) return -1;
    return int64_t(s->chunks.dataStart) + s->chunks.length <= fileSize ? 1 : -1;
}

// A versioned file ends with its element list (graph streams) or, from the
// current version on, with the colour model behind it (documents, which
// carry chunk 8): a file without them was cut at a chunk boundary.
int16_t isComplete(const GraphStream* s, uint32_t seen) {
    if (!(seen >> graphchunk::elements & 1)) return 0;
    if (s->version < graphversion::current) return 1;
    return !(seen >> graphchunk::settings & 1) || (seen >> graphchunk::colourModel & 1);
}

int16_t readChunks(GraphStream* s) {
    const int32_t fileSize = fileSizeOf(s->stream);
    if (fileSize < 0) return 0;
    const int32_t afterMagic = tellStream(s->stream);
    uint32_t accepted = tags({2, 3, 4, 5, 6, 7});
    int16_t tag = 0;
    int16_t found;
    // Passes over chunks until the first accepted one, whose tag decides whether the file has a
    // version.
    while ((found = nextFileChunk(s, fileSize, &tag)) == 1 && !accepts(accepted, tag)) {}
    // Not even one chunk with content: not a whole graph file.
    if (found <= 0) return 0;
    const bool versioned = tag == graphchunk::version;
    if (versioned) {
        int32_t version;
        if (!readInt32(s->stream, &version)) return 0;
        s->version = uint32_t(version);
        accepted = versionedTags(s->readerFlags);
    } else {
        s->version = 0;
        // Without a version, the chunk just found is content. Describing the bytes up to the end
        // of the magic as the current chunk makes nextFileChunk start again from the first one.
        s->chunks.dataStart = 0;
        s->chunks.length = afterMagic;
        accepted = (s->readerFlags & graphread::elementsOnly) ? tags({5}) : tags({2, 3, 4, 5, 6});
    }
    uint32_t seen = 0;
    for (;;) {
        found = nextFileChunk(s, fileSize, &tag);
        if (found < 0) return 0;
        if (found == 0) return versioned ? isComplete(s, seen) : 1;
        // Noted before the tag is tested for acceptance, because isComplete also asks about chunks
        // that this read skips.
        if (tag >= 0 && tag < 32) seen |= 1u << tag;
        if (!accepts(accepted, tag)) continue;
        if (!readChunk(s, tag)) return 0;
        // A reader that ran past its chunk took a damaged length for good.
        if (tellStream(s->stream) > s->chunks.dataStart + s->chunks.length) return 0;
    }
}

} // namespace

void startGraphProgress(GraphStream* s, int32_t count) {
    s->progressTotal = count;
    // Without a box, s->progress stays null and stepGraphProgress lets each step pass.
    if (s->quiet || s->clipboard || !s->document || count < kProgressElementCount) return;
    // Shown for every owner of the window: scripts and pipe sessions wait
    // for long files as the user does.
    char title[300];
    if (s->writing) {
        copyResString(ids::grapheditor::savingGraph, title, sizeof title);
    } else {
        char format[200];
        copyResString(ids::framework::readingFile, format, sizeof format);
        std::snprintf(title, sizeof title, format, s->fileName ? s->fileName : "");
    }
    s->progress = openProgressBox(s->document->frameWindow, title, 0);
}

int16_t stepGraphProgress(GraphStream* s, int32_t index) {
    // Indices with bit 32 set skip the update: 1 to 31 refresh the box, 32 to 63 do not, 64 to 95
    // do again.
    if (!s->progress || (index & 32) || s->progressTotal <= 0) return 1;
    // Element 70 of 200 shows 35 percent. The product is 64-bit, so a large index does not
    // overflow.
    if (updateProgressBox(s->progress, int16_t(int64_t(index) * 100 / s->progressTotal), "")) return 1;
    // Stopping here is not damage, so `done` is set and closeGraphStream shows no message for it.
    s->done = 1;
    return 0;
}

void setGraphImportOps(const GraphImportOps* ops) { importOps = ops; }

int16_t openGraphStream(GraphStream* s, GraphDocument* document, StreamFile* file, const char* fileName,
                        int16_t writing) {
    // The callers set readerFlags before opening, so the flags are carried across the clearing of
    // the record. Other fields set earlier are lost.
    const int16_t flags = s->readerFlags;
    *s = {};
    s->readerFlags = flags;
    s->quiet = (flags & graphread::quiet) ? 1 : 0;
    s->document = document;
    s->stream = file;
    s->fileName = fileName;
    s->writing = writing;
    s->version = writing ? graphversion::current : 0;
    s->windowRect = {0, 0, -1, -1};
    s->chunks = {file, nullptr, int16_t(writing ? 0 : 1), -1, 0};
    initArray(&s->fonts, sizeof(FontTableEntry));
    initArray(&s->charts, sizeof(Chart*));
    // Without a document the stream works on the clipboard's elements.
    s->elements = document ? document->elements : clipboardElements;
    // Called for reading as well, where a failure means the file is not a graph file. The arrays
    // are freed here and the wait pointer is not yet set, so a failed opening needs no
    // closeGraphStream.
    if (!writeChunkMagic(&s->chunks, kGraphFileMagic)) {
        showMessage(writing ? ids::graph::fileNotSaved : ids::grapheditor::notGraphFile, 1, fileName ? fileName : "");
        freeArray(&s->fonts);
        freeArray(&s->charts);
        return 0;
    }
    setPointer(pointershape::wait);
    return 1;
}

int closeGraphStream(GraphStream* s) {
    freeArray(&s->fonts);
    freeArray(&s->charts);
    if (s->progress) closeProgressBox(s->progress);
    s->progress = nullptr;
    setPointer(pointershape::arrow);
    // Reports a failure that nobody has reported yet, and damaged charts even when the read
    // succeeded. After an out-of-memory message nothing more is shown.
    if (!s->outOfMemory && (!s->done || s->chartDamaged))
        showMessage(s->writing ? ids::graph::fileNotSaved : ids::graph::fileDamaged, 1, s->fileName ? s->fileName : "");
    // This can be 1 after a failure that was already reported, so the callers return their own
    // `ok` instead.
    return s->done;
}

int16_t readGraphFile(GraphDocument* document, StreamFile* file, const char* fileName, int16_t flags) {
    GraphStream s{};
    s.readerFlags = flags;
    if (!document || !openGraphStream(&s, document, file, fileName, 0)) return 0;
    const int16_t ok = readChunks(&s);
    if (ok) {
        // Reading elements into an open document leaves its window where it is.
        if (!(flags & graphread::elementsOnly)) placeFrameWindow(&s);
        s.done = 1;
    } else {
        // Whatever failed, no element is left waiting for a group that
        // will never be linked.
        dropOrphanElements(document);
    }
    closeGraphStream(&s);
    return ok;
}

namespace {

int16_t writeVersionChunk(GraphStream* s) {
    return beginChunk(&s->chunks, graphchunk::version) && writeInt32(s->stream, int32_t(graphversion::current)) &&
           endChunk(&s->chunks);
}

int16_t writeSubRecordChunk(GraphStream* s, int16_t tag, int16_t first, int16_t count) {
    return beginChunk(&s->chunks, tag) && writeSubRecords(s, kGraphSubRecords + first, count) && endChunk(&s->chunks);
}

// Chunks 6 and 12 for every chart of the list; keys 2, 4, 6, ... by position.
int16_t writeCharts(GraphStream* s, const DynArray* charts) {
    for (int32_t i = 0; i < charts->count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(charts, i));
        // s->charts is filled in the order of writing, as it is when the file is read.
        if (!appendArrayItem(&s->charts, &chart)) return failOutOfMemory(s);
        if (!beginChunk(&s->chunks, graphchunk::chart) || !writeFileChart(s->stream, chart, 2 * (i + 1)) ||
            !endChunk(&s->chunks))
            return 0;
        const int16_t symbols = countChartSymbols(chart);
        for (int16_t k = 0; k < symbols; ++k) {
            UserSymbol* symbol = getChartSymbol(chart, k);
            if (!symbol) continue;
            // The owner is the chart's position in this file, so it is set anew for each write. It
            // has to count from 0 like the entries of s->charts on reading.
            symbol->owner = i;
            if (!writeUserSymbol(s, symbol)) return 0;
        }
    }
    return 1;
}

int16_t writeColourModelChunk(GraphStream* s) {
    return beginChunk(&s->chunks, graphchunk::colourModel) && writeInt16(s->stream, s->document->formatMarker) &&
           writeInt16(s->stream, s->document->colourModel) && endChunk(&s->chunks);
}

int16_t writeDocumentChunks(GraphStream* s) {
    GraphDocument* d = s->document;
    // Fonts are collected before the first chunk is written, so an element of an unusable type
    // fails the write early.
    if (!collectDocumentFonts(s)) return 0;
    if (countRecords(d->elements, 1) > 0 && !writeGraphPreview(s)) return 0;
    if (!writeVersionChunk(s) || !writeSubRecordChunk(s, graphchunk::settings, 0, 4) ||
        !writeSubRecordChunk(s, graphchunk::view, 3, 4))
        return 0;
    // Holds chart pointers only; freeing it leaves the charts alone.
    DynArray charts;
    initArray(&charts, sizeof(Chart*));
    int16_t ok = collectFileCharts(d, &charts) ? writeCharts(s, &charts) : failOutOfMemory(s);
    freeArray(&charts);
    // The fonts come before the elements, and the colour model comes last, where isComplete uses
    // it to tell a whole document from a cut one.
    return ok && writeSubRecordChunk(s, graphchunk::fonts, 7, 1) && writeElementList(s) && writeColourModelChunk(s);
}

} // namespace

int16_t writeGraphFile(GraphDocument* document, StreamFile* file, const char* fileName) {
    GraphStream s{};
    if (!document || !openGraphStream(&s, document, file, fileName, 1)) return 0;
    const int16_t ok = writeDocumentChunks(&s);
    if (ok) s.done = 1;
    closeGraphStream(&s);
    return ok;
}

int16_t writeGraphStream(StreamFile* file, const char* fileName) {
    GraphStream s{};
    // Set before opening, which keeps this field; `clipboard` would be cleared there and is set
    // afterwards.
    s.readerFlags = graphread::quiet;
    if (!clipboardElements || !openGraphStream(&s, nullptr, file, fileName, 1)) return 0;
    s.clipboard = 1;
    // A clipboard stream has no settings chunk, so isComplete asks for nothing beyond its element
    // list.
    const int16_t ok = collectDocumentFonts(&s) && writeVersionChunk(&s) && writeCharts(&s, &clipboardCharts) &&
                       writeSubRecordChunk(&s, graphchunk::fonts, 7, 1) && writeElementList(&s);
    if (ok) s.done = 1;
    closeGraphStream(&s);
    return ok;
}
