// Scaling stored positions and sizes of a chart.
#include "chart/model/partscaling.h"

#include <initializer_list>

#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/scaledvalues.h"
#include "framework/base/numfunc.h"
#include "text/editormarkup.h"
#include "text/textformat.h"

namespace {

// Applies one resize transform to the stored positions and sizes of a chart's parts. Positions
// take a common path: offset pairs, chart coordinates and page centimetres are turned into drawing
// points, mapped by scaleAboutAnchor and turned back into their own form. Sizes are multiplied
// directly, through integer helpers that saturate; most of the text sizes and line widths change
// only when scaleSizes is set. Markup is rewritten by the text engine against a character format
// taken from the style, so a style and its markup have to be scaled in a fixed order.
constexpr double kUnitsPerCm = 10000.0;
constexpr uint32_t kKindBit2 = 0x2;    // kindFlags: pies
constexpr uint32_t kKindBit8 = 0x8;    // kindFlags
constexpr uint32_t kTextTable = 0x200; // kindFlags

// anchor + round((value - anchor) x factor): the distance is rounded, so
// that points at the same distance on either side of the anchor stay so.
int32_t scaleAbout(int32_t value, int32_t anchor, double factor) {
    // With anchor 100 and factor 0.5, 103 goes to 102 and 97 to 98, because 1.5 and -1.5 round
    // away from zero. The distance is taken in double, so far apart points cannot overflow it.
    return shiftValue(anchor, roundToInt((double(value) - anchor) * factor));
}

bool hasText(const char* text) { return text && *text; }

// The sizes of a style whose text has no markup to carry them, rounded as
// the text engine rounds the sizes it scales.
void scaleStyleSizes(CharStyle* style, double factor) {
    style->size = scaleRounded(style->size, factor);
    style->lineSpacing = scaleRounded(style->lineSpacing, factor);
}

} // namespace

Point scaleAboutAnchor(Point p, const PartTransform& t) {
    return {scaleAbout(p.x, t.originX, t.scaleX), scaleAbout(p.y, t.originY, t.scaleY)};
}

void scaleOffsetPair(int32_t pair[2], Point reference, const PartTransform& t) {
    // The pair counts y upward and the drawing counts it downward, hence the minus signs here and
    // on the way back. With reference y 1000, pair y 200, origin 0 and factor 2, the point at 800
    // moves to 1600 and the pair becomes -600: the reference itself stays unscaled.
    const Point p{shiftValue(reference.x, pair[0]), shiftValue(reference.y, -int64_t{pair[1]})};
    const Point q = scaleAboutAnchor(p, t);
    pair[0] = shiftValue(q.x, -int64_t{reference.x});
    pair[1] = shiftValue(reference.y, -int64_t{q.y});
}

void scalePlace(const Chart* chart, double* x, double* y, const PartTransform& t) {
    // The inner calls read x and y before toChartCoordinates writes them, so both can serve as
    // input and output.
    toChartCoordinates(chart, scaleAboutAnchor(toDrawingPoint(chart, *x, *y), t), x, y);
}

void scaleFixedPlace(FixedPlace* place, const PartTransform& t) {
    const Point q = scaleAboutAnchor(toPageDrawingPoint(place->values[0], place->values[1]), t);
    place->values[0] = q.x / kUnitsPerCm;
    place->values[1] = q.y / kUnitsPerCm;
    place->values[2] *= t.scaleX;
    place->values[3] *= t.scaleY;
    place->flags = 1;
}

void scaleTextStyle(ChartTextStyle* style, const PartTransform& t) {
    if (t.scaleSizes) {
        // Cut toward zero, unlike scaleStyleSizes, which rounds: size 15 at factor 0.5 becomes 7
        // here and 8 there.
        style->charStyle.size = scaleTruncated(style->charStyle.size, t.scaleY);
        style->charStyle.lineSpacing = scaleTruncated(style->charStyle.lineSpacing, t.scaleY);
        style->storedValue = scaleTruncated(style->storedValue, t.scaleY);
    }
    style->frame.width = scaleWidth(style->frame.width, t.scaleX);
    style->margin = scaleTruncated(style->margin, t.scaleX);
}

void scaleValueBox(ChartValueBox* box, const PartTransform& t) {
    box->values[2] *= t.scaleX;
    box->values[3] *= t.scaleY;
    if (t.scaleSizes) {
        box->value2 = scaleTruncated(box->value2, t.scaleX);
        box->frame.width = scaleWidth(box->frame.width, t.scaleY);
    }
    if (t.scaleX != 1.0) box->mode |= 0x2;
    if (t.scaleY != 1.0) box->mode |= 0x4;
}

void scaleCurveSizes(Vgc* vgc, const Chart* chart, ChartCurve* curve, const PartTransform& t) {
    const double sx = t.scaleX;
    const double sy = t.scaleY;
    if (t.scaleSizes) {
        NumberLabelFormat& labels = curve->valueLabels;
        // Both affixes go before labels.style is scaled, because their markup is read against the
        // style's old sizes.
        scaleAffixMarkup(vgc, &labels.prefix, labels.style, sx);
        scaleAffixMarkup(vgc, &labels.suffix, labels.style, sx);
        scaleTextStyle(&labels.style, t);
        curve->labelOffset = scaleRounded(curve->labelOffset, sy);
        curve->shapeValues[0] *= sy;
        curve->inset *= sy;
        curve->styleValue = scaleRounded(curve->styleValue, sy);
        for (LineStyleEntry* line : {&curve->line1, &curve->line2, &curve->line3, &curve->line4})
            line->width = scaleWidth(line->width, sy);
        if (chart->kindFlags & kKindBit8)
            for (int i : {8, 9, 10}) curve->shapeValues[i] *= sy;
        if (chart->kindFlags & kKindBit2) curve->shapeValues[11] *= sy;
        if (chart->kindFlags & kTextTable) curve->shapeValues[11] *= sx;
    }
    // Outside the scaleSizes block, so this value follows every vertical resize.
    curve->shapeValues[2] *= sy;
}

int16_t scaleMarkupText(Vgc* vgc, char** text, ChartTextStyle* style, double factor) {
    if (vgc && hasText(*text)) {
        TextFormat format{};
        charStyleToFormat(&format, &style->charStyle);
        // The engine works on a copy of the format, so after a failure the style still has its old
        // sizes and is scaled exactly once below.
        if (scaleMarkupSizes(vgc, &format, text, factor)) {
            formatToCharStyle(&style->charStyle, &format);
            return 1;
        }
        scaleStyleSizes(&style->charStyle, factor);
        return 0;
    }
    scaleStyleSizes(&style->charStyle, factor);
    return 1;
}

void scaleAffixMarkup(Vgc* vgc, char** text, const ChartTextStyle& style, double factor) {
    if (!vgc || !hasText(*text)) return;
    // The markup is read against the style as it is; the format it is then
    // written against is the style's own after the style is scaled.
    TextFormat format{};
    charStyleToFormat(&format, &style.charStyle);
    // The changed format is dropped and the style is const, so the caller has to scale the style
    // itself.
    scaleMarkupSizes(vgc, &format, text, factor);
}
