// Value labels of curve points and the geometry of stored text items.
#include "chart/layout/valuelabel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <string>

#include "chart/layout/axisdatetext.h"
#include "chart/layout/chartgeometry.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graph/model/recordlist.h"

namespace {

using namespace labeloption;

// Labels the points of a curve: a countdown in the curve picks the points, the options choose
// text, value or both, the text is measured, its anchor is moved by placement, gap and angle, and
// the result goes out as a text primitive. The angle is read from the curve, where
// chooseLabelAngle can set it beforehand by measuring labels built with the same composeValueText.
// Failures of memory, measuring or emission are recorded in the chart's stateFlags, while a label
// merely left out is not. The other functions shift, turn and measure the points of stored
// primitives or exchange axis limits.
constexpr uint32_t kReversedAxis = 0x40;
constexpr int16_t kGapStamp = 57; // charts of older stamps keep half the font height as gap

// Where a label goes across its point: the first matching group wins.
enum class Across { none, plotBottom, above, below, centred, plotTop, inside };

// The order of the tests settles options with several placement bits: 0x18, below and above
// together, gives above.
Across acrossOf(uint32_t options) {
    if (options & atPlotBottom) return Across::plotBottom;
    if (options & (above | above2)) return Across::above;
    if (options & (below | below2)) return Across::below;
    if (options & (centred | centred2)) return Across::centred;
    if (options & atPlotTop) return Across::plotTop;
    if (options & inside) return Across::inside;
    return Across::none;
}

// prefix + value text + suffix of the curve's label format in the style;
// false when memory ran out or the label did not fit.
bool composeValueText(const ChartAxis* axis, double value, uint32_t options, const ChartCurve* curve,
                      const ChartTextStyle& style, std::string& out) {
    std::string number;
    if (isDateAxis(axis)) {
        if (!formatAxisDateMarkup(axis, value, number)) return false;
    } else {
        char buffer[kNumberMarkupSize];
        formatNumberMarkup(buffer, value, curve->valueLabels, 1);
        number = buffer;
        if (options & percent) number += "/sn/u0%";
    }
    // The 512 extra bytes leave space for what composeAffixedLabel adds around the three parts.
    // The capacity is passed as an int32_t, hence the limit before the cast.
    const size_t room = number.size() + (curve->valueLabels.prefix ? std::strlen(curve->valueLabels.prefix) : 0) +
                        (curve->valueLabels.suffix ? std::strlen(curve->valueLabels.suffix) : 0) + 512;
    if (room > static_cast<size_t>(INT32_MAX)) return false;
    std::string composed(room, '\0');
    if (!composeAffixedLabel(composed.data(), static_cast<int32_t>(room), number.c_str(), curve->valueLabels, style))
        return false;
    // Assigning from c_str() cuts the string at its first zero byte, so the unused rest of the
    // buffer does not count as length when chooseLabelAngle compares sizes.
    out.assign(composed.c_str());
    return true;
}

// The label text of drawValueLabel's steps 4 and 5: 1 made, 0 no label, -1
// memory.
int buildLabelText(const ChartAxis* axis, double value, uint32_t options, int16_t combine, const char* text,
                   const ChartTextStyle& style, const ChartCurve* curve, std::string& label) {
    bool haveText = false;
    // Text alone gives the text, value alone gives the value, and both bits or a nonzero combine
    // give the text followed by the value. A null text ends here without a label, even if the
    // value bit is set.
    if ((options & labeloption::text) || combine) {
        if (!text) return 0;
        label = text;
        haveText = true;
        if (options & labeloption::value) combine = 1;
    }
    if ((options & labeloption::value) || !haveText || combine) {
        // This also drops a label whose text part is already in place: a combined label needs both
        // parts.
        if (value == kMissingValue || value == -kMissingValue || std::isnan(value)) return 0;
        std::string valueText;
        if (!composeValueText(axis, value, options, curve, style, valueText)) return -1;
        if (combine) {
            label += "/sn/u0 ";
            label += valueText;
        } else {
            label = valueText;
        }
    }
    return 1;
}

// The box holds left, right, top, bottom in that order, so the y range runs from box[3] to box[2],
// with y growing upwards.
bool isOutsideClipBox(int32_t x, int32_t y, const ChartAxis* axis) {
    const int32_t* box = axis->endPoints;
    return !isIntInRange(x, box[0], box[1]) || !isIntInRange(y, box[3], box[2]);
}

// Half the font height in drawing units: the gap of charts of older stamps.
void setOlderStampGap(Chart* chart, ChartCurve* curve, const ChartTextStyle& style, uint32_t options) {
    // The gap is written into the curve, and under the same conditions into the chart's template
    // curve, so it outlasts this label.
    if (chart->version >= kGapStamp || (options & (centred | inside))) return;
    curve->labelOffset = toDrawingCoord(chart, style.charStyle.size * 0.0351 / 2000);
    const uint32_t templateOptions = chart->templateCurve.options3;
    if ((templateOptions & on) && !(templateOptions & (centred | inside)))
        chart->templateCurve.labelOffset = curve->labelOffset;
}

} // namespace

int16_t drawValueLabel(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t /*width*/, int32_t height,
                       const ChartAxis* axis, double value, uint32_t options, int16_t combine, const char* text,
                       ChartTextStyle style, ChartCurve* curve) {
    // The countdown runs before any other test, so a point that later turns out to have no label
    // still uses up its turn. With labelSkip 2, the calls after a turn count 3 down to 2, 1 and 0,
    // and the third is the next turn.
    if (--curve->labelCountdown != 0) return 0;
    curve->labelCountdown = static_cast<int16_t>(curve->labelSkip + 1);
    if (options == 0) options = curve->options3;
    if (!(options & on) || curve->valueLabels.decimals < 0) return 0;
    if (axis && isOutsideClipBox(x, y, axis)) return 0;
    if (!(options & (labeloption::value | labeloption::text))) return 0;
    int16_t angle = curve->labelAngle;
    // Angles are in tenths of a degree, so exchanged axes turn the label by a further 90 degrees.
    if (chart->stateFlags & chartstate::turned) angle = static_cast<int16_t>(angle + 900);

    std::string label;
    try {
        const int made = buildLabelText(axis, value, options, combine, text, style, curve, label);
        if (made < 0) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        if (made == 0) return 0;
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }

    int32_t w = 0, h = 0;
    if (!measureTextExtent(chart, label.c_str(), &style, &w, &h, 1)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    const bool upright = angle == 0;
    const int32_t across = upright ? h : w;
    const int32_t along = upright ? w : h;
    // Must come before labelOffset is read into g, because it may replace that value.
    setOlderStampGap(chart, curve, style, options);
    const int32_t g = curve->labelOffset;
    // Keeps the point's own y for the bar test below, since the placement changes y.
    const int32_t y0 = y;
    int32_t d = 0, e = 0;
    bool alongMode = false;
    const Across placement = acrossOf(options);
    // Upright labels get their vertical place here, y becoming the lower edge of the box. With a
    // height of 200 and a gap of 100, a label above starts at y + 100, and one below starts at y -
    // 300 and ends at y - 100. For turned labels the cases only set e and d, the distances used
    // for the shift along the text direction.
    switch (placement) {
        case Across::plotBottom:
            y = axis ? axis->endPoints[3] : y;
            if (upright) y += g;
            e = g;
            alongMode = true;
            break;
        case Across::above:
            if (upright) y += g;
            e = g;
            alongMode = true;
            break;
        case Across::below:
            if (upright) y -= across + g;
            d = w;
            e = g;
            break;
        case Across::centred:
        case Across::inside:
            if (upright) y += g - across / 2;
            d = w / 2;
            e = -g;
            break;
        case Across::plotTop:
            y = axis ? axis->endPoints[2] : y;
            if (upright) y -= across + g;
            d = w;
            e = g;
            break;
        case Across::none: break;
    }
    // Works for upright text together with the centring that follows. With x 5000, width 1000 and
    // gap 100, left gives 4400 and then 3900, so the text ends at 4900, one gap before the point;
    // right gives 5600 and then 5100.
    if (options & labeloption::left) {
        x -= w / 2 + g;
    } else if (options & labeloption::right) {
        x += g + w / 2;
    }
    if (upright) {
        x -= along / 2;
    } else {
        // The first shift runs along the text and the second moves half the height at a right
        // angle to it, which centres the line on the point. At angle 900, below, with width 800
        // and gap 100, the shift is -900, so the text runs upwards from y - 900 to y - 100.
        offsetAlongAngle(x, y, alongMode ? e : -e - d, &x, &y, angle);
        offsetAlongAngle(x, y, h / 2, &x, &y, static_cast<int16_t>(angle - 900));
    }
    // For a label below, the point counts as the upper end of the bar; for one inside, as its
    // middle. The bar height may be negative, so its absolute value is used. A label that sticks
    // out is dropped without setting the error bit.
    if ((options & fitIntoBar) && (placement == Across::inside || placement == Across::below)) {
        // The integer division drops tenths of a degree, so the test uses whole degrees only.
        const double a = (angle / 10) * std::numbers::pi / 180.0;
        int32_t maxX, minX, maxY, minY;
        rotatedBoxBounds(&maxX, &minX, &maxY, &minY, x, y, w, h, std::sin(a), std::cos(a));
        const int64_t bar = std::llabs(static_cast<int64_t>(height));
        const int64_t low = placement == Across::below ? y0 - bar : y0 - bar / 2;
        const int64_t high = placement == Across::below ? y0 : y0 + bar / 2;
        if (minY < low || maxY > high) return 0;
    }
    // The box of the curve's label style (the style here is a copy).
    if (!emitStyledText(chart, x, y, z, w, h, label.c_str(), &style, static_cast<uint16_t>(style.flags), angle,
                        &curve->valueLabels.style)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}

void chooseLabelAngle(int32_t categoryWidth, Chart* chart, const ChartAxis* axis, ChartCurve* curve, int32_t first,
                      int32_t last) {
    const uint32_t options = curve->options3;
    if (!(options & on) || !(options & autoAngle) || (chart->stateFlags & chartstate::turned)) return;
    if (first > last) std::swap(first, last);
    // Rows and columns count from 1 in the data store, so the range is cut to 1..rows before
    // anything is read.
    if (first < 1) first = 1;
    const ChartDataStore& store = chart->dataStore;
    if (last > store.rows) last = store.rows;
    // Rows 1 to 201 are still measured, rows 1 to 202 are not.
    if (static_cast<int64_t>(last) - first > 200) {
        curve->labelAngle = 900;
        return;
    }
    // Only one label in labelSkip + 1 is drawn, so each may use the width of that many categories:
    // width 500 with labelSkip 2 gives 1500, or 1200 after the cut to 80%. That cut looks at the
    // angle stored before this call.
    int64_t available = static_cast<int64_t>(categoryWidth) * (curve->labelSkip + 1);
    if ((chart->kindFlags & 0x01) && curve->labelAngle == 0) available = static_cast<int64_t>(available * 0.8);
    const ChartTextStyle& style = curve->valueLabels.style;
    try {
        if (options & labeloption::text) {
            if (last - first + 1 > 100) {
                curve->labelAngle = 900;
                return;
            }
            int16_t angle = 0;
            // One name that is too wide settles the angle, so the search stops there. Without row
            // names the loop does not run and the angle becomes 0. When the value bit is set too,
            // only the names are measured.
            for (int32_t row = first; row <= last && store.rowNames; ++row) {
                int32_t w = 0, h = 0;
                if (!measureTextExtent(chart, store.rowNames[row] ? store.rowNames[row] : "", &style, &w, &h, 1)) {
                    chart->stateFlags |= chartstate::error;
                    return;
                }
                if (w > available) {
                    angle = 900;
                    break;
                }
            }
            curve->labelAngle = angle;
            return;
        }
        if (!(options & labeloption::value)) return;
        const int32_t column = curve->yColumn;
        if (!store.cells || column < 1 || column > store.columns) return;
        std::string longest;
        bool any = false;
        for (int32_t row = first; row <= last; ++row) {
            const double v = store.cells[row][column];
            if (v == kMissingValue) continue;
            std::string text;
            if (!composeValueText(axis, v, options, curve, style, text)) {
                chart->stateFlags |= chartstate::error;
                return;
            }
            // Only the label with the most characters, markup included, is measured, which saves a
            // measurement per row. It stands in for the widest one.
            if (!any || text.size() > longest.size()) longest = std::move(text);
            any = true;
        }
        // With nothing but missing values the curve keeps its angle.
        if (!any) return;
        int32_t w = 0, h = 0;
        if (!measureTextExtent(chart, longest.c_str(), &style, &w, &h, 1)) {
            chart->stateFlags |= chartstate::error;
            return;
        }
        curve->labelAngle = w > available ? 900 : 0;
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
    }
}

// The width runs along (cosine, sine) and the height along (-sine, cosine). At (0, 0) with width
// 400, height 100, sine 1 and cosine 0, the corners are (0, 0), (0, 400), (-100, 400) and (-100,
// 0), so x spans -100..0 and y spans 0..400.
void rotatedBoxBounds(int32_t* maxX, int32_t* minX, int32_t* maxY, int32_t* minY, int32_t x, int32_t y, int32_t width,
                      int32_t height, double sine, double cosine) {
    const auto t = [](double v) { return static_cast<int32_t>(v); };
    const int32_t wc = t(width * cosine), ws = t(width * sine), hs = t(height * sine), hc = t(height * cosine);
    const int32_t xs[4] = {x, x + wc, x + wc - hs, x - hs};
    const int32_t ys[4] = {y, y + ws, y + ws + hc, y + hc};
    *maxX = *maxY = -6000000;
    *minX = *minY = 6000000;
    for (int k = 0; k < 4; ++k) {
        *maxX = std::max(*maxX, xs[k]);
        *minX = std::min(*minX, xs[k]);
        *maxY = std::max(*maxY, ys[k]);
        *minY = std::min(*minY, ys[k]);
    }
}

void translateItemPoints(ChartPrimitive* primitive, int32_t dx, int32_t dy) {
    ChartPoint* points = primitivePoints(primitive);
    for (int32_t k = 0; k < primitive->pointCount; ++k) {
        points[k].x += dx;
        points[k].y += dy;
    }
}

// A positive sine turns clockwise with y upwards, opposite to rotatedBoxBounds: around (0, 0) with
// sine 1 and cosine 0, (100, 0) becomes (0, -100). Both differences are taken before *x is
// overwritten. Results are truncated, so repeated turns add up their errors.
void rotateItemPoint(int32_t* x, int32_t* y, const ItemRotation* rotation) {
    const double dx = static_cast<double>(*x) - rotation->centreX;
    const double dy = static_cast<double>(*y) - rotation->centreY;
    *x = static_cast<int32_t>(dy * rotation->sine + dx * rotation->cosine + rotation->centreX);
    *y = static_cast<int32_t>(dy * rotation->cosine - dx * rotation->sine + rotation->centreY);
}

void rotateItemPoints(ChartPrimitive* primitive, const ItemRotation* rotation) {
    ChartPoint* points = primitivePoints(primitive);
    for (int32_t k = 0; k < primitive->pointCount; ++k) rotateItemPoint(&points[k].x, &points[k].y, rotation);
}

void rotateItem(ChartPrimitive* primitive, const ItemRotation* rotation) {
    rotateItemPoints(primitive, rotation);
    if (primitiveKind(primitive) != primkind::text) return;
    ChartPoint* points = primitivePoints(primitive);
    // The angle is derived from the turned base line, points 0 to 1, so this must follow
    // rotateItemPoints. A base line pointing straight up gives pi/2 and is stored as 900.
    const double radians =
        angleOfVector(static_cast<double>(points[1].y) - points[0].y, static_cast<double>(points[1].x) - points[0].x);
    points[6].z = roundToInt(radians * 1800.0 / std::numbers::pi);
}

// The outputs are also inputs: the caller sets starting bounds and can pass the same ones for
// several primitives. A primitive without points leaves them alone.
void getItemPointBounds(const ChartPrimitive* primitive, int32_t* maxX, int32_t* maxY, int32_t* minX, int32_t* minY) {
    const ChartPoint* points = primitivePoints(primitive);
    for (int32_t k = 0; k < primitive->pointCount; ++k) {
        *maxX = std::max(*maxX, points[k].x);
        *maxY = std::max(*maxY, points[k].y);
        *minX = std::min(*minX, points[k].x);
        *minY = std::min(*minY, points[k].y);
    }
}

void findLargestTextItems(const RecordList* list, uint32_t kind, int16_t elementId, int16_t filterById, int32_t from,
                          int32_t to, int32_t* maxWidth, int32_t* widestIndex, int32_t* maxHeight,
                          int32_t* highestIndex) {
    *widestIndex = -1;
    *highestIndex = -1;
    if (!list || kind != primkind::text) return;
    // Record numbers start at 1, so a smaller start is raised and an end past the list is cut off.
    for (int32_t i = std::max(from, 1); i <= to && i <= list->count; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) != primkind::text) continue;
        if (filterById && p->elementId != elementId) continue;
        const ChartPoint& size = primitivePoints(p)[4];
        // The strict comparison keeps the first of several equally wide items. Width and height
        // are judged apart, so the two indices may name different records.
        if (size.x > *maxWidth) {
            *maxWidth = size.x;
            *widestIndex = i;
        }
        if (size.y > *maxHeight) {
            *maxHeight = size.y;
            *highestIndex = i;
        }
    }
}

// A second call undoes the first, so calls have to be paired to get the stored order back.
void swapReversedAxisLimits(ChartAxis* axis) {
    if (axis->flags & kReversedAxis) std::swap(axis->minimum, axis->maximum);
}
