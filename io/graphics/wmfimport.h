// Windows metafiles (with or without the placeable header) made into graph
// elements: lines, polylines and polygons, polygons of several contours,
// rectangles, ellipses, arcs and pies, texts and bitmaps, all members of one
// group named after the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/model/element.h"

struct GraphDocument;
struct ProgressBox;
struct StreamFile;

namespace wmferror {
constexpr int16_t none = 0;
constexpr int16_t memory = 1;    // lack of memory, or an element that could not be made
constexpr int16_t format = 2;    // a read or format error
constexpr int16_t cancelled = 4; // the user cancelled in the progress box
constexpr int16_t reported = 8;  // a picture refused with its own message
} // namespace wmferror

// Words of one object table entry: the function number of the record that
// made the object (0: a free slot), then at most 29 of its parameter words.
inline constexpr int32_t kWmfObjectWords = 30;

// A font looked up once in an import: its face, style, kind and character
// set, and the font id found.
struct WmfFontLookup {
    std::string face;
    int16_t style, genericKind, charset, fontId;
};

// The graphics state of one import. Logical coordinates are 16-bit; the
// factors are micrometres per logical unit.
struct WmfReader {
    StreamFile* stream = nullptr;
    ProgressBox* progress = nullptr; // may be null
    int16_t error = wmferror::none;
    bool placeable = false;
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0; // of the placeable header
    int32_t objectCount = 0;                                      // of the metafile header
    double baseFactor = 17.0, xFactor = 17.0, yFactor = 17.0;
    int16_t originX = 0, originY = 0, extentX = 0, extentY = 0;
    int16_t currentX = 0, currentY = 0;
    uint16_t* objects = nullptr;      // objectCount entries of kWmfObjectWords words
    std::vector<int32_t> freeSlots;   // the free slots of the table, a heap of the lowest first
    std::vector<WmfFontLookup> fonts; // the fonts looked up so far, the last few
    ElementLineAttr line{};
    ElementFillAttr fill{};
    ElementTextAttr text{};                   // colour, size, font and style (bit 0 bold, bit 1 italic)
    int16_t genericKind = 4;                  // of the selected font: 2 monospaced, 3 serif, 4 sans-serif, 5 symbol
    int16_t effects = 0;                      // 8: underlined
    int16_t escapement = 0;                   // tenths of a degree
    uint16_t textAlign = 0;                   // the flags of SetTextAlign
    int16_t group = -1;                       // of every element made
    int32_t records = 0;                      // read so far
    int64_t recordEnd = 0;                    // stream position after the record being read
    int64_t maxPixelBytes = int64_t{1} << 30; // of one bitmap; a test or fuzz target may lower it
};

// Reads the metafile at the stream's position into the document's current
// element list with `reader` (fresh, its stream and progress box set), which
// holds the final graphics state afterwards: 1 read (the group made last),
// or 0 with the reader's error state. Elements made before an error stay.
int16_t readWindowsMetafile(GraphDocument* document, WmfReader* reader, const char* path);

// The dispatcher's reader (GraphImportFilter): 1 read; 0 after the lack of
// memory message; -1 a read or format error (for the caller to report); -2
// cancelled, or a bitmap refused with its message. Flags bit 2 (value 4), or
// no path, shows no progress box.
int16_t importWindowsMetafile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
