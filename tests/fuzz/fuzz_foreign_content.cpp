// The sniffing of files that no table importer reads, on any bytes: an
// answer for every file, the same for the same bytes, and a description
// that is text for a message (no control characters).
#include <cstdint>
#include <string>

#include "io/table/foreigncontent.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const char* path = fuzz::writeScratchFile("fuzz.csv", data, size);
    const std::string first = describeForeignContent(path);
    fuzz::check(describeForeignContent(path) == first, "the same bytes are described in two ways");
    for (char c : first) fuzz::check(static_cast<unsigned char>(c) >= 0x20, "a description holds a control character");
    return 0;
}
