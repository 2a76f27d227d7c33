// The tag numbers and field types of TIFF directories that the TIFF writer
// and the TIFF import both use.
#pragma once
#include <cstdint>

namespace tifftag {
constexpr uint16_t newSubfileType = 254;
constexpr uint16_t imageWidth = 256;
constexpr uint16_t imageLength = 257;
constexpr uint16_t bitsPerSample = 258;
constexpr uint16_t compression = 259;
constexpr uint16_t photometric = 262;
constexpr uint16_t stripOffsets = 273;
constexpr uint16_t samplesPerPixel = 277;
constexpr uint16_t rowsPerStrip = 278;
constexpr uint16_t stripByteCounts = 279;
constexpr uint16_t xResolution = 282;
constexpr uint16_t yResolution = 283;
constexpr uint16_t planarConfiguration = 284;
constexpr uint16_t grayResponseUnit = 290;
constexpr uint16_t grayResponseCurve = 291;
constexpr uint16_t t4Options = 292;
constexpr uint16_t resolutionUnit = 296;
constexpr uint16_t predictor = 317;
constexpr uint16_t colorMap = 320;
constexpr uint16_t tileWidth = 322;
constexpr uint16_t extraSamples = 338;
} // namespace tifftag

// Field types and the bytes of one value: BYTE and ASCII 1, SHORT 2, LONG 4,
// RATIONAL 8 (numerator, then denominator), SBYTE 1.
namespace tifftype {
constexpr uint16_t byte = 1;
constexpr uint16_t ascii = 2;
constexpr uint16_t shortValue = 3;
constexpr uint16_t longValue = 4;
constexpr uint16_t rational = 5;
constexpr uint16_t signedByte = 6;
} // namespace tifftype

// Compression codes.
namespace tiffcompression {
constexpr uint16_t none = 1;
constexpr uint16_t ccittHuffman = 2;
constexpr uint16_t ccittT4 = 3; // CCITT Group 3 fax
constexpr uint16_t ccittT6 = 4; // CCITT Group 4 fax
constexpr uint16_t lzw = 5;
constexpr uint16_t packBits = 32773;
} // namespace tiffcompression
