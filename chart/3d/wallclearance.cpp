// Labels of vertical axes moved off the walls on the page.
#include "chart/3d/wallclearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "chart/3d/besideparts.h"
#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kFirstWall = 30101, kLastWall = 30121;
constexpr int32_t kMajorLabels = 30600, kMinorLabels = 30700; // + the axis number
// The labels of the axes across the front, major and minor.
constexpr int32_t kAcrossLabels[] = {30601, 30602, 30701, 30702};
constexpr int kMostClearanceSteps = 200;
// How far (half a label's height a step) a row of labels across the front
// goes up or down before a nearer place sideways is sought.
constexpr int kNearRowSteps = 10;
// Three heights, in half heights: a row of labels moved this far along its
// ticks still reads as theirs.
constexpr int kNearTickSteps = 6;
// Chart::kindFlags of the surfaces of a value matrix, over it or in 3-D.
constexpr uint32_t kRowsAlongTicksKinds = 0x04 | 0x08;

struct WallPoint {
    double x, y;
};
using WallFace = std::vector<WallPoint>;

struct LabelBox {
    ChartPrimitive* primitive;
    double minX, minY, maxX, maxY;
};

// The area a box and a convex face have in common: the face clipped by
// each side of the box.
double sharedArea(const LabelBox& box, double dx, double dy, WallFace face) {
    const auto clip = [&face](auto inside, auto cut) {
        WallFace out;
        for (size_t i = 0; i < face.size(); ++i) {
            const WallPoint a = face[i], b = face[(i + 1) % face.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cut(a, b));
        }
        face = std::move(out);
    };
    const auto atX = [](double x) {
        return [x](WallPoint a, WallPoint b) { return WallPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](WallPoint a, WallPoint b) { return WallPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const double x0 = box.minX + dx, x1 = box.maxX + dx;
    clip([x0](WallPoint p) { return p.x >= x0; }, atX(x0));
    clip([x1](WallPoint p) { return p.x <= x1; }, atX(x1));
    const double y0 = box.minY + dy, y1 = box.maxY + dy;
    clip([y0](WallPoint p) { return p.y >= y0; }, atY(y0));
    clip([y1](WallPoint p) { return p.y <= y1; }, atY(y1));
    double twice = 0;
    for (size_t i = 0; i < face.size(); ++i) {
        const WallPoint a = face[i], b = face[(i + 1) % face.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

bool meetsAWall(const LabelBox& box, double dx, double dy, const std::vector<WallFace>& faces) {
    // A touch of a two-hundredth of the label's box is no meeting.
    const double slight = (box.maxX - box.minX) * (box.maxY - box.minY) / 200;
    return std::any_of(faces.begin(), faces.end(),
                       [&](const WallFace& f) { return sharedArea(box, dx, dy, f) > slight; });
}

// A tick mark of a label part on the page (a label's tick is drawn under
// the label's own identifier).
struct TickLine {
    int32_t id;
    double x0, y0, x1, y1;
};

struct PartBox {
    double minX, minY, maxX, maxY;
};

PartBox partBoxOf(const Chart* chart, const ChartPrimitive* p) {
    if (primitiveKind(p) == primkind::text) {
        const ProjectedTextBox t = projectedTextBox(chart, p, 0);
        return {t.minX, t.minY, t.maxX, t.maxY};
    }
    const ProjectedTextBox b = drawnPointsBox(p);
    return {b.minX, b.minY, b.maxX, b.maxY};
}

bool meetsAPart(const LabelBox& box, double dx, double dy, const std::vector<PartBox>& parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const PartBox& r) {
        return box.minX + dx < r.maxX && r.minX < box.maxX + dx && box.minY + dy < r.maxY && r.minY < box.maxY + dy;
    });
}

// The labels of each axis across the front (axis 1 or 2), as one row, in
// steps of half a label's height, to a place where none meets a face nor a
// label of a vertical axis: up or down the page, away from the middle of
// the walls, else sideways; with `alongTicksFirst` (a surface) the nearest
// such place along its ticks (outwards, or back across the axis) where
// that is within three heights or no farther than the other ways. Turned and tilted, the floor shows as a wide face
// below the axis, and the labels laid out beside its edge stood on it,
// their ends painted over; moved up or down the page only, a row running
// up the page slid along its axis, its labels several heights from their
// ticks. A row whose place is taken by a part beside the chart stays where
// it is.
void moveAcrossLabelsOffWalls(const std::vector<std::pair<int32_t, LabelBox>>& labels,
                              const std::vector<WallFace>& faces, const std::vector<PartBox>& beside,
                              const std::vector<PartBox>& vertical, const std::vector<TickLine>& ticks,
                              bool alongTicksFirst) {
    WallPoint low{0, 0}, high{0, 0};
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces[f].size(); ++k) {
            const WallPoint p = faces[f][k];
            const bool first = f == 0 && k == 0;
            low = first ? p : WallPoint{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = first ? p : WallPoint{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    std::map<int32_t, std::vector<LabelBox>> rows;
    for (const auto& [id, box] : labels) rows[id % 100].push_back(box);
    for (const auto& row : rows) {
        const std::vector<LabelBox>& boxes = row.second;
        double height = 0, middleX = 0, middleY = 0;
        for (const LabelBox& b : boxes) {
            height = std::max(height, std::min(b.maxY - b.minY, b.maxX - b.minX));
            middleX += (b.minX + b.maxX) / 2;
            middleY += (b.minY + b.maxY) / 2;
        }
        middleX /= static_cast<double>(boxes.size());
        middleY /= static_cast<double>(boxes.size());
        const auto anyMeets = [&boxes](auto meets) { return std::any_of(boxes.begin(), boxes.end(), meets); };
        if (!anyMeets([&](const LabelBox& b) { return meetsAWall(b, 0, 0, faces); })) continue;
        // The way the row's tick marks point, from the axis towards the
        // labels: moved along it, or back across the axis, each label stays
        // beside its own tick. Up or down the page and sideways, the row
        // slides along its axis as well.
        double tx = 0, ty = 0;
        for (const TickLine& t : ticks) {
            if (t.id % 100 != row.first) continue;
            const double d0 = std::hypot(t.x0 - middleX, t.y0 - middleY);
            const double d1 = std::hypot(t.x1 - middleX, t.y1 - middleY);
            tx += d0 < d1 ? t.x0 - t.x1 : t.x1 - t.x0;
            ty += d0 < d1 ? t.y0 - t.y1 : t.y1 - t.y0;
        }
        std::vector<WallPoint> alongTicks;
        if (const double length = std::hypot(tx, ty); length > 0) {
            alongTicks.push_back({tx / length, ty / length});
            // Seen from behind, the labels hung below the axis stand over
            // the floor, which lies on the page on their side of the axis:
            // across the axis, past the floor's edge, they are clear.
            alongTicks.push_back({-tx / length, -ty / length});
        }
        const std::vector<WallPoint> acrossThePage = {{0, middleY < (low.y + high.y) / 2 ? -1.0 : 1.0},
                                                      {middleX < (low.x + high.x) / 2 ? -1.0 : 1.0, 0}};
        // The nearest place of those ways clear of the faces and the
        // vertical labels, in steps of half a label's height; on the first
        // way where it is as near as another.
        const auto nearestOf = [&](const std::vector<WallPoint>& ways, WallPoint* way) {
            int best = kMostClearanceSteps;
            for (const WallPoint u : ways) {
                const double sx = u.x * height / 2, sy = u.y * height / 2;
                int steps = 1;
                while (steps < best && anyMeets([&](const LabelBox& b) {
                           return meetsAWall(b, steps * sx, steps * sy, faces) ||
                                  meetsAPart(b, steps * sx, steps * sy, vertical);
                       }))
                    ++steps;
                if (steps >= best ||
                    anyMeets([&](const LabelBox& b) { return meetsAPart(b, steps * sx, steps * sy, beside); }))
                    continue;
                best = steps;
                *way = {sx, sy};
            }
            return best;
        };
        // A surface's row: along the ticks where that is within three
        // heights, or no farther than the other ways. The kinds with walls
        // along their axes: up or down the page, else sideways.
        WallPoint way{0, 0}, other{0, 0};
        int best = kMostClearanceSteps;
        if (alongTicksFirst) {
            best = nearestOf(alongTicks, &way);
            if (const int across = nearestOf(acrossThePage, &other); across < best && best > kNearTickSteps) {
                best = across;
                way = other;
            }
        } else {
            // Up or down first; but where that place lies farther than a
            // few of the labels' heights and sideways is nearer, sideways: a
            // row that runs up the page along the floor, moved down along
            // itself by the whole floor, left its categories (seen head-on
            // from high above, the first label stood some four of its
            // heights beyond the others, beside no tick of its own).
            best = nearestOf({acrossThePage[0]}, &way);
            if (best > kNearRowSteps)
                if (const int sideways = nearestOf({acrossThePage[1]}, &other); sideways < best) {
                    best = sideways;
                    way = other;
                }
        }
        if (best == kMostClearanceSteps) continue;
        const auto dx = static_cast<int32_t>(std::lround(best * way.x));
        const auto dy = static_cast<int32_t>(std::lround(best * way.y));
        for (const LabelBox& b : boxes) {
            ChartPoint* pt = primitivePoints(b.primitive);
            for (int k = 0; k < 4; ++k) {
                pt[k].x += dx;
                pt[k].y += dy;
            }
        }
    }
}

} // namespace

void moveLabelsOffWalls(Chart* chart, int32_t n) {
    // A flat chart has no walls: its plot's face keeps the labels put where
    // they were put.
    if (!chart->primitives || !(chart->kindFlags & scenekind::view3D)) return;
    // The labels of the vertical axes, major and minor: those of axes 4
    // and 5, or of the axes 20 and 21 stood upright in their place.
    std::vector<int32_t> verticalLabels;
    for (const int16_t side : {0, 1})
        for (const int32_t base : {kMajorLabels, kMinorLabels})
            verticalLabels.push_back(base + uprightAxisNumber(chart, side));
    std::vector<WallFace> faces;
    std::vector<PartBox> beside;
    double wallsMinX = 0, wallsMaxX = 0;
    std::vector<std::pair<int32_t, LabelBox>> labels; // with their identifier
    std::vector<std::pair<int32_t, LabelBox>> across; // the labels of axes 1 and 2
    std::vector<TickLine> ticks;                      // the tick marks of their parts
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || isRecordDeleted(p)) continue;
        const int32_t id = std::abs(int32_t{p->elementId});
        const uint32_t kind = primitiveKind(p);
        if (id >= kFirstWall && id <= kLastWall && kind == primkind::quad && p->pointCount >= 4) {
            const ChartPoint* pt = primitivePoints(p);
            WallFace face;
            for (int k = 0; k < 4; ++k) {
                face.push_back({double(pt[k].x), double(pt[k].y)});
                wallsMinX = faces.empty() && k == 0 ? pt[k].x : std::min<double>(wallsMinX, pt[k].x);
                wallsMaxX = faces.empty() && k == 0 ? pt[k].x : std::max<double>(wallsMaxX, pt[k].x);
            }
            faces.push_back(std::move(face));
        } else if (kind == primkind::text && p->pointCount >= 4 && p->level >= 0 &&
                   std::find(verticalLabels.begin(), verticalLabels.end(), id) != verticalLabels.end()) {
            // An eighth of the label's height kept clear around it.
            const ProjectedTextBox t = projectedTextBox(chart, p, primitivePoints(p)[4].y / 8.0);
            const LabelBox box{p, t.minX, t.minY, t.maxX, t.maxY};
            if (box.maxX > box.minX && box.maxY > box.minY) labels.emplace_back(id, box);
        } else if (kind == primkind::text && p->pointCount >= 4 && p->level >= 0 &&
                   std::find(std::begin(kAcrossLabels), std::end(kAcrossLabels), id) != std::end(kAcrossLabels)) {
            const ProjectedTextBox t = projectedTextBox(chart, p, primitivePoints(p)[4].y / 8.0);
            const LabelBox box{p, t.minX, t.minY, t.maxX, t.maxY};
            if (box.maxX > box.minX && box.maxY > box.minY) across.emplace_back(id, box);
        } else if (kind == primkind::line && drawnPointCount(p) >= 2 &&
                   std::find(std::begin(kAcrossLabels), std::end(kAcrossLabels), id) != std::end(kAcrossLabels)) {
            const ChartPoint* pt = primitivePoints(p);
            ticks.push_back({id, double(pt[0].x), double(pt[0].y), double(pt[1].x), double(pt[1].y)});
        } else if (standsBesideChart(id) && kind != primkind::none && drawnPointCount(p) > 0) {
            beside.push_back(partBoxOf(chart, p));
        }
    }
    if (faces.empty()) return;
    const double wallsMiddle = (wallsMinX + wallsMaxX) / 2;
    // A column of labels: those of one identifier on one side of the
    // middle of the walls (an axis may be labelled on both sides of the
    // scene, each column moving its own way), laid out one after the other
    // along their axis. An axis labelled at the front edge of the scene and
    // again at its back edge on the same side has a column at each: they
    // move each as far as its own labels need (taken as one, the column
    // beside the back edge went as far as the front one needed to clear the
    // floor, across the page from its axis). The next label of a column
    // goes on from the last in about the direction and by about the
    // distance of the step before.
    std::map<std::pair<int32_t, bool>, std::vector<std::vector<LabelBox>>> sides;
    for (const auto& [id, label] : labels) {
        const LabelBox& box = label;
        auto& cols = sides[{id, (box.minX + box.maxX) / 2 < wallsMiddle}];
        const auto continues = [&box](const std::vector<LabelBox>& c) {
            if (c.size() < 2) return true;
            const LabelBox &a = c[c.size() - 2], &b = c.back();
            const double ux = b.minX - a.minX, uy = b.minY - a.minY;
            const double vx = box.minX - b.minX, vy = box.minY - b.minY;
            const double u = std::hypot(ux, uy), v = std::hypot(vx, vy);
            return u > 0 && v > 0 && v < 3 * u && u < 3 * v && ux * vx + uy * vy > 0.9 * u * v;
        };
        if (cols.empty() || !continues(cols.back())) cols.emplace_back();
        cols.back().push_back(box);
    }
    std::vector<std::pair<bool, std::vector<LabelBox>>> columns;
    for (auto& [key, cols] : sides)
        for (auto& c : cols) columns.emplace_back(key.second, std::move(c));
    for (const auto& entry : columns) {
        const bool leftOfMiddle = entry.first;
        const std::vector<LabelBox>& boxes = entry.second;
        // Outwards: away from the middle of the walls, in steps of half a
        // label's height, to the first place where no label meets a wall.
        // A column whose place there is taken by the legend or another part
        // beside the chart stays where it is: it would stand on that part.
        double height = 0;
        for (const LabelBox& b : boxes) height = std::max(height, b.maxY - b.minY);
        const double step = (leftOfMiddle ? -height : height) / 2;
        const auto anyMeets = [&boxes](auto meets) { return std::any_of(boxes.begin(), boxes.end(), meets); };
        int steps = 0;
        while (steps < kMostClearanceSteps &&
               anyMeets([&](const LabelBox& b) { return meetsAWall(b, steps * step, 0, faces); }))
            ++steps;
        if (steps == 0 || steps == kMostClearanceSteps ||
            anyMeets([&](const LabelBox& b) { return meetsAPart(b, steps * step, 0, beside); }))
            continue;
        const auto dx = static_cast<int32_t>(std::lround(steps * step));
        for (const LabelBox& b : boxes) {
            ChartPoint* pt = primitivePoints(b.primitive);
            for (int k = 0; k < 4; ++k) pt[k].x += dx;
        }
    }
    // Then the labels across the front, clear of the vertical labels where
    // these now stand.
    std::vector<PartBox> vertical;
    for (const auto& [id, label] : labels) vertical.push_back(partBoxOf(chart, label.primitive));
    moveAcrossLabelsOffWalls(across, faces, beside, vertical, ticks, (chart->kindFlags & kRowsAlongTicksKinds) != 0);
}
