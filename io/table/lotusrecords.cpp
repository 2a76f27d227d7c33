// The cell records of Lotus worksheet files.
#include "io/table/lotusrecords.h"

#include <cstring>
#include <string>

#include "io/table/worksheetnumbers.h"
#include "platform/os/byteorder.h"

namespace {

// The label from `from` to its NUL or the body's end, prefix dropped.
void takeLabel(std::span<const uint8_t> body, size_t from, WorksheetCell* cell) {
    const auto* start = reinterpret_cast<const char*>(body.data() + from);
    // The callers have checked that the body holds at least `from` bytes, so this cannot wrap.
    // When it is 0 the cell is still a text cell, with an empty text.
    const size_t size = body.size() - from;
    const void* nul = std::memchr(start, 0, size);
    size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : size;
    // Only one prefix character goes: a label stored as ^^A becomes ^A. The length test comes
    // first, as an empty label has no start[0] to look at.
    if (length > 0 && (start[0] == '\'' || start[0] == '"' || start[0] == '^')) {
        ++start;
        --length;
    }
    cell->kind = WorksheetCellKind::text;
    cell->text.assign(start, length);
}

// Format byte, column u16, row u16: the head of the WK1 cells.
bool takeWk1Head(std::span<const uint8_t> body, size_t need, WorksheetCell* cell) {
    // `need` counts the caller's own fields along with the five head bytes, so this one test also
    // covers what the caller reads after the head.
    if (body.size() < need) return false;
    cell->column = os::loadLe16(&body[1]);
    cell->line = os::loadLe16(&body[3]);
    return true;
}

// Row u16, sheet byte, column byte: the head of the WK3 cells.
bool takeWk3Head(std::span<const uint8_t> body, size_t need, WorksheetCell* cell) {
    if (body.size() < need) return false;
    cell->line = os::loadLe16(&body[0]);
    // The column is a single byte, 0 to 255. The sheet number in byte 2 is passed over and does
    // not reach the cell.
    cell->column = body[3];
    return true;
}

void takeNumber(double value, WorksheetCell* cell) {
    cell->kind = WorksheetCellKind::number;
    cell->value = value;
}

} // namespace

bool isWk3Layout(std::span<const uint8_t> bofBody) { return bofBody.size() > 2; }

// Notes are handled first because they look the same in both layouts. After that each layout has
// its own switch, so a WK1 type met in a WK3 file falls to the default and leaves the cell at kind
// none, which the reader skips.
RecordResult decodeLotusRecord(uint16_t type, bool wk3, std::span<const uint8_t> body, WorksheetCell* cell) {
    *cell = WorksheetCell{};
    const RecordResult tooShort = RecordResult::tooShort;
    if (type == lotusrecord::note) {
        // The label starts at byte 12, after the fixed part; a body of exactly 12 bytes gives an
        // empty text.
        if (body.size() < 12) return tooShort;
        cell->column = os::loadLe16(&body[2]);
        cell->line = os::loadLe16(&body[4]);
        takeLabel(body, 12, cell);
        return RecordResult::ok;
    }
    if (!wk3) {
        switch (type) {
            case lotusrecord::integer:
                if (!takeWk1Head(body, 7, cell)) return tooShort;
                cell->kind = WorksheetCellKind::text;
                // The two bytes are taken as signed: FF FF gives -1, not 65535. The digits are
                // made here, so the reader treats the cell as a label and does not format it as a
                // number.
                cell->text = std::to_string(static_cast<int16_t>(os::loadLe16(&body[5])));
                return RecordResult::ok;
            case lotusrecord::number:
            case lotusrecord::formula:
                // Five head bytes and an 8-byte double make 13. A formula has its result in the
                // same place as a plain number, and whatever follows it in the body is ignored.
                if (!takeWk1Head(body, 13, cell)) return tooShort;
                takeNumber(loadWorksheetDouble(&body[5]), cell);
                return RecordResult::ok;
            case lotusrecord::label:
                if (!takeWk1Head(body, 5, cell)) return tooShort;
                takeLabel(body, 5, cell);
                return RecordResult::ok;
            default: return RecordResult::ok;
        }
    }
    switch (type) {
        case lotusrecord::label3:
            if (!takeWk3Head(body, 4, cell)) return tooShort;
            takeLabel(body, 4, cell);
            return RecordResult::ok;
        case lotusrecord::number3:
        case lotusrecord::formula3:
            // Four head bytes and a 10-byte real make 14; as in WK1, a formula gives its stored
            // result.
            if (!takeWk3Head(body, 14, cell)) return tooShort;
            takeNumber(decodeExtendedReal(&body[4]), cell);
            return RecordResult::ok;
        case lotusrecord::packed3:
            // The packed number is a u16 after the four head bytes, hence 6.
            if (!takeWk3Head(body, 6, cell)) return tooShort;
            takeNumber(unpackWorksheetNumber(os::loadLe16(&body[4])), cell);
            return RecordResult::ok;
        default: return RecordResult::ok;
    }
}
