// The TIFF reader.
#include "io/graphics/tiffimport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/progressbox.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/tifftags.h"
#include "io/graphics/importedbitmap.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kTiffImportMicronsPerInch = 25400;
// Dots per inch without a resolution, and when the resolution comes to 0.
constexpr int16_t kDefaultDpi = 90;
constexpr int16_t kTiffImportFallbackDpi = 92;
// The largest side of an imported element, micrometres (about 500 m).
constexpr int64_t kTiffImportMaxElementSide = int64_t{1} << 29;
// The strip buffer's first size; it grows to the largest strip.
constexpr int32_t kFirstStripBuffer = 10000;
// Rows per strip when the directory does not say.
constexpr uint32_t kDefaultRowsPerStrip = 65535;
// Codes an LZW table holds.
constexpr int32_t kLzwCodes = 4096;
constexpr uint32_t kLzwClear = 256, kLzwEnd = 257, kLzwFirstFree = 258;

// The directory entries the reader keeps, each in a slot of its own.
enum Slot : uint8_t {
    newSubfileType,
    imageWidth,
    imageLength,
    bitsPerSample,
    compression,
    photometric,
    stripOffsets,
    samplesPerPixel,
    rowsPerStrip,
    stripByteCounts,
    xResolution,
    yResolution,
    planarConfiguration,
    grayResponseUnit,
    grayResponseCurve,
    resolutionUnit,
    predictor,
    colorMap,
    t4Options,
    tileWidth,
    extraSamples,
    slotCount
};
constexpr uint16_t kSlotTags[slotCount] = {
    tifftag::newSubfileType,      tifftag::imageWidth,       tifftag::imageLength,       tifftag::bitsPerSample,
    tifftag::compression,         tifftag::photometric,      tifftag::stripOffsets,      tifftag::samplesPerPixel,
    tifftag::rowsPerStrip,        tifftag::stripByteCounts,  tifftag::xResolution,       tifftag::yResolution,
    tifftag::planarConfiguration, tifftag::grayResponseUnit, tifftag::grayResponseCurve, tifftag::resolutionUnit,
    tifftag::predictor,           tifftag::colorMap,         tifftag::t4Options,         tifftag::tileWidth,
    tifftag::extraSamples,
};

int slotOf(uint16_t tag) {
    for (int i = 0; i < slotCount; ++i)
        if (kSlotTags[i] == tag) return i;
    return -1;
}

// Bytes of one value of a field type; 0 for a type the reader does not know.
int32_t valueBytes(uint16_t type) {
    switch (type) {
        case tifftype::byte:
        case tifftype::ascii:
        case tifftype::signedByte: return 1;
        case tifftype::shortValue: return 2;
        case tifftype::longValue: return 4;
        case tifftype::rational: return 8;
        default: return 0;
    }
}

// One kept directory entry. Its values are numbers (a RATIONAL two: the
// numerator, then the denominator), held in the entry when they fit, else
// in a block of their own.
struct TiffEntry {
    uint16_t type = 0;
    uint32_t count = 0;
    bool present = false;
    uint32_t inlineValues[4] = {};
    uint32_t* values = inlineValues;

    uint32_t at(uint32_t i) const { return values[i]; }
    void release() {
        if (values != inlineValues) freeMem(values);
        values = inlineValues;
        std::fill(std::begin(inlineValues), std::end(inlineValues), 0u);
        type = 0;
        count = 0;
        present = false;
    }
    TiffEntry() = default;
    TiffEntry(const TiffEntry&) = delete;
    TiffEntry& operator=(const TiffEntry&) = delete;
};

// The decoding tree of one colour's run-length codes: every node has two
// branches, -1 where no code goes on.
struct CcittNode {
    int16_t next[2] = {-1, -1};
    int16_t run = -1; // -1 inside the tree, kEndOfLine, else the run length
};
constexpr int16_t kEndOfLine = -2;
constexpr int32_t kMaxCcittNodes = 1024;
struct CcittTree {
    CcittNode nodes[kMaxCcittNodes];
    int32_t count = 1;
};

struct RunCode {
    int16_t run;
    const char* bits;
};

// The run-length codes of ITU-T T.4: terminating codes 0 to 63, make-up
// codes from 64 on, for white and for black; the extended make-up codes and
// the end-of-line code are the same for both.
constexpr RunCode kWhiteCodes[] = {
    {0, "00110101"},     {1, "000111"},       {2, "0111"},         {3, "1000"},         {4, "1011"},
    {5, "1100"},         {6, "1110"},         {7, "1111"},         {8, "10011"},        {9, "10100"},
    {10, "00111"},       {11, "01000"},       {12, "001000"},      {13, "000011"},      {14, "110100"},
    {15, "110101"},      {16, "101010"},      {17, "101011"},      {18, "0100111"},     {19, "0001100"},
    {20, "0001000"},     {21, "0010111"},     {22, "0000011"},     {23, "0000100"},     {24, "0101000"},
    {25, "0101011"},     {26, "0010011"},     {27, "0100100"},     {28, "0011000"},     {29, "00000010"},
    {30, "00000011"},    {31, "00011010"},    {32, "00011011"},    {33, "00010010"},    {34, "00010011"},
    {35, "00010100"},    {36, "00010101"},    {37, "00010110"},    {38, "00010111"},    {39, "00101000"},
    {40, "00101001"},    {41, "00101010"},    {42, "00101011"},    {43, "00101100"},    {44, "00101101"},
    {45, "00000100"},    {46, "00000101"},    {47, "00001010"},    {48, "00001011"},    {49, "01010010"},
    {50, "01010011"},    {51, "01010100"},    {52, "01010101"},    {53, "00100100"},    {54, "00100101"},
    {55, "01011000"},    {56, "01011001"},    {57, "01011010"},    {58, "01011011"},    {59, "01001010"},
    {60, "01001011"},    {61, "00110010"},    {62, "00110011"},    {63, "00110100"},    {64, "11011"},
    {128, "10010"},      {192, "010111"},     {256, "0110111"},    {320, "00110110"},   {384, "00110111"},
    {448, "01100100"},   {512, "01100101"},   {576, "01101000"},   {640, "01100111"},   {704, "011001100"},
    {768, "011001101"},  {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"}, {1344, "011011010"},
    {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"}, {1664, "011000"},
    {1728, "010011011"},
};
constexpr RunCode kBlackCodes[] = {
    {0, "0000110111"},
    {1, "010"},
    {2, "11"},
    {3, "10"},
    {4, "011"},
    {5, "0011"},
    {6, "0010"},
    {7, "00011"},
    {8, "000101"},
    {9, "000100"},
    {10, "0000100"},
    {11, "0000101"},
    {12, "0000111"},
    {13, "00000100"},
    {14, "00000111"},
    {15, "000011000"},
    {16, "0000010111"},
    {17, "0000011000"},
    {18, "0000001000"},
    {19, "00001100111"},
    {20, "00001101000"},
    {21, "00001101100"},
    {22, "00000110111"},
    {23, "00000101000"},
    {24, "00000010111"},
    {25, "00000011000"},
    {26, "000011001010"},
    {27, "000011001011"},
    {28, "000011001100"},
    {29, "000011001101"},
    {30, "000001101000"},
    {31, "000001101001"},
    {32, "000001101010"},
    {33, "000001101011"},
    {34, "000011010010"},
    {35, "000011010011"},
    {36, "000011010100"},
    {37, "000011010101"},
    {38, "000011010110"},
    {39, "000011010111"},
    {40, "000001101100"},
    {41, "000001101101"},
    {42, "000011011010"},
    {43, "000011011011"},
    {44, "000001010100"},
    {45, "000001010101"},
    {46, "000001010110"},
    {47, "000001010111"},
    {48, "000001100100"},
    {49, "000001100101"},
    {50, "000001010010"},
    {51, "000001010011"},
    {52, "000000100100"},
    {53, "000000110111"},
    {54, "000000111000"},
    {55, "000000100111"},
    {56, "000000101000"},
    {57, "000001011000"},
    {58, "000001011001"},
    {59, "000000101011"},
    {60, "000000101100"},
    {61, "000001011010"},
    {62, "000001100110"},
    {63, "000001100111"},
    {64, "0000001111"},
    {128, "000011001000"},
    {192, "000011001001"},
    {256, "000001011011"},
    {320, "000000110011"},
    {384, "000000110100"},
    {448, "000000110101"},
    {512, "0000001101100"},
    {576, "0000001101101"},
    {640, "0000001001010"},
    {704, "0000001001011"},
    {768, "0000001001100"},
    {832, "0000001001101"},
    {896, "0000001110010"},
    {960, "0000001110011"},
    {1024, "0000001110100"},
    {1088, "0000001110101"},
    {1152, "0000001110110"},
    {1216, "0000001110111"},
    {1280, "0000001010010"},
    {1344, "0000001010011"},
    {1408, "0000001010100"},
    {1472, "0000001010101"},
    {1536, "0000001011010"},
    {1600, "0000001011011"},
    {1664, "0000001100100"},
    {1728, "0000001100101"},
};
constexpr RunCode kSharedCodes[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};
constexpr RunCode kEndOfLineCode{kEndOfLine, "000000000001"};

void addCode(CcittTree& tree, const RunCode& code) {
    int32_t node = 0;
    for (const char* b = code.bits; *b; ++b) {
        const int bit = *b - '0';
        if (tree.nodes[node].next[bit] < 0) tree.nodes[node].next[bit] = static_cast<int16_t>(tree.count++);
        node = tree.nodes[node].next[bit];
    }
    tree.nodes[node].run = code.run;
}

struct CcittTrees {
    CcittTree white, black;
    CcittTrees() {
        for (const RunCode& c : kWhiteCodes) addCode(white, c);
        for (const RunCode& c : kBlackCodes) addCode(black, c);
        for (const RunCode& c : kSharedCodes) {
            addCode(white, c);
            addCode(black, c);
        }
        addCode(white, kEndOfLineCode);
    }
};

const CcittTrees& ccittTrees() {
    static const CcittTrees trees;
    return trees;
}

// The strings of the LZW table past the 256 single bytes: each lies in the
// strip's output already (a string is the one decoded before it and the
// first byte after it), so an entry is the place of its first occurrence
// there and its length.
// A strip holds less than 2^32 bytes (a picture at most kMaxTiffPixelBytes),
// so an entry takes 8 bytes and the table stays in the processor's nearest
// cache.
struct LzwEntry {
    uint32_t offset;
    uint32_t length;
};
struct LzwTable {
    LzwEntry entries[kLzwCodes];
};
static_assert(kMaxTiffPixelBytes < (int64_t{1} << 32));

// The state of one import.
struct TiffReader {
    StreamFile* stream = nullptr;
    ProgressBox* progress = nullptr;
    int64_t maxPixelBytes = kMaxTiffPixelBytes;
    int32_t start = 0;     // stream position of the header
    int64_t fileBytes = 0; // from the header on
    bool bigEndian = false;
    TiffEntry slots[slotCount];
    // What went wrong, as the entry maps it to its result.
    bool readError = false;
    bool noMemory = false;
    bool formatError = false;
    bool cancelled = false;
    // The picture's layout.
    uint32_t width = 0, height = 0;
    uint32_t rowsPerStrip = 0;
    uint32_t strips = 0;
    int32_t bitsPerPixel = 0;
    int64_t rowBytes = 0;
    int64_t imageBytes = 0;
    uint16_t photometric = 0;
    uint16_t compression = tiffcompression::none;
    bool fillBits = false;          // T.4: every end-of-line code ends a byte
    int32_t alphaKind = 0;          // RGBA: 1 premultiplied, else plain alpha; 0 no alpha
    int32_t storedBitsPerPixel = 0; // of the decoded rows (32 for RGBA), else bitsPerPixel
    int16_t resolution = kDefaultDpi;
    // The strip buffer and the LZW table, allocated once.
    uint8_t* strip = nullptr;
    int32_t stripCapacity = 0;
    LzwTable* lzw = nullptr;

    TiffReader() = default;
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;
    ~TiffReader() {
        for (TiffEntry& e : slots) e.release();
        freeMem(strip);
        freeMem(lzw);
    }
    const TiffEntry& slot(Slot s) const { return slots[s]; }
    bool has(Slot s) const { return slots[s].present; }
    uint32_t first(Slot s, uint32_t fallback) const { return has(s) && slots[s].count ? slots[s].at(0) : fallback; }
};

// Shows a text of ours as message 0x17EB0000.
void tellProblem(const char* text) { showMessage(ids::tiffimport::cannotImport, 1, text); }

template <typename... Values>
void tellProblem(const char* format, Values... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    tellProblem(static_cast<const char*>(text));
}

// Shows the problem and marks the picture refused.
template <typename... Values>
bool refuse(TiffReader* r, const char* format, Values... values) {
    tellProblem(format, values...);
    r->formatError = true;
    return false;
}

// Shows the box of `id` and marks the picture refused.
template <typename... Values>
bool refuseWith(TiffReader* r, StringId id, Values... values) {
    showMessage(id, 1, values...);
    r->formatError = true;
    return false;
}

// Reads `n` bytes or marks a read error.
bool readTiffImportExact(TiffReader* r, void* out, int32_t n) {
    if (n <= 0) return true;
    if (readBytes(r->stream, out, n)) return true;
    r->readError = true;
    return false;
}

// Seeks to `offset` from the header, or marks a read error.
bool seekToTiffImport(TiffReader* r, int64_t offset) {
    const int64_t at = r->start + offset;
    if (offset < 0 || at > INT32_MAX || !seekStream(r->stream, 0, static_cast<int32_t>(at))) {
        r->readError = true;
        return false;
    }
    return true;
}

uint32_t load16(const TiffReader* r, const uint8_t* p) { return r->bigEndian ? os::loadBe16(p) : os::loadLe16(p); }
uint32_t load32(const TiffReader* r, const uint8_t* p) { return r->bigEndian ? os::loadBe32(p) : os::loadLe32(p); }

// The values of a field from their bytes (`count` values of `size` bytes).
void decodeValues(const TiffReader* r, uint16_t type, const uint8_t* bytes, uint32_t count, uint32_t* out) {
    const int32_t size = valueBytes(type);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + int64_t{i} * size;
        switch (size) {
            case 1: out[i] = p[0]; break;
            case 2: out[i] = load16(r, p); break;
            case 4: out[i] = load32(r, p); break;
            default:
                out[2 * i] = load32(r, p);
                out[2 * i + 1] = load32(r, p + 4);
                break;
        }
    }
}

// One directory entry: kept in its slot, or passed over.
bool readTiffEntry(TiffReader* r) {
    uint8_t raw[12];
    if (!readTiffImportExact(r, raw, 12)) return false;
    const auto tag = static_cast<uint16_t>(load16(r, raw));
    const auto type = static_cast<uint16_t>(load16(r, raw + 2));
    const uint32_t count = load32(r, raw + 4);
    const int32_t size = valueBytes(type);
    if (size == 0) return refuse(r, "unknown data format");
    const int s = slotOf(tag);
    if (s < 0) return true;
    TiffEntry& e = r->slots[s];
    e.release();
    e.type = type;
    e.count = count;
    e.present = true;
    const int64_t bytes = int64_t{count} * size;
    const uint32_t numbers = type == tifftype::rational ? 2 * count : count;
    if (bytes <= 4) {
        decodeValues(r, type, raw + 8, count, e.inlineValues);
        return true;
    }
    // Values elsewhere in the file: no more than the file holds.
    const uint32_t offset = load32(r, raw + 8);
    if (int64_t{offset} + bytes > r->fileBytes || bytes > INT32_MAX / 4) {
        r->readError = true;
        return false;
    }
    auto* bytesRead = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(bytes)));
    auto* values = static_cast<uint32_t*>(allocMem(static_cast<int32_t>(int64_t{numbers} * 4)));
    if (!bytesRead || !values) {
        freeMem(bytesRead);
        freeMem(values);
        r->noMemory = true;
        return false;
    }
    e.values = values;
    const int32_t back = tellStream(r->stream);
    const bool read = back >= 0 && seekToTiffImport(r, offset) &&
                      readTiffImportExact(r, bytesRead, static_cast<int32_t>(bytes)) && seekStream(r->stream, 0, back);
    if (read) decodeValues(r, type, bytesRead, count, values);
    freeMem(bytesRead);
    if (!read) r->readError = true;
    return read;
}

// The tag checks, in their order: the first that fails reports.
bool checkTiffTags(TiffReader* r) {
    if (!r->has(imageWidth)) return refuseWith(r, ids::tiffimport::noWidth);
    r->width = r->first(imageWidth, 0);
    if (r->width == 0) return refuseWith(r, ids::tiffimport::zeroWidth);
    if (!r->has(imageLength)) return refuseWith(r, ids::tiffimport::noLength);
    r->height = r->first(imageLength, 0);
    if (r->height == 0) return refuseWith(r, ids::tiffimport::zeroLength);
    if (r->has(tileWidth)) return refuse(r, "it is stored in tiles (only pictures stored in strips are read)");
    const uint32_t samples = r->first(samplesPerPixel, 1);
    uint32_t bitsPerSampleValue = 1;
    if (r->has(bitsPerSample)) {
        const TiffEntry& b = r->slot(bitsPerSample);
        if (b.count == 1) {
            bitsPerSampleValue = b.at(0);
            if (bitsPerSampleValue != 1 && bitsPerSampleValue != 4 && bitsPerSampleValue != 8)
                return refuseWith(r, ids::tiffimport::badBitsPerSample, bitsPerSampleValue);
        } else if (b.count == 3) {
            // Colours of another depth than 8 bits, as 16-bit RGB, said in
            // the words of the single-sample case.
            if (b.at(0) == b.at(1) && b.at(1) == b.at(2) && b.at(0) != 8)
                return refuseWith(r, ids::tiffimport::badBitsPerSample, b.at(0));
            if (b.at(0) != 8 || b.at(1) != 8 || b.at(2) != 8) {
                refuse(r, "bad bitspersample %u %u %u", b.at(0), b.at(1), b.at(2));
                return false;
            }
            bitsPerSampleValue = 8;
        } else if (b.count == 4 && samples == 4) {
            // RGB with alpha: composited on white.
            for (uint32_t i = 0; i < 4; ++i)
                if (b.at(i) != 8) return refuseWith(r, ids::tiffimport::badBitsPerSample, b.at(i));
            bitsPerSampleValue = 8;
        } else {
            refuse(r, "bad num samples %u", b.count);
            return false;
        }
    }
    if (samples != 1 && samples != 3 && !(samples == 4 && bitsPerSampleValue == 8)) {
        refuse(r, "bad SamplesPerPixel %u", samples);
        return false;
    }
    if (!r->has(photometric)) {
        refuse(r, "no photometric interpretation");
        return false;
    }
    const uint32_t interpretation = r->first(photometric, 0);
    if (interpretation > 3) {
        refuse(r, "unsupported photometricinterp = %u", interpretation);
        return false;
    }
    r->photometric = static_cast<uint16_t>(interpretation);
    if (samples == 4) {
        if (interpretation != 2) {
            refuse(r, "4 samples per pixel that are no RGB colours with alpha");
            return false;
        }
        r->alphaKind = r->has(extraSamples) && r->first(extraSamples, 0) == 1 ? 1 : 2;
    }
    if (interpretation == 3 && !r->has(colorMap)) {
        refuse(r, "no color map in color image");
        return false;
    }
    if (r->has(grayResponseCurve) && r->slot(grayResponseCurve).type != tifftype::shortValue &&
        r->slot(grayResponseCurve).type != tifftype::longValue) {
        refuse(r, "GrayCurve bad data type");
        return false;
    }
    const uint32_t method = r->first(compression, tiffcompression::none);
    if (method == tiffcompression::ccittT4) {
        // T4Options: bit 0 two-dimensional coding, bit 1 uncompressed
        // mode, bit 2 fill bits before each end-of-line code.
        const uint32_t options = r->first(t4Options, 0);
        if (options & 1)
            return refuse(r, "it is compressed as a two-dimensional CCITT Group 3 fax (T.4 2-D), which is not read");
        if (options & 2) return refuse(r, "it uses the uncompressed mode of a CCITT Group 3 fax, which is not read");
        r->fillBits = (options & 4) != 0;
    } else if (method == tiffcompression::ccittT6) {
        return refuse(r, "it is compressed as a CCITT Group 4 fax (T.6), which is not read");
    } else if (method == 6 || method == 7) {
        return refuse(r, "it is compressed as JPEG, which is not read");
    } else if (method == 8 || method == 32946) {
        return refuse(r, "it is compressed with Deflate (ZIP), which is not read");
    } else if (method != tiffcompression::none && method != tiffcompression::ccittHuffman &&
               method != tiffcompression::lzw && method != tiffcompression::packBits) {
        refuse(r, "unknown compression %u", method);
        return false;
    }
    if ((method == tiffcompression::ccittHuffman || method == tiffcompression::ccittT4) && bitsPerSampleValue != 1)
        return refuse(r, "a fax compression of %u bits per sample", bitsPerSampleValue);
    r->compression = static_cast<uint16_t>(method);
    if (method == tiffcompression::packBits && bitsPerSampleValue != 1) {
        refuse(r, "compression not valid");
        return false;
    }
    if (r->has(predictor) && r->first(predictor, 1) != 1) {
        refuse(r, "differencing is not supported");
        return false;
    }
    r->rowsPerStrip = std::min(r->first(rowsPerStrip, kDefaultRowsPerStrip), r->height);
    if (r->rowsPerStrip == 0) {
        refuse(r, "RowsPerStrip = 0");
        return false;
    }
    // Separate planes hold a strip table for each sample: refused here, by name.
    if (samples > 1 && r->first(planarConfiguration, 1) == 2) {
        refuse(r, "PlanarConfiguration 2 (separate planes)");
        return false;
    }
    r->strips = static_cast<uint32_t>((int64_t{r->height} + r->rowsPerStrip - 1) / r->rowsPerStrip);
    if (r->has(stripOffsets) && r->slot(stripOffsets).count != r->strips) {
        refuse(r, "bad num offsets");
        return false;
    }
    if (r->has(stripOffsets) && r->slot(stripOffsets).type != tifftype::longValue) {
        refuse(r, "StripOffsets bad data type");
        return false;
    }
    if (r->has(stripByteCounts) && r->slot(stripByteCounts).count != r->strips) {
        refuse(r, "bad num counts");
        return false;
    }
    if (r->has(stripByteCounts) && r->slot(stripByteCounts).type != tifftype::shortValue &&
        r->slot(stripByteCounts).type != tifftype::longValue) {
        refuse(r, "StripByteCounts bad data type");
        return false;
    }
    // What the picture must hold besides to be read soundly.
    if (!r->has(stripOffsets)) {
        refuse(r, "no StripOffsets");
        return false;
    }
    r->bitsPerPixel = static_cast<int32_t>(samples * bitsPerSampleValue);
    r->storedBitsPerPixel = r->bitsPerPixel;
    if (samples == 4) r->bitsPerPixel = 24; // the alpha composited away
    if (r->bitsPerPixel != 1 && r->bitsPerPixel != 4 && r->bitsPerPixel != 8 && r->bitsPerPixel != 24) {
        refuse(r, "%u samples of %u bits per pixel", samples, bitsPerSampleValue);
        return false;
    }
    if (interpretation == 3 && r->bitsPerPixel <= 8 && r->slot(colorMap).count < 3u << r->bitsPerPixel) {
        refuse(r, "ColorMap of %u values", r->slot(colorMap).count);
        return false;
    }
    return true;
}

// The resolution in dots per inch; false (reported) for a denominator 0.
bool findResolution(TiffReader* r) {
    r->resolution = kDefaultDpi;
    if (!r->has(xResolution)) return true;
    const TiffEntry& x = r->slot(xResolution);
    if (x.type != tifftype::rational) {
        refuse(r, "XResolution bad data type");
        return false;
    }
    if (x.at(1) == 0) {
        refuse(r, "XResolution %u/0", x.at(0));
        return false;
    }
    int64_t dpi = static_cast<uint16_t>(x.at(0) / x.at(1));
    if (r->has(resolutionUnit)) {
        const uint32_t unit = r->first(resolutionUnit, 2);
        if (unit == 1) dpi = kDefaultDpi;
        if (unit == 3) dpi = static_cast<int64_t>(static_cast<double>(dpi) * 2.54);
    }
    if (dpi == 0) dpi = kTiffImportFallbackDpi;
    r->resolution = static_cast<int16_t>(std::min<int64_t>(dpi, INT16_MAX));
    return true;
}

// The picture's size in bytes and on the page within what the program holds.
bool checkSize(TiffReader* r) {
    // The rows as decoded (with alpha for RGBA); the picture's rows are as
    // long or shorter.
    r->rowBytes = (int64_t{r->storedBitsPerPixel} * r->width + 7) / 8;
    r->imageBytes = r->rowBytes * r->height;
    const int64_t sideW = (int64_t{r->width} * kTiffImportMicronsPerInch + r->resolution / 2) / r->resolution;
    const int64_t sideH = (int64_t{r->height} * kTiffImportMicronsPerInch + r->resolution / 2) / r->resolution;
    if (r->rowBytes > r->maxPixelBytes || r->imageBytes > r->maxPixelBytes || r->imageBytes > INT32_MAX ||
        sideW > kTiffImportMaxElementSide || sideH > kTiffImportMaxElementSide) {
        refuse(r, "%u x %u pixels is too large", r->width, r->height);
        return false;
    }
    return true;
}

void fillColourTable(const TiffReader* r, int32_t* table) {
    const int32_t n = 1 << r->bitsPerPixel;
    const int32_t step = 255 / (n - 1);
    for (int32_t i = 0; i < n; ++i) {
        int32_t red = 0, green = 0, blue = 0;
        if (r->photometric == 0 || r->photometric == 1) {
            red = green = blue = r->photometric == 0 ? 255 - i * step : i * step;
        } else if (r->photometric == 3) {
            const TiffEntry& map = r->slot(colorMap);
            red = static_cast<int32_t>((map.at(static_cast<uint32_t>(i)) >> 8) & 0xFF);
            green = static_cast<int32_t>((map.at(static_cast<uint32_t>(n + i)) >> 8) & 0xFF);
            blue = static_cast<int32_t>((map.at(static_cast<uint32_t>(2 * n + i)) >> 8) & 0xFF);
        }
        table[i] = blue | (green << 8) | (red << 16);
    }
}

// The compressed bytes of one strip: the strip buffer filled with its byte
// count, or without byte counts read from the stream a buffer at a time up
// to the end of the file.
struct StripInput {
    TiffReader* reader;
    size_t size = 0;
    size_t pos = 0;
    bool fromStream = false;
    int64_t streamLeft = 0;

    bool next(uint8_t* out) {
        if (pos < size) {
            *out = reader->strip[pos++];
            return true;
        }
        if (!fromStream) return false; // the strip's bytes are used up
        if (streamLeft <= 0) {
            reader->readError = true;
            return false;
        }
        const auto n = static_cast<int32_t>(std::min<int64_t>(streamLeft, reader->stripCapacity));
        if (!readTiffImportExact(reader, reader->strip, n)) return false;
        streamLeft -= n;
        size = static_cast<size_t>(n);
        pos = 0;
        *out = reader->strip[pos++];
        return true;
    }
    // The decoder's answer when its codes run out: what was decoded stays
    // (the rest of the strip zero), unless the file ended.
    int16_t ended() const { return reader->readError ? 0 : 1; }
};

// Sets `n` bits from bit `x` of the row (most significant bit first).
void setBits(uint8_t* row, int64_t x, int64_t n) {
    while (n > 0 && (x & 7)) {
        row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
        ++x;
        --n;
    }
    if (n >= 8) {
        std::memset(row + (x >> 3), 0xFF, static_cast<size_t>(n >> 3));
        x += n & ~int64_t{7};
        n &= 7;
    }
    for (; n > 0; ++x, --n) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
}

// CCITT modified Huffman: every row begins with white on a byte boundary.
int16_t decodeCcittStrip(TiffReader* r, StripInput& in, uint8_t* out, int64_t size) {
    const CcittTrees& trees = ccittTrees();
    const int64_t width = r->width;
    const int64_t rows = size / r->rowBytes;
    // The codes' white runs are bits 0 and their black runs bits 1, as
    // libtiff writes and reads them; the photometric interpretation's
    // colour table then shows them (under BlackIsZero bits 0 are black).
    int64_t row = 0, x = 0, pending = 0;
    bool white = true;
    int32_t node = 0;
    int32_t bitsLeft = 0;
    uint8_t byte = 0;
    while (row < rows) {
        if (bitsLeft == 0) {
            if (!in.next(&byte)) return in.ended();
            bitsLeft = 8;
        }
        const int bit = (byte >> --bitsLeft) & 1;
        const CcittTree& tree = white ? trees.white : trees.black;
        const int16_t next = tree.nodes[node].next[bit];
        if (next < 0) { // a pattern that leads to no code: its bits are used up
            node = 0;
            continue;
        }
        const int16_t run = tree.nodes[next].run;
        if (run == -1) {
            node = next;
            continue;
        }
        node = 0;
        if (run == kEndOfLine) continue;
        if (run >= 64) { // make-up: the run goes on
            pending = std::min(pending + run, width);
            continue;
        }
        // A run that would pass the end of its row is cut there.
        const int64_t n = std::min(pending + run, width - x);
        if (!white) setBits(out + row * r->rowBytes, x, n);
        x += n;
        pending = 0;
        if (x == width) {
            ++row;
            x = 0;
            white = true;
            bitsLeft = 0;
        } else {
            white = !white;
        }
    }
    return 1;
}

// The bits of a strip, most significant first, with a look ahead of up to
// 16 bits.
struct StripBits {
    StripInput& in;
    uint64_t held = 0;
    int32_t count = 0; // bits in `held`
    bool fill(int32_t need) {
        while (count < need) {
            uint8_t byte = 0;
            if (!in.next(&byte)) return false;
            held = (held << 8) | byte;
            count += 8;
        }
        return true;
    }
    // The next `n` bits (fill(n) true before).
    uint32_t peek(int32_t n) const { return static_cast<uint32_t>((held >> (count - n)) & ((uint64_t{1} << n) - 1)); }
    void skip(int32_t n) {
        count -= n;
        held &= (uint64_t{1} << count) - 1;
    }
};

// CCITT T.4 one-dimensional (Group 3 fax): the modified Huffman codes of
// every row after an end-of-line code (eleven zero bits and a one, with
// fill bits of zero before it), rows not aligned to bytes. A row whose
// codes break off is left as far as it went, and decoding goes on at the
// next end-of-line code, as fax machines do.
int16_t decodeT4Strip(TiffReader* r, StripInput& in, uint8_t* out, int64_t size) {
    const CcittTrees& trees = ccittTrees();
    const int64_t width = r->width;
    const int64_t rows = size / r->rowBytes;
    StripBits bits{in};
    for (int64_t row = 0; row < rows; ++row) {
        // Fill bits and end-of-line codes before the row (the last rows of
        // a strip may come without them, as Pillow writes them).
        for (;;) {
            if (!bits.fill(12)) {
                if (bits.count == 0 || bits.peek(bits.count) == 0) return in.ended();
                break;
            }
            const uint32_t next = bits.peek(12);
            if (next == 1) {
                bits.skip(12);
            } else if (next == 0) {
                bits.skip(1);
            } else {
                break;
            }
        }
        int64_t x = 0, pending = 0;
        bool white = true, endOfLine = false;
        while (x < width) {
            const CcittTree& tree = white ? trees.white : trees.black;
            int32_t node = 0, used = 0;
            int16_t run = -1;
            while (run == -1) {
                if (!bits.fill(1)) return in.ended();
                const int16_t next = tree.nodes[node].next[bits.peek(1)];
                if (next < 0 || ++used > 13) break;
                bits.skip(1);
                node = next;
                run = tree.nodes[node].run;
            }
            // Broken off, or ended early: the row stays as it went.
            endOfLine = run == kEndOfLine;
            if (run == -1 || endOfLine) break;
            if (run >= 64) {
                pending = std::min(pending + run, width);
                continue;
            }
            const int64_t n = std::min(pending + run, width - x);
            if (!white) setBits(out + row * r->rowBytes, x, n);
            x += n;
            pending = 0;
            white = !white;
        }
        if (x < width && !endOfLine) {
            // Go on at the next end-of-line code.
            while (bits.fill(12) && bits.peek(12) != 1) bits.skip(1);
        }
    }
    return 1;
}

// PackBits: a control byte n copies n + 1 bytes (0 to 127), repeats the next
// byte 1 - n times (-1 to -127) or does nothing (-128).
int16_t unpackBits(StripInput& in, uint8_t* out, int64_t size) {
    int64_t written = 0;
    while (written < size) {
        uint8_t control = 0;
        if (!in.next(&control)) return in.ended();
        const auto n = static_cast<int8_t>(control);
        if (n == -128) continue;
        const int64_t count = n >= 0 ? n + 1 : 1 - n;
        if (written + count > size) {
            refuse(in.reader, "UnpackBits: overflow");
            return 0;
        }
        if (n >= 0) {
            for (int64_t i = 0; i < count; ++i)
                if (!in.next(out + written++)) return in.ended();
        } else {
            uint8_t value = 0;
            if (!in.next(&value)) return in.ended();
            std::memset(out + written, value, static_cast<size_t>(count));
            written += count;
        }
    }
    return 1;
}

// Codes of the strip, most significant bit first. The place in the strip's
// buffer is held here, and handed back to `in` only where `in` reads on.
struct CodeReader {
    StripInput& in;
    const uint8_t* bytes = in.reader->strip;
    size_t pos = in.pos;
    size_t size = in.size;
    uint64_t buffer = 0;
    int32_t bits = 0;
    bool next(int32_t width, uint32_t* code) {
        if (bits < width) {
            if (pos + 4 <= size) {
                // Four bytes at once while the strip's buffer holds them.
                const uint8_t* p = bytes + pos;
                buffer = (buffer << 32) | (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
                pos += 4;
                bits += 32;
            } else {
                in.pos = pos;
                while (bits < width) {
                    uint8_t b = 0;
                    if (!in.next(&b)) return false;
                    buffer = (buffer << 8) | b;
                    bits += 8;
                }
                bytes = in.reader->strip;
                pos = in.pos;
                size = in.size;
            }
        }
        bits -= width;
        *code = static_cast<uint32_t>(buffer >> bits) & ((1u << width) - 1);
        return true;
    }
};

// The strings of the 256 single-byte codes, each followed by enough bytes
// that the copy of sixteen bytes from it stays inside.
struct LzwLiterals {
    uint8_t bytes[256 + 16];
    constexpr LzwLiterals() : bytes() {
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    }
};
constexpr LzwLiterals kLzwLiterals;

// Where the codes of a strip stop before its end: the string copies write
// whole words, up to 15 bytes past their string (the strings after them
// write those again), and the output past what was decoded is zero again,
// as the rest of the strip is.
void clearPastLzwOutput(uint8_t* out, int64_t written, int64_t size) {
    if (written < size) std::memset(out + written, 0, static_cast<size_t>(std::min<int64_t>(16, size - written)));
}

// LZW as TIFF 6.0 has it, with the early change of the code width. A code's
// string is copied from its earlier occurrence in the strip's output, a
// single byte's from kLzwLiterals (its entry has length 1), so that both
// take the same way.
[[gnu::noinline]] int16_t decodeLzwStrip(TiffReader* r, StripInput& in, uint8_t* out, int64_t size) {
    LzwTable& t = *r->lzw;
    CodeReader codes{in};
    int64_t written = 0;
    uint32_t code = 0;
    if (size > 0) {
        if (!codes.next(9, &code)) return in.ended();
        if (code == kLzwEnd) return 1;
        if (code != kLzwClear) {
            refuse(r, "LZWDecode: the strip does not begin with a Clear code");
            return 0;
        }
    }
    // One round per Clear code: a fresh table, its first code a single
    // byte, then the codes up to the next Clear.
    while (written < size) {
        int32_t width = 9;
        uint32_t widerAt = 511; // the next free code at which the width grows
        uint32_t nextFree = kLzwFirstFree;
        if (!codes.next(width, &code)) {
            clearPastLzwOutput(out, written, size);
            return in.ended();
        }
        if (code == kLzwClear) continue;
        if (code == kLzwEnd) break;
        if (code >= kLzwFirstFree) {
            refuse(r, "LZW: undefined code %u", code);
            return 0;
        }
        // The string before, as a table entry would hold it.
        LzwEntry previous{static_cast<uint32_t>(written), 1};
        out[written++] = static_cast<uint8_t>(code);
        bool ended = false;
        while (written < size) {
            if (!codes.next(width, &code)) {
                clearPastLzwOutput(out, written, size);
                return in.ended();
            }
            if (code - kLzwClear < 2) {
                ended = code == kLzwEnd;
                break;
            }
            uint32_t shown = code;
            // Not yet in the table: the string before and its own first byte.
            const bool fresh = code >= nextFree;
            if (fresh) {
                if (nextFree >= kLzwCodes) {
                    refuse(r, "LZWDecode: undefined code %u in a full table", code);
                    return 0;
                }
                shown = nextFree;
            }
            // A table that is full takes no entry until the next Clear.
            if (nextFree < kLzwCodes) {
                // The new entry: the string before, then the first byte of
                // this one, which follows it in the output. An entry is at
                // most one byte longer than the longest before it, so its
                // length stays below the number of codes.
                t.entries[nextFree++] = {previous.offset, previous.length + 1};
                if (nextFree == widerAt) {
                    ++width;
                    widerAt = width < 12 ? 2 * widerAt + 1 : kLzwCodes + 1;
                }
            }
            const LzwEntry entry = t.entries[shown];
            const uint32_t length = entry.length;
            const uint8_t* from = shown < 256 ? kLzwLiterals.bytes + shown : out + entry.offset;
            if (length <= 16 && written + 16 <= size) {
                // Short strings, most of them: sixteen bytes read, then
                // written (what lies past the string is written again by
                // what follows).
                uint64_t head = 0, tail = 0;
                std::memcpy(&head, from, 8);
                std::memcpy(&tail, from + 8, 8);
                std::memcpy(out + written, &head, 8);
                std::memcpy(out + written + 8, &tail, 8);
                if (fresh) out[written + length - 1] = *from;
            } else if (written + length > size) {
                refuse(r, "LZWDecode: a string runs past its strip");
                return 0;
            } else if (!fresh) {
                std::memcpy(out + written, from, length);
            } else {
                // The code just entered: the string before and its first
                // byte, which the copy writes before it reads it.
                std::memcpy(out + written, from, length - 1);
                out[written + length - 1] = *from;
            }
            previous = {static_cast<uint32_t>(written), length};
            written += length;
        }
        if (ended) break;
    }
    clearPastLzwOutput(out, written, size);
    return 1;
}

bool growStripBuffer(TiffReader* r, int64_t bytes) {
    if (bytes <= r->stripCapacity) return true;
    auto* grown = static_cast<uint8_t*>(reallocMem(r->strip, static_cast<int32_t>(bytes), r->stripCapacity));
    if (!grown) {
        r->noMemory = true;
        return false;
    }
    r->strip = grown;
    r->stripCapacity = static_cast<int32_t>(bytes);
    return true;
}

// The most bytes a strip of `count` bytes can decode to: its own bytes
// uncompressed, 128 bytes from 2 of PackBits, a string of up to the table's
// length from each code of at least 9 bits of LZW, and for the fax codes
// rows of at least one bit each.
int64_t mostDecodedBytes(const TiffReader* r, int64_t count) {
    switch (r->compression) {
        case tiffcompression::none: return count;
        case tiffcompression::packBits: return count * 64;
        case tiffcompression::lzw: return (count * 8 / 9 + 1) * kLzwCodes;
        default: return (count * 8 + 1) * r->rowBytes;
    }
}

// Whether the strips' bytes in the file can hold the rows the directory
// declares: checked before the picture is allocated, so that a small file
// never costs the memory and time of a picture it does not hold.
bool checkStripsHoldPicture(TiffReader* r) {
    const int64_t stripSize = r->rowBytes * r->rowsPerStrip;
    const uint32_t lastRows = r->height % r->rowsPerStrip;
    const bool counted = r->has(stripByteCounts);
    for (uint32_t i = 0; i < r->strips; ++i) {
        const int64_t decoded = i + 1 == r->strips && lastRows ? r->rowBytes * lastRows : stripSize;
        const int64_t offset = r->slot(stripOffsets).at(i);
        const int64_t count = counted ? r->slot(stripByteCounts).at(i) : r->fileBytes - offset;
        // Strips outside the file are the reading's read error.
        if (offset > r->fileBytes || offset + std::max<int64_t>(count, 0) > r->fileBytes) {
            r->readError = true;
            return false;
        }
        if (mostDecodedBytes(r, count) >= decoded) continue;
        if (r->compression == tiffcompression::none)
            return refuse(r, "Read error on strip %u; got %lld bytes, expected %lld", i, static_cast<long long>(count),
                          static_cast<long long>(decoded));
        return refuse(r, "Not enough data in strip %u: %lld bytes cannot hold %lld", i, static_cast<long long>(count),
                      static_cast<long long>(decoded));
    }
    return true;
}

// Pixels of 3 bytes from red, green, blue to blue, green, red.
void swapRedAndBlue(uint8_t* row, int64_t pixels) {
    for (uint8_t *p = row, *end = row + 3 * pixels; p < end; p += 3) std::swap(p[0], p[2]);
}

// A strip's rows, decoded top row first, turned to the program's order
// (bottom row first) in their place, while they are still in the
// processor's caches; 24-bit pixels from red, green, blue to blue, green,
// red at the same time (RGBA pictures turn theirs as their alpha is
// composited away).
void turnStripRows(const TiffReader* r, uint8_t* rows, int64_t count) {
    const int64_t n = r->rowBytes;
    const bool swap = r->bitsPerPixel == 24 && !r->alphaKind;
    int64_t i = 0, j = count - 1;
    for (; i < j; ++i, --j) {
        std::swap_ranges(rows + i * n, rows + (i + 1) * n, rows + j * n);
        if (swap) {
            swapRedAndBlue(rows + i * n, r->width);
            swapRedAndBlue(rows + j * n, r->width);
        }
    }
    if (swap && i == j) swapRedAndBlue(rows + i * n, r->width);
}

// Reads every strip into `data`, the picture's rows from the bottom: each
// strip is decoded into the block its rows take in that order and turned
// there.
bool readTiffStrips(TiffReader* r, uint8_t* data) {
    const bool counted = r->has(stripByteCounts);
    r->strip = static_cast<uint8_t*>(allocMem(kFirstStripBuffer));
    if (!r->strip) {
        r->noMemory = true;
        return false;
    }
    r->stripCapacity = kFirstStripBuffer;
    if (r->compression == tiffcompression::lzw) {
        r->lzw = static_cast<LzwTable*>(allocMem(sizeof(LzwTable)));
        if (!r->lzw) {
            r->noMemory = true;
            return false;
        }
        for (uint32_t c = 0; c < 256; ++c) r->lzw->entries[c] = {0, 1};
    }
    const char* working = getResString(ids::framework::working);
    for (uint32_t i = 0; i < r->strips; ++i) {
        const int64_t top = int64_t{i} * r->rowsPerStrip;
        const int64_t rows = std::min<int64_t>(r->rowsPerStrip, r->height - top);
        uint8_t* out = data + (r->height - top - rows) * r->rowBytes;
        const int64_t decoded = rows * r->rowBytes;
        const uint32_t offset = r->slot(stripOffsets).at(i);
        if (!seekToTiffImport(r, offset)) return false;
        StripInput in{r};
        if (counted) {
            const uint32_t count = r->slot(stripByteCounts).at(i);
            if (int64_t{offset} + count > r->fileBytes) {
                r->readError = true;
                return false;
            }
            if (!growStripBuffer(r, count) || !readTiffImportExact(r, r->strip, static_cast<int32_t>(count)))
                return false;
            in.size = count;
        } else {
            in.fromStream = true;
            in.streamLeft = r->fileBytes - offset;
        }
        int16_t done = 1;
        switch (r->compression) {
            case tiffcompression::none:
                if (counted) {
                    // A strip shorter than its rows leaves the rest zero.
                    std::memcpy(out, r->strip, static_cast<size_t>(std::min<int64_t>(in.size, decoded)));
                } else if (!readTiffImportExact(r, out, static_cast<int32_t>(decoded))) {
                    return false;
                }
                break;
            case tiffcompression::ccittHuffman: done = decodeCcittStrip(r, in, out, decoded); break;
            case tiffcompression::ccittT4: done = decodeT4Strip(r, in, out, decoded); break;
            case tiffcompression::packBits: done = unpackBits(in, out, decoded); break;
            default: done = decodeLzwStrip(r, in, out, decoded); break;
        }
        if (!done) {
            // Every refusal carries its message: a decoder that said none
            // gets the one of the strip.
            if (!r->readError && !r->formatError && !r->noMemory) refuse(r, "Read error on strip %u", i);
            return false;
        }
        turnStripRows(r, out, rows);
        const auto percent = static_cast<int16_t>((int64_t{i} + 1) * 100 / r->strips);
        if (!updateProgressBox(r->progress, percent, working ? working : "")) {
            r->cancelled = true;
            return false;
        }
    }
    return true;
}

// RGBA on white into rows of 3 bytes a pixel, in place (each row moves
// toward the front only), blue, green, red.
void compositeAlpha(const TiffReader* r, uint8_t* data) {
    uint8_t* to = data;
    for (int64_t y = 0; y < r->height; ++y) {
        const uint8_t* from = data + y * r->rowBytes;
        for (int64_t x = 0; x < r->width; ++x, from += 4, to += 3) {
            const int32_t a = from[3];
            for (int c = 0; c < 3; ++c) {
                const int32_t v =
                    r->alphaKind == 1 ? std::min(255, from[c] + 255 - a) : (from[c] * a + 255 * (255 - a) + 127) / 255;
                to[2 - c] = static_cast<uint8_t>(v);
            }
        }
    }
}

// The directory of the first image and its picture; null with the flags set.
PixelImage* readTiffDirectory(TiffReader* r, uint32_t offset) {
    uint8_t countBytes[2];
    if (!seekToTiffImport(r, offset) || !readTiffImportExact(r, countBytes, 2)) return nullptr;
    const uint32_t entries = load16(r, countBytes);
    for (uint32_t i = 0; i < entries; ++i)
        if (!readTiffEntry(r)) return nullptr;
    if (!checkTiffTags(r) || !findResolution(r) || !checkSize(r)) return nullptr;
    if (!checkStripsHoldPicture(r)) return nullptr;
    auto* image = static_cast<PixelImage*>(allocMem(sizeof(PixelImage)));
    if (!image) {
        r->noMemory = true;
        return nullptr;
    }
    image->version = kImageVersion;
    image->encoding = 0;
    image->bitsPerPixel = static_cast<uint16_t>(r->bitsPerPixel);
    image->resolution = r->resolution;
    image->bytesPerRow = static_cast<int32_t>(r->alphaKind ? int64_t{r->width} * 3 : r->rowBytes);
    image->width = static_cast<int32_t>(r->width);
    image->height = static_cast<int32_t>(r->height);
    if (r->bitsPerPixel <= 8) {
        const int32_t entries = 1 << r->bitsPerPixel;
        image->palette = static_cast<int32_t*>(allocMem(entries * 4));
        image->paletteBytes = static_cast<uint16_t>(entries * 4);
        if (image->palette) fillColourTable(r, image->palette);
    }
    image->data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(r->imageBytes)));
    image->dataBytes = static_cast<int32_t>(r->imageBytes);
    const bool allocated = image->data && (r->bitsPerPixel > 8 || image->palette);
    if (!allocated) r->noMemory = true;
    if (!allocated || !readTiffStrips(r, image->data)) {
        freeImageData(image);
        freeMem(image);
        return nullptr;
    }
    if (r->alphaKind) compositeAlpha(r, image->data);
    image->dataBytes = static_cast<int32_t>(int64_t{image->bytesPerRow} * image->height);
    return image;
}

// The reader's flags as its result: 1 read; -1 read error; -2 lack of
// memory (reported here), a refused picture or a cancel; 0 a strip that
// could not be decoded.
int16_t resultOf(const TiffReader* r, bool read) {
    if (read) return 1;
    if (r->readError) return -1;
    if (r->noMemory) {
        showMessage(ids::graph::outOfMemory, 1);
        return -2;
    }
    if (r->formatError || r->cancelled) return -2;
    return 0;
}

} // namespace

int16_t readTiffFile(StreamFile* stream, ProgressBox* progress, PixelImage** image, int64_t maxPixelBytes) {
    *image = nullptr;
    TiffReader r;
    r.stream = stream;
    r.progress = progress;
    r.maxPixelBytes = maxPixelBytes;
    r.start = tellStream(stream);
    const int64_t left = getStreamBytesLeft(stream);
    if (r.start < 0 || left < 0) return -1;
    r.fileBytes = left;
    uint8_t header[8];
    if (!readTiffImportExact(&r, header, 8)) return resultOf(&r, false);
    const bool little = header[0] == 'I' && header[1] == 'I';
    r.bigEndian = header[0] == 'M' && header[1] == 'M';
    if ((!little && !r.bigEndian) || load16(&r, header + 2) != 42) {
        refuse(&r, "Invalid file format");
        return resultOf(&r, false);
    }
    const uint32_t first = load32(&r, header + 4);
    if (first == 0) return 1; // no image
    *image = readTiffDirectory(&r, first);
    return resultOf(&r, *image != nullptr);
}

int16_t importTiffFile(GraphDocument* d, StreamFile* stream, const char* path, int16_t flags) {
    const bool withBox = path && path[0] && !(flags & 4);
    ProgressBox* box = withBox ? openFileProgressBox(nullptr, stream, path, 0) : nullptr;
    PixelImage* image = nullptr;
    const int16_t result = readTiffFile(stream, box, &image);
    if (withBox) closeProgressBox(box);
    if (result != 1 || !image) return result;
    const Rect placement{0, 0, pictureLength(image->width, image->resolution),
                         pictureLength(image->height, image->resolution)};
    if (!addPictureElement(d, image, placement, 0)) {
        showMessage(ids::graph::outOfMemory, 1);
        return -2;
    }
    return 1;
}
