// The structured fields of an OS/2 metafile: the import entry, the loop over
// the fields, the graphics data descriptor with the picture scale and the
// current defaults, colour tables, coded fonts and the fields that are only
// read past.
#include <algorithm>
#include <cstring>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metimages.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metpoints.h"
#include "io/graphics/metsegments.h"
#include "io/graphics/metstate.h"
#include "resources/stringids.h"

namespace {

// The longest picture side allowed, in microns. capPictureSize divides it by a side in picture
// units, which gives the factor at which that side is exactly this long.
constexpr double kMaxPictureMicrons = 1200000.0; // 1.2 m

// ---- fields only read past ----------------------------------------------------

void readBeginDocument(MetImportState*, MetCursor& in) {
    // The values are dropped, but each byte must still be consumed, because readOneField turns
    // leftover bytes into a format error. The fixed part takes 23 bytes in all, up to and
    // including the byte after the comment length.
    in.skip(8 + 1 + 1 + 2 + 1);
    in.be16();
    in.skip(2);
    in.be32();
    const uint8_t comment = in.u8();
    in.skip(1);
    // The comment length counts its own byte and the one after it, both already read. A length of
    // 10 therefore leaves 8 bytes to pass.
    if (comment > 2) in.skip(comment - 2);
}

// The name is not kept. A body of exactly eight bytes is accepted: a longer one leaves bytes
// behind and a shorter one runs out of data, and both end as a format error.
void readName(MetImportState*, MetCursor& in) { in.skip(8); }

// The length counts its own two bytes and selects one of two layouts: 20 has a two-byte value near
// the front and four more bytes at the end (2 + 2 + 12 + 4), while the other layout is 14 bytes
// long (2 + 12).
void readMapColourTable(MetImportState*, MetCursor& in) {
    const uint16_t length = in.be16();
    if (length == 20) in.be16();
    in.skip(2 + 1 + 1 + 8);
    if (length == 20) in.skip(2 + 1 + 1);
}

// ---- colour tables --------------------------------------------------------------

// An element list of `in` (its bytes after the length and type): entries from
// the start index on, in palette order. Indexes past 255 end the list.
void readMetFieldsElementList(MetImportState* s, MetCursor& in) {
    in.skip(3);
    int32_t index = in.be16();
    in.skip(3);
    const uint8_t tripleSize = in.u8();
    // The same list layout serves both tables. Inside an image object the entries go to the
    // image's own table, so they leave the colours of the graphics orders alone.
    auto& table = s->inImageObject ? s->imageColourTable : s->colourTable;
    while (in.left() > 0) {
        // A four-byte entry has one leading byte before its three colour bytes.
        if (tripleSize == 4) in.skip(1);
        // The declarators are initialised from left to right, so the bytes are read as red, green,
        // blue. The table stores them the other way round, blue first.
        const uint8_t red = in.u8(), green = in.u8(), blue = in.u8();
        // The table has no slot past 255. Leaving early is harmless to the caller, since the list
        // is a cursor of its own and the outer cursor already stands behind it.
        if (index > 255) return;
        table[static_cast<size_t>(index)] = {blue, green, red, 0};
        ++index;
    }
}

void readColourAttributeTable(MetImportState* s, MetCursor& in) {
    in.skip(3);
    while (in.left() > 0) {
        const uint8_t n = in.u8(), type = in.u8();
        if (type != 1) {
            // Elements of other types are passed by a fixed eight bytes, whatever their length
            // byte says.
            in.skip(8);
            continue;
        }
        // The element length includes the length and type bytes just read, so an element of length
        // 21 has 19 bytes left for the list.
        MetCursor list = in.take(int64_t{n} - 2);
        readMetFieldsElementList(s, list);
    }
}

// ---- fonts ----------------------------------------------------------------------

void readMapCodedFont(MetImportState* s, MetCursor& in) {
    // There are two layouts: the short one is used up after 24 bytes, the full one has 20 more
    // bytes in the middle and a face name at the end, 80 bytes together. The size must be tested
    // before anything is read from the body.
    const bool full = in.size() > 24;
    in.be16();
    in.skip(2 + 1 + 1 + 8 + 2 + 1);
    const uint8_t lcid = in.u8();
    if (full) in.skip(20);
    in.skip(2);
    in.be32();
    if (!full) return;
    in.skip(2 + 1 + 1);
    // The name is stored under the one-byte code by which the defaults select a font. The 32 bytes
    // come without a guaranteed end, so the slot after them gets the terminator.
    auto& face = s->fontNames[lcid];
    for (size_t i = 0; i < 32; ++i) face[i] = static_cast<char>(in.u8());
    face[32] = '\0';
    // Resetting the identifier together with the name keeps a number stored for an earlier face
    // from being used with the new one.
    s->fontIds[lcid] = -1;
}

// ---- the graphics data descriptor --------------------------------------------------

void readGvmSubset(MetImportState* s, MetCursor& in) {
    in.skip(3 + 3);
    // This value decides how wide the coordinates of the drawing orders are: 4 means two bytes
    // each, other values four (see coordinateBytes in metfigures.cpp). Bytes after it may stay
    // unread, since the parameter has its own cursor.
    s->coordinateFormat = in.u8();
}

// Width then height capped at 1.2 m, each cap keeping the aspect ratio.
void capPictureSize(MetImportState* s) {
    // A picture 2,400,000 units wide at factor 1 gets factor 0.5 on both axes. The units per
    // centimetre are derived from the factor, so they must be recomputed whenever it changes.
    if (s->pictureWidth * s->xFactor > s->micronsPerCentimetre * 120) {
        s->xFactor = s->yFactor = kMaxPictureMicrons / s->pictureWidth;
        s->unitsPerCentimetre = s->micronsPerCentimetre / s->xFactor;
    }
    // This test sees the factor the width cap may just have lowered. If that gave 0.5 and the
    // height is 4,800,000 units, the factor drops to 0.25, which leaves the width within its limit
    // too.
    if (s->pictureHeight * s->yFactor > kMaxPictureMicrons) {
        s->yFactor = s->xFactor = kMaxPictureMicrons / s->pictureHeight;
        s->unitsPerCentimetre = s->micronsPerCentimetre / s->xFactor;
    }
}

void readPictureDescriptor(MetImportState* s, MetCursor& in) {
    in.skip(2);
    const uint8_t format = in.u8();
    // The resolution is given per ten centimetres for unit byte 1, otherwise per ten inches, which
    // are 25.4 cm. Either 1000 with base 10 or 2540 with base 25.4 comes to 100 units per
    // centimetre.
    const double base = in.u8() == 1 ? 10.0 : 25.4;
    const int32_t rx = readMetValue(in, format);
    // A zero resolution would become a divisor in the next lines, so it ends the import as a
    // format error before any factor is computed.
    if (rx == 0) {
        s->status = metstatus::format;
        return;
    }
    s->unitsPerCentimetre = rx / base;
    s->xFactor = s->micronsPerCentimetre / s->unitsPerCentimetre;
    const int32_t ry = readMetValue(in, format);
    if (ry == 0) {
        s->status = metstatus::format;
        return;
    }
    s->yFactor = s->micronsPerCentimetre / (ry / base);
    // The third resolution is not used, but it stands before the box and has to be consumed.
    readMetValue(in, format);
    // The box holds pairs of low and high limits: the first pair gives the width, the second the
    // height, and the third is read without being used.
    int32_t box[6];
    for (int32_t& v : box) v = readMetValue(in, format);
    s->pictureWidth = static_cast<int32_t>(int64_t{box[1]} - box[0]);
    s->pictureHeight = static_cast<int32_t>(int64_t{box[3]} - box[2]);
    // The cap needs both factors and both extents, so it comes last.
    capPictureSize(s);
}

// The kinds of the parts of a current-defaults body.
enum class Part : uint8_t { none, byte, length, twoLengths, characterBox, fourBytes, value };

// Links one flag of the mask, within one type of defaults, to the layout of the data that flag
// announces.
struct DefaultPart {
    uint8_t type;
    uint16_t bit;
    Part part;
};

// Parts whose value is ignored are listed as well, because their bytes must be consumed to reach
// the next part. A flag missing here consumes nothing, so if it did carry data, the parts after it
// would be read from the wrong place.
constexpr DefaultPart kDefaultParts[] = {
    {1, 0x8000, Part::byte},       {1, 0x4000, Part::byte},       {1, 0x2000, Part::byte},
    {1, 0x1000, Part::byte},       {1, 0x0800, Part::length},     {1, 0x0008, Part::fourBytes},
    {1, 0x0002, Part::byte},       {2, 0x8000, Part::twoLengths}, {2, 0x4000, Part::characterBox},
    {2, 0x2000, Part::byte},       {2, 0x1000, Part::byte},       {2, 0x0800, Part::byte},
    {2, 0x0400, Part::twoLengths}, {2, 0x0040, Part::byte},       {2, 0x0020, Part::byte},
    {2, 0x0008, Part::byte},       {2, 0x0004, Part::byte},       {2, 0x0002, Part::byte},
    {2, 0x0001, Part::byte},       {3, 0x4000, Part::twoLengths}, {3, 0x1000, Part::byte},
    {3, 0x0800, Part::byte},       {3, 0x0100, Part::byte},       {3, 0x0008, Part::fourBytes},
    {3, 0x0004, Part::fourBytes},  {3, 0x0002, Part::byte},       {3, 0x0001, Part::byte},
    {4, 0x8000, Part::byte},       {4, 0x0100, Part::byte},       {4, 0x0080, Part::twoLengths},
    {4, 0x0008, Part::fourBytes},  {4, 0x0004, Part::fourBytes},  {4, 0x0002, Part::byte},
    {4, 0x0001, Part::byte},       {5, 0x8000, Part::value},      {5, 0x4000, Part::value},
    {5, 0x2000, Part::value},      {5, 0x1000, Part::value},
};

// Each pair of type and bit occurs once in the table, so the first match is the answer. An
// unlisted pair gives Part::none.
Part partOf(uint8_t type, uint16_t bit) {
    for (const DefaultPart& p : kDefaultParts)
        if (p.type == type && p.bit == bit) return p.part;
    return Part::none;
}

// One part of a defaults body, read and applied.
void readDefaultPart(MetImportState* s, MetCursor& in, uint8_t type, uint16_t bit, Part part) {
    switch (part) {
        case Part::none: return;
        case Part::byte: {
            // The byte is consumed for every flag of this kind, but just three have an effect:
            // line type and line ends of type 1, and the font code of type 2.
            const uint8_t b = in.u8();
            if (type == 1 && bit == 0x8000) s->line.packed = linebits::withLineType(s->line.packed, metDashPattern(b));
            if (type == 1 && bit == 0x2000) setMetLineEnds(s, b);
            if (type == 2 && bit == 0x0800) s->fontId = metFontId(s, b);
            return;
        }
        case Part::length: {
            const int32_t length = readScaledLength(s, in);
            if (type == 1) s->line.width = metWidth(s, length);
            return;
        }
        case Part::twoLengths: {
            const int32_t first = readScaledLength(s, in);
            // The second length is read to move on. The first is used for type 3 alone, as the
            // marker size.
            readScaledLength(s, in);
            if (type == 3) s->markerSize = metWidth(s, first);
            return;
        }
        // Two lengths are followed by two 16-bit fractions. The second of each pair sets the font
        // size. The fractions are little-endian, unlike the big-endian mask, and the cast makes
        // the fraction unsigned.
        case Part::characterBox: {
            readScaledLength(s, in);
            const int32_t cy = readScaledLength(s, in);
            in.le16();
            const auto cyf = static_cast<uint16_t>(in.le16());
            setMetFontSize(s, cy, cyf);
            return;
        }
        case Part::fourBytes: {
            uint8_t b[4];
            for (uint8_t& v : b) v = in.u8();
            if (type == 1) s->line.colour = {b[0], b[1], b[2], b[3]};
            return;
        }
        case Part::value: readGeometricsValue(s, in); return;
    }
}

void readViewingTransform(MetImportState* s, MetCursor& in) {
    double m[4];
    // The four factors are fixed-point numbers with 65536 standing for 1, while the two offsets
    // below are passed on undivided.
    for (double& v : m) v = readTransformValue(s, in) / 65536.0;
    const double m31 = readTransformValue(s, in), m32 = readTransformValue(s, in);
    setMetTransform(s, m[0], m[1], m[2], m[3], m31, m32);
    // Dividing by a power of two loses nothing here, so the exact comparisons with 1 and 0
    // recognise an identity matrix reliably.
    s->transformActive = !(m[0] == 1 && m[3] == 1 && m[1] == 0 && m[2] == 0);
}

void readSetCurrentDefaults(MetImportState* s, MetCursor& in) {
    const uint8_t type = in.u8();
    // Unsupported types return with their data unread. That does no harm, as the descriptor loop
    // has already cut this parameter out of its own cursor.
    if (type < 1 || type > 8 || type == 6) return;
    const uint16_t mask = in.be16();
    // Type 8 sets number formats instead of drawing attributes, so it has no parts to walk
    // through.
    if (type == 8) {
        in.skip(2);
        s->transformFormat = in.u8();
        s->geometricsFormat = in.u8();
        return;
    }
    in.skip(1);
    if (type == 7) {
        readViewingTransform(s, in);
        return;
    }
    // The parts are stored in the order of their flags, highest first. Mask 0xA800 with type 1
    // means a line type byte, a line end byte and a width. The loop ends when the shift pushes the
    // last bit out and leaves 0.
    for (uint16_t bit = 0x8000; bit != 0; bit >>= 1)
        if (mask & bit) readDefaultPart(s, in, type, bit, partOf(type, bit));
}

void readGraphicsDataDescriptor(MetImportState* s, MetCursor& in) {
    while (in.left() > 0 && s->status == metstatus::running) {
        const uint8_t code = in.u8(), n = in.u8();
        // Each order is a code, a length and that many bytes. Cutting the parameter out first lets
        // unknown codes be skipped and keeps a reader from running into the next order.
        MetCursor parameter = in.take(n);
        switch (code) {
            case 0xF7: readGvmSubset(s, parameter); break;
            case 0xF6: readPictureDescriptor(s, parameter); break;
            case 0x21: readSetCurrentDefaults(s, parameter); break;
            default: break;
        }
    }
}

// ---- the field loop -------------------------------------------------------------

struct FieldReader {
    // The two bytes that follow the 0xD3 byte in the field header.
    uint16_t type;
    const char* name;
    void (*read)(MetImportState* s, MetCursor& in); // null: ends the document
};

void readGraphicsDataField(MetImportState* s, MetCursor& in) { readGraphicsData(s, in); }

// A reader listed here must consume its whole body, or readOneField reports a format error. Types
// not in the table are skipped without an error.
constexpr FieldReader kFieldReaders[] = {
    {0xA8A8, "Begin Document", readBeginDocument},
    {0xA9A8, "End Document", nullptr},
    {0xA8C6, "Begin Resource Group", readName},
    {0xA9C6, "End Resource Group", readName},
    {0xA877, "Begin Color Attribute Table", readName},
    {0xA977, "End Color Attribute Table", readName},
    {0xA8BB, "Begin Graphics Object", readName},
    {0xA9BB, "End Graphics Object", readName},
    {0xA8C7, "Begin Object Environment Group", readName},
    {0xA9C7, "End Object Environment Group", readName},
    {0xA8FB, "Begin Image Object", readBeginImageObject},
    {0xA9FB, "End Image Object", readEndImageObject},
    {0xB077, "Color Attribute Table", readColourAttributeTable},
    {0xAB77, "Map Color Attribute Table", readMapColourTable},
    {0xAB8A, "Map Coded Font", readMapCodedFont},
    {0xABC3, "Map Data Resource", readMapDataResource},
    {0xA6BB, "Graphics Data Descriptor", readGraphicsDataDescriptor},
    {0xEEBB, "Graphics Data", readGraphicsDataField},
    {0xA6FB, "Image Data Descriptor", readImageDataDescriptor},
    {0xEEFB, "Image Picture Data", readImagePictureData},
};

const FieldReader* readerOf(uint16_t type) {
    for (const FieldReader& f : kFieldReaders)
        if (f.type == type) return &f;
    return nullptr;
}

// Reads one field and its reader's work: false at End Document or once the
// status is not running.
bool readOneField(MetImportState* s) {
    // The user can cancel between two fields, not within one.
    if (s->progress && !updateFileProgressBox(s->progress)) {
        s->status = metstatus::cancelled;
        return false;
    }
    uint8_t head[8];
    // A stream that ends without an End Document field fails here, so a truncated file counts as a
    // format error.
    if (!readBytes(s->stream, head, sizeof head) || head[2] != 0xD3) {
        s->status = metstatus::format;
        return false;
    }
    const uint16_t type = os::loadBe16(head + 3);
    MetCursor in;
    // The body is loaded before the reader is looked up, so the stream stands at the next field
    // even when this one is unknown.
    if (!loadMetFieldData(s, os::loadBe16(head), type, &in)) return false;
    const FieldReader* reader = readerOf(type);
    // The status stays running here, which is how the caller tells a proper end from a failure.
    if (reader && !reader->read) return false;
    if (!reader) return true;
    try {
        reader->read(s, in);
        // A field longer than its layout leaves bytes no reader explains.
        if (s->status == metstatus::running && in.left() != 0) s->status = metstatus::format;
    } catch (const os::ByteRangeError&) {
        s->status = metstatus::format;
    } catch (const std::bad_alloc&) {
        s->status = metstatus::memory;
    }
    // The trace also hears of fields whose reader failed, but not of unknown ones or End Document,
    // which returned earlier.
    if (s->trace && s->trace->fieldRead) s->trace->fieldRead(s->traceContext, s, type);
    return s->status == metstatus::running;
}

void makeClosingGroup(MetImportState* s) {
    ElementParams group{};
    group.group = GroupParams{-1, ""};
    if (!createGraphObject(s->document, elementtype::group, &group, 0, 0)) s->status = metstatus::memory;
}

} // namespace

// The length includes the eight header bytes, so 16 announces 8 bytes of data and 8 an empty body.
// The cursor handed out points into the shared fieldBytes buffer and is valid until the next call
// refills it.
bool loadMetFieldData(MetImportState* s, uint16_t length, uint16_t type, MetCursor* out) {
    ++s->fields;
    if (length < 8) {
        s->status = metstatus::format;
        return false;
    }
    const int32_t dataLength = length - 8;
    if (s->trace && s->trace->field) s->trace->field(s->traceContext, s, type, dataLength);
    try {
        s->fieldBytes.resize(static_cast<size_t>(dataLength));
    } catch (const std::bad_alloc&) {
        s->status = metstatus::memory;
        return false;
    }
    if (dataLength > 0 && !readBytes(s->stream, s->fieldBytes.data(), dataLength)) {
        s->status = metstatus::format;
        return false;
    }
    *out = MetCursor(os::ByteReader(s->fieldBytes.data(), s->fieldBytes.size()));
    return true;
}

const char* metFieldName(uint16_t type) {
    const FieldReader* f = readerOf(type);
    return f ? f->name : "";
}

// The starting attributes are set first so that the file's own defaults can replace them. The
// closing group is made after a proper end or a stop, not after an error or a cancel.
int16_t readOs2Metafile(MetImportState* s) {
    setMetStartingAttributes(s);
    try {
        s->fieldBytes.reserve(512);
    } catch (const std::bad_alloc&) {
        return s->status = metstatus::memory;
    }
    if (!startMetPoints(s)) return s->status = metstatus::memory;
    while (readOneField(s)) {}
    if (s->status == metstatus::running || s->status == metstatus::stop) makeClosingGroup(s);
    return s->status;
}

// Returns 1 for success, 0 when memory ran out, -2 when the user cancelled and -1 for other
// failures. Just the memory case shows a message here.
int16_t importOs2Metafile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags) {
    auto* s = new (std::nothrow) MetImportState;
    if (!s) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    s->stream = stream;
    s->document = document;
    // Bit 4 of the flags, or a missing or empty path, suppresses the progress box. The progress
    // pointer then goes unused.
    const bool withBox = path && path[0] && !(flags & 4);
    if (withBox) s->progress = openFileProgressBox(nullptr, stream, path, 0);
    const int16_t status = readOs2Metafile(s);
    // The box is closed before the state is deleted, because its pointer is kept there.
    if (withBox) closeProgressBox(s->progress);
    delete s;
    switch (status) {
        case metstatus::running:
        case metstatus::stop: return 1;
        case metstatus::memory: showMessage(ids::graph::outOfMemory, 1); return 0;
        case metstatus::cancelled: return -2;
        default: return -1;
    }
}
