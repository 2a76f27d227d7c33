// The byte counter of chart copies.
#pragma once
#include <cstdint>
#include <cstring>

// Adds n bytes to the counter (when there is one).
inline void countBytes(int32_t* counter, int64_t n) {
    if (counter) *counter += static_cast<int32_t>(n);
}

// Bytes of an owned text: its length plus 1.
inline int64_t textBytes(const char* text) { return text ? static_cast<int64_t>(std::strlen(text)) + 1 : 0; }

// Copies a record byte for byte, padding included, so that a copy compares
// equal to its source as a whole.
template <typename T>
inline void copyRecord(T* destination, const T* source) {
    std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T));
}
