// Character strings, plain and extended: one text element each, measured in
// the graph window's view context.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "framework/base/muldiv.h"
#include "graph/editor/graphtext.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/vgc.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metpoints.h"
#include "io/graphics/metstate.h"
#include "text/charstyle.h"
#include "text/textformat.h"

namespace {

// The longest text an element takes.
constexpr int32_t kMaxTextLength = 254;

int32_t coordinateMetTextsBytes(const MetImportState* s) { return s->coordinateFormat == 4 ? 2 : 4; }

Point readMetTextsPoint(const MetImportState* s, MetCursor& in) {
    const int32_t x = readCoordinate(s, in);
    const int32_t y = readCoordinate(s, in);
    return gpsToPage(s, x, y);
}

// Width, line height and units per inch of the text in the view context
// with the state's text colour, font and size, unturned; estimated from the
// size when the document has no view.
void measureText(const MetImportState* s, const char* text, int32_t* w, int32_t* h, int32_t* unitsPerInch) {
    Vgc* vgc = s->document->viewVgc;
    if (!vgc) {
        *h = static_cast<int32_t>(int64_t{s->fontSize} * 25400 / 72000);
        *w =
            static_cast<int32_t>(std::min<int64_t>(int64_t{*h} / 2 * static_cast<int64_t>(std::strlen(text)), 1 << 29));
        *unitsPerInch = 25400;
        return;
    }
    const TextAttr saved = vgc->text;
    ElementTextAttr attr{s->textColour, s->fontSize, s->fontId, 0, 0, 0};
    TextAttr device{};
    toDeviceTextAttributes(&device, &attr);
    setTextAttr(vgc, device);
    measureTextLine(vgc, text, w, h, nullptr);
    setTextAttr(vgc, saved);
    *unitsPerInch = vgc->unitsPerInch[1] > 0 ? vgc->unitsPerInch[1] : 25400;
}

// The text element of the characters read at `at`; its width and height.
bool makeText(MetImportState* s, Point at, const std::string& plain, int32_t* width, int32_t* height) {
    *width = *height = 0;
    // Slashes doubled for the markup, when the doubled text still fits.
    std::string markup;
    for (char c : plain) {
        markup += c;
        if (c == '/') markup += '/';
    }
    if (static_cast<int32_t>(markup.size()) > kMaxTextLength) markup = plain;
    if (s->fontSize < 1000) s->fontSize = 1000;
    int32_t w = 0, h = 0, unitsPerInch = 25400;
    measureText(s, plain.c_str(), &w, &h, &unitsPerInch);
    const int32_t ascent = h * 3 / 4;
    const int16_t angle = s->characterAngle;
    int32_t dx = 0, dy = ascent;
    if (angle != 0) {
        const double radians = angle / 10.0 * std::numbers::pi / 180;
        dx = static_cast<int32_t>(std::sin(radians) * ascent);
        dy = static_cast<int32_t>(std::cos(radians) * ascent);
    }
    const CharStyle style{s->fontId, s->fontSize, 0, s->textColour, kAlignLeft, mulDiv(h, 25400, unitsPerInch)};
    ElementParams e{};
    e.text = TextParams{};
    e.text.box = {at.x - dx, at.y - dy, w, h};
    e.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, linebits::pack(2, 2, 1, 0)};
    e.text.fill = ElementFillAttr{0, 0x10, 80, {0, 0, 0, 255}, {255, 255, 255, 0}, 0, 6, 6, 1, 1};
    e.text.text = markup.c_str();
    e.text.textLength = static_cast<int32_t>(markup.size());
    e.text.angle = angle;
    e.text.name = "";
    charStyleToFormat(&e.text.format, &style);
    if (!createGraphObject(s->document, elementtype::text, &e, -1, 0)) {
        s->status = metstatus::memory;
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// Outside an area and a path the point buffer starts again at the current
// position; inside one the figures gathered so far stay.
void afterText(MetImportState* s) {
    if (!gatheringMetFigures(s)) resetMetPoints(s);
}

std::string readCharacters(MetCursor& in, int64_t count) {
    std::string text;
    const int64_t taken = std::min<int64_t>(std::max<int64_t>(count, 0), kMaxTextLength);
    for (int64_t i = 0; i < taken; ++i) text += static_cast<char>(in.u8());
    return text;
}

} // namespace

void readMetCharacterString(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = (order.code & 0x40) != 0;
    const bool move = (order.code & 0x30) == 0x30;
    int64_t count = in.size();
    if (given) {
        s->previous = s->current;
        s->current = readMetTextsPoint(s, in);
        count -= 2 * coordinateMetTextsBytes(s);
    }
    const Point at = s->current;
    const std::string text = readCharacters(in, count);
    int32_t w = 0, h = 0;
    if (!makeText(s, at, text, &w, &h)) return;
    afterText(s);
    if (move) s->current = {at.x + w, at.y + h};
}

void readMetExtendedString(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const bool given = (order.code & 0x40) != 0;
    if (given) {
        s->previous = s->current;
        s->current = readMetTextsPoint(s, in);
    }
    const Point at = s->current;
    const uint8_t flags = in.u8();
    in.u8();
    readCoordinate(s, in);
    readCoordinate(s, in);
    const int32_t x = readCoordinate(s, in);
    const int32_t y = readCoordinate(s, in);
    if ((flags & 0x10) && given) s->current = gpsToPage(s, x, y);
    const uint16_t count = in.be16();
    if (count == 0) return;
    const std::string text = readCharacters(in, count);
    // The padding byte and the increments are not used.
    int32_t w = 0, h = 0;
    if (makeText(s, at, text, &w, &h)) afterText(s);
}
