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
