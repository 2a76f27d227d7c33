/*
 * Gathers the blocks of the chart's statistics text into one buffer and, on request, places and
 * draws them in a box. buildFitResultBox takes the blocks from the end of the text backwards, so
 * the last one stored comes first. The layout functions then choose a setting that holds offsets
 * into this buffer, so its text must stay unchanged until the columns are emitted. holdsFitResults
 * scans the same text forwards and changes nothing.
 */
#include "chart/layout/fitresultbox.h"

#include <algorithm>
#include <cstring>

#include "chart/layout/chartnames.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/fitresultlayout.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"

namespace {

constexpr int16_t kFitResultBox = 23001;

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

} // namespace

// With "@1ab@2cd" and *end = 7, the at sign is found at 4, "cd" is copied and *end becomes 3. The
// next call copies "ab" and sets *end to -1, which stops the caller's loop.
void takeTextBlock(const char* text, char* out, int32_t* count, int32_t* pos, int32_t* end) {
    int32_t i = *end;
    while (i >= 0 && text[i] != '@') --i;
    // Text before the first at sign is dropped here; an empty text, whose *end starts at -1, also
    // ends here.
    if (i < 0) {
        *pos = -1;
        return;
    }
    for (int32_t k = i + 2; k <= *end; ++k) out[(*count)++] = text[k];
    *pos = i;
    *end = i - 1;
}

bool holdsFitResults(const char* text) {
    if (!text) return false;
    const char* at = std::strchr(text, '@');
    while (at) {
        // A block's text starts after its at sign and one further character.
        const char* c = at[1] != '\0' ? at + 2 : at + 1;
        for (; *c != '\0' && *c != '@'; ++c)
            if (!isLineBreak(*c)) return true;
        at = *c == '@' ? c : nullptr;
    }
    return false;
}

int16_t buildFitResultBox(Chart* chart, char** out, const DrawingBox& legendBox, DrawingBox* box, int16_t legendShown,
                          int16_t draw) {
    *out = nullptr;
    const char* text = chart->statisticsText ? chart->statisticsText : "";
    const auto length = static_cast<int32_t>(std::strlen(text));
    // Two extra bytes are enough: a block loses at least its at sign, and at most one line break
    // and the terminator are added.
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
    FitResultSetting setting{};
    // One column over the whole text at the legend's size stays in force when
    // chooseFitResultSetting cannot measure and leaves the setting untouched.
    setting.columns = 1;
    setting.size = chart->legendStyle.charStyle.size;
    setting.ends[0] = count;
    if (place) {
        // The box holds every block, not only the first: the results of
        // several fits are all shown.
        box->y = chart->plotExtent.maxY;
        const bool legendRight = (static_cast<uint32_t>(chart->valueBoxes[0].value1) & legendflag::right) != 0;
        box->x = legendShown && legendRight ? legendBox.x + legendBox.width + 10000 : chart->textExtent.maxX + 10000;
        // Stays -1 when the chart is kept in a view frame, so the shape remembered from the page
        // is not overwritten by a turned view.
        int32_t pagePlace = -1;
        if (!placeFitResultBox(chart, buffer, legendBox, legendShown != 0, legendShown && !legendRight, margin, box,
                               &setting, &pagePlace)) {
            freeMem(buffer);
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        // Remembered for a turn of the chart in its 3-D view.
        if (pagePlace >= 0)
            if (SceneWork* work = getSceneWork(chart))
                work->fitResults = FitResultShape{pagePlace, setting.size, setting.columns};
    }
    if (draw) {
        if (fit.mode > 0) {
            // The user's box: the text is set to fit it; where it cannot be
            // measured it goes in as it is.
            *box = boxToDrawing(chart, fit.values);
            chooseFitResultSetting(chart, buffer, *box, margin, &setting);
        } else {
            boxFromDrawing(*box, fit.values);
        }
        setElementId(chart, kFitResultBox, 0);
        if (fit.option > 0) {
            setDrawFlags(chart, drawflag::outline);
            setPrimitiveLevel(chart, 255);
            setDrawFlags(chart, fit.fill.kind != 0 ? drawflag::filled : drawflag::clearFilled);
            setAttributes(chart, &fit.frame, &fit.fill);
            // box->y is the top edge, so the height is subtracted to get the bottom.
            emitRectangle(chart, box->x, box->y - box->height, box->width, box->height);
        }
        setAttributeRecord(chart, &chart->legendStyle.frame);
        if (!emitFitResultColumns(chart, buffer, *box, margin, setting)) {
            freeMem(buffer);
            chart->stateFlags |= chartstate::error;
            return 0;
        }
    }
    *out = buffer;
    // The caller owns the buffer only from here; the failure paths free it and leave *out null.
    return 1;
}
