// The table of drawing orders and their readers.
#include <iterator>

#include "io/graphics/metdraworders.h"
#include "io/graphics/metstate.h"

namespace {

using metorder::extended;
using metorder::fixed;
using metorder::longer;

// Encoding and code together form the key, and the search takes the first match, so a repeated
// pair further down would never be reached. The "at" variants have the code of the plain order
// with bit 0x40 added, such as 0x81 and 0xC1 for polylines, and share its reader. A new order
// needs an entry here to be found.
constexpr MetDrawingOrder kDrawingOrders[] = {
    {fixed, 0x68, "begin area", readMetBeginArea},
    {fixed, 0x7D, "close figure", readMetCloseFigure},
    {fixed, 0x7F, "end path", readMetEndPath},
    {longer, 0x21, "set current position", readMetCurrentPosition},
    {longer, 0x22, "set arc parameters", readMetArcParameters},
    {longer, 0x60, "end area", readMetEndArea},
    {longer, 0x80, "box", readMetBox},
    {longer, 0x81, "polyline", readMetPolyline},
    {longer, 0x82, "marker", readMetMarkers},
    {longer, 0x83, "character string", readMetCharacterString},
    {longer, 0x86, "3-point arc", readMetThreePointArc},
    {longer, 0x87, "full arc", readMetFullArc},
    {longer, 0xA1, "relative line", readMetRelativeLine},
    {longer, 0xA3, "partial arc", readMetPartialArc},
    {longer, 0xA5, "Bezier curve", readMetBezierCurve},
    {longer, 0xB1, "character string move", readMetCharacterString},
    {longer, 0xC0, "box at", readMetBox},
    {longer, 0xC1, "polyline at", readMetPolyline},
    {longer, 0xC2, "marker at", readMetMarkers},
    {longer, 0xC3, "character string at", readMetCharacterString},
    {longer, 0xC6, "3-point arc at", readMetThreePointArc},
    {longer, 0xC7, "full arc at", readMetFullArc},
    {longer, 0xD0, "begin path", readMetBeginPath},
    {longer, 0xD6, "bitblt", readMetBitblt},
    {longer, 0xD7, "fill path", readMetFillPath},
    {longer, 0xD8, "modify path", readMetModifyPath},
    {longer, 0xE1, "relative line at", readMetRelativeLine},
    {longer, 0xE3, "partial arc at", readMetPartialArc},
    {longer, 0xE5, "Bezier curve at", readMetBezierCurve},
    {longer, 0xF1, "character string move at", readMetCharacterString},
    {extended, 0xB0, "character string extended", readMetExtendedString},
    {extended, 0xF0, "character string extended at", readMetExtendedString},
};

} // namespace

// Compares both parts of the key: the longer encoding with 0xC1 finds "polyline at", while the
// fixed encoding with 0xC1 finds nothing. The result points into the constant table, so it stays
// valid and must not be freed. Null means that the table has no reader for the order, and the
// caller has to test for it.
const MetDrawingOrder* findMetDrawingOrder(uint8_t encoding, uint8_t code) {
    for (const MetDrawingOrder& o : kDrawingOrders)
        if (o.encoding == encoding && o.code == code) return &o;
    return nullptr;
}
