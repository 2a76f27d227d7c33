// Graph files on any bytes: loaded as a document and pasted as a graph
// stream, with every element kind and the stand-in chart record. A file that
// reads and writes again must read back and write the very same bytes.
#include <cstdint>
#include <string>

#include "framework/base/memory.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/graph/model/file/standinchart.h"

namespace {

using Document = graphtest::StandInDocument;

int16_t readBytes(Document& doc, const std::string& bytes, int16_t flags) {
    StreamFile in;
    std::string copy;
    if (!fuzz::openBytes(&in, copy, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return 0;
    const int16_t ok = readGraphFile(&doc.d, &in, "fuzz.qgf", flags);
    closeStream(&in);
    if (ok) fixGroupsAfterLoad(&doc.d);
    return ok;
}

// The document's bytes, or "" when the write failed.
std::string writtenBytes(Document& doc) {
    StreamFile out;
    fuzz::openScratchStream(&out);
    const int16_t ok = writeGraphFile(&doc.d, &out, "fuzz.qgf");
    std::string bytes = ok ? fuzz::streamBytes(&out) : std::string();
    closeStream(&out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    registerGpiDrivers();
    installElementKinds();
    setGraphChartOps(&graphtest::kStandInChartOps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        Document pasted;
        readBytes(pasted, input, graphread::elementsOnly | graphread::withCharts | graphread::quiet);
    }
    Document first;
    if (!readBytes(first, input, graphread::withCharts | graphread::quiet)) return 0;
    const std::string written = writtenBytes(first);
    if (written.empty()) return 0; // coordinates of an old unit may not fit any more
    Document second;
    fuzz::check(readBytes(second, written, graphread::withCharts | graphread::quiet) == 1,
                "a written graph file does not read back");
    second.d.zoom = second.d.savedZoom;
    const std::string again = writtenBytes(second);
    fuzz::check(again == written, "a graph file read back writes other bytes");
    return 0;
}
