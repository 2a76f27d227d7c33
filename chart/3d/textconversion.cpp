// Text primitives and titles made into text elements.
#include "chart/3d/textconversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/3d/emittarget.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/element.h"
#include "graph/model/elements/elementparams.h"
#include "text/textformat.h"

namespace {

// Turns a laid-out chart text into a text element of the chart. emitTextPrimitive unpacks a
// primitive, whose point slots from 4 on carry size, style, fill and margins instead of positions,
// into a ChartTextRequest. createTextElement then takes that request, finds the top left corner of
// the turned box, and hands the parameters to createChartElement. Callers that lay out a text
// themselves can fill in a request and enter at the second stage.
constexpr int32_t kNoBoxFill = -100000;
constexpr int16_t kTextConversionSecondFrame = 23001;
constexpr uint32_t kThreeDView = 0x01;
constexpr uint32_t kAxisTextsPlain = 0x80;
constexpr uint32_t kTextConversionFramedTexts = 0x200;
// kindFlags and template curve bits that leave curve texts without the
// chart text option.
constexpr uint32_t kPlainCurveTextKinds = 0x04 | 0x08 | 0x20 | 0x40 | 0x200 | 0x40000 | 0x100000 | 0x1000000;
constexpr uint32_t kWholeSceneOptions = 0x400000 | 0x800000 | 0x1000000 | 0x2000000;

bool inTextConversionRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The ranges do not overlap, so the order of the tests is free. Ids are compared with their sign,
// so a negative one gets 0. Id 30005, for example, gives 1, or 0 when kindFlags has 0x80.
int16_t firstTextOption(const Chart* chart, int16_t id) {
    if (inTextConversionRange(id, 20001, 20003) || inTextConversionRange(id, 30201, 30422)) return 1;
    if (inTextConversionRange(id, 30001, 30021)) return (chart->kindFlags & kAxisTextsPlain) ? 0 : 1;
    if (inTextConversionRange(id, 10022, 19998))
        return (chart->kindFlags & kPlainCurveTextKinds) || (chart->templateCurve.options & kWholeSceneOptions) ? 0 : 1;
    return 0;
}

int32_t clampCoord(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Direction from a to b in tenths of a degree, from 0 to 3599. Straight down gives -900, which
// becomes 2700; coinciding points give 0.
int16_t edgeDirection(const ChartPoint& a, const ChartPoint& b) {
    const double t = std::atan2(double(b.y) - a.y, double(b.x) - a.x) * 1800.0 / std::numbers::pi;
    auto angle = static_cast<int32_t>(std::round(t));
    if (angle < 0) angle += 3600;
    return static_cast<int16_t>(angle % 3600);
}

} // namespace

int16_t createTextElement(Chart* chart, const ChartTextRequest& request) {
    // Kept in 64 bits so that subtracting the height near the end of the 32-bit range cannot
    // overflow before clampCoord limits the result.
    int64_t left = request.corner.x, top = request.corner.y;
    const double h = request.height;
    if (request.angle == 0) {
        top -= request.height;
    } else {
        const double a = request.angle / 10.0 * std::numbers::pi / 180.0;
        // Page y grows downwards, so going up the box lowers top. With the corner at (1000, 500)
        // and height 200, an angle of 900 gives left 800 and top 500, while angle 0 gives left
        // 1000 and top 300.
        left -= static_cast<int64_t>(std::trunc(h * std::sin(a)));
        top -= static_cast<int64_t>(std::trunc(h * std::cos(a)));
    }
    TextFormat format{};
    charStyleToFormat(&format, &request.style);
    ElementParams params{};
    params.text = TextParams{Rect{clampCoord(left), clampCoord(top), request.width, request.height},
                             request.marginX,
                             request.marginY,
                             request.line,
                             request.fill,
                             request.text,
                             request.angle,
                             request.length,
                             format,
                             firstTextOption(chart, request.id),
                             request.secondOption,
                             ""};
    return createChartElement(chart, elementtype::text, params, 0) ? 1 : 0;
}

int16_t emitTextPrimitive(Chart* chart, ChartPrimitive* primitive) {
    // The level of a text primitive is its text length. A primitive with a negative one, or with
    // too few points, is passed over and still reports 1, so it does not count as a refused
    // element.
    if (primitive->pointCount < 4 || primitive->level < 0) return 1;
    const ChartPoint* pt = primitivePoints(primitive);
    ChartTextRequest r{};
    r.id = primitive->elementId;
    r.corner = toPagePoint(chart, pt[0].x, pt[0].y);
    r.width = pt[4].x;
    r.height = pt[4].y;
    // The margins of a shown box lie outside the text's box.
    r.marginX = std::max(pt[4].z, 0);
    r.marginY = std::max(pt[10].z, 0);
    if (primitive->attrRecord) r.line = *primitive->attrRecord;
    if (primitive->attrData) r.fill = *primitive->attrData;
    // Fill values packed in the points take precedence over those just copied from attrData, so
    // this must come second. The marker in pt[7].x means that none are packed and leaves the
    // copied fill as it is.
    if (pt[7].x != kNoBoxFill) {
        r.fill.style = static_cast<uint8_t>(pt[7].x);
        r.fill.kind = static_cast<uint8_t>(pt[7].y);
        r.fill.angle = static_cast<int16_t>(pt[7].z);
        r.fill.colour = ColourRecord{static_cast<int16_t>(pt[8].x), static_cast<int16_t>(pt[8].y),
                                     static_cast<int16_t>(pt[8].z), static_cast<int16_t>(pt[10].x)};
        r.fill.background = ColourRecord{static_cast<int16_t>(pt[9].x), static_cast<int16_t>(pt[9].y),
                                         static_cast<int16_t>(pt[9].z), static_cast<int16_t>(pt[10].y)};
        r.fill.spacing = pt[7].flag;
        r.fill.hatchA = pt[8].flag;
        r.fill.hatchB = pt[9].flag;
        // One flag carries two bytes: 0x0302 gives hatchC 2 and hatchD 3.
        r.fill.hatchC = static_cast<uint8_t>(pt[10].flag & 0xFF);
        r.fill.hatchD = static_cast<uint8_t>(static_cast<uint16_t>(pt[10].flag) >> 8);
    }
    r.text = primitiveText(primitive);
    r.length = primitive->level;
    // projectedTextBox chooses the angle by the same test. Change both together, or the boxes used
    // to keep texts apart will no longer match the elements made here.
    const bool upright3d = (chart->kindFlags & kThreeDView) && !(chart->stateFlags & chartstate::turned);
    r.angle = upright3d ? static_cast<int16_t>(pt[6].z) : edgeDirection(pt[0], pt[1]);
    r.style = CharStyle{static_cast<int16_t>(pt[5].x), pt[5].y,
                        static_cast<int16_t>(pt[5].z), getTextPrimitiveColour(primitive),
                        static_cast<int16_t>(pt[6].x), pt[6].y};
    // Has to follow the assignment of the whole style, which would otherwise replace the override
    // with the primitive's own colour.
    if (primitiveDrawFlags(primitive) & drawflag::overrideColour) r.style.colour = primitive->overrideColour;
    r.secondOption = (r.id == kTextConversionSecondFrame || (chart->kindFlags & kTextConversionFramedTexts)) ? 0 : 1;
    return createTextElement(chart, r);
}
