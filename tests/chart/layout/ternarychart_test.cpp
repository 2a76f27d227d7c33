// The ternary chart computed whole: compositions against barycentric points
// computed by numpy, the corners, points outside the triangle, sets without
// drawable rows, unequal column counts, the reversed base, the grid lines
// and the turned points they start from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/render/ternarychart.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace ternarychart_test {
namespace {

// The triangle of the fixture in drawing units: base from (2, 2) cm, 10 cm
// long.
constexpr int32_t kX0 = 20000, kX1 = 120000, kY0 = 20000, kApexX = 70000, kApexY = 106603;

struct Composition {
    double left, right, base;
};

// A ternary chart (kind 6, subtype 9) of sets of three columns: for each
// set a left (type 1), a right (type 8) and a base (type 2) column.
class TernaryChart {
public:
    TernaryChart(const std::vector<std::vector<Composition>>& sets, const std::vector<std::string>& extra = {},
                 const std::vector<int>& types = {}) {
        const std::string path = ::testing::TempDir() + "ternary-fixture-" + std::to_string(::getpid()) + ".txt";
        {
            std::ofstream out(path);
            size_t rows = 0;
            for (const auto& set : sets) rows = std::max(rows, set.size());
            const size_t columns = types.empty() ? 3 * sets.size() : types.size();
            out << "store " << std::max<size_t>(rows, 1) << " " << columns << "\n";
            for (size_t c = 1; c <= columns; ++c) {
                const int type = types.empty() ? (c % 3 == 1 ? 1 : c % 3 == 2 ? 8 : 2) : types[c - 1];
                out << "type " << c << " " << type << "\n";
            }
            auto put = [](std::ostream& o, double v) {
                if (v == kMissingValue)
                    o << " -";
                else
                    o << " " << v;
            };
            for (size_t r = 0; r < std::max<size_t>(rows, 1); ++r) {
                std::ostringstream line;
                line.precision(17);
                line << "row " << r + 1;
                for (size_t s = 0; s < sets.size() && types.empty(); ++s) {
                    const bool has = r < sets[s].size();
                    put(line, has ? sets[s][r].left : kMissingValue);
                    put(line, has ? sets[s][r].right : kMissingValue);
                    put(line, has ? sets[s][r].base : kMissingValue);
                }
                for (size_t c = 0; c < types.size(); ++c) put(line, 1.0);
                out << line.str() << "\n";
            }
            out << "kind = 6\nsubtype = 9\nkindFlags = 0x20\n";
            out << "axes[0].originX = 2\naxes[0].originY = 2\naxes[0].length = 10\n";
            for (int s = 1; s <= 3; ++s) out << "slots[" << s << "].styleValue = 100\n";
            for (const std::string& e : extra) out << e << "\n";
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        installMessageRecorder(); // the measuring screen's window library installed its boxes
        clearShownMessages();
    }
    ~TernaryChart() { freeRoutineSetup(setup_); }
    TernaryChart(const TernaryChart&) = delete;
    TernaryChart& operator=(const TernaryChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    int16_t compute(int32_t failAt = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        if (failAt) failAllocation(failAt);
        const int16_t result = drawTernaryChart(chart());
        failAllocation(0);
        chart()->previousKindFlags = chart()->kindFlags;
        return result;
    }
    std::vector<const ChartPrimitive*> primitives(uint32_t kind, int16_t id) const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind && (!id || p->elementId == id)) out.push_back(p);
        }
        return out;
    }
    std::vector<ChartPoint> markers(int16_t id = 22) const {
        std::vector<ChartPoint> out;
        for (const ChartPrimitive* p : primitives(primkind::marker, id)) out.push_back(primitivePoints(p)[0]);
        return out;
    }

private:
    RoutineSetup* setup_ = nullptr;
};

class TernaryChartTest : public ::testing::Test {
protected:
    void SetUp() override { installMessageRecorder(); }
    void TearDown() override {
        failAllocation(0);
        clearShownMessages();
    }
};

struct ReferencePoint {
    Composition amounts;
    double x, y;
};

std::vector<ReferencePoint> readReferencePoints() {
    std::ifstream in(QAVO_FIXTURES "/chart/ternary-points.txt");
    std::vector<ReferencePoint> out;
    ReferencePoint p{};
    while (in >> p.amounts.left >> p.amounts.right >> p.amounts.base >> p.x >> p.y) out.push_back(p);
    return out;
}

TEST_F(TernaryChartTest, EveryCompositionLiesAtItsBarycentricPoint) {
    const std::vector<ReferencePoint> reference = readReferencePoints();
    ASSERT_EQ(reference.size(), 200u);
    std::vector<Composition> set;
    for (const ReferencePoint& p : reference) set.push_back(p.amounts);
    set.push_back({1, 1, 1});
    TernaryChart ternary({set});
    ASSERT_EQ(ternary.compute(), 1);
    const std::vector<ChartPoint> points = ternary.markers();
    ASSERT_EQ(points.size(), reference.size() + 1);
    for (size_t k = 0; k < reference.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(points[k].x, reference[k].x, 2.0);
        EXPECT_NEAR(points[k].y, reference[k].y, 2.0);
    }
    // The corners: only the base component, only the left, only the right.
    EXPECT_NEAR(points[0].x, kX1, 2.0);
    EXPECT_NEAR(points[1].x, kX0, 2.0);
    EXPECT_NEAR(points[2].y, kApexY, 2.0);
    // (-1, 4, 4) lies beyond the left side (the line from (x0, y0) to the apex).
    const double side = (kApexX - kX0) * double(points[3].y - kY0) - (kApexY - kY0) * double(points[3].x - kX0);
    EXPECT_LT(side, 0.0) << "a negative share lies outside the triangle";
    // (1, 1, 1) at the centre.
    EXPECT_NEAR(points.back().x, kApexX, 2.0);
    EXPECT_NEAR(points.back().y, (2.0 * kY0 + kApexY) / 3, 2.0);
}

// Swapping the base's limits reverses the scales of all three sides: the
// left side then reads 0 to 100 upward and the right side 100 to 0, so the
// left component's corner is the apex, the right component's the base's
// right end and the base component's its left end (the base reading 100 to
// 0 from left to right).
TEST_F(TernaryChartTest, AReversedBaseReversesEverySide) {
    const std::vector<Composition> set = {{1, 1, 1}, {1, 2, 3}, {5, 1, 0}, {0, 2, 7}, {1, 0, 0}};
    TernaryChart ternary({set});
    ASSERT_EQ(ternary.compute(), 1);
    ChartAxis& base = ternary.chart()->axes[0];
    std::swap(base.minimum, base.maximum); // as the axis dialog does
    ASSERT_EQ(ternary.compute(), 1);
    EXPECT_EQ(ternary.chart()->axes[3].minimum, 0.0);
    EXPECT_EQ(ternary.chart()->axes[3].maximum, 100.0);
    EXPECT_EQ(ternary.chart()->axes[4].minimum, 100.0);
    const auto points = ternary.markers();
    ASSERT_EQ(points.size(), set.size());
    for (size_t k = 0; k < set.size(); ++k) {
        SCOPED_TRACE(k);
        const Composition& c = set[k];
        const double sum = c.left + c.right + c.base;
        const double x = (c.left * kApexX + c.right * kX1 + c.base * kX0) / sum;
        const double y = (c.left * kApexY + c.right * kY0 + c.base * kY0) / sum;
        EXPECT_NEAR(points[k].x, x, 2.0);
        EXPECT_NEAR(points[k].y, y, 2.0);
    }
    // Back again: the first picture.
    std::swap(base.minimum, base.maximum);
    ASSERT_EQ(ternary.compute(), 1);
    EXPECT_NEAR(ternary.markers()[4].x, kX0, 2.0);
}

TEST_F(TernaryChartTest, ASetWithoutDrawableRowTakesNoSlotAndNoEntry) {
    const double gap = kMissingValue;
    TernaryChart ternary({{{gap, 1, 1}, {0, 0, 0}, {-1, -1, 1}}, {{1, 2, 3}}});
    ASSERT_EQ(ternary.compute(), 1);
    EXPECT_EQ(ternary.markers(22).size(), 1u) << "the second set is drawn as the first";
    EXPECT_TRUE(ternary.markers(23).empty());
    EXPECT_TRUE(ternary.chart()->slots[1].options5 & 0x40);
    EXPECT_FALSE(ternary.chart()->slots[2].options5 & 0x40);
}

TEST_F(TernaryChartTest, UnequalColumnCountsAreRefused) {
    TernaryChart ternary({}, {}, {1, 8, 2, 1});
    EXPECT_EQ(ternary.compute(), 0);
    ASSERT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::ternaryColumnsUnequal}));
    EXPECT_EQ(countRecords(ternary.chart()->primitives, 0), 0);
}

// Each side's grid runs parallel to another side: the base's (10001)
// parallel to the left side, the left side's (10004) parallel to the right
// side, the right side's (10005) parallel to the base. The left and right
// grid lines start at the grid positions turned onto their sides about the
// side's start, each product of the turn rounded on its own.
TEST_F(TernaryChartTest, GridLinesRunParallelToTheSides) {
    TernaryChart ternary({{{1, 1, 1}}});
    ASSERT_EQ(ternary.compute(), 1);
    struct GridCase {
        int16_t id;
        double dx, dy; // the side the lines run parallel to
    };
    const GridCase cases[] = {{10001, kApexX - kX0, kApexY - kY0}, {10004, kX1 - kApexX, kY0 - kApexY}, {10005, 1, 0}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto lines = ternary.primitives(primkind::line, c.id);
        EXPECT_EQ(lines.size(), 9u);
        for (const ChartPrimitive* line : lines) {
            const ChartPoint* p = primitivePoints(line);
            const double cross = c.dx * double(p[1].y - p[0].y) - c.dy * double(p[1].x - p[0].x);
            const double length = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) * std::hypot(c.dx, c.dy);
            EXPECT_LT(std::fabs(cross) / length, 1e-4) << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y;
        }
    }
    // The turned points: grid position p (drawing units) from the side's
    // start, turned by -30 (left, about (x0, y0)) or +30 degrees (right,
    // about (x1, y0)). Lines are stored end point first, so the turned start
    // is the second point.
    struct TurnCase {
        int16_t id;
        int32_t p;
        int32_t x, y;
    };
    const TurnCase turns[] = {
        {10004, 10000, 25000, 28660},  {10004, 30000, 35000, 45981}, {10004, 70000, 55000, 80622},
        {10005, 10000, 115000, 28660}, {10005, 50000, 95000, 63301}, {10005, 90000, 75000, 97942},
    };
    for (const TurnCase& t : turns) {
        SCOPED_TRACE(testing::Message() << t.id << " at " << t.p);
        bool found = false;
        for (const ChartPrimitive* line : ternary.primitives(primkind::line, t.id))
            for (int k = 0; k < 2; ++k)
                if (primitivePoints(line)[k].x == t.x && primitivePoints(line)[k].y == t.y) found = true;
        EXPECT_TRUE(found);
    }
}

TEST_F(TernaryChartTest, BadInputDrawsNothingAndFailuresLeakNothing) {
    const double nan = std::nan("");
    // Every row summing to 0, and a row of NaN cells.
    {
        TernaryChart zero({{{0, 0, 0}, {1, -1, 0}, {nan, 1, 1}}});
        EXPECT_EQ(zero.compute(), 1);
        EXPECT_TRUE(zero.markers().empty());
    }
    // Injected allocation failures: the error bit, and nothing leaks (the
    // sanitizer's leak check).
    for (int32_t failAt = 1; failAt <= 40; ++failAt) {
        SCOPED_TRACE(failAt);
        TernaryChart ternary({{{1, 2, 3}, {3, 2, 1}}, {{1, 1, 1}}}, {"colname 1 \"Clay\"", "colname 3 \"Sand\""});
        if (!ternary.compute(failAt)) EXPECT_TRUE(ternary.chart()->stateFlags & chartstate::error);
    }
}

} // namespace
} // namespace ternarychart_test
