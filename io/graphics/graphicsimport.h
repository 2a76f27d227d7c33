// The graphics import: foreign pictures, drawings and texts, and other graph
// documents, read into a graph document's current element list by the
// reader of their file type, with at most one message per import. The
// callers (the Import command, dropped and opened files, the chart and pipe
// commands) read into a scratch list and then place what was read.
#pragma once
#include <cstdint>

#include "framework/files/filetype.h"

struct GraphDocument;
struct QplWindow;
struct StreamFile;

// The common signature of the readers: the document whose current element
// list receives the elements, the file open for reading at its start, its
// path (may be empty) and the import flags. 1 read; 0 failed, reported by
// the reader; -1 a format error (for the dispatcher to report); -2
// cancelled, or reported by the reader.
using GraphImportFilter = int16_t (*)(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
// The import of a rich text held in memory: 1 read, else not read.
using RichTextImportFilter = int16_t (*)(GraphDocument* document, const char* text, int32_t length);

// Import flags: a file opened as a new graph document, a file imported into
// an open graph window, a dropped file. Bit 2 (value 4): no progress box.
namespace importflag {
constexpr int16_t newDocument = 1;
constexpr int16_t intoWindow = 3;
constexpr int16_t dropped = 7;
constexpr int16_t noProgress = 4;
} // namespace importflag

// The reader of each file type. An empty slot is a type without a reader:
// its files are opened, nothing is read and the import succeeds with no
// element.
struct GraphImportRoutes {
    GraphImportFilter gemMetafile;     // GEM (3)
    GraphImportFilter windowsMetafile; // WMF (4)
    GraphImportFilter plainText;       // TXT, ASC, DAT, PRN, DOC (14, 34, 35)
    GraphImportFilter os2Metafile;     // MET (22)
    GraphImportFilter bitmap;          // BMP (27)
    GraphImportFilter tiff;            // TIF (28)
    RichTextImportFilter richText;     // RTF (37), given the whole file
    GraphImportFilter dxf;             // DXF (44)
    GraphImportFilter shapes;          // SHP (45): 0 failed, anything else read
};
// The readers of this program.
extern const GraphImportRoutes kGraphImportRoutes;

// What became of a file given to the graphics import.
namespace importanswer {
constexpr int16_t imported = 1;  // read (perhaps holding no element)
constexpr int16_t refused = 0;   // its reader (or the opening) failed on it, reported
constexpr int16_t notTaken = -1; // no graphics reader takes it: a reader of another kind may
} // namespace importanswer

// Reads the file at `path` (of file type `type`) into the document's
// current element list: graph documents and templates through the graph
// file reader, other types by `routes`. A file that cannot be opened gives
// the "cannot be opened" message naming it, a format error the "damaged"
// message naming it; a reader that reported its own failure or was
// cancelled gives none. The answer (importanswer): read; refused when the
// file could not be opened or its reader failed on it in any way; not taken
// for a type without reader, and for a file the BMP reader finds no bitmap
// file at all.
int16_t answerImportWithRoutes(const GraphImportRoutes& routes, GraphDocument* document, const char* path,
                               FileType type, int16_t flags);
// The same as 1 read (also: a type without reader) or 0 failed.
int16_t importFileWithRoutes(const GraphImportRoutes& routes, GraphDocument* document, const char* path, FileType type,
                             int16_t flags);
// The same two with the program's readers.
int16_t answerGraphicsImport(GraphDocument* document, const char* path, FileType type, int16_t flags);
int16_t importGraphicsIntoDocument(GraphDocument* document, const char* path, FileType type, int16_t flags);
