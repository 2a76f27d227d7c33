// Counting and replacing occurrences of a text, left to right without overlaps.
#pragma once
#include <cstddef>
#include <string_view>

// Occurrences of `find` (not empty) in `text`, each search going on behind the last match.
size_t countOccurrences(std::string_view text, std::string_view find);
// Length of `text` after replacing `occurrences` matches of `find` by `replacement`.
size_t replacedLength(std::string_view text, std::string_view find, std::string_view replacement, size_t occurrences);
// Writes `text` with every occurrence of `find` (not empty) replaced, and a
// terminating NUL, to `out`, which holds replacedLength + 1 bytes and does not
// overlap the text.
void writeReplaced(std::string_view text, std::string_view find, std::string_view replacement, char* out);
