// Axis titles.
#include "chart/layout/axistitle.h"

#include "chart/model/drawingcoord.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"

namespace {

constexpr uint32_t kTitleFarSide = 0x02;       // ChartAxis::flags: the axis lies on the far side
constexpr uint32_t kTitleTicksPositive = 0x80; // ChartAxis::flags: tick marks point to the positive side
constexpr double kCmPerPoint = 0.0351;

// The extra distance between the labels and the title: the stored axis
// record holds none, so it is 0.
constexpr int32_t kTitleOffset = 0;

// The font height of the title style in drawing units.
int32_t fontGap(Chart* chart, const ChartAxis* axis) {
    return toDrawingCoord(chart, axis->titleStyle.charStyle.size * kCmPerPoint / 1000);
}

bool measureTitle(Chart* chart, const ChartAxis* axis, int32_t* w, int32_t* h) {
    *w = *h = 0;
    if (measureTextExtent(chart, axis->titleText, &axis->titleStyle, w, h, 1) == 1) return true;
    chart->stateFlags |= chartstate::error;
    return false;
}

int16_t emitTitle(Chart* chart, const ChartAxis* axis, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h,
                  int16_t angle) {
    // The title's box: its own frame line, background and margins.
    setAttributes(chart, &axis->titleStyle.frame, &axis->titleStyle.background);
    emitStyledText(chart, x, y, z, w, h, axis->titleText, &axis->titleStyle,
                   static_cast<uint16_t>(axis->titleStyle.flags), angle);
    return 1;
}

} // namespace

int16_t drawTitleForAxisAlongY(int16_t orientation, const ChartAxis* axis, int32_t labelDistance, int32_t labelExtent,
                               int32_t across, int32_t alongStart, int32_t length, Chart* chart, int16_t depthPass) {
    int32_t w = 0, h = 0;
    if (!measureTitle(chart, axis, &w, &h)) return 0;
    const int32_t g = fontGap(chart, axis);
    const bool far = (axis->flags & kTitleFarSide) != 0;
    const int16_t position = axis->titleOption;
    int32_t x = 0, y = 0;
    int16_t angle = 0;
    if (position < 10) {
        angle = 900;
        x = across + labelDistance;
        if (far)
            x += h + labelExtent + g / 2 + kTitleOffset;
        else
            x -= labelExtent + kTitleOffset + g / 2;
        y = position == 0 ? alongStart + (length - w) / 2 : position == 1 ? alongStart : alongStart + length - w;
    } else {
        y = position <= 11 ? alongStart + g + length + kTitleOffset : alongStart - g - kTitleOffset - h;
        if (position == 11 || position == 13)
            x = across - w / 2;
        else
            x = far ? across : across - w;
    }
    int32_t z = toDrawingCoord(chart, axis->offset);
    if (depthPass) {
        if (orientation == 90) {
            const int32_t half = axis->tickLength / 2;
            z -= 2 * ((axis->flags & kTitleTicksPositive) ? half : -half);
        } else if (orientation == -90) {
            z += labelDistance;
        } else {
            z += toDrawingCoord(chart, 0.5);
        }
    }
    return emitTitle(chart, axis, x, y, z, w, h, angle);
}

int16_t drawTitleForAxisAlongX(int16_t, const ChartAxis* axis, int32_t labelDistance, int32_t labelExtent,
                               int32_t alongStart, int32_t across, int32_t length, Chart* chart, int16_t depthPass) {
    const int32_t g = fontGap(chart, axis);
    const int32_t halfGap = g / 2;
    int32_t w = 0, h = 0;
    if (!measureTitle(chart, axis, &w, &h)) return 0;
    const int32_t extent = h + labelExtent;
    int32_t y = 0;
    if (depthPass)
        y = labelDistance + across - extent - halfGap;
    else if (axis->flags & kTitleFarSide)
        y = labelDistance + across + halfGap + labelExtent + kTitleOffset;
    else
        y = labelDistance + across - halfGap - kTitleOffset - extent;
    const uint32_t kind = chart->kindFlags;
    if ((kind & 0x04) || (kind & 0x1000) || ((kind & 0x08) && (kind & 0x01))) y -= g;
    const int16_t position = axis->titleOption;
    int32_t x = position == 1 ? alongStart : position == 0 ? alongStart + (length - w) / 2 : alongStart + length - w;
    // The depth of a surface rises on the page from its first label: its
    // title, upright and as wide on the page as anywhere, stands a label's
    // height and a half gap lower, clear of that first label.
    if (depthPass == depthpass::surface) y -= labelExtent + halfGap;
    return emitTitle(chart, axis, x, y, toDrawingCoord(chart, axis->offset), w, h, 0);
}
