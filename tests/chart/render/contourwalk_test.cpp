// Walking contour lines in drawing units: label places and the copy with
// gaps, hachure ticks, the chord stepping and the point-in-polygon test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/chartgeometry.h"
#include "chart/model/chart.h"
#include "chart/render/contourwalk.h"
#include "framework/base/memory.h"
#include "tests/support/allocfail.h"

namespace contourwalk_test {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Levels of lines given as closed point lists (the first point repeated at
// the end), with the context of a flat chart on a frame of 0..10000.
struct WalkWorld {
    ContourLevelTable table{};
    TraceContext context{};
    std::unique_ptr<Chart> chart = std::make_unique<Chart>();

    explicit WalkWorld(int32_t levels) {
        allocLevelTable(&table, levels);
        for (int32_t k = 0; k < levels; ++k) table.levels[k].mainLevel = 1;
        context.frameFirst0 = 0;
        context.frameFirst1 = 10000;
        context.frameSecond0 = 0;
        context.frameSecond1 = 10000;
        context.labelSpacing = 2000;
        context.hachureSpacing = 300;
        context.hachureLength = 100;
        context.labelWidth = 1000;
        context.labelHeight = 300;
        context.labelsOn = 1;
    }
    WalkWorld(const WalkWorld&) = delete;
    WalkWorld& operator=(const WalkWorld&) = delete;
    ~WalkWorld() { freeLevelTable(&table); }

    int32_t addLine(int32_t level, const Points& points, int16_t side = 1) {
        ContourLevel& l = table.levels[level];
        l.lines =
            static_cast<ContourLine*>(reallocMem(l.lines, static_cast<int32_t>(sizeof(ContourLine)) * (l.lineCount + 1),
                                                 static_cast<int32_t>(sizeof(ContourLine)) * l.lineCount));
        ContourLine& line = l.lines[l.lineCount];
        line = ContourLine{};
        line.side = side;
        line.minFirst = line.minSecond = 6000000;
        line.maxFirst = line.maxSecond = -6000000;
        for (const auto& [x, y] : points) {
            const LinePoint p{x, y, 1};
            appendLinePoints(&line, &p, 1);
            line.minFirst = std::min(line.minFirst, x);
            line.maxFirst = std::max(line.maxFirst, x);
            line.minSecond = std::min(line.minSecond, y);
            line.maxSecond = std::max(line.maxSecond, y);
        }
        line.width = line.maxFirst - line.minFirst;
        line.height = line.maxSecond - line.minSecond;
        l.lineCapacity = ++l.lineCount;
        return l.lineCount - 1;
    }
    ContourLine& line(int32_t level, int32_t index) { return table.levels[level].lines[index]; }
    int16_t walk(int32_t level, int32_t index, int16_t mode) {
        return walkLinePath(chart.get(), &context, &table, level, index, &line(level, index), mode);
    }
};

Points pointsOf(const ContourLine& line) {
    Points out;
    for (int32_t k = 0; k < line.pointCount; ++k) out.emplace_back(line.points[k].first, line.points[k].second);
    return out;
}

Points rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A closed polygon of n points round (cx, cy), clockwise.
Points ring(int32_t cx, int32_t cy, int32_t r, int32_t n) {
    Points out;
    for (int32_t k = 0; k <= n; ++k) {
        const double a = -2 * std::numbers::pi * (k % n) / n;
        out.emplace_back(cx + static_cast<int32_t>(std::lround(r * std::cos(a))),
                         cy + static_cast<int32_t>(std::lround(r * std::sin(a))));
    }
    return out;
}
// A star of n spikes between the radii r and s: edges that turn in and out.
Points star(int32_t cx, int32_t cy, int32_t r, int32_t s, int32_t n) {
    Points out;
    for (int32_t k = 0; k <= 2 * n; ++k) {
        const double a = 2 * std::numbers::pi * (k % (2 * n)) / (2 * n);
        const int32_t radius = k % 2 ? s : r;
        out.emplace_back(cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                         cy + static_cast<int32_t>(std::lround(radius * std::sin(a))));
    }
    return out;
}

struct LabelCase {
    const char* name;
    Points line;
    int32_t labels;
    int32_t firstX; // start of the first label's chord
    int32_t firstY;
};

TEST(ContourWalk, LabelPlacesOnSingleLines) {
    const LabelCase cases[] = {
        {"a line along the frame only", rectangle(0, 0, 10000, 10000), 0, 0, 0},
        {"a line shorter than the label's chord", rectangle(4000, 4000, 4300, 4300), 0, 0, 0},
        {"the first label at the first point off the frame",
         {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}, {0, 0}},
         1,
         5000,
         0},
        {"a line well inside gets labels a spacing apart", rectangle(1000, 3000, 9000, 5000), 4, 1000, 3000},
    };
    for (const LabelCase& t : cases) {
        SCOPED_TRACE(t.name);
        WalkWorld world(1);
        world.addLine(0, t.line);
        ASSERT_EQ(world.walk(0, 0, walkmode::labels), 1);
        const ContourLine& line = world.line(0, 0);
        ASSERT_NE(line.gapped, nullptr);
        if (t.labels == 0) {
            EXPECT_EQ(line.labelCount, 0);
            // The gapped copy is the whole line.
            EXPECT_EQ(pointsOf(*line.gapped).size(), t.line.size());
            for (int32_t k = 0; k < line.gapped->pointCount; ++k) EXPECT_EQ(line.gapped->points[k].flag, 1);
            continue;
        }
        ASSERT_GE(line.labelCount, t.labels);
        EXPECT_EQ(line.labels[0].startX, t.firstX);
        EXPECT_EQ(line.labels[0].startY, t.firstY);
        for (int32_t k = 0; k < line.labelCount; ++k) {
            const LabelPlace& p = line.labels[k];
            EXPECT_NEAR(std::hypot(p.endX - p.startX, p.endY - p.startY), 1000, 1.5);
            EXPECT_GE(p.minX, 0);
            EXPECT_LE(p.maxX, 10000);
            EXPECT_GE(p.minY, 0);
            EXPECT_LE(p.maxY, 10000);
        }
        // The copy resumes after each gap with flag 3, at the chord's end.
        int32_t resumes = 0;
        for (int32_t k = 0; k < line.gapped->pointCount; ++k) {
            const LinePoint& q = line.gapped->points[k];
            if (q.flag != 3) continue;
            const LabelPlace& p = line.labels[resumes];
            EXPECT_EQ(q.first, p.endX);
            EXPECT_EQ(q.second, p.endY);
            ASSERT_GT(k, 0);
            EXPECT_EQ(line.gapped->points[k - 1].first, p.startX);
            EXPECT_EQ(line.gapped->points[k - 1].second, p.startY);
            ++resumes;
        }
        EXPECT_EQ(resumes, line.labelCount);
        const LinePoint& last = line.gapped->points[line.gapped->pointCount - 1];
        EXPECT_EQ(last.first, line.gapped->points[0].first);
        EXPECT_EQ(last.second, line.gapped->points[0].second);
    }
}

// Labels 1000 wide on a 20000 long line: the first at the start, the next
// half a spacing after its end, then a full spacing after each.
TEST(ContourWalk, LabelsFollowTheSpacing) {
    WalkWorld world(1);
    world.addLine(0, rectangle(1000, 3000, 9000, 5000));
    world.walk(0, 0, walkmode::labels);
    const ContourLine& line = world.line(0, 0);
    ASSERT_GE(line.labelCount, 4);
    EXPECT_EQ(line.labels[1].startX, 3000); // 1000 + 1000 + 2000 / 2
    EXPECT_EQ(line.labels[2].startX, 6000); // 4000 + 2000
    EXPECT_EQ(line.labels[2].startY, 3000);
    EXPECT_EQ(line.labels[3].startX, 9000); // round the corner: 7000 + 2000
    EXPECT_EQ(line.labels[3].startY, 3000);
}

// A stretch along the frame inside the line gets no label: the walk goes on
// at the first segment that leaves the frame, and the next label follows
// half a spacing after the one placed there.
TEST(ContourWalk, FrameStretchesAreSkipped) {
    WalkWorld world(1);
    world.addLine(0, {{1000, 3000}, {1000, 0}, {9000, 0}, {9000, 3000}, {1000, 3000}});
    world.walk(0, 0, walkmode::labels);
    const ContourLine& line = world.line(0, 0);
    Points starts;
    for (int32_t k = 0; k < line.labelCount; ++k) starts.emplace_back(line.labels[k].startX, line.labels[k].startY);
    const Points expected = {{1000, 3000}, {1000, 1000}, {9000, 0}, {9000, 2000}, {7000, 3000}, {4000, 3000}};
    EXPECT_EQ(starts, expected);
}

// A label whose box would reach past the frame is not placed; the walk goes
// on a spacing further from the refused chord's end.
TEST(ContourWalk, LabelBoxPastTheFrameIsSkipped) {
    WalkWorld world(1);
    world.addLine(0, {{1000, 9900}, {9000, 9900}, {9000, 5000}, {1000, 5000}, {1000, 9900}});
    world.walk(0, 0, walkmode::labels);
    const ContourLine& line = world.line(0, 0);
    ASSERT_GE(line.labelCount, 1);
    for (int32_t k = 0; k < line.labelCount; ++k) EXPECT_LE(line.labels[k].maxY, 10000);
    // Refused chords 1000-2000, 4000-5000 and 7000-8000 along the top; the
    // next current point lies a spacing (chord) after (8000, 9900).
    const LabelPlace& first = line.labels[0];
    EXPECT_EQ(first.startX, 9000);
    EXPECT_NEAR(std::hypot(first.startX - 8000, first.startY - 9900), 2000, 1.5);
}

// A neighbour line across the first chord moves the label on by
// max(spacing / 10, 200) until it is free.
TEST(ContourWalk, LabelsMoveOffNeighbourLines) {
    struct MoveCase {
        int32_t spacing;
        int32_t firstX;
    };
    for (const MoveCase& t : {MoveCase{2000, 1800}, MoveCase{3000, 1900}, MoveCase{1000, 1800}}) {
        SCOPED_TRACE(t.spacing);
        WalkWorld world(1);
        world.context.labelSpacing = t.spacing;
        world.addLine(0, rectangle(1000, 5000, 9000, 3000));
        world.addLine(0, rectangle(1400, 4000, 1600, 6000));
        world.walk(0, 0, walkmode::labels);
        const ContourLine& line = world.line(0, 0);
        ASSERT_GE(line.labelCount, 1);
        EXPECT_EQ(line.labels[0].startX, t.firstX);
        EXPECT_EQ(line.labels[0].startY, 5000);
    }
}

// Among many lines the label still sees every neighbour that reaches into
// its rectangle, wherever that neighbour lies under it: 400 small rings
// elsewhere on the frame, and a neighbour under the right half of the first
// chord.
TEST(ContourWalk, LabelsSeeNeighboursAmongManyLines) {
    WalkWorld world(1);
    world.addLine(0, rectangle(1000, 5000, 9000, 3000));
    world.addLine(0, rectangle(1800, 4000, 1900, 6000));
    for (int32_t r = 0; r < 20; ++r)
        for (int32_t c = 0; c < 20; ++c)
            world.addLine(0, rectangle(c * 500, 7000 + r * 150, c * 500 + 100, 7000 + r * 150 + 100));
    world.walk(0, 0, walkmode::labels);
    const ContourLine& line = world.line(0, 0);
    ASSERT_GE(line.labelCount, 1);
    EXPECT_EQ(line.labels[0].startX, 2000);
    EXPECT_EQ(line.labels[0].startY, 5000);
}

// A neighbour running beside the whole line leaves no free place: the label
// is dropped and the copy is the whole line.
TEST(ContourWalk, CrowdedLineDropsItsLabel) {
    WalkWorld world(1);
    world.addLine(0, rectangle(1000, 5000, 9000, 4900));
    world.addLine(0, rectangle(900, 5050, 9100, 4850));
    world.walk(0, 0, walkmode::labels);
    const ContourLine& line = world.line(0, 0);
    EXPECT_EQ(line.labelCount, 0);
    ASSERT_NE(line.gapped, nullptr);
    EXPECT_EQ(line.gapped->pointCount, 5);
}

// Two levels whose lines run 200 apart: their lines never cross the other's
// label, but the labels would overlap. The upper level's label gives way to
// the lower one's in the flat view with labels on: the lower labels lie at
// 1000-2000 and 3000-4000, so the first free place is at 4200.
TEST(ContourWalk, LabelsGiveWayToLowerLevelLabels) {
    struct Case {
        const char* name;
        int16_t view3D;
        int16_t labelsOn;
        int32_t upperX;
    };
    const Case cases[] = {
        {"flat, labels on", 0, 1, 4200},
        {"flat, labels off", 0, 0, 1000},
        {"3-D view", 1, 1, 1000},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        WalkWorld world(2);
        world.context.view3D = t.view3D;
        world.context.labelsOn = t.labelsOn;
        world.addLine(0, rectangle(1000, 5000, 9000, 3000));
        world.addLine(1, rectangle(1000, 5200, 9000, 7000));
        world.walk(0, 0, walkmode::labels);
        world.walk(1, 0, walkmode::labels);
        ASSERT_GE(world.line(0, 0).labelCount, 1);
        EXPECT_EQ(world.line(0, 0).labels[0].startX, 1000);
        ASSERT_GE(world.line(1, 0).labelCount, 1);
        EXPECT_EQ(world.line(1, 0).labels[0].startX, t.upperX);
    }
}

// A depression line with 0.3 cm between ticks of 0.1 cm: every tick starts
// on the line, has the hachure length and points into the line's region;
// none in a label gap, none leaving the frame.
TEST(ContourWalk, HachuresPointIntoTheDepression) {
    struct Case {
        const char* name;
        Points line;
        bool labels;
        int32_t frameRight;
    };
    const Case cases[] = {
        {"clockwise", {{2000, 2000}, {2000, 8000}, {8000, 8000}, {8000, 2000}, {2000, 2000}}, false, 10000},
        {"anticlockwise", rectangle(2000, 2000, 8000, 8000), false, 10000},
        {"slanted", {{5000, 1000}, {9000, 5000}, {5000, 9000}, {1000, 5000}, {5000, 1000}}, false, 10000},
        {"a ring of many points", ring(5000, 5000, 3000, 200), false, 10000},
        {"a star of many points", star(5000, 5000, 3500, 1500, 60), false, 10000},
        {"with label gaps", rectangle(2000, 2000, 8000, 8000), true, 10000},
        {"past the frame", rectangle(2000, 2000, 8000, 8000), false, 6000},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        WalkWorld world(1);
        world.context.frameFirst1 = t.frameRight;
        world.addLine(0, t.line, 0);
        if (t.labels) ASSERT_EQ(world.walk(0, 0, walkmode::labels), 1);
        ASSERT_EQ(world.walk(0, 0, walkmode::hachures), 1);
        const ContourLine& line = world.line(0, 0);
        const ContourLine& record = t.labels ? *line.gapped : line;
        if (t.labels) {
            ASSERT_GT(line.labelCount, 0);
            EXPECT_EQ(line.hachureCount, 0);
        }
        ASSERT_GT(record.hachureCount, 20);
        ASSERT_EQ(record.hachureCount % 2, 0);
        for (int32_t k = 0; k < record.hachureCount; k += 2) {
            const LinePoint& a = record.hachures[k];
            const LinePoint& b = record.hachures[k + 1];
            EXPECT_NEAR(std::hypot(b.first - a.first, b.second - a.second), 100, 1.5);
            EXPECT_TRUE(insidePolygon(&line.points[0].first, &line.points[0].second, sizeof(LinePoint), line.pointCount,
                                      b.first, b.second));
            EXPECT_LE(b.first, t.frameRight);
            EXPECT_LE(a.first, t.frameRight);
            for (int32_t m = 0; m < line.labelCount; ++m) {
                const LabelPlace& p = line.labels[m];
                const bool betweenEnds =
                    (a.first - p.startX) * (a.first - p.endX) < 0 || (a.second - p.startY) * (a.second - p.endY) < 0;
                const bool onChord =
                    (a.first == p.startX && p.startX == p.endX) || (a.second == p.startY && p.startY == p.endY);
                EXPECT_FALSE(betweenEnds && onChord) << "tick in a label gap at " << a.first << "," << a.second;
            }
        }
        if (!t.labels && t.line.size() < 10) { // the first tick at the first corner
            EXPECT_EQ(record.hachures[0].first, record.points[0].first);
            EXPECT_EQ(record.hachures[0].second, record.points[0].second);
        }
    }
}

struct InsideCase {
    const char* name;
    Points polygon;
    int32_t x;
    int32_t y;
    bool inside;
};

TEST(ContourWalk, InsidePolygon) {
    const Points diamond = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Points notch = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
    const InsideCase cases[] = {
        {"inside at the height of two vertices", diamond, 5, 5, true},
        {"left of a vertex, ray through both vertices", diamond, -3, 5, false},
        {"right of the polygon at a vertex's height", diamond, 12, 5, false},
        {"on a vertex", diamond, 10, 5, true},
        {"on a vertical edge", square, 10, 4, true},
        {"on a horizontal edge", square, 4, 10, true},
        {"ray along a horizontal edge from outside", square, -5, 10, false},
        {"ray along a horizontal edge from inside", square, 3, 0, true},
        {"below the notch's vertex", notch, 5, 4, true},
        {"in the notch above its vertex", notch, 5, 8, false},
        {"ray through the notch's vertex from outside", notch, -2, 5, false},
        {"outside below", square, 5, -1, false},
    };
    for (const InsideCase& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<int32_t> xy;
        for (const auto& [x, y] : t.polygon) {
            xy.push_back(x);
            xy.push_back(y);
        }
        EXPECT_EQ(
            insidePolygon(&xy[0], &xy[1], 2 * sizeof(int32_t), static_cast<int32_t>(t.polygon.size()), t.x, t.y) != 0,
            t.inside);
    }
}

struct StepCase {
    const char* name;
    Points line; // the walked points, closed by the walk
    WalkCursor from;
    int32_t distance;
    bool found;
    WalkCursor to;
};

TEST(ContourWalk, ChordStepping) {
    const Points square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const StepCase cases[] = {
        {"along a horizontal segment", square, {0, 0, 0}, 400, true, {0, 400, 0}},
        {"along a vertical segment", square, {1, 1000, 200}, 300, true, {1, 1000, 500}},
        {"to the segment's end exactly", square, {0, 200, 0}, 800, true, {0, 1000, 0}},
        {"round a corner by the circle", square, {0, 600, 0}, 500, true, {1, 1000, 300}},
        {"a slanted segment", {{0, 0}, {3000, 4000}, {0, 4000}}, {0, 0, 0}, 1000, true, {0, 600, 800}},
        {"over a repeated point",
         {{0, 0}, {500, 0}, {500, 0}, {500, 500}, {0, 500}},
         {0, 0, 0},
         700,
         true,
         {2, 500, 490}},
        {"back to the first segment fails", square, {3, 0, 900}, 1500, false, {0, 0, 0}},
    };
    for (const StepCase& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<LinePoint> points;
        for (const auto& [x, y] : t.line) points.push_back(LinePoint{x, y, 1});
        WalkCursor to{-1, 0, 0};
        const bool found =
            stepAlongLine(points.data(), static_cast<int32_t>(points.size()), 0, t.from, t.distance, &to);
        EXPECT_EQ(found, t.found);
        if (!t.found) continue;
        EXPECT_EQ(to.segment, t.to.segment);
        EXPECT_EQ(to.x, t.to.x);
        EXPECT_EQ(to.y, t.to.y);
    }
}

// Memory running out at each allocation of the walker: the error bit is
// set, the result is 0 and nothing leaks (the table is freed as usual).
TEST(ContourWalk, LackOfMemorySetsTheErrorBit) {
    bool reachedEnd = false;
    for (int32_t n = 1; n < 100 && !reachedEnd; ++n) {
        WalkWorld world(1);
        world.addLine(0, rectangle(1000, 3000, 9000, 5000), 0);
        failAllocation(n);
        const int16_t labels = world.walk(0, 0, walkmode::labels);
        const int16_t ticks = labels ? world.walk(0, 0, walkmode::hachures) : 0;
        const bool failed = allocationFailed();
        failAllocation(0);
        SCOPED_TRACE(n);
        if (!failed) {
            reachedEnd = true;
            EXPECT_EQ(labels, 1);
            EXPECT_EQ(ticks, 1);
            EXPECT_EQ(world.chart->stateFlags & chartstate::error, 0u);
            continue;
        }
        EXPECT_EQ(labels && ticks, false);
        EXPECT_NE(world.chart->stateFlags & chartstate::error, 0u);
    }
    EXPECT_TRUE(reachedEnd);
}

} // namespace
} // namespace contourwalk_test
