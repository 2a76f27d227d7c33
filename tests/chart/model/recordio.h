// Chart records in memory for the tests: writing a chart to bytes and reading
// bytes back through memory streams.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "chart/model/chartfile.h"
#include "framework/files/streamfile.h"

using Bytes = std::vector<uint8_t>;

// A read-only stream over bytes in memory; its end is the end of the bytes.
struct MemoryStream {
    Bytes data;
    StreamFile stream{};

    // Over a copy of `bytes`.
    explicit MemoryStream(const Bytes& bytes) : data(bytes) { open(data.data(), data.size()); }
    // Over the first `size` bytes at `bytes`, read where they are (they
    // outlive the stream): a walk over every cut point of a record copies
    // nothing for each cut.
    MemoryStream(const uint8_t* bytes, size_t size) { open(const_cast<uint8_t*>(bytes), size); }
    ~MemoryStream() { closeStream(&stream); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    // Bytes read so far.
    long position() { return std::ftell(stream.handle); }

private:
    void open(uint8_t* bytes, size_t size) {
        if (size == 0) data.assign(1, 0); // fmemopen takes no empty buffer: one byte, read past
        stream.handle = fmemopen(size ? bytes : data.data(), size ? size : 1, "rb");
        stream.open = stream.handle ? 1 : 0;
        if (size == 0 && stream.handle) std::fseek(stream.handle, 1, SEEK_SET);
    }
};

// The cut points [first, second) of part `part` of `parts` of a record of
// `size` bytes. Reading a cut costs about its length, so the parts end at
// size x sqrt(k / parts) and each of them costs about the same.
inline std::pair<size_t, size_t> cutPointsOfPart(size_t size, int part, int parts) {
    const auto boundary = [&](int k) {
        if (k >= parts) return size;
        return static_cast<size_t>(static_cast<double>(size) * std::sqrt(static_cast<double>(k) / parts));
    };
    return {boundary(part), boundary(part + 1)};
}

// The record writeChart makes of `chart`; empty when it failed.
inline Bytes writeChartBytes(const Chart* chart) {
    char* buffer = nullptr;
    size_t size = 0;
    StreamFile stream{};
    stream.handle = open_memstream(&buffer, &size);
    stream.open = 1;
    const int ok = writeChart(&stream, chart);
    closeStream(&stream);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return ok ? bytes : Bytes{};
}

// readChart on the first `length` of the bytes; *consumed gets the bytes it read.
inline int readChartPrefix(const Bytes& bytes, size_t length, Chart* chart, long* consumed = nullptr) {
    MemoryStream memory(bytes.data(), length < bytes.size() ? length : bytes.size());
    const int ok = readChart(chart, &memory.stream);
    if (consumed) *consumed = memory.position();
    return ok;
}

// readChart on the bytes; *consumed gets the bytes it read.
inline int readChartBytes(const Bytes& bytes, Chart* chart, long* consumed = nullptr) {
    return readChartPrefix(bytes, bytes.size(), chart, consumed);
}

inline Bytes readFixtureBytes(const std::string& name) {
    Bytes bytes;
    std::FILE* f = std::fopen((std::string(QAVO_FIXTURES) + "/chart/" + name).c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Offset of the first occurrence of `needle`, or -1.
inline long findBytes(const Bytes& bytes, const std::string& needle, long from = 0) {
    for (size_t i = static_cast<size_t>(from); i + needle.size() <= bytes.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), bytes.begin() + static_cast<long>(i),
                       [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
            return static_cast<long>(i);
    return -1;
}

inline std::string le32Bytes(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

inline void putLe32At(Bytes& bytes, long at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

inline void putLe16At(Bytes& bytes, long at, int16_t v) {
    bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
    bytes[static_cast<size_t>(at + 1)] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Offset of the first byte where the two differ (the shorter length when one
// is a prefix of the other), or -1 when they are equal.
inline long firstDifference(const Bytes& a, const Bytes& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}
