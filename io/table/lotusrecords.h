// The cell records of Lotus worksheet files (WKS and WK1, and the WK3 layout
// chosen by a longer BOF record).
#pragma once
#include <cstdint>
#include <span>

#include "io/table/worksheetcell.h"

namespace lotusrecord {
constexpr uint16_t bof = 0;
constexpr uint16_t integer = 13; // WK1
constexpr uint16_t number = 14;  // WK1
constexpr uint16_t label = 15;   // WK1
constexpr uint16_t formula = 16; // WK1
constexpr uint16_t label3 = 22;  // WK3
constexpr uint16_t number3 = 23; // WK3, 10-byte real
constexpr uint16_t packed3 = 24; // WK3, packed number
constexpr uint16_t formula3 = 25;
constexpr uint16_t note = 773; // both layouts: a label in a note cell
} // namespace lotusrecord

// The longest label kept; longer ones are cut.
constexpr size_t kMaxLotusLabel = 255;

// The layout a BOF body selects: true for WK3 (a body longer than 2 bytes).
bool isWk3Layout(std::span<const uint8_t> bofBody);

// Decodes the body of a record of `type` in the layout. Cells of the other
// layout and every other type give WorksheetCellKind::none. A label's text is
// the bytes up to its NUL (or the body's end), without a leading prefix
// character (an apostrophe, a double quote or '^'), not yet converted or
// cut; the caller decides on labels longer than kMaxLotusLabel. A body too
// short for its type's fields gives RecordResult::tooShort.
RecordResult decodeLotusRecord(uint16_t type, bool wk3, std::span<const uint8_t> body, WorksheetCell* cell);
