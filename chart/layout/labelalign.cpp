// Lining up and turning the tick labels of an axis.
#include "chart/layout/labelalign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/layout/chartgeometry.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int16_t kEqualWidths = 0x01; // label textOptions
constexpr int16_t kLabelAlignLabelsOn = 0x02;
constexpr uint32_t kLabelsPositive = 0x00800000; // ChartAxis::flags

// Text primitive n of the list when it carries the element id, else null.
ChartPrimitive* labelAt(const Chart* chart, int32_t n, int16_t elementId) {
    auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, n));
    if (!p || primitiveKind(p) != primkind::text || p->elementId != elementId) return nullptr;
    return p;
}

// The last index to visit: `last` within the list.
int32_t lastLabel(const Chart* chart, int32_t last) { return std::min(last, countRecords(chart->primitives, 0)); }

// When this holds, the align functions return 1 without writing *extent, so the caller has to give
// it a value beforehand. The measuring state alone is enough to leave the labels as they are.
bool nothingToAlign(const Chart* chart, const NumberLabelFormat& labels, int32_t first) {
    return (chart->stateFlags & chartstate::measuring) || !(labels.style.flags & kLabelAlignLabelsOn) ||
           !chart->primitives || countRecords(chart->primitives, 0) < first;
}

// Labels on the positive side are anchored at their other end: alignment
// code 1 becomes 4 and 4 becomes 1.
void exchangeAlignment(ChartPrimitive* p) {
    // Point 6 of a text primitive holds the alignment code in x, point 4 its width and height.
    // Other codes stay as they are. A second call undoes the first, so each label must be
    // exchanged just once.
    int32_t& code = primitivePoints(p)[6].x;
    if (code == 1)
        code = 4;
    else if (code == 4)
        code = 1;
}

// A turn by `angle` tenths counter-clockwise about (x, y).
ItemRotation turnAbout(int16_t angle, int32_t x, int32_t y) {
    // The angle comes in tenths of a degree: 900 gives a sine of 1 and a cosine of about 0.
    const double a = angle / 10.0 * std::numbers::pi / 180.0;
    return ItemRotation{-std::sin(a), std::cos(a), angle, x, y};
}

} // namespace

int16_t alignLabelsAlongY(Chart* chart, const ChartAxis* axis, const NumberLabelFormat& labels, int16_t elementId,
                          int32_t first, int32_t last, int32_t position, int32_t* extent) {
    if (nothingToAlign(chart, labels, first)) return 1;
    int32_t widest = 0, height = 0, widestIndex = -1, highestIndex = -1;
    findLargestTextItems(chart->primitives, primkind::text, elementId, 1, first, last, &widest, &widestIndex, &height,
                         &highestIndex);
    const bool positive = (axis->flags & kLabelsPositive) != 0;
    const bool equal = (labels.style.flags & kEqualWidths) != 0;
    for (int32_t i = std::max(first, 1); i <= lastLabel(chart, last); ++i) {
        ChartPrimitive* p = labelAt(chart, i, elementId);
        if (!p) continue;
        // The exchange must come before the code is read below: on the positive side a label with
        // code 4 becomes 1 and is then shifted as such.
        if (positive) exchangeAlignment(p);
        const ChartPoint* pt = primitivePoints(p);
        if (equal) {
            fitTextBox(chart->primitives, i, widest, positive ? 1 : 0, pt[4].y, 4);
        } else if (pt[6].x == 1) {
            // With a widest label of 500, a label of width 300 moves by -200 under code 1 and by
            // -100 under code 2; under other codes it stays.
            translateItemPoints(p, pt[4].x - widest, 0);
        } else if (pt[6].x == 2) {
            translateItemPoints(p, (pt[4].x - widest) / 2, 0);
        }
    }
    *extent = widest;
    // The turn comes last, as the shifts above work on level text. The extent stays the widest
    // width before turning; the bounds of the turned labels are not used.
    if (labels.style.angle != 0) {
        int32_t outer = 0, top = 0;
        rotateLabelsAlongY(chart, elementId, first, last, positive ? 1 : 0, position, labels.style.angle, &outer, &top);
    }
    return 1;
}

int16_t alignLabelsAlongX(Chart* chart, const ChartAxis* axis, const NumberLabelFormat& labels, int16_t elementId,
                          int32_t first, int32_t last, int32_t position, int32_t* extent) {
    if (nothingToAlign(chart, labels, first)) return 1;
    int32_t widest = 0, highest = 0, widestIndex = -1, highestIndex = -1;
    findLargestTextItems(chart->primitives, primkind::text, elementId, 1, first, last, &widest, &widestIndex, &highest,
                         &highestIndex);
    // With no label found, *extent keeps the caller's value.
    if (widestIndex < 0 && highestIndex < 0) return 1;
    const bool positive = (axis->flags & kLabelsPositive) != 0;
    const bool equal = (labels.style.flags & kEqualWidths) != 0;
    if (positive || equal) {
        for (int32_t i = std::max(first, 1); i <= lastLabel(chart, last); ++i) {
            ChartPrimitive* p = labelAt(chart, i, elementId);
            if (!p) continue;
            if (positive) exchangeAlignment(p);
            if (equal) fitTextBox(chart->primitives, i, widest, 5, primitivePoints(p)[4].y, 4);
        }
    }
    *extent = labels.style.angle != 0 ? widest : highest;
    // With labels of at most 500 by 120, the extent is 120 for level text and 500 for turned text,
    // however small the angle.
    if (labels.style.angle != 0) {
        int32_t right = 0, outer = 0;
        rotateLabelsAlongX(chart, elementId, first, last, positive ? 1 : 0, position, labels.style.angle, &right,
                           &outer);
    }
    return 1;
}

void rotateLabelsAlongY(Chart* chart, int16_t elementId, int32_t first, int32_t last, int16_t positiveSide,
                        int32_t position, int16_t angle, int32_t* outer, int32_t* top) {
    int32_t maxX = 0, maxY = 0, minX = 0, minY = 0;
    if (chart->primitives) {
        for (int32_t i = std::max(first, 1); i <= lastLabel(chart, last); ++i) {
            ChartPrimitive* p = labelAt(chart, i, elementId);
            if (!p) continue;
            const ChartPoint* pt = primitivePoints(p);
            const int32_t width = pt[4].x;
            // Each label turns about its own middle height at the common position across the axis,
            // so the labels keep their places along it.
            const ItemRotation turn = turnAbout(angle, position, pt[0].y + pt[4].y / 2);
            rotateItem(p, &turn);
            // Only at exactly 90 degrees either way is the label also moved along the axis, by
            // half its width: a width of 300 gives +150 at 900 and -150 at -900.
            if (angle == 900) translateItemPoints(p, 0, width / 2);
            if (angle == -900) translateItemPoints(p, 0, -width / 2);
            getItemPointBounds(p, &maxX, &maxY, &minX, &minY);
        }
    }
    *outer = positiveSide ? maxX : minX;
    *top = maxY;
}

void rotateLabelsAlongX(Chart* chart, int16_t elementId, int32_t first, int32_t last, int16_t positiveSide,
                        int32_t position, int16_t angle, int32_t* right, int32_t* outer) {
    int32_t maxX = 0, maxY = 0, minX = 0, minY = 0;
    if (chart->primitives) {
        for (int32_t i = std::max(first, 1); i <= lastLabel(chart, last); ++i) {
            ChartPrimitive* p = labelAt(chart, i, elementId);
            if (!p) continue;
            const ChartPoint* pt = primitivePoints(p);
            // Width and height are copied before the label is moved and turned.
            const int32_t width = pt[4].x, height = pt[4].y;
            if (positiveSide)
                translateItemPoints(p, width / 2, -height / 2);
            else
                translateItemPoints(p, -width / 2, height / 2);
            // The shift above brings one end of the text to where its middle was, and the turn is
            // made about that end. A label from 1000 with width 400 has its middle at 1200: moved
            // by -200 it ends there, and on the positive side, moved by +200, it begins there. The
            // pivot has to be worked out after the shift.
            const ItemRotation turn = turnAbout(angle, pt[0].x + (positiveSide ? 0 : width), position);
            rotateItem(p, &turn);
            getItemPointBounds(p, &maxX, &maxY, &minX, &minY);
        }
    }
    *right = maxX;
    *outer = positiveSide ? maxY : minY;
}
