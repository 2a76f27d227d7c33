// Editing texts in place in fixed buffers.
#include "framework/base/textbuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/base/textreplace.h"

// Edits NUL-terminated texts inside the caller's buffer: single characters shift the tail with
// memmove, while replacing builds the whole result elsewhere and copies it back once its length is
// known to fit.
void insertChar(char* text, int16_t position, char c) {
    size_t length = std::strlen(text);
    size_t at = position < 0 ? 0 : std::min<size_t>(static_cast<size_t>(position), length);
    std::memmove(text + at + 1, text + at, length - at + 1);
    text[at] = c;
}

void deleteChar(char* text, int16_t position) {
    size_t length = std::strlen(text);
    if (position < 0 || static_cast<size_t>(position) >= length) return;
    // The count takes in the terminator: deleting position 1 of "abc" moves 2 bytes, 'c' and the
    // NUL.
    std::memmove(text + position, text + position + 1, length - static_cast<size_t>(position));
}

int16_t replaceAllInBuffer(char* text, int32_t size, const char* find, const char* replacement) {
    if (!text || !find || !replacement || !*find) return 1;
    std::string_view old = text;
    size_t n = countOccurrences(old, find);
    if (n == 0) return 1;
    size_t newLength = replacedLength(old, find, replacement, n);
    if (size < 0 || newLength > static_cast<size_t>(size)) return 0;
    // Short results are built on the stack; the rare long one on the heap.
    char local[255];
    std::vector<char> heap;
    char* work = local;
    // local takes up to 254 characters and the terminator; 255 need the heap.
    if (newLength >= sizeof local) {
        heap.resize(newLength + 1);
        work = heap.data();
    }
    // Needs a separate target because the old text is still being read.
    writeReplaced(old, find, replacement, work);
    std::memcpy(text, work, newLength + 1);
    return 1;
}
