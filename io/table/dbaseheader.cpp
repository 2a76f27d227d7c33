// The header of a dBASE III table file.
#include "io/table/dbaseheader.h"

#include <algorithm>
#include <cstring>

#include "platform/os/byteorder.h"
#include "resources/stringids.h"

// Decodes the 32-byte pieces of a dBASE header into structs and checks them, without touching a
// stream. The caller parses the head, passes it to checkDbaseHead, and only then derives the
// descriptor count, parses each descriptor and compares the summed field lengths with recordSize.
DbaseHead parseDbaseHead(std::span<const uint8_t, kDbaseHeadSize> bytes) {
    DbaseHead head;
    head.version = bytes[0];
    head.recordCount = os::loadLe32(&bytes[4]);
    head.headerSize = os::loadLe16(&bytes[8]);
    head.recordSize = os::loadLe16(&bytes[10]);
    head.incompleteTransaction = bytes[14];
    head.encrypted = bytes[15];
    head.languageDriver = bytes[29];
    return head;
}

StringId checkDbaseHead(const DbaseHead& head) {
    // Only the low 3 bits count, so 0x83 passes as well as 0x03 (0x83 & 0x7 = 3).
    if ((head.version & 0x7) != 3) return ids::table::dbaseWrongVersion;
    if (head.incompleteTransaction) return ids::table::dbaseIncompleteTransaction;
    if (head.encrypted) return ids::table::dbaseEncrypted;
    // With at least 64 bytes, expectedDbaseFieldCount gives 1 or more.
    if (head.headerSize < 2 * kDbaseHeadSize) return ids::table::dbaseHeaderTooShort;
    return 0;
}

// The division drops the terminator byte: 97 / 32 = 3, less the head itself, gives 2 fields.
int32_t expectedDbaseFieldCount(const DbaseHead& head) { return head.headerSize / kDbaseDescriptorSize - 1; }

DbaseField parseDbaseField(std::span<const uint8_t, kDbaseDescriptorSize> bytes) {
    DbaseField field;
    // The name is NUL-padded in 11 bytes; a name filling them has no NUL.
    for (int k = 0; k < 10 && bytes[static_cast<size_t>(k)]; ++k)
        field.name[k] = static_cast<char>(bytes[static_cast<size_t>(k)]);
    field.type = static_cast<char>(bytes[11]);
    field.length = bytes[16];
    field.decimals = bytes[17];
    return field;
}

int64_t dbaseRecordLength(const std::vector<DbaseField>& fields) {
    int64_t length = 1;
    for (const DbaseField& field : fields) length += field.length;
    return length;
}

std::string formatDbaseDate(const char* bytes, int32_t length) {
    if (std::all_of(bytes, bytes + length, [](char c) { return c == ' ' || c == '\0'; })) return {};
    if (length != 8) return std::string(bytes, static_cast<size_t>(length));
    std::string text;
    text.reserve(10);
    // "20240131" becomes "31.01.2024".
    text.append(bytes + 6, 2).append(1, '.').append(bytes + 4, 2).append(1, '.').append(bytes, 4);
    return text;
}
