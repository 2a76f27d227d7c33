// The heads of Type 1 font files on any bytes, read from memory and from a
// file. A head that names a font gives a full and a PostScript name of 1 to
// 31 characters, the same either way.
#include <cstdint>
#include <cstring>

#include "graphics/type1font.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkName(const char (&name)[32], const char* what) {
    const void* end = std::memchr(name, '\0', sizeof name);
    fuzz::check(end != nullptr, what);
    fuzz::check(name[0] != '\0', what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const auto n = static_cast<int32_t>(size < 4096 ? size : 4096);
    Type1Font fromMemory{};
    std::memset(&fromMemory, 0x55, sizeof fromMemory);
    fromMemory.path = nullptr;
    const bool named = readType1Names(reinterpret_cast<const char*>(data), n, &fromMemory);
    if (named) {
        checkName(fromMemory.fullName, "a Type 1 full name is empty or unterminated");
        checkName(fromMemory.fontName, "a Type 1 font name is empty or unterminated");
    }
    Type1Font fromFile{};
    const char* path = fuzz::writeScratchFile("font.pfa", data, size);
    fuzz::check(readType1FontHead(path, &fromFile) == named, "a font file's head reads other than its bytes");
    if (named) {
        fuzz::check(std::strcmp(fromFile.fullName, fromMemory.fullName) == 0, "a font file gives another full name");
        fuzz::check(std::strcmp(fromFile.fontName, fromMemory.fontName) == 0, "a font file gives another font name");
    }
    return 0;
}
