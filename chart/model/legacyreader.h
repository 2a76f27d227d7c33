// The reader of legacy chart records: primitive reads that check every byte
// against what is left of the record, and the readers of the blocks of the
// oldest layout (versions 12 to 21) with the steps that bring a record of
// those versions to the shape of version 37.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chart/model/legacychart.h"

struct DynArray;
struct StreamFile;

// Thrown by the primitive reads; outOfMemory tells a failed allocation from
// a damaged or short record.
struct LegacyReadError {
    bool outOfMemory;
};

struct LegacyReader {
    StreamFile* stream;
    const DynArray* fontTable;
    int16_t version;
    int64_t bytesLeft; // -1: the stream cannot tell
    // The fonts looked up so far: a record names a few faces many times.
    std::vector<std::pair<std::string, int16_t>> fonts;
    // The same for the old font numbers before version 20 (number, font).
    std::vector<std::pair<int16_t, int16_t>> oldFonts = {};

    int16_t lookUpFont(const std::string& face);
    void take(void* buffer, int64_t count);
    // Refuses `count` items of at least `itemBytes` bytes that cannot be behind the position.
    void require(int64_t count, int64_t itemBytes) const;
    int16_t be16();
    int16_t le16();
    int32_t le32();
    int32_t be32();
    double f64();
    void colour(uint8_t (&c)[4]) { take(c, 4); }
    // Bytes up to the NUL; the first `limit` characters are kept.
    std::string zstr(size_t limit);
    // `n` bytes as a text (a NUL added; the text ends at its first NUL).
    std::string bytes(int32_t n);
    // LE32 n then n bytes; n = 0 is no text.
    LegacyText counted();
    int32_t size() { return version >= 25 ? le32() : be16() * 1000; }
    // A font reference of the oldest layout: an index into the record's font
    // table from version 20 on, an old font number before.
    int16_t font();
    void fill(LegacyFill& f);
    void textAttr(LegacyTextAttr& a);
};

// Code table of the layout mode and the axis option word before version 35.
int16_t remapLayoutCode(int16_t v);
// The oldest texts (symbol codes, '^' and '_' markers) as markup; a failed
// conversion is a lack of memory.
std::string convertOldText(const std::string& legacy);
// A stored length of the oldest layout in the units of later records.
int32_t convertOldLength(int16_t v);

// The header, 21 axis blocks and the table-layout block of versions 12 to 21.
void readOldRecordBody(LegacyReader& r, LegacyChart& c);
// The number of data columns whose type code (row 0 of the cells) is n.
int32_t countColumnType(const LegacyChart& c, int n);
// Rebuilds the option flags of the template and of every slot from the chart
// kind and subtype.
void rebuildOptionFlags(LegacyChart& c);
// The conversion of a record of versions 12 to 21 that needs the read data:
// kind fix-ups, messages, deviation colours and the sizes of the titles,
// measured in the drawing context of the chart's window. 1, or 0 when a
// title could not be measured.
int convertOldRecord(Chart* chart, LegacyChart& c, int16_t version);
// Records before 33 kept the limits of the bottom axis on the first and last
// category; they are widened by half a category on either side (versions
// before 22 by a whole category first).
void fixBefore33(LegacyChart& c, int16_t version);
// Copies the template curve's shared items into the 33 slots. 1, or 0.
int spreadTemplateCurve(LegacyChart& c);
