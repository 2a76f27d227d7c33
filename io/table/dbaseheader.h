// The header of a dBASE III table file: the 32-byte head, the field
// descriptors that follow it, and the text of a date field.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/base/stringid.h"

constexpr int32_t kDbaseHeadSize = 32;
constexpr int32_t kDbaseDescriptorSize = 32;
constexpr uint8_t kDbaseHeaderEnd = 0x0D;
constexpr uint8_t kDbaseDeletedMark = '*';

struct DbaseHead {
    uint8_t version = 0;
    uint32_t recordCount = 0;
    uint16_t headerSize = 0;
    uint16_t recordSize = 0;
    uint8_t incompleteTransaction = 0;
    uint8_t encrypted = 0;
    uint8_t languageDriver = 0; // the code page of the texts (io/table/dbasetext.h)
};

// One field descriptor as the reader keeps it.
struct DbaseField {
    char name[11] = {}; // the first 10 characters and a NUL
    char type = 0;      // 'M' memo, 'D' date, everything else text
    uint8_t length = 0;
    uint8_t decimals = 0;
};

// The head read from its 32 bytes.
DbaseHead parseDbaseHead(std::span<const uint8_t, kDbaseHeadSize> bytes);
// The text id that refuses the head (a version whose low 3 bits are not 3,
// an incomplete transaction, encryption, a header shorter than 64 bytes),
// checked in that order; 0 for a head that can be read.
StringId checkDbaseHead(const DbaseHead& head);
// The number of field descriptors the header size promises.
int32_t expectedDbaseFieldCount(const DbaseHead& head);
// The descriptor of its 32 bytes.
DbaseField parseDbaseField(std::span<const uint8_t, kDbaseDescriptorSize> bytes);
// The bytes a record takes: the deletion byte and every field.
int64_t dbaseRecordLength(const std::vector<DbaseField>& fields);

// The cell text of a date field's bytes: YYYYMMDD becomes DD.MM.YYYY, an
// empty date (blanks or NULs) an empty text; other lengths stay as they are.
std::string formatDbaseDate(const char* bytes, int32_t length);
