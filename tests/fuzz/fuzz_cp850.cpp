// Code page 850 and UTF-8 both ways, on any bytes. Every code page 850 text
// goes to UTF-8 and comes back exact; UTF-8 that converts exactly comes back
// as the same bytes, and anything else becomes valid code page 850 with the
// substitute character.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/cp850.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as code page 850.
    const std::string utf8 = os::cp850ToUtf8(bytes);
    std::string back;
    fuzz::check(os::utf8ToCp850(utf8, back), "code page 850 text does not convert back exactly");
    fuzz::check(back == bytes, "code page 850 text comes back from UTF-8 changed");

    // The bytes as UTF-8.
    std::string cp850;
    const bool exact = os::utf8ToCp850(bytes, cp850);
    fuzz::check(cp850.size() <= size, "a UTF-8 text became longer in code page 850");
    if (exact)
        fuzz::check(os::cp850ToUtf8(cp850) == bytes, "exactly converted UTF-8 comes back changed");
    else
        fuzz::check(cp850.find(os::kCp850Substitute) != std::string::npos, "an inexact conversion shows no substitute");

    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        fuzz::check(os::unicodeToCp850(os::cp850ToUnicode(c)) == c, "a code page 850 character does not map back");
    }
    return 0;
}
