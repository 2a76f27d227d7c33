// KPTS worksheet files.
#include "io/table/kptsrecords.h"

#include <cstring>

#include "io/table/worksheetnumbers.h"
#include "platform/os/byteorder.h"

// Turns raw KPTS bytes into a header and worksheet cells; the caller does the file reading. The
// header tells where the records start and how many bytes they take. For each record the caller
// then gets the length from the head, fetches the rest and hands both parts to the decoder, which
// checks the size before it reads a kind's fields. The header fields are filled in before the
// version is judged, so they may be set even when the answer is false.
bool parseKptsHeader(std::span<const uint8_t, kKptsHeaderSize> bytes, KptsHeader* header) {
    if (std::memcmp(&bytes[424], "KPTS", 4) != 0) return false;
    header->version = os::loadLe16(&bytes[428]);
    header->recordsOffset = os::loadLe32(&bytes[1580]);
    header->recordsSize = os::loadLe32(&bytes[1584]);
    return header->version >= kKptsFirstVersion;
}

uint16_t kptsRecordLength(std::span<const uint8_t, kKptsRecordHeadSize> head) { return os::loadLe16(&head[0]); }

RecordResult decodeKptsRecord(std::span<const uint8_t, kKptsRecordHeadSize> head, std::span<const uint8_t> rest,
                              WorksheetCell* cell) {
    *cell = WorksheetCell{};
    if (kptsRecordLength(head) < kKptsRecordHeadSize) return RecordResult::tooShort;
    cell->column = os::loadLe16(&head[2]);
    cell->line = os::loadLe16(&head[4]);
    // Only the low three bits choose the kind: 0x0A decodes as kind 2.
    switch (head[6] & 0x7) {
        case 0: cell->kind = WorksheetCellKind::text; return RecordResult::ok;
        case 1: {
            // A byte, 8 bytes passed over, the text length, the text.
            if (rest.size() < 11) return RecordResult::tooShort;
            const uint16_t length = os::loadLe16(&rest[9]);
            // The size is at least 11 here, so the subtraction cannot wrap. A rest of 20 bytes has
            // room for 9 characters, and a length of 10 is refused.
            if (rest.size() - 11 < length) return RecordResult::tooShort;
            cell->kind = WorksheetCellKind::text;
            cell->text.assign(reinterpret_cast<const char*>(&rest[11]), length);
            return RecordResult::ok;
        }
        case 2:
            // A byte, 8 bytes passed over, the double.
            if (rest.size() < 17) return RecordResult::tooShort;
            cell->kind = WorksheetCellKind::number;
            cell->value = loadWorksheetDouble(&rest[9]);
            return RecordResult::ok;
        case 3: {
            // A byte, 16 bytes passed over, the result, the formula length.
            if (rest.size() < 27) return RecordResult::tooShort;
            const uint16_t length = os::loadLe16(&rest[25]);
            // The formula text is not used, only its stored result, but a record that cuts the
            // text short is still refused.
            if (rest.size() - 27 < length) return RecordResult::tooShort;
            cell->kind = WorksheetCellKind::number;
            cell->value = loadWorksheetDouble(&rest[17]);
            return RecordResult::ok;
        }
        default: return RecordResult::ok;
    }
}
