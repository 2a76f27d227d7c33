// The OS/2 metafile dump: the import run on a scratch document with a trace
// that prints what each field, segment and order did.
#include "tools/dump/metafiledump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/base/dynarray.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/recordlist.h"
#include "graphics/pixelimage.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metstate.h"

namespace {

// One call appends at most 511 characters, since vsnprintf cuts what does not fit in the buffer.
// Lines of open length, such as point lists and texts, are therefore built from many short calls.
void appendf(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// A graph document that only holds the elements the import makes.
struct ScratchDocument {
    GraphDocument d{};
    ScratchDocument() {
        d.elements = newRecordList();
        initArray(&d.comment, 1);
        initArray(&d.charts, sizeof(void*));
        d.zoom = 1.0;
        d.pageWidth = 210000;
        d.pageHeight = 297000;
        // Not 12 pt, so that a file that sets 12 pt shows it.
        d.defaultText.size = 10000;
    }
    // The elements are destroyed while the list can still be read, and the list itself is freed
    // last. Records are numbered from 1; those already marked deleted are passed over.
    ~ScratchDocument() {
        const int32_t count = countRecords(d.elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d.elements, i));
            if (e && !isRecordDeleted(e)) destroyElement(nullptr, e);
        }
        freeArray(&d.charts);
        freeArray(&d.comment);
        freeRecordList(d.elements);
    }
    // A copy would share the arrays and the list with its source, and both destructors would free
    // them.
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
};

// Only the value 4 reads as 16-bit; any other value prints as 32-bit.
const char* formatName(uint8_t format) { return format == 4 ? "16-bit" : "32-bit"; }

void colour(std::string& out, const ColourRecord& c) { appendf(out, "%d,%d,%d,%d", c.red, c.green, c.blue, c.black); }

// Prints the four bytes in stored order, unlike colourTable, which prints byte 2 first.
void packed(std::string& out, const uint8_t b[4]) { appendf(out, "%d,%d,%d,%d", b[0], b[1], b[2], b[3]); }

// The attribute state in one line.
void state(std::string& out, const MetImportState* s) {
    // The two line ends are two-bit fields at the bottom of the packed word, bits 0-1 and bits
    // 2-3: a word ending in binary 0110 prints "ends 2,1".
    const uint16_t p = s->line.packed;
    out += "      line ";
    colour(out, s->line.colour);
    appendf(out, " width %d ends %u,%u dash %u kind %u; fill %d ", s->line.width, p & 3, (p >> 2) & 3,
            linebits::lineType(p), linebits::lineMode(p), s->fill.kind);
    colour(out, s->fill.colour);
    out += " saved ";
    packed(out, s->savedFill);
    out += "; text ";
    colour(out, s->textColour);
    appendf(out, " size %d font %d angle %d; marker %d size %d; stroke %d; background ", s->fontSize, s->fontId,
            s->characterAngle, s->markerSymbol, s->markerSize, s->strokeWidth);
    packed(out, s->background);
    appendf(out, "; area %d\n", s->areaOpen);
}

void transform(std::string& out, const MetImportState* s) {
    const MetTransform& t = s->transform;
    appendf(out, "  transform %g %g %g %g %g %g%s\n", t.m11, t.m12, t.m21, t.m22, t.m31, t.m32,
            s->transformActive ? " active" : "");
}

// The trace context is the output string that dumpOs2Metafile hands over. metFieldName must return
// a string, empty for a field without a name, because its first character is read to decide
// whether a comma follows.
void onField(void* context, const MetImportState*, uint16_t type, int32_t length) {
    const char* name = metFieldName(type);
    appendf(*static_cast<std::string*>(context), "field D3%04X %s%s%d bytes\n", type, name, name[0] ? ", " : "",
            length);
}

void colourTable(std::string& out, const std::array<std::array<uint8_t, 4>, 256>& table, const char* title) {
    int shown = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        // Entries whose four bytes are all zero count as unset and are left out, so a table
        // without any set entry prints nothing, not even its title.
        if ((e[0] | e[1] | e[2] | e[3]) == 0) continue;
        // Eight entries go on a line. The test uses the count before the increment and the choice
        // of text the count after it: the first entry shown gives 0, then 1, and prints the title;
        // the ninth gives 8, then 9, and starts a new line. The title passed along with the second
        // format is simply ignored.
        if (shown++ % 8 == 0) appendf(out, shown == 1 ? "  %s" : "\n   ", title);
        // Bytes 11 22 33 of an entry print as 332211; the fourth byte only takes part in the zero
        // test above.
        appendf(out, " %zu:%02X%02X%02X", i, e[2], e[1], e[0]);
    }
    if (shown) out += "\n";
}

void image(std::string& out, const ImageDirectoryEntry& e) {
    appendf(out, "  image '%s' handle %d: %d x %d, %u bits, %d bytes a row, %d dpi, colour table %u bytes\n", e.name,
            e.handle, e.image->width, e.image->height, e.image->bitsPerPixel, e.image->bytesPerRow, e.image->resolution,
            e.image->paletteBytes);
}

// Runs after a field has been taken in, so it can show what the field left in the state. Only the
// fields listed here print results of their own; the rest add at most the status line.
void onFieldRead(void* context, const MetImportState* s, uint16_t type) {
    std::string& out = *static_cast<std::string*>(context);
    switch (type) {
        case 0xA6BB:
            appendf(out, "  picture %d x %d units, %g units/cm, factors %g x %g um/unit\n", s->pictureWidth,
                    s->pictureHeight, s->unitsPerCentimetre, s->xFactor, s->yFactor);
            appendf(out, "  formats: coordinates %s, transform %s, geometrics %s\n", formatName(s->coordinateFormat),
                    formatName(s->transformFormat), formatName(s->geometricsFormat));
            transform(out, s);
            state(out, s);
            break;
        case 0xB077:
            colourTable(out, s->colourTable, "colours");
            colourTable(out, s->imageColourTable, "image colours");
            break;
        case 0xAB8A:
            for (size_t i = 0; i < s->fontNames.size(); ++i)
                if (s->fontNames[i][0]) appendf(out, "  font %zu '%s'\n", i, s->fontNames[i].data());
            break;
        case 0xEEFB:
            // While an image is being filled, currentImage is set and the offset shows how far its
            // data has come. Once it is null again, the newest directory entry is printed as a
            // whole, but not when the import has already left the running status.
            if (s->currentImage)
                appendf(out, "  filling %d x %d, %u bits, %d of %d bytes\n", s->currentImage->width,
                        s->currentImage->height, s->currentImage->bitsPerPixel, s->imageOffset,
                        s->currentImage->dataBytes);
            else if (!s->images.empty() && s->status == metstatus::running)
                image(out, s->images.back()); // its last data
            break;

        default: break;
    }
    // A status other than running is reported right under the field at which it was seen, which
    // shows where in the file the import ended.
    if (s->status != metstatus::running) appendf(out, "  status %d\n", s->status);
}

// The name is four characters packed into 32 bits, the highest byte first: 0x41420001 prints as
// 'AB..'. Bytes outside printable ASCII become dots; those from 0x80 up fail the test whether char
// is signed or not.
void onSegment(void* context, const MetImportState*, uint32_t name, int32_t length) {
    char text[5];
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(name >> (24 - 8 * i));
        text[i] = c >= 32 && c < 127 ? c : '.';
    }
    text[4] = '\0';
    appendf(*static_cast<std::string*>(context), "  segment '%s', %d bytes\n", text, length);
}

struct OrderName {
    uint8_t encoding, code;
    const char* name;
};

// Names for the orders that change attributes; names of drawing orders come from
// findMetDrawingOrder. A match needs both encoding and code, as a code is only meaningful within
// its encoding.
constexpr OrderName kAttributeOrders[] = {
    {metorder::fixed, 0x0A, "set colour"},
    {metorder::fixed, 0x18, "set line type"},
    {metorder::fixed, 0x1A, "set line end"},
    {metorder::fixed, 0x28, "set pattern symbol"},
    {metorder::fixed, 0x29, "set marker symbol"},
    {metorder::fixed, 0x38, "set character set"},
    {metorder::longer, 0x11, "set fractional line width"},
    {metorder::longer, 0x14, "set individual attribute"},
    {metorder::longer, 0x15, "set stroke line width"},
    {metorder::longer, 0x24, "set model transform"},
    {metorder::longer, 0x26, "set extended colour"},
    {metorder::longer, 0x33, "set character cell"},
    {metorder::longer, 0x34, "set character angle"},
    {metorder::longer, 0xA6, "set indexed colour"},
    {metorder::longer, 0xD2, "begin element"},
};

const char* orderName(const MetOrderInfo& o) {
    if (o.encoding == metorder::single) return o.code == 0 ? "no operation" : "end of symbol definition";
    // An extended order is told apart by its qualifier, so that byte takes the place of the code
    // in both look-ups. An order found in neither is shown as "read past".
    const uint8_t code = o.encoding == metorder::extended ? o.qualifier : o.code;
    for (const OrderName& n : kAttributeOrders)
        if (n.encoding == o.encoding && n.code == code) return n.name;
    if (const MetDrawingOrder* d = findMetDrawingOrder(o.encoding, code)) return d->name;
    return "read past";
}

// A fixed order shows its one parameter where the longer and extended ones show a length; what
// remains is a single-byte order with neither. The state is printed even after a skipped order, so
// comparing neighbouring state lines shows what an order changed.
void onOrder(void* context, const MetImportState* s, const MetOrderInfo& o) {
    std::string& out = *static_cast<std::string*>(context);
    if (o.encoding == metorder::extended)
        appendf(out, "    FE%02X %s, %d bytes", o.qualifier, orderName(o), o.length);
    else if (o.encoding == metorder::fixed)
        appendf(out, "    %02X %s (%d)", o.code, orderName(o), o.parameter);
    else if (o.encoding == metorder::longer)
        appendf(out, "    %02X %s, %d bytes", o.code, orderName(o), o.length);
    else
        appendf(out, "    %02X %s", o.code, orderName(o));
    out += o.skipped ? ", skipped\n" : "\n";
    // The state line does not include the transform, so it is printed separately after the order
    // that sets it.
    if (o.code == 0x24) transform(out, s);
    state(out, s);
}

constexpr MetTraceOps kDumpTrace{
    .field = onField,
    .fieldRead = onFieldRead,
    .segment = onSegment,
    .order = onOrder,
};

// Ends the element's line with the newline, so it must come after the points.
void shapeAttributes(std::string& out, const ElementLineAttr& line, const ElementFillAttr& fill) {
    appendf(out, "; line kind %u width %d colour %d,%d,%d,%d; fill kind %d colour %d,%d,%d,%d\n",
            linebits::lineMode(line.packed), line.width, line.colour.red, line.colour.green, line.colour.blue,
            line.colour.black, fill.kind, fill.colour.red, fill.colour.green, fill.colour.blue, fill.colour.black);
}

// The points of a polyline, at most the first and last eight; each with its
// type after a colon when it has one.
void points(std::string& out, const Point* p, const uint8_t* types, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // With 20 points, 0 to 7 are printed, then i jumps from 8 to 12 and 12 to 19 follow. More
        // than 16 points are required so that the jump goes forward: at 17 just point 8 is left
        // out.
        if (n > 16 && i == 8) {
            appendf(out, " ...");
            i = n - 8;
        }
        appendf(out, " %d,%d", p[i].x, p[i].y);
        if (types && types[i]) appendf(out, ":%d", types[i]);
    }
}

// The elements the import made, one a line.
void elements(std::string& out, RecordList* list) {
    const int32_t count = countRecords(list, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        appendf(out, "element %d in group %d: ", e->type, e->groupNumber);
        // The type number decides which concrete element the record is read as, so each cast is
        // valid only under its own case. Other types print their type and group alone.
        switch (e->type) {
            case elementtype::openPolyline: {
                auto* o = reinterpret_cast<OpenPolylineElement*>(e);
                appendf(out, "%d points", o->pointCount);
                points(out, openPolylinePoints(o), nullptr, o->pointCount);
                shapeAttributes(out, o->line, o->fill);
                break;
            }
            case elementtype::polyline: {
                auto* o = reinterpret_cast<PolylineElement*>(e);
                appendf(out, "%d points", o->pointCount);
                points(out, polylinePoints(o), polylineFlags(o), o->pointCount);
                shapeAttributes(out, o->line, o->fill);
                break;
            }
            case elementtype::marker: {
                const auto* m = reinterpret_cast<const MarkerElement*>(e);
                appendf(out, "marker %d size %d at %d,%d", m->markerSymbol, m->markerSize, m->x, m->y);
                shapeAttributes(out, m->line, m->fill);
                break;
            }
            case elementtype::text: {
                const auto* t = reinterpret_cast<const TextElement*>(e);
                out += "text '";
                for (int32_t k = 0; k < t->editor.length; ++k) {
                    // Bytes outside printable ASCII are written as hex, a line feed as \x0A, which
                    // keeps the element on one line.
                    const auto c = static_cast<uint8_t>(t->editor.text[k]);
                    if (c >= 0x20 && c < 0x7F)
                        out += static_cast<char>(c);
                    else
                        appendf(out, "\\x%02X", c);
                }
                appendf(out, "' box %d,%d %dx%d angle %d\n", t->box.x, t->box.y, t->box.w, t->box.h, t->angle);
                break;
            }
            case elementtype::bitmap: {
                const auto* b = reinterpret_cast<const BitmapElement*>(e);
                appendf(out, "bitmap %dx%d of %d bits at %d,%d %dx%d\n", b->image.width, b->image.height,
                        b->image.bitsPerPixel, b->placement.x, b->placement.y, b->placement.w, b->placement.h);
                break;
            }
            default: appendf(out, "\n"); break;
        }
    }
}

} // namespace

int dumpOs2Metafile(const std::string& path, std::string& out) {
    StreamFile stream{};
    if (!openStream(&stream, path.c_str(), 'r')) return 2;
    // Made only once the stream is open. It is declared before the import state, which points to
    // it, and so outlives it.
    ScratchDocument doc;
    MetImportState s;
    s.stream = &stream;
    s.document = &doc.d;
    s.trace = &kDumpTrace;
    s.traceContext = &out;
    // The trace writes to the output during this call, so fields, segments and orders come first
    // in the dump. The images and elements printed afterwards are in memory and no longer need the
    // stream.
    const int16_t status = readOs2Metafile(&s);
    closeStream(&stream);
    // The image directory as Map Data Resource left it.
    for (const ImageDirectoryEntry& e : s.images) image(out, e);
    elements(out, doc.d.elements);
    appendf(out, "status %d, %d fields, %d drawing orders skipped, %d elements\n", status, s.fields, s.skippedOrders,
            countRecords(doc.d.elements, 1));
    // Both running and stop count as read, stop being the case where the import ended early but
    // kept its elements. For a refused file the dump made so far is still in the output.
    return status == metstatus::running || status == metstatus::stop ? 0 : 1;
}
