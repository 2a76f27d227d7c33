// DXF drawings of other programs into freehand polylines: any bytes either
// give polylines of 4 to 7500 points inside the page's reach, or are refused
// as a format error; no line, count or number makes the reader read past its
// buffer, allocate without bound or hang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graph/model/element.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "io/graphics/dxfimport.h"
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
    const int16_t result = readDxfDrawing(&doc.d, &stream, 100);
    closeStream(&stream);
    fuzz::check(result == 1 || result == -1, "a result outside 1 and -1");
    const int32_t n = countRecords(doc.d.elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(doc.d.elements, i));
        fuzz::check(e && e->type == elementtype::openPolyline, "an element that is no polyline");
        auto* p = reinterpret_cast<OpenPolylineElement*>(e);
        fuzz::check(p->pointCount >= 3 && p->pointCount <= kDxfMaxVertices, "a polyline of a wrong size");
        for (int32_t k = 0; k < p->pointCount; ++k) {
            const Point q = openPolylinePoints(p)[k];
            fuzz::check(std::abs(q.x) <= 1000000000 && std::abs(q.y) <= 1000000000, "a point beyond the page");
        }
    }
    return 0;
}
