// OS/2 metafiles of other programs read by the graphics import: any bytes
// either end with the closing group or with one of the reader's failure
// states; nothing is read outside a field, a parameter or an image (the
// sanitizers watch), and no length makes the reader hang.
#include <cstdint>
#include <string>

#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/pixelimage.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metstate.h"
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
    MetImportState state;
    state.stream = &stream;
    state.document = &doc.d;
    const int16_t status = readOs2Metafile(&state);
    closeStream(&stream);
    for (const ImageDirectoryEntry& e : state.images)
        fuzz::check(e.image && int64_t{e.image->bytesPerRow} * e.image->height <= e.image->dataBytes,
                    "an image smaller than its rows");
    const int32_t n = countRecords(doc.d.elements, 1);
    if (status != metstatus::running && status != metstatus::stop) {
        auto* last = n ? static_cast<GraphElement*>(getRecord(doc.d.elements, n)) : nullptr;
        fuzz::check(!last || last->type != elementtype::group, "a refused file was grouped");
        return 0;
    }
    fuzz::check(n >= 1, "a read file has no group");
    auto* last = static_cast<GraphElement*>(getRecord(doc.d.elements, n));
    fuzz::check(last && last->type == elementtype::group, "the group is not the last element");
    return 0;
}
