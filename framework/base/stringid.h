// Text identifiers of the resource library.
#pragma once
#include <cstdint>

// A text of the resource library: string-table group in the high 16 bits,
// index in the low 16 bits (bit 15 clear).
using StringId = uint32_t;

constexpr StringId makeStringId(uint16_t group, uint16_t index) {
    return (static_cast<StringId>(group) << 16) | index;
}
constexpr uint16_t stringGroup(StringId id) { return static_cast<uint16_t>(id >> 16); }
constexpr uint16_t stringIndex(StringId id) { return static_cast<uint16_t>(id & 0xFFFF); }

// The framework's own messages (group 0x07B4).
namespace fwmsg {
constexpr StringId outOfMemory = 0x07B40000;
constexpr StringId copyFailed = 0x07B40001;
constexpr StringId fileFailed = 0x07B40002;
constexpr StringId readOnlyOrDeleteRefused = 0x07B40005;
constexpr StringId windowNotCreated = 0x07B40006;
} // namespace fwmsg
