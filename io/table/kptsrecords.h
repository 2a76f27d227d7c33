// KPTS worksheet files: the fixed header and the cell records it points to.
#pragma once
#include <cstdint>
#include <span>

#include "io/table/worksheetcell.h"

constexpr int32_t kKptsHeaderSize = 1876;
constexpr int32_t kKptsRecordHeadSize = 7; // length, column, line, kind
constexpr uint16_t kKptsFirstVersion = 1000;

struct KptsHeader {
    uint16_t version = 0;
    uint32_t recordsOffset = 0;
    uint32_t recordsSize = 0;
};

// The header of the file's first kKptsHeaderSize bytes; false when the tag
// is not "KPTS" or the version is below kKptsFirstVersion.
bool parseKptsHeader(std::span<const uint8_t, kKptsHeaderSize> bytes, KptsHeader* header);

// The record length of a record head (kKptsRecordHeadSize bytes).
uint16_t kptsRecordLength(std::span<const uint8_t, kKptsRecordHeadSize> head);

// Decodes a cell record: its head and the rest of its bytes (record length
// less the head). An empty cell gives an empty text, kinds 4 to 7 no cell.
// A record shorter than its head or than the fields of its kind gives
// RecordResult::tooShort.
RecordResult decodeKptsRecord(std::span<const uint8_t, kKptsRecordHeadSize> head, std::span<const uint8_t> rest,
                              WorksheetCell* cell);
