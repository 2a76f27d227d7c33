// Polygons cut to the plot box keep the area that shapely gives for the
// same intersection (tests/fixtures/chart/polygon-clips.txt, with the
// command that made it): random simple polygons, a C shape, a comb.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/render/clipping.h"
#include "framework/base/memory.h"
#include "renderfixture.h"

namespace {

struct ClipCase {
    std::string name;
    // In the order least x, greatest x, greatest y, least y, as the bounds checks in the test read
    // it.
    int32_t box[4];
    std::vector<Point> points;
    double area;
    double length;
};

// A "box" line starts a case and an "area" line stores it, so "polygon" has to stand between them.
// Other lines are passed over. A file that cannot be opened gives no cases, which the test's
// minimum of 40 catches.
std::vector<ClipCase> readCases() {
    std::ifstream in(QAVO_FIXTURES "/chart/polygon-clips.txt");
    std::vector<ClipCase> cases;
    ClipCase current{};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "box") {
            current = ClipCase{};
            for (int32_t& v : current.box) words >> v;
        } else if (what == "polygon") {
            words >> current.name;
            Point p{};
            while (words >> p.x >> p.y) current.points.push_back(p);
        } else if (what == "area") {
            words >> current.area >> current.length;
            cases.push_back(current);
        }
    }
    return cases;
}

// Expects a closed polygon whose last point repeats the first, since no edge is added from the end
// to the start. The products are formed as doubles because 100000 * 100000 exceeds 32 bits. The
// orientation does not matter, and a count of 0 gives 0.
double shoelace(const Point* p, int32_t n) {
    double twice = 0;
    for (int32_t i = 0; i + 1 < n; ++i)
        twice += static_cast<double>(p[i].x) * p[i + 1].y - static_cast<double>(p[i + 1].x) * p[i].y;
    return std::fabs(twice) / 2;
}

TEST(PolygonClip, AreasAgreeWithShapely) {
    const std::vector<ClipCase> cases = readCases();
    ASSERT_GE(cases.size(), 40u);
    RenderChartPtr chart = makeRenderChart();
    int empty = 0;
    for (const ClipCase& c : cases) {
        Point* out = nullptr;
        int32_t count = 0;
        ASSERT_EQ(
            clipPolygonToBox(chart.get(), c.points.data(), static_cast<int32_t>(c.points.size()), &out, &count, c.box),
            1)
            << c.name;
        const double area = shoelace(out, count);
        // Each crossing is rounded to a drawing unit.
        EXPECT_NEAR(area, c.area, 0.5 * c.length + 2) << c.name;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_GE(out[i].x, c.box[0]) << c.name;
            EXPECT_LE(out[i].x, c.box[1]) << c.name;
            EXPECT_LE(out[i].y, c.box[2]) << c.name;
            EXPECT_GE(out[i].y, c.box[3]) << c.name;
        }
        if (c.area == 0) ++empty;
        // The clipper hands over a new array for each case, and the caller releases it.
        freeMem(out);
    }
    // Makes sure the fixture also covers polygons with nothing left inside the box.
    EXPECT_GT(empty, 0);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
}

} // namespace
