// OS/2 metafiles (MO:DCA documents of GOCA graphics segments and IOCA image
// objects) read into a graph document's current element list: the
// structured fields, the picture scale, colour and font tables, image
// objects, the graphics segments and their attribute orders.
#pragma once
#include <cstdint>

struct GraphDocument;
struct MetImportState;
struct StreamFile;

// The dispatcher's reader (GraphImportFilter): 1 read (its elements and
// their closing group made); 0 after the lack of memory message; -1 a read or
// format error (for the caller to report); -2 cancelled. Flags bit 2 (value
// 4), or no path, shows no progress box.
int16_t importOs2Metafile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);

// Reads the file at the state's stream into the state's document (the state
// fresh, its stream, document and perhaps progress box and trace set; the
// starting attributes are set here) and makes the closing group when the
// reading ended well. Returns the final status (metstatus); the state keeps
// what was read, the image directory among it.
int16_t readOs2Metafile(MetImportState* s);

// The name of a structured field type ("Begin Document"), "" for a type the
// reader skips.
const char* metFieldName(uint16_t type);
