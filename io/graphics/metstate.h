// The state of one OS/2 metafile import: the value formats and the picture
// transform, the colour, font and image tables, the attribute state the
// orders set, and the services the readers of structured fields, segments
// and drawing orders share.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/point.h"
#include "graph/model/element.h"

struct GraphDocument;
struct MetCursor;
struct PixelImage;
struct ProgressBox;
struct StreamFile;

// MetImportState::status. The first status other than running ends the
// reading.
namespace metstatus {
constexpr int16_t running = 0;
constexpr int16_t memory = 1;    // lack of memory
constexpr int16_t format = 2;    // a short read or a format error
constexpr int16_t cancelled = 4; // the user cancelled in the progress box
constexpr int16_t stop = 5;      // stop reading and keep what was read
} // namespace metstatus

// Order encodings.
namespace metorder {
constexpr uint8_t single = 0;   // X'00', X'FF': nothing follows
constexpr uint8_t fixed = 1;    // one parameter byte
constexpr uint8_t longer = 2;   // length byte n, n bytes
constexpr uint8_t extended = 3; // X'FE', qualifier, big-endian length n, n bytes
} // namespace metorder

// One picture of the image directory. The directory owns the image, its
// colour table and its pixel data.
struct ImageDirectoryEntry {
    int32_t handle = 0; // set by Map Data Resource
    char name[9] = {};  // the image object's name, terminated
    PixelImage* image = nullptr;
};

// The 2-D transform from picture units before the page factors: the matrix,
// its determinant and, while the determinant is not 0, its inverse.
struct MetTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, m31 = 0, m32 = 0;
    double determinant = 1;
    double i11 = 1, i12 = 0, i21 = 0, i22 = 1;
};

// The path of the last End Path: its points and point types (allocMem
// blocks), and whether Modify Path asked for it to be stroked.
struct MetSavedPath {
    Point* points = nullptr;
    uint8_t* types = nullptr;
    int32_t count = 0;
    int16_t modified = 0;
};

struct MetImportState;

// What one order was, for a trace: its code, its qualifier (extended
// orders), the encoding and the bytes it used after its code; `skipped` when
// no reader acted on it.
struct MetOrderInfo {
    uint8_t code;
    uint8_t qualifier;
    uint8_t encoding;
    uint8_t parameter; // of a fixed two-byte order
    int32_t length;
    bool skipped;
};

// Watches an import (the metafile dump). Set per import; every slot may be
// empty, and an empty slot (or no table) watches nothing.
struct MetTraceOps {
    // A structured field about to be read: its type and data length.
    void (*field)(void* context, const MetImportState* state, uint16_t type, int32_t length);
    // A field that a reader took, read (the status perhaps set by it).
    void (*fieldRead)(void* context, const MetImportState* state, uint16_t type);
    // A segment header: the segment name and the segment data length.
    void (*segment)(void* context, const MetImportState* state, uint32_t name, int32_t length);
    // After each order, with the state it left.
    void (*order)(void* context, const MetImportState* state, const MetOrderInfo& order);
};

// One import's state. Created by importOs2Metafile (or a test or the dump)
// and released with it; it owns the image directory and the image being
// built, and nothing else that it points at.
struct MetImportState {
    StreamFile* stream = nullptr;
    GraphDocument* document = nullptr;
    ProgressBox* progress = nullptr; // may be null: never a cancel
    int16_t status = metstatus::running;

    int16_t areaOpen = 0, pathOpen = 0, transformActive = 0;
    // 4: 16-bit values, anything else 32-bit.
    uint8_t coordinateFormat = 0, transformFormat = 0, geometricsFormat = 0;
    uint8_t areaFlags = 0;
    int32_t pathId = 0;

    std::array<std::array<char, 33>, 256> fontNames{}; // by local character-set identifier
    // The font id of each name once looked up (-1 before), so that a face no
    // font has sends no order to the font map again.
    std::array<int16_t, 256> fontIds = filledFontIds();
    // Entries in bitmap palette order: blue, green, red, 0.
    std::array<std::array<uint8_t, 4>, 256> colourTable{};
    std::array<std::array<uint8_t, 4>, 256> imageColourTable{};

    // The point buffer of the figures being gathered (allocMem blocks of
    // pointCapacity entries, page micrometres and one kPoint... type a point)
    // and the first point of the current figure.
    Point* points = nullptr;
    uint8_t* pointTypes = nullptr;
    int32_t pointCount = 0, pointCapacity = 0;
    int32_t figureStart = 0;
    int16_t pointsLost = 0; // the buffer could not grow (shown once)
    MetSavedPath savedPath;

    int32_t pictureWidth = 0, pictureHeight = 0; // picture units
    double micronsPerCentimetre = 10000.0;
    double unitsPerCentimetre = 0;       // picture units, in x
    double xFactor = 1.0, yFactor = 1.0; // page micrometres per picture unit
    MetTransform transform;

    Point current{}, previous{};
    int16_t group = -1;

    int16_t strokeWidth = 0; // page units
    ElementLineAttr line{};
    ElementFillAttr fill{};
    uint8_t savedFill[4] = {}; // packed, for the pattern orders
    ColourRecord textColour{};
    int32_t fontSize = 0; // 1/1000 pt
    int16_t fontId = 0;
    int16_t characterAngle = 0; // tenths of a degree
    int32_t markerSize = 0;
    int16_t markerSymbol = 0;
    uint8_t background[4] = {}; // packed
    int32_t arcP = 0, arcQ = 0, arcR = 0, arcS = 0;

    int16_t inImageObject = 0;
    int32_t imageOffset = 0;
    std::vector<ImageDirectoryEntry> images;
    ImageDirectoryEntry building;       // the image object open: its name (its image is currentImage)
    PixelImage* currentImage = nullptr; // being filled, owned here until its last data; null before a header
    int32_t imageWidth = 0, imageHeight = 0;
    int16_t bitsPerElement = 0;
    int32_t xPixelsPerMetre = 0;

    std::vector<uint8_t> fieldBytes; // the data of the structured field being read
    int32_t orders = 0;              // of the current Graphics Data field, for the progress box
    int32_t skippedOrders = 0;       // drawing orders no reader took
    int32_t fields = 0;

    const MetTraceOps* trace = nullptr;
    void* traceContext = nullptr;

    static constexpr std::array<int16_t, 256> filledFontIds() {
        std::array<int16_t, 256> ids{};
        for (int16_t& id : ids) id = -1;
        return ids;
    }

    MetImportState() = default;
    MetImportState(const MetImportState&) = delete;
    MetImportState& operator=(const MetImportState&) = delete;
    ~MetImportState();
};

// Sets the starting attributes: lines, fills and texts as the import begins,
// the text font and size of the document's default text (12 pt when it has
// none), the identity transform.
void setMetStartingAttributes(MetImportState* s);
// Releases an image with its colour table and pixel data.
void freeMetImage(PixelImage* image);
// Releases the saved path's points and leaves it empty.
void releaseMetSavedPath(MetSavedPath* path);

// Values of the stream of one field or parameter, in their format (4: 16-bit
// little-endian sign-extended, else 32-bit little-endian). Reads past the
// cursor's bytes throw os::ByteRangeError.
int32_t readMetValue(MetCursor& in, uint8_t format);
int32_t readCoordinate(const MetImportState* s, MetCursor& in);
int32_t readTransformValue(const MetImportState* s, MetCursor& in);
int32_t readGeometricsValue(const MetImportState* s, MetCursor& in);
// A length in the geometrics format times M11, truncated.
int32_t readScaledLength(const MetImportState* s, MetCursor& in);

// Page coordinates, and picture coordinates that figures compute with, are
// kept within 2^29 (page micrometres: about 500 m), so that no sum or
// difference of two leaves 32 bits.
inline constexpr int32_t kMetMaxCoordinate = 1 << 29;

// Picture units to page micrometres (within kMetMaxCoordinate) and back.
Point gpsToPage(const MetImportState* s, int32_t x, int32_t y);
Point pageToGps(const MetImportState* s, int32_t x, int32_t y);
// Stores the matrix part and offsets of `t`, then its determinant and (when
// that is not 0) its inverse; the inverse of a singular matrix stays.
void setMetTransform(MetImportState* s, double m11, double m12, double m21, double m22, double m31, double m32);

// The colour of a colour index (black share 0): 7 and -2 white, 8 and -1
// black, an index with a high byte the default colour of its low byte (black
// past entry 9), 0 to 255 the colour table's entry.
ColourRecord metColourByIndex(const MetImportState* s, int16_t index);
// The set colour rule: the line colour always; outside an area also the
// fill foreground, the saved fill colour and the text colour.
void applyMetColour(MetImportState* s, const ColourRecord& colour);
// The font size of a character box of height cy (already scaled) and the
// fraction cyf/65536; the size stays when the picture has no scale.
void setMetFontSize(MetImportState* s, int32_t cy, uint16_t cyf);
// The font id of the font name table's entry.
int16_t metFontId(MetImportState* s, uint8_t lcid);
// round(length x the x factor) kept to 16 bits, as widths are stored.
int16_t metWidth(const MetImportState* s, int32_t length);
// The dash pattern of a line type code (1 solid for unknown codes).
uint16_t metDashPattern(uint8_t type);
// Both line ends: 1 or 2 flat, anything else round.
void setMetLineEnds(MetImportState* s, uint8_t end);

// Loads the data of the field whose introducer gave `length` (counting the
// 8 introducer bytes) into the state's field buffer and points `out` at it.
// false with the status set when the length is below 8 or the file ends.
bool loadMetFieldData(MetImportState* s, uint16_t length, uint16_t type, MetCursor* out);
