// Reading the headers, index entries and records of shape files.
#include "io/graphics/shapefile.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "framework/files/streamfile.h"
#include "platform/os/byteorder.h"

namespace {

using os::loadBe32;
using os::loadLe32;

double loadLeDouble(const uint8_t* p) {
    const uint64_t bits = uint64_t{loadLe32(p)} | (uint64_t{loadLe32(p + 4)} << 32);
    return std::bit_cast<double>(bits);
}

double readDouble(const os::ByteReader& r, int64_t pos) {
    r.need(pos, 8);
    return loadLeDouble(r.data + pos);
}

// Offsets arrive in 64 bits because the index counts in 16-bit words; one above 0x7FFFFFFF would
// wrap in the cast to the 32-bit seek position, so it is refused.
bool seekTo(StreamFile* stream, int64_t offset) {
    return offset >= 0 && offset <= 0x7FFFFFFF && seekStream(stream, 0, static_cast<int32_t>(offset));
}

// The bytes of the content of a polyline or polygon record before its
// points: shape type, box, part and point counts, part starts.
constexpr int64_t kPolyFixedBytes = 44;
constexpr int64_t kMultipointFixedBytes = 40;

bool readPoints(const os::ByteReader& r, int64_t at, int64_t count, ShapeRecord* record) {
    record->xy.resize(static_cast<size_t>(2 * count));
    for (int64_t i = 0; i < 2 * count; ++i) {
        const double v = readDouble(r, at + 8 * i);
        if (!std::isfinite(v)) return false;
        record->xy[static_cast<size_t>(i)] = v;
    }
    return true;
}

// How many blocks of extra values (a range and one value a point) the
// records of a type may carry after their X and Y: Z kinds the Z values and
// optionally the M values, M kinds optionally the M values.
struct ExtraBlocks {
    int64_t least, most;
};

ExtraBlocks extraBlocks(int32_t type) {
    if (type >= shapetype::pointZ && type <= shapetype::multipointZ) return {1, 2};
    if (type >= shapetype::pointM && type <= shapetype::multipointM) return {0, 1};
    return {0, 0};
}

// Whether `size` bytes are `fixed` bytes of X and Y data followed by one of
// the allowed numbers of extra blocks of `blockBytes` each.
bool fitsSize(int64_t size, int64_t fixed, int64_t blockBytes, ExtraBlocks extra) {
    // A multipointZ record of 2 points has 40 + 32 = 72 fixed bytes and blocks of 16 + 16 = 32, so
    // only 104 (Z) and 136 (Z and M) pass; 72 is refused because a Z kind needs at least one
    // block.
    for (int64_t k = extra.least; k <= extra.most; ++k)
        if (size == fixed + k * blockBytes) return true;
    return false;
}

bool parseRecord(const os::ByteReader& r, int32_t fileType, ShapeRecord* record) {
    record->type = r.i32(0);
    // One ShapeRecord is reused for many records, so leftovers of the previous one are cleared
    // before the early returns, which null shapes take too.
    record->partStarts.clear();
    record->xy.clear();
    const auto size = static_cast<int64_t>(r.size);
    if (record->type == shapetype::null) return size == 4;
    if (record->type != fileType) return false;
    const ExtraBlocks extra = extraBlocks(record->type);
    switch (plainShapeType(record->type)) {
        case shapetype::point: return fitsSize(size, 20, 8, extra) && readPoints(r, 4, 1, record);
        case shapetype::multipoint: {
            const int64_t points = r.i32(36);
            // Dividing the room left by 16 bytes a point bounds the count, so the products below
            // and the buffer of readPoints cannot outgrow the content.
            if (points < 0 || points > (size - kMultipointFixedBytes) / 16) return false;
            return fitsSize(size, kMultipointFixedBytes + 16 * points, 16 + 8 * points, extra) &&
                   readPoints(r, 40, points, record);
        }
        case shapetype::polyline:
        case shapetype::polygon: {
            const int64_t parts = r.i32(36), points = r.i32(40);
            // Counts bounded by the content before anything is allocated.
            if (parts < 0 || points < 0 || parts > (size - kPolyFixedBytes) / 4) return false;
            // With 2 parts the points begin at 44 + 8 = 52, so 10 points make a plain record of
            // 212 bytes. The check of parts above keeps pointsAt within size.
            const int64_t pointsAt = kPolyFixedBytes + 4 * parts;
            if (points > (size - pointsAt) / 16 || !fitsSize(size, pointsAt + 16 * points, 16 + 8 * points, extra))
                return false;
            record->partStarts.resize(static_cast<size_t>(parts));
            int64_t previous = 0;
            for (int64_t k = 0; k < parts; ++k) {
                const int64_t start = r.i32(kPolyFixedBytes + 4 * k);
                // Starts may repeat, which gives an empty part, but must not fall, and each must
                // be below the point count, since the import indexes the points with them.
                if (start < previous || start >= points) return false;
                record->partStarts[static_cast<size_t>(k)] = static_cast<int32_t>(start);
                previous = start;
            }
            return readPoints(r, pointsAt, points, record);
        }
        default: return false;
    }
}

} // namespace

int32_t plainShapeType(int32_t type) {
    switch (type) {
        case shapetype::null:
        case shapetype::point:
        case shapetype::polyline:
        case shapetype::polygon:
        case shapetype::multipoint: return type;
        case shapetype::pointZ:
        case shapetype::polylineZ:
        case shapetype::polygonZ:
        case shapetype::multipointZ:
        case shapetype::pointM:
        case shapetype::polylineM:
        case shapetype::polygonM:
        // The Z and M types are the plain number plus 10 or 20, so 15 and 25 both give 5.
        case shapetype::multipointM: return type % 10;
        default: return -1;
    }
}

bool readShapeHeader(StreamFile* stream, ShapeHeader* header) {
    uint8_t raw[kShapeHeaderSize];
    if (!seekStream(stream, 0, 0) || !readBytes(stream, raw, kShapeHeaderSize)) return false;
    if (static_cast<int32_t>(loadBe32(raw)) != kShapeFileCode) return false;
    if (static_cast<int32_t>(loadLe32(raw + 28)) != kShapeVersion) return false;
    // The length is stored in 16-bit words, big-endian like the file code, while the version, type
    // and box are little-endian. Doubling in 64 bits keeps a large value from overflowing.
    header->fileBytes = 2 * int64_t{static_cast<int32_t>(loadBe32(raw + 24))};
    header->type = static_cast<int32_t>(loadLe32(raw + 32));
    header->xMin = loadLeDouble(raw + 36);
    header->yMin = loadLeDouble(raw + 44);
    header->xMax = loadLeDouble(raw + 52);
    header->yMax = loadLeDouble(raw + 60);
    return std::isfinite(header->xMin) && std::isfinite(header->yMin) && std::isfinite(header->xMax) &&
           std::isfinite(header->yMax);
}

int32_t shapeIndexEntries(const ShapeHeader& indexHeader) {
    // Each entry takes 8 bytes after the 100-byte header: 124 bytes give 3 entries, and a length
    // below the header's gives 0.
    const int64_t entries = (indexHeader.fileBytes - kShapeHeaderSize) / 8;
    return entries < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(entries, 0x7FFFFFFF));
}

bool readShapeIndexEntry(StreamFile* index, int32_t entry, int64_t* offset, int64_t* length) {
    uint8_t raw[8];
    if (!seekTo(index, kShapeHeaderSize + 8 * int64_t{entry}) || !readBytes(index, raw, 8)) return false;
    *offset = 2 * int64_t{static_cast<int32_t>(loadBe32(raw))};
    *length = 2 * int64_t{static_cast<int32_t>(loadBe32(raw + 4))};
    return *offset >= kShapeHeaderSize && *length >= 4;
}

bool readShapeRecord(StreamFile* main, int32_t number, int64_t offset, int64_t length, int32_t fileType,
                     ShapeRecord* record) {
    uint8_t head[8];
    if (!seekTo(main, offset) || !readBytes(main, head, 8)) return false;
    // Number and length are stored in the record's own header as well, so an index that does not
    // belong to this file can be caught before the content is read.
    if (static_cast<int32_t>(loadBe32(head)) != number) return false;
    if (2 * int64_t{static_cast<int32_t>(loadBe32(head + 4))} != length) return false;
    const int64_t left = getStreamBytesLeft(main);
    // The length is held against the bytes left before the buffer is allocated, so a damaged one
    // cannot ask for more memory than the file has bytes.
    if (length < 4 || left < 0 || length > left || length > 0x7FFFFFFF) return false;
    std::vector<uint8_t> content(static_cast<size_t>(length));
    if (!readBytes(main, content.data(), static_cast<int32_t>(length))) return false;
    // Content too short for the counts it should hold makes the reader throw, and this turns that
    // into the plain false of other damage.
    try {
        return parseRecord(os::ByteReader(content.data(), content.size()), fileType, record);
    } catch (const os::ByteRangeError&) {
        return false;
    }
}

// Raises *largest and adds to *parts without resetting them, so the totals run on over several
// files; the caller sets the start values.
bool scanShapeRecords(StreamFile* main, StreamFile* index, const ShapeHeader& indexHeader, int32_t* largest,
                      int64_t* parts) {
    const int32_t entries = shapeIndexEntries(indexHeader);
    for (int32_t i = 0; i < entries; ++i) {
        int64_t offset = 0, length = 0;
        uint8_t raw[44];
        if (!readShapeIndexEntry(index, i, &offset, &length)) return false;
        if (!seekTo(main, offset + 8) || !readBytes(main, raw, 4)) return false;
        // The type is read alone first, since a null record may have just 4 bytes and be the last
        // in the file.
        if (length == 4 && loadLe32(raw) == shapetype::null) continue;
        if (length < 44 || !readBytes(main, raw + 4, 40)) return false;
        const auto count = static_cast<int32_t>(loadLe32(raw + 36)), points = static_cast<int32_t>(loadLe32(raw + 40));
        if (count < 0 || points < 0) return false;
        *largest = std::max(*largest, points);
        *parts += count;
    }
    return true;
}
