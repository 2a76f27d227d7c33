// Helpers of the picture tests that insert charts computed from chartdump's
// routine fixtures into a graph document.
#include "routine_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/graphdocument.h"
#include "graph/model/element.h"
#include "graph/model/recordlist.h"
#include "graphics/fontman.h"
#include "tools/dump/chartroutine.h"

// Prepares computed charts for a document and measures the result: font numbers in the chart's
// text primitives are replaced in place, so this runs once, before the primitives become elements,
// while the bounds are read from finished elements.
void mapRoutineFonts(RoutineSetup* setup, Chart* chart, const char* fallbackFace) {
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text) continue;
        ChartPoint& font = primitivePoints(p)[5];
        std::string face = getRoutineFace(setup, static_cast<int16_t>(font.x));
        if (face.empty() && fallbackFace) face = fallbackFace;
        // A text without any face gets 0, which the check below reports as a failure.
        font.x = face.empty() ? 0 : getFontIdByName(0, 0, face.c_str(), 0, 0);
        EXPECT_GT(font.x, 0) << face;
    }
}

Rect documentBounds(GraphDocument* document) {
    // Inverted extremes, so the first element sets all four edges.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    const int32_t n = countRecords(document->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        const Rect& b = static_cast<GraphElement*>(getRecord(document->elements, i))->bounds;
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    // An empty document gives a zero rectangle; subtracting the untouched extremes would overflow.
    return n > 0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}
