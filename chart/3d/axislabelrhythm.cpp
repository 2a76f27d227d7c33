// The texts of each axis of a 3-D chart kept off each other on the page.
#include "chart/3d/axislabelrhythm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kTitleIdBase = 30000, kMajorLabelIdBase = 30600; // + the axis number
constexpr int32_t kLastAxis = 21;
constexpr int32_t kLastThinnedAxis = 19; // the depth axes 20 and 21 name curves or columns
// Two anchors this close (drawing units) are copies of one text.
constexpr int32_t kSamePlace = 2;
constexpr int kMostTitleSteps = 40; // half heights
// Chart::kindFlags of the surfaces of a value matrix, over it or in 3-D.
constexpr uint32_t kMatrixSurfaceKinds = 0x04 | 0x08;

// One place of an axis's texts: the copies standing there and the box of
// the first, with a tenth of its height kept clear on every side: the
// element made from a text measures that much more than the layout
// measured it, and texts whose elements touch stand crowded.
struct TextPlace {
    std::vector<ChartPrimitive*> copies;
    ProjectedTextBox box;
};

struct AxisTexts {
    std::vector<TextPlace> labels; // in their order along the axis
    std::vector<TextPlace> titles;
};

bool samePlace(const ChartPrimitive* a, const ChartPrimitive* b) {
    const ChartPoint &p = primitivePoints(a)[0], &q = primitivePoints(b)[0];
    return std::abs(p.x - q.x) <= kSamePlace && std::abs(p.y - q.y) <= kSamePlace;
}

void addPlace(const Chart* chart, std::vector<TextPlace>& places, ChartPrimitive* p) {
    for (TextPlace& place : places)
        if (samePlace(place.copies.front(), p)) {
            place.copies.push_back(p);
            return;
        }
    const ProjectedTextBox box = projectedTextBox(chart, p, primitivePoints(p)[4].y / 10.0);
    if (box.maxX > box.minX && box.maxY > box.minY) places.push_back({{p}, box});
}

std::vector<AxisTexts> axisTextsOf(Chart* chart, int32_t n) {
    std::vector<AxisTexts> axes(kLastAxis + 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || isRecordDeleted(p) || primitiveKind(p) != primkind::text || p->pointCount < 4) continue;
        const int32_t id = std::abs(int32_t{p->elementId});
        if (id > kMajorLabelIdBase && id <= kMajorLabelIdBase + kLastAxis)
            addPlace(chart, axes[id - kMajorLabelIdBase].labels, p);
        else if (id > kTitleIdBase && id <= kTitleIdBase + kLastAxis)
            addPlace(chart, axes[id - kTitleIdBase].titles, p);
    }
    return axes;
}

// The rows of an axis's label places: a row ends where the labels repeat
// (the text of the row's first label comes again).
std::vector<std::vector<TextPlace*>> rowsOf(std::vector<TextPlace>& places) {
    std::vector<std::vector<TextPlace*>> rows;
    for (TextPlace& place : places) {
        const char* text = primitiveText(place.copies.front());
        if (rows.empty() || std::strcmp(primitiveText(rows.back().front()->copies.front()), text) == 0)
            rows.emplace_back();
        rows.back().push_back(&place);
    }
    return rows;
}

// Whether keeping every k-th place of each row, from its first, leaves two
// kept neighbours meeting.
bool crowdedAt(const std::vector<std::vector<TextPlace*>>& rows, size_t k) {
    for (const auto& row : rows)
        for (size_t i = k; i < row.size(); i += k)
            if (textBoxesMeet(row[i - k]->box, row[i]->box)) return true;
    return false;
}

void thinLabels(std::vector<TextPlace>& labels) {
    const std::vector<std::vector<TextPlace*>> rows = rowsOf(labels);
    size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, row.size());
    if (longest < 2 || !crowdedAt(rows, 1)) return;
    size_t k = 2;
    while (k < longest && crowdedAt(rows, k)) ++k;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            if (i % k != 0)
                for (ChartPrimitive* p : row[i]->copies) p->kindAndFlags &= ~uint32_t{0x0F};
}

bool meetsAny(const ProjectedTextBox& box, const std::vector<TextPlace>& labels) {
    for (const TextPlace& label : labels)
        if (textBoxesMeet(box, label.box)) return true;
    return false;
}

// Moves the title away from the middle of its axis's labels until it meets
// none of them.
void moveTitleOffLabels(TextPlace& title, const std::vector<TextPlace>& labels) {
    if (labels.empty() || !meetsAny(title.box, labels)) return;
    double mx = 0, my = 0;
    for (const TextPlace& label : labels) {
        mx += (label.box.minX + label.box.maxX) / 2;
        my += (label.box.minY + label.box.maxY) / 2;
    }
    mx /= static_cast<double>(labels.size());
    my /= static_cast<double>(labels.size());
    // Away from the labels across the title's own baseline: down from
    // labels above it, up from labels below.
    const double cx = (title.box.minX + title.box.maxX) / 2 - mx, cy = (title.box.minY + title.box.maxY) / 2 - my;
    const double side = title.box.upX * cx + title.box.upY * cy < 0 ? -1.0 : 1.0;
    const double ux = side * title.box.upX, uy = side * title.box.upY;
    const double half = title.box.height / 2;
    for (int step = 1; step <= kMostTitleSteps; ++step) {
        const double dx = ux * step * half, dy = uy * step * half;
        if (meetsAny(shiftedTextBox(title.box, dx, dy), labels)) continue;
        const auto ix = static_cast<int32_t>(std::lround(dx)), iy = static_cast<int32_t>(std::lround(dy));
        for (ChartPrimitive* p : title.copies) {
            ChartPoint* pt = primitivePoints(p);
            for (int k = 0; k < 4; ++k) {
                pt[k].x += ix;
                pt[k].y += iy;
            }
        }
        title.box = shiftedTextBox(title.box, ix, iy);
        return;
    }
}

} // namespace

void thinCrowdedAxisLabels(Chart* chart, int32_t n) {
    if (!chart->primitives || !(chart->kindFlags & scenekind::view3D) || (chart->kindFlags & scenekind::pie)) return;
    std::vector<AxisTexts> axes = axisTextsOf(chart, n);
    for (int32_t axis = 1; axis <= kLastThinnedAxis; ++axis) thinLabels(axes[axis].labels);
    // Axes 20 and 21 stood upright carry the values of the vertical axes.
    // The depth axis of a surface is a scale of its columns' places (their
    // coordinates, or their numbers counted 1 to N): it leaves labels out
    // as any scale does where they would crowd.
    const bool surface = (chart->kindFlags & kMatrixSurfaceKinds) != 0;
    bool thinned[kLastAxis + 1] = {};
    for (int32_t axis = kLastThinnedAxis + 1; axis <= kLastAxis; ++axis)
        if (surface || axis == uprightAxisNumber(chart, 0) || axis == uprightAxisNumber(chart, 1)) {
            thinLabels(axes[axis].labels);
            thinned[axis] = true;
        }
    // The depth axis of bars in depth names a curve at each label; seen at
    // a slant, the rows of bars stand close on the page and their labels
    // stood on each other ("1²³" beside the last category). Those that
    // meet are thinned as the labels of the other axes are, from the first
    // curve's.
    if (chart->layoutFlags & layoutflag::bars)
        for (int32_t axis = kLastThinnedAxis + 1; axis <= kLastAxis; ++axis)
            if (!thinned[axis]) thinLabels(axes[axis].labels);
}

void keepAxisTitlesOffTheirLabels(Chart* chart, int32_t n) {
    if (!chart->primitives || !(chart->kindFlags & scenekind::view3D) || (chart->kindFlags & scenekind::pie)) return;
    for (AxisTexts& axis : axisTextsOf(chart, n))
        for (TextPlace& title : axis.titles) moveTitleOffLabels(title, axis.labels);
}
