// Building graph files byte by byte for the reader's tests.
#pragma once
#include <cstdint>
#include <string>

namespace graphtest {

struct Bytes {
    std::string s;
    Bytes& u8(int v) {
        s += char(uint8_t(v));
        return *this;
    }
    Bytes& le16(int v) { return u8(v).u8(v >> 8); }
    Bytes& le32(int64_t v) { return le16(int(v)).le16(int(v >> 16)); }
    Bytes& be16(int v) { return u8(v >> 8).u8(v); }
    Bytes& be32(int64_t v) { return be16(int(v >> 16)).be16(int(v)); }
    Bytes& coord(int32_t v) { return u8(v).u8(v >> 8).u8(v >> 16); }
    Bytes& f64(double v) {
        char b[8];
        static_assert(sizeof v == 8);
        __builtin_memcpy(b, &v, 8);
        s.append(b, 8);
        return *this;
    }
    Bytes& raw(const std::string& text) {
        s += text;
        return *this;
    }
    Bytes& chunk(int tag, const Bytes& payload) { return be16(tag).be32(int64_t(payload.s.size())).raw(payload.s); }
    Bytes& sub(const char* tag, const Bytes& payload) {
        return raw(std::string(tag, 4)).le32(int64_t(payload.s.size())).raw(payload.s);
    }
    size_t size() const { return s.size(); }
};

inline Bytes magic() { return Bytes{}.be32(0x21157007); }
inline Bytes version(int64_t v) { return Bytes{}.le32(v); }

// A colour of the current version (four int16) or of files below 0x60000
// (three bytes).
inline Bytes& colour(Bytes& b, int r, int g, int bl, int black, bool wide = true) {
    return wide ? b.le16(r).le16(g).le16(bl).le16(black) : b.u8(r).u8(g).u8(bl);
}

// A rectangle's data in the current layout: corners, line, fill, name.
inline Bytes rectData(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& name = "") {
    Bytes b;
    b.coord(x1).coord(y1).coord(x2).coord(y2);
    colour(b, 0, 0, 0, 255).le16(100).u8(0x10);
    colour(b, 1, 2, 3, 0);
    colour(b, 255, 255, 255, 0).le16(45).le16(1).le16(120).le16(6).le16(6).le16(0x0101);
    return b.raw(name);
}

// An element header of the current version and its data.
inline Bytes element(int type, const Bytes& data, int groupNumber = 0, int nameLength = 0, int flags = 0) {
    return Bytes{}.u8(type).u8(flags).le16(nameLength).le16(groupNumber).le32(int64_t(data.size())).raw(data.s);
}

} // namespace graphtest
