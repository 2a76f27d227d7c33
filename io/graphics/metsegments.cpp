// Graphics segments: headers, order encodings, segments continued in the
// next structured field, and the orders that set colours, line, pattern,
// marker and character attributes and the model transform. There is no
// attribute stack: push-and-set orders and Pop are read and do nothing.
#include "io/graphics/metsegments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metstate.h"
#include "resources/stringids.h"

namespace {

// ---- attribute orders of one parameter byte -------------------------------------

void setLineType(MetImportState* s, uint8_t p) {
    // Types 1 to 7 are drawn with the pattern metDashPattern gives; any other value, 0 included,
    // stores pattern 1 and line mode 0.
    const bool drawn = p >= 1 && p <= 7;
    const uint16_t packed = linebits::withLineType(s->line.packed, drawn ? metDashPattern(p) : 1);
    // The old mode is masked out before the new one is put in at bit 11, or a drawn line could not
    // be turned off again.
    s->line.packed = static_cast<uint16_t>((packed & ~linebits::lineModeMask) | (drawn ? 1u : 0u) << 11);
}

void setLineKind(MetImportState* s, unsigned kind) {
    s->line.packed = static_cast<uint16_t>((s->line.packed & ~linebits::lineModeMask) | (kind & 3) << 11);
}

// A dense pattern shown as a solid fill of a darker (black background) or
// lighter shade of the foreground.
void shadeFill(MetImportState* s, uint8_t p) {
    // The colour as it stands is packed before the shading changes it, so that a later pattern
    // outside 1 to 8 can unpack it.
    packColour(s->savedFill, s->fill.colour);
    s->fill.kind = 1;
    int16_t hue = 0, saturation = 0, value = 0;
    rgbToHsv(s->fill.colour, &hue, &saturation, &value);
    // The caller passes only 1 to 8, so the division is defined. Value 155 with p 4 gives a step
    // of 25: 130 on the black side, 180 on the other. Value 255 gives step 0 and keeps its shade.
    const int32_t step = (255 - value) / p;
    const int32_t shaded = s->background[0] == 0 ? value - step : value + step;
    // The darker side can fall below zero: value 20 with p 1 gives 20 - 235 = -215, stored as 0.
    hsvToRgb(hue, saturation, static_cast<int16_t>(std::clamp(shaded, 0, 255)), &s->fill.colour);
}

// -1 means that no preset belongs to the symbol; setPatternSymbol then chooses between solid,
// white and no fill.
int16_t hatchPreset(uint8_t p) {
    switch (p) {
        case 9: return 0;
        case 10: return 1;
        case 11: return 3;
        case 12: return 9;
        case 13: return 2;
        case 14: return 8;
        case 18: return 4;
        case 19: return 5;
        default: return -1;
    }
}

void setPatternSymbol(MetImportState* s, uint8_t p) {
    if (p >= 1 && p <= 8) {
        shadeFill(s, p);
        return;
    }
    // Only a start value: the branches below without a preset replace it by 1 (solid) or 0 (no
    // fill).
    s->fill.kind = 3;
    // An earlier dense pattern or pattern 64 may have changed the fill colour, so the saved
    // foreground comes back before the new pattern applies.
    unpackColour(&s->fill.colour, s->savedFill);
    const int16_t preset = hatchPreset(p);
    if (preset >= 0)
        setFillPreset(&s->fill, preset);
    else if (p == 0 || p == 16)
        s->fill.kind = 1;
    else if (p == 64) {
        // White goes into the fill only; savedFill keeps the foreground for a later pattern
        // outside 1 to 8.
        s->fill.kind = 1;
        s->fill.colour = {255, 255, 255, 0};
    } else
        s->fill.kind = 0;
}

// Symbols above 10 fall back to 1. The order also switches the line mode to drawn, which undoes an
// undrawn type set by setLineType.
void setMetSegmentsMarkerSymbol(MetImportState* s, uint8_t p) {
    static constexpr int16_t kSymbols[11] = {1, 1, 1, 2, 4, 15, 11, 13, 3, 5, 6};
    s->markerSymbol = p <= 10 ? kSymbols[p] : 1;
    setLineKind(s, 1);
}

// ---- attribute orders with parameters -----------------------------------------------

void setIndividualAttribute(MetImportState* s, MetCursor& in) {
    const uint8_t a = in.u8(), t = in.u8();
    in.u8();
    const uint8_t b4 = in.u8();
    // Attributes from 3 on leave before the next two bytes are read, since their orders may be too
    // short to hold them and reading past the end throws.
    if (a >= 3) return;
    const uint8_t b5 = in.u8(), b6 = in.u8();
    // The colour bytes arrive in the reverse of the record's order, so the last one read goes
    // first.
    const ColourRecord colour{b6, b5, b4, 0};
    if (a == 2) packColour(s->background, colour);
    if (a != 1) return;
    if (t == 1) s->line.colour = colour;
    if (t == 2) s->textColour = colour;
    if (t == 4) {
        s->fill.colour = colour;
        // Without this the next pattern symbol would unpack the previous foreground over the new
        // colour.
        packColour(s->savedFill, colour);
    }
}

void setStrokeLineWidth(MetImportState* s, MetCursor& in) {
    const uint8_t flags = in.u8();
    in.u8();
    const int32_t length = readScaledLength(s, in);
    // With the top flag bit set the length just read is ignored and the width is 1.
    s->strokeWidth = flags & 0x80 ? int16_t{1} : metWidth(s, length);
}

// Values beyond the six the matrix takes are read past; fewer than six, or
// flags other than 1 to 3, leave the transform.
void setModelTransform(MetImportState* s, MetCursor& in) {
    const int64_t n = in.size();
    in.u8();
    const uint8_t flags = in.u8();
    in.be16();
    // Four bytes precede the values. In format 4 a body of 16 bytes holds (16 - 4) / 2 = 6 values;
    // in the others six values need 28 bytes.
    const int64_t count = (n - 4) / (s->transformFormat == 4 ? 2 : 4);
    if (count < 6 || flags < 1 || flags > 3) return;
    double t[6];
    for (double& v : t) v = readTransformValue(s, in);
    // The four matrix factors are scaled by 65536, so 32768 becomes 0.5; the two translations keep
    // their units.
    for (int i = 0; i < 4; ++i) t[i] /= 65536.0;
    const MetTransform m = s->transform;
    // Flag 3 replaces the transform, 2 applies the new one before the existing one, 1 after it.
    // With an existing scale of 2 and a new shift of 10, flag 2 shifts by 20 and flag 1 by 10.
    if (flags == 3)
        setMetTransform(s, t[0], t[1], t[2], t[3], t[4], t[5]);
    else if (flags == 2)
        setMetTransform(s, t[0] * m.m11 + t[1] * m.m21, t[0] * m.m12 + t[1] * m.m22, t[2] * m.m11 + t[3] * m.m21,
                        t[2] * m.m12 + t[3] * m.m22, t[4] * m.m11 + t[5] * m.m21 + m.m31,
                        t[4] * m.m12 + t[5] * m.m22 + m.m32);
    else
        setMetTransform(s, m.m11 * t[0] + m.m12 * t[2], m.m11 * t[1] + m.m12 * t[3], m.m21 * t[0] + m.m22 * t[2],
                        m.m21 * t[1] + m.m22 * t[3], m.m31 * t[0] + m.m32 * t[2] + t[4],
                        m.m31 * t[1] + m.m32 * t[3] + t[5]);
    s->transformActive = 1;
}

void setCharacterCell(MetImportState* s, MetCursor& in) {
    // The first length and its fraction are read only to reach those of the height, which alone
    // set the font size.
    readScaledLength(s, in);
    const int32_t cy = readScaledLength(s, in);
    in.le16();
    const auto cyf = static_cast<uint16_t>(in.le16());
    in.skip(2);
    setMetFontSize(s, cy, cyf);
}

void setIndexedColour(MetImportState* s, MetCursor& in) {
    // With flag 0x40 only b2 counts: 1 or 5 looks up index -1, anything else -2. Otherwise the
    // three bytes are the colour itself, last byte first.
    const uint8_t flags = in.u8(), b2 = in.u8(), b3 = in.u8(), b4 = in.u8();
    if (flags & 0x40)
        applyMetColour(s, metColourByIndex(s, b2 == 1 || b2 == 5 ? int16_t{-1} : int16_t{-2}));
    else
        applyMetColour(s, {b4, b3, b2, 0});
}

// ---- drawing orders ---------------------------------------------------------------

bool readDrawingOrder(MetImportState* s, const MetDrawingOrder* order, const MetOrderInput& input) {
    // A table entry without a reader is only counted; readOrder has already taken its bytes, so
    // the next order still starts at the right place.
    if (!order->read) {
        ++s->skippedOrders;
        return true;
    }
    order->read(s, input);
    return false;
}

// ---- segments ----------------------------------------------------------------------

// The field that continues a segment: its length from the introducer, the
// other six bytes not looked at.
bool continueSegment(MetImportState* s, MetCursor& field) {
    uint8_t head[8];
    if (!readBytes(s->stream, head, sizeof head)) {
        s->status = metstatus::format;
        return false;
    }
    // The length comes from bytes 0 and 1, and bytes 3 and 4 are passed along with it. The new
    // data replaces what `field` held, so the caller goes on reading with the same cursor.
    return loadMetFieldData(s, os::loadBe16(head), os::loadBe16(head + 3), &field);
}

void traceOrder(MetImportState* s, const MetOrderInfo& info) {
    if (s->trace && s->trace->order) s->trace->order(s->traceContext, s, info);
}

// One order, its code read: the bytes it used after the code.
int32_t readOrder(MetImportState* s, MetCursor& field, uint8_t code) {
    MetOrderInfo info{code, 0, metorder::single, 0, 0, false};
    // 0x00 and 0xFF stand alone and must be tested first, or 0xFF would be taken for a long order.
    // 0x18 has bit 0x08 without 0x80 and carries one parameter byte; 0x26 lacks 0x08 and carries a
    // length byte.
    if (code == 0x00 || code == 0xFF) {
    } else if (!(code & 0x80) && (code & 0x08)) {
        info.encoding = metorder::fixed;
        info.parameter = field.u8();
        info.length = 1;
        info.skipped = readShortOrder(s, code, info.parameter);
    } else if (code == 0xFE) {
        info.encoding = metorder::extended;
        info.qualifier = field.u8();
        const uint16_t n = field.be16();
        MetCursor body = field.take(n);
        // The qualifier and the two length bytes count besides the body; the code byte is added by
        // readSegmentOrders. The count does not depend on how much of the body the handler read.
        info.length = n + 3;
        info.skipped = readExtendedOrder(s, info.qualifier, body);
    } else {
        info.encoding = metorder::longer;
        const uint8_t n = field.u8();
        MetCursor body = field.take(n);
        info.length = n + 1;
        info.skipped = readLongOrder(s, code, body);
    }
    // Traced after the handler, so the callback sees the state the order left behind.
    traceOrder(s, info);
    return info.length;
}

void readSegmentOrders(MetImportState* s, MetCursor& field, int64_t length) {
    // Counts across continued fields, because the segment's length covers them all.
    int64_t used = 0;
    while (used < length && s->status == metstatus::running) {
        // The next field is fetched only between orders, so an order has to lie whole within one
        // field.
        if (field.left() == 0 && !continueSegment(s, field)) return;
        // The count goes up for each order, but the box is updated at every tenth only; a false
        // answer from it cancels the import.
        if (++s->orders % 10 == 0 && s->progress && !updateFileProgressBox(s->progress)) {
            s->status = metstatus::cancelled;
            return;
        }
        const uint8_t code = field.u8();
        used += 1 + readOrder(s, field, code);
    }
}

} // namespace

bool readShortOrder(MetImportState* s, uint8_t code, uint8_t p) {
    switch (code) {
        // The parameter becomes a negative index: 1 gives 0xFF01, which is -255, and 255 gives -1.
        case 0x0A: applyMetColour(s, metColourByIndex(s, static_cast<int16_t>(0xFF00 + p))); return false;
        case 0x18: setLineType(s, p); return false;
        case 0x1A: setMetLineEnds(s, p); return false;
        case 0x28: setPatternSymbol(s, p); return false;
        case 0x29: setMetSegmentsMarkerSymbol(s, p); return false;
        case 0x38: s->fontId = metFontId(s, p); return false;
        default: break;
    }
    const MetDrawingOrder* order = findMetDrawingOrder(metorder::fixed, code);
    // A code found neither above nor in the table returns false, so it is not reported as skipped.
    return order && readDrawingOrder(s, order, {metorder::fixed, code, p, nullptr});
}

bool readLongOrder(MetImportState* s, uint8_t code, MetCursor& in) {
    switch (code) {
        case 0x11:
            if (in.size() == 2) in.skip(2);
            return false;
        case 0x14: setIndividualAttribute(s, in); return false;
        case 0x15: setStrokeLineWidth(s, in); return false;
        case 0x24: setModelTransform(s, in); return false;
        // Indices above 255 are held at 255, so 300 looks up 255; 0xFFFF is -1 as a signed value
        // and passes through.
        case 0x26: applyMetColour(s, metColourByIndex(s, std::min<int16_t>(in.le16(), 255))); return false;
        case 0x33: setCharacterCell(s, in); return false;
        case 0x34: {
            // Separate declarators are evaluated left to right, which keeps x before y; as call
            // arguments the two reads would have no fixed order.
            const int32_t x = readScaledLength(s, in), y = readScaledLength(s, in);
            s->characterAngle = metCharacterAngle(x, y);
            return false;
        }
        case 0xA6: setIndexedColour(s, in); return false;
        case 0xD2: in.skip(4); return false;
        default: break;
    }
    const MetDrawingOrder* order = findMetDrawingOrder(metorder::longer, code);
    return order && readDrawingOrder(s, order, {metorder::longer, code, 0, &in});
}

bool readExtendedOrder(MetImportState* s, uint8_t qualifier, MetCursor& in) {
    const MetDrawingOrder* order = findMetDrawingOrder(metorder::extended, qualifier);
    return order && readDrawingOrder(s, order, {metorder::extended, qualifier, 0, &in});
}

// The axes are settled first, which keeps x = 0 out of the division; a zero vector gives 0. The
// rest find the acute angle and move it to its quadrant: (100, 100) gives 450, (-100, 100) 1350,
// (-100, -100) 2250 and (100, -100) 3150.
int16_t metCharacterAngle(int32_t x, int32_t y) {
    if (y == 0) return x >= 0 ? 0 : 1800;
    if (x == 0) return y > 0 ? 900 : 2700;
    const double ratio = std::fabs(static_cast<double>(y)) / std::fabs(static_cast<double>(x));
    const auto a = static_cast<int16_t>(roundToInt(std::atan(ratio) * 1800.0 / std::numbers::pi));
    if (x > 0 && y > 0) return a;
    if (x < 0 && y > 0) return static_cast<int16_t>(1800 - a);
    if (x < 0) return static_cast<int16_t>(a + 1800);
    return static_cast<int16_t>(3600 - a);
}

void readGraphicsData(MetImportState* s, MetCursor& field) {
    s->orders = 0;
    while (field.left() > 0 && s->status == metstatus::running) {
        if (field.u8() != 0x70) {
            showMessage(ids::grapheditor::bitmapUnsupported, 1, "Invalid new segment order - try my very best.");
            s->status = metstatus::stop;
            return;
        }
        field.u8();
        const uint32_t name = field.be32();
        field.skip(2);
        const uint16_t low = field.be16();
        field.skip(4);
        const uint16_t high = field.be16();
        // The high part drops its lowest three bits and counts from bit 16: high 8 and low 16 give
        // 65536 + 16 = 65552. The largest length is 2^29 - 1, so the trace's 32-bit cast loses
        // nothing.
        const int64_t length = low + (int64_t{high >> 3} << 16);
        if (s->trace && s->trace->segment) s->trace->segment(s->traceContext, s, name, static_cast<int32_t>(length));
        // On return `field` may hold a later field, and the loop looks for the next segment header
        // there.
        readSegmentOrders(s, field, length);
    }
}
