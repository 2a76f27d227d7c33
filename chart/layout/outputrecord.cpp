// Records of the output list and the copy of the emit state.
#include "chart/layout/outputrecord.h"

#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

ChartPrimitive* appendPrimitive(Chart* chart, int32_t points, int32_t extraBytes) {
    // Computed in 64 bits because the point count times the point size can exceed an int32_t; the
    // sum is checked before it is narrowed for appendRecord.
    const int64_t size = kPrimitiveHeaderSize + static_cast<int64_t>(points) * sizeof(ChartPoint) + extraBytes;
    void* record = chart->primitives && points >= 0 && extraBytes >= 0 && size <= INT32_MAX - 16
                       ? appendRecord(chart->primitives, static_cast<int32_t>(size))
                       : nullptr;
    // A missing list, a negative count, an oversized record and a failed append all end here, so
    // callers need only test for null.
    if (!record) chart->stateFlags |= chartstate::error;
    return static_cast<ChartPrimitive*>(record);
}

void fillPrimitiveState(const Chart* chart, ChartPrimitive* primitive, uint32_t kind) {
    primitive->level = chart->level;
    primitive->elementId = chart->currentElementId;
    // Only the pointers are stored, so both attribute records must outlive the primitive.
    primitive->attrRecord = static_cast<const LineStyleEntry*>(chart->currentAttributes);
    primitive->attrData = static_cast<const FillStyleEntry*>(chart->currentAttributeData);
    // The top 12 bits stay; kind 3 with draw flags 0x401 gives 0x4013 in the low 20.
    primitive->kindAndFlags = (primitive->kindAndFlags & ~0xFFFFFu) | (kind & 0x0F) | uint32_t{chart->drawFlags} << 4;
    primitive->overrideColour = ColourRecord{chart->overrideColour[0], chart->overrideColour[1],
                                             chart->overrideColour[2], chart->overrideColour[3]};
}

int16_t currentLineStyle(const Chart* chart) {
    const auto* line = static_cast<const LineStyleEntry*>(chart->currentAttributes);
    return line ? line->width : 0;
}
