// Owned strings on the program's allocator.
#include "framework/base/ownedstring.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/base/memory.h"
#include "framework/base/textreplace.h"

namespace {

// A new block holding `text`, or null when it cannot be had.
char* copyText(std::string_view text) {
    // allocMem takes an int32 size, so a text that does not fit with its terminator is refused
    // before the cast.
    if (text.size() + 1 > static_cast<size_t>(INT32_MAX)) return nullptr;
    auto* block = static_cast<char*>(allocMem(static_cast<int32_t>(text.size() + 1)));
    if (block) std::memcpy(block, text.data(), text.size());
    return block;
}

} // namespace

int16_t setString(char** owned, const char* text) {
    char* copy = nullptr;
    if (text) {
        copy = copyText(text);
        if (!copy) return 0;
    }
    // Released only after the copy exists, since `text` may point into the old block and a failed
    // copy must leave it in place.
    freeMem(*owned);
    *owned = copy;
    return 1;
}

int16_t replaceInString(char** owned, const char* find, const char* replacement) {
    if (!*owned || !find || !replacement || !**owned || !*find) return 1;
    std::string_view text = *owned;
    // Counting first gives the exact final length, so one allocation is enough.
    size_t n = countOccurrences(text, find);
    if (n == 0) return 1;
    size_t length = replacedLength(text, find, replacement, n);
    if (length + 1 > static_cast<size_t>(INT32_MAX)) return 0;
    auto* fresh = static_cast<char*>(allocMem(static_cast<int32_t>(length + 1)));
    if (!fresh) return 0;
    writeReplaced(text, find, replacement, fresh);
    // `text` is a view of the old block, so the block must live until writeReplaced has read it.
    freeMem(*owned);
    *owned = fresh;
    return 1;
}

int16_t spliceString(char** owned, const char* text, int32_t position, int32_t count) {
    std::string_view insert = text ? text : "";
    // With a null text as well, the field ends up holding an empty string, not null.
    if (!*owned) return setString(owned, insert.data());
    std::string_view old = *owned;
    // The position is clipped first because the count is limited by what remains behind it. For
    // "abcdef", position 4 and count 10 give pos 4 and cut 2, so inserting "X" yields "abcdX".
    size_t pos = position < 0 ? 0 : std::min<size_t>(static_cast<size_t>(position), old.size());
    size_t cut = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), old.size() - pos);
    std::string spliced;
    spliced.reserve(old.size() - cut + insert.size());
    spliced.append(old.substr(0, pos)).append(insert).append(old.substr(pos + cut));
    char* fresh = copyText(spliced);
    if (!fresh) return 0;
    freeMem(*owned);
    *owned = fresh;
    return 1;
}
