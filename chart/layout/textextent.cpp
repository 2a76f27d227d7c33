// Measuring chart texts through the text engine.
#include "chart/layout/textextent.h"

#include <cstring>

#include "chart/model/chartparts.h"
#include "framework/base/memory.h"
#include "graphics/vgc.h"
#include "text/editormarkup.h"
#include "text/markuptag.h"
#include "text/textformat.h"

namespace {

// Global: the window layer's table, installed once at start-up.
const ChartTextOps* installedTextOps = nullptr;

// The answer can still be null when defaultScreenVgc itself is unset, so measureTextExtent tests
// it before use.
Vgc* measureContext(const Chart* chart) {
    Vgc* vgc = nullptr;
    if (installedTextOps && installedTextOps->getMeasureContext) vgc = installedTextOps->getMeasureContext(chart);
    return vgc ? vgc : defaultScreenVgc;
}

} // namespace

void setChartTextOps(const ChartTextOps* ops) { installedTextOps = ops; }

void getChartPageRectCm(const Chart* chart, double rect[4]) {
    if (installedTextOps && installedTextOps->getPageRectCm) {
        installedTextOps->getPageRectCm(chart, rect);
        return;
    }
    // The fallback paper of a graph document.
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = 21.0;
    rect[3] = 29.7;
}

void getChartPrintAreaCm(const Chart* chart, double rect[4]) {
    if (installedTextOps && installedTextOps->getPrintAreaCm) {
        installedTextOps->getPrintAreaCm(chart, rect);
        return;
    }
    // Goes through the page function, so an installed page slot still counts when only the print
    // area slot is empty; with neither, the result is 0, 0, 21.0, 29.7.
    getChartPageRectCm(chart, rect);
}

int16_t measureTextExtent(const Chart* chart, const char* text, const ChartTextStyle* style, int32_t* width,
                          int32_t* height, int16_t unwrapped) {
    Vgc* vgc = measureContext(chart);
    if (!vgc) return 0;
    // The same tags and style flags as in emitText, so that a text is measured with the markup it
    // is later stored with.
    int32_t mask = kStripLineSpacing | kStripSpacing | kStripIndents | kStripAlignment;
    if (style->flags & 0x20) mask |= kStripFont;
    if (style->flags & 0x40) mask |= kStripSize;
    if (style->flags & 0x80) mask |= kStripColour;
    // Clears the incoming width, which measureMarkup would otherwise be handed as a wrap width;
    // its last argument below is 0 for the same reason.
    if (unwrapped) *width = 0;
    if (!text) text = "";
    char* measured = stripMarkup(text, mask);
    // stripMarkup gives the text itself when it cannot make its copy.
    if (measured == text && std::strchr(text, '/')) return 0;
    TextFormat format{};
    charStyleToFormat(&format, &style->charStyle);
    const int16_t ok = measureMarkup(vgc, measured, &format, width, height, unwrapped ? 0 : 1);
    // The copy is released before the result is tested, so a failed layout frees it too.
    if (measured != text) freeMem(measured);
    if (!ok) return 0;
    // A text without width takes no room at all: a line height reported for an empty text is
    // dropped.
    if (*width == 0) *height = 0;
    return 1;
}
