// The drawing commands of the pipe server: lines, bars, rounded boxes,
// ellipses, freehand lines and text boxes drawn with the session's line and
// fill styles and named with its object name, and the two style commands.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "automation/pipecommands.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/units.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"

namespace {

// Margin of a pipe text box in page units, used for both directions.
constexpr int32_t kTextMargin = 2500;
constexpr int32_t kPipeTextLineSpacing = 1000;
// Angles on the pipe count tenths of a degree, so 900 is a quarter turn. The value 3600 itself is
// accepted.
constexpr int32_t kFullCircle = 3600;
// A QG_POLYGON holds at most this many values (x and y of each point).
constexpr uint32_t kMaxPolygonValues = 32766;

namespace linemask {
// Bits of QG_LINESTYLE's mask, telling which of the sent fields take effect: a mask of 3 changes
// colour and width and leaves ends and type alone.
constexpr uint16_t colour = 1, width = 2, ends = 4, type = 8;
} // namespace linemask
namespace fillmask {
// The same for QG_FILLSTYLE: a mask of 5 sets the first colour and the fill kind.
constexpr uint16_t colour1 = 1, colour2 = 2, style = 4, type = 8;
} // namespace fillmask
// The two fill kinds for which QG_FILLSTYLE's type field has a meaning; with other kinds it is
// ignored.
constexpr uint8_t kPatternFill = 4;
constexpr uint8_t kHatchFill = 3;

// A point from the page corner in centimetres as page units; false when a
// coordinate is not finite or too large.
bool toPagePoint(const GraphDocument* d, double xCm, double yCm, int32_t* x, int32_t* y) {
    // Both coordinates are tested before either is converted, so a refused point leaves the
    // outputs untouched.
    if (!isPipeCentimetres(xCm) || !isPipeCentimetres(yCm)) return false;
    // With a view the conversion goes through its drawing context, otherwise through the
    // document's own page geometry.
    if (d->viewVgc)
        cmPointToUnits(d->viewVgc, xCm, yCm, x, y);
    else
        pageCmToDocPoint(d, xCm, yCm, x, y);
    return true;
}

// A length has no origin to add, unlike a point. Negative lengths pass here, so callers that need
// a size of at least 0 test the sign themselves.
bool toPageLength(double cm, int32_t* units) {
    if (!isPipeCentimetres(cm)) return false;
    *units = cmToUnits(cm);
    return true;
}

// The lowest byte becomes the first component and the top byte is dropped: 0x00FF8040 gives 64,
// 128, 255.
ColourRecord colourOf(uint32_t packed) {
    return ColourRecord{static_cast<int16_t>(packed & 0xFF), static_cast<int16_t>(packed >> 8 & 0xFF),
                        static_cast<int16_t>(packed >> 16 & 0xFF), 0};
}

// The pointer leads into the session's own string and is valid only until objectName changes, so
// it is fetched afresh for each command.
const char* nameOf(const PipeServerSession* s) { return s->objectName.empty() ? nullptr : s->objectName.c_str(); }

// The end of a drawing command: the new element's box goes into the
// pending area.
void finishDrawing(PipeCommandCall& call, PipeGraphTarget& t, GraphElement* e) {
    // Creation failed: the document and the pending area are left as they were.
    if (!e) {
        replyPipe(call, pipereply::failed);
        return;
    }
    // Copied before the area grows, because finishElementChange needs the state from before the
    // change.
    const Rect before = t.session->pending;
    Rect box;
    getElementBounds(e, &box);
    // An element of no extent still changes the document.
    if (box.w == 0) box.w = 1;
    extendRect(&t.session->pending, box);
    t.document->modified = 1;
    finishElementChange(call, t, before);
}

// Two corners (QG_LINE, QG_BAR, QG_RFBOX); false after the reply -4.
bool readCorners(PipeCommandCall& call, const GraphDocument* d, int32_t c[4]) {
    double v[4];
    // The order on the wire is x1, y1, x2, y2 in centimetres.
    for (double& x : v) x = readPayloadF64(call.payload);
    // A short payload is answered by the caller's completeness check.
    if (call.payload.shortRead) return true;
    // Sends no reply itself; on false the caller answers. After a short payload c has not been
    // filled, so callers must run checkPayloadComplete before they use it.
    return toPagePoint(d, v[0], v[1], &c[0], &c[1]) && toPagePoint(d, v[2], v[3], &c[2], &c[3]);
}

// Returns false for use in conditions; the void handlers cast the result away so that reply and
// return fit in one statement.
bool badArgument(PipeCommandCall& call) {
    replyPipe(call, pipereply::badArgument);
    return false;
}

} // namespace

// The pattern of the corner commands: resolve the window, read, validate, and only then create, so
// a refused request changes no element. The parameters point at the session's style and name,
// which stay alive through the creation.
void serveQG_LINE(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    int32_t c[4] = {};
    if (!readCorners(call, t.document, c)) return (void)badArgument(call);
    if (!checkPayloadComplete(call)) return;
    ElementParams p{};
    p.line = LineParams{c[0], c[1], c[2], c[3], &t.session->lineStyle, nameOf(t.session)};
    finishDrawing(call, t, createGraphObject(t.document, elementtype::line, &p, 0, 0));
}

// Same steps as QG_LINE, with the session's fill style added for the interior.
void serveQG_BAR(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    int32_t c[4] = {};
    if (!readCorners(call, t.document, c)) return (void)badArgument(call);
    if (!checkPayloadComplete(call)) return;
    ElementParams p{};
    p.rectangle = RectParams{c[0], c[1], c[2], c[3], &t.session->lineStyle, &t.session->fillStyle, nameOf(t.session)};
    finishDrawing(call, t, createGraphObject(t.document, elementtype::rectangle, &p, 0, 0));
}

void serveQG_RFBOX(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    int32_t c[4] = {};
    if (!readCorners(call, t.document, c)) return (void)badArgument(call);
    // The radius follows the corners in the payload and is converted only once the payload is
    // known to be complete.
    const double radiusCm = readPayloadF64(call.payload);
    if (!checkPayloadComplete(call)) return;
    int32_t radius = 0;
    if (!toPageLength(radiusCm, &radius)) return (void)badArgument(call);
    ElementParams p{};
    p.roundRect = RoundRectParams{
        c[0], c[1], c[2], c[3], radius, &t.session->lineStyle, &t.session->fillStyle, nameOf(t.session)};
    finishDrawing(call, t, createGraphObject(t.document, elementtype::roundRect, &p, 0, 0));
}

void serveQG_ELLPIE(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    // Fields must be read in wire order; declarators within one statement are evaluated left to
    // right, so cx is read before cy.
    const uint16_t start = readPayloadU16(call.payload);
    const uint16_t end = readPayloadU16(call.payload);
    const double cx = readPayloadF64(call.payload), cy = readPayloadF64(call.payload);
    const double rxCm = readPayloadF64(call.payload), ryCm = readPayloadF64(call.payload);
    if (!checkPayloadComplete(call)) return;
    int32_t x = 0, y = 0, rx = 0, ry = 0;
    // Checking the angles against 3600 also makes the casts to int16_t below lossless. Radii of 0
    // are allowed, negative ones are not.
    if (start > kFullCircle || end > kFullCircle || !toPagePoint(t.document, cx, cy, &x, &y) ||
        !toPageLength(rxCm, &rx) || !toPageLength(ryCm, &ry) || rx < 0 || ry < 0)
        return (void)badArgument(call);
    ElementParams p{};
    p.arc = ArcParams{x,
                      y,
                      rx,
                      ry,
                      static_cast<int16_t>(start),
                      static_cast<int16_t>(end),
                      0,
                      &t.session->lineStyle,
                      &t.session->fillStyle,
                      nameOf(t.session)};
    finishDrawing(call, t, createGraphObject(t.document, elementtype::ellipse, &p, 0, 0));
}

void serveQG_POLYGON(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    // The count is taken as unsigned, so a negative number turns into a very large one and fails
    // the upper limit below.
    const uint32_t m = static_cast<uint32_t>(readPayloadI32(call.payload));
    if (!checkPayloadComplete(call)) return;
    // The count must match the values sent: a count beyond the payload is
    // never allocated for.
    const size_t left = call.payload.bytes.size() - call.payload.pos;
    // A count of 0 has its own reply code, the one also used when memory runs out.
    if (m == 0) {
        replyPipe(call, pipereply::noMemory);
        return;
    }
    // The count covers x and y values, so it must be even: two points are 4 values and need 32
    // bytes left. Dividing the remaining bytes avoids a product that could overflow.
    if ((m & 1u) || m > kMaxPolygonValues || left / sizeof(double) < m) return (void)badArgument(call);
    std::vector<int32_t> coords;
    try {
        coords.resize(m);
    } catch (const std::bad_alloc&) {
        replyPipe(call, pipereply::noMemory);
        return;
    }
    // Each pair fills coords[i] and coords[i + 1]. One bad point refuses the whole request, and
    // nothing has been created by then.
    for (uint32_t i = 0; i < m; i += 2) {
        const double x = readPayloadF64(call.payload), y = readPayloadF64(call.payload);
        if (!toPagePoint(t.document, x, y, &coords[i], &coords[i + 1])) return (void)badArgument(call);
    }
    ElementParams p{};
    // The limit of 32766 keeps the count within int16_t. The vector lives until the handler
    // returns, so the coordinates stay valid during the creation.
    p.freehand = FreehandParams{coords.data(), static_cast<int16_t>(m), &t.session->lineStyle, &t.session->fillStyle,
                                nameOf(t.session)};
    finishDrawing(call, t, createGraphObject(t.document, elementtype::openPolyline, &p, 0, 0));
}

void serveQG_TEXTBOX(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const double x = readPayloadF64(call.payload), y = readPayloadF64(call.payload);
    const double wCm = readPayloadF64(call.payload), hCm = readPayloadF64(call.payload);
    const uint16_t angle = readPayloadU16(call.payload);
    // The text is the last field; line breaks are expanded first, so the length checked and passed
    // on below is that of the expanded text.
    const std::string text = expandLineBreaks(readPayloadText(call.payload));
    if (!checkPayloadComplete(call)) return;
    GraphDocument* d = t.document;
    int32_t px = 0, py = 0, w = 0, h = 0;
    if (angle > kFullCircle || !toPagePoint(d, x, y, &px, &py) || !toPageLength(wCm, &w) || !toPageLength(hCm, &h) ||
        w < 0 || h < 0 || text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return (void)badArgument(call);
    // A side of 0: the box takes the size of its text.
    const bool autoSize = w == 0 || h == 0;
    // One missing side discards the other as well: a width of 5 cm with height 0 becomes 0 by 0.
    // The test runs on page units, so a length that converts to 0 counts as missing too.
    if (autoSize) w = h = 0;
    ElementParams p{};
    p.text = TextParams{};
    // Fills in the whole parameter set first; the assignments after it override single fields and
    // would be lost if they came earlier.
    defaultTextParams(d, px, py, px + w, py + h, &p.text);
    p.text.box = Rect{px, py, w, h};
    p.text.marginX = p.text.marginY = kTextMargin;
    const PipeServerSession* s = t.session;
    // The session's styles apply only after QG_LINESTYLE or QG_FILLSTYLE has set the matching
    // flag. Until then a text box gets these fixed attributes, whereas the other drawing commands
    // use the session's record at once.
    p.text.line = (s->flags & pipesession::lineStyleSet) ? s->lineStyle : ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    p.text.fill = (s->flags & pipesession::fillStyleSet) ? s->fillStyle : ElementFillAttr{};
    // Points into the local string, which must outlive the creation call.
    p.text.text = text.c_str();
    p.text.textLength = static_cast<int32_t>(text.size());
    p.text.angle = static_cast<int16_t>(angle);
    p.text.format.lineSpacing = kPipeTextLineSpacing;
    p.text.autoSize = autoSize ? 1 : 0;
    p.text.name = nameOf(s);
    GraphElement* e = createGraphObject(d, elementtype::text, &p, 0, 0);
    // The class fits an auto-sized box to its text.
    if (e) sendElementMessage(e->type, d, elementmsg::relayout, e, 0);
    finishDrawing(call, t, e);
}

// All fields are sent whatever the mask says, so the payload layout is fixed and fields outside
// the mask are read and ignored.
void serveQG_LINESTYLE(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    const double widthCm = readPayloadF64(call.payload);
    const uint32_t colour = static_cast<uint32_t>(readPayloadI32(call.payload));
    const uint16_t startStyle = readPayloadU16(call.payload);
    const uint16_t endStyle = readPayloadU16(call.payload);
    const uint16_t type = readPayloadU16(call.payload);
    const uint16_t mask = readPayloadU16(call.payload);
    if (!checkPayloadComplete(call)) return;
    PipeServerSession* s = sessionForDrawing(call);
    if (!s) return (void)badArgument(call);
    // Works on a copy, because a bad width is found only after the colour has been applied; the
    // session then keeps its old style entirely.
    LineStyleEntry line = s->lineStyle;
    if (mask & linemask::colour) line.colour = colourOf(colour);
    if (mask & linemask::width) {
        int32_t width = 0;
        // The width must fit the int16_t field of the style record.
        if (!toPageLength(widthCm, &width) || width < 0 || width > std::numeric_limits<int16_t>::max())
            return (void)badArgument(call);
        line.width = static_cast<int16_t>(width);
    }
    // The start style occupies the two lowest bits and the end style the two above: start 1 and
    // end 2 give 1 + 8 = 9. Higher bits of the sent values are cut off.
    if (mask & linemask::ends)
        line.packed = static_cast<uint16_t>((line.packed & ~(linebits::startStyleMask | linebits::endStyleMask)) |
                                            (startStyle & 3u) | (endStyle & 3u) << 2);
    if (mask & linemask::type) {
        // Type 0 hides the line and keeps its dash pattern.
        const uint16_t typed = type ? linebits::withLineType(line.packed, type) : line.packed;
        // Bit 11 is set for a visible line and the rest of the mode field is cleared.
        line.packed = static_cast<uint16_t>((typed & ~linebits::lineModeMask) | (type ? 1u : 0u) << 11);
    }
    s->lineStyle = line;
    // From now on text boxes use this style for their border.
    s->flags |= pipesession::lineStyleSet;
    replyPipe(call, pipereply::ok);
}

void serveQG_FILLSTYLE(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    const uint32_t colour1 = static_cast<uint32_t>(readPayloadI32(call.payload));
    const uint32_t colour2 = static_cast<uint32_t>(readPayloadI32(call.payload));
    const uint16_t style = readPayloadU16(call.payload);
    const uint16_t type = readPayloadU16(call.payload);
    const uint16_t mask = readPayloadU16(call.payload);
    if (!checkPayloadComplete(call)) return;
    PipeServerSession* s = sessionForDrawing(call);
    if (!s) return (void)badArgument(call);
    // Changes the session's record in place, which is possible because no later step refuses the
    // request.
    FillStyleEntry& fill = s->fillStyle;
    if (mask & fillmask::colour1) fill.colour = colourOf(colour1);
    if (mask & fillmask::colour2) fill.background = colourOf(colour2);
    if (mask & fillmask::style) fill.kind = static_cast<uint8_t>(style);
    if (mask & fillmask::type) {
        // The type is interpreted by the kind sent with this request, or by the one already stored
        // when the mask leaves the kind alone.
        const uint8_t inEffect = (mask & fillmask::style) ? static_cast<uint8_t>(style) : fill.kind;
        // For a pattern the type is stored as its number, cut to 8 bits; for a hatch it selects a
        // preset that is applied to the record.
        if (inEffect == kPatternFill) fill.style = static_cast<uint8_t>(type);
        if (inEffect == kHatchFill) setFillPreset(&fill, static_cast<int16_t>(type));
    }
    s->flags |= pipesession::fillStyleSet;
    replyPipe(call, pipereply::ok);
}
