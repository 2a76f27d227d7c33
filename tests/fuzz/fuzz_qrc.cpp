// The resource compiler on any bytes, as a source and as a compiled
// library. A source that compiles gives a library that the compiler reads
// back; its dump compiles to the same bytes and dumps to the same text.
// A library the compiler reads and can write again gives a library with the
// same property.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/qrc/qrcmodel.h"

namespace {

// The dump of a library that was read from `bytes` compiles back to them.
void checkDumpOf(const qrc::Library& lib, const std::vector<uint8_t>& bytes) {
    const std::string dump = qrc::dumpLibrary(lib);
    qrc::Library parsed;
    try {
        qrc::parseSource(dump, "dump.txt", parsed);
    } catch (const qrc::QrcError&) {
        fuzz::fail("the dump of a library does not compile");
    }
    const std::vector<uint8_t> again = qrc::writeLibrary(parsed);
    fuzz::check(again == bytes, "the dump of a library compiles to other bytes");
    fuzz::check(qrc::dumpLibrary(parsed) == dump, "the dump of a compiled dump differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);

    // As a source.
    qrc::Library source;
    std::vector<uint8_t> compiled;
    bool compiles = true;
    try {
        qrc::parseSource(std::string(input.begin(), input.end()), "fuzz.txt", source);
        compiled = qrc::writeLibrary(source);
        qrc::writeIdHeader(source);
    } catch (const qrc::QrcError&) {
        compiles = false;
    }
    if (compiles) {
        qrc::Library read;
        try {
            read = qrc::readLibrary(compiled);
        } catch (const qrc::QrcError&) {
            fuzz::fail("a compiled library is refused by the compiler's reader");
        }
        fuzz::check(qrc::writeLibrary(read) == compiled, "a compiled library read and written gives other bytes");
        checkDumpOf(read, compiled);
    }

    // As a library.
    qrc::Library lib;
    try {
        lib = qrc::readLibrary(input);
    } catch (const qrc::QrcError&) {
        return 0;
    }
    // Texts that share their bytes in the input are written apart, so a
    // library may be readable and still too large to write: refused then.
    std::vector<uint8_t> written;
    try {
        written = qrc::writeLibrary(lib);
    } catch (const qrc::QrcError&) {
        return 0;
    }
    qrc::Library reread;
    try {
        reread = qrc::readLibrary(written);
    } catch (const qrc::QrcError&) {
        fuzz::fail("a rewritten library is refused by the compiler's reader");
    }
    fuzz::check(qrc::writeLibrary(reread) == written, "a rewritten library read and written gives other bytes");
    checkDumpOf(reread, written);
    return 0;
}
