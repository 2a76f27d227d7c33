// Curve titles of a profile spread apart on the page.
#include "chart/3d/titlespread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

// Moves the crowded curve titles of a profile by changing the points of their primitives. A first
// pass over the records collects the movable titles and the fixed boxes; a second gives each title
// the first free place and adds it to the obstacles for those after it. It needs projected points,
// and has to run before the texts are emitted for the elements to show the move.
constexpr uint32_t kSpreadProfileKind = 0x400; // Chart::kindFlags
constexpr int32_t kFirstSpreadTitle = 30004, kLastSpreadTitle = 30019;
// How far a title may go: half its height at a time.
constexpr int kMostSpreadSteps = 64;

} // namespace

void spreadCrowdedTitles(Chart* chart, int32_t n) {
    if (!(chart->kindFlags & kSpreadProfileKind) || !chart->primitives) return;
    std::vector<ProjectedTextBox> placed;
    std::vector<std::pair<ChartPrimitive*, ProjectedTextBox>> titles;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || isRecordDeleted(p) || primitiveKind(p) != primkind::text || p->pointCount < 4 || p->level < 0)
            continue;
        // The curve titles, and the depth axis's title, which stays put.
        const int32_t id = std::abs(int32_t{p->elementId});
        const bool title = id >= kFirstSpreadTitle && id <= kLastSpreadTitle;
        if (!title && id != 30001) continue;
        // An eighth of the height is kept clear on every side: a title 160 high gets 20 all round.
        const ProjectedTextBox box = projectedTextBox(chart, p, primitivePoints(p)[4].y / 8.0);
        if (!(box.maxX > box.minX && box.maxY > box.minY)) continue;
        if (title)
            titles.emplace_back(p, box);
        else
            placed.push_back(box);
    }
    // Starts only after all records are read, so a fixed title stored behind a curve title still
    // counts as an obstacle.
    for (auto& [primitive, first] : titles) {
        const ProjectedTextBox start = first;
        const double stepX = start.upX * start.height / 2, stepY = start.upY * start.height / 2;
        int steps = 0;
        const auto crowded = [&placed](const ProjectedTextBox& box) {
            return std::any_of(placed.begin(), placed.end(),
                               [&](const ProjectedTextBox& b) { return textBoxesMeet(box, b); });
        };
        while (steps < kMostSpreadSteps && crowded(shiftedTextBox(start, steps * stepX, steps * stepY))) ++steps;
        // No free place was found, so the title stays at its start instead of ending up far from
        // its axis.
        if (steps == kMostSpreadSteps) steps = 0;
        if (steps > 0) {
            // The whole shift is rounded once, so rounding errors do not add up over the steps.
            const auto dx = static_cast<int32_t>(std::lround(steps * stepX));
            const auto dy = static_cast<int32_t>(std::lround(steps * stepY));
            ChartPoint* pt = primitivePoints(primitive);
            // Only the first four slots are positions; the later ones hold size and style. An
            // equal shift keeps the baseline's direction, and with it the angle.
            for (int k = 0; k < 4; ++k) {
                pt[k].x += dx;
                pt[k].y += dy;
            }
        }
        // Recorded even when the title did not move, so that later titles avoid it too.
        placed.push_back(shiftedTextBox(start, steps * stepX, steps * stepY));
    }
}
