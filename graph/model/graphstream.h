// GraphStream: the state of one read or write of a graph file or graph
// stream, the element file header, and the value encodings that element
// classes use for their data (coordinates, colours, line and fill records,
// markers) with the conversions of older file versions.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/files/chunkfile.h"
#include "graph/model/element.h"

struct GraphDocument;
struct RecordList;
struct ProgressBox;

// Format versions of graph files (the int32 of chunk 7).
namespace graphversion {
constexpr uint32_t showBitmapsBit = 0x40401; // "Info" carries the show-bitmaps bit
constexpr uint32_t longHeaders = 0x41001;    // element headers with flags and name length
constexpr uint32_t currentFill = 0x50000;    // fill records in the current layout
constexpr uint32_t hatchD = 0x50001;         // fill records carry hatchD
constexpr uint32_t wideColours = 0x60000;    // colours of four int16
constexpr uint32_t codePages = 0x60002;      // font table with code pages
constexpr uint32_t current = 0x60002;        // written by this program
} // namespace graphversion

// One entry of a stream's font table.
struct FontTableEntry {
    char name[128]; // zero-terminated
    int16_t fontId;
};

// The state of one call of the reader or a writer, on the caller's stack.
// Owns its font table and progress box until closeGraphStream; the
// document, element list and StreamFile belong to the caller.
struct GraphStream {
    GraphDocument* document; // null for the clipboard writer
    RecordList* elements;    // the list written from (writers)
    ProgressBox* progress;
    int32_t progressTotal;
    StreamFile* stream;
    ChunkFile chunks;
    DynArray fonts; // FontTableEntry
    Rect windowRect;
    int32_t attributeBytes; // attribute bytes read since the element header
    int16_t writing;
    int16_t readerFlags;
    int16_t clipboard;
    int16_t quiet;
    int16_t done;       // success, or a failure already reported
    int32_t readStatus; // -2 after a short read in a value decoder
    uint32_t version;
    const char* fileName;
    // The charts of this file in chunk order (Chart*): while writing, the
    // charts written, whose keys are 2, 4, 6, ... by position; while reading,
    // one entry per chart chunk, null for a chart that could not be read.
    DynArray charts;
    int16_t outOfMemory; // set with `done` when an allocation failed
    // A damaged chart record was left out: reported with the file's name
    // when the stream closes, once, whether the rest reads or not.
    int16_t chartDamaged;
};

// Reader flags of readGraphFile.
namespace graphread {
constexpr int16_t elementsOnly = 0x1;
constexpr int16_t withCharts = 0x2;
constexpr int16_t quiet = 0x4;
} // namespace graphread

// The element header in front of every element's data. groupNumber holds
// the element's own group number when writing (the file gets it negated)
// and the number from the file (negative for members) when reading.
struct ElementFileHeader {
    uint8_t type;
    uint8_t flags;
    int16_t nameLength;
    int16_t groupNumber;
    int32_t dataLength;
};

// The group number that top-level elements of a pasted stream get, and the
// link of the group that gathers them.
constexpr int16_t kPastedGroupLink = -32001;

// Writes the header: type, flags & 0x58, name length, the negated group
// number and the data length; resets attributeBytes. 1/0.
int16_t writeElementHeader(GraphStream* stream, const ElementFileHeader* header);
// Reads a header in the form of the stream's version; the short form of files
// before 0x41001 gives flags and name length 0. With the elements-only reader
// flag, group number 0 becomes kPastedGroupLink. A negative data length or
// a positive group number fails. Resets attributeBytes. 1/0.
int16_t readElementHeader(GraphStream* stream, ElementFileHeader* header);
// The bytes the stream holds behind its position: what a count read from
// the file may claim at most, checked before anything is allocated for it;
// -1 when the stream cannot tell.
int64_t getBytesLeft(GraphStream* stream);
// Whether `bytes` more can follow in the stream (true when it cannot tell).
bool holdsBytes(GraphStream* stream, int64_t bytes);
// Skips the header's data bytes. 1/0.
int16_t skipElementData(GraphStream* stream, const ElementFileHeader* header);

// The header of an element about to be written: type, stored flags, name
// length and group number; the data length is the class's to set.
ElementFileHeader makeElementFileHeader(const GraphElement* element);

// Whether a page side read from a file is one the program can hold: more
// than 0 and within the 24 bits of a coordinate. A file with another is
// damaged.
bool isPageSide(int64_t side);

// Coordinates: three bytes, the low 24 bits little-endian, read back
// sign-extended; files before 0x41001 hold an older unit and are converted.
// Writing a value outside -8388608..8388607 fails instead of wrapping.
int16_t readCoordinate(GraphStream* stream, int32_t* value);
int16_t writeCoordinate(GraphStream* stream, int32_t value);
// Converts a value of the older unit of files before 0x41001 (rounded half
// away from zero); other versions keep it.
int32_t convertOldUnits(const GraphStream* stream, int32_t value);

int16_t readColour(GraphStream* stream, ColourRecord* colour);
int16_t writeColour(GraphStream* stream, const ColourRecord* colour);
int16_t readLineAttributes(GraphStream* stream, ElementLineAttr* line);
int16_t writeLineAttributes(GraphStream* stream, const ElementLineAttr* line);
int16_t readFillAttributes(GraphStream* stream, ElementFillAttr* fill);
int16_t writeFillAttributes(GraphStream* stream, const ElementFillAttr* fill);

// The marker record of marker elements.
struct MarkerRecord {
    int32_t size;
    int32_t symbol;
};
int16_t readMarker(GraphStream* stream, MarkerRecord* marker);
int16_t writeMarker(GraphStream* stream, const MarkerRecord* marker);

// The length rule of element readers: the data length must be `fixedBytes`
// + the attribute bytes read + the header's name length, or the same without
// the name length (the name length then becomes 0). 1 when one of them holds.
int16_t matchDataLength(const GraphStream* stream, ElementFileHeader* header, int32_t fixedBytes);
// Reads the element's name of `length` bytes into `name` (length + 1 bytes)
// and terminates it; a short read sets readStatus -2. 1/0.
int16_t readElementName(GraphStream* stream, char* name, int16_t length);
// The last step of an element reader: the element just created takes the
// header's flags and group number (1); a null element, whose creation ran
// out of memory, ends the stream with outOfMemory set (0).
int16_t adoptReadElement(GraphStream* stream, const ElementFileHeader* header, GraphElement* element);

// The collector that a class's collectFonts calls for every font an element
// uses; code 1 adds the font to the stream's table, other codes are ignored.
struct FontTable {
    GraphStream* stream;
    int16_t (*collect)(FontTable* table, int16_t code, int16_t fontId);
};

// Appends {name, font id} unless an entry with that name and id exists;
// lack of memory shows 0x15370001, sets `done` and fails. 1/0.
int16_t addFontToTable(GraphStream* stream, int16_t fontId);
// The index of the first entry of this font id, or -1: element writers store
// it instead of the font id.
int16_t fontIndexOf(const GraphStream* stream, int16_t fontId);
// The font id of the entry at `index`; 1 for an index outside the table.
int16_t fontIdAt(const GraphStream* stream, int16_t index);

// The key that chart-part elements write for `chart`: 2 (position + 1) of
// the chart among the charts written to this stream; 0 when the chart was not
// written.
int32_t chartKeyOf(const GraphStream* stream, const void* chart);
