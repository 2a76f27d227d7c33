// Graph files (QGF documents, MTL templates) and graph streams (the private
// clipboard format): the reader, the two writers and their steps.
#pragma once
#include <cstdint>

#include "graph/model/file/usersymbol.h"
#include "graph/model/graphstream.h"

struct GraphDocument;
struct StreamFile;
struct QplWindow;

// Reads the file on the open stream into the document; flags graphread::
// (elements only, with charts, quiet): 2 loads a document, 3 pastes a graph
// stream. Failures are reported once (file name in the box). After a read
// the caller relinks groups (fixGroupsAfterLoad) and charts. 1/0.
int16_t readGraphFile(GraphDocument* document, StreamFile* stream, const char* fileName, int16_t flags);
// Writes the document with preview, settings, charts, fonts and elements.
// A failure is reported once with the file name. 1/0.
int16_t writeGraphFile(GraphDocument* document, StreamFile* stream, const char* fileName);
// Writes the internal clipboard (clipboardCharts, clipboardElements) as a
// graph stream: version, charts, fonts, elements. 1/0.
int16_t writeGraphStream(StreamFile* stream, const char* fileName);

// The common opening of a read or write: magic, empty font table, element
// list, wait pointer. A wrong magic or failed write is reported. 1/0.
int16_t openGraphStream(GraphStream* stream, GraphDocument* document, StreamFile* file, const char* fileName,
                        int16_t writing);
// Frees the stream state's tables and progress box, restores the pointer
// and, unless `done` is set, reports the failure. Answers `done`.
int closeGraphStream(GraphStream* stream);

// The element list of chunk 11 (and of user symbols: `count` elements
// without the int32 count in front when `counted` is 0).
int16_t readElementList(GraphStream* stream);
int16_t writeElementList(GraphStream* stream);
// Reads or writes `count` element records of the list; the steps shared by
// the element list and user symbols. 1/0.
int16_t readElementRecords(GraphStream* stream, int32_t count);
int16_t writeElementRecords(GraphStream* stream, RecordList* elements, int32_t count);
// After a failed element list: removes every element waiting for its group
// (negative group number) and every group kind without a link above 0.
void dropOrphanElements(GraphDocument* document);

// The named sub-records of chunks 8, 9 and 10.
struct SubRecordHeader {
    char tag[4];
    int32_t length;
};
struct SubRecordEntry {
    char tag[4];
    int16_t (*read)(GraphStream* stream, const SubRecordHeader* header);
    int16_t (*write)(GraphStream* stream);
};
// The eight rows: Wind, Info, Unit, Frmt, Flgs, Grid, View, Font.
extern const SubRecordEntry kGraphSubRecords[8];
int16_t readSubRecords(GraphStream* stream, const SubRecordEntry* table, int16_t tableSize);
int16_t writeSubRecords(GraphStream* stream, const SubRecordEntry* table, int16_t tableSize);

// The font table: collected from the elements before writing, read with
// replacement of fonts that are not installed.
int16_t collectDocumentFonts(GraphStream* stream);
int16_t readFontTable(GraphStream* stream, const SubRecordHeader* header);
int16_t writeFontTable(GraphStream* stream);
// The log of replaced fonts beside the graph file (FontMapEntry pairs, those
// with `tag` set were replaced). 1, also when nothing was written.
int16_t writeFontReplacementLog(const char* graphPath, const DynArray* replacements);
// The log's path: the graph file's with its last three characters replaced
// by "LOG", or ".LOG" appended when that would name the graph file itself.
void makeFontLogPath(const char* graphPath, char* logPath, int32_t size);

// Chunk 1: the picture of the graphics export when it installed one (see
// GraphPreviewOps), else a picture of the page through the memory-bitmap
// driver, at most 148 x 136 pixels, stored as an image record (writeImage).
// 1/0.
int16_t writeGraphPreview(GraphStream* stream);

// What the graph file writer asks of the graphics export above it.
struct GraphPreviewOps {
    // Writes chunk 1 with the preview of the stream's document, or no chunk
    // when the drawing has no area; 1, or 0 when writing failed. Empty slot
    // or no table: the writer's own picture of the page.
    int16_t (*writePreview)(GraphStream* stream);
};
// Installs the table (kept, not copied); null removes it.
void setGraphPreviewOps(const GraphPreviewOps* ops);
// Largest preview size.
constexpr int32_t kPreviewMaxWidth = 148;
constexpr int32_t kPreviewMaxHeight = 136;

// Opens the progress box for `count` elements unless quiet, writing for the
// clipboard or below kProgressElementCount; steps it for the 1-based
// element `index` (0 after a cancel, with `done` set).
void startGraphProgress(GraphStream* stream, int32_t count);
int16_t stepGraphProgress(GraphStream* stream, int32_t index);
// Element lists of this many elements or more show a progress box.
constexpr int32_t kProgressElementCount = 320;

// What graph files ask of the graphics import above them: the GEM metafile
// that the oldest graph files carry as chunk 5.
struct GraphImportOps {
    // Reads the metafile at the stream's position into the document; mode 6
    // (elements only) or 2; flags: 1 elements only, 4 quiet. Answers 1 or
    // more when read, 0 when it failed and said so, -2 when the user
    // cancelled, other negative values for a failure still to report.
    // Empty slot or no table: the chunk fails the read.
    int16_t (*importGemChunk)(GraphDocument* document, QplWindow* frame, StreamFile* stream, const char* fileName,
                              int16_t mode, int16_t flags);
};
// Installs the table (kept, not copied); null removes it.
void setGraphImportOps(const GraphImportOps* ops);

// Chunk tags of graph files.
namespace graphchunk {
constexpr int16_t preview = 1, windowRect = 2, comment = 3, page = 4, gem = 5, chart = 6, version = 7, settings = 8,
                  view = 9, fonts = 10, elements = 11, userSymbol = 12, colourModel = 13;
} // namespace graphchunk
