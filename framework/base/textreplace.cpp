// Counting and replacing occurrences of a text.
#include "framework/base/textreplace.h"

#include <cstring>

// Finds matches left to right, resuming behind each one. Counting and writing step in the same
// way, so a buffer sized by replacedLength fits exactly what writeReplaced puts out; an empty find
// would never advance.
size_t countOccurrences(std::string_view text, std::string_view find) {
    size_t n = 0;
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + find.size())) ++n;
    return n;
}

size_t replacedLength(std::string_view text, std::string_view find, std::string_view replacement, size_t occurrences) {
    // Subtracting first cannot go below zero: "a-b-c" with "-" made "--" gives 5 - 2 + 4 = 7.
    return text.size() - occurrences * find.size() + occurrences * replacement.size();
}

void writeReplaced(std::string_view text, std::string_view find, std::string_view replacement, char* out) {
    size_t from = 0;
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        std::memcpy(out, text.data() + from, at - from);
        out += at - from;
        std::memcpy(out, replacement.data(), replacement.size());
        out += replacement.size();
        from = at + find.size();
    }
    // Copies what follows the last match, or the whole text when there was none.
    std::memcpy(out, text.data() + from, text.size() - from);
    out[text.size() - from] = '\0';
}
