// Text primitives: the rotated box, the parameter points and the text.
#include "chart/layout/textprimitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/outputrecord.h"
#include "chart/model/chart.h"
#include "chart/model/chartparts.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"
#include "text/markuptag.h"

namespace {

// Appends text records to the chart's output list and resizes them afterwards. A record is eleven
// points, the text with its zero byte and the text colour; the record's level holds the text
// length, by which the colour is found again. emitStyledText lends the box's frame and background
// to the chart while emitText runs, then writes the box margins into the record just added.
// fitTextBox works on a finished record, taking size and angle from its points and rebuilding the
// corners with the same helper that emitText uses.
constexpr int kTextPoints = 11;
constexpr int32_t kNoBoxFill = -100000;

// Corners P1..P3 from the anchor P0, the box size and the whole degrees of
// the angle (tenths).
void placeCorners(ChartPoint* p, int32_t width, int32_t height, int16_t angle) {
    // Integer division drops the tenths toward zero: 455 turns the box by 45 degrees, -455 by -45.
    const double a = (angle / 10) * std::numbers::pi / 180.0;
    // (dx1, dy1) is the width side and (-dx2, dy2) the height side at a right angle to it. Each is
    // rounded once and reused, so opposite sides stay exactly equal. With angle 900, width 100 and
    // height 20 the corners are (x, y + 100), (x - 20, y + 100) and (x - 20, y).
    const int32_t dx1 = roundToInt(width * std::cos(a));
    const int32_t dy1 = roundToInt(width * std::sin(a));
    const int32_t dx2 = roundToInt(height * std::sin(a));
    const int32_t dy2 = roundToInt(height * std::cos(a));
    const int32_t x = p[0].x, y = p[0].y, z = p[0].z;
    p[1] = ChartPoint{x + dx1, y + dy1, z, 0};
    p[2] = ChartPoint{x + dx1 - dx2, y + dy1 + dy2, z, 0};
    p[3] = ChartPoint{x - dx2, y + dy2, z, 0};
}

} // namespace

int emitText(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, const char* text,
             const CharStyle* style, uint16_t stripFlags, int16_t angle, const FillStyleEntry* boxFill) {
    // During a measuring pass nothing is stored, yet the result is success, so a caller cannot
    // tell from 1 that a record exists.
    if ((chart->stateFlags & chartstate::measuring) || !text || width == 0 || height == 0) return 1;
    // Added after the test for zero, so an empty box is not made visible by it. The enlarged size
    // is what point 4 stores: 100 by 20 becomes 107 by 27.
    width += 7;
    height += 7;
    int32_t mask = kStripLineSpacing | kStripSpacing | kStripIndents | kStripAlignment;
    if (stripFlags & 0x20) mask |= kStripFont;
    if (stripFlags & 0x40) mask |= kStripSize;
    if (stripFlags & 0x80) mask |= kStripColour;
    const size_t length = std::strlen(text);
    if (length == 0) return 1;
    // Keeps the record size below, text plus zero byte plus colour, within int32_t.
    if (length > INT32_MAX / 2) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const auto n = static_cast<int32_t>(length);
    // stripMarkup gives the text itself when it cannot make its copy.
    char* stripped = stripMarkup(text, mask);
    // Without a slash there is no markup to remove and the given text serves as it is; with one,
    // storing it would keep tags that the style overrides.
    if (stripped == text && std::strchr(text, '/')) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Sized by the length before stripping, which is also the length kept in level.
    ChartPrimitive* p = appendPrimitive(chart, kTextPoints, n + 1 + static_cast<int32_t>(sizeof(ColourRecord)));
    if (!p) {
        if (stripped != text) freeMem(stripped);
        return 0;
    }
    fillPrimitiveState(chart, p, primkind::text);
    if (const ChartLayoutWork* work = getLayoutWork(chart); work && work->textsReadFromEitherSide)
        p->kindAndFlags |= kTextReadsFromEitherSide;
    p->pointCount = 4;
    // Must stay the given length even when stripping shortened the text, since
    // getTextPrimitiveColour looks for the colour at level + 1.
    p->level = n;
    ChartPoint* pt = primitivePoints(p);
    // The anchor has to be in place first: placeCorners reads it and derives the other three
    // corners.
    pt[0] = ChartPoint{x, y, z, 0};
    placeCorners(pt, width, height, angle);
    pt[4] = ChartPoint{width, height, 0, 0};
    const CharStyle plain{};
    const CharStyle& s = style ? *style : plain;
    pt[5] = ChartPoint{s.font, s.size, s.charFlags, 0};
    // The angle keeps its tenths here, though the corners use whole degrees; fitTextBox reads it
    // back from this point.
    pt[6] = ChartPoint{s.alignment, s.lineSpacing, angle, 0};
    if (boxFill) {
        // The hatch of the box (spacing, line widths and forms) rides in the
        // points' flags: a hatched box keeps its lines.
        pt[7] = ChartPoint{boxFill->style, boxFill->kind, boxFill->angle, boxFill->spacing};
        pt[8] = ChartPoint{boxFill->colour.red, boxFill->colour.green, boxFill->colour.blue, boxFill->hatchA};
        pt[9] =
            ChartPoint{boxFill->background.red, boxFill->background.green, boxFill->background.blue, boxFill->hatchB};
        // Two hatch values share one flags field, hatchC in the low byte and hatchD in the high
        // one: 2 and 3 give 770. The z stays 0 until emitStyledText puts a margin there.
        pt[10] = ChartPoint{boxFill->colour.black, boxFill->background.black, 0,
                            static_cast<int16_t>(boxFill->hatchC | boxFill->hatchD << 8)};
    } else {
        pt[7].x = kNoBoxFill;
    }
    // Stripping never lengthens a text; the record holds the length given.
    char* out = reinterpret_cast<char*>(pt + kTextPoints);
    // strncpy fills the remainder with zeros when the stripped text is shorter. For 10 characters
    // stripped to 6, bytes 6 to 9 are zero, the terminator is byte 10 and the colour starts at
    // byte 11.
    std::strncpy(out, stripped, static_cast<size_t>(n));
    out[n] = '\0';
    // Copied bytewise because its offset depends on the text length and need not be aligned.
    std::memcpy(out + n + 1, &s.colour, sizeof(ColourRecord));
    if (stripped != text) freeMem(stripped);
    return 1;
}

bool textBoxShown(const ChartTextStyle* style) {
    return linebits::lineMode(style->frame.packed) == 1 || (style->background.kind & 7) != 0;
}

int emitStyledText(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, const char* text,
                   const ChartTextStyle* style, uint16_t stripFlags, int16_t angle, const ChartTextStyle* box) {
    if (!box) box = style;
    // Both pointers are put back right after emitText, ahead of the early returns, so later
    // primitives get their own attributes.
    const void* line = chart->currentAttributes;
    const void* fill = chart->currentAttributeData;
    chart->currentAttributes = &box->frame;
    chart->currentAttributeData = &box->background;
    // emitText also returns 1 when it stored nothing; comparing the record counts shows whether
    // there is a new record to receive margins.
    const int32_t before = chart->primitives ? countRecords(chart->primitives, 0) : 0;
    const int result = emitText(chart, x, y, z, width, height, text, &style->charStyle, stripFlags, angle, nullptr);
    chart->currentAttributes = line;
    chart->currentAttributeData = fill;
    if (!chart->primitives || countRecords(chart->primitives, 0) == before || !textBoxShown(box)) return result;
    // Records are numbered from 1, so the one just appended is before + 1.
    auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, before + 1));
    if (!p || primitiveKind(p) != primkind::text) return result;
    ChartPoint* pt = primitivePoints(p);
    pt[4].z = std::max(box->margin, 0);
    pt[10].z = std::max(box->storedValue, 0);
    return result;
}

ColourRecord getTextPrimitiveColour(const ChartPrimitive* primitive) {
    ColourRecord colour{};
    std::memcpy(&colour, primitiveText(primitive) + primitive->level + 1, sizeof colour);
    return colour;
}

int fitTextBox(RecordList* list, int32_t n, int32_t newWidth, int16_t hAlign, int32_t newHeight, int16_t vAlign) {
    if (!list) return -5;
    if (n < 0) return -4;
    auto* p = static_cast<ChartPrimitive*>(getRecord(list, n));
    if (!p || primitiveKind(p) != primkind::text) return -1;
    ChartPoint* pt = primitivePoints(p);
    const int32_t width = pt[4].x;
    const int32_t height = pt[4].y;
    switch (hAlign) {
        case 1: pt[4].x = newWidth; break;
        case 0:
            // The anchor takes up the difference so that x plus width is unchanged: x 10 and width
            // 100 refitted to 60 give x 50, and the sum stays 110. The middle case below shifts by
            // half of it, 20.
            pt[0].x += width - newWidth;
            pt[4].x = newWidth;
            break;
        case 5:
            pt[0].x += (width - newWidth) / 2;
            pt[4].x = newWidth;
            break;
        default: break;
    }
    switch (vAlign) {
        case 2: pt[4].y = newHeight; break;
        case 3:
            pt[0].y += height - newHeight;
            pt[4].y = newHeight;
            break;
        case 6:
            pt[0].y += (height - newHeight) / 2;
            pt[4].y = newHeight;
            break;
        default: break;
    }
    // Runs for unknown alignment codes too, then with the old size. The cast loses nothing, as
    // emitText stored an int16_t here.
    placeCorners(pt, pt[4].x, pt[4].y, static_cast<int16_t>(pt[6].z));
    return 1;
}
