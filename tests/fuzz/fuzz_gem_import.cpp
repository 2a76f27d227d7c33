// GEM metafiles into graph elements: any bytes either give elements ending
// with the wrap group, or are refused with one of the reader's error states;
// a read file's word count is exactly where its end record ended, and every
// element carries the wrap group, a group of a tag or none.
#include <cstdint>
#include <string>

#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "io/graphics/gemreader.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/graph/model/file/standinchart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    registerGpiDrivers();
    installElementKinds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string copy;
    StreamFile stream{};
    if (!fuzz::openBytes(&stream, copy, data, size)) return 0;
    graphtest::StandInDocument doc;
    GemReader reader;
    reader.stream = &stream;
    reader.options = static_cast<int16_t>(size % 8);
    const int16_t result = readGemMetafile(&doc.d, &reader, 1);
    const int32_t position = tellStream(&stream);
    closeStream(&stream);
    fuzz::check(result == 1 || reader.error != gemerror::none, "a refused file has no error state");
    if (result != 1) return 0;
    fuzz::check(position == 2 * reader.words, "the word count is not where the reading ended");
    const int32_t n = countRecords(doc.d.elements, 1);
    fuzz::check(n >= 1, "a read file has no wrap group");
    auto* last = static_cast<GroupElement*>(getRecord(doc.d.elements, n));
    fuzz::check(last && last->header.type == elementtype::group && last->link == kGemWrapGroup,
                "the wrap group is not the last element");
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(doc.d.elements, i));
        fuzz::check(e && e->groupNumber <= 0, "an element in a group that no file can name");
    }
    return 0;
}
