// The per-kind emit operations.
#include "chart/3d/primitiveemit.h"

#include "chart/3d/imageconversion.h"
#include "chart/3d/shapeconversion.h"
#include "chart/3d/textconversion.h"
#include "chart/layout/chartprimitive.h"

// The position in the table is the primitive kind, so entries must not be reordered, and the
// unused kinds need their null slots.
const PrimitiveEmitFunction kPrimitiveEmitters[10] = {
    nullptr,              // 0 dropped
    emitLinePrimitive,    // 1 line
    emitQuadPrimitive,    // 2 quadrilateral
    emitMarkerPrimitive,  // 3 marker
    emitEllipsePrimitive, // 4 ellipse
    emitPointPrimitive,   // 5 polyline
    nullptr,              // 6 unused
    emitPointPrimitive,   // 7 polygon
    emitTextPrimitive,    // 8 text
    emitImagePrimitive,   // 9 image
};

int16_t emitPrimitive(Chart* chart, ChartPrimitive* primitive) {
    const uint32_t kind = primitiveKind(primitive);
    // The bound is tested before the lookup, since a kind of 10 or more would read past the table.
    // It then counts as a kind without operation.
    const PrimitiveEmitFunction emit = kind < 10 ? kPrimitiveEmitters[kind] : nullptr;
    return emit ? emit(chart, primitive) : 1;
}
