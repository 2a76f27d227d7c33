// The number encodings of worksheet files.
#include "io/table/worksheetnumbers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/os/byteorder.h"

// The 64-bit mantissa scaled in long double and then rounded once to double
// is exact only where long double holds 64 bits of mantissa (x86 extended,
// IEEE quad).
static_assert(std::numeric_limits<long double>::digits >= 64, "long double must hold a 64-bit mantissa");

double unpackWorksheetNumber(uint16_t word) {
    const auto value = static_cast<int16_t>(word);
    if (!(word & 0x1)) return value / 2.0;
    // An arithmetic shift keeps the sign of bits 5 to 15.
    double mantissa = static_cast<double>(value >> 5);
    if (word & 0x10) mantissa += 0.5;
    switch ((word >> 1) & 0x7) {
        case 0: return mantissa * 10000.0;
        case 1: return mantissa * 1000.0;
        case 2: return mantissa / 10.0;
        case 3: return mantissa / 100.0;
        case 4: return mantissa / 1000.0;
        case 5: return mantissa / 10000.0;
        case 6: return mantissa;
        default: return mantissa / 32.0;
    }
}

double decodeExtendedReal(const uint8_t* bytes) {
    const uint64_t mantissa =
        static_cast<uint64_t>(os::loadLe32(bytes)) | (static_cast<uint64_t>(os::loadLe32(bytes + 4)) << 32);
    const uint16_t top = os::loadLe16(bytes + 8);
    const int32_t e = static_cast<int32_t>(top & 0x7FFF) - 16382;
    if (e >= 1024) return std::numeric_limits<double>::infinity();
    if (e < -1020 || mantissa == 0) return 0.0;
    // mantissa / 2^64 * 2^e, exact in long double; the conversion to double
    // is the only rounding, also where the result is subnormal.
    const long double exact = std::ldexp(static_cast<long double>(mantissa), e - 64);
    const auto value = static_cast<double>(exact);
    return (top & 0x8000) ? -value : value;
}

double loadWorksheetDouble(const uint8_t* bytes) {
    const uint64_t bits =
        static_cast<uint64_t>(os::loadLe32(bytes)) | (static_cast<uint64_t>(os::loadLe32(bytes + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
