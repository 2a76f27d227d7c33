// The table of drawing orders. Begin and End Area keep the area state that
// the colour orders look at; the other readers are still to come.
#include <iterator>

#include "io/graphics/metdraworders.h"
#include "io/graphics/metstate.h"

namespace {

void beginArea(MetImportState* s, const MetOrderInput& order) {
    s->areaOpen = 1;
    s->areaFlags = order.parameter;
}

void endArea(MetImportState* s, const MetOrderInput&) { s->areaOpen = 0; }

using metorder::extended;
using metorder::fixed;
using metorder::longer;

constexpr MetDrawingOrder kDrawingOrders[] = {
    {fixed, 0x68, "begin area", beginArea},
    {fixed, 0x7D, "close figure", nullptr},
    {fixed, 0x7F, "end path", nullptr},
    {longer, 0x21, "set current position", nullptr},
    {longer, 0x22, "set arc parameters", nullptr},
    {longer, 0x60, "end area", endArea},
    {longer, 0x80, "box", nullptr},
    {longer, 0x81, "polyline", nullptr},
    {longer, 0x82, "marker", nullptr},
    {longer, 0x83, "character string", nullptr},
    {longer, 0x86, "3-point arc", nullptr},
    {longer, 0x87, "full arc", nullptr},
    {longer, 0xA1, "relative line", nullptr},
    {longer, 0xA3, "partial arc", nullptr},
    {longer, 0xA5, "Bezier curve", nullptr},
    {longer, 0xB1, "character string move", nullptr},
    {longer, 0xC0, "box at", nullptr},
    {longer, 0xC1, "polyline at", nullptr},
    {longer, 0xC2, "marker at", nullptr},
    {longer, 0xC3, "character string at", nullptr},
    {longer, 0xC6, "3-point arc at", nullptr},
    {longer, 0xC7, "full arc at", nullptr},
    {longer, 0xD0, "begin path", nullptr},
    {longer, 0xD6, "bitblt", nullptr},
    {longer, 0xD7, "fill path", nullptr},
    {longer, 0xD8, "modify path", nullptr},
    {longer, 0xE1, "relative line at", nullptr},
    {longer, 0xE3, "partial arc at", nullptr},
    {longer, 0xE5, "Bezier curve at", nullptr},
    {longer, 0xF1, "character string move at", nullptr},
    {extended, 0xB0, "character string extended", nullptr},
    {extended, 0xF0, "character string extended at", nullptr},
};

} // namespace

const MetDrawingOrder* findMetDrawingOrder(uint8_t encoding, uint8_t code) {
    for (const MetDrawingOrder& o : kDrawingOrders)
        if (o.encoding == encoding && o.code == code) return &o;
    return nullptr;
}
