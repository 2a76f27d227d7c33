// Dispatch of the text engine's measuring and text drawing.
#include "text/textmeasure.h"

#include "graphics/textout.h"

// The graphics context's own text output: screen-font metrics, scaled.
constinit const TextMeasureOps kContextTextMeasure = {
    .getCharWidths = getCharWidths,
    .getFontMetrics = getFontMetrics,
    .drawTextPositioned = drawTextPositioned,
};

namespace {
// Global: the seam's one table (setTextMeasureOps; a test installs its own fonts).
const TextMeasureOps* textMeasure = &kContextTextMeasure;
} // namespace

void setTextMeasureOps(const TextMeasureOps* ops) { textMeasure = ops ? ops : &kContextTextMeasure; }

const TextMeasureOps* getTextMeasureOps() { return textMeasure; }

int32_t measureCharAdvance(Vgc* vgc, uint8_t character) {
    int32_t advance = 0;
    if (vgc && textMeasure->getCharWidths) textMeasure->getCharWidths(vgc, character, &advance, nullptr, nullptr);
    return advance;
}

void measureFontMetrics(Vgc* vgc, TextMetrics* metrics) {
    *metrics = TextMetrics{};
    if (vgc && textMeasure->getFontMetrics) textMeasure->getFontMetrics(vgc, metrics);
}

void drawCharsPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* characters, const int32_t* offsets) {
    if (n < 1 || !vgc || !textMeasure->drawTextPositioned) return;
    textMeasure->drawTextPositioned(vgc, x, y, n, characters, offsets);
}
