// The index of a graphics library and the descriptor of a symbol library on
// any bytes. What decodes encodes and decodes again to the same record; a
// refused index leaves the record as it was.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/libraries/graphicslibraryindex.h"
#include "shell/libraries/symbollibraryfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Serves two checks: the round trip after a successful decode and the unchanged record after a
// refusal. A field left out here would go unchecked in both.
bool sameIndex(const GraphicsLibrary& a, const GraphicsLibrary& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.flags == b.flags;
}

// Compares storedFolder and relative as well as folder, so a round trip that reaches the same
// folder but alters either of them still fails.
bool sameSymbolLibrary(const SymbolLibrary& a, const SymbolLibrary& b) {
    return a.name == b.name && a.folder == b.folder && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.relative == b.relative && a.storedFolder == b.storedFolder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    GraphicsLibrary library;
    // A nonzero mark: a decoder that zeroes the record before refusing the bytes then differs from
    // the copy taken below.
    library.x = 11;
    const GraphicsLibrary before = library;
    if (decodeGraphicsLibraryIndex(bytes, library)) {
        GraphicsLibrary again;
        fuzz::check(decodeGraphicsLibraryIndex(encodeGraphicsLibraryIndex(library), again),
                    "an encoded library index does not decode");
        // Records are compared, not bytes, so the encoding may differ from the input as long as it
        // decodes alike.
        fuzz::check(sameIndex(again, library), "an encoded library index decodes to another record");
    } else {
        fuzz::check(sameIndex(library, before), "a refused library index changed the record");
    }

    const std::optional<SymbolLibrary> symbols = decodeSymbolLibrary(bytes, "/opt/qavo");
    if (symbols) {
        fuzz::check(symbols->name.size() < 80, "a symbol library name is longer than its field");
        // A std::string can carry a NUL inside its size, so the length check alone would not find
        // one.
        fuzz::check(symbols->name.find('\0') == std::string::npos, "a symbol library name holds a NUL");
        fuzz::check(!symbols->folder.empty() && symbols->folder.front() == '/', "a symbol folder is not absolute");
        // Takes the same path argument as the first decode, so a difference in folder cannot come
        // from there.
        const std::optional<SymbolLibrary> again = decodeSymbolLibrary(encodeSymbolLibrary(*symbols), "/opt/qavo");
        fuzz::check(again.has_value(), "an encoded symbol library does not decode");
        fuzz::check(sameSymbolLibrary(*again, *symbols), "an encoded symbol library decodes to another record");
    }
    return 0;
}
