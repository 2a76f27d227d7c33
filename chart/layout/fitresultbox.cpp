#include "chart/layout/fitresultbox.h"

#include <algorithm>
#include <cstring>

#include "chart/layout/chartnames.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"

namespace {

constexpr int16_t kFitResultBox = 23001;

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

constexpr int32_t kBoxGap = 10000; // 1 cm between the box and what it follows

// A box beside the chart that would reach past the right edge of the page
// (an upright page, a wide legend) goes below the chart instead, at the
// left of the plot: below the legend when that stands below the chart; and
// above the chart where below would pass the bottom of the page.
void keepOnPage(const Chart* chart, const DrawingBox& legendBox, bool legendBelow, DrawingBox* box) {
    double page[4] = {0, 0, 0, 0};
    getChartPageRectCm(chart, page);
    const double right = (page[0] + page[2]) * 10000.0;
    if (static_cast<double>(box->x) + box->width <= right) return;
    int32_t lowest = std::min(chart->textExtent.minY, chart->plotExtent.minY);
    if (legendBelow) lowest = std::min(lowest, legendBox.y - legendBox.height);
    box->x = chart->plotExtent.minX;
    box->y = lowest - kBoxGap;
    // A chart low on the page: above it, when the box fits there.
    const double bottom = page[1] * 10000.0, top = (page[1] + page[3]) * 10000.0;
    if (static_cast<double>(box->y) - box->height >= bottom) return;
    const int32_t highest = std::max(chart->textExtent.maxY, chart->plotExtent.maxY);
    const double above = static_cast<double>(highest) + kBoxGap + box->height;
    if (above <= top) box->y = static_cast<int32_t>(above);
}

} // namespace

void takeTextBlock(const char* text, char* out, int32_t* count, int32_t* pos, int32_t* end) {
    int32_t i = *end;
    while (i >= 0 && text[i] != '@') --i;
    if (i < 0) {
        *pos = -1;
        return;
    }
    for (int32_t k = i + 2; k <= *end; ++k) out[(*count)++] = text[k];
    *pos = i;
    *end = i - 1;
}

int16_t buildFitResultBox(Chart* chart, char** out, const DrawingBox& legendBox, DrawingBox* box, int16_t legendShown,
                          int16_t draw) {
    *out = nullptr;
    const char* text = chart->statisticsText ? chart->statisticsText : "";
    const auto length = static_cast<int32_t>(std::strlen(text));
    auto* buffer = static_cast<char*>(allocMem(length + 2));
    if (!buffer) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int32_t count = 0;
    int32_t pos = 0;
    int32_t end = length - 1;
    takeTextBlock(text, buffer, &count, &pos, &end);
    ChartValueBox& fit = chart->valueBoxes[1];
    const int32_t margin = fit.value2;
    const bool place = draw && fit.mode == 0;
    if (place && pos >= 0) buffer[count++] = '\n';
    while (pos >= 0 && end >= 0) takeTextBlock(text, buffer, &count, &pos, &end);
    while (count > 0 && isLineBreak(buffer[count - 1])) --count;
    buffer[count] = '\0';
    if (place) {
        // The box holds every block, not only the first: the results of
        // several fits are all shown.
        int32_t width = 0, height = 0;
        if (!measureTextExtent(chart, buffer, &chart->legendStyle, &width, &height, 1)) {
            freeMem(buffer);
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        box->y = chart->plotExtent.maxY;
        const bool legendRight = (static_cast<uint32_t>(chart->valueBoxes[0].value1) & legendflag::right) != 0;
        box->x = legendShown && legendRight ? legendBox.x + legendBox.width + 10000 : chart->textExtent.maxX + 10000;
        box->width = width + 2 * margin;
        // The margin on both sides in height too, so that the text keeps
        // its measured height inside the frame.
        box->height = height + 2 * margin;
        keepOnPage(chart, legendBox, legendShown && !legendRight, box);
    }
    if (draw) {
        if (fit.mode > 0)
            *box = boxToDrawing(chart, fit.values);
        else
            boxFromDrawing(*box, fit.values);
        setElementId(chart, kFitResultBox, 0);
        if (fit.option > 0) {
            setDrawFlags(chart, drawflag::outline);
            setPrimitiveLevel(chart, 255);
            setDrawFlags(chart, fit.fill.kind != 0 ? drawflag::filled : drawflag::clearFilled);
            setAttributes(chart, &fit.frame, &fit.fill);
            emitRectangle(chart, box->x, box->y - box->height, box->width, box->height);
        }
    }
    if (draw) {
        setAttributeRecord(chart, &chart->legendStyle.frame);
        if (!emitText(chart, box->x + margin, box->y - box->height + margin, 0, box->width - 2 * margin,
                      box->height - 2 * margin, buffer, &chart->legendStyle.charStyle,
                      static_cast<uint16_t>(chart->legendStyle.flags), 0, nullptr)) {
            freeMem(buffer);
            chart->stateFlags |= chartstate::error;
            return 0;
        }
    }
    *out = buffer;
    return 1;
}
