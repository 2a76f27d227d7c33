// Windows metafiles of other programs into graph elements: any bytes either
// give elements ending with their group, or are refused with one of the
// reader's error states; nothing is read outside a record, the object table
// or a bitmap (the sanitizers watch), and no record makes the reader hang.
#include <cstdint>
#include <string>

#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "io/graphics/wmfimport.h"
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
    WmfReader reader;
    reader.stream = &stream;
    // Small pictures only: the fuzzer looks for damaged data, not big pictures.
    reader.maxPixelBytes = int64_t{1} << 20;
    const int16_t result = readWindowsMetafile(&doc.d, &reader, "fuzz.wmf");
    closeStream(&stream);
    fuzz::check(result == 1 || reader.error != wmferror::none, "a refused file has no error state");
    fuzz::check(reader.objects == nullptr, "the object table outlived the import");
    if (result != 1) return 0;
    const int32_t n = countRecords(doc.d.elements, 1);
    fuzz::check(n >= 1, "a read file has no group");
    auto* last = static_cast<GraphElement*>(getRecord(doc.d.elements, n));
    fuzz::check(last && last->type == elementtype::group, "the group is not the last element");
    for (int32_t i = 1; i < n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(doc.d.elements, i));
        fuzz::check(e && e->groupNumber == -1, "an element outside the import's group");
    }
    return 0;
}
