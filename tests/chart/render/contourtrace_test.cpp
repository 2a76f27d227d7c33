// Contour tracing on hand-made matrices, against scikit-image's marching
// squares on seeded random grids, and with memory running out.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/render/contourtrace.h"
#include "contourfixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

using Rows = std::vector<std::vector<int32_t>>;

// One grid with one level and what tracing it must leave behind. A line dropped for its size still
// counts in records, so records can be 1 while text is empty.
struct TraceCase {
    const char* name;
    Rows values;
    int32_t step;
    int32_t level;
    bool filled;
    int32_t records;  // line records of the level, empty ones included
    std::string text; // the points of the one kept line, "" for none
    // 1 for a line round high nodes, 0 for a hole round low ones.
    int16_t side;
};

// Cuts are interpolated between neighbouring nodes and rounded. With 0 and 10 at level 5 the cut
// lies halfway, at 150 for a step of 100; with a step of 8 the same line is only 8 wide and is
// dropped. In the pit case the cut lies 5/9 of a step from the 0 node, which gives 100 + 56 = 156
// and 100 - 56 = 44.
const TraceCase kTraceCases[] = {
    {"frame of a filled level above the whole border",
     {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
     100,
     3,
     true,
     1,
     "(200,0) (200,0) (0,0) (0,0) (0,200) (0,200) (200,200) (200,200) (200,0) (200,0)",
     1},
    {"no frame for a level that is not filled", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 100, 3, false, 0, "", 0},
    {"one high node inside",
     {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}},
     100,
     5,
     false,
     1,
     "(150,100) (100,50) (50,100) (100,150) (150,100)",
     1},
    {"a box under 10 trace units is kept empty", {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}}, 8, 5, false, 1, "", 0},
    {"a ridge crossing the grid is closed along the borders it meets",
     {{0, 0, 10, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 10, 0, 0}},
     100,
     5,
     false,
     1,
     "(150,100) (150,200) (150,200) (150,200) (250,200) (250,200) (250,100) (250,0) (250,0) (250,0) (150,0) "
     "(150,0) (150,100)",
     1},
    {"a pit in a high plateau is a hole",
     {{9, 9, 9}, {9, 0, 9}, {9, 9, 9}},
     100,
     5,
     false,
     1,
     "(156,100) (100,44) (44,100) (100,156) (156,100)",
     0},
};

TEST(ContourTrace, HandMadeMatrices) {
    for (const TraceCase& t : kTraceCases) {
        SCOPED_TRACE(t.name);
        auto grid = makeContourGrid(t.values, t.step, {t.level}, t.filled);
        // The result is 1 when the level got a record, even an empty one. It is 0 both for a level
        // without lines and after a failed allocation, so only the chart's error bit tells those
        // two apart.
        const int16_t traced = traceGridLevel(*grid, 0);
        const ContourLevel& level = grid->table.levels[0];
        EXPECT_EQ(level.lineCount, t.records);
        EXPECT_EQ(traced, t.records > 0 ? 1 : 0);
        const auto kept = keptLines(*grid, 0);
        if (t.text.empty()) {
            EXPECT_TRUE(kept.empty());
            // A dropped line keeps its record, with no points and -1 for both width and height.
            for (int32_t n = 0; n < level.lineCount; ++n) {
                EXPECT_EQ(level.lines[n].pointCount, 0);
                EXPECT_EQ(level.lines[n].width, -1);
                EXPECT_EQ(level.lines[n].height, -1);
            }
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        // Compares the exact text, so the starting point, the direction of the walk and the
        // repeated border points are all fixed by the case.
        EXPECT_EQ(pointText(*kept[0]), t.text);
        EXPECT_EQ(kept[0]->side, t.side);
        EXPECT_EQ(grid->chart->stateFlags & chartstate::error, 0u);
    }
}

// Nodes equal to the level are high, so that the renderer's first level, one
// trace unit above the minimum, leaves only the minimum nodes outside.
TEST(ContourTrace, NodesAtTheLevelCountAsHigh) {
    // Between a border 0 and a neighbouring 1 the level 1 is reached after a full step, so the
    // line runs through the nodes at 100 and 300 instead of between nodes.
    const Rows values = {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, 3, 1, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}};
    auto grid = makeContourGrid(values, 100, {1});
    traceGridLevel(*grid, 0);
    const auto kept = keptLines(*grid, 0);
    ASSERT_EQ(kept.size(), 1u);
    const ContourLine& line = *kept[0];
    EXPECT_EQ(line.side, 1);
    // The cuts are the level nodes themselves.
    EXPECT_EQ(line.minFirst, 100);
    EXPECT_EQ(line.maxFirst, 300);
    EXPECT_EQ(line.minSecond, 100);
    EXPECT_EQ(line.maxSecond, 300);
    EXPECT_TRUE(containsPoint(line, 200, 200));
    EXPECT_FALSE(containsPoint(line, 0, 0));
    EXPECT_FALSE(containsPoint(line, 400, 200));
}

// A cell with one diagonal high and the other low joins the two high nodes
// into one line, whichever diagonal it is.
TEST(ContourTrace, SaddleCellsJoinTheHighDiagonal) {
    struct Saddle {
        const char* name;
        Rows values;
        // Places are given as first, second, which is column before row: values[1][2] lies at
        // (200, 100).
        int32_t highs[2][2];
        int32_t lows[2][2];
        const char* text;
    };
    // All four edges of the middle cell are cut halfway. In the anti-diagonal case the pieces
    // (150,200)-(200,150) and (150,100)-(100,150) cut off the two low corners, which leaves the
    // high ones connected through the middle.
    const Saddle cases[] = {
        {"anti-diagonal",
         {{0, 0, 0, 0}, {0, 0, 10, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}},
         {{200, 100}, {100, 200}},
         {{100, 100}, {200, 200}},
         "(150,200) (200,150) (250,100) (200,50) (150,100) (100,150) (50,200) (100,250) (150,200)"},
        {"main diagonal",
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}},
         {{100, 100}, {200, 200}},
         {{200, 100}, {100, 200}},
         "(250,200) (200,150) (150,100) (100,50) (50,100) (100,150) (150,200) (200,250) (250,200)"},
    };
    for (const Saddle& s : cases) {
        SCOPED_TRACE(s.name);
        auto grid = makeContourGrid(s.values, 100, {5});
        traceGridLevel(*grid, 0);
        const auto kept = keptLines(*grid, 0);
        // Two separate rings here would mean that the cell had split its high nodes.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(pointText(*kept[0]), s.text);
        EXPECT_TRUE(isClosed(*kept[0]));
        for (const auto& h : s.highs) EXPECT_TRUE(containsPoint(*kept[0], h[0], h[1]));
        for (const auto& l : s.lows) EXPECT_FALSE(containsPoint(*kept[0], l[0], l[1]));
    }
}

// A walk that reaches a border on the wrong side of its node, or is given a
// direction that does not exist, ends with a debug message; nothing else.
TEST(ContourTrace, LostWalksEndWithADebugMessage) {
    // A start node and direction for a single findCuts call, with the one message expected from
    // it.
    struct Lost {
        Rows values;
        int16_t direction;
        int32_t i;
        int32_t j;
        const char* message;
    };
    const Rows low = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const Rows high = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    // Each message names the border node where the walk ended, which need not be the start:
    // direction 0 from column 2 ends at column 3, and direction 1 from row 2 ends at row 3.
    // Directions 0 to 3 lead right, down, left and up; 7 is none of them.
    const Lost cases[] = {
        {low, 3, 1, 1, "goclockTop row: 1 column: 1"},     {low, 0, 1, 2, "goclockRight row: 1 column: 3"},
        {high, 1, 2, 1, "goclockBottom row: 3 column: 1"}, {high, 2, 1, 1, "goclockLeft row: 1 column: 1"},
        {low, 7, 1, 1, "No such border in findCuts"},
    };
    for (const Lost& t : cases) {
        SCOPED_TRACE(t.message);
        auto grid = makeContourGrid(t.values, 100, {5});
        // findCuts is called directly here, without traceLevelContours, so the test has to fill in
        // the table, the level and the direction itself.
        grid->context.table = &grid->table;
        grid->context.levelIndex = 0;
        grid->context.level = 5;
        grid->context.direction = t.direction;
        // Drops the messages of the previous case, so that the count below covers this walk alone.
        clearDebugLines();
        EXPECT_FALSE(findCuts(&grid->context, t.i, t.j));
        // Handing over a point after the lost walk must not add a second message.
        recordLinePoint(&grid->context, 0, 0, 2);
        const std::vector<std::string> lines = shownDebugLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], t.message);
    }
    clearDebugLines();
}

struct ReferenceContour {
    bool closed;
    std::vector<std::pair<double, double>> points; // first, second in trace units
};

// scikit-image's contours of each grid at its level, in trace units of the
// grid step.
std::vector<std::vector<ReferenceContour>> referenceContours(const std::vector<Rows>& grids,
                                                             const std::vector<double>& levels, int32_t step) {
    const std::string input = std::string(QAVO_BINARY_DIR) + "/contour-reference-input.txt";
    // Each grid is written as a header of rows, columns and level, followed by its values row by
    // row.
    if (FILE* f = std::fopen(input.c_str(), "w")) {
        for (size_t g = 0; g < grids.size(); ++g) {
            std::fprintf(f, "%zu %zu %.3f\n", grids[g].size(), grids[g][0].size(), levels[g]);
            for (const auto& row : grids[g]) {
                for (int32_t v : row) std::fprintf(f, "%d ", v);
                std::fputc('\n', f);
            }
        }
        // The file must be closed before the script starts, or buffered text might not have
        // reached it yet.
        std::fclose(f);
    }
    const std::string command =
        std::string("/usr/bin/python3 ") + QAVO_FIXTURES + "/chart/contour_reference.py < " + input;
    std::vector<std::vector<ReferenceContour>> out;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe the result is empty, and the caller's check on the number of grids fails.
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        // A "grid" line opens the list of the next grid, so a grid without contours still gets an
        // empty entry and the indexes stay in step with the input.
        if (what == "grid") {
            out.emplace_back();
            continue;
        }
        if (out.empty()) break;
        ReferenceContour c{what == "closed", {}};
        int n = 0;
        words >> n;
        for (int k = 0; k < n; ++k) {
            double row = 0;
            double column = 0;
            words >> row >> column;
            // The script gives row before column; the swap matches LinePoint, where first runs
            // along the columns.
            c.points.emplace_back(column * step, row * step);
        }
        out.back().push_back(c);
    }
    return out;
}

// True for a point on one of the four outer edges, where right and bottom are the coordinates of
// the last column and row.
bool onFrame(const LinePoint& p, int32_t right, int32_t bottom) {
    return p.first == 0 || p.second == 0 || p.first == right || p.second == bottom;
}

TEST(ContourTrace, AgreesWithScikitImageOnRandomGrids) {
    // Nodes 1000 apart: the smallest corner a line can cut off (5 % of a
    // step) stays above the 10 trace units below which lines are dropped.
    constexpr int32_t kStep = 1000;
    constexpr int32_t kScale = 1000; // trace units of one value step
    std::vector<Rows> grids;
    std::vector<double> levels;
    std::vector<int32_t> traceLevels;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Sizes run from 3 to 20 nodes each way. The generator's sequence is fixed by the
        // standard, so a seed gives the same grid everywhere; adding or reordering draws changes
        // all that follows for that seed.
        const int32_t rows = 3 + static_cast<int32_t>(random() % 18);
        const int32_t columns = 3 + static_cast<int32_t>(random() % 18);
        Rows values(static_cast<size_t>(rows), std::vector<int32_t>(static_cast<size_t>(columns)));
        for (auto& row : values)
            for (int32_t& v : row) v = static_cast<int32_t>(random() % 11);
        // Levels run from 0.5 to 9.5 and node values are whole, so no node equals the level and
        // the tracer's rule for equal nodes plays no part in the comparison. The shortest cut is
        // 0.5 / 10 of a step, or 50 trace units.
        const int32_t below = static_cast<int32_t>(random() % 10);
        grids.push_back(values);
        levels.push_back(below + 0.5);
        // The tracer takes whole numbers, so level 3.5 becomes 3500 and the node values are
        // multiplied by the same 1000 below.
        traceLevels.push_back(below * kScale + kScale / 2);
    }
    const auto reference = referenceContours(grids, levels, kStep);
    ASSERT_EQ(reference.size(), grids.size()) << "scikit-image (python3-skimage) gave no answer";

    for (size_t g = 0; g < grids.size(); ++g) {
        SCOPED_TRACE("seed " + std::to_string(g + 1));
        Rows scaled = grids[g];
        for (auto& row : scaled)
            for (int32_t& v : row) v *= kScale;
        // The level is filled so that a grid with a high border all round also gets its frame
        // line. Without it the high nodes there would lie in no outer line and the depth check
        // would fail.
        auto grid = makeContourGrid(scaled, kStep, {traceLevels[g]}, true);
        traceGridLevel(*grid, 0);
        const int32_t right = (static_cast<int32_t>(scaled[0].size()) - 1) * kStep;
        const int32_t bottom = (static_cast<int32_t>(scaled.size()) - 1) * kStep;

        std::vector<std::pair<double, double>> vertices;
        int32_t referenceClosed = 0;
        for (const ReferenceContour& c : reference[g]) {
            vertices.insert(vertices.end(), c.points.begin(), c.points.end());
            if (c.closed) ++referenceClosed;
        }
        // Sorted by first and then second, as the binary search in nearReference requires.
        std::sort(vertices.begin(), vertices.end());
        // Looks for a reference vertex within one trace unit, which leaves room for the tracer's
        // rounding to whole numbers. The search starts at the first vertex with first >= p.first -
        // 1; the -1e300 makes sure that none with that same first is passed over.
        auto nearReference = [&vertices](const LinePoint& p) {
            auto it = std::lower_bound(vertices.begin(), vertices.end(), std::make_pair(p.first - 1.0, -1e300));
            for (; it != vertices.end() && it->first <= p.first + 1.0; ++it) {
                if (std::hypot(it->first - p.first, it->second - p.second) <= 1.0) return true;
            }
            return false;
        };

        int32_t closedInterior = 0;
        const auto kept = keptLines(*grid, 0);
        for (const ContourLine* line : kept) {
            EXPECT_TRUE(isClosed(*line)) << pointText(*line);
            bool touchesFrame = false;
            for (int32_t k = 0; k < line->pointCount; ++k) {
                const LinePoint& p = line->points[k];
                EXPECT_TRUE(p.first >= 0 && p.first <= right && p.second >= 0 && p.second <= bottom);
                // The tracer closes lines along the border while the reference leaves them open
                // there, so points on the frame have no counterpart to look for.
                if (onFrame(p, right, bottom)) {
                    touchesFrame = true;
                    continue;
                }
                EXPECT_TRUE(nearReference(p)) << "(" << p.first << "," << p.second << ")";
            }
            if (!touchesFrame) ++closedInterior;
        }
        // Lines on the frame are left out of the count because their reference contours are open.
        // A ring inside the grid must be closed in both.
        EXPECT_EQ(closedInterior, referenceClosed);

        // Each node lies inside one more outer line than holes when it is
        // high, and inside as many when it is low.
        for (size_t r = 0; r < scaled.size(); ++r) {
            for (size_t c = 0; c < scaled[r].size(); ++c) {
                // Outer lines add 1 and holes take 1 away: a low node in a pit of a high plateau
                // gets 1 - 1 = 0, a high node on an island in that pit gets 1 - 1 + 1 = 1. A high
                // border node may lie on its line, which counts as inside.
                int32_t depth = 0;
                for (const ContourLine* line : kept) {
                    if (containsPoint(*line, static_cast<int32_t>(c) * kStep, static_cast<int32_t>(r) * kStep))
                        depth += line->side ? 1 : -1;
                }
                EXPECT_EQ(depth, scaled[r][c] >= traceLevels[g] ? 1 : 0) << "node " << r << "," << c;
            }
        }
    }
}

// Memory running out at any allocation of the tracer: the error bit is set,
// the lines ended before stay as they were traced, nothing leaks.
TEST(ContourTrace, LackOfMemoryKeepsTheLinesTracedSoFar) {
    Rows values(12, std::vector<int32_t>(14));
    std::mt19937 random(7);
    for (auto& row : values)
        for (int32_t& v : row) v = static_cast<int32_t>(random() % 11) * 100;
    // The undisturbed trace that the failing ones are compared with; it has to outlive the loop,
    // since reference points into it.
    auto whole = makeContourGrid(values, 100, {450}, true);
    traceGridLevel(*whole, 0);
    const ContourLevel& reference = whole->table.levels[0];
    ASSERT_GT(reference.lineCount, 3);

    bool reachedEnd = false;
    // Fails the first allocation, then the second, and so on, until a trace gets through without
    // reaching the failing one. By then each allocation the tracer makes has failed once; the
    // limit of 400 only stops a loop that would not end.
    for (int32_t n = 1; n < 400 && !reachedEnd; ++n) {
        auto grid = makeContourGrid(values, 100, {450}, true);
        // Set after the grid is built, so that the failure falls in the trace and not in
        // makeContourGrid.
        failAllocation(n);
        const int16_t traced = traceGridLevel(*grid, 0);
        // Read before the next call switches the failing off again.
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            reachedEnd = true;
            EXPECT_EQ(traced, 1);
            continue;
        }
        SCOPED_TRACE("allocation " + std::to_string(n));
        EXPECT_EQ(traced, 0);
        EXPECT_NE(grid->chart->stateFlags & chartstate::error, 0u);
        const ContourLevel& level = grid->table.levels[0];
        ASSERT_LE(level.lineCount, reference.lineCount);
        for (int32_t k = 0; k + 1 < level.lineCount; ++k)
            EXPECT_EQ(pointText(level.lines[k]), pointText(reference.lines[k])) << "line " << k;
    }
    // Fails when no trace ran to its end within the limit, in which case later allocations would
    // have gone untested.
    EXPECT_TRUE(reachedEnd);
}

} // namespace
