// Writing Presentation Manager metafiles: structured fields (big-endian
// introducers), a graphics data descriptor, GOCA orders with 32-bit
// little-endian coordinates, fonts mapped to local identifiers, and IOCA
// image objects placed by bit-blt orders.
#include "platform/gpi/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "platform/os/byteorder.h"
#include "platform/os/file.h"

namespace gpi {

namespace {

using Bytes = std::vector<uint8_t>;

// Structured fields are big-endian, the values of orders and descriptors
// little-endian.
void be16(Bytes& b, uint32_t v) { os::putBe16(b, static_cast<uint16_t>(v)); }
void be32(Bytes& b, uint32_t v) { os::putBe32(b, v); }
void le16(Bytes& b, uint32_t v) { os::putLe16(b, static_cast<uint16_t>(v)); }
// Negative coordinates keep their two's complement bits, so the cast to unsigned loses nothing.
void le32(Bytes& b, int32_t v) { os::putLe32(b, static_cast<uint32_t>(v)); }
void append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }
// Fills exactly eight bytes: a shorter name is padded with blanks and a longer one cut, because
// the fields that carry a name have a fixed layout.
void name8(Bytes& b, std::string_view s) {
    for (size_t i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
}

// One structured field: introducer (length, class D3, type, flags, sequence) and data.
void field(Bytes& out, uint32_t type, const Bytes& data) {
    // The length counts the introducer itself: 2 length bytes, 1 class, 2 type, 1 flags and 2
    // sequence make 8. It is 16 bits wide, so the data may hold at most 65527 bytes; callers with
    // more must split it over several fields.
    be16(out, static_cast<uint32_t>(data.size() + 8));
    out.push_back(0xD3);
    be16(out, type);
    out.push_back(0);
    be16(out, 0);
    out.insert(out.end(), data.begin(), data.end());
}

// Used for the begin and end fields that bracket a part of the document; the name is their only
// data, so each of them is 16 bytes long.
void namedField(Bytes& out, uint32_t type, std::string_view name) {
    Bytes d;
    name8(d, name);
    field(out, type, d);
}

// A recorded bitmap, kept until the document is built. The name labels the image object and the
// handle is what the bit-blt order refers to; imageMap ties the two together.
struct Image {
    Bitmap bitmap;
    std::string name;
    uint32_t handle;
};

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t roundCoord(double v) { return static_cast<int32_t>(std::lround(v)); }

} // namespace

// Everything recorded so far. Drawing calls append to these lists, and documentBytes later turns
// them into structured fields without changing them.
struct Metafile {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Bytes> orders; // one entry per order, so that fields split between orders
    // The position in this list plus one is the local identifier used by text orders and by
    // fontMap, so entries must not be removed or reordered.
    std::vector<std::string> fonts;
    std::vector<Image> images;
    // Kept besides the recorded orders because the width is written only when a path is stroked.
    LineStyle line;
    // Incremented before each use, so real paths count from 1 and 0 remains free to mean no clip
    // path.
    uint32_t pathId = 0;
};

namespace {

void order(Metafile* m, Bytes o) { m->orders.push_back(std::move(o)); }

// Builds an order of the form code, length, parameters. The length is a single byte, so the
// parameters must not exceed 255 bytes.
void longOrder(Metafile* m, uint8_t code, const Bytes& params) {
    Bytes o{code, static_cast<uint8_t>(params.size())};
    o.insert(o.end(), params.begin(), params.end());
    order(m, std::move(o));
}

// A point takes 8 bytes: x first, then y, each a rounded 32-bit value.
void point(Bytes& b, double x, double y) {
    le32(b, roundCoord(x));
    le32(b, roundCoord(y));
}

// Polyline (0x81) or curve (0xA5) orders from the current position through
// the end points of `run`, at most 31 points an order.
void lineOrders(Metafile* m, const std::vector<const PathElement*>& run, bool curves) {
    // For lines, 31 points take 248 bytes, the most that whole points can fill in a one-byte
    // length; a 32nd would make it 256.
    const size_t per = curves ? 30 : 31;
    // An empty run records nothing, so callers may flush without checking first.
    for (size_t i = 0; i < run.size(); i += per) {
        Bytes pts;
        for (size_t j = i; j < std::min(run.size(), i + per); ++j) {
            const PathElement* e = run[j];
            if (curves) {
                point(pts, e->x1, e->y1);
                point(pts, e->x2, e->y2);
            }
            point(pts, e->x, e->y);
        }
        longOrder(m, curves ? 0xA5 : 0x81, pts);
    }
}

// Orders for the figures of a path: a figure starts with a one-point
// polyline at a given position; lines and curves continue from the current
// position.
void pathOrders(Metafile* m, const Path& p) {
    // The pointers refer to elements of p, which stays unchanged during the call. For example, a
    // move, 40 lines and a close give one 0xC1 order, 0x81 orders of 31 and 9 points, and a 0x7D
    // order.
    std::vector<const PathElement*> run; // lines of the same kind waiting
    bool runCurves = false;
    auto flush = [&] {
        lineOrders(m, run, runCurves);
        run.clear();
    };
    for (const PathElement& e : p.elements) {
        switch (e.op) {
            case PathOp::move: {
                // Pending lines must go out before the position changes, or they would start from
                // the new figure's point.
                flush();
                Bytes pts;
                point(pts, e.x, e.y);
                longOrder(m, 0xC1, pts);
                break;
            }
            case PathOp::line:
            case PathOp::curve: {
                const bool curve = e.op == PathOp::curve;
                // An order holds either lines or curves, so a change of kind ends the run.
                if (!run.empty() && curve != runCurves) flush();
                runCurves = curve;
                run.push_back(&e);
                break;
            }
            case PathOp::close:
                // The figure's last lines have to precede the order that closes it.
                flush();
                order(m, {0x7D, 0x00});
                break;
        }
    }
    // An open figure at the end of the path has no move or close after it to write its last run.
    flush();
}

uint8_t lineTypeCode(LineType t) {
    switch (t) {
        case LineType::dot: return 1;
        case LineType::shortDash: return 2;
        case LineType::dashDot: return 3;
        case LineType::alternate: return 4;
        case LineType::longDash: return 5;
        case LineType::dashDoubleDot: return 6;
        default: return 7;
    }
}

// Writes the width from m->line at the moment of stroking. A width of 1 or less is written as flag
// 0x80 with the value 0, any other as flag 0x00 with the rounded width.
void strokeWidthOrder(Metafile* m) {
    Bytes p{static_cast<uint8_t>(m->line.width <= 1 ? 0x80 : 0x00), 0x00};
    le32(p, roundCoord(m->line.width <= 1 ? 0 : m->line.width));
    longOrder(m, 0x15, p);
}

// Writes an order that names the current path. The caller increments pathId once and then uses it
// for every bracket of that path, so that they all refer to the same one.
void pathBracket(Metafile* m, uint8_t code, uint8_t flags) {
    Bytes p{flags, 0x00};
    le32(p, static_cast<int32_t>(m->pathId));
    longOrder(m, code, p);
}

// The coded character set of every text: code page 850 of character set 451.
constexpr uint32_t kCodedCharacterSet = (451u << 16) | 850u;
// Image resolution: 100 dots per inch, in pixels per ten centimetres.
constexpr uint32_t kImagePerTenCm = 394;

// Begin Document: name, reserved, interchange set triplet, character set
// triplet, empty comment.
void beginDocument(Bytes& out) {
    Bytes d;
    name8(d, "QAVOMETA");
    // Each triplet starts with its own length, so 0x05 covers five bytes and 0x06 covers itself,
    // the type 0x01 and the four character set bytes that follow.
    append(d, {0x00, 0x00, 0x05, 0x18, 0x03, 0x0C, 0x00, 0x06, 0x01});
    be32(d, kCodedCharacterSet);
    append(d, {0x02, 0x65});
    field(out, 0xA8A8, d);
}

// The image's colour table, 64 entries a triplet.
void imageLookupTable(Bytes& out, const Bitmap& b) {
    Bytes cat{0x00, 0x00, 0x01};
    // The table covers every value a pixel can have: 2, 16 or 256 entries for 1, 4 or 8 bits. With
    // 256 entries the loop writes four triplets, starting at 0, 64, 128 and 192.
    const size_t n = size_t{1} << b.bitsPerPixel;
    for (size_t start = 0; start < n; start += 64) {
        const size_t count = std::min<size_t>(64, n - start);
        // The length counts itself, the type byte, 9 bytes of header and 3 bytes a colour. A full
        // triplet has 2 + 9 + 192 = 203 bytes and so fits the one-byte length.
        cat.push_back(static_cast<uint8_t>(2 + 9 + 3 * count));
        cat.push_back(0x01);
        append(cat, {0x00, 0x06, 0x00});
        be16(cat, static_cast<uint32_t>(start));
        append(cat, {0x00, 0x00, 0x00, 0x03});
        for (size_t i = start; i < start + count; ++i) {
            // A palette shorter than the table is filled up with colour value 0 instead of being
            // read past its end.
            Colour c = i < b.palette.size() ? b.palette[i] : 0;
            append(cat, {redOf(c), greenOf(c), blueOf(c)});
        }
    }
    field(out, 0xB077, cat);
}

// Image data descriptor and the image content's header: resolution, size and
// bits per pixel.
void imageDescriptors(Bytes& out, const Bitmap& b) {
    Bytes idd{0x01};
    be16(idd, kImagePerTenCm);
    be16(idd, kImagePerTenCm);
    // Width and height have 16 bits here and in the header below, so neither may exceed 65535.
    be16(idd, static_cast<uint32_t>(b.width));
    be16(idd, static_cast<uint32_t>(b.height));
    field(out, 0xA6FB, idd);
    // The 0x09 is the length of the size parameter: one unit byte and the four 16-bit values
    // appended next.
    Bytes head{0x70, 0x00, 0x91, 0x01, 0xFF, 0x94, 0x09, 0x01};
    be16(head, kImagePerTenCm);
    be16(head, kImagePerTenCm);
    be16(head, static_cast<uint32_t>(b.width));
    be16(head, static_cast<uint32_t>(b.height));
    append(head, {0x95, 0x02, 0x03, 0x01, 0x96, 0x01, static_cast<uint8_t>(b.bitsPerPixel), 0x97, 0x01, 0x00});
    field(out, 0xEEFB, head);
}

// The rows of the image, top first, each padded to 4 bytes.
Bytes imageRowsTopFirst(const Bitmap& b, size_t stride) {
    Bytes rows;
    // The bitmap stores its bottom row first, so the rows are copied from the last to the first.
    // The bits must hold at least stride times height bytes.
    for (int32_t y = b.height - 1; y >= 0; --y)
        rows.insert(rows.end(), b.bits.begin() + static_cast<ptrdiff_t>(stride * static_cast<size_t>(y)),
                    b.bits.begin() + static_cast<ptrdiff_t>(stride * static_cast<size_t>(y + 1)));
    return rows;
}

// The image data in fields of whole rows; the last one ends the image.
void imageData(Bytes& out, const Bitmap& b) {
    const size_t stride = static_cast<size_t>(bitmapStride(b.width, b.bitsPerPixel));
    const Bytes rows = imageRowsTopFirst(b, stride);
    // The largest whole number of rows within 30000 bytes, but at least one row. With a stride of
    // 300 that is 100 rows; a stride of 40000 gives one row a field.
    const size_t chunk = std::max<size_t>(stride, 30000 / std::max<size_t>(stride, 1) * stride);
    // The test for at == 0 lets the loop run once even without rows, so the closing bytes are
    // still written.
    for (size_t at = 0; at < rows.size() || at == 0; at += chunk) {
        const size_t n = std::min(chunk, rows.size() - at);
        const bool last = at + n >= rows.size();
        Bytes d{0xFE, 0x92};
        be16(d, static_cast<uint32_t>(n));
        d.insert(d.end(), rows.begin() + static_cast<ptrdiff_t>(at), rows.begin() + static_cast<ptrdiff_t>(at + n));
        if (last) append(d, {0x93, 0x00, 0x71, 0x00});
        field(out, 0xEEFB, d);
        if (last) break;
    }
}

void imageObject(Bytes& out, const Image& im) {
    namedField(out, 0xA8FB, im.name);
    // Above 8 bits the pixels hold their colours themselves and need no table.
    if (im.bitmap.bitsPerPixel <= 8) imageLookupTable(out, im.bitmap);
    imageDescriptors(out, im.bitmap);
    imageData(out, im.bitmap);
    namedField(out, 0xA9FB, im.name);
}

// Map Coded Font: local identifier i + 1 for the font family name.
void fontMap(Bytes& out, size_t i, const std::string& family) {
    Bytes d;
    // The count leaves out its own two bytes: the parts that follow have 12, 4, 20, 6 and 36
    // bytes, 78 together. It must change if any of them does.
    be16(d, 78);
    append(d, {0x0C, 0x02, 0x86, 0x00});
    char coded[9];
    std::snprintf(coded, sizeof coded, "QFONT%03u", static_cast<unsigned>((i + 1) % 1000));
    name8(d, coded);
    // This identifier must equal the one drawMetafileText records with 0x38. With at most 254
    // fonts it fits a byte.
    append(d, {0x04, 0x24, 0x05, static_cast<uint8_t>(i + 1)});
    append(d, {0x14, 0x1F});
    d.insert(d.end(), 18, 0x00);
    append(d, {0x06, 0x01});
    be32(d, kCodedCharacterSet);
    append(d, {0x24, 0x02, 0x08, 0x00});
    // The name field is 32 bytes, filled up with zeros; a longer family name is cut.
    for (size_t k = 0; k < 32; ++k) d.push_back(k < family.size() ? static_cast<uint8_t>(family[k]) : 0);
    field(out, 0xAB8A, d);
}

// Map Data Resource: the image object under the handle its bit-blt names.
void imageMap(Bytes& out, const Image& im) {
    Bytes d;
    // As in fontMap, the count leaves out its own two bytes: 12 for the name part and 7 for the
    // handle part.
    be16(d, 19);
    append(d, {0x0C, 0x02, 0x84, 0x00});
    name8(d, im.name);
    append(d, {0x07, 0x24, 0x07});
    be32(d, im.handle);
    field(out, 0xABC3, d);
}

// Graphics data descriptor: 32-bit coordinates, twips, the picture's size.
void graphicsDescriptor(Bytes& out, const Metafile* m) {
    Bytes d{0xF7, 0x07, 0xB0, 0x00, 0x00, 0x02, 0x00, 0x00, 0x08};
    append(d, {0xF6, 0x28, 0x40, 0x00, 0x08, 0x00});
    // The resolution is given per ten inches, which makes 14400 units across and down.
    le32(d, kMetafileUnitsPerInch * 10);
    le32(d, kMetafileUnitsPerInch * 10);
    le32(d, 0);
    for (int32_t v : {0, m->width, 0, m->height, 0, 0}) le32(d, v);
    append(d, {0x21, 0x07, 0x08, 0x0F, 0x00, 0x00, 0x08, 0x08, 0x08});
    field(out, 0xA6BB, d);
}

// One segment of all orders; fields break between orders.
void graphicsSegment(Bytes& out, const Metafile* m) {
    // The segment header comes before the orders but states their total length, so the sizes are
    // added up first.
    size_t total = 0;
    for (const Bytes& o : m->orders) total += o.size();
    Bytes d{0x70, 0x0E, 'Q', 'S', 'E', 'G', 0x00, 0x00};
    be16(d, static_cast<uint32_t>(total & 0xFFFF));
    append(d, {0, 0, 0, 0});
    be16(d, static_cast<uint32_t>((total >> 16) << 3));
    for (const Bytes& o : m->orders) {
        // An order is never cut in two: if it would take the field past 32000 bytes, the field is
        // written and the order opens the next one. The first field already holds the header, so
        // no empty field arises.
        if (d.size() + o.size() > 32000) {
            field(out, 0xEEBB, d);
            d.clear();
        }
        d.insert(d.end(), o.begin(), o.end());
    }
    field(out, 0xEEBB, d);
}

// Builds the document from nested begin and end fields: the resource group encloses the image
// objects and the graphics object, whose environment maps the fonts and images before the orders
// that use them. The metafile is only read, so recording may go on afterwards.
Bytes documentBytes(const Metafile* m) {
    Bytes out;
    beginDocument(out);
    namedField(out, 0xA8C6, "QAVORES ");
    // Image objects first: the map data resources below name them.
    for (const Image& im : m->images) imageObject(out, im);
    namedField(out, 0xA8BB, "QAVOGRAF");
    namedField(out, 0xA8C7, "QAVOENV ");
    for (size_t i = 0; i < m->fonts.size(); ++i) fontMap(out, i, m->fonts[i]);
    for (const Image& im : m->images) imageMap(out, im);
    namedField(out, 0xA9C7, "QAVOENV ");
    graphicsDescriptor(out, m);
    graphicsSegment(out, m);
    namedField(out, 0xA9BB, "QAVOGRAF");
    namedField(out, 0xA9C6, "QAVORES ");
    namedField(out, 0xA9A8, "QAVOMETA");
    return out;
}

} // namespace

Metafile* createMetafile(int32_t width, int32_t height) {
    auto* m = new (std::nothrow) Metafile;
    if (!m) return nullptr;
    m->width = width;
    m->height = height;
    return m;
}

void destroyMetafile(Metafile* m) { delete m; }

void setMetafileColour(Metafile* m, Colour c) { longOrder(m, 0xA6, {0x00, blueOf(c), greenOf(c), redOf(c)}); }

// Records the type and the line end at once, but the width only goes into m->line;
// strokeWidthOrder writes it with each stroke.
void setMetafileLine(Metafile* m, const LineStyle& style) {
    m->line = style;
    order(m, {0x18, lineTypeCode(style.type)});
    order(m, {0x1A, static_cast<uint8_t>(style.end == LineEnd::round ? 3 : 1)});
}

void strokeMetafilePath(Metafile* m, const Path& p) {
    if (p.elements.empty()) return;
    strokeWidthOrder(m);
    // One new number serves all three brackets below: the start of the path, the step applied to
    // it and the final painting.
    ++m->pathId;
    pathBracket(m, 0xD0, 0x00);
    pathOrders(m, p);
    order(m, {0x7F, 0x00});
    pathBracket(m, 0xD8, 0x06);
    pathBracket(m, 0xD7, 0x00);
}

void fillMetafilePath(Metafile* m, const Path& p, FillRule rule, bool boundary) {
    if (p.elements.empty()) return;
    // A widened path stands for the outline of a wide line, so it is recorded as a stroke in the
    // style it was widened with. The caller's style is put back afterwards for later strokes; rule
    // and boundary play no part here.
    if (p.widened) {
        LineStyle saved = m->line;
        m->line = p.widenStyle;
        strokeMetafilePath(m, p);
        m->line = saved;
        return;
    }
    // The two flags combine: a winding fill with its boundary gives 0x60, an alternate fill
    // without one gives 0x00.
    uint8_t flags = static_cast<uint8_t>((boundary ? 0x40 : 0x00) | (rule == FillRule::winding ? 0x20 : 0x00));
    order(m, {0x68, flags});
    pathOrders(m, p);
    longOrder(m, 0x60, {});
}

void fillMetafileBox(Metafile* m, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Bytes p{0x40, 0x00};
    le32(p, x0);
    le32(p, y0);
    le32(p, x1);
    le32(p, y1);
    le32(p, 0);
    le32(p, 0);
    longOrder(m, 0xC0, p);
}

void setMetafileClipPath(Metafile* m, const Path* p) {
    ++m->pathId;
    if (p && !p->elements.empty()) {
        pathBracket(m, 0xD0, 0x00);
        pathOrders(m, *p);
        order(m, {0x7F, 0x00});
        pathBracket(m, 0xB4, 0x02);
    } else {
        // Null and a path without elements are treated alike: path number 0, which no recorded
        // path has, removes the clip.
        Bytes q{0x00, 0x00};
        le32(q, 0);
        longOrder(m, 0xB4, q);
    }
}

bool drawMetafileText(Metafile* m, std::string_view face, double size, double angle, int32_t x, int32_t y,
                      std::string_view text) {
    auto it = std::find(m->fonts.begin(), m->fonts.end(), face);
    if (it == m->fonts.end()) {
        // Checked before anything is recorded, so a refused text leaves the metafile unchanged. A
        // face already in the list still works when the list is full.
        if (static_cast<int>(m->fonts.size()) >= kMetafileMaxFonts) return false;
        m->fonts.emplace_back(face);
        it = m->fonts.end() - 1;
    }
    order(m, {0x38, static_cast<uint8_t>(it - m->fonts.begin() + 1)});
    Bytes cell;
    // The size is split into a whole part and a fraction in 65536ths, the same for width and
    // height: 12.5 gives 12 and 32768.
    const double whole = std::floor(size);
    le32(cell, static_cast<int32_t>(whole));
    le32(cell, static_cast<int32_t>(whole));
    const auto frac = static_cast<uint32_t>((size - whole) * 65536) & 0xFFFF;
    le16(cell, frac);
    le16(cell, frac);
    cell.insert(cell.end(), {0x00, 0x00});
    longOrder(m, 0x33, cell);
    const double rad = angle * std::numbers::pi / 180;
    Bytes dir;
    // The baseline is recorded as a direction vector scaled by 10000 to keep precision in whole
    // numbers: 30 degrees gives (8660, 5000).
    le32(dir, roundCoord(std::cos(rad) * 10000));
    le32(dir, roundCoord(std::sin(rad) * 10000));
    longOrder(m, 0x34, dir);
    for (size_t at = 0; at < text.size() || at == 0; at += 240) {
        Bytes s;
        le32(s, x);
        le32(s, y);
        // With the 8 bytes of the position, 240 characters make 248 bytes, which fits the order's
        // one-byte length.
        std::string_view part = text.substr(at, 240);
        s.insert(s.end(), part.begin(), part.end());
        longOrder(m, 0xC3, s);
        if (at + 240 >= text.size()) break;
    }
    return true;
}

void drawMetafileBitmap(Metafile* m, const Bitmap& b, const Bounds& dest) {
    if (b.width <= 0 || b.height <= 0 || isEmpty(dest)) return;
    Image im;
    im.bitmap = b;
    // Handles count from 1 and stay unique, while the number in the name starts again after 9999
    // to keep it at eight characters.
    im.handle = static_cast<uint32_t>(m->images.size() + 1);
    char name[9];
    std::snprintf(name, sizeof name, "QIMG%04u", im.handle % 10000);
    im.name = name;
    m->images.push_back(std::move(im));
    Bytes p;
    le16(p, 0);
    le16(p, 0);
    le32(p, static_cast<int32_t>(m->images.back().handle));
    le32(p, dest.left);
    le32(p, dest.bottom);
    // The right and top edges of dest are excluded, but the order takes the last unit covered: a
    // box from 100 to 200 is recorded as 100 to 199. The source size below is written without this
    // step.
    le32(p, dest.right - 1);
    le32(p, dest.top - 1);
    le32(p, 0);
    le32(p, 0);
    le32(p, b.width);
    le32(p, b.height);
    longOrder(m, 0xD6, p);
}

int32_t metafileFontCount(const Metafile* m) { return static_cast<int32_t>(m->fonts.size()); }

std::vector<uint8_t> metafileBytes(const Metafile* m) { return documentBytes(m); }

bool saveMetafile(const Metafile* m, const std::string& path) {
    const Bytes bytes = documentBytes(m);
    std::FILE* f = os::openFile(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts too, since
    // buffered data may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    // A partly written file is removed. Opening had already emptied an earlier file of that name,
    // so it does not survive a failed save.
    if (!ok) os::removeFile(path.c_str());
    return ok;
}

} // namespace gpi
