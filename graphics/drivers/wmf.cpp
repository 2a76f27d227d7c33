// The Windows metafile driver (kinds 5 and 9): a page as a 16-bit Windows
// metafile, placeable, in a clipboard file or plain, with its pens,
// brushes, fonts and palettes kept in a table of eight object slots and
// created again only when their attributes change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graphics/attributes.h"
#include "graphics/charset.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/vectorfile.h"
#include "graphics/fontman.h"
#include "graphics/geometry.h"
#include "graphics/pixelimage.h"
#include "graphics/softline.h"
#include "graphics/textout.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Device units per inch. The placeable header states it and the queries answer with it, so page
// coordinates and header agree only while both use this constant; takeFont's factor of 8 units per
// point depends on it too.
constexpr int16_t kWmfResolution = 576;
// The first size of the parameter array, counted in 16-bit values; add enlarges it on demand.
constexpr int32_t kFirstParameters = 512;
// A filled path must have fewer figures than this, so 126 is the most that wmfFillPath writes.
constexpr int32_t kMaxFigures = 127;

// Function numbers of the records.
enum : uint16_t {
    kSetMapMode = 0x0103,
    kSetWindowOrigin = 0x020B,
    kSetWindowExtent = 0x020C,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetBkMode = 0x0102,
    kSetTextAlign = 0x012E,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSelectPalette = 0x0234,
    kRealizePalette = 0x0035,
    kCreatePen = 0x02FA,
    kCreateBrush = 0x02FC,
    kCreateFont = 0x02FB,
    kCreatePalette = 0x00F7,
    kSetTextColour = 0x0209,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kPolyPolygon = 0x0538,
    kTextOut = 0x0521,
    kExtTextOut = 0x0A32,
    kStretchDib = 0x0F43,
    kEndRecord = 0x0000,
};

// Object slots.
constexpr int16_t kNullBrushSlot = 0, kNullPenSlot = 1, kHeaderFontSlot = 2, kHeaderPaletteSlot = 3, kBrushSlot = 4,
                  kPenSlot = 5, kFontSlot = 6, kImagePaletteSlot = 7;

// Allocated by wmfOpen with its parameter array, both freed by wmfClose;
// owns the output file.
struct WmfDriverState {
    // The metafile header as close patches it.
    int32_t sizeWords;
    // The number of object slots a reader must provide, equal to the number of objects
    // writeWmfHeader creates.
    int16_t objectCount;
    // The size in 16-bit words of the longest record so far, its three leading words included.
    int32_t largestRecord;
    // The record being built.
    uint16_t function;
    int32_t parameterCount;
    int16_t* parameters;
    // Counted in 16-bit values, not bytes; the allocation is twice this.
    int32_t capacity;
    // Brush.
    int32_t brushColour;
    int16_t brushStyle;
    int16_t brushHatch;
    // The changed flags of brush, pen, font and text colour work alike: the take functions set
    // them when an attribute differs from the stored one, and the select functions clear them once
    // the records are written.
    int16_t brushChanged;
    // Pen.
    int32_t penColour;
    int16_t penWidth;
    int16_t penStyle;
    int16_t startCap;
    int16_t endCap;
    int16_t penChanged;
    int16_t selectedPen; // -1 none, the null pen slot or the pen slot
    // Font.
    uint8_t fontBytes[8];
    int32_t textColour;
    int16_t height;
    int16_t fontId;
    int16_t escapement;
    int16_t textOptions;
    int16_t fontChanged;
    int16_t textColourChanged;
    char fileName[kMaxPath];
    // Points into itself after createVectorFile, so this state must stay where it was allocated.
    // Its error flag also serves the record code, which sets it when memory runs out.
    VectorFile out;
    // Chooses what precedes the metafile, and with it the offsets that wmfClose patches.
    int16_t variant;
    double matrix[6];
};

WmfDriverState* stateOfWmf(Vgc* vgc) { return static_cast<WmfDriverState*>(vgc->driverState); }

// Red goes into the lowest byte: red 255, green 128, blue 0 give 0x0080FF.
int32_t packWmfColour(const ColourRecord& c) { return (c.red & 0xFF) | (c.green & 0xFF) << 8 | (c.blue & 0xFF) << 16; }

// A negative component becomes 0 here; the byte mask of packWmfColour alone would turn -1 into
// 255.
ColourRecord clampColour(const ColourRecord& c) {
    return {std::max<int16_t>(c.red, 0), std::max<int16_t>(c.green, 0), std::max<int16_t>(c.blue, 0), c.black};
}

// ---- records --------------------------------------------------------------

void beginRecord(WmfDriverState* s, uint16_t function) {
    // All records share one parameter array, so a record must be ended before the next begins.
    // This is why the drawing functions write their pen, brush and font selections before they
    // start the drawing record.
    s->function = function;
    s->parameterCount = 0;
}

void add(WmfDriverState* s, int32_t value) {
    if (s->parameterCount >= s->capacity) {
        // Doubles the array, or adds at least 64 values: the first growth goes from 512 to 1024.
        const int32_t grown = std::max(s->capacity * 2, s->parameterCount + 64);
        auto* p = static_cast<int16_t*>(reallocMem(s->parameters, grown * 2, s->capacity * 2));
        if (!p) {
            // The message appears for the first failure only. The error then makes endRecord drop
            // the incomplete record and the later ones, and the close reports the file as not
            // written.
            if (!s->out.error) alertMessage(ids::framework::outOfMemory);
            s->out.error = 1;
            return;
        }
        s->parameters = p;
        s->capacity = grown;
    }
    // Only the low 16 bits are kept, so coordinates must lie within -32768 to 32767, and a 32-bit
    // value has to be added in two halves, as addColour does.
    s->parameters[s->parameterCount++] = static_cast<int16_t>(value);
}

void addColour(WmfDriverState* s, int32_t colour) {
    add(s, colour & 0xFFFF);
    add(s, (colour >> 16) & 0xFFFF);
}

// Bytes as 16-bit parameters, low byte first, padded with a 0 byte.
void addBytes(WmfDriverState* s, const uint8_t* bytes, int32_t n) {
    // The bytes 0x41 0x72 0x69 become the values 0x7241 and 0x0069.
    for (int32_t i = 0; i < n; i += 2) add(s, bytes[i] | (i + 1 < n ? bytes[i + 1] << 8 : 0));
}

void endRecord(WmfDriverState* s) {
    if (s->out.error) return;
    // Sizes count 16-bit words: two for the size itself, one for the function, then the
    // parameters. A pen record with its five parameters has size 8.
    const int32_t size = s->parameterCount + 3;
    putInt32(&s->out, size);
    putInt16(&s->out, s->function);
    for (int32_t i = 0; i < s->parameterCount; ++i) putInt16(&s->out, s->parameters[i]);
    // The running total and the maximum go into the file header at close, so each record has to
    // pass through here to be counted.
    s->sizeWords += size;
    s->largestRecord = std::max(s->largestRecord, size);
}

void writeWmfRecord(WmfDriverState* s, uint16_t function, std::initializer_list<int32_t> values) {
    beginRecord(s, function);
    for (int32_t v : values) add(s, v);
    endRecord(s);
}

// ---- objects --------------------------------------------------------------

void createPen(WmfDriverState* s, int16_t style, int16_t width, int32_t colour) {
    beginRecord(s, kCreatePen);
    add(s, style);
    add(s, width);
    add(s, 0);
    addColour(s, colour);
    endRecord(s);
}

void createBrush(WmfDriverState* s, int16_t style, int32_t colour, int16_t hatch) {
    // The hatch is written for style 2 only; other styles get 0 in its place.
    writeWmfRecord(s, kCreateBrush, {style, colour & 0xFFFF, (colour >> 16) & 0xFFFF, style == 2 ? hatch : 0});
}

// Translates a face name of the program, which may carry bold or italic in the name itself, into a
// family name plus separate weight and italic values.
struct FaceMapping {
    const char* face;
    const char* written; // null: the face as it stands
    uint8_t italic;
    int16_t weight;
    uint8_t pitchAndFamily;
};

// Names are compared whole and the first match ends the search, so each styled name needs a row of
// its own. A face without a row keeps its name, with weight 400, no italic and a pitch byte of 0.
constexpr FaceMapping kFaces[] = {
    {"Symbol Set", "Symbol", 0, 400, 0x52},
    {"SymbolSet", "Symbol", 0, 400, 0x52},
    {"Helvetica", "Arial", 0, 400, 0x22},
    {"Helvetica Bold Italic", "Arial", 1, 700, 0x22},
    {"Helvetica Italic", "Arial", 1, 400, 0x22},
    {"Helvetica Bold", "Arial", 0, 700, 0x22},
    {"Times New Roman", "Times New Roman", 0, 400, 0x12},
    {"Times New Roman Bold Italic", "Times New Roman", 1, 700, 0x12},
    {"Times New Roman Italic", "Times New Roman", 1, 400, 0x12},
    {"Times New Roman Bold", "Times New Roman", 0, 700, 0x12},
    {"Courier", nullptr, 0, 400, 0x31},
};

// Reads font, height and escapement from the state, so takeFont must have run before.
void createFont(WmfDriverState* s) {
    FontRecord r{};
    getFontRecord(s->fontId, &r);
    std::string face = r.faceName;
    uint8_t italic = 0, pitch = 0;
    int16_t weight = 400;
    for (const FaceMapping& m : kFaces)
        if (face == m.face) {
            if (m.written) face = m.written;
            italic = m.italic;
            weight = m.weight;
            pitch = m.pitchAndFamily;
            break;
        }
    const uint8_t bytes[8] = {italic, 0, 0, 0, 4, 2, 0, pitch};
    std::memcpy(s->fontBytes, bytes, 8);
    beginRecord(s, kCreateFont);
    // A negative height asks for the height of the characters themselves rather than of the whole
    // cell with its internal leading.
    add(s, -s->height);
    add(s, 0);
    add(s, s->escapement);
    add(s, 0);
    add(s, weight);
    addBytes(s, bytes, 8);
    std::vector<uint8_t> name(face.begin(), face.end());
    // The name ends with a 0 and fills whole words: Arial takes 6 bytes, Symbol 7 and one more 0.
    name.push_back(0);
    if (name.size() % 2) name.push_back(0);
    addBytes(s, name.data(), static_cast<int32_t>(name.size()));
    endRecord(s);
}

void createPalette(WmfDriverState* s, const int32_t* entries, int32_t n) {
    beginRecord(s, kCreatePalette);
    add(s, 0x0300);
    add(s, n);
    // Two values per entry: a palette of 2 entries has 6 parameters, one of 256 has 514.
    for (int32_t i = 0; i < n; ++i) {
        const auto e = static_cast<uint32_t>(entries[i]);
        add(s, (e & 0xFF) | ((e >> 8) & 0xFF) << 8); // blue, green
        add(s, (e >> 16) & 0xFF);                    // red, 0
    }
    endRecord(s);
}

// ---- attributes -------------------------------------------------------------

void takePen(Vgc* vgc, WmfDriverState* s) {
    const LineAttr& l = vgc->line;
    static constexpr int16_t kStyles[7] = {0, 0, 1, 2, 3, 1, 4};
    // Styles 1 to 6 are looked up, so 3 gives pen style 2 and 6 gives 4; any other value falls
    // back to 0, the solid pen.
    const int16_t style = l.style >= 1 && l.style <= 6 ? kStyles[l.style] : 0;
    const int32_t colour = packWmfColour(l.colour);
    // The flag is only raised here, never lowered, so a change noticed by one call survives
    // further calls until selectDrawingPen has written the pen.
    if (colour != s->penColour || style != s->penStyle || vgc->deviceLineWidth != s->penWidth) s->penChanged = 1;
    s->penColour = colour;
    s->penStyle = style;
    s->penWidth = vgc->deviceLineWidth;
    s->startCap = l.lineEnd;
    s->endCap = l.lineJoin;
}

void takeBrush(Vgc* vgc, WmfDriverState* s) {
    const FillAttr& f = vgc->fill;
    // 1 stands for no fill, 2 for a hatch and 0 for the remaining kinds, which are written as
    // solid.
    const int16_t style = f.kind == kFillNone ? 1 : f.kind == kFillHatch ? 2 : 0;
    static constexpr int16_t kHatches[12] = {1, 0, 2, 3, 4, 5, 1, 0, 2, 3, 4, 5};
    const int16_t row = getFillPatternIndex(f);
    // The table repeats after six rows, so rows 1 and 7 both give hatch 0. A row outside 0 to 11
    // gives hatch 1.
    const int16_t hatch = row >= 0 && row < 12 ? kHatches[row] : 1;
    const int32_t colour = packWmfColour(clampColour(f.colour));
    if (style != s->brushStyle || hatch != s->brushHatch || colour != s->brushColour) s->brushChanged = 1;
    s->brushStyle = style;
    s->brushHatch = hatch;
    s->brushColour = colour;
}

void takeFont(Vgc* vgc, WmfDriverState* s) {
    const TextAttr& t = vgc->text;
    const int32_t colour = packWmfColour(clampColour(t.colour));
    if (colour != s->textColour) s->textColourChanged = 1;
    s->textColour = colour;
    // Sizes are in thousandths of a point, rounded to whole points, at 576 / 72 = 8 units each:
    // 10500 gives 11 points and 88 units, 10499 gives 10 points and 80 units.
    const auto height = static_cast<int16_t>(8 * ((t.size + 500) / 1000));
    const auto escapement = static_cast<int16_t>(vgc->deviceTextAngle);
    if (height != s->height || t.fontId != s->fontId || escapement != s->escapement || t.textOptions != s->textOptions)
        s->fontChanged = 1;
    s->height = height;
    s->fontId = t.fontId;
    s->escapement = escapement;
    s->textOptions = t.textOptions;
}

void selectDrawingPen(WmfDriverState* s) {
    // A fill leaves the null pen selected, so the next line creates its pen again even when no
    // attribute has changed.
    if (s->selectedPen == kNullPenSlot || s->penChanged || s->selectedPen < 0) {
        // The order matters: a selected object must not be deleted, so the null pen takes over
        // first. The deletion frees the slot, and the new pen lands in it because a reader gives a
        // new object the lowest free slot.
        writeWmfRecord(s, kSelectObject, {kNullPenSlot});
        writeWmfRecord(s, kDeleteObject, {kPenSlot});
        createPen(s, s->penStyle, s->penWidth, s->penColour);
        writeWmfRecord(s, kSelectObject, {kPenSlot});
    }
    s->selectedPen = kPenSlot;
    s->penChanged = 0;
}

void selectNullPen(WmfDriverState* s) {
    // Consecutive fills share one selection. The pen's changed flag is left alone, since the null
    // pen does not depend on the line attributes.
    if (s->selectedPen == kNullPenSlot) return;
    writeWmfRecord(s, kSelectObject, {kNullPenSlot});
    s->selectedPen = kNullPenSlot;
}

void selectBrush(WmfDriverState* s) {
    if (!s->brushChanged) return;
    writeWmfRecord(s, kSelectObject, {kNullBrushSlot});
    // With no fill the null brush simply stays selected and the old brush keeps its slot. The next
    // visible brush deletes it before creating its own, so the slot numbers do not shift.
    if (s->brushStyle != 1) {
        writeWmfRecord(s, kDeleteObject, {kBrushSlot});
        createBrush(s, s->brushStyle, s->brushColour, s->brushHatch);
        writeWmfRecord(s, kSelectObject, {kBrushSlot});
    }
    s->brushChanged = 0;
}

// Brings font and text colour up to date before a text record. They have separate flags, so a new
// colour alone costs one record and does not create the font again.
void selectFont(Vgc* vgc, WmfDriverState* s) {
    takeFont(vgc, s);
    if (s->fontChanged) {
        // The header's font stands in while the slot of the old one is deleted and filled again.
        writeWmfRecord(s, kSelectObject, {kHeaderFontSlot});
        writeWmfRecord(s, kDeleteObject, {kFontSlot});
        createFont(s);
        writeWmfRecord(s, kSelectObject, {kFontSlot});
        s->fontChanged = 0;
    }
    if (s->textColourChanged) {
        writeWmfRecord(s, kSetTextColour, {s->textColour & 0xFFFF, (s->textColour >> 16) & 0xFFFF});
        s->textColourChanged = 0;
    }
}

// ---- drawing --------------------------------------------------------------

void writePoints(WmfDriverState* s, uint16_t function, int32_t n, const Point* points) {
    beginRecord(s, function);
    add(s, n);
    for (int32_t i = 0; i < n; ++i) {
        add(s, points[i].x);
        add(s, points[i].y);
    }
    endRecord(s);
}

// Fills without an outline: the null pen is selected first, so the shape does not grow by a line
// width. The point types are ignored.
int16_t wmfPolygon(Vgc* vgc, int32_t n, const uint8_t*, const Point* points) {
    WmfDriverState* s = stateOfWmf(vgc);
    takeBrush(vgc, s);
    selectNullPen(s);
    selectBrush(s);
    writePoints(s, kPolygon, n, points);
    return 1;
}

int16_t wmfBox(Vgc* vgc, Point a, Point b) {
    const Point p[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    return wmfPolygon(vgc, 4, nullptr, p);
}

// Writes a line as one record after dropping repeated points at its end, which would leave the
// last segment without a direction. Three points ending in two equal ones become two.
int16_t wmfPolyline(Vgc* vgc, int32_t n, const Point* points) {
    WmfDriverState* s = stateOfWmf(vgc);
    takePen(vgc, s);
    while (n > 2 && points[n - 1].x == points[n - 2].x && points[n - 1].y == points[n - 2].y) --n;
    if (n < 1) return 0;
    // Declared outside the block because points may refer to its memory until the record is
    // written.
    std::vector<Point> shortened;
    if (s->startCap == 1 || s->endCap == 1) {
        // The heads are filled polygons of the line colour; the line stops at their bases.
        // The buffer holds as many points as the line: the shortened line never has more.
        shortened.resize(static_cast<size_t>(n));
        // The heads take the fill attributes, so these are set to the line's colour for the one
        // call and restored straight after it.
        const FillAttr saved = vgc->fill;
        vgc->fill.kind = kFillSolid;
        vgc->fill.colour = vgc->line.colour;
        n = addPolylineArrows(vgc, points, n, shortened.data());
        vgc->fill = saved;
        points = shortened.data();
        takePen(vgc, s);
        // Nothing of the line is left between the heads; the call still counts as drawn.
        if (n < 2) return 1;
    }
    selectDrawingPen(s);
    writePoints(s, kPolyline, n, points);
    return 1;
}

// Flattens a path into figures: points and each figure's count.
void flattenFigures(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points, bool close, std::vector<Point>& out,
                    std::vector<int32_t>& counts) {
    // The flattening buffers (2048, or 130 below 6 points) limit curve detail;
    // a path of more plain points than that keeps all of them.
    int32_t capacity = n >= 6 ? 2048 : 130;
    // The plain-point allowance wins for long paths: 3000 points get 6016 places instead of 2048.
    capacity = std::max(capacity, 2 * n + 16);
    out.resize(static_cast<size_t>(capacity));
    std::vector<uint8_t> outTypes(static_cast<size_t>(capacity));
    std::vector<uint8_t> ownTypes;
    // Without types every point counts as a plain one of a single figure.
    if (!types) {
        ownTypes.assign(static_cast<size_t>(n), 0);
        types = ownTypes.data();
    }
    // Goes in as the room available and comes back as the number of points produced.
    int32_t count = capacity;
    flattenPath(n, points, types, &count, out.data(), outTypes.data(), 90, close ? 1 : 0);
    (void)vgc;
    out.resize(static_cast<size_t>(count));
    if (count > 0) {
        // The first point opens a figure without needing a mark, and a mark on the last point
        // would split off a figure of one point, so both are cleared.
        outTypes[0] = 0;
        outTypes[static_cast<size_t>(count - 1)] = 0;
    }
    // Bit 2 marks the start of a figure. With 7 points and a mark at index 4 the counts are 4 and
    // 3; the pass with i equal to count closes the last figure. The counts add up to the number of
    // points, on which the callers' walks rely.
    int32_t start = 0;
    for (int32_t i = 1; i <= count; ++i)
        if (i == count || (outTypes[static_cast<size_t>(i)] & 2)) {
            counts.push_back(i - start);
            start = i;
        }
}

// Flattens the path without closing it and draws each figure as a line of its own, so line ends
// and heads apply to each figure separately.
int16_t wmfStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    WmfDriverState* s = stateOfWmf(vgc);
    if (n < 1) return 0;
    takePen(vgc, s);
    selectDrawingPen(s);
    selectBrush(s);
    std::vector<Point> flat;
    std::vector<int32_t> counts;
    flattenFigures(vgc, n, types, points, false, flat, counts);
    int32_t at = 0;
    for (int32_t c : counts) {
        // Figures of a single point are skipped, but the position below still moves past them to
        // keep in step with the counts.
        if (c >= 2) wmfPolyline(vgc, c, flat.data() + at);
        at += c;
    }
    return 1;
}

// Flattens the path with its figures closed and writes them as one record, so that the fill mode
// set in the header treats them together and inner figures can cut holes.
int16_t wmfFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    WmfDriverState* s = stateOfWmf(vgc);
    if (n < 1) return 0;
    takeBrush(vgc, s);
    selectNullPen(s);
    selectBrush(s);
    std::vector<Point> flat;
    std::vector<int32_t> counts;
    flattenFigures(vgc, n, types, points, true, flat, counts);
    // Checked before the record begins, so a refused path leaves only its selections in the file;
    // the result 0 says that nothing was drawn.
    if (static_cast<int32_t>(counts.size()) >= kMaxFigures) return 0;
    beginRecord(s, kPolyPolygon);
    // First the number of figures, then each figure's count, then the points of all: figures of 4
    // and 3 points need 1 + 2 + 14 = 17 parameters.
    add(s, static_cast<int32_t>(counts.size()));
    for (int32_t c : counts) add(s, c);
    for (const Point& p : flat) {
        add(s, p.x);
        add(s, p.y);
    }
    endRecord(s);
    return 1;
}

// Writes the first character only, whatever follows it in the text.
int16_t wmfText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    WmfDriverState* s = stateOfWmf(vgc);
    if (!text || !text[0]) return 0;
    selectFont(vgc, s);
    char one[2] = {text[0], '\0'};
    convertTextToAnsi(one);
    // The cast prevents sign extension: character 0xE4 must be stored as 0x00E4, not 0xFFE4.
    // Parameters stand in reverse order, so y comes before x, here and in the other records with a
    // position.
    writeWmfRecord(s, kTextOut, {1, static_cast<uint8_t>(one[0]), y, x});
    return 1;
}

int16_t wmfTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* positions) {
    WmfDriverState* s = stateOfWmf(vgc);
    if (n < 1 || !chars) return 0;
    selectFont(vgc, s);
    // The conversion works in place, so it gets a copy; the caller's characters are still needed
    // for the width below.
    std::string text(chars, static_cast<size_t>(n));
    convertTextToAnsi(text.data());
    // No clipping rectangle: readers take a clipped text's size from it. The
    // last character advances by its own width, as every other one does.
    int32_t lastAdvance = 0;
    getCharWidths(vgc, static_cast<uint8_t>(chars[n - 1]), &lastAdvance, nullptr, nullptr);
    // Brought to device units, in which the differences of the positions are written.
    lastAdvance = vgc->toDevice.lengthX(&vgc->toDevice, lastAdvance);
    beginRecord(s, kExtTextOut);
    for (int32_t v : {y, x, n, 0}) add(s, v);
    addBytes(s, reinterpret_cast<const uint8_t*>(text.data()), n);
    // Distances from one character to the next: positions 0, 50 and 90 give 50, 40 and then the
    // last character's own width.
    for (int32_t i = 0; i < n; ++i) add(s, i + 1 < n ? positions[i + 1] - positions[i] : lastAdvance);
    endRecord(s);
    return 1;
}

// Writes the image with its palette and pixels as a single record. Returns 0 on success and -1 on
// failure, unlike the line, fill and text functions, which return 1 when they have drawn.
int16_t wmfImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t) {
    WmfDriverState* s = stateOfWmf(vgc);
    const int32_t bits = image->bitsPerPixel;
    const int32_t entries = bits <= 8 ? 1 << bits : 0;
    // Sized for the full depth, 2, 16 or 256 entries for 1, 4 or 8 bits. An image with a shorter
    // palette, or none, leaves the rest at 0, so the table always has the length the pixel depth
    // implies.
    std::vector<int32_t> palette(static_cast<size_t>(entries), 0);
    for (int32_t i = 0; i < entries && image->palette && i < image->paletteBytes / 4; ++i)
        palette[static_cast<size_t>(i)] = image->palette[i];
    if (entries) {
        // The same exchange as for pens: the header's palette is selected while the image slot is
        // deleted and filled again.
        writeWmfRecord(s, kSelectPalette, {kHeaderPaletteSlot, 0});
        writeWmfRecord(s, kDeleteObject, {kImagePaletteSlot});
        createPalette(s, palette.data(), entries);
        writeWmfRecord(s, kSelectPalette, {kImagePaletteSlot, 0});
        writeWmfRecord(s, kRealizePalette, {});
    }
    const int32_t stride = (image->bytesPerRow + 3) / 4 * 4;
    // Computed in 64 bits, so the limit is tested on the true size before it is narrowed to 32
    // bits.
    const int64_t imageBytes = int64_t{stride} * image->height;
    if (imageBytes > INT32_MAX / 2) {
        // The error stops all further output, so the export fails as a whole instead of leaving a
        // file without its image.
        s->out.error = 1;
        return -1;
    }
    // The bitmap's 40-byte information header, followed by its colour table. The positive height
    // declares the rows as bottom-up.
    std::vector<uint8_t> info;
    auto put16 = [&](int32_t v) { os::putLe16(info, static_cast<uint16_t>(v)); };
    auto put32 = [&](int32_t v) { os::putLe32(info, static_cast<uint32_t>(v)); };
    const auto perMetre = static_cast<int16_t>(image->resolution * 100 / 2.54);
    put32(40);
    put32(image->width);
    put32(image->height);
    put16(1);
    put16(bits);
    put32(0);
    put32(static_cast<int32_t>(imageBytes));
    put32(perMetre);
    put32(perMetre);
    put32(0);
    put32(0);
    // Four bytes per entry, lowest byte first, with a 0 in the fourth.
    for (int32_t e : palette) {
        info.push_back(static_cast<uint8_t>(e));
        info.push_back(static_cast<uint8_t>(e >> 8));
        info.push_back(static_cast<uint8_t>(e >> 16));
        info.push_back(0);
    }
    // The program's rows are stored bottom-up, as the bitmap format keeps
    // them: copied as they stand, each padded to 4 bytes.
    std::vector<uint8_t> rows;
    // Running out of memory for the pixels becomes an error of the file rather than an exception
    // passing through the driver's callers.
    try {
        rows.assign(static_cast<size_t>(imageBytes), 0);
    } catch (const std::bad_alloc&) {
        s->out.error = 1;
        return -1;
    }
    for (int32_t y = 0; y < image->height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * stride,
                    image->data + static_cast<size_t>(y) * image->bytesPerRow, static_cast<size_t>(image->bytesPerRow));
    beginRecord(s, kStretchDib);
    addColour(s, 0x00CC0020);
    // Again in reverse order: source size and position come before the size and position of the
    // target.
    for (int32_t v : {bits > 8 ? 1 : 0, image->height, image->width, 0, 0, rect->h, rect->w, rect->y, rect->x})
        add(s, v);
    addBytes(s, info.data(), static_cast<int32_t>(info.size()));
    // The pixels pass through the shared parameter array, which grows to hold the whole image.
    addBytes(s, rows.data(), static_cast<int32_t>(rows.size()));
    endRecord(s);
    return 0;
}

// ---- header, open and close ---------------------------------------------------

int16_t writeWmfHeader(Vgc* vgc, const DocumentBounds* b) {
    // Writes everything that precedes the drawing. It must run once, before any drawing record,
    // because wmfClose patches at offsets counted from the start of the file and the drawing code
    // relies on the slots filled here.
    WmfDriverState* s = stateOfWmf(vgc);
    const DocumentBounds none{};
    if (!b) b = &none;
    const int32_t left = std::min(b->x0, b->x1), top = std::min(b->y0, b->y1);
    // Both edges count, and the corners may come in either order: x from 109 to 10 is 100 wide.
    // Missing bounds give an area of 1 by 1.
    const int32_t width = std::abs(b->x1 - b->x0) + 1, height = std::abs(b->y1 - b->y0) + 1;
    if (s->variant == kWmfPlaceable) {
        const int32_t words[10] = {0xCDD7,           0x9AC6,         0, left, top, left + width + 4,
                                   top + height + 4, kWmfResolution, 0, 0};
        int32_t sum = 0;
        for (int32_t w : words) {
            putInt16(&s->out, w);
            // The checksum is the exclusive or of the ten words before it; together they make the
            // 22 bytes that wmfClose skips.
            sum ^= w & 0xFFFF;
        }
        putInt16(&s->out, sum);
    } else if (s->variant == kWmfClipboard) {
        putInt16(&s->out, 0xC350);
        putInt16(&s->out, 1);
        putInt16(&s->out, 3);
        // A provisional size, replaced at close. The 93 after it is the offset of the data: three
        // 16-bit values, two 32-bit ones and the 79 bytes of the name.
        putInt32(&s->out, 200);
        putInt32(&s->out, 93);
        const uint8_t name[79] = {};
        putBytes(&s->out, name, 79);
        putInt16(&s->out, 8);
        putInt16(&s->out, width);
        putInt16(&s->out, height);
        putInt16(&s->out, 4878);
    }
    for (int32_t w : {1, 9, 0x0300}) putInt16(&s->out, w);
    // The size, the object count and the largest record are provisional; patchHeader overwrites
    // these ten bytes, which start 6 bytes into the header.
    putInt32(&s->out, 9);
    putInt16(&s->out, 0);
    putInt32(&s->out, 0);
    putInt16(&s->out, 0);
    writeWmfRecord(s, kSetMapMode, {8});
    writeWmfRecord(s, kSetWindowOrigin, {top, left});
    writeWmfRecord(s, kSetWindowExtent, {height + 1, width + 1});
    // The order of creation decides the slots: null brush 0, null pen 1, font 2 and palette 3.
    // These four stay for the whole file, so there is something to select while another object is
    // replaced.
    createBrush(s, 1, 0, 0);
    writeWmfRecord(s, kSelectObject, {kNullBrushSlot});
    createPen(s, 5, 0, 0);
    writeWmfRecord(s, kSelectObject, {kNullPenSlot});
    // Must come before createFont, which takes the font's values from the state.
    takeFont(vgc, s);
    createFont(s);
    writeWmfRecord(s, kSelectObject, {kHeaderFontSlot});
    const int32_t whiteBlack[2] = {0xFFFFFF, 0};
    createPalette(s, whiteBlack, 2);
    writeWmfRecord(s, kSelectPalette, {kHeaderPaletteSlot, 0});
    takePen(vgc, s);
    takeBrush(vgc, s);
    createPen(s, s->penStyle, s->penWidth, s->penColour);
    createBrush(s, s->brushStyle, s->brushColour, s->brushHatch);
    createFont(s);
    createPalette(s, whiteBlack, 2);
    // These four modes are written once and no drawing function changes them, so all later records
    // depend on them.
    writeWmfRecord(s, kSetRop2, {13});
    writeWmfRecord(s, kSetPolyFillMode, {1});
    writeWmfRecord(s, kSetBkMode, {1});
    writeWmfRecord(s, kSetTextAlign, {24});
    // Raised after the take calls so that the first use of each attribute writes its object or
    // colour anew, whatever the header has put into the slots.
    s->penChanged = s->brushChanged = s->fontChanged = s->textColourChanged = 1;
    // Neither pen slot counts as selected, so the first fill and the first line both write their
    // selection.
    s->selectedPen = -1;
    return s->out.error ? 0 : 1;
}

int16_t wmfEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code != kEscapeDocumentBounds) return 0;
    return writeWmfHeader(vgc, reinterpret_cast<const DocumentBounds*>(parameter));
}

// Opens either kind; the descriptor decides which functions the context uses afterwards. The
// context is changed only after the file has been created, so a failed open leaves it as it was.
int16_t openWmfKind(Vgc* vgc, void* parameter, const VgcDriver* descriptor) {
    const auto* p = static_cast<const FileDeviceParams*>(parameter);
    auto* s = static_cast<WmfDriverState*>(allocMem(sizeof(WmfDriverState)));
    auto* parameters = static_cast<int16_t*>(allocMem(kFirstParameters * 2));
    if (!s || !parameters) {
        freeMem(s);
        freeMem(parameters);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    s->parameters = parameters;
    s->capacity = kFirstParameters;
    // The 18 bytes of the file header, which do not pass through endRecord.
    s->sizeWords = 9;
    s->objectCount = 8;
    // Kept for the message at close, so the caller's parameters are not needed after the open.
    std::snprintf(s->fileName, sizeof s->fileName, "%s", p && p->fileName ? p->fileName : "");
    s->variant = p ? p->option : 0;
    const double m[6] = {1, 0, 0, 1, 0, 0};
    std::copy(m, m + 6, s->matrix);
    if (!p || !p->fileName || !createVectorFile(&s->out, p->fileName)) {
        showMessage(ids::framework::fileNotOpened, 1, s->fileName);
        freeMem(parameters);
        freeMem(s);
        return 0;
    }
    vgc->driverState = s;
    vgc->driver = descriptor;
    return 1;
}

int16_t wmfOpen(Vgc* vgc, int16_t, void*, void* parameter) { return openWmfKind(vgc, parameter, &kWmfDriver); }
int16_t wmfTextOpen(Vgc* vgc, int16_t, void*, void* parameter) { return openWmfKind(vgc, parameter, &kWmfTextDriver); }

// The offset is that of the size field: 6 bytes after the start of the metafile header, plus
// whatever precedes that header in the variant.
void patchHeader(WmfDriverState* s, int32_t offset) {
    uint8_t b[10];
    os::storeLe32(b, static_cast<uint32_t>(s->sizeWords));
    os::storeLe16(b + 4, static_cast<uint16_t>(s->objectCount));
    os::storeLe32(b + 6, static_cast<uint32_t>(s->largestRecord));
    patchVectorFile(&s->out, offset, b, 10);
}

int16_t wmfClose(Vgc* vgc) {
    WmfDriverState* s = stateOfWmf(vgc);
    if (!s) return 1;
    // Written before the patches, because its three words belong to the total size.
    writeWmfRecord(s, kEndRecord, {});
    if (s->variant == kWmfClipboard) {
        uint8_t b[4];
        // The metafile in bytes plus the four 16-bit values in front of it; it replaces the
        // provisional 200 at offset 6.
        os::storeLe32(b, static_cast<uint32_t>(s->sizeWords * 2 + 8));
        patchVectorFile(&s->out, 6, b, 4);
        patchHeader(s, 93 + 8 + 6);
    } else {
        patchHeader(s, s->variant == kWmfPlaceable ? 22 + 6 : 6);
    }
    const int16_t ok = closeVectorFile(&s->out);
    // Covers errors from any earlier point, since the flag persists. The name lies in the state,
    // so the message must come before the state is freed.
    if (!ok) showMessage(ids::framework::fileNotWritten, 1, s->fileName);
    freeMem(s->parameters);
    freeMem(s);
    vgc->driverState = nullptr;
    return ok;
}

// Answers for the kind without a context, so it must agree with wmfQuery on codes 5 and 6.
intptr_t wmfQueryKind(int16_t code) { return code == 5 || code == 6 ? kWmfResolution : 0; }

intptr_t wmfQuery(Vgc* vgc, int16_t code) {
    switch (code) {
        case 5:
        case 6: return kWmfResolution;
        // The matrix, an identity, stays in the driver's state; the pointer is valid only until
        // wmfClose.
        case 7: return reinterpret_cast<intptr_t>(stateOfWmf(vgc)->matrix);
        case 18:
        case 19: return 1;
        default: return 0;
    }
}

// Lines up to 3 units wide are drawn with pens, wider ones from polygons;
// texts arrive one character at a time on kind 5, while kind 9 writes a
// positioned text as one extended text record.
constexpr VgcDriver kWmfSlots = {
    .capBase = 1,
    .capLineWidth = 3,
    .capWideLines = 1,
    .capRoundEnds = 1,
    .drvClose = wmfClose,
    .drvFillPath = wmfFillPath,
    .drvStrokePath = wmfStrokePath,
    .drvPolyline = wmfPolyline,
    .drvPolygon = wmfPolygon,
    .drvBox = wmfBox,
    .drvText = wmfText,
    .drvImage = wmfImage,
    .drvQueryKind = wmfQueryKind,
    .drvQuery = wmfQuery,
    .drvEscape = wmfEscape,
};

} // namespace

// Both drivers share the slot table and differ in their open function and in positioned text,
// which the first leaves null.
constinit const VgcDriver kWmfDriver = withOwnOpen(kWmfSlots, wmfOpen, nullptr);
constinit const VgcDriver kWmfTextDriver = withOwnOpen(kWmfSlots, wmfTextOpen, wmfTextPositioned);
