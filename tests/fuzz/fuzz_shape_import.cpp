// Shape files of other programs into graph elements. The input is split
// into an index (.shx) and a main file (.shp): its first two bytes give the
// length of the index part. Any bytes either give elements within the value
// limit of an element, or end the file with failure; no count, part start
// or offset makes the reader read outside a record, allocate beyond the
// file's size or hang.
#include <cstdint>
#include <string>

#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "io/graphics/shapefile.h"
#include "io/graphics/shapeimport.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/graph/model/file/standinchart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    registerGpiDrivers();
    installElementKinds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    std::string indexCopy, mainCopy;
    StreamFile index{}, main{};
    if (!fuzz::openBytes(&index, indexCopy, data + 2, split)) return 0;
    if (!fuzz::openBytes(&main, mainCopy, data + 2 + split, size - 2 - split)) {
        closeStream(&index);
        return 0;
    }
    graphtest::StandInDocument doc;
    ShapeImportState state;
    ShapeSummary summary;
    ShapeHeader header;
    if (readShapeHeader(&main, &header)) {
        summary.minX = header.xMin, summary.maxX = header.xMax, summary.minY = header.yMin, summary.maxY = header.yMax;
        summary.type = header.type;
    }
    setShapeDefaults(&state, summary, fitShapeUnits(&doc.d, summary), -1);
    // The last byte chooses quantising and the simplifications.
    const uint8_t choice = data[size - 1];
    state.quantise = choice & 1;
    state.simplify.removeSpikes = choice & 2;
    state.simplify.removeLoops = choice & 4;
    state.simplify.minimumSize = choice & 8;
    setShapeScale(&state);
    const ShapeBuffers buffers{&state};
    if (allocShapeBuffers(&state)) importShapeStreams(&doc.d, &state, &main, &index);
    closeStream(&index);
    closeStream(&main);
    const int32_t n = countRecords(doc.d.elements, 1);
    fuzz::check(n == state.created, "elements that were not counted");
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(doc.d.elements, i));
        fuzz::check(e != nullptr, "a lost element");
        if (e->type == elementtype::openPolyline)
            fuzz::check(reinterpret_cast<OpenPolylineElement*>(e)->pointCount <= kShapeMaxValues / 2,
                        "a line beyond the value limit");
        else if (e->type == elementtype::polyline)
            fuzz::check(reinterpret_cast<PolylineElement*>(e)->pointCount <= kShapeMaxValues / 2,
                        "an area beyond the value limit");
        else
            fuzz::check(e->type == elementtype::marker, "an element of another kind");
    }
    return 0;
}
