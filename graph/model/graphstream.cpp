// Element headers and value encodings of graph files.
#include "graph/model/graphstream.h"

#include <cmath>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

// An old value of 9213 becomes 10000 with this factor after rounding.
constexpr double kOldUnitsPerNewUnit = 10000.0 / 9212.598425;
// The range of a signed 24-bit number, which is what three bytes in the file can hold.
constexpr int32_t kCoordinateMin = -8388608;
constexpr int32_t kCoordinateMax = 8388607;

// Returns 0 so that a decoder can pass the failure on in one statement, while readStatus tells the
// stream's owner that the data ended early.
int16_t shortRead(GraphStream* s) {
    s->readStatus = -2;
    return 0;
}

int16_t readByte(GraphStream* s, uint8_t* value) { return readBytes(s->stream, value, 1); }
int16_t writeByte(GraphStream* s, uint8_t value) { return writeBytes(s->stream, &value, 1); }

// Writing uses the four-word form whatever the version field holds; the version matters only when
// reading.
bool wideColours(const GraphStream* s) { return s->writing || s->version >= graphversion::wideColours; }

// Reads the fill record of files from 0x41001 to below 0x50000: the bytes of
// the current layout with an older meaning of the words.
void takeSecondLayout(ElementFillAttr* fill, const int16_t* word) {
    // The caller has already read both colours, so the background set below replaces the one from
    // the file.
    fill->angle = word[0];
    fill->kind = uint8_t(word[1] & 7);
    fill->style = uint8_t(uint16_t(word[1]) >> 8);
    // For kinds other than 4 the low two style bits choose the angle, and this must happen before
    // the style is changed: style 2 gives 90 degrees and then becomes 3, which would have given
    // 135.
    if (fill->kind != 4) {
        fill->background = {255, 255, 255, 0};
        static constexpr int16_t kAngles[4] = {0, 45, 90, 135};
        fill->angle = kAngles[fill->style & 3];
        fill->style = uint8_t(fill->style | ((fill->style & 4) ? 4 : 1));
    }
    fill->spacing = word[2];
    // The words behind the spacing are not taken over from this layout; the hatch fields get fixed
    // values instead.
    fill->hatchA = 6;
    fill->hatchB = 6;
    fill->hatchC = 1;
    fill->hatchD = 1;
}

} // namespace

// The && chain fixes the byte order and stops at the first failed write. The header takes 10
// bytes, and a group number of 5 is stored as -5.
int16_t writeElementHeader(GraphStream* s, const ElementFileHeader* h) {
    s->attributeBytes = 0;
    return writeByte(s, h->type) && writeByte(s, uint8_t(h->flags & elementflag::storedMask)) &&
           writeInt16(s->stream, h->nameLength) && writeInt16(s->stream, int16_t(-h->groupNumber)) &&
           writeInt32(s->stream, h->dataLength);
}

int16_t readElementHeader(GraphStream* s, ElementFileHeader* h) {
    *h = {};
    // Reset here so that the attribute readers count from zero for this element; matchDataLength
    // relies on that sum.
    s->attributeBytes = 0;
    if (!readByte(s, &h->type)) return 0;
    // The long form takes 10 bytes, the short one 7: without flags and name length, the group
    // number follows the type directly.
    if (s->version >= graphversion::longHeaders) {
        if (!readByte(s, &h->flags) || !readInt16(s->stream, &h->nameLength)) return 0;
        // adoptReadElement copies these flags straight into the element, so bits that do not
        // belong in a file are dropped here.
        h->flags &= elementflag::storedMask;
        if (h->nameLength < 0) return 0;
    }
    if (!readInt16(s->stream, &h->groupNumber) || !readInt32(s->stream, &h->dataLength)) return 0;
    // Files carry group numbers negated; a positive one would join the
    // element to whatever group of the document has that number.
    if (h->groupNumber > 0) return 0;
    // Members carry a negative number and keep it; only top-level elements are linked to the
    // pasted group.
    if ((s->readerFlags & graphread::elementsOnly) && h->groupNumber == 0) h->groupNumber = kPastedGroupLink;
    // The length of a bitmap record carries no meaning (older writers stored
    // none); the class reads its record by its own fields.
    return h->dataLength >= 0 || h->type == elementtype::bitmap ? 1 : 0;
}

bool isPageSide(int64_t side) { return side > 0 && side <= kCoordinateMax; }

int64_t getBytesLeft(GraphStream* s) { return getStreamBytesLeft(s->stream); }

// A length that cannot be told counts as enough, so the reads that follow must still check their
// own results.
bool holdsBytes(GraphStream* s, int64_t bytes) {
    const int64_t left = getBytesLeft(s);
    return left < 0 || bytes <= left;
}

int16_t skipElementData(GraphStream* s, const ElementFileHeader* h) {
    // readElementHeader lets a negative length through for bitmaps only; such a record cannot be
    // skipped by its length.
    if (h->dataLength < 0) return 0;
    if (h->dataLength == 0) return 1;
    // Seeking beyond the end succeeds; a reading check keeps a cut file from
    // passing as whole.
    const int32_t at = tellStream(s->stream);
    // The sum of position and length must fit in an int32. For 100 data bytes this moves 99 ahead
    // and reads the last one, which leaves the stream at the next header.
    if (at < 0 || h->dataLength > INT32_MAX - at || !seekStream(s->stream, 1, h->dataLength - 1)) return 0;
    uint8_t last;
    return readBytes(s->stream, &last, 1);
}

// The group number goes in unchanged because writeElementHeader negates it. The data length of 0
// is a placeholder to be set before the header is written.
ElementFileHeader makeElementFileHeader(const GraphElement* e) {
    return {e->type, uint8_t(e->flags & elementflag::storedMask), e->nameLength, e->groupNumber, 0};
}

int32_t convertOldUnits(const GraphStream* s, int32_t value) {
    if (s->writing || s->version >= graphversion::longHeaders) return value;
    return int32_t(std::lround(double(value) * kOldUnitsPerNewUnit));
}

int16_t readCoordinate(GraphStream* s, int32_t* value) {
    uint8_t b[3];
    if (!readBytes(s->stream, b, 3)) return shortRead(s);
    // Bytes FF FF FF give 0xFFFFFF; bit 23 is set, so subtracting 0x1000000 yields -1. The unit
    // conversion comes after this, on the signed value.
    int32_t v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16);
    if (v & 0x800000) v -= 0x1000000;
    *value = convertOldUnits(s, v);
    return 1;
}

int16_t writeCoordinate(GraphStream* s, int32_t value) {
    if (value < kCoordinateMin || value > kCoordinateMax) return 0;
    // The unsigned conversion gives the two's complement bits, so -2 is written as FE FF FF.
    const uint32_t u = uint32_t(value);
    const uint8_t b[3] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16)};
    return writeBytes(s->stream, b, 3);
}

int16_t readColour(GraphStream* s, ColourRecord* c) {
    if (wideColours(s)) {
        int16_t v[4];
        for (int16_t& x : v)
            if (!readInt16(s->stream, &x)) return shortRead(s);
        *c = {v[0], v[1], v[2], v[3]};
        s->attributeBytes += 8;
    } else {
        uint8_t b[3];
        if (!readBytes(s->stream, b, 3)) return shortRead(s);
        *c = {b[0], b[1], b[2], 0};
        s->attributeBytes += 3;
    }
    // Up to and including version 0x60000, a grey with no black part gets one derived from its
    // level: 0, 0, 0 gets black 255, while 255, 255, 255 keeps 0.
    if (s->version <= graphversion::wideColours && c->red == c->green && c->red == c->blue && c->black == 0)
        c->black = int16_t(255 - c->red);
    return 1;
}

// Unlike readColour, this leaves attributeBytes alone; the line and fill writers include the eight
// bytes of each colour in their own sums.
int16_t writeColour(GraphStream* s, const ColourRecord* c) {
    return writeInt16(s->stream, c->red) && writeInt16(s->stream, c->green) && writeInt16(s->stream, c->blue) &&
           writeInt16(s->stream, c->black);
}

int16_t readLineAttributes(GraphStream* s, ElementLineAttr* line) {
    *line = {};
    if (!readColour(s, &line->colour)) return 0;
    uint8_t b[3];
    if (!readBytes(s->stream, b, 3)) return shortRead(s);
    s->attributeBytes += 3;
    // The low 15 bits of the word are the width and its top bit is the high bit of the mode, whose
    // low bit is bit 7 of the third byte. Word 0x8005 with byte 0x96 gives width 5, mode 3, start
    // end 2, finish end 1, style 1 and packed 0x1816.
    const uint16_t w = uint16_t(b[0] | b[1] << 8);
    const uint8_t bits = b[2];
    line->width = int16_t(convertOldUnits(s, w & 0x7FFF));
    const uint16_t mode = uint16_t(((w >> 15) & 1) << 1 | (bits >> 7));
    line->packed = uint16_t((bits & 3) | (bits >> 2 & 3) << 2 | (bits >> 4 & 7) << 4 | mode << 11);
    return 1;
}

int16_t writeLineAttributes(GraphStream* s, const ElementLineAttr* line) {
    const ElementLineFields f = getLineFields(*line);
    // The width is cut to 15 bits because the top bit belongs to the mode; this mirrors
    // readLineAttributes.
    const uint16_t w = uint16_t((line->width & 0x7FFF) | ((f.mode >> 1) & 1) << 15);
    const uint8_t bits = uint8_t((f.startEnd & 3) | (f.finishEnd & 3) << 2 | (f.style & 7) << 4 | (f.mode & 1) << 7);
    // Eight bytes of colour, two of the width word and one of packed bits.
    s->attributeBytes += 11;
    return writeColour(s, &line->colour) && writeInt16(s->stream, int16_t(w)) && writeByte(s, bits);
}

int16_t readFillAttributes(GraphStream* s, ElementFillAttr* fill) {
    *fill = {};
    if (!readColour(s, &fill->colour) || !readColour(s, &fill->background)) return 0;
    // The oldest layout has just two words behind the colours. A second word of 0x0A05 means kind
    // 2, style bit 0x10 set and preset 5.
    if (s->version < graphversion::longHeaders) {
        int16_t angle, w;
        if (!readInt16(s->stream, &angle) || !readInt16(s->stream, &w)) return shortRead(s);
        s->attributeBytes += 4;
        fill->angle = angle;
        fill->kind = uint8_t((w >> 8) & 7);
        if (w & 0x0800) fill->style |= 0x10;
        setFillPreset(fill, int16_t(w & 0xFF));
        // Only kind 4 keeps the background read from the file; the others get white.
        if (fill->kind != 4) fill->background = {255, 255, 255, 0};
        return 1;
    }
    // Both later layouts hold six words, so they are read and counted before the version decides
    // what they mean.
    int16_t word[6];
    for (int16_t& x : word)
        if (!readInt16(s->stream, &x)) return shortRead(s);
    s->attributeBytes += 12;
    if (s->version < graphversion::currentFill) {
        takeSecondLayout(fill, word);
        return 1;
    }
    fill->angle = word[0];
    fill->kind = uint8_t(word[1] & 7);
    fill->style = uint8_t(uint16_t(word[1]) >> 8);
    fill->spacing = word[2];
    fill->hatchA = word[3];
    fill->hatchB = word[4];
    // The last word holds two fields: 0x0203 gives hatchC 3 and hatchD 2. Before version 0x50001
    // the high byte is ignored and hatchD is 1.
    fill->hatchC = uint8_t(word[5] & 0xFF);
    fill->hatchD = s->version >= graphversion::hatchD ? uint8_t(uint16_t(word[5]) >> 8) : 1;
    return 1;
}

int16_t writeFillAttributes(GraphStream* s, const ElementFillAttr* fill) {
    // Two colours of eight bytes and six words of two bytes.
    s->attributeBytes += 28;
    return writeColour(s, &fill->colour) && writeColour(s, &fill->background) && writeInt16(s->stream, fill->angle) &&
           writeInt16(s->stream, int16_t((fill->kind & 7) | fill->style << 8)) &&
           writeInt16(s->stream, fill->spacing) && writeInt16(s->stream, fill->hatchA) &&
           writeInt16(s->stream, fill->hatchB) && writeInt16(s->stream, int16_t(fill->hatchC | fill->hatchD << 8));
}

int16_t readMarker(GraphStream* s, MarkerRecord* marker) {
    uint8_t symbol;
    if (!readCoordinate(s, &marker->size)) return 0;
    if (!readByte(s, &symbol)) return shortRead(s);
    marker->symbol = symbol;
    // readCoordinate does not count its bytes, so the three of the size are added here with the
    // one of the symbol. Coordinates that a class reads itself belong in its fixedBytes.
    s->attributeBytes += 4;
    return 1;
}

int16_t writeMarker(GraphStream* s, const MarkerRecord* marker) {
    s->attributeBytes += 4;
    // The symbol is stored in one byte, so only values from 0 to 255 come back unchanged.
    return writeCoordinate(s, marker->size) && writeByte(s, uint8_t(marker->symbol));
}

int16_t matchDataLength(const GraphStream* s, ElementFileHeader* h, int32_t fixedBytes) {
    // Call this once the attributes are read and before the name. With 12 fixed bytes, 11
    // attribute bytes and a name length of 5, a data length of 28 passes with the name and 23
    // passes without it.
    const int64_t base = int64_t(fixedBytes) + s->attributeBytes;
    if (h->dataLength == base + h->nameLength) return 1;
    if (h->dataLength != base) return 0;
    h->nameLength = 0;
    return 1;
}

int16_t readElementName(GraphStream* s, char* name, int16_t length) {
    // Terminated first, so the name is an empty string when there is none or when the read fails.
    name[0] = 0;
    if (length <= 0) return 1;
    if (!readBytes(s->stream, name, length)) return shortRead(s);
    name[length] = 0;
    return 1;
}

int16_t adoptReadElement(GraphStream* s, const ElementFileHeader* h, GraphElement* e) {
    if (!e) {
        s->done = 1;
        s->outOfMemory = 1;
        return 0;
    }
    e->flags = h->flags;
    // The number stays as it was read, negative for members, so it is not yet a group number of
    // the document.
    e->groupNumber = h->groupNumber;
    return 1;
}

int16_t addFontToTable(GraphStream* s, int16_t fontId) {
    FontTableEntry entry{};
    int16_t codePage;
    getFontName(fontId, entry.name, &codePage);
    entry.fontId = fontId;
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const auto* e = static_cast<const FontTableEntry*>(getArrayItem(&s->fonts, i));
        // Both id and name must match, so one id can appear under two names; fontIndexOf then
        // finds the earlier entry.
        if (e->fontId == fontId && std::strcmp(e->name, entry.name) == 0) return 1;
    }
    if (appendArrayItem(&s->fonts, &entry)) return 1;
    showMessage(ids::graph::outOfMemory, 1);
    s->done = 1;
    s->outOfMemory = 1;
    return 0;
}

int16_t fontIndexOf(const GraphStream* s, int16_t fontId) {
    for (int32_t i = 0; i < s->fonts.count; ++i)
        if (static_cast<const FontTableEntry*>(getArrayItem(&s->fonts, i))->fontId == fontId) return int16_t(i);
    return -1;
}

int16_t fontIdAt(const GraphStream* s, int16_t index) {
    // The index may come straight from a file, so it is checked before the table is accessed.
    if (index < 0 || index >= s->fonts.count) return 1;
    return static_cast<const FontTableEntry*>(getArrayItem(&s->fonts, index))->fontId;
}

// Charts are matched by address, so a chart must be in the list before elements ask for its key.
// The first entry has key 2 and the third 6, which leaves 0 free to mean none.
int32_t chartKeyOf(const GraphStream* s, const void* chart) {
    for (int32_t i = 0; i < s->charts.count; ++i)
        if (getArrayPtr(&s->charts, i) == chart) return 2 * (i + 1);
    return 0;
}
