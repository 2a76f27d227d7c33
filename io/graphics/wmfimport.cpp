// The Windows metafile reader.
#include "io/graphics/wmfimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graph/editor/graphtext.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/charset.h"
#include "graphics/fontman.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/vgc.h"
#include "io/graphics/bmpimport.h"
#include "io/graphics/importedbitmap.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "text/charstyle.h"
#include "text/textformat.h"

namespace {

// Reads a Windows metafile record by record and turns its drawing records into elements of a graph
// document. The header gives the scale and the size of the object table; after that, records
// either change the reader's state (window, current position, colours, selected pen, brush and
// font) or make an element from the state in force at that moment, so they must be handled
// strictly in file order. Coordinates stay in logical units in the reader and are mapped to
// micrometres when an element is made. Functions return 1 to go on and 0 to stop, with the reason
// in the reader's error field; the end record stops the loop without setting one. After a clean
// end a group element named after the file is added.
constexpr uint16_t kPlaceableKey = 0xCDD7;
constexpr double kMicronsPerCentimetre = 10000.0;
// Parameter words of the reusable buffer; larger records get their own.
constexpr int32_t kParameterWords = 1024;
// The longest text an element takes.
constexpr int32_t kWmfImportMaxTextLength = 254;
// The flag of SetTextAlign that draws at the current position and moves it.
constexpr uint16_t kAlignUpdatePosition = 1;

// Function numbers of the records acted on. A metafile stores the arguments of a call last to
// first, which is why the handlers find y in word 0 and x in word 1, and the bottom and right of a
// box before its top and left.
enum : uint16_t {
    kEndOfFile = 0x0000,
    kSetTextColour = 0x0209,
    kSetWindowOrigin = 0x020B,
    kSetWindowExtent = 0x020C,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetTextAlign = 0x012E,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePen = 0x02FA,
    kCreateFont = 0x02FB,
    kCreateBrush = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kPolyPolygon = 0x0538,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kRoundRect = 0x061C,
    kArc = 0x0817,
    kPie = 0x081A,
    kTextOut = 0x0521,
    kExtTextOut = 0x0A32,
    kStretchDib = 0x0F43,
};

// Records that make objects this reader does not use: they take a slot so
// that the slot numbers of later objects stay right.
constexpr uint16_t kPlaceholderObjects[] = {0x00F7, 0x00F8, 0x01F9, 0x02FD, 0x06FE, 0x06FF, 0x0142};

// The parameter words of one record.
struct Parameters {
    // Borrowed from the record buffer and valid only while the record is being handled.
    const int16_t* words = nullptr;
    int32_t count = 0;
    // A word past the end of a short record reads as 0, so handlers using this need no length
    // check of their own. Code that takes `words` directly must check `count` itself.
    int16_t at(int32_t i) const { return i >= 0 && i < count ? words[i] : int16_t{0}; }
};

// Frees what the import allocated, however it ends.
struct ImportBuffers {
    // The reader belongs to the caller and outlives this object, so its table pointer is cleared
    // after the release and cannot be used or freed again.
    WmfReader* reader;
    int16_t* parameters = nullptr;
    ~ImportBuffers() {
        freeMem(parameters);
        freeMem(reader->objects);
        reader->objects = nullptr;
    }
};

// The low word holds red in its low byte and green in its high byte, the high word holds blue.
// Words 0x8040 and 0x0020 give red 64, green 128, blue 32 and black 0. Only greys get a black
// part: 100, 100, 100 gives black 155.
ColourRecord colourOf(int16_t low, int16_t high) {
    const auto red = static_cast<int16_t>(low & 0xFF), green = static_cast<int16_t>((low >> 8) & 0xFF),
               blue = static_cast<int16_t>(high & 0xFF);
    const auto black = static_cast<int16_t>(red == green && green == blue ? 255 - red : 0);
    return {red, green, blue, black};
}

// Keeps the first error, so that a general failure noticed further up cannot hide the cause.
// Returns 0 so that callers can return the call itself.
int16_t failWmfImport(WmfReader* r, int16_t error) {
    if (r->error == wmferror::none) r->error = error;
    return 0;
}

// Page coordinates and lengths are kept within 2^29 micrometres (about
// 500 m), so that no sum of them leaves 32 bits.
constexpr double kWmfImportMaxCoordinate = 1 << 29;

int32_t clampWmfImportCoordinate(double v) {
    // Written as a negated comparison so that a value that is not a number, for which comparisons
    // are false, also ends at the lower limit instead of reaching the rounding.
    if (!(v > -kWmfImportMaxCoordinate)) return -(1 << 29);
    if (v > kWmfImportMaxCoordinate) return 1 << 29;
    return roundToInt(v);
}

// A logical point on the page, the picture centred on the page origin.
Point mapPoint(const WmfReader* r, int32_t x, int32_t y) {
    // Half the window is subtracted as a positive length, even when the extent is negative. With
    // an extent of 1000, origin 0 and a factor of 10, x = 500 maps to 5000 - 5000 = 0 and x = 0 to
    // -5000.
    const int32_t halfX = r->extentX / 2, halfY = r->extentY / 2;
    return {clampWmfImportCoordinate((x - r->originX) * r->xFactor) -
                clampWmfImportCoordinate(std::fabs(halfX * r->xFactor)),
            clampWmfImportCoordinate((y - r->originY) * r->yFactor) -
                clampWmfImportCoordinate(std::fabs(halfY * r->yFactor))};
}

// The sign survives: a negative length or factor gives a negative result, which callers must deal
// with.
int32_t mapLength(double length, double factor) { return clampWmfImportCoordinate(length * factor); }

// ---- objects ----------------------------------------------------------------

uint16_t* slotAt(WmfReader* r, int32_t slot) {
    // Slot numbers come straight from the file, so they are checked here; the null result also
    // covers a file without an object table.
    if (!r->objects || slot < 0 || slot >= r->objectCount) return nullptr;
    return r->objects + int64_t{slot} * kWmfObjectWords;
}

// The lowest free slot, else slot 0; none without a table. The free slots
// wait in a heap, so that no create record scans the table.
void storeObject(WmfReader* r, uint16_t function, const Parameters& p, int32_t keep) {
    if (!r->objects) return;
    int32_t slot = 0;
    while (!r->freeSlots.empty()) {
        std::pop_heap(r->freeSlots.begin(), r->freeSlots.end(), std::greater<>());
        const int32_t free = r->freeSlots.back();
        r->freeSlots.pop_back();
        // The first word of a slot is its function number and doubles as the mark of use, with 0
        // meaning free. The test keeps a slot still in use from being overwritten.
        if (r->objects[int64_t{free} * kWmfObjectWords] == 0) {
            slot = free;
            break;
        }
    }
    uint16_t* entry = r->objects + int64_t{slot} * kWmfObjectWords;
    std::fill(entry, entry + kWmfObjectWords, uint16_t{0});
    entry[0] = function;
    // Copies no more than the caller wants, the record holds and the slot can take. Words missing
    // from a short record stay 0 from the fill above, so the select functions can read their fixed
    // positions.
    const int32_t n = std::min({keep, p.count, kWmfObjectWords - 1});
    for (int32_t i = 0; i < n; ++i) entry[1 + i] = static_cast<uint16_t>(p.words[i]);
}

void freeObject(WmfReader* r, int32_t slot) {
    uint16_t* entry = slotAt(r, slot);
    // Deleting a free slot does nothing, which keeps a slot from entering the heap twice. Deleting
    // a selected object does not disturb drawing, as selection has already copied its attributes.
    if (!entry || entry[0] == 0) return;
    entry[0] = 0;
    r->freeSlots.push_back(slot);
    std::push_heap(r->freeSlots.begin(), r->freeSlots.end(), std::greater<>());
}

// The font id of a face; faces already looked up in this import are not
// looked up again (a face no font has reads the font map each time).
int16_t fontIdOf(WmfReader* r, int16_t style, int16_t charset, const char* face) {
    for (const WmfFontLookup& f : r->fonts)
        if (f.style == style && f.genericKind == r->genericKind && f.charset == charset && f.face == face)
            return f.fontId;
    const int16_t id = getFontIdByName(style, r->genericKind, face, charset, 1);
    // At most 16 lookups are kept; the one entered first makes room, however recently it was used.
    if (r->fonts.size() >= 16) r->fonts.erase(r->fonts.begin());
    r->fonts.push_back({face, style, r->genericKind, charset, id});
    return id;
}

// Words are style, width, an unused second width, and the colour in two words. Unknown styles are
// drawn like style 0, and style 5, the null pen, differs only in its mode. The width is scaled by
// the size of the horizontal factor: 10 units at 25.4 micrometres give 254. It is capped at 32767
// to fit its field.
void selectPen(WmfReader* r, const int16_t* w) {
    const int16_t style = w[0];
    unsigned type = 1, mode = 1;
    switch (style) {
        case 1: type = 2; break;
        case 2: type = 3; break;
        case 3: type = 4; break;
        case 4: type = 6; break;
        case 5: mode = 0; break;
        default: break;
    }
    r->line.packed = linebits::pack(2, 2, type, mode);
    r->line.width = static_cast<int16_t>(std::clamp(mapLength(w[1], std::fabs(r->xFactor)), 0, 32767));
    r->line.colour = colourOf(w[3], w[4]);
}

void selectBrush(WmfReader* r, const int16_t* w) {
    const int16_t style = w[0];
    // Style 0 is a solid brush and style 1 an empty one; other styles are treated as hatched, and
    // only they go on to the fourth word.
    r->fill.kind = style == 0 ? 1 : style == 1 ? 0 : 3;
    r->fill.colour = colourOf(w[1], w[2]);
    if (r->fill.kind != 3) return;
    // Indexed by the hatch number of the metafile: hatch 0 takes preset 1 and hatch 1 preset 0,
    // the others keep their number. A hatch outside 0 to 5 takes preset 0.
    static constexpr int16_t kPresets[6] = {1, 0, 2, 3, 4, 5};
    const int16_t hatch = w[3];
    setFillPreset(&r->fill, hatch >= 0 && hatch < 6 ? kPresets[hatch] : 0);
}

// Works on the font description as stored: five words for height, width, escapement, orientation
// and weight, then eight single-byte fields, then the face name of 32 bytes. It reads the slot up
// to word 29, so a slot must hold at least 30 words.
void selectFont(WmfReader* r, const uint16_t* entry) {
    const auto* w = reinterpret_cast<const int16_t*>(entry + 1);
    // The sign of the height only tells cell height from character height; both are taken as the
    // size.
    const int32_t height = std::abs(int32_t{w[0]});
    const double points = height * std::fabs(r->xFactor) / kMicronsPerCentimetre / (2.54 / 72);
    // Thousandths of a point, from whole points. A height of 100 at 25.4 micrometres per unit is
    // 0.254 cm or 7.2 points, rounded to 7 and stored as 7000. The limit of 2000000 points keeps
    // the product within 32 bits.
    r->text.size = std::clamp(clampWmfImportCoordinate(points), 0, 2000000) * 1000;
    r->escapement = w[2];
    const int16_t weight = w[4];
    uint8_t bytes[8 + 40] = {};
    // The table holds words in the machine's order; writing them back low byte first restores the
    // byte sequence of the file, so that the single-byte fields and the name can be picked out.
    for (int32_t i = 0; i < 24; ++i) os::storeLe16(bytes + 2 * i, entry[6 + i]);
    const uint8_t italic = bytes[0], underline = bytes[1], charset = bytes[3], pitchFamily = bytes[7];
    int16_t style = 0;
    if (weight > 500) style |= 1;
    if (italic) style |= 2;
    // Compares the whole byte, pitch and family together, so a family combined with another pitch
    // falls to kind 4. This must precede the font lookup below, which uses the kind as part of its
    // key.
    switch (pitchFamily) {
        case 0x12: r->genericKind = 3; break;
        case 0x31: r->genericKind = 2; break;
        case 0x52: r->genericKind = 5; break;
        default: r->genericKind = 4; break;
    }
    // The face name ends at its 32nd byte whether or not it holds a zero.
    char face[32] = {};
    std::memcpy(face, bytes + 8, 31);
    r->text.fontStyle = style;
    r->text.fontId = fontIdOf(r, style, charset, face);
    // Value 8 is the underline mark that addText tests.
    r->effects = underline ? 8 : 0;
}

// Copies the object's attributes into the reader according to the function that made it. Free
// slots and placeholder objects match no case and leave the current attributes as they are.
void selectObject(WmfReader* r, int32_t slot) {
    const uint16_t* entry = slotAt(r, slot);
    if (!entry) return; // a slot past the table: nothing to select
    const auto* words = reinterpret_cast<const int16_t*>(entry + 1);
    switch (entry[0]) {
        case kCreatePen: selectPen(r, words); break;
        case kCreateBrush: selectBrush(r, words); break;
        case kCreateFont: selectFont(r, entry); break;
        default: break;
    }
}

// ---- elements ---------------------------------------------------------------

int16_t madeWmfImport(WmfReader* r, const GraphElement* e) { return e ? 1 : failWmfImport(r, wmferror::memory); }

// Makes the element with the reader's group. A null result becomes a memory error, whose 0 travels
// up through actOn and readRecord and ends the import.
int16_t addWmfImportElement(GraphDocument* d, WmfReader* r, uint8_t type, const ElementParams& p) {
    return madeWmfImport(r, createGraphObject(d, type, &p, r->group, 0));
}

// Points of a record as page coordinates, at most the polyline limit.
std::vector<int32_t> mapPoints(const WmfReader* r, const int16_t* words, int32_t points) {
    // Bounds the number of points, but not against the record: callers must first make sure that
    // `words` holds two words for each point.
    points = std::min(points, kMaxPolylinePoints);
    std::vector<int32_t> coords(static_cast<size_t>(2 * std::max(points, 0)));
    for (int32_t i = 0; i < points; ++i) {
        const Point p = mapPoint(r, words[2 * i], words[2 * i + 1]);
        coords[2 * static_cast<size_t>(i)] = p.x;
        coords[2 * static_cast<size_t>(i) + 1] = p.y;
    }
    return coords;
}

int16_t addPolygon(GraphDocument* d, WmfReader* r, const Parameters& p, bool open) {
    if (p.count <= 4) return 1;
    // The stored point count is trusted only as far as the record reaches: a count of 10 in a
    // record of 9 words gives (9 - 1) / 2 = 4 points. Negative counts become 0, and with fewer
    // than two points the record is skipped without an error.
    const int32_t points = std::min<int32_t>(std::max<int16_t>(p.at(0), 0), (p.count - 1) / 2);
    if (points < 2) return 1;
    const std::vector<int32_t> coords = mapPoints(r, p.words + 1, points);
    ElementLineAttr line = r->line;
    ElementFillAttr fill = r->fill;
    // A polyline has no inside, so its fill is switched off. This is done on copies, since the
    // reader's attributes must stay as selected for later records.
    if (open) {
        fill.kind = 0;
        line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, 1));
    }
    ElementParams e{};
    // The number of coordinates, two for each point, is passed in 16 bits, so kMaxPolylinePoints
    // must not exceed 16383.
    e.freehand = FreehandParams{coords.data(), static_cast<int16_t>(coords.size()), &line, &fill, nullptr};
    return addWmfImportElement(d, r, elementtype::openPolyline, e);
}

int16_t addPolyPolygon(GraphDocument* d, WmfReader* r, const Parameters& p) {
    if (p.count <= 4) return 1;
    // The record holds the number of contours, then the point count of each, then the points of
    // all contours in one run.
    const int32_t contours = std::max<int16_t>(p.at(0), 0);
    if (contours > p.count - 1) return 1;
    // Contours in order while their points fit the record.
    int32_t words = 1 + contours, points = 0;
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < contours; ++i) {
        const int32_t n = std::max<int16_t>(p.at(1 + i), 0);
        // Stops at the first contour that does not fit; the later ones are dropped too, because
        // their points could no longer be located.
        if (words + 2 * n > p.count || points + n > kMaxPolylinePoints) break;
        starts.push_back(points);
        words += 2 * n;
        points += n;
    }
    if (points < 2) return 1;
    const std::vector<int32_t> coords = mapPoints(r, p.words + 1 + contours, points);
    std::vector<uint8_t> flags(static_cast<size_t>(points), 0);
    // Flag 2 marks the first point of each contour after the first. Two contours of 3 and 4 points
    // start at 0 and 3, so only flag 3 is set. An empty contour at the end would start at
    // `points`, past the array, hence the test.
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] < points) flags[static_cast<size_t>(starts[i])] |= 2;
    ElementLineAttr line = r->line;
    line.packed &= static_cast<uint16_t>(~linebits::lineModeMask);
    ElementParams e{};
    e.polyline =
        PolylineParams{coords.data(), flags.data(), static_cast<int16_t>(coords.size()), &line, &r->fill, nullptr};
    return addWmfImportElement(d, r, elementtype::polyline, e);
}

int16_t addLineTo(GraphDocument* d, WmfReader* r, const Parameters& p) {
    // The start is mapped now, not when the position was set, so a window change between the two
    // records applies to both ends. The new position is kept for the next line.
    const Point a = mapPoint(r, r->currentX, r->currentY);
    r->currentX = p.at(1);
    r->currentY = p.at(0);
    const Point b = mapPoint(r, r->currentX, r->currentY);
    ElementParams e{};
    e.line = LineParams{a.x, a.y, b.x, b.y, &r->line, nullptr};
    return addWmfImportElement(d, r, elementtype::line, e);
}

int16_t addWmfImportRectangle(GraphDocument* d, WmfReader* r, const Parameters& p, bool rounded) {
    // A rounded rectangle begins with two words for the size of its corners; they are skipped and
    // the element gets 0 in that place. Then both kinds hold bottom, right, top and left.
    const int32_t at = rounded ? 2 : 0;
    const Point a = mapPoint(r, p.at(at + 3), p.at(at + 2));
    const Point b = mapPoint(r, p.at(at + 1), p.at(at));
    ElementParams e{};
    if (rounded) {
        e.roundRect = RoundRectParams{a.x, a.y, b.x, b.y, 0, &r->line, &r->fill, nullptr};
        return addWmfImportElement(d, r, elementtype::roundRect, e);
    }
    e.rectangle = RectParams{a.x, a.y, b.x, b.y, &r->line, &r->fill, nullptr};
    return addWmfImportElement(d, r, elementtype::rectangle, e);
}

int16_t addEllipse(GraphDocument* d, WmfReader* r, const Parameters& p) {
    const Point lt = mapPoint(r, p.at(3), p.at(2));
    const Point rb = mapPoint(r, p.at(1), p.at(0));
    // Half the difference keeps its sign, so adding it to the second corner finds the centre
    // whichever way the corners lie. From left 0 to right 1000, rx is -500 and the centre 1000 -
    // 500 = 500; the radius passed on is the absolute value.
    const int32_t rx = roundToInt((static_cast<double>(lt.x) - rb.x) / 2),
                  ry = roundToInt((static_cast<double>(lt.y) - rb.y) / 2);
    ElementParams e{};
    e.arc = ArcParams{rb.x + rx, rb.y + ry, std::abs(rx), std::abs(ry), 0, 0, 0, &r->line, &r->fill, nullptr};
    return addWmfImportElement(d, r, elementtype::ellipse, e);
}

// The angle of a point about the centre, tenths of a degree counter-clockwise
// on the page (whose y runs down): the ellipse's own angle where the point's
// x offset lies within the radius, else the direction of the ray.
int16_t arcAngle(Point centre, int32_t radiusX, Point at) {
    const double dx = static_cast<double>(at.x) - centre.x, dy = static_cast<double>(at.y) - centre.y;
    double degrees = 0;
    if (radiusX != 0 && std::fabs(dx) <= radiusX) {
        // From x = radius * cos(angle) on an ellipse; the height plays no part. With radius 1000
        // and dx 500 the angle is 60 degrees. The arc cosine covers only the upper half, so a
        // point below the centre (dy positive) becomes 360 - 60 = 300.
        degrees = std::acos(dx / radiusX) * 180 / std::numbers::pi;
        if (dy > 0) degrees = 360 - degrees;
    } else {
        degrees = std::atan2(-dy, dx) * 180 / std::numbers::pi;
        if (degrees < 0) degrees += 360;
    }
    const int32_t tenths = roundToInt(10 * degrees);
    // Rounding can reach a full turn: 359.96 degrees gives 3600 tenths, which is returned as 0.
    return static_cast<int16_t>(tenths >= 3600 ? tenths - 3600 : tenths);
}

int16_t addWmfImportArc(GraphDocument* d, WmfReader* r, const Parameters& p, bool pie) {
    // The words are the end point, the start point, then bottom, right, top and left, each pair
    // with y first. So `rt` holds the right and bottom edges and `lb` the left and top ones.
    const Point rt = mapPoint(r, p.at(5), p.at(4));
    const Point lb = mapPoint(r, p.at(7), p.at(6));
    const Point start = mapPoint(r, p.at(3), p.at(2));
    const Point end = mapPoint(r, p.at(1), p.at(0));
    const int32_t rx = roundToInt((static_cast<double>(rt.x) - lb.x) / 2),
                  ry = roundToInt((static_cast<double>(rt.y) - lb.y) / 2);
    const Point centre{lb.x + rx, lb.y + ry};
    ElementLineAttr line = r->line;
    ElementFillAttr fill = r->fill;
    // A pie keeps the selected fill; a plain arc loses it, as it encloses nothing. Both changes
    // are made on copies of the reader's attributes.
    if (pie) {
        line.packed &= static_cast<uint16_t>(~linebits::lineModeMask);
    } else {
        fill.kind = 0;
        line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, 1));
    }
    ElementParams e{};
    e.arc = ArcParams{centre.x,
                      centre.y,
                      std::abs(rx),
                      std::abs(ry),
                      arcAngle(centre, std::abs(rx), start),
                      arcAngle(centre, std::abs(rx), end),
                      0,
                      &line,
                      &fill,
                      nullptr};
    return addWmfImportElement(d, r, elementtype::ellipse, e);
}

// Width, line height and baseline of the text in the view's context with the
// reader's text attributes, unrotated; estimated from the size without one.
void measureWmfImportText(GraphDocument* d, const WmfReader* r, const char* text, int32_t* w, int32_t* h, int32_t* b) {
    Vgc* vgc = d->viewVgc;
    // The estimate takes half the height for each character and three quarters of it for the
    // baseline. Size 12000 gives a height of 12000 * 25400 / 72000 = 4233, a baseline of 3174 and,
    // for ten characters, a width of 2116 * 10 = 21160.
    if (!vgc) {
        *h = static_cast<int32_t>(int64_t{std::max(r->text.size, 1000)} * 25400 / 72000);
        *w =
            static_cast<int32_t>(std::min<int64_t>(int64_t{*h} / 2 * static_cast<int64_t>(std::strlen(text)), 1 << 29));
        *b = *h * 3 / 4;
        return;
    }
    // The context belongs to the view, so its text attributes are put back after measuring.
    const TextAttr saved = vgc->text;
    ElementTextAttr attr = r->text;
    attr.angle = 0;
    TextAttr device{};
    toDeviceTextAttributes(&device, &attr);
    setTextAttr(vgc, device);
    measureTextLine(vgc, text, w, h, b);
    setTextAttr(vgc, saved);
}

int16_t addText(GraphDocument* d, WmfReader* r, int32_t x, int32_t y, const uint8_t* bytes, int32_t length) {
    length = std::min(length, kWmfImportMaxTextLength);
    if (length <= 0) return 1;
    char plain[kWmfImportMaxTextLength + 1] = {};
    std::memcpy(plain, bytes, static_cast<size_t>(length));
    plain[length] = 0;
    convertAnsiToCp850(plain);
    // Measured again, because a zero byte inside the record's text ends it early; nothing after
    // that byte is imported.
    length = static_cast<int32_t>(std::strlen(plain));
    if (length == 0) return 1;
    // Slashes doubled for the markup, when the doubled text still fits.
    std::string markup;
    for (int32_t i = 0; i < length; ++i) {
        markup += plain[i];
        if (plain[i] == '/') markup += '/';
    }
    // When doubling makes the text too long, the undoubled text is used rather than one cut short.
    if (static_cast<int32_t>(markup.size()) > kWmfImportMaxTextLength) markup = plain;
    if (r->textAlign & kAlignUpdatePosition) {
        x = r->currentX;
        y = r->currentY;
    }
    // At least one point. The raised size stays in the reader until another font is selected.
    if (r->text.size < 1000) r->text.size = 1000;
    int32_t w = 0, h = 0, b = 0;
    // Measures the plain text, since the doubled slashes exist only for the markup and would make
    // the box too wide.
    measureWmfImportText(d, r, plain, &w, &h, &b);
    // The width is turned back into logical units, as the current position is kept in those: 21160
    // micrometres at a factor of 10 move it by 2116. It is clamped because the position takes 16
    // bits. A zero factor is left out to avoid a division by zero.
    if (r->textAlign & kAlignUpdatePosition && r->xFactor != 0)
        r->currentX = static_cast<int16_t>(std::clamp<double>(x + w / r->xFactor, -32768, 32767));
    Point at = mapPoint(r, x, y);
    // Centred alignment is the value 6 and contains the bit of right alignment, 2, so it has to be
    // tested first.
    if ((r->textAlign & 6) == 6)
        at.x -= w / 2;
    else if (r->textAlign & 2)
        at.x -= w;
    // The same overlap exists vertically: baseline is 0x18 and contains the bottom bit 8. The
    // result is the distance from the top of the text to its reference point, 0 for top alignment.
    const int32_t drop = (r->textAlign & 0x18) == 0x18 ? b : (r->textAlign & 8) ? h : 0;
    const double radians = r->escapement / 10.0 * std::numbers::pi / 180;
    // Moves from the reference point to the top of the text, along the turned vertical. At
    // escapement 0 only y shrinks by the drop; at 900, a quarter turn, only x does.
    at.x -= static_cast<int32_t>(std::sin(radians) * drop);
    at.y -= static_cast<int32_t>(std::cos(radians) * drop);
    int32_t angle = r->escapement % 3600;
    // The remainder keeps the sign of the escapement, so -450 becomes 3150.
    if (angle < 0) angle += 3600;
    CharStyle style{};
    style.font = r->text.fontId;
    style.size = r->text.size;
    style.charFlags = r->effects & 8 ? kCharUnderline : 0;
    style.colour = r->text.colour;
    style.alignment = kAlignLeft;
    style.lineSpacing = h;
    ElementParams e{};
    e.text = TextParams{};
    e.text.box = {at.x, at.y, w + 1, h + 1};
    e.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    e.text.text = markup.c_str();
    e.text.textLength = static_cast<int32_t>(markup.size());
    e.text.angle = static_cast<int16_t>(angle);
    charStyleToFormat(&e.text.format, &style);
    return addWmfImportElement(d, r, elementtype::text, e);
}

int16_t addTextOut(GraphDocument* d, WmfReader* r, const Parameters& p) {
    const int32_t available = std::max(p.count - 1, 0) * 2;
    const int32_t count = std::min<int32_t>(static_cast<uint16_t>(p.at(0)), available);
    // The text is padded to whole words before the position. Five characters take three words, so
    // y is word 4 and x word 5.
    const int32_t after = 1 + (count + 1) / 2; // y, then x
    return addText(d, r, p.at(after + 1), p.at(after), reinterpret_cast<const uint8_t*>(p.words + 1), count);
}

int16_t addExtTextOut(GraphDocument* d, WmfReader* r, const Parameters& p) {
    const int32_t count = static_cast<uint16_t>(p.at(2));
    // In a record with options 2 or 4, four words of rectangle stand between the options and the
    // text, which then starts at word 8 instead of 4. The rectangle itself is not used.
    if (count == 0) return 1;
    // The rectangle is there for clipped and opaque texts.
    const int32_t first = (p.at(3) & 6) ? 8 : 4;
    const int32_t available = std::max(p.count - first, 0) * 2;
    // A record shorter than its fixed part would put the text past the buffer; the start is held
    // at its end, where `available` is 0 and addText makes nothing.
    return addText(d, r, p.at(1), p.at(0), reinterpret_cast<const uint8_t*>(p.words + std::min(first, p.count)),
                   std::min(count, available));
}

// StretchDIB: the bitmap of the record as a bitmap element at the mapped
// destination; nothing of it is read beyond the record.
int16_t addStretchDib(GraphDocument* d, WmfReader* r) {
    uint8_t head[22];
    const int64_t left = r->recordEnd - tellStream(r->stream);
    // Needs the 22 bytes of fixed arguments and the 4 bytes of the bitmap header's size that are
    // read next.
    if (left < static_cast<int64_t>(sizeof head) + 4 || !readBytes(r->stream, head, sizeof head))
        return failWmfImport(r, wmferror::format);
    // The first 6 bytes are the raster operation and colour usage. Words 0 to 3 after them give
    // the source rectangle, which is not used: the whole bitmap is placed in the destination,
    // words 4 to 7.
    const auto word = [&](int32_t i) { return static_cast<int16_t>(os::loadLe16(head + 6 + 2 * i)); };
    const int32_t destH = word(4), destW = word(5), destY = word(6), destX = word(7);
    int32_t headerSize = 0;
    if (!readInt32(r->stream, &headerSize)) return failWmfImport(r, wmferror::format);
    BitmapReader bitmap;
    bitmap.stream = r->stream;
    bitmap.progress = r->progress;
    bitmap.maxPixelBytes = r->maxPixelBytes;
    if (!readBitmapInfoHeader(&bitmap, headerSize) || tellStream(r->stream) > r->recordEnd)
        return failWmfImport(r, wmferror::format);
    // Uncompressed rows must lie inside the record.
    const BitmapInfoHeader& info = bitmap.info;
    if (info.compression == 0 && info.bitCount > 0 && info.bitCount <= 32 && info.width > 0) {
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units
        // of 32 bits, so 12 bytes. The height may be negative for rows stored from the top, hence
        // the absolute value.
        const int64_t rowBytes = (int64_t{info.bitCount} * info.width + 31) / 32 * 4;
        const int64_t rows = std::abs(int64_t{info.height});
        if (rowBytes * rows > r->recordEnd - tellStream(r->stream)) return failWmfImport(r, wmferror::format);
    }
    PixelImage* image = readBitmapPicture(&bitmap);
    if (!image) {
        // An unsupported bitmap ends as `reported`, which importWindowsMetafile turns into -2
        // without a message of its own.
        if (bitmap.error == bitmaperror::memory) return failWmfImport(r, wmferror::memory);
        return failWmfImport(r, bitmap.error == bitmaperror::unsupported ? wmferror::reported : wmferror::format);
    }
    // The size of compressed data is not known beforehand, so the end is checked after decoding.
    // No element holds the picture yet, so it is released here.
    if (tellStream(r->stream) > r->recordEnd) {
        freeImageData(image);
        freeMem(image);
        return failWmfImport(r, wmferror::format);
    }
    const Point at = mapPoint(r, destX, destY);
    Rect box{at.x, at.y, mapLength(destW, r->xFactor), mapLength(destH, r->yFactor)};
    // A negative size means the box extends to the left or upwards. At x 300 a width of -500
    // becomes x -200 and width 500.
    if (box.w < 0) {
        box.x += box.w;
        box.w = -box.w;
    }
    if (box.h < 0) {
        box.y += box.h;
        box.h = -box.h;
    }
    return madeWmfImport(r, addPictureElement(d, image, box, r->group));
}

// ---- records ----------------------------------------------------------------

int16_t readHeader(WmfReader* r) {
    uint8_t first[2];
    if (!readBytes(r->stream, first, 2)) return failWmfImport(r, wmferror::format);
    uint8_t header[18];
    std::memcpy(header, first, 2);
    // A placeable file begins with 22 extra bytes whose key starts with this word; a plain file
    // begins at once with the 18 header bytes, of which two have then been read already.
    if (os::loadLe16(first) == kPlaceableKey) {
        uint8_t rest[20];
        if (!readBytes(r->stream, rest, sizeof rest)) return failWmfImport(r, wmferror::format);
        r->boxLeft = static_cast<int16_t>(os::loadLe16(rest + 4));
        r->boxTop = static_cast<int16_t>(os::loadLe16(rest + 6));
        r->boxRight = static_cast<int16_t>(os::loadLe16(rest + 8));
        r->boxBottom = static_cast<int16_t>(os::loadLe16(rest + 10));
        const uint16_t unitsPerInch = os::loadLe16(rest + 12);
        if (unitsPerInch == 0) return failWmfImport(r, wmferror::format);
        // Micrometres per logical unit: 1440 units per inch give 2.54 / 1440 * 10000, about 17.64.
        // It holds until a window extent record changes the scale.
        r->baseFactor = r->xFactor = r->yFactor = 2.54 / unitsPerInch * kMicronsPerCentimetre;
        r->placeable = true;
        if (!readBytes(r->stream, header, 2)) return failWmfImport(r, wmferror::format);
    }
    if (!readBytes(r->stream, header + 2, 16)) return failWmfImport(r, wmferror::format);
    r->objectCount = os::loadLe16(header + 10);
    return 1;
}

// Carries out one record. Functions not listed here are passed over with 1, so an unfamiliar
// record does not end the import.
int16_t actOn(GraphDocument* d, WmfReader* r, uint16_t function, const Parameters& p) {
    switch (function) {
        case kSetTextColour: r->text.colour = colourOf(p.at(0), p.at(1)); return 1;
        case kSetWindowOrigin:
            r->originX = p.at(1);
            r->originY = p.at(0);
            return 1;
        case kSetWindowExtent:
            r->extentX = p.at(1);
            r->extentY = p.at(0);
            // Only a placeable file has a box to scale to. With a right edge of 2000, 25.4
            // micrometres per unit and an extent of 500, a unit becomes 2000 * 25.4 / 500 = 101.6.
            // A zero extent leaves the factor alone.
            if (r->placeable) {
                if (r->extentX != 0) r->xFactor = r->boxRight * r->baseFactor / r->extentX;
                if (r->extentY != 0) r->yFactor = r->boxBottom * r->baseFactor / r->extentY;
            }
            return 1;
        case kSelectObject: selectObject(r, static_cast<uint16_t>(p.at(0))); return 1;
        case kDeleteObject: freeObject(r, static_cast<uint16_t>(p.at(0))); return 1;
        case kSetTextAlign: r->textAlign = static_cast<uint16_t>(p.at(0)); return 1;
        case kLineTo: return addLineTo(d, r, p);
        case kMoveTo:
            r->currentX = p.at(1);
            r->currentY = p.at(0);
            return 1;
        case kCreatePen: storeObject(r, function, p, 5); return 1;
        case kCreateFont: storeObject(r, function, p, kWmfObjectWords - 1); return 1;
        case kCreateBrush: storeObject(r, function, p, 4); return 1;
        case kPolygon: return addPolygon(d, r, p, false);
        case kPolyline: return addPolygon(d, r, p, true);
        case kPolyPolygon: return addPolyPolygon(d, r, p);
        case kEllipse: return addEllipse(d, r, p);
        case kRectangle: return addWmfImportRectangle(d, r, p, false);
        case kRoundRect: return addWmfImportRectangle(d, r, p, true);
        case kArc: return addWmfImportArc(d, r, p, false);
        case kPie: return addWmfImportArc(d, r, p, true);
        case kTextOut: return addTextOut(d, r, p);
        case kExtTextOut: return addExtTextOut(d, r, p);
        default: break;
    }
    if (std::find(std::begin(kPlaceholderObjects), std::end(kPlaceholderObjects), function) !=
        std::end(kPlaceholderObjects))
        storeObject(r, function, p, 0);
    return 1;
}

// One record: 1 to go on, 0 at the end record or after an error.
int16_t readRecord(GraphDocument* d, WmfReader* r, int16_t* buffer) {
    uint8_t head[6];
    if (!readBytes(r->stream, head, sizeof head)) return failWmfImport(r, wmferror::format);
    const uint32_t size = os::loadLe32(head);
    const uint16_t function = os::loadLe16(head + 4);
    // Tested before the size, so the end record is accepted whatever size it states. No error is
    // set, which is how the caller tells the end from a failure.
    if (function == kEndOfFile) return 0;
    if (size < 3) return failWmfImport(r, wmferror::format);
    const int64_t start = tellStream(r->stream);
    // The stored size counts words and includes the three of the record's own head: size 7 leaves
    // 4 words or 8 bytes. Sizes below 3 were refused above, as they would give a negative length.
    const int64_t parameterBytes = (int64_t{size} - 3) * 2;
    const int64_t left = getStreamBytesLeft(r->stream);
    // Checked before any buffer is allocated, so a false size cannot ask for more memory than the
    // file has bytes.
    if (start < 0 || left < 0 || parameterBytes > left) return failWmfImport(r, wmferror::format);
    r->recordEnd = start + parameterBytes;
    if (function == kStretchDib) {
        if (!addStretchDib(d, r)) return 0;
        // The bitmap reader may stop before the end of the record, so the stream is set to the
        // next record explicitly.
        return seekStream(r->stream, 0, static_cast<int32_t>(r->recordEnd)) ? 1 : failWmfImport(r, wmferror::format);
    }
    const auto count = static_cast<int32_t>(parameterBytes / 2);
    int16_t* words = buffer;
    int16_t* own = nullptr;
    if (count > kParameterWords) {
        own = static_cast<int16_t*>(allocMem(count * 2));
        if (!own) return failWmfImport(r, wmferror::memory);
        words = own;
    }
    int16_t result = 1;
    if (count > 0 && !readBytes(r->stream, words, count * 2)) {
        result = failWmfImport(r, wmferror::format);
    } else {
        // Converts the words in place from the file's low-byte-first order to the machine's.
        for (int32_t i = 0; i < count; ++i)
            words[i] = static_cast<int16_t>(os::loadLe16(reinterpret_cast<const uint8_t*>(words + i)));
        result = actOn(d, r, function, Parameters{words, count});
    }
    // Null for records that fitted the shared buffer. Handlers must not keep pointers into the
    // words beyond this point.
    freeMem(own);
    return result;
}

const char* baseName(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

int16_t readWindowsMetafile(GraphDocument* d, WmfReader* r, const char* path) {
    // State for files that draw before selecting anything: a black line of 100 micrometres, a
    // light grey fill (black 33 = 255 - 222, as colourOf would give) and the document's default
    // text, or 12 points if it has no size.
    r->line = ElementLineAttr{{0, 0, 0, 255}, 100, linebits::pack(2, 2, 1, 1)};
    r->fill = ElementFillAttr{};
    r->fill.kind = 1;
    r->fill.colour = {222, 222, 222, 33};
    r->fill.background = {255, 255, 255, 0};
    r->text = ElementTextAttr{};
    r->text.colour = {0, 0, 0, 255};
    r->text.size = d->defaultText.size > 0 ? d->defaultText.size : 12000;
    r->text.fontId = d->defaultText.fontId;
    // Stands before the first allocation, so that each return below releases the buffers.
    ImportBuffers buffers{r};
    if (!readHeader(r)) return 0;
    buffers.parameters = static_cast<int16_t*>(allocMem(kParameterWords * 2));
    if (!buffers.parameters) return failWmfImport(r, wmferror::memory);
    // A file that declares no objects gets no table; its create and select records then have no
    // effect.
    if (r->objectCount >= 1) {
        r->objects = static_cast<uint16_t*>(allocMem(r->objectCount * kWmfObjectWords * 2));
        if (!r->objects) return failWmfImport(r, wmferror::memory);
        std::memset(r->objects, 0, static_cast<size_t>(r->objectCount) * kWmfObjectWords * 2);
        // Every slot free, in order: already a heap of the lowest first.
        r->freeSlots.resize(static_cast<size_t>(r->objectCount));
        for (int32_t i = 0; i < r->objectCount; ++i) r->freeSlots[static_cast<size_t>(i)] = i;
    }
    for (;;) {
        // The box is updated at every tenth record, and only there can a cancel be noticed.
        // Without a box the records are not counted.
        if (r->progress && ++r->records % 10 == 0 && !updateFileProgressBox(r->progress))
            return failWmfImport(r, wmferror::cancelled);
        if (!readRecord(d, r, buffers.parameters)) break;
    }
    if (r->error != wmferror::none) return 0;
    ElementParams group{};
    // Made last and only after a clean end, so a file that fails gets no group.
    group.group = GroupParams{-1, baseName(path)};
    return madeWmfImport(r, createGraphObject(d, elementtype::group, &group, 0, 0));
}

int16_t importWindowsMetafile(GraphDocument* d, StreamFile* stream, const char* path, int16_t flags) {
    WmfReader reader;
    reader.stream = stream;
    const bool withBox = path && path[0] && !(flags & 4);
    if (withBox) reader.progress = openFileProgressBox(nullptr, stream, path, 0);
    const int16_t read = readWindowsMetafile(d, &reader, path);
    // Closed before the error is looked at, so the box is gone when the message appears.
    if (withBox) closeProgressBox(reader.progress);
    if (read) return 1;
    // Lack of memory is told to the user here and gives 0. A cancel or an error already reported
    // gives -2, and a file that could not be read gives -1 with no message from here.
    switch (reader.error) {
        case wmferror::memory: showMessage(ids::graph::outOfMemory, 1); return 0;
        case wmferror::cancelled:
        case wmferror::reported: return -2;
        default: return -1;
    }
}
