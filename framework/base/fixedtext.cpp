#include "framework/base/fixedtext.h"

#include <cstring>

void copyFixedText(char* out, size_t size, const char* text) {
    if (size == 0) return;
    // Stopping at size - 1 leaves at least one byte for the memset, the terminator.
    const size_t length = text ? ::strnlen(text, size - 1) : 0;
    if (length) std::memcpy(out, text, length);
    std::memset(out + length, 0, size - length);
}
