// Walkers over the records of the vector formats the drivers write, shared
// by the drivers' tests and the export tests: GEM metafile records, Windows
// metafile records and the structured fields of OS/2 metafiles.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/point.h"
#include "platform/os/byteorder.h"

namespace walkers {

inline uint32_t be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

struct GemRecord {
    int16_t opcode;
    int16_t sub;
    std::vector<Point> vertices;
    std::vector<int16_t> integers;
};

// The header words and the records of a file; `ok` is false (with `fault`
// telling why) unless every record fits and the file ends right after the
// end word.
struct GemFile {
    std::vector<int16_t> header;
    std::vector<GemRecord> records;
    bool ok = false;
    std::string fault;
};

inline int16_t wordAt(const std::string& bytes, size_t at) {
    return static_cast<int16_t>(os::loadLe16(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
}

inline GemFile walkGem(const std::string& bytes) {
    GemFile f;
    if (bytes.size() < 48 || wordAt(bytes, 0) != -1 || wordAt(bytes, 2) != 24) {
        f.fault = "no header";
        return f;
    }
    for (size_t i = 0; i < 24; ++i) f.header.push_back(wordAt(bytes, 2 * i));
    size_t at = 48;
    while (at + 2 <= bytes.size()) {
        const int16_t opcode = wordAt(bytes, at);
        if (opcode == -1) {
            f.ok = at + 2 == bytes.size();
            if (!f.ok) f.fault = "bytes after the end word";
            return f;
        }
        if (at + 8 > bytes.size()) break;
        GemRecord r;
        r.opcode = opcode;
        const int16_t n = wordAt(bytes, at + 2), m = wordAt(bytes, at + 4);
        r.sub = wordAt(bytes, at + 6);
        if (n < 0 || m < 0 || at + 8 + 4 * static_cast<size_t>(n) + 2 * static_cast<size_t>(m) > bytes.size()) {
            f.fault = "record " + std::to_string(f.records.size()) + " runs past the end";
            return f;
        }
        at += 8;
        for (int i = 0; i < n; ++i, at += 4) r.vertices.push_back({wordAt(bytes, at), wordAt(bytes, at + 2)});
        for (int i = 0; i < m; ++i, at += 2) r.integers.push_back(wordAt(bytes, at));
        f.records.push_back(r);
    }
    f.fault = "no end word";
    return f;
}

inline const uint8_t* bytesAt(const std::string& b, size_t at) {
    return reinterpret_cast<const uint8_t*>(b.data() + at);
}
inline uint16_t u16(const std::string& b, size_t at) { return os::loadLe16(bytesAt(b, at)); }
inline int16_t s16(const std::string& b, size_t at) { return static_cast<int16_t>(u16(b, at)); }
inline uint32_t u32(const std::string& b, size_t at) { return os::loadLe32(bytesAt(b, at)); }

struct WmfRecord {
    uint16_t function;
    std::vector<int16_t> parameters;
};

// The records after the metafile header at `start`; `ok` when their sizes
// add up to the header's, the largest is the header's and the end record
// closes the file.
struct WmfFile {
    std::vector<WmfRecord> records;
    uint32_t sizeWords = 0;
    uint16_t objects = 0;
    uint32_t largest = 0;
    bool ok = false;
    std::string fault;
};

inline WmfFile walkWmf(const std::string& b, size_t start) {
    WmfFile f;
    if (b.size() < start + 18 || u16(b, start) != 1 || u16(b, start + 2) != 9 || u16(b, start + 4) != 0x0300) {
        f.fault = "no metafile header";
        return f;
    }
    f.sizeWords = u32(b, start + 6);
    f.objects = u16(b, start + 10);
    f.largest = u32(b, start + 12);
    size_t at = start + 18;
    uint32_t words = 9, largest = 0;
    while (at + 6 <= b.size()) {
        const uint32_t size = u32(b, at);
        if (size < 3 || at + 2 * size > b.size()) {
            f.fault = "record " + std::to_string(f.records.size()) + " runs past the end";
            return f;
        }
        WmfRecord r;
        r.function = u16(b, at + 4);
        for (size_t i = 6; i < 2 * size; i += 2) r.parameters.push_back(s16(b, at + i));
        f.records.push_back(r);
        words += size;
        largest = std::max(largest, size);
        at += 2 * size;
        if (r.function == 0) break;
    }
    if (f.records.empty() || f.records.back().function != 0)
        f.fault = "no end record";
    else if (at != b.size())
        f.fault = "bytes after the end record";
    else if (words != f.sizeWords)
        f.fault = "size " + std::to_string(words) + " against " + std::to_string(f.sizeWords);
    else if (largest != f.largest)
        f.fault = "largest record differs";
    else
        f.ok = true;
    return f;
}

// The structured fields of a metafile: type and data, in file order.
struct Field {
    uint32_t type;
    std::vector<uint8_t> data;
};

// Splits the document into fields; fails the test when a field is malformed.
inline std::vector<Field> readFields(const std::vector<uint8_t>& bytes) {
    std::vector<Field> out;
    size_t at = 0;
    while (at < bytes.size()) {
        EXPECT_LE(at + 8, bytes.size());
        if (at + 8 > bytes.size()) break;
        const uint32_t length = be16(&bytes[at]);
        EXPECT_EQ(bytes[at + 2], 0xD3);
        EXPECT_GE(length, 8u);
        EXPECT_LE(at + length, bytes.size());
        if (length < 8 || at + length > bytes.size()) break;
        Field f{be16(&bytes[at + 3]),
                {bytes.begin() + static_cast<long>(at + 8), bytes.begin() + static_cast<long>(at + length)}};
        out.push_back(std::move(f));
        at += length;
    }
    return out;
}

} // namespace walkers
