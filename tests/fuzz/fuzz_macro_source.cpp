// The macro file reader and its test for UTF-8 on any bytes. A file taken
// as UTF-8 becomes code page 850 text no longer than the file, without its
// byte order mark, each ASCII character kept in order; a file not taken
// leaves the text empty.
#include <cstdint>
#include <string>

#include "automation/rexxsource.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const char* path = fuzz::writeScratchFile("fuzz.qcd", data, size);
    std::string source = "left over";
    if (!readUtf8MacroSource(path, source)) {
        fuzz::check(source.empty(), "a file not taken as UTF-8 left text behind");
        return 0;
    }
    fuzz::check(source.size() <= size, "the text of a UTF-8 file is longer than the file");
    std::string ascii, kept;
    for (size_t i = 0; i < size; ++i)
        if (data[i] < 0x80) ascii += static_cast<char>(data[i]);
    for (char c : source)
        if (static_cast<unsigned char>(c) < 0x80) kept += c;
    // Characters the code page lacks become '?', so only those are added.
    size_t at = 0;
    for (char c : kept) {
        if (at < ascii.size() && ascii[at] == c) {
            ++at;
            continue;
        }
        fuzz::check(c == '?', "an ASCII character of a UTF-8 macro changed");
    }
    fuzz::check(at == ascii.size(), "an ASCII character of a UTF-8 macro went missing");
    return 0;
}
