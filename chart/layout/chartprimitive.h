// The records of a chart's output list: ChartPrimitive with its points, and
// the kinds and draw flags that the converter into graph elements reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "graphics/styleentry.h"

struct GraphElement;

// One point of a primitive in drawing units. For polylines the flag is the
// stroke path point type (bit 0 starts a cubic segment); ellipses keep their
// angles and arc mode in the flags of their first three points.
struct ChartPoint {
    int32_t x;
    int32_t y;
    int32_t z;
    int16_t flag;
};

// Primitive kinds (bits 0..3 of kindAndFlags). 0: ignored by the converter.
namespace primkind {
constexpr uint32_t none = 0;
constexpr uint32_t line = 1;
constexpr uint32_t quad = 2;
constexpr uint32_t marker = 3;
constexpr uint32_t ellipse = 4;
constexpr uint32_t polyline = 5;
constexpr uint32_t polygon = 7;
constexpr uint32_t text = 8;
constexpr uint32_t object = 9;
} // namespace primkind

// Draw flags (Chart::drawFlags, bits 4..19 of kindAndFlags). 0x01..0x100 are
// set by setDrawFlags commands, 0x200..0x8000 clear them.
namespace drawflag {
constexpr uint16_t outline = 0x01;
constexpr uint16_t outlineMode2 = 0x02;
constexpr uint16_t cullBackFaces = 0x04;
constexpr uint16_t filled = 0x08;
constexpr uint16_t swapPicture = 0x10;
constexpr uint16_t solidForeground = 0x20;
constexpr uint16_t solidBackground = 0x40;
constexpr uint16_t overrideColour = 0x80;
constexpr uint16_t lineOption = 0x100;
constexpr uint16_t clearOutline = 0x200;
constexpr uint16_t clearCull = 0x400;
constexpr uint16_t clearFilled = 0x800;
constexpr uint16_t clearSolid = 0x1000;
constexpr uint16_t clearOverride = 0x2000;
constexpr uint16_t clearSwap = 0x4000;
constexpr uint16_t clearLineOption = 0x8000;
} // namespace drawflag

// A mark above the draw flags in kindAndFlags: a text that reads from either
// side of its plane. Seen from behind, the projection turns it to the viewer
// (it runs the other way along the same box) instead of dropping it as a
// back face.
constexpr uint32_t kTextReadsFromEitherSide = 0x100000;

// One record of the output list. Allocated zero-filled by appendRecord with
// room for its points and trailing data (primitivePoints); owned by the list.
// An object reference owns its graph element (released with the list by
// freeChartOutput).
struct ChartPrimitive {
    int32_t pointCount;
    int32_t level;                    // tint level; a text: its length; markers and objects 0
    int16_t elementId;                // ChartElementId
    int32_t ownerIndex;               // lines: 1-based index of the owning primitive, 0 none
    GraphElement* object;             // object references: the owned element
    const LineStyleEntry* attrRecord; // borrowed line style
    const FillStyleEntry* attrData;   // borrowed fill style, or null
    uint32_t kindAndFlags;            // kind bits 0..3, draw flags bits 4..19
    ColourRecord overrideColour;
};

// The points follow the header.
inline constexpr int32_t kPrimitiveHeaderSize = static_cast<int32_t>(
    (sizeof(ChartPrimitive) + alignof(ChartPoint) - 1) / alignof(ChartPoint) * alignof(ChartPoint));
static_assert(alignof(ChartPrimitive) >= alignof(ChartPoint));

inline ChartPoint* primitivePoints(ChartPrimitive* primitive) {
    return reinterpret_cast<ChartPoint*>(reinterpret_cast<char*>(primitive) + kPrimitiveHeaderSize);
}
inline const ChartPoint* primitivePoints(const ChartPrimitive* primitive) {
    return reinterpret_cast<const ChartPoint*>(reinterpret_cast<const char*>(primitive) + kPrimitiveHeaderSize);
}
inline uint32_t primitiveKind(const ChartPrimitive* primitive) { return primitive->kindAndFlags & 0x0F; }
inline uint16_t primitiveDrawFlags(const ChartPrimitive* primitive) {
    return static_cast<uint16_t>(primitive->kindAndFlags >> 4 & 0xFFFF);
}
// The text of a text primitive: after its eleven points.
inline const char* primitiveText(const ChartPrimitive* primitive) {
    return reinterpret_cast<const char*>(primitivePoints(primitive) + 11);
}
// The points of a primitive that place it and that a projection moves (its
// kind's outline; a text keeps its sizes after its corners).
inline int32_t drawnPointCount(const ChartPrimitive* primitive) {
    const int32_t n = primitive->pointCount;
    switch (primitiveKind(primitive)) {
        case primkind::line:
        case primkind::object: return n < 2 ? n : 2;
        case primkind::quad:
        case primkind::ellipse:
        case primkind::text: return n < 4 ? n : 4;
        case primkind::marker: return n < 1 ? n : 1;
        case primkind::polyline:
        case primkind::polygon: return n;
        default: return 0;
    }
}
