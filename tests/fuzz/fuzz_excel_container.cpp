// The compound-document container of Excel workbooks: the workbook stream
// taken out of any input follows no sector twice, reads nothing past the
// input and is never larger than it.
#include <cstdint>
#include <span>
#include <vector>

#include "io/table/compounddocument.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<uint8_t> stream;
    const CompoundResult result = extractWorkbookStream(std::span<const uint8_t>(data, size), &stream);
    fuzz::check(stream.size() <= size, "a stream larger than the file");
    fuzz::check(result == CompoundResult::ok || stream.empty(), "a stream kept after a failure");
    return 0;
}
