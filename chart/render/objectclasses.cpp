// Value classes and class styles of object maps.
#include "chart/render/objectclasses.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/colourramp.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "chart/render/surfacestrips.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"

namespace {

constexpr uint32_t kClassSquareRootGrading = 0x800000; // template options5
// The hatches the schemes draw: lines at the fill's angle (flag 0x20 of a
// hatch would draw dots) or crossed lines.
constexpr uint8_t kHatchLines = 0x01;
constexpr uint8_t kCrossedHatch = 0x04;
constexpr uint16_t kLineModeBits = 0x1800; // the line record's second flag byte 0x08, 0x10
constexpr uint16_t kLineDrawn = 0x0800;
constexpr ColourRecord kClassBlack{0, 0, 0, 255};
constexpr ColourRecord kLightGrey{222, 222, 222, 33};
constexpr ColourRecord kRed{255, 0, 0, 0};

double classTransformed(const ChartAxis* axis, double v) {
    return axis->scaleTransform == scaleLinear ? v : transformScale(static_cast<uint8_t>(axis->scaleTransform), v);
}

// The place of a class limit on the axis, 0 at the minimum and 1 at the
// maximum; with square roots the three values are taken as their roots.
double classFraction(const ChartAxis* axis, double limit, bool squareRoots) {
    // On a linear axis from 0 to 100 a limit of 25 lies at 0.25, with square roots at 5 / 10 =
    // 0.5. Negative values count as 0 before the root, which would otherwise give NaN. The result
    // is not clamped to 0..1.
    double lo = axis->minimum, hi = axis->maximum;
    if (squareRoots) {
        limit = std::sqrt(std::max(limit, 0.0));
        lo = std::sqrt(std::max(lo, 0.0));
        hi = std::sqrt(std::max(hi, 0.0));
    }
    const double span = classTransformed(axis, hi) - classTransformed(axis, lo);
    // An empty range, or a transform that yields infinity or NaN, puts the limit at 0, so grading
    // gives it the start value.
    if (!(span != 0) || !std::isfinite(span)) return 0;
    const double t = (classTransformed(axis, limit) - classTransformed(axis, lo)) / span;
    return std::isfinite(t) ? t : 0;
}

bool isGrey(const ColourRecord& c) { return c.red == c.green && c.green == c.blue; }

int32_t lastClassSlot(int32_t last) { return std::min(last, kMostClassSlots); }

// The class slots first..last, each with its fraction; a slot without a
// limit is left alone.
template <typename Give>
void gradeClasses(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, bool squareRoots, Give give) {
    if (!(chart->stateFlags & mapstate::gradingOn)) return;
    for (int32_t k = std::max(first, 1); k <= lastClassSlot(last); ++k) {
        const double limit = getClassLimit(chart, k);
        if (isMissingValue(limit)) continue;
        give(chart->slots[k], classFraction(axis, limit, squareRoots));
    }
}

} // namespace

double getClassLimit(const Chart* chart, int32_t slot) { return getLevelValue(&chart->slots[slot]); }
void setClassLimit(Chart* chart, int32_t slot, double value) { setLevelValue(&chart->slots[slot], value); }

// Null or negative tick data count as no classes. The number can exceed 31, so it must not index a
// slot directly.
int32_t countClassLimits(const ChartAxis* axis) {
    const ValueList& grid = axis->tickSets[0].values;
    return grid.values ? std::max<int32_t>(grid.count, 0) : 0;
}

// The difference is taken in double, so it cannot wrap. From 300 to 60 at t = 0.25 the step is -60
// and the result 240. The clamp matters for a t outside 0..1.
int16_t interpolateShort(int16_t a, int16_t b, double t) {
    const int32_t v = a + roundToInt((static_cast<double>(b) - a) * t);
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

int32_t interpolateInt(int32_t a, int32_t b, double t) {
    const double v = a + static_cast<double>(roundToInt((static_cast<double>(b) - a) * t));
    return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// The copy of a comes first, so out may be the same record as a but not as b, whose fields are
// read after it.
void interpolateClassFill(FillStyleEntry* out, const FillStyleEntry& a, const FillStyleEntry& b, double t,
                          int16_t gradeDistance, int16_t gradeWidth) {
    *out = a;
    if (gradeDistance) {
        out->spacing = interpolateShort(a.spacing, b.spacing, t);
    } else if (gradeWidth) {
        out->hatchA = interpolateShort(a.hatchA, b.hatchA, t);
    } else {
        interpolateColour(&out->colour, a.colour, b.colour, t, 0);
        interpolateColour(&out->background, a.background, b.background, t, 0);
    }
}

void interpolateClassLine(LineStyleEntry* out, const LineStyleEntry& a, const LineStyleEntry& b, double t,
                          int16_t gradeWidth) {
    *out = a;
    if (gradeWidth)
        out->width = static_cast<int16_t>(interpolateInt(a.width, b.width, t));
    else
        interpolateColour(&out->colour, a.colour, b.colour, t, 0);
}

// Writes each slot from 1 up, with or without a limit, and so also slot 1, from which the callers
// take their starting style; they pass copies and grade only afterwards.
void setClassStyles(Chart* chart, const FillStyleEntry& fill, const LineStyleEntry& line) {
    for (int k = 1; k < kChartSlotCount; ++k) {
        chart->slots[k].fill2 = fill;
        chart->slots[k].line2 = line;
    }
}

// Writes one field, so the slots must already hold their full styles. From 150 to 30 a class at
// fraction 0.5 gets 90.
void gradeHatch(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, int16_t a, int16_t b, int16_t which) {
    const bool roots = (chart->templateCurve.options5 & kClassSquareRootGrading) != 0;
    gradeClasses(chart, axis, first, last, roots, [&](ChartCurve& slot, double t) {
        (which == 0 ? slot.fill2.spacing : slot.fill2.hatchA) = interpolateShort(a, b, t);
    });
}

void gradeLineWidth(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, int32_t a, int32_t b) {
    gradeClasses(chart, axis, first, last, false, [&](ChartCurve& slot, double t) {
        slot.line2.width = static_cast<int16_t>(std::clamp<int32_t>(interpolateInt(a, b, t), INT16_MIN, INT16_MAX));
    });
}

void gradeLineColour(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, ColourRecord a, ColourRecord b) {
    gradeClasses(chart, axis, first, last, false,
                 [&](ChartCurve& slot, double t) { interpolateColour(&slot.line2.colour, a, b, t, 0); });
}

// Builds one style from slot 1, gives it to the slots and then grades one property over the
// classes. The scheme bits are tested in the order ramp, density, width, with crossed hatches when
// none is set. For a ramp both flags handed back stay 0, which makes findClassStyle interpolate
// colours.
void assignFillClassStyles(Chart* chart, const ChartAxis* axis, int16_t* gradeDistance, int16_t* gradeWidth) {
    ChartCurve& tpl = chart->templateCurve;
    const uint32_t scheme = tpl.options;
    FillStyleEntry fill = chart->slots[1].fill2;
    LineStyleEntry line = chart->slots[1].line2;
    line.colour = kClassBlack;
    *gradeDistance = 0;
    *gradeWidth = 0;
    const bool ramp = scheme & mapscheme::colourRamp;
    if (ramp) {
        if (fill.kind != 1) {
            fill.kind = 3;
            fill.style = kHatchLines;
        }
    } else if (scheme & mapscheme::hatchDensity) {
        fill.kind = 3;
        fill.style = kHatchLines;
        fill.angle = 45;
        fill.spacing = 150;
        *gradeDistance = 1;
    } else if (scheme & mapscheme::hatchWidth) {
        fill.kind = 3;
        fill.style = kHatchLines;
        fill.angle = 0;
        fill.spacing = 90;
        fill.hatchA = 24;
        *gradeWidth = 1;
    } else {
        fill.kind = 3;
        fill.style = kCrossedHatch;
        fill.angle = 45;
        fill.colour = kClassBlack;
        fill.spacing = 300;
        *gradeDistance = 1;
    }
    // A hatch drawn by the program needs a line style for its lines; a
    // fill that had none (a solid or empty first class) takes solid lines.
    if (fill.kind == 3 && fill.hatchC == 0) fill.hatchC = 1;
    // Remembered before the colour changes, because a grey start also decides the ramp's end
    // below: 51 at the first class and 204 at the last.
    const bool greyStart = isGrey(fill.colour);
    if (greyStart) fill.colour.red = fill.colour.green = fill.colour.blue = 51;
    if (*gradeDistance)
        tpl.options5 |= kClassSquareRootGrading;
    else
        tpl.options5 &= ~kClassSquareRootGrading;
    // Labels on hatches stand on a box of their own.
    tpl.valueLabels.style.background.kind = ramp ? 0 : 1;
    setClassStyles(chart, fill, line);

    const int32_t n = countClassLimits(axis);
    if (ramp) {
        if (greyStart) {
            // Set after setClassStyles, which would overwrite it. The clamp gives a valid slot
            // when there are no limits or more than 31.
            ColourRecord& end = chart->slots[std::clamp(n, 1, kMostClassSlots)].fill2.colour;
            end.red = end.green = end.blue = 204;
            interpolateCurveColours(chart, 1, n, 0);
        } else {
            interpolateCurveColours(chart, 1, n, 1);
        }
    }
    // The distance shrinks to a fifth, 150 to 30 or 300 to 60, so higher classes are hatched more
    // densely; the width scheme thickens the lines from 24 to 90.
    if (*gradeDistance)
        gradeHatch(chart, axis, 1, n, fill.spacing, static_cast<int16_t>(fill.spacing / 5), 0);
    else if (*gradeWidth)
        gradeHatch(chart, axis, 1, n, 24, 90, 1);
}

// Styles the slots first and grades them afterwards. Colours run to red, from light grey for a
// grey line and from magenta with the line's own black part for any other.
void assignLineClassStyles(Chart* chart, const ChartAxis* axis) {
    const bool widths = chart->templateCurve.options & mapscheme::lineWidthClasses;
    FillStyleEntry fill = chart->slots[1].fill2;
    fill.kind = 0;
    fill.style = 0x08;
    LineStyleEntry line = chart->slots[1].line2;
    line.packed = static_cast<uint16_t>((line.packed & ~kLineModeBits) | kLineDrawn);
    if (widths)
        line.colour = kClassBlack;
    else if (isGrey(line.colour))
        line.colour = kLightGrey;
    else
        line.colour = ColourRecord{255, 0, 255, line.colour.black};
    setClassStyles(chart, fill, line);
    const int32_t n = countClassLimits(axis);
    if (widths)
        gradeLineWidth(chart, axis, 1, n, 100, 2000);
    else
        gradeLineColour(chart, axis, 1, n, line.colour, kRed);
}

int32_t findClassStyle(const Chart* chart, LineStyleEntry* line, FillStyleEntry* fill, const ChartAxis* axis,
                       double value, int16_t gradeDistance, int16_t gradeWidth) {
    const uint32_t scheme = chart->templateCurve.options;
    const bool discrete = chart->stateFlags & mapstate::discreteClasses;
    const int32_t n = countClassLimits(axis);
    const ChartCurve* cur = nullptr;
    const ChartCurve* next = nullptr;
    double lo = kMissingValue, hi = kMissingValue;
    int32_t found = 1;
    // An axis whose minimum is not below its maximum is not searched. Past 31 grid positions the
    // loop comes round to the same slots, where later limits have replaced earlier ones.
    for (int32_t i = 0; i < n && axis->minimum < axis->maximum; ++i) {
        const int32_t s = i % kMostClassSlots;
        const ChartCurve* c = &chart->slots[s + 1];
        // The last class has no upper neighbour and is paired with itself; no value is both above
        // and at or below one limit, so the graded test fails there.
        const ChartCurve* x = s + 1 < n ? &chart->slots[s + 2] : c;
        const double limit = getLevelValue(c);
        if (discrete) {
            // With limits 10, 20, 30 a value of 20 gives slot 2 and a value of 5 slot 1. This
            // relies on ascending limits.
            if (value <= limit) {
                *fill = c->fill2;
                *line = c->line2;
                return s + 1;
            }
            continue;
        }
        const double upper = getLevelValue(x);
        // With limits 10, 20, 30 a value of 15 gives slot 1 and t = 0.5, a value of 20 still
        // belongs to slot 1 with t = 1, and a value of 10 matches nothing.
        if (limit < value && value <= upper) {
            lo = limit;
            hi = upper;
            cur = c;
            next = x;
            found = s + 1;
            break;
        }
    }
    if (isMissingValue(hi) || !cur || isMissingValue(lo)) {
        *fill = chart->slots[1].fill2;
        *line = chart->slots[1].line2;
        return 1;
    }
    // Linear in the value itself, also on a transformed axis, unlike the place classFraction
    // computes for the slots.
    const double t = hi > lo ? (value - lo) / (hi - lo) : 0;
    if (!(scheme & mapscheme::lineClasses)) {
        interpolateClassFill(fill, cur->fill2, next->fill2, t, gradeDistance, gradeWidth);
        *line = cur->line2;
    } else {
        // The bit 0x8000 is converted to int16_t here and stays nonzero as -32768; a bit above the
        // low 16 would be lost.
        interpolateClassLine(line, cur->line2, next->line2, t, scheme & mapscheme::lineWidthClasses);
        *fill = cur->fill2;
    }
    return found;
}
