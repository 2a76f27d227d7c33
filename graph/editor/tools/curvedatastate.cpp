// The curve data tool's points and their table lines.
#include "graph/editor/tools/curvedatastate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "framework/base/missingvalue.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/tools/curvedatachartops.h"

namespace {

// "%#.6g" of a value.
void formatValue(char (&text)[40], double v) { std::snprintf(text, sizeof text, "%#.6g", v); }

// Converting a double outside the int32_t range is undefined in C++, so NaN becomes 0 and the rest
// is clamped first. The cast then drops the fraction towards zero; roundAway does its rounding
// beforehand.
int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Rounded to the nearest integer, halves away from zero.
int32_t roundAway(double v) { return clampToInt32(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The two value columns are neighbours (0 and 1, or 1 and 2), so this selects two cells on the
// point's line.
void selectPointCells(CurveDataState* s, int32_t i) {
    const int32_t columns = s->secondColumn - s->firstColumn + 1;
    selectGraphTableCells(s->table, s->points[i].line, s->firstColumn, 1, columns);
}

// The row-number coordinate (x on a plain chart, y on an exchanged one)
// stays when rows are numbered.
void keepRowNumberCoordinate(const CurveDataState* s, int32_t* dx, int32_t* dy) {
    if (!s->rowNumbers) return;
    if (s->exchanged)
        *dy = 0;
    else
        *dx = 0;
}

// The count is kept one above the number of points: 1 stands for none, 4 for three. Loops over the
// points must end here and not at count.
int32_t pointCount(const CurveDataState* s) { return std::max(s->count - 1, 0); }

} // namespace

// Sets up an empty point list for the curve and must run before fillCurveTable and addCurvePoint.
// The other fields are changed only after the points have been allocated.
int16_t prepareCurveData(CurveDataState* s, Chart* chart, int16_t curve) {
    CurveDataCurve c{};
    if (!describeDataCurve(chart, curve, &c) || c.rows < 0) return 0;
    try {
        s->points.assign(static_cast<size_t>(c.rows) + 1, CurvePoint{});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    s->chart = chart;
    s->curve = curve;
    // Room for one point per row: with 10 rows the capacity is 11, and addCurvePoint refuses once
    // count reaches 11, which is ten points.
    s->capacity = c.rows + 1;
    s->rowNumbers = c.rowNumbers;
    s->exchanged = c.exchanged;
    // These are columns of the tool's table, not of the data store. With row numbers the first
    // value moves to column 0, where fillCurveTable writes the row names.
    s->firstColumn = c.rowNumbers ? 0 : 1;
    s->secondColumn = c.rowNumbers ? 1 : 2;
    s->count = 1;
    s->hit = -1;
    s->selectedCount = 0;
    s->frame = Rect{};
    return 1;
}

// The parameters are data store columns, while the state's fields of the same names are table
// columns. Rows with both values present become points and table lines, numbered without gaps.
int16_t fillCurveTable(CurveDataState* s, int32_t firstColumn, int32_t secondColumn) {
    CurveDataCurve c{};
    // The curve is described again because the points were sized by an earlier call; a store with
    // more rows than that would run past the end of the points.
    if (!describeDataCurve(s->chart, s->curve, &c) || s->capacity < c.rows + 1) return 0;
    if (!s->rowNumbers && !setGraphTableCell(s->table, 0, s->firstColumn, readCurveCellName(s->chart, 0, firstColumn)))
        return 0;
    if (!setGraphTableCell(s->table, 0, s->secondColumn, readCurveCellName(s->chart, 0, secondColumn))) return 0;
    int32_t n = 0;
    char text[40];
    for (int32_t r = 1; r <= c.rows; ++r) {
        const double first = s->rowNumbers ? static_cast<double>(r) : readCurveCell(s->chart, r, firstColumn);
        const double second = readCurveCell(s->chart, r, secondColumn);
        if (isMissingValue(first) || isMissingValue(second)) continue;
        CurvePoint& p = s->points[n];
        ++n;
        p = CurvePoint{.x = 0, .y = 0, .line = n, .flags = curvepoint::hasData};
        Point page{};
        // A value the axes cannot place (0 or below on a logarithmic axis)
        // has no position and no handle; its line is written all the same.
        if (placeCurveValues(s->chart, s->curve, first, second, &page)) {
            p.x = page.x;
            p.y = page.y;
            if (isInCurveFirstRange(s->chart, s->curve, first)) p.flags |= curvepoint::inRange;
        }
        if (s->rowNumbers) {
            if (!setGraphTableCell(s->table, n, s->firstColumn, readCurveCellName(s->chart, r, 0))) return 0;
        } else {
            formatValue(text, first);
            if (!setGraphTableCell(s->table, n, s->firstColumn, text)) return 0;
        }
        formatValue(text, second);
        if (!setGraphTableCell(s->table, n, s->secondColumn, text)) return 0;
    }
    selectGraphTableCells(s->table, 1, s->firstColumn, 1, s->secondColumn - s->firstColumn + 1);
    // Set last, so a return of 0 above leaves the previous count in force.
    s->count = n + 1;
    return 1;
}

// Works back from the page point to the values, so the cells show what the whole-number page
// position stands for, to six significant digits. With row numbers the first cell holds the row's
// name and is left alone.
int16_t writeCurvePoint(CurveDataState* s, int32_t i) {
    if (!isGraphTableOpen(s->table)) return 0;
    const CurvePoint& p = s->points[i];
    double first = 0, second = 0;
    if (!readCurveValuesAt(s->chart, s->curve, Point{p.x, p.y}, &first, &second)) return 0;
    char text[40];
    if (!s->rowNumbers) {
        formatValue(text, first);
        if (!setGraphTableCell(s->table, p.line, s->firstColumn, text)) return 0;
    }
    formatValue(text, second);
    return setGraphTableCell(s->table, p.line, s->secondColumn, text);
}

// The frame includes its outermost points: x from 100 to 250 gives a width of 151. Fewer than two
// selected points give an empty frame, which frameStretchFactors refuses. Every change of the
// selection or of selected positions has to end here.
void computeSelectionFrame(CurveDataState* s) {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN, n = 0;
    for (int32_t i = 0; i < pointCount(s); ++i) {
        const CurvePoint& p = s->points[i];
        if (!(p.flags & curvepoint::selected)) continue;
        ++n;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    s->selectedCount = n;
    // The differences are taken in double, since two int32_t coordinates far apart could overflow.
    s->frame = n >= 2 ? Rect{left, top, clampToInt32(double(right) - left + 1), clampToInt32(double(bottom) - top + 1)}
                      : Rect{};
}

// An index outside the points, such as -1, or a point that is not shown just clears the selection;
// the table's own cell selection then stays as it is.
void selectOnlyPoint(CurveDataState* s, int32_t i) {
    for (int32_t k = 0; k < pointCount(s); ++k) s->points[k].flags &= ~curvepoint::selected;
    if (i >= 0 && i < pointCount(s) && isShownPoint(s->points[i])) {
        s->points[i].flags |= curvepoint::selected;
        selectPointCells(s, i);
    }
    computeSelectionFrame(s);
}

void togglePointSelection(CurveDataState* s, int32_t i) {
    if (i < 0 || i >= pointCount(s) || !isShownPoint(s->points[i])) return;
    s->points[i].flags ^= curvepoint::selected;
    if (s->points[i].flags & curvepoint::selected) {
        selectPointCells(s, i);
    } else {
        int32_t first = -1;
        for (int32_t k = 0; k < pointCount(s) && first < 0; ++k)
            if (s->points[k].flags & curvepoint::selected) first = k;
        if (first >= 0)
            selectPointCells(s, first);
        else
            selectGraphTableCells(s->table, 0, 0, 1, 1);
    }
    computeSelectionFrame(s);
}

// Adds to the present selection instead of replacing it. The result counts the shown points inside
// the area, including those selected before; points on the border are inside.
int32_t selectPointsInRect(CurveDataState* s, const Rect& area) {
    const Rect r = normalizedRect(area);
    int32_t first = -1, n = 0;
    for (int32_t i = 0; i < pointCount(s); ++i) {
        CurvePoint& p = s->points[i];
        if (!isShownPoint(p)) continue;
        if (p.x < r.x || p.x > r.x + r.w || p.y < r.y || p.y > r.y + r.h) continue;
        p.flags |= curvepoint::selected;
        if (first < 0) first = i;
        ++n;
    }
    if (first >= 0) selectPointCells(s, first);
    computeSelectionFrame(s);
    return n;
}

// The points are moved and written one by one. A 0 means that the walk stopped at a point whose
// cells could not be written; those before it are already moved.
int16_t moveSelectedPoints(CurveDataState* s, int32_t dx, int32_t dy) {
    keepRowNumberCoordinate(s, &dx, &dy);
    for (int32_t i = 0; i < pointCount(s); ++i) {
        CurvePoint& p = s->points[i];
        if (!(p.flags & curvepoint::selected)) continue;
        p.x = clampToInt32(double(p.x) + dx);
        p.y = clampToInt32(double(p.y) + dy);
        if (!writeCurvePoint(s, i)) return 0;
    }
    computeSelectionFrame(s);
    return 1;
}

// Turns a dragged frame edge into a factor for one axis and the fixed point for
// stretchSelectedPoints; the other factor stays 1. On 0 both factors are 1 and the anchor may be
// unset.
int16_t frameStretchFactors(const CurveDataState* s, int16_t edge, Point pointer, int32_t margin, double* fx,
                            double* fy, Point* anchor) {
    *fx = *fy = 1.0;
    const Rect& f = s->frame;
    if (f.w <= 0 || f.h <= 0) return 0;
    const bool vertical = edge == frameedge::top || edge == frameedge::bottom;
    // With row numbers the row-number direction cannot stretch.
    if (s->rowNumbers && vertical == (s->exchanged != 0)) return 0;
    // Copied to double so that the sums below cannot overflow int32_t.
    const double x = f.x, y = f.y, w = f.w, h = f.h;
    double factor = 1.0;
    switch (edge) {
        // Dragging the top or left edge holds the opposite edge, whose last point lies at y + h -
        // 1 or x + w - 1 because the frame's size includes both ends.
        case frameedge::top:
            factor = (y + h - 1 - pointer.y - margin) / h;
            *anchor = Point{f.x, clampToInt32(y + h - 1)};
            break;
        // The margin is taken off the pointer's position first. With x 100, w 101, margin 10 and
        // the pointer at 312, the factor is (312 - 10 - 100) / 101 = 2.
        case frameedge::right:
            factor = (pointer.x - margin - x) / w;
            *anchor = Point{f.x, f.y};
            break;
        case frameedge::bottom:
            factor = (pointer.y - margin - y) / h;
            *anchor = Point{f.x, f.y};
            break;
        case frameedge::left:
            factor = (x + w - 1 - pointer.x - margin) / w;
            *anchor = Point{clampToInt32(x + w - 1), f.y};
            break;
        default: return 0;
    }
    // A frame already narrower (or lower) than the margin only grows.
    if (factor <= 1.0 && (vertical ? h : w) < margin) return 0;
    if (!std::isfinite(factor)) return 0;
    (vertical ? *fy : *fx) = factor;
    return 1;
}

// Scales each selected point's distance from the anchor, so a point on the anchor stays put. With
// anchor 100 and factor 1.5, x 103 gives 104.5, rounded to 105.
int16_t stretchSelectedPoints(CurveDataState* s, double fx, double fy, Point anchor) {
    for (int32_t i = 0; i < pointCount(s); ++i) {
        CurvePoint& p = s->points[i];
        if (!(p.flags & curvepoint::selected)) continue;
        p.x = roundAway(anchor.x + (double(p.x) - anchor.x) * fx);
        p.y = roundAway(anchor.y + (double(p.y) - anchor.y) * fy);
        if (!writeCurvePoint(s, i)) return 0;
    }
    computeSelectionFrame(s);
    return 1;
}

int32_t addCurvePoint(CurveDataState* s, Point at) {
    if (s->count >= s->capacity || s->count < 1) return -1;
    const int32_t i = s->count - 1;
    s->points[i] =
        CurvePoint{.x = at.x, .y = at.y, .line = s->count, .flags = curvepoint::hasData | curvepoint::inRange};
    // Raised before selectOnlyPoint, which ignores an index that is not yet within the count.
    ++s->count;
    selectOnlyPoint(s, i);
    return writeCurvePoint(s, i) ? i : -1;
}

// Removes the table lines first, so that a refusal there leaves the points unchanged, then closes
// the gaps in place. `nextSelected` is a suggestion for the caller; nothing is selected here.
int16_t deleteSelectedPoints(CurveDataState* s, int32_t* nextSelected) {
    *nextSelected = -1;
    const int32_t n = pointCount(s);
    std::vector<int32_t> lines;
    int32_t lowest = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (!(s->points[i].flags & curvepoint::selected)) continue;
        lines.push_back(s->points[i].line);
        if (lowest < 0) lowest = i;
    }
    if (lines.empty()) {
        *nextSelected = n > 0 ? 0 : -1;
        return 1;
    }
    // Points keep the order of their lines, so the lines come ascending.
    if (!deleteGraphTableLines(s->table, lines.data(), static_cast<int32_t>(lines.size()))) return 0;
    int32_t kept = 0, removed = 0;
    for (int32_t i = 0; i < n; ++i) {
        CurvePoint p = s->points[i];
        if (p.flags & curvepoint::selected) {
            ++removed;
            continue;
        }
        p.line -= removed;
        s->points[kept++] = p;
    }
    for (int32_t i = kept; i < n; ++i) s->points[i] = CurvePoint{};
    s->count = kept + 1;
    s->frame = Rect{};
    s->selectedCount = 0;
    // The remaining points may have new indices, so a remembered hit would name the wrong one.
    s->hit = -1;
    // The suggestion is the point that slid into the lowest deleted place, or the last one when
    // the end was deleted.
    if (kept > 0) *nextSelected = std::min(lowest, kept - 1);
    return 1;
}

// Forward starts behind the last selected point, backward before the first, and points that are
// not shown are passed over. Without a selection the answer is the last shown point, or -1 if
// there is none.
int32_t neighbourPoint(const CurveDataState* s, int16_t forward) {
    const int32_t n = pointCount(s);
    int32_t lastShown = -1, firstSelected = -1, lastSelected = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (isShownPoint(s->points[i])) lastShown = i;
        if (s->points[i].flags & curvepoint::selected) {
            if (firstSelected < 0) firstSelected = i;
            lastSelected = i;
        }
    }
    if (forward && lastSelected >= 0) {
        for (int32_t i = lastSelected + 1; i < n; ++i)
            if (isShownPoint(s->points[i])) return i;
        // Nothing is shown behind the selection here, so the last shown point is at or before it
        // and the step does not wrap to the start.
        return lastShown;
    }
    if (!forward && firstSelected >= 0) {
        for (int32_t i = firstSelected - 1; i >= 0; --i)
            if (isShownPoint(s->points[i])) return i;
    }
    return lastShown;
}
