// Primitive and composite encodings of chart records, both directions.
#include "chart/model/chartfileio.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

[[noreturn]] void fail(int code) { throw ChartFileError{code}; }

// Turns the 0 of a failed stream write into an exception, so the put functions need no result and
// a record stops at its first failed write, with the bytes before it already in the stream.
void check(int16_t written) {
    if (!written) fail(kChartWriteFailed);
}

// Takes `count` bytes off the known rest of the record before they are read.
void consume(ChartFileContext& ctx, int64_t count) {
    // A negative bytesLeft means the stream cannot tell its end, so nothing is checked or counted
    // and the stream's own read has to report the end. Otherwise the count goes down before the
    // read: with 3 bytes left, a request for 4 throws without touching the stream.
    if (ctx.bytesLeft >= 0) {
        if (count > ctx.bytesLeft) fail(kChartShortRead);
        ctx.bytesLeft -= count;
    }
}

// Before version 71 a colour is four bytes, one per component; from 71 on it is four 16-bit words.
// Taking the wrong form would shift every field behind it by 4 bytes.
ColourRecord getColour(ChartFileContext& ctx) {
    ColourRecord colour;
    if (ctx.version < 71) {
        uint8_t packed[4];
        getRaw(ctx, packed, 4);
        colour = ColourRecord{packed[0], packed[1], packed[2], packed[3]};
    } else {
        colour.red = getLe16(ctx);
        colour.green = getLe16(ctx);
        colour.blue = getLe16(ctx);
        colour.black = getLe16(ctx);
    }
    // Greys of records before 74 may lack their black part, which fixGreyColour derives from red.
    if (ctx.version < 74) fixGreyColour(colour);
    return colour;
}

// The kept-flag word of a number format: absent before 64, normalised to 0
// or 1 up to 75, as stored from 76 on.
void getKeptFlag(ChartFileContext& ctx, int16_t& kept) {
    // No word is stored before 64, so nothing may be read here and the caller's value stays. In
    // versions 64 to 75 any word other than 1 counts as 0.
    if (ctx.version < 64) return;
    const int16_t stored = getLe16(ctx);
    kept = ctx.version < 76 ? (stored == 1 ? 1 : 0) : stored;
}

void putStage(ChartFileContext& ctx, const CurveFilterStage& stage) {
    putLe16(ctx, stage.kind);
    for (double v : stage.values) putF64(ctx, v);
}

void getStage(ChartFileContext& ctx, CurveFilterStage& stage) {
    stage.kind = getLe16(ctx);
    for (double& v : stage.values) v = getF64(ctx);
}

} // namespace

// Fills in the black part of a grey that has none: 200, 200, 200 with black 0 gets black 55, pure
// black gets 255, and white stays at 0. A colour with unequal parts or with black already set is
// left alone.
void fixGreyColour(ColourRecord& colour) {
    if (colour.black == 0 && colour.red == colour.green && colour.green == colour.blue)
        colour.black = static_cast<int16_t>(255 - colour.red);
}

// ---- writing

void putLe16(ChartFileContext& ctx, int32_t value) {
    // Keeps the low 16 bits, so callers may pass packed unsigned words. A fill of style 200 and
    // kind 2 gives 51202, which is written as -14334; getFill casts it back to unsigned and finds
    // both parts again.
    check(writeInt16(ctx.stream, static_cast<int16_t>(static_cast<uint16_t>(value))));
}

void putLe32(ChartFileContext& ctx, int32_t value) { check(writeInt32(ctx.stream, value)); }

void putF64(ChartFileContext& ctx, double value) { check(writeDouble(ctx.stream, value)); }

void putRaw(ChartFileContext& ctx, const void* data, int32_t count) { check(writeBytes(ctx.stream, data, count)); }

void putZstr(ChartFileContext& ctx, const char* text) { check(writeCString(ctx.stream, text)); }

// The length counts the terminator, so "abc" is stored as 4 and four bytes, an empty text as 1 and
// one byte, and a null pointer as a bare 0. This keeps null and empty apart in the record.
void putCstr(ChartFileContext& ctx, const char* text) {
    if (!text) {
        putLe32(ctx, 0);
        return;
    }
    const size_t n = std::strlen(text) + 1;
    if (n > static_cast<size_t>(INT32_MAX)) fail(kChartWriteFailed);
    putLe32(ctx, static_cast<int32_t>(n));
    putRaw(ctx, text, static_cast<int32_t>(n));
}

void putColour(ChartFileContext& ctx, const ColourRecord& colour) {
    putLe16(ctx, colour.red);
    putLe16(ctx, colour.green);
    putLe16(ctx, colour.blue);
    putLe16(ctx, colour.black);
}

// The packed word is spread over four words of the record: bits 0-1, 2-3, 4-10 and 11-12. For
// example, packed 0x0825 is written as 1, 1, 2, 1. getLine joins them again in the same order.
void putLine(ChartFileContext& ctx, const LineStyleEntry& line) {
    putColour(ctx, line.colour);
    putLe16(ctx, line.width);
    putLe16(ctx, line.packed & 0x3);
    putLe16(ctx, (line.packed >> 2) & 0x3);
    putLe16(ctx, (line.packed >> 4) & 0x7F);
    putLe16(ctx, (line.packed >> 11) & 0x3);
}

void putFill(ChartFileContext& ctx, const FillStyleEntry& fill) {
    putColour(ctx, fill.colour);
    putColour(ctx, fill.background);
    putLe16(ctx, fill.angle);
    // Two fields share one word, the kind in the low three bits and the style in the high byte:
    // kind 2 with style 3 becomes 770 (0x0302).
    putLe16(ctx, (fill.kind & 7) + (fill.style << 8));
    putLe16(ctx, fill.spacing);
    putLe16(ctx, fill.hatchA);
    putLe16(ctx, fill.hatchB);
    putLe16(ctx, fill.hatchC + (fill.hatchD << 8));
}

void putCharStyle(ChartFileContext& ctx, const CharStyle& style) {
    char face[32] = {};
    int16_t codePage = -1;
    // A font number without a name is written as an empty face. The terminator set below bounds
    // the text even if the name fills the whole field.
    if (!getFontName(style.font, face, &codePage)) face[0] = '\0';
    face[31] = '\0';
    putZstr(ctx, face);
    // Fonts are stored by face alone, which -1 stands for; getCharStyle reads this word from
    // version 75 on.
    putLe16(ctx, -1);
    putLe32(ctx, style.size);
    putLe16(ctx, style.charFlags);
    putColour(ctx, style.colour);
    putLe16(ctx, style.alignment);
    putLe32(ctx, style.lineSpacing);
}

void putTextStyle(ChartFileContext& ctx, const ChartTextStyle& style) {
    putCharStyle(ctx, style.charStyle);
    putLine(ctx, style.frame);
    putFill(ctx, style.background);
    putLe32(ctx, style.margin);
    putLe32(ctx, style.storedValue);
    putLe16(ctx, style.angle);
    putLe16(ctx, style.flags);
}

// The order of the writes is the record layout and must stay in step with getLabelFormat. The
// separators go out as raw byte pairs, each with its spare byte, so no byte order applies to them.
void putLabelFormat(ChartFileContext& ctx, const NumberLabelFormat& format) {
    putLe16(ctx, format.kept);
    putLe16(ctx, format.decimals);
    putLe16(ctx, format.digits);
    putLe16(ctx, format.exponentForm);
    putLe16(ctx, format.exponent);
    const char decimal[2] = {format.decimalSeparator, format.spare1};
    putRaw(ctx, decimal, 2);
    putLe16(ctx, format.value);
    const char thousands[2] = {format.thousandsSeparator, format.spare2};
    putRaw(ctx, thousands, 2);
    putCstr(ctx, format.prefix);
    putCstr(ctx, format.suffix);
    putTextStyle(ctx, format.style);
}

void putValueBox(ChartFileContext& ctx, const ChartValueBox& box) {
    for (double v : box.values) putF64(ctx, v);
    putLe16(ctx, box.mode);
    putLe32(ctx, box.value1);
    putLe32(ctx, box.value2);
    putF64(ctx, box.values2[0]);
    putF64(ctx, box.values2[1]);
    for (int16_t w : box.words) putLe16(ctx, w);
    putLe16(ctx, box.kept);
    putLe16(ctx, box.decimals);
    putLe16(ctx, box.digits);
    putLe16(ctx, box.exponentForm);
    putLe16(ctx, box.exponent);
    const char decimal[2] = {box.decimalSeparator, box.spare1};
    putRaw(ctx, decimal, 2);
    putLe16(ctx, box.value);
    const char thousands[2] = {box.thousandsSeparator, box.spare2};
    putRaw(ctx, thousands, 2);
    putLe16(ctx, box.option);
    putLe16(ctx, box.option2);
    putLine(ctx, box.frame);
    putFill(ctx, box.fill);
}

void putTickSet(ChartFileContext& ctx, const AxisTickSet& set) {
    putLe16(ctx, set.flags);
    // The record holds the number of tick values but not the values; getTickSet allocates room for
    // them from this count.
    putLe16(ctx, set.values.count);
    putLine(ctx, set.line);
    putLe16(ctx, set.length);
    putLe32(ctx, set.value);
}

void putMark(ChartFileContext& ctx, const AxisMark& mark) {
    putLe16(ctx, mark.kind);
    putF64(ctx, mark.position);
    putLine(ctx, mark.line);
    putLe16(ctx, mark.option);
    putTextStyle(ctx, mark.style);
    putCstr(ctx, mark.text);
    putLe32(ctx, mark.size1);
    putLe32(ctx, mark.size2);
}

void putFilter(ChartFileContext& ctx, const CurveFilter* filter) {
    // A missing filter is written as zeros in full, because the layout has no mark for an absent
    // one and getFilter reads a fixed number of fields.
    const CurveFilter zero{};
    const CurveFilter& f = filter ? *filter : zero;
    for (double v : f.values) putF64(ctx, v);
    for (const CurveFilterStage& stage : f.stages) putStage(ctx, stage);
    for (const CurveFilterStage& stage : f.stages2) putStage(ctx, stage);
}

void putFit(ChartFileContext& ctx, const CurveFit* fit) {
    const CurveFit zero{};
    const CurveFit& f = fit ? *fit : zero;
    putLe32(ctx, f.model);
    putLe16(ctx, f.termCount);
    // All 11 pairs are written whatever termCount says, so the section has a fixed size. A null
    // fit is written as zeros.
    for (int i = 0; i < 11; ++i) {
        putF64(ctx, f.coefficients[i]);
        putF64(ctx, f.errors[i]);
    }
    putF64(ctx, f.tolerance);
    putLe16(ctx, f.converged);
}

// ---- reading

void requireBytes(ChartFileContext& ctx, int64_t count, int64_t itemBytes) {
    if (count < 0) fail(kChartDamaged);
    if (ctx.bytesLeft >= 0 && itemBytes > 0 && count > ctx.bytesLeft / itemBytes) fail(kChartDamaged);
}

int16_t getLe16(ChartFileContext& ctx) {
    int16_t value = 0;
    consume(ctx, 2);
    if (!readInt16(ctx.stream, &value)) fail(kChartShortRead);
    return value;
}

int32_t getLe32(ChartFileContext& ctx) {
    int32_t value = 0;
    consume(ctx, 4);
    if (!readInt32(ctx.stream, &value)) fail(kChartShortRead);
    return value;
}

double getF64(ChartFileContext& ctx) {
    double value = 0;
    consume(ctx, 8);
    if (!readDouble(ctx.stream, &value)) fail(kChartShortRead);
    return value;
}

void getRaw(ChartFileContext& ctx, void* buffer, int32_t count) {
    if (count <= 0) return;
    consume(ctx, count);
    if (!readBytes(ctx.stream, buffer, count)) fail(kChartShortRead);
}

void skipBytes(ChartFileContext& ctx, int32_t count) {
    char buffer[256];
    // Skipping reads the bytes and drops them, so bytesLeft stays in step and a short stream is
    // noticed. 600 bytes go in steps of 256, 256 and 88.
    while (count > 0) {
        const int32_t step = count < 256 ? count : 256;
        getRaw(ctx, buffer, step);
        count -= step;
    }
}

// The length is known only after the read, so bytesLeft is lowered afterwards, by the text and, on
// success, its terminator; it stops at 0 because a negative value would mean unknown. The field
// must be terminated even after a failed read, since its length is taken first.
void getZstr(ChartFileContext& ctx, char* field, int32_t size) {
    const int16_t ok = readCString(ctx.stream, field, size);
    const int64_t used = static_cast<int64_t>(std::strlen(field)) + (ok ? 1 : 0);
    if (ctx.bytesLeft >= 0) ctx.bytesLeft = used > ctx.bytesLeft ? 0 : ctx.bytesLeft - used;
    if (!ok) fail(ctx.stream->status == kStreamReadFailed && used < size ? kChartShortRead : kChartDamaged);
}

// Takes the size in 64 bits so that callers can add a terminator or multiply by an item size
// without overflow. Null comes back just for a size of 0 or less; a failed allocation sets
// outOfMemory and throws, so callers need no check of their own.
void* allocRecordBlock(ChartFileContext& ctx, int64_t bytes) {
    if (bytes <= 0) return nullptr;
    if (bytes > INT32_MAX) fail(kChartDamaged);
    void* block = allocMem(static_cast<int32_t>(bytes));
    if (!block) {
        ctx.outOfMemory = 1;
        fail(kChartNoMemory);
    }
    return block;
}

// Reads what putCstr wrote and adds a terminator of its own, so a damaged text without one still
// ends. Length 0 gives null, or an empty text with emptyForNull. The old text is released after
// the new one is complete, so a throw leaves the owner's pointer valid.
void getCstr(ChartFileContext& ctx, char** owned, bool emptyForNull) {
    const int32_t n = getLe32(ctx);
    requireBytes(ctx, n, 1);
    char* text = nullptr;
    if (n > 0 || emptyForNull) {
        text = static_cast<char*>(allocRecordBlock(ctx, static_cast<int64_t>(n) + 1));
        // Until it is stored in the owner, the block belongs to this function alone and would leak
        // if the read threw.
        try {
            getRaw(ctx, text, n);
        } catch (const ChartFileError&) {
            freeMem(text);
            throw;
        }
        text[n] = '\0';
    }
    freeMem(*owned);
    *owned = text;
}

// Unlike getCstr, an impossible length or a lack of memory costs the text and not the record: the
// field stays null. The old text goes first, so a throw from the read also leaves null behind.
void getCstrLenient(ChartFileContext& ctx, char** owned) {
    const int32_t n = getLe32(ctx);
    freeMem(*owned);
    *owned = nullptr;
    if (n <= 0 || (ctx.bytesLeft >= 0 && n > ctx.bytesLeft)) return;
    // At the largest length, one more byte would overflow the 32-bit size; the terminator then
    // replaces the last byte read.
    char* text = static_cast<char*>(allocMem(n + (n < INT32_MAX ? 1 : 0)));
    if (!text) {
        alertMessage(ids::graph::outOfMemory);
        // The bytes of the lost text must still be passed over, or the next field would be read
        // from the middle of it.
        skipBytes(ctx, n);
        return;
    }
    try {
        getRaw(ctx, text, n);
    } catch (const ChartFileError&) {
        freeMem(text);
        throw;
    }
    text[n < INT32_MAX ? n : n - 1] = '\0';
    *owned = text;
}

void getLine(ChartFileContext& ctx, LineStyleEntry& line) {
    line.colour = getColour(ctx);
    line.width = getLe16(ctx);
    // The casts to unsigned keep a word with its top bit set from being sign-extended before it is
    // packed.
    const unsigned start = static_cast<uint16_t>(getLe16(ctx));
    const unsigned end = static_cast<uint16_t>(getLe16(ctx));
    const unsigned type = static_cast<uint16_t>(getLe16(ctx));
    const unsigned mode = static_cast<uint16_t>(getLe16(ctx));
    line.packed = linebits::pack(start, end, type, mode);
    // Records before 66 may hold width 0, which becomes 100, and their mode bits are cleared
    // whatever was stored.
    if (ctx.version < 66) {
        if (line.width == 0) line.width = 100;
        line.packed &= static_cast<uint16_t>(~linebits::lineModeMask);
    }
}

void getFill(ChartFileContext& ctx, FillStyleEntry& fill) {
    fill.colour = getColour(ctx);
    fill.background = getColour(ctx);
    fill.angle = getLe16(ctx);
    const uint16_t kindWord = static_cast<uint16_t>(getLe16(ctx));
    fill.kind = static_cast<uint8_t>(kindWord & 7);
    fill.style = static_cast<uint8_t>(kindWord >> 8);
    fill.spacing = getLe16(ctx);
    fill.hatchA = getLe16(ctx);
    fill.hatchB = getLe16(ctx);
    const uint16_t last = static_cast<uint16_t>(getLe16(ctx));
    fill.hatchC = static_cast<uint8_t>(last & 7);
    // Before 61 the high byte of this word is ignored and hatchD is set to 1.
    fill.hatchD = ctx.version >= 61 ? static_cast<uint8_t>(last >> 8) : 1;
    // Before 46 the stored background is read, to keep the position, but replaced by white unless
    // the kind is 4.
    if (ctx.version < 46 && fill.kind != 4) fill.background = ColourRecord{255, 255, 255, 0};
}

void getCharStyle(ChartFileContext& ctx, CharStyle& style) {
    char face[32];
    int16_t codePage = -1;
    getZstr(ctx, face, sizeof face);
    if (ctx.version >= 75) codePage = getLe16(ctx);
    // Font numbers are not stored, so the face is looked up again on reading. A negative result
    // falls back to font 0.
    const int16_t font = getFontIdByName(-1, -1, face, codePage, 1);
    style.font = font < 0 ? 0 : font;
    style.size = getLe32(ctx);
    style.charFlags = getLe16(ctx);
    // Text colours before 71 take three bytes, without the black byte that getColour expects, so
    // getColour cannot read them.
    if (ctx.version < 71) {
        uint8_t rgb[3];
        getRaw(ctx, rgb, 3);
        style.colour = ColourRecord{rgb[0], rgb[1], rgb[2], 0};
    } else {
        style.colour.red = getLe16(ctx);
        style.colour.green = getLe16(ctx);
        style.colour.blue = getLe16(ctx);
        style.colour.black = getLe16(ctx);
    }
    style.alignment = getLe16(ctx);
    style.lineSpacing = getLe32(ctx);
}

// The upgrades run after all fields are read. Line spacing from before version 40 is scaled by
// 254/720, with 360 added to round: 14 gives 3916 / 720 = 5, where plain division would give 4.
// The 64-bit product keeps large values from overflowing.
void getTextStyle(ChartFileContext& ctx, ChartTextStyle& style) {
    getCharStyle(ctx, style.charStyle);
    getLine(ctx, style.frame);
    getFill(ctx, style.background);
    style.margin = getLe32(ctx);
    style.storedValue = getLe32(ctx);
    style.angle = getLe16(ctx);
    style.flags = getLe16(ctx);
    // Older records kept the line spacing in points.
    if (ctx.version < 40)
        style.charStyle.lineSpacing =
            static_cast<int32_t>((static_cast<int64_t>(style.charStyle.lineSpacing) * 254 + 360) / 720);
    if (ctx.version < 48) style.flags = static_cast<int16_t>(style.flags | 0x40);
}

void getLabelFormat(ChartFileContext& ctx, NumberLabelFormat& format) {
    getKeptFlag(ctx, format.kept);
    format.decimals = getLe16(ctx);
    format.digits = getLe16(ctx);
    format.exponentForm = getLe16(ctx);
    // Before 45 the record has no exponent word, and the field keeps the value it had.
    if (ctx.version >= 45) format.exponent = getLe16(ctx);
    char pair[2];
    getRaw(ctx, pair, 2);
    format.decimalSeparator = pair[0];
    format.spare1 = pair[1];
    format.value = getLe16(ctx);
    getRaw(ctx, pair, 2);
    format.thousandsSeparator = pair[0];
    format.spare2 = pair[1];
    getCstr(ctx, &format.prefix, true);
    getCstr(ctx, &format.suffix, true);
    getTextStyle(ctx, format.style);
}

void getValueBox(ChartFileContext& ctx, ChartValueBox& box) {
    for (double& v : box.values) v = getF64(ctx);
    box.mode = getLe16(ctx);
    box.value1 = getLe32(ctx);
    box.value2 = getLe32(ctx);
    // Before 43 the two values are 16-bit words, widened to double here, and 16 bytes follow that
    // are read and dropped to keep the position. The box's words then keep what they had.
    if (ctx.version < 43) {
        box.values2[0] = getLe16(ctx);
        box.values2[1] = getLe16(ctx);
        for (int i = 0; i < 4; ++i) getLe32(ctx);
    } else {
        box.values2[0] = getF64(ctx);
        box.values2[1] = getF64(ctx);
        for (int16_t& w : box.words) w = getLe16(ctx);
    }
    box.workWord = 0;
    // Versions before 58 store the decimals alone; the other number format fields keep the values
    // the caller set.
    if (ctx.version < 58) {
        box.decimals = getLe16(ctx);
    } else {
        getKeptFlag(ctx, box.kept);
        box.decimals = getLe16(ctx);
        box.digits = getLe16(ctx);
        box.exponentForm = getLe16(ctx);
        box.exponent = getLe16(ctx);
        char pair[2];
        getRaw(ctx, pair, 2);
        box.decimalSeparator = pair[0];
        box.spare1 = pair[1];
        box.value = getLe16(ctx);
        getRaw(ctx, pair, 2);
        box.thousandsSeparator = pair[0];
        box.spare2 = pair[1];
    }
    box.option = getLe16(ctx);
    box.option2 = getLe16(ctx);
    getLine(ctx, box.frame);
    getFill(ctx, box.fill);
}

void getTickSet(ChartFileContext& ctx, AxisTickSet& set) {
    const uint16_t flags = static_cast<uint16_t>(getLe16(ctx));
    if (ctx.version >= 67)
        set.flags = flags;
    else
        set.flags = flags ? static_cast<uint16_t>(set.flags | 1) : 0;
    const int16_t count = getLe16(ctx);
    if (count < 0) fail(kChartDamaged);
    freeMem(set.values.values);
    set.values.values = nullptr;
    // The set is made empty before the allocation, so a throw does not leave a count without
    // values or a pointer to released memory.
    set.values.count = 0;
    if (count > 0) {
        set.values.values = static_cast<double*>(allocRecordBlock(ctx, static_cast<int64_t>(count) * sizeof(double)));
        set.values.count = count;
    }
    getLine(ctx, set.line);
    set.length = getLe16(ctx);
    set.value = getLe32(ctx);
}

void getMark(ChartFileContext& ctx, AxisMark& mark) {
    mark.kind = getLe16(ctx);
    mark.position = getF64(ctx);
    getLine(ctx, mark.line);
    mark.option = getLe16(ctx);
    getTextStyle(ctx, mark.style);
    getCstr(ctx, &mark.text);
    mark.size1 = getLe32(ctx);
    mark.size2 = getLe32(ctx);
}

void getFilter(ChartFileContext& ctx, CurveFilter& filter) {
    for (double& v : filter.values) v = getF64(ctx);
    for (CurveFilterStage& stage : filter.stages) getStage(ctx, stage);
    for (CurveFilterStage& stage : filter.stages2) getStage(ctx, stage);
}

void getFit(ChartFileContext& ctx, CurveFit& fit) {
    fit.model = getLe32(ctx);
    fit.termCount = getLe16(ctx);
    // Before 56 there are 10 entries of three doubles, the third being dropped; later records hold
    // 11 pairs. The eleventh pair then keeps its former values, and the tolerance and converged
    // word, absent there, get fixed ones.
    const int entries = ctx.version < 56 ? 10 : 11;
    for (int i = 0; i < entries; ++i) {
        fit.coefficients[i] = getF64(ctx);
        fit.errors[i] = getF64(ctx);
        if (ctx.version < 56) getF64(ctx);
    }
    if (ctx.version < 56) {
        fit.tolerance = 0.00001;
        fit.converged = 0;
    } else {
        fit.tolerance = getF64(ctx);
        fit.converged = getLe16(ctx);
    }
    // The cached arrays are computed afresh.
    for (int i = 0; i <= entries; ++i) fit.work1[i] = fit.work2[i] = 0.0;
    fit.workWord = 0;
    fit.iterations = 0;
}
