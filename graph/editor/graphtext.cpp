// Text attributes of elements on a graphics context and text line measures.
#include "graph/editor/graphtext.h"

#include "graphics/attributes.h"
#include "graphics/textout.h"

// Copies an element's text attributes into a context's text block, while measureTextLine below
// measures with the font already set in the context, so attributes must be applied before
// measuring.
void toDeviceTextAttributes(TextAttr* vgcText, const ElementTextAttr* elementText) {
    vgcText->colour = elementText->colour;
    vgcText->size = elementText->size;
    vgcText->fontId = elementText->fontId;
    vgcText->textOptions = elementText->fontStyle;
    vgcText->reserved = 0;
    vgcText->angle = elementText->angle;
}

void measureTextLine(Vgc* vgc, const char* text, int32_t* width, int32_t* lineHeight, int32_t* baseline) {
    if (width) getTextWidth(vgc, text ? text : "", width, nullptr, nullptr);
    TextMetrics metrics{};
    getFontMetrics(vgc, &metrics);
    // Ascender 9 and descender 2 give a height of 12 and a baseline at 9; the integer division
    // rounds down.
    const int32_t height = metrics.maxAscender + metrics.maxDescender + 1;
    if (lineHeight) *lineHeight = height;
    if (baseline) *baseline = height * 3 / 4;
}
