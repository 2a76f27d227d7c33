// Image primitives made into bitmap elements.
#include "chart/3d/imageconversion.h"

#include <algorithm>

#include "chart/3d/emittarget.h"
#include "chart/3d/pagepoint.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/elementparams.h"
#include "resources/stringids.h"

namespace {

// Both end positions count, so a span of 99 gives a side of 100. The span comes in 64 bits because
// the difference of two int32 values may not fit in 32.
int32_t sideOf(int64_t span) { return static_cast<int32_t>(std::clamp<int64_t>(span + 1, INT32_MIN, INT32_MAX)); }

} // namespace

int16_t emitImagePrimitive(Chart* chart, ChartPrimitive* primitive) {
    GraphElement* object = primitive->object;
    if (!object || object->type != elementtype::bitmap || primitive->pointCount < 2) return 1;
    auto* source = reinterpret_cast<BitmapElement*>(object);
    const ChartPoint* pt = primitivePoints(primitive);
    // From (first x, second y) to (second x, first y), both sides + 1.
    const PagePoint corner = toPagePoint(chart, pt[0].x, pt[1].y);
    // Page y runs downwards, so the larger drawing y makes the upper corner. With origin y 1000
    // and points at y 200 and 500, the corner lies at 500, the far side at 800 and the height is
    // 301.
    const PagePoint far = toPagePoint(chart, pt[1].x, pt[0].y);
    ElementParams params{};
    params.bitmap = BitmapParams{
        corner.x, corner.y, sideOf(int64_t{far.x} - corner.x), sideOf(int64_t{far.y} - corner.y), 0, source->image, ""};
    if (!createChartElement(chart, elementtype::bitmap, params, 0)) {
        destroyElement(nullptr, object);
        primitive->object = nullptr;
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // The new element owns the palette and the pixels now.
    source->image.palette = nullptr;
    // The pointers must be cleared before the old element is destroyed, or its release would take
    // the image away from the new one.
    source->image.data = nullptr;
    source->image.paletteBytes = 0;
    source->image.dataBytes = 0;
    destroyElement(nullptr, object);
    primitive->object = nullptr;
    return 1;
}
