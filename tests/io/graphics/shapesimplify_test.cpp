// The simplification passes of the shape import on small hand-made rings:
// duplicates, spikes, small loops, collinear points, the minimum size, and
// the whole simplification of a part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/graphics/shapesimplify.h"

namespace shapesimplify_test {

using Ring = std::vector<std::pair<int32_t, int32_t>>;

// Builds the input for a pass or for the whole simplification, with the third member of each point
// starting at 0. The passes edit their vector in place, so the tests hand them this fresh copy and
// the tables stay unchanged.
std::vector<ShapePoint> pointsOf(const Ring& ring) {
    std::vector<ShapePoint> out;
    for (auto [x, y] : ring) out.push_back(ShapePoint{x, y, 0});
    return out;
}

// Keeps only x and y, so a ring compared through this says nothing about the points' `dropped`
// marks.
Ring ringOf(const std::vector<ShapePoint>& points) {
    Ring out;
    for (const ShapePoint& p : points) out.emplace_back(p.x, p.y);
    return out;
}

// One row of the pass table. `std::function` gives passes with different parameters one shape, so
// a single loop can run them all.
struct PassCase {
    const char* what;
    std::function<void(std::vector<ShapePoint>&)> pass;
    Ring in, out;
};

TEST(ShapeSimplify, EachPassDropsWhatItShouldAndKeepsTheOrder) {
    const auto duplicates = [](std::vector<ShapePoint>& p) { removeDuplicatePoints(p); };
    // Taking a tip away leaves two equal neighbours, which this pass does not merge: 0, 10, 20, 10
    // along x becomes 0, 10, 10. A longer spike unwinds from its tip, so 5, 10, 15, 10, 5 ends as
    // 5, 5.
    const auto spikes = [](std::vector<ShapePoint>& p) { removeSpikes(p); };
    // With 12, the table expects loops of 9 and 13 to go and one of 15 to stay. Each step counts
    // as the larger of its x and y change, so the second loop is 3 + 4 + 3 + 3 = 13.
    const auto loops = [](std::vector<ShapePoint>& p) { removeSmallLoops(p, 12); };
    // Only middle points of horizontal or vertical runs that keep their direction go; in 0, 10, 5
    // the 10 is a turning point and stays.
    const auto collinear = [](std::vector<ShapePoint>& p) { removeCollinearPoints(p); };
    const PassCase cases[] = {
        {"duplicates in a row", duplicates, {{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}},
        {"equal points apart stay", duplicates, {{0, 0}, {5, 0}, {0, 0}}, {{0, 0}, {5, 0}, {0, 0}}},
        {"a spike's tip", spikes, {{0, 0}, {10, 0}, {20, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 0}, {10, 10}}},
        {"a spike of three steps",
         spikes,
         {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {10, 0}, {5, 0}, {5, 5}},
         {{0, 0}, {5, 0}, {5, 0}, {5, 5}}},
        {"no spike", spikes, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"a loop of 9 under the threshold",
         loops,
         {{0, 0}, {100, 0}, {103, 0}, {103, 3}, {100, 0}, {200, 0}, {200, 100}},
         {{0, 0}, {100, 0}, {200, 0}, {200, 100}}},
        {"a loop of exactly threshold + 1",
         loops,
         {{0, 0}, {100, 0}, {103, 0}, {103, 4}, {100, 3}, {100, 0}},
         {{0, 0}, {100, 0}}},
        {"a loop of 15 stays",
         loops,
         {{0, 0}, {100, 0}, {105, 0}, {105, 5}, {100, 0}, {200, 0}},
         {{0, 0}, {100, 0}, {105, 0}, {105, 5}, {100, 0}, {200, 0}}},
        {"horizontal run", collinear, {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"a long vertical run", collinear, {{0, 0}, {0, 2}, {0, 4}, {0, 6}, {3, 6}}, {{0, 0}, {0, 6}, {3, 6}}},
        {"running down", collinear, {{10, 0}, {5, 0}, {0, 0}, {0, 5}}, {{10, 0}, {0, 0}, {0, 5}}},
        {"a turn back on the line stays", collinear, {{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 0}, {5, 0}}},
        {"diagonals stay", collinear, {{0, 0}, {5, 5}, {10, 10}}, {{0, 0}, {5, 5}, {10, 10}}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ShapePoint> points = pointsOf(c.in);
        c.pass(points);
        EXPECT_EQ(ringOf(points), c.out);
        // The comparison above can't see the marks, so a pass that left a marked point in the
        // vector would only show here.
        for (const ShapePoint& p : points) EXPECT_EQ(p.dropped, 0);
    }
}

TEST(ShapeSimplify, PerimeterCountsTheLargerOfTheStepsAndTheClosingStep) {
    // 10 + 4 + 10 + 4; without the closing step it would be 24.
    EXPECT_EQ(ringPerimeter(pointsOf({{0, 0}, {10, 0}, {10, 4}, {0, 4}})), 28);
    // 4 + 4 + 8 = 16. The slanted steps tell the measures apart: adding x and y would give 22,
    // straight distances 18.
    EXPECT_EQ(ringPerimeter(pointsOf({{0, 0}, {3, 4}, {0, 8}})), 16);
}

TEST(ShapeSimplify, PartsThatSurviveAndPartsThatAreDropped) {
    ShapeSimplifyOptions lines;
    ShapeSimplifyOptions rings{.polygon = true};
    // The perimeter must be strictly above `minSize`: a square of side 10 has exactly 40 and is
    // dropped, side 11 has 44 and is kept.
    ShapeSimplifyOptions sized{.polygon = true, .minimumSize = true, .minSize = 40};
    ShapeSimplifyOptions all{.polygon = true, .removeSpikes = true, .removeLoops = true};
    // Differs from `all` only in `holesMode`. The small hole's loop is 9 long, as long as the one
    // `all` removes, so its survival comes from the mode and not from its length.
    ShapeSimplifyOptions holes = all;
    holes.holesMode = true;
    struct Case {
        const char* what;
        ShapeSimplifyOptions options;
        Ring in;
        bool kept;
        Ring out;
    } cases[] = {
        {"a line of two points", lines, {{0, 0}, {9, 9}}, true, {{0, 0}, {9, 9}}},
        {"a straight line keeps its ends", lines, {{0, 0}, {4, 0}, {9, 0}}, true, {{0, 0}, {9, 0}}},
        {"a square", rings, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"a triangle", rings, {{0, 0}, {10, 0}, {5, 10}}, true, {{0, 0}, {10, 0}, {5, 10}}},
        {"a triangle on one line", rings, {{0, 0}, {5, 0}, {10, 0}}, false, {}},
        {"a ring of two points", rings, {{0, 0}, {10, 0}}, false, {}},
        {"a square with a midpoint",
         rings,
         {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"perimeter 40 is not above the minimum", sized, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, {}},
        {"perimeter 44 is", sized, {{0, 0}, {11, 0}, {11, 11}, {0, 11}}, true, {{0, 0}, {11, 0}, {11, 11}, {0, 11}}},
        {"a spike removed, the square stays",
         all,
         {{0, 0}, {10, 0}, {20, 0}, {10, 0}, {10, 10}, {0, 10}},
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"a ring that is all spike", all, {{0, 0}, {10, 0}, {20, 0}, {10, 0}}, false, {}},
        {"a small loop removed",
         all,
         {{0, 0}, {100, 0}, {103, 0}, {103, 3}, {100, 0}, {100, 100}, {0, 100}},
         true,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        // Holes of at most 5 points keep their loops.
        {"a small hole's loop stays",
         holes,
         {{0, 0}, {3, 0}, {3, 3}, {0, 0}, {0, 3}},
         true,
         {{0, 0}, {3, 0}, {3, 3}, {0, 0}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ShapePoint> points = pointsOf(c.in);
        EXPECT_EQ(simplifyShapePart(points, c.options), c.kept);
        // For a dropped part only the return value counts; the empty `out` in those rows does not
        // require the vector to be emptied.
        if (c.kept) EXPECT_EQ(ringOf(points), c.out);
    }
}

} // namespace shapesimplify_test
