// The TIFF writer: one little-endian directory, the picture top row first in
// strips of about 8000 bytes, each compressed with LZW.
#include <algorithm>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graphics/bitmapfile.h"
#include "graphics/lzw.h"
#include "graphics/tifftags.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Writes a bitmap as a TIFF picture into an open stream. planStrips decides how many rows go into
// a strip, buildHead lays out header, directory and the values they refer to, and writeTiffBody
// then writes the strips one after another. Strip sizes are known only after compression, so their
// place is written first with zeros and filled in at the end. Offsets inside the picture count
// from its own header, while seeks add the stream position where it began. Failures and cancelling
// travel as a TiffFailure to writeTiff, which turns them into a result code.
constexpr uint16_t kShort = tifftype::shortValue, kLong = tifftype::longValue, kRational = tifftype::rational;

// How the picture is cut into strips.
struct StripPlan {
    int32_t rowSize; // packed bytes of one row
    int32_t rowsPerStrip;
    int32_t strips;
};

StripPlan planStrips(const BitmapFileInfo& info) {
    StripPlan p{};
    // Rounds up to whole bytes: 100 pixels of 1 bit take 13 bytes. It must not be zero, as it
    // divides below; writeTiff has checked depth and width.
    p.rowSize = static_cast<int32_t>((int64_t{info.bitsPerPixel} * info.width + 7) / 8);
    int64_t stripSize = std::max<int64_t>(8000, p.rowSize);
    const int64_t picture = (int64_t{info.bytesPerRow} + 3) / 4 * 4 * info.height;
    // A picture smaller than one strip is cut at two thirds of its size: 20 rows of 300 bytes make
    // 6000, so strips aim at 4000 bytes, 13 rows each, and there are two.
    if (picture < stripSize) stripSize = picture * 2 / 3;
    p.rowsPerStrip = static_cast<int32_t>(std::max<int64_t>(1, stripSize / p.rowSize));
    // Whole rows in every strip: a picture whose rows are wider than their
    // packed pixels still gets one strip per rowsPerStrip rows.
    p.rowsPerStrip = std::min(p.rowsPerStrip, info.height);
    p.strips = (info.height + p.rowsPerStrip - 1) / p.rowsPerStrip;
    return p;
}

void putEntry(std::vector<uint8_t>& d, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    os::putLe16(d, tag);
    os::putLe16(d, type);
    os::putLe32(d, count);
    // A single SHORT fills the first half of the four-byte value field and zeros the rest. Other
    // entries store a LONG or the offset of values kept elsewhere.
    if (type == kShort && count == 1) {
        os::putLe16(d, static_cast<uint16_t>(value));
        os::putLe16(d, 0);
    } else {
        os::putLe32(d, value);
    }
}

// The header, the directory and the values it points to, up to the strip
// table T. `byteCountAt` gets the offset of entry 279's value.
std::vector<uint8_t> buildHead(const BitmapFileInfo& info, const StripPlan& plan, uint32_t* tableAt,
                               uint32_t* byteCountAt) {
    const int bits = info.bitsPerPixel;
    const bool colourMap = bits == 4 || bits == 8;
    // Must match the number of putEntry calls below, because every offset is derived from it. The
    // strip height entry appears only with two or more strips, the colour map only at 4 or 8 bits.
    const uint32_t entries = 12 + (plan.strips >= 2 ? 1 : 0) + (colourMap ? 1 : 0);
    const uint32_t d = 12 * entries;
    const uint32_t mapEntries = colourMap ? 1u << bits : 0;
    // Header, entry count, entries and the closing link take d + 14 bytes, and the two resolutions
    // 16 more. At 24 bits three SHORTs follow; otherwise the colour map, if there is one. An 8-bit
    // picture in several strips has 14 entries, so d is 168, the map starts at 198 and T at 1734.
    const uint32_t t = bits == 24 ? d + 36 : d + 30 + 2 * 3 * mapEntries;
    const uint32_t m = static_cast<uint32_t>(plan.strips);
    std::vector<uint8_t> h;
    h.push_back('I');
    h.push_back('I');
    os::putLe16(h, 42);
    os::putLe32(h, 8);
    os::putLe16(h, static_cast<uint16_t>(entries));
    putEntry(h, tifftag::newSubfileType, kLong, 1, 0);
    putEntry(h, tifftag::imageWidth, kLong, 1, static_cast<uint32_t>(info.width));
    putEntry(h, tifftag::imageLength, kLong, 1, static_cast<uint32_t>(info.height));
    putEntry(h, tifftag::bitsPerSample, kShort, bits == 24 ? 3 : 1, bits == 24 ? d + 30 : static_cast<uint32_t>(bits));
    putEntry(h, tifftag::compression, kShort, 1, tiffcompression::lzw);
    putEntry(h, tifftag::photometric, kShort, 1, bits == 1 ? 1 : bits == 24 ? 2 : 3);
    putEntry(h, tifftag::stripOffsets, kLong, m, t); // with one strip: its data, at T
    putEntry(h, tifftag::samplesPerPixel, kShort, 1, bits == 24 ? 3 : 1);
    if (m >= 2) putEntry(h, tifftag::rowsPerStrip, kLong, 1, static_cast<uint32_t>(plan.rowsPerStrip));
    *byteCountAt = static_cast<uint32_t>(h.size()) + 8;
    // With one strip the count itself belongs here, and writeTiffBody fills it in later; with
    // more, this is the offset of the counts, which follow the m strip offsets.
    putEntry(h, tifftag::stripByteCounts, kLong, m, m >= 2 ? t + 4 * m : 0);
    putEntry(h, tifftag::xResolution, kRational, 1, d + 14);
    putEntry(h, tifftag::yResolution, kRational, 1, d + 22);
    putEntry(h, tifftag::resolutionUnit, kShort, 1, 2);
    if (colourMap) putEntry(h, tifftag::colorMap, kShort, 3 * mapEntries, d + 30);
    // No further directory follows.
    os::putLe32(h, 0);
    os::putLe32(h, static_cast<uint32_t>(info.resolutionX));
    os::putLe32(h, 1);
    os::putLe32(h, static_cast<uint32_t>(info.resolutionY));
    os::putLe32(h, 1);
    if (bits == 24)
        for (int i = 0; i < 3; ++i) os::putLe16(h, 8);
    // The map holds all reds, then all greens, then all blues, each widened to 16 bits: 255
    // becomes 65280.
    for (int shift = 16; colourMap && shift >= 0; shift -= 8)
        for (uint32_t i = 0; i < mapEntries; ++i)
            os::putLe16(h, static_cast<uint16_t>(((info.palette[i] >> shift) & 0xFF) * 256));
    *tableAt = t;
    return h;
}

// Row n of the file (0 = the picture's top) in file byte order.
void copyRow(const BitmapFileInfo& info, int32_t n, int32_t rowSize, uint8_t* out) {
    // The bitmap stores its bottom row first, so row 0 of the file is the last row in memory.
    const uint8_t* row = info.bits + int64_t{info.height - 1 - n} * info.bytesPerRow;
    if (info.bitsPerPixel != 24) {
        std::copy(row, row + rowSize, out);
        return;
    }
    // Swaps the first and third byte of each pixel, from blue-green-red to the red-green-blue
    // order of the file.
    for (int32_t x = 0; x + 2 < rowSize; x += 3) {
        out[x] = row[x + 2];
        out[x + 1] = row[x + 1];
        out[x + 2] = row[x];
    }
}

struct TiffFailure {
    int16_t result;
};

int16_t writeAll(StreamFile* stream, const std::vector<uint8_t>& bytes) {
    // An empty vector counts as written, without a call to the stream.
    return bytes.empty() || writeBytes(stream, bytes.data(), static_cast<int32_t>(bytes.size()));
}

int16_t writeTiffBody(StreamFile* stream, ProgressBox* box, const BitmapFileInfo& info) {
    const StripPlan plan = planStrips(info);
    uint32_t tableAt = 0, byteCountAt = 0;
    const std::vector<uint8_t> head = buildHead(info, plan, &tableAt, &byteCountAt);
    const int32_t start = tellStream(stream);
    if (start < 0 || !writeAll(stream, head)) throw TiffFailure{kBitmapFailed};
    std::vector<uint32_t> offsets, counts;
    // Reserves four bytes for the offset and four for the size of each strip, so that the first
    // strip lands right behind the table.
    if (plan.strips >= 2 && !writeAll(stream, std::vector<uint8_t>(8 * plan.strips, 0)))
        throw TiffFailure{kBitmapFailed};
    uint32_t position = tableAt + (plan.strips >= 2 ? 8 * plan.strips : 0);
    std::vector<uint8_t> strip, code;
    strip.reserve(static_cast<size_t>(plan.rowSize) * plan.rowsPerStrip);
    const int32_t divisor = std::max(info.height, 1);
    for (int32_t n = 0; n < info.height; ++n) {
        // The percentage starts at 30 and stays below 100: row 50 of 100 gives 65. A false return
        // means the user cancelled.
        if ((n & 10) == 0 && !updateProgressBox(box, static_cast<int16_t>(n * 70 / divisor + 30), ""))
            throw TiffFailure{kBitmapCancelled};
        strip.resize(strip.size() + plan.rowSize);
        copyRow(info, n, plan.rowSize, strip.data() + strip.size() - plan.rowSize);
        // A strip is complete after rowsPerStrip rows or at the last row, so the final one may be
        // shorter. This yields exactly the planned number of strips, which the reserved table
        // relies on.
        if ((n + 1) % plan.rowsPerStrip != 0 && n + 1 < info.height) continue;
        code.clear();
        compressLzwStrip(strip, code);
        if (!writeAll(stream, code)) throw TiffFailure{kBitmapFailed};
        offsets.push_back(position);
        counts.push_back(static_cast<uint32_t>(code.size()));
        position += static_cast<uint32_t>(code.size());
        strip.clear();
    }
    std::vector<uint8_t> table;
    uint32_t tableOffset = byteCountAt;
    if (plan.strips >= 2) {
        for (uint32_t o : offsets) os::putLe32(table, o);
        for (uint32_t c : counts) os::putLe32(table, c);
        tableOffset = tableAt;
    } else {
        // The only strip's size goes straight into the value field of its directory entry.
        os::putLe32(table, counts.front());
    }
    // After the table is filled in, the stream is moved to the end of the picture, so later writes
    // continue behind it.
    if (!seekStream(stream, 0, start + static_cast<int32_t>(tableOffset)) || !writeAll(stream, table) ||
        !seekStream(stream, 0, start + static_cast<int32_t>(position)))
        throw TiffFailure{kBitmapFailed};
    return kBitmapWritten;
}

bool isTiffDepth(int16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

} // namespace

int16_t writeTiff(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info) {
    // A palette is required at 4 and 8 bits only, since 1-bit pictures are written without a
    // colour map. Unsuitable input fails without a message.
    if (!isTiffDepth(info->bitsPerPixel) || info->width <= 0 || info->height <= 0 || !info->bits ||
        (info->bitsPerPixel <= 8 && info->bitsPerPixel != 1 && !info->palette))
        return kBitmapFailed;
    try {
        return writeTiffBody(stream, box, *info);
    } catch (const TiffFailure& failure) {
        // Cancelling returns its own code and shows no message.
        if (failure.result == kBitmapFailed) showMessage(ids::framework::fileNotWritten, 1, fileName);
        return failure.result;
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return kBitmapFailed;
    }
}
