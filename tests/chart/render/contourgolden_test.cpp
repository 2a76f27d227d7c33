// The traced lines and label places of three small fields at four levels,
// compared with golden texts in tests/fixtures/chart/contours/ (a single
// peak, two peaks joined by a saddle, a pit in a ridge). QAVO_UPDATE_GOLDEN=1
// rewrites them; a change of the tracer or the walker shows as a diff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/render/contourwalk.h"
#include "contourfixture.h"

namespace contourgolden_test {
namespace {

constexpr int32_t kNodes = 13;
constexpr int32_t kStep = 2000; // trace units taken as drawing units

using Field = double (*)(double x, double y);

// A round hill of height 1 at (cx, cy) that falls to 1/e, about 0.37, at distance r.
double bump(double x, double y, double cx, double cy, double r) {
    return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r));
}

struct GoldenField {
    const char* name;
    Field field;
};

// x is the column and y the row. Midway between the two peaks, at (6, 6), the sum is about 0.793,
// or 21158 after dumpField's scaling: the levels up to 16000 join the peaks, 22000 separates them.
// The pit's floor is 1 - 0.8 + 0.1 = 0.3, or 8000, which lies above the lowest level only.
const GoldenField kFields[] = {
    {"single-peak", [](double x, double y) { return bump(x, y, 6, 5, 3.5); }},
    {"two-peaks-saddle", [](double x, double y) { return bump(x, y, 3.5, 6, 2.6) + bump(x, y, 8.5, 6, 2.6); }},
    {"pit-in-ridge", [](double x, double y) { return bump(x, 0, 6, 0, 3) - 0.8 * bump(x, y, 6, 6, 1.8) + 0.1; }},
};

std::string dumpField(const GoldenField& f) {
    std::vector<std::vector<int32_t>> values(kNodes, std::vector<int32_t>(kNodes));
    // Scales 1.2 to 32000, so a bump of 1 becomes 26667; sums below 0 are cut off at 0.
    for (int32_t r = 0; r < kNodes; ++r)
        for (int32_t c = 0; c < kNodes; ++c)
            values[r][c] = static_cast<int32_t>(std::lround(std::max(0.0, f.field(c, r)) * 32000 / 1.2));
    const std::vector<int32_t> levels = {4000, 10000, 16000, 22000};
    auto grid = makeContourGrid(values, kStep, levels, true);
    traceAllLevels(*grid);
    TraceContext& c = grid->context;
    // The frame matches the grid's outer nodes: 12 steps of 2000 end at 24000.
    c.frameFirst0 = 0;
    c.frameFirst1 = (kNodes - 1) * kStep;
    c.frameSecond0 = 0;
    c.frameSecond1 = (kNodes - 1) * kStep;
    c.labelSpacing = 8000;
    c.labelWidth = 2500;
    c.labelHeight = 900;
    c.labelsOn = 1;
    std::ostringstream out;
    out << f.name << '\n';
    // Levels must be walked from low to high, because a label gives way to those already placed on
    // a lower level.
    for (int32_t k = 0; k < grid->table.count; ++k) {
        ContourLevel& level = grid->table.levels[k];
        out << "level " << level.traceLevel << " lines " << level.lineCount << '\n';
        for (int32_t n = 0; n < level.lineCount; ++n) {
            ContourLine& line = level.lines[n];
            // The walk fills in the label places printed below, so it has to come first. Lines
            // with three points or fewer are printed without a walk.
            if (line.pointCount > 3) walkLinePath(grid->chart.get(), &c, &grid->table, k, n, &line, walkmode::labels);
            out << " line " << n << " side " << line.side << " points " << line.pointCount << " box " << line.minFirst
                << ' ' << line.minSecond << ' ' << line.width << ' ' << line.height << '\n';
            if (line.pointCount) out << "  " << pointText(line) << '\n';
            for (int32_t m = 0; m < line.labelCount; ++m) {
                const LabelPlace& p = line.labels[m];
                out << "  label (" << p.startX << ',' << p.startY << ")-(" << p.endX << ',' << p.endY << ")\n";
            }
        }
    }
    return out.str();
}

TEST(ContourGolden, TracedLinesAndLabelPlaces) {
    for (const GoldenField& f : kFields) {
        SCOPED_TRACE(f.name);
        const std::string text = dumpField(f);
        const std::string path = std::string(QAVO_FIXTURES) + "/chart/contours/" + f.name + ".txt";
        // Only the presence of the variable counts, so even the value 0 rewrites the file and
        // skips the comparison.
        if (std::getenv("QAVO_UPDATE_GOLDEN")) {
            std::ofstream(path) << text;
            continue;
        }
        std::ifstream in(path);
        // A missing golden file ends the whole test, while a differing text still lets the
        // remaining fields run.
        ASSERT_TRUE(in) << path;
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(text, golden.str());
    }
}

} // namespace
} // namespace contourgolden_test
