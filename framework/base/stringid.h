// Text identifiers of the resource library. The texts that the code names
// have their names in resources/stringids.h, which the resource compiler
// writes from resources/ (target resource_ids).
#pragma once
#include <cstdint>

// A text of the resource library: string-table group in the high 16 bits,
// index in the low 16 bits (bit 15 clear).
using StringId = uint32_t;

constexpr StringId makeStringId(uint16_t group, uint16_t index) { return (static_cast<StringId>(group) << 16) | index; }
constexpr uint16_t stringGroup(StringId id) { return static_cast<uint16_t>(id >> 16); }
constexpr uint16_t stringIndex(StringId id) { return static_cast<uint16_t>(id & 0xFFFF); }
