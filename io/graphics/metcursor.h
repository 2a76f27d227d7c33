// Reading the bytes of one structured field, segment part, descriptor
// parameter or order: every read is checked against those bytes and throws
// os::ByteRangeError past them, so that no length read from a damaged file
// takes a reader past what it was given.
#pragma once
#include <cstdint>

#include "platform/os/byteorder.h"

struct MetCursor {
    os::ByteReader bytes;
    int64_t at = 0;

    MetCursor() = default;
    explicit MetCursor(os::ByteReader b) : bytes(b) {}

    int64_t size() const { return static_cast<int64_t>(bytes.size); }
    int64_t left() const { return size() - at; }
    uint8_t u8() { return bytes.u8(at++); }
    uint16_t be16() {
        const uint16_t v = bytes.u16be(at);
        at += 2;
        return v;
    }
    uint32_t be32() {
        const uint32_t v = bytes.u32be(at);
        at += 4;
        return v;
    }
    int16_t le16() {
        const int16_t v = bytes.i16(at);
        at += 2;
        return v;
    }
    int32_t le32() {
        const int32_t v = bytes.i32(at);
        at += 4;
        return v;
    }
    void skip(int64_t n) {
        bytes.need(at, n);
        at += n;
    }
    // The next `n` bytes as a cursor of their own; this one moves past them.
    MetCursor take(int64_t n) {
        MetCursor part(bytes.part(at, n));
        at += n;
        return part;
    }
    // An 8-character name, terminated in `out`.
    void name8(char out[9]) {
        bytes.need(at, 8);
        for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bytes.data[at + i]);
        out[8] = '\0';
        at += 8;
    }
};
