// Byte order: 16- and 32-bit values read from and written to bytes, little-
// or big-endian, as the program's binary formats lay them out (the resource
// library, stream files, pipe messages, metafiles). Every format reads and
// writes through these, never through the host's own order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace os {

// Loads from and stores to `p`, which holds at least the value's bytes.
inline uint16_t loadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint16_t loadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t loadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t loadBe32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void storeLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void storeLe32(uint8_t* p, uint32_t v) {
    storeLe16(p, static_cast<uint16_t>(v));
    storeLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void storeBe32(uint8_t* p, uint32_t v) {
    storeBe16(p, static_cast<uint16_t>(v >> 16));
    storeBe16(p + 2, static_cast<uint16_t>(v));
}

// Appends to a growing byte vector.
inline void putLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putBe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, static_cast<uint16_t>(v));
    putLe16(out, static_cast<uint16_t>(v >> 16));
}
inline void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    putBe16(out, static_cast<uint16_t>(v >> 16));
    putBe16(out, static_cast<uint16_t>(v));
}

// Thrown by ByteReader for a read that does not lie inside its bytes; the
// entry point of a reader catches it and reports the file as damaged.
struct ByteRangeError {};

// Reads values at byte positions of a block held elsewhere. Every read is
// checked against the block, so that a count or offset read from a damaged
// file is refused instead of followed.
struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;

    ByteReader() = default;
    ByteReader(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

    // Whether `n` bytes at `pos` lie inside.
    bool holds(int64_t pos, int64_t n) const {
        return pos >= 0 && n >= 0 && static_cast<uint64_t>(pos) <= size &&
               static_cast<uint64_t>(n) <= size - static_cast<uint64_t>(pos);
    }
    // Throws ByteRangeError unless `n` bytes at `pos` lie inside.
    void need(int64_t pos, int64_t n) const {
        if (!holds(pos, n)) throw ByteRangeError{};
    }
    uint8_t u8(int64_t pos) const {
        need(pos, 1);
        return data[pos];
    }
    uint16_t u16(int64_t pos) const {
        need(pos, 2);
        return loadLe16(data + pos);
    }
    int16_t i16(int64_t pos) const { return static_cast<int16_t>(u16(pos)); }
    uint32_t u32(int64_t pos) const {
        need(pos, 4);
        return loadLe32(data + pos);
    }
    int32_t i32(int64_t pos) const { return static_cast<int32_t>(u32(pos)); }
    uint16_t u16be(int64_t pos) const {
        need(pos, 2);
        return loadBe16(data + pos);
    }
    uint32_t u32be(int64_t pos) const {
        need(pos, 4);
        return loadBe32(data + pos);
    }
    // The `n` bytes at `pos` as a reader of their own.
    ByteReader part(int64_t pos, int64_t n) const {
        need(pos, n);
        return ByteReader(data + pos, static_cast<size_t>(n));
    }
    // The zero-terminated text at `pos`; it must end inside.
    std::string text(int64_t pos) const;
};

} // namespace os
