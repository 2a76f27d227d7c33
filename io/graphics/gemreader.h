// GEM metafiles made into graph elements: the standard drawing and attribute
// records, and the program's own escape records (RGB colours, font names,
// group and chart-part tags, object brackets joining a filled shape and its
// outline, gradient blocks). Older graph documents were stored this way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/model/element.h"
#include "graphics/point.h"

struct GraphDocument;
struct ProgressBox;
struct QplWindow;
struct StreamFile;

namespace gemerror {
constexpr int16_t none = 0;
constexpr int16_t memory = 1;    // lack of memory, or an element that could not be made
constexpr int16_t read = 2;      // a read or format error
constexpr int16_t notGem = 3;    // the first word is not 0xFFFF
constexpr int16_t cancelled = 4; // the user cancelled (progress box or the long-record question)
} // namespace gemerror

// Options of importGemMetafile.
namespace gemoption {
constexpr int16_t legacyChars = 1; // texts hold the old sub/superscript and symbol codes
constexpr int16_t plainGroups = 4; // group tags make plain groups, never chart parts
} // namespace gemoption

// The group that gathers every element of an import with the wrap flag.
inline constexpr int16_t kGemWrapGroup = static_cast<int16_t>(0x82FF);
// Points and integers a record keeps; what lies beyond is read and dropped.
inline constexpr int32_t kGemMaxPoints = 2048;
inline constexpr int32_t kGemMaxIntegers = 2048;
// Characters of a text and of a font name.
inline constexpr int32_t kGemMaxText = 2047;
inline constexpr int32_t kGemMaxFontName = 31;

// The shapes an open object bracket holds until its end record.
struct GemPending {
    bool marker = false, polygon = false, ellipse = false, rectangle = false, roundRect = false;
    Point markerAt{};
    std::vector<int32_t> polygonCoords; // x, y pairs
    std::vector<uint8_t> polygonTypes;  // one per point, or empty
    Point centre{}, radii{};
    int16_t start = 0, end = 3600;
    Point rectA{}, rectB{};
    Point roundA{}, roundB{};
};

// A font-name record looked up once in an import.
struct GemFontLookup {
    std::string name;
    int16_t fontId;
};

// The state of one import. Owned by the caller; the reader's buffers are its
// vectors, freed with it.
struct GemReader {
    StreamFile* stream = nullptr;
    ProgressBox* progress = nullptr; // may be null
    const char* path = nullptr;      // may be null
    int16_t options = 0;             // gemoption bits
    int16_t error = gemerror::none;
    int32_t words = 0;   // header length plus every word read after it
    int32_t records = 0; // read so far
    // The record being acted on.
    uint16_t opcode = 0;
    int32_t vertexCount = 0, integerCount = 0; // as kept (at most the limits)
    uint16_t subOpcode = 0;
    std::vector<int32_t> vertices; // x, y of the kept points (transformed)
    std::vector<int16_t> integers;
    // Scale.
    int16_t header[15] = {};
    int32_t pageW = 277000, pageH = 190000; // W and H, micrometres
    int32_t windowW = 32768, windowH = 32768;
    int32_t originX = 0, originY = 0;
    bool flip = true;
    int32_t offsetX = 0, offsetY = 0;
    double lineWidthFactor = 1.0, markerHeightFactor = 1.0;
    // Attributes.
    ColourRecord palette[256] = {};
    ElementLineAttr line{};
    ElementFillAttr fill{};
    int16_t fillStyle = 0, fillColourIndex = 1, tint = 0;
    int16_t markerType = 1;
    int32_t markerHeight = 2000;
    ColourRecord textColour{0, 0, 0, 255};
    int32_t textSize = 12000;
    int16_t fontId = 0, defaultFontId = 0;
    int16_t effects = 0, baselineAngle = 0;
    bool bracketOpen = false, directFill = false, trueColour = false, greyLevel = false;
    // The outline flag of the line attributes saved by the first shape of a
    // bracket; restored at its end.
    bool outlineSaved = false;
    uint16_t savedOutline = 0;
    GemPending pending;
    int16_t defaultGroup = 0, nextGroup = 0;
    std::vector<int16_t> fontTable; // font ids of the font-name records
    bool fontTableInUse = false;
    std::vector<GemFontLookup> fontNames; // lookups of this import, the last few
};

// Reads the metafile at the stream's position into the document's current
// element list with `reader` (fresh, its stream, path, options and progress
// box set), which holds the final state afterwards. `wrap` gathers every
// element in group kGemWrapGroup, made last. 1 read, else 0 with the
// reader's error state. Elements made before an error stay.
int16_t readGemMetafile(GraphDocument* document, GemReader* reader, int16_t wrap);

// The reader with its messages: the number of words read on success; 0
// after a reported error (lack of memory, not a GEM metafile); -1 a read or
// format error, for the caller to report; -2 cancelled. No progress box when
// `path` is null or bit 2 of `flags` is set.
int32_t importGemMetafile(GraphDocument* document, StreamFile* stream, const char* path, int16_t options, int16_t wrap,
                          int16_t flags);

// The dispatcher's reader (GraphImportFilter): options 5, wrapped in one
// group; 1 read, else the result above.
int16_t importGemDrawing(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
// The loader of GEM graph files: the whole file as the document's elements,
// groups and chart parts as stored; the result above, without progress box.
int32_t readGemGraphData(GraphDocument* document, StreamFile* stream);
// The GEM metafile chunk of the oldest graph files: `mode` is the options,
// flags bit 0 the wrap flag, bit 2 quiet. 1 read, else the result above.
int16_t readGemGraphChunk(GraphDocument* document, QplWindow* frame, StreamFile* stream, const char* fileName,
                          int16_t mode, int16_t flags);
