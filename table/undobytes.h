// Building and reading the data blocks of table undo entries: native int16
// and int32 values and texts, packed without gaps. The blocks live only in
// memory, so the byte order is the machine's.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

struct UndoBytesWriter {
    std::string bytes;
    void putInt32(int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void putInt16(int16_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void putBytes(const char* p, size_t n) { bytes.append(p, n); }
    // The text and its NUL.
    void putText(const char* text) { bytes.append(text, std::strlen(text) + 1); }
    int32_t size() const { return static_cast<int32_t>(bytes.size()); }
};

// Reads what UndoBytesWriter wrote; every read checks the end of the block
// and answers false past it.
struct UndoBytesReader {
    const char* p;
    const char* end;
    UndoBytesReader(const void* data, int32_t size)
        : p(static_cast<const char*>(data)), end(static_cast<const char*>(data) + (data ? size : 0)) {}
    bool getInt32(int32_t* v) { return getRaw(v, sizeof *v); }
    bool getInt16(int16_t* v) { return getRaw(v, sizeof *v); }
    bool getRaw(void* out, size_t n) {
        if (static_cast<size_t>(end - p) < n) return false;
        std::memcpy(out, p, n);
        p += n;
        return true;
    }
    // A NUL-terminated text inside the block (pointer into it).
    bool getText(const char** text, int32_t* length) {
        const void* nul = std::memchr(p, '\0', static_cast<size_t>(end - p));
        if (!nul) return false;
        *text = p;
        *length = static_cast<int32_t>(static_cast<const char*>(nul) - p);
        p = static_cast<const char*>(nul) + 1;
        return true;
    }
};
