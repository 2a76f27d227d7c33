// The records of a QTF table file: a big-endian magic ("tQ6t", the older
// revision "tQ6s"), then records of a big-endian 16-bit tag and 32-bit
// length whose payloads are little-endian.
#pragma once
#include <cstdint>

namespace TableFileTag {
constexpr int16_t size = 1;             // LE32 lines L, LE32 columns C
constexpr int16_t lineFlags = 2;        // L x LE16 chosen
constexpr int16_t oldColumnRecords = 3; // not read
constexpr int16_t oldCells = 4;         // LE32 column, L x cstring in the old text form
constexpr int16_t titles = 5;           // 3 x cstring
constexpr int16_t oldFormulas = 6;      // C x {cstring, LE16 decimals}
constexpr int16_t comment = 7;          // LE32 n, n bytes with the NUL
constexpr int16_t oldestFont = 8;       // face, LE16 points, marker, LE16 missing on
constexpr int16_t windowRect = 9;       // 4 x BE16 x, y, width, height
constexpr int16_t cells = 10;           // LE32 column, L x cstring
constexpr int16_t olderFont = 11;       // face, LE32 size, marker, 3 x LE16
constexpr int16_t columnRecords = 12;   // C x {LE32 ordinal, 4 x LE16, cstring format}
constexpr int16_t formulas = 13;        // C x {cstring, LE16 decimals, LE32 first, LE32 last}
constexpr int16_t numericMarker = 14;   // LE16 missingNumeric
constexpr int16_t rolePattern = 15;     // cstring, LE16 options
constexpr int16_t fontAndView = 16;     // as olderFont, then LE16 view option
constexpr int16_t codePage = 17;        // LE16
} // namespace TableFileTag

// Longest texts of the fixed fields that strings of a table file go into.
constexpr int32_t kMaxMarkerLength = 39;
constexpr int32_t kMaxRolePatternLength = 256;
constexpr int32_t kMaxFaceNameLength = 31;
