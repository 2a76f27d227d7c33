// Pie charts computed whole: the variants of the subtypes, the sectors'
// angles, radii and styles, the labels around the pie and in side columns
// with their leader lines, the refusals, and the data left as the user gave
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "chart/render/piechart.h"
#include "chart/render/piefields.h"
#include "chart/render/pielabels.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace piechart_test {
namespace {

// The pie's square: origin (2, 2) cm, 10 cm wide, so the centre lies at
// x 70000 and z 0 drawing units and the radius is 50000.
constexpr int32_t kPieX = 70000;
constexpr int32_t kPieZ = 0;
constexpr double kRadius = 50000;

struct Face {
    int16_t id;
    int32_t level;
    std::vector<ChartPoint> points;
};

// A pie chart (kind 3) of the values of one Y column, rows named "r1"...;
// `lines` are further fixture lines. The chart counts as computed with its
// kind before, so that the first computation sets up the view and the
// axis, not the kind's defaults (no hole, no labels, no gap).
class PieChart {
public:
    // With `sizes`, a second column of type X holds them (a solid pie's
    // sizes; the values are its heights).
    explicit PieChart(const std::vector<double>& values, const std::vector<std::string>& lines = {},
                      bool kindChanged = false, const std::vector<double>& sizes = {}) {
        const std::string path = ::testing::TempDir() + "pie-fixture-" + std::to_string(::getpid()) + ".txt";
        {
            std::ofstream out(path);
            out << "text sans \"Nimbus Sans\" 10000\n";
            out << "store " << values.size() << (sizes.empty() ? " 1" : " 2") << "\ntype 1 1\n";
            if (!sizes.empty()) out << "type 2 2\n";
            for (size_t r = 0; r < values.size(); ++r) {
                out << "row " << r + 1 << " ";
                if (values[r] == kMissingValue)
                    out << "-";
                else
                    out << std::to_string(values[r]);
                if (r < sizes.size()) out << " " << std::to_string(sizes[r]);
                out << "\nrowname " << r + 1 << " \"r" << r + 1 << "\"\n";
            }
            out << "kind = 3\nsubtype = 1\nkindFlags = 0x2\n";
            if (!kindChanged) out << "previousKindFlags = 0x2\n";
            out << "axes[0].originX = 2\naxes[0].originY = 2\naxes[0].length = 10\n";
            out << "legendStyle.charStyle = sans\nrenderOption2 = 1\nsectorOption = 3600\nsectorOption2 = 130\n";
            for (int s = 1; s <= 32; ++s) out << "slots[" << s << "].line2.width = 10\n";
            for (const std::string& line : lines) out << line << "\n";
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        installMessageRecorder();
        clearShownMessages();
    }
    ~PieChart() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    PieChart(const PieChart&) = delete;
    PieChart& operator=(const PieChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    // One computation on a fresh output; with failAt, that allocation fails.
    int16_t compute(int16_t separated = 0, int16_t solid = 0, int16_t tilt = 90, int32_t failAt = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        if (failAt) failAllocation(failAt);
        const int16_t result = pieChart(chart(), separated, solid, tilt);
        reached_ = failAt && allocationFailed();
        failAllocation(0);
        if (result) chart()->previousKindFlags = chart()->kindFlags;
        return result;
    }
    std::vector<const ChartPrimitive*> primitives(uint32_t kind) const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = chart()->primitives ? countRecords(chart()->primitives, 0) : 0;
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind) out.push_back(p);
        }
        return out;
    }
    // The top faces of the sectors (filled polygons above level -1), in order.
    std::vector<Face> faces() const {
        std::vector<Face> out;
        for (const ChartPrimitive* p : primitives(primkind::polygon)) {
            if (p->level == -1 || std::abs(p->elementId) >= 1000) continue; // not the legend's samples
            const ChartPoint* pts = primitivePoints(p);
            out.push_back({p->elementId, p->level, std::vector<ChartPoint>(pts, pts + p->pointCount)});
        }
        return out;
    }
    std::vector<Face> bottomFaces() const {
        std::vector<Face> out;
        for (const ChartPrimitive* p : primitives(primkind::polygon))
            if (p->level == -1)
                out.push_back({p->elementId, p->level,
                               std::vector<ChartPoint>(primitivePoints(p), primitivePoints(p) + p->pointCount)});
        return out;
    }
    std::vector<const ChartPrimitive*> texts(int16_t id) const {
        std::vector<const ChartPrimitive*> out;
        for (const ChartPrimitive* p : primitives(primkind::text))
            if (p->elementId == id) out.push_back(p);
        return out;
    }
    bool registered(int16_t id) const {
        for (int16_t i = 1; i <= chart()->registryCount; ++i)
            if (chart()->registry[i].id == id) return true;
        return false;
    }

    // Whether the allocation that was to fail was reached.
    bool reached() const { return reached_; }

private:
    RoutineSetup* setup_ = nullptr;
    bool reached_ = false;
};

class PieChartTest : public ::testing::Test {
protected:
    void SetUp() override { installMessageRecorder(); }
    void TearDown() override {
        setChartKindOps(nullptr);
        failAllocation(0);
    }
};

double degreesOf(const ChartPoint& p, int32_t cx = kPieX, int32_t cz = kPieZ) {
    double a = std::atan2(-(double(p.z) - cz), double(p.x) - cx) * 180 / std::numbers::pi;
    return a < 0 ? a + 360 : a;
}

// The angle a face covers on the pie's rim: its rim points run from the
// start angle to the end angle, after the inner side.
double spanOf(const Face& f, double radius = kRadius, int32_t cx = kPieX) {
    std::vector<double> angles;
    for (const ChartPoint& p : f.points)
        if (std::fabs(std::hypot(double(p.x) - cx, double(p.z) - kPieZ) - radius) < 3)
            angles.push_back(degreesOf(p, cx));
    if (angles.size() < 2) return 0;
    double span = angles.back() - angles.front();
    if (span <= 0) span += 360;
    return span;
}

double rimRadius(const Face& f) {
    double r = 0;
    for (const ChartPoint& p : f.points) r = std::max(r, std::hypot(double(p.x) - kPieX, double(p.z) - kPieZ));
    return r;
}

bool messageWasShown(StringId id) {
    for (StringId shown : shownMessageIds())
        if (shown == id) return true;
    return false;
}

TEST_F(PieChartTest, TheSubtypesReachTheirVariantThroughTheChartKinds) {
    installChartKindRenderers();
    struct Case {
        int16_t subtype;
        bool separated, solid;
        double tilt;
    };
    const Case cases[] = {{1, false, false, 90}, {2, false, false, 35}, {3, false, true, 35},
                          {4, true, false, 90},  {5, true, false, 35},  {6, true, true, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        PieChart pie({30, 20, 50}, {"subtype = " + std::to_string(c.subtype)}, true);
        endChartOutput(pie.chart());
        beginChartOutput(pie.chart());
        ColumnTypeCounts counts{};
        ASSERT_EQ(checkChartColumns(pie.chart(), &counts, 0), 1);
        ASSERT_EQ(makeDiagram(nullptr, pie.chart(), &counts), 1);
        EXPECT_NEAR(pie.chart()->view.angles[0] * 180 / std::numbers::pi, c.tilt, 1e-9);
        EXPECT_EQ(pie.chart()->view.workWords[0], c.solid ? 1 : 0);
        // Solid sectors: negated ids, the bottom face first at level -1.
        const std::vector<Face> bottoms = pie.bottomFaces();
        EXPECT_EQ(bottoms.size(), c.solid ? 3u : 0u);
        for (const Face& f : bottoms) EXPECT_LT(f.id, 0);
        // Separated sectors leave a gap: no two faces share a rim point.
        const std::vector<Face> faces = pie.faces();
        ASSERT_GE(faces.size(), 3u);
        // A new pie takes the middle half of its square (2..12 cm): its
        // centre stays, its radius is 2.5 cm.
        EXPECT_DOUBLE_EQ(pie.chart()->axes[0].length, 5);
        EXPECT_DOUBLE_EQ(pie.chart()->axes[0].originX, 4.5);
        const double covered =
            spanOf(faces[0], kRadius / 2) + spanOf(faces[1], kRadius / 2) + spanOf(faces[2], kRadius / 2);
        if (c.separated)
            EXPECT_LT(covered, 359);
        else
            EXPECT_NEAR(covered, 360, 0.01);
        // The kind's defaults: labels in side columns, a whole pie without a
        // hole (a joined sector reaches the centre), a total angle of 360
        // degrees.
        EXPECT_EQ(pieLegendWord(pie.chart()) & piebits::labelsInColumns, piebits::labelsInColumns);
        EXPECT_EQ(pieHoleDiameter(pie.chart()), 0.0);
        double inner = 1e9;
        for (const ChartPoint& p : faces[0].points)
            inner = std::min(inner, std::hypot(double(p.x) - kPieX, double(p.z) - kPieZ));
        if (!c.separated) EXPECT_LT(inner, 2) << "a hole in a plain pie";
        // The label columns stay within the square the pie was given.
        for (const ChartPrimitive* t : pie.primitives(primkind::text)) {
            if (t->elementId < 10022 || t->elementId > 10053) continue;
            const ChartPoint* pt = primitivePoints(t);
            EXPECT_GE(pt[0].x, 20000) << primitiveText(t);
            EXPECT_LE(pt[0].x + pt[4].x, 120000) << primitiveText(t);
        }
        // A second computation keeps the square.
        endChartOutput(pie.chart());
        beginChartOutput(pie.chart());
        pie.chart()->previousKindFlags = pie.chart()->kindFlags;
        ASSERT_EQ(makeDiagram(nullptr, pie.chart(), &counts), 1);
        EXPECT_DOUBLE_EQ(pie.chart()->axes[0].length, 5);
    }
    // Subtype 7 takes the standard passes.
    PieChart other({1, 2}, {"subtype = 7"});
    EXPECT_EQ(dispatchChartKind(nullptr, other.chart(), nullptr), kStandardChartKind);
}

TEST_F(PieChartTest, SectorAnglesFollowTheValues) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int16_t kindOption;
        std::vector<double> spans;
    };
    const Case cases[] = {
        {"one row is a full circle", {7}, 3600, {360}},
        {"shares of the total", {1, 3}, 3600, {90, 270}},
        // 1 is raised to 1/180 of the total: 2 degrees of the sum of the
        // values then drawn.
        {"1/1000 of the total still gets 2 degrees", {1, 999}, 3600, {360 / 180.8, 360 - 360 / 180.8}},
        {"the tenths of the total angle are dropped", {1, 1, 2}, 2255, {56.25, 56.25, 112.5}},
        {"a total angle below 225 tenths is raised to it", {1}, 100, {22}},
        {"negative values count by their size", {-1, 3}, 3600, {90, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieChart pie(c.values, {"sectorOption = " + std::to_string(c.kindOption)});
        ASSERT_EQ(pie.compute(), 1);
        const std::vector<Face> faces = pie.faces();
        ASSERT_EQ(faces.size(), c.spans.size());
        for (size_t k = 0; k < faces.size(); ++k) EXPECT_NEAR(spanOf(faces[k]), c.spans[k], 0.02) << k;
    }
}

TEST_F(PieChartTest, OneRowSwitchesTheOutsideLabelsOffAndMarksTheLegend) {
    PieChart pie({7}, {"valueBoxes[0].value1 = 0x1000"});
    ASSERT_EQ(pie.compute(), 1);
    const uint32_t word = pieLegendWord(pie.chart());
    EXPECT_EQ(word & (piebits::labelsAround | piebits::labelsInColumns), 0u);
    EXPECT_EQ(word & piebits::oneValue, piebits::oneValue);
    EXPECT_TRUE(pie.texts(10022).empty());
}

TEST_F(PieChartTest, AZeroValueKeepsItsRowButDrawsAndRegistersNothing) {
    PieChart pie({1, 0, 1}, {"groupSwitches = 2"});
    ASSERT_EQ(pie.compute(), 1);
    const std::vector<Face> faces = pie.faces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].id, 22);
    EXPECT_EQ(faces[1].id, 24) << "the third row keeps its slot";
    EXPECT_TRUE(pie.registered(22));
    EXPECT_FALSE(pie.registered(23));
    EXPECT_TRUE(pie.registered(24));
    EXPECT_TRUE(pie.registered(20000));
}

TEST_F(PieChartTest, RowsAboveThirtyTwoTakeTheStyleOfTheSlotsAgain) {
    PieChart pie(std::vector<double>(33, 1.0));
    ASSERT_EQ(pie.compute(), 1);
    const std::vector<Face> faces = pie.faces();
    ASSERT_EQ(faces.size(), 33u);
    EXPECT_EQ(faces[32].id, 22) << "row 33 is drawn with slot 1";
    EXPECT_EQ(faces[31].id, 53);
}

TEST_F(PieChartTest, MoreThanFiftyValuesAreRefused) {
    {
        PieChart pie(std::vector<double>(50, 1.0));
        EXPECT_EQ(pie.compute(), 1);
    }
    PieChart pie(std::vector<double>(51, 1.0));
    EXPECT_EQ(pie.compute(), 0);
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().back().id, ids::analysis::tooManyRows);
    ASSERT_EQ(shownMessages().back().args.size(), 1u);
    EXPECT_EQ(shownMessages().back().args[0], "50");
}

TEST_F(PieChartTest, DataWithoutAValueIsRefused) {
    const double nan = std::nan("");
    for (const std::vector<double>& values :
         {std::vector<double>{kMissingValue, kMissingValue}, std::vector<double>{0, 0}, std::vector<double>{nan}}) {
        PieChart pie(values);
        EXPECT_EQ(pie.compute(), 0);
        EXPECT_TRUE(messageWasShown(ids::analysis::noChartData));
    }
    // A NaN among values is a gap.
    PieChart pie({1, nan, 1});
    ASSERT_EQ(pie.compute(), 1);
    EXPECT_EQ(pie.faces().size(), 2u);
}

TEST_F(PieChartTest, PercentagesLeaveTheStoredValuesExactlyAsGiven) {
    {
        PieChart pie({0.1, 0.2, 0.7}, {"stateFlags = 0x04", "slots[1].options3 = 0x400"});
        // 0.1 + 0.2 + 0.7 is no exact hundred of hundredths: scaling back would
        // not give these values.
        std::vector<double> given;
        for (int32_t r = 1; r <= 3; ++r) given.push_back(pie.chart()->dataStore.cells[r][1]);
        ASSERT_EQ(pie.compute(), 1);
        for (int32_t r = 1; r <= 3; ++r)
            EXPECT_EQ(pie.chart()->dataStore.cells[r][1], given[static_cast<size_t>(r - 1)]);
        // The legend shows the percentage.
        ASSERT_NE(pie.chart()->slots[1].legendText, nullptr);
        EXPECT_NE(std::string(pie.chart()->slots[1].legendText).find("10"), std::string::npos)
            << pie.chart()->slots[1].legendText;
    }
    // A column whose total is 0 is not converted.
    PieChart zero({1, -1}, {"stateFlags = 0x04"});
    ASSERT_EQ(zero.compute(), 1);
    EXPECT_EQ(zero.chart()->dataStore.cells[1][1], 1.0);
    EXPECT_EQ(zero.faces().size(), 2u);
}

// "Percent labels" of the kind's panel (the percentages of the state word)
// write each sector's share with a percent sign into its label, in the side
// columns and in the legend alike, without the label option of the value.
TEST_F(PieChartTest, PercentLabelsShowEachSectorsShare) {
    struct Case {
        const char* name;
        const char* legendWord;
        const char* percentages;
        bool shown;
    };
    const Case cases[] = {
        {"side columns", "valueBoxes[0].value1 = 0x2000", "stateFlags = 0x04", true},
        {"legend", "valueBoxes[0].value1 = 0x0200", "stateFlags = 0x04", true},
        {"names only without percentages", "valueBoxes[0].value1 = 0x2000", "stateFlags = 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieChart pie({1, 3}, {c.legendWord, c.percentages});
        ASSERT_EQ(pie.compute(), 1);
        const char* first = pie.chart()->slots[1].legendText;
        const char* second = pie.chart()->slots[2].legendText;
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(std::string(first).find("r1"), std::string::npos) << first;
        if (c.shown) {
            EXPECT_NE(std::string(first).find("25"), std::string::npos) << first;
            EXPECT_NE(std::string(first).find('%'), std::string::npos) << first;
            EXPECT_NE(std::string(second).find("75"), std::string::npos) << second;
        } else {
            EXPECT_EQ(std::string(first).find('%'), std::string::npos) << first;
        }
    }
}

// The value a sector's label and legend entry show is its row's value: of
// the column of sizes for a solid pie with heights, and the value itself
// for a sector too small for its share, which is drawn wider (2 degrees).
TEST_F(PieChartTest, LabelsAndLegendShowEachSectorsOwnValue) {
    struct Case {
        const char* name;
        const char* legendWord;
        int16_t solid;
        std::vector<double> values;
        std::vector<double> sizes;
    };
    const Case cases[] = {
        {"side columns", "valueBoxes[0].value1 = 0x2000", 0, {1000, 1.25}, {}},
        {"legend", "valueBoxes[0].value1 = 0x0200", 0, {1000, 1.25}, {}},
        {"solid, side columns", "valueBoxes[0].value1 = 0x2000", 1, {40, 70}, {1000, 1.25}},
        {"solid, legend", "valueBoxes[0].value1 = 0x0200", 1, {40, 70}, {1000, 1.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {c.legendWord};
        for (int k = 1; k <= 2; ++k) {
            const std::string slot = "slots[" + std::to_string(k) + "].";
            lines.push_back(slot + "options3 = 0x400");
            lines.push_back(slot + "valueLabels.decimals = 2");
        }
        PieChart pie(c.values, lines, false, c.sizes);
        ASSERT_EQ(pie.compute(0, c.solid, 35), 1);
        const char* first = pie.chart()->slots[1].legendText;
        const char* second = pie.chart()->slots[2].legendText;
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(std::string(first).find("u0 1000"), std::string::npos) << first;
        EXPECT_NE(std::string(second).find("u0 1.25"), std::string::npos) << second;
        for (const char* height : {"40", "70"}) {
            EXPECT_EQ(std::string(first).find(height), std::string::npos) << first;
            EXPECT_EQ(std::string(second).find(height), std::string::npos) << second;
        }
    }
}

// The program's computation of a pie, failing on a lack of memory at each
// allocation in turn and then succeeding, leaves the values it converted to
// percentages as the user gave them.
TEST_F(PieChartTest, AFailingAndASucceedingComputationKeepTheUsersValues) {
    installChartKindRenderers();
    PieChart pie({3, 1.1, 7}, {"stateFlags = 0x04", "slots[1].options3 = 0x400"});
    ColumnTypeCounts counts{};
    ASSERT_EQ(checkChartColumns(pie.chart(), &counts, 0), 1);
    std::vector<double> given;
    for (int32_t r = 1; r <= 3; ++r) given.push_back(pie.chart()->dataStore.cells[r][1]);
    int failures = 0;
    for (int32_t n = 1; n <= 200; ++n) {
        endChartOutput(pie.chart());
        beginChartOutput(pie.chart());
        failAllocation(n);
        const int16_t result = makeDiagram(nullptr, pie.chart(), &counts);
        const bool reached = allocationFailed();
        failAllocation(0);
        if (!reached) break;
        failures += result == 0;
        pie.chart()->stateFlags &= ~chartstate::error;
        for (int32_t r = 1; r <= 3; ++r)
            ASSERT_EQ(pie.chart()->dataStore.cells[r][1], given[static_cast<size_t>(r - 1)]) << n;
    }
    EXPECT_GT(failures, 0);
    endChartOutput(pie.chart());
    beginChartOutput(pie.chart());
    EXPECT_EQ(makeDiagram(nullptr, pie.chart(), &counts), 1);
    for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(pie.chart()->dataStore.cells[r][1], given[static_cast<size_t>(r - 1)]);
}

TEST_F(PieChartTest, TheAreaOptionScalesTheRadiusByTheRootOfTheTotal) {
    PieChart pie({1, 3});
    ASSERT_EQ(pie.compute(), 1);
    EXPECT_DOUBLE_EQ(pieReferenceValue(pie.chart()), 4.0);
    EXPECT_NEAR(rimRadius(pie.faces()[0]), kRadius, 2);
    pie.chart()->stateFlags |= piebits::areaProportional;
    pie.chart()->dataStore.cells[2][1] = 15; // a total of 16: four references
    ASSERT_EQ(pie.compute(), 1);
    const std::vector<Face> faces = pie.faces();
    ASSERT_EQ(faces.size(), 2u);
    // Twice the radius about a centre that moved by the radius.
    double r = 0;
    for (const ChartPoint& p : faces[1].points) r = std::max(r, std::hypot(double(p.x) - 120000, double(p.z)));
    EXPECT_NEAR(r, 2 * kRadius, 2);
}

TEST_F(PieChartTest, AGapWiderThanHalfASectorShrinksToIt) {
    {
        // 1 of 100 is 3.6 degrees: half of it, 1.8, is below the gap of 3.
        PieChart pie({1, 99}, {"templateCurve.shapeValues[9] = 0.3"});
        ASSERT_EQ(pie.compute(1, 0, 90), 1);
        EXPECT_NEAR(pieGap(pie.chart()), 0.13, 1e-12);
        const std::vector<Face> faces = pie.faces();
        ASSERT_EQ(faces.size(), 2u);
        EXPECT_NEAR(spanOf(faces[0]), 3.6 - 1.3, 0.02);
    }
    // Wide enough sectors keep the gap.
    PieChart wide({1, 1}, {"templateCurve.shapeValues[9] = 0.3"});
    ASSERT_EQ(wide.compute(1, 0, 90), 1);
    EXPECT_DOUBLE_EQ(pieGap(wide.chart()), 0.3);
    EXPECT_NEAR(spanOf(wide.faces()[0]), 180 - 3, 0.02);
}

TEST_F(PieChartTest, AHoleMakesRingsAndAPulledSectorMovesOut) {
    PieChart pie({1, 1}, {"renderRatio = 4", "slots[2].shapeValues[11] = 1"});
    ASSERT_EQ(pie.compute(), 1);
    const std::vector<Face> faces = pie.faces();
    ASSERT_EQ(faces.size(), 2u);
    // The first sector: no point nearer the centre than the hole of 2 cm.
    double inner = 1e9;
    for (const ChartPoint& p : faces[0].points)
        inner = std::min(inner, std::hypot(double(p.x) - kPieX, double(p.z) - kPieZ));
    EXPECT_NEAR(inner, 20000, 2);
    // The second (180..360 degrees) moves 1 cm along its middle, 270
    // degrees: toward +z.
    double meanZ0 = 0, meanZ1 = 0;
    for (const ChartPoint& p : faces[1].points) meanZ1 += p.z;
    meanZ1 /= static_cast<double>(faces[1].points.size());
    for (const ChartPoint& p : faces[0].points) meanZ0 += p.z;
    meanZ0 /= static_cast<double>(faces[0].points.size());
    EXPECT_NEAR(meanZ0 + meanZ1, 10000, 2) << "mirror images but for the pull";
}

// A separated pie whose one sector is the whole pie (a single row, or one
// value among zeros) has no neighbour to stand apart from: the sector is the
// whole disc round the pie's centre, neither pulled out nor cut by the gap.
// It was moved out by the gap's chord over the sine of half its 360
// degrees, some 10^15 cm: "coordinate overflow" and no pie.
TEST_F(PieChartTest, ASeparatedPieOfOneSectorIsTheWholeDiscAtItsCentre) {
    struct Case {
        const char* name;
        std::vector<double> values;
    };
    const Case cases[] = {{"one row", {7}}, {"one value among zeros", {0, 5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieChart pie(c.values, {"templateCurve.shapeValues[9] = 0.3"});
        ASSERT_EQ(pie.compute(1, 0, 90), 1);
        EXPECT_EQ(pie.chart()->stateFlags & (chartstate::overflow | chartstate::error), 0u);
        EXPECT_TRUE(shownMessageIds().empty());
        const std::vector<Face> faces = pie.faces();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_NEAR(rimRadius(faces[0]), kRadius, 3) << "the rim round the pie's centre";
        EXPECT_NEAR(spanOf(faces[0]), 360, 0.02) << "the whole circle";
    }
}

// A solid sector wider than 180 degrees is not convex: it is drawn as its
// two halves, the one farther back in the view first, so that the nearer
// half's walls and side cover it. No face stands at the split.
TEST_F(PieChartTest, AWideSolidSectorDrawsItsFartherHalfFirst) {
    for (const bool hole : {false, true}) {
        PieChart pie({3, 1}, {"renderOption = 0", hole ? "renderRatio = 4" : "renderRatio = 0"});
        ASSERT_EQ(pie.compute(0, 1, 35), 1);
        for (const double turn : {0.0, std::numbers::pi}) {
            SCOPED_TRACE(std::string(hole ? "ring, " : "") + "turn " + std::to_string(turn));
            pie.chart()->view.angles[1] = turn;
            ASSERT_EQ(pie.compute(0, 1, 35), 1);
            ViewProjection view{};
            setupViewProjection(pie.chart(), &view);
            // The depth of a point of the pie's plane in the view.
            auto depthAt = [&](double degrees) {
                const double a = degrees * std::numbers::pi / 180;
                int32_t x = kPieX + static_cast<int32_t>(kRadius / 2 * std::cos(a));
                int32_t y = 0, z = kPieZ - static_cast<int32_t>(kRadius / 2 * std::sin(a));
                rotateViewPoint(&view, &x, &y, &z);
                return z;
            };
            // The first sector runs from 0 to 270 degrees: halves 0..135 and
            // 135..270.
            const int farther = depthAt(67.5) < depthAt(202.5) ? 0 : 1;
            ASSERT_NE(depthAt(67.5), depthAt(202.5));
            std::vector<int> halves;
            int sides = 0;
            for (const ChartPrimitive* q : pie.primitives(primkind::quad)) {
                if (std::abs(q->elementId) != 22) continue;
                const ChartPoint* pt = primitivePoints(q);
                double x = 0, z = 0;
                int atCentre = 0;
                for (int i = 0; i < 4; ++i) {
                    x += pt[i].x / 4.0;
                    z += pt[i].z / 4.0;
                    if (std::hypot(double(pt[i].x) - kPieX, double(pt[i].z) - kPieZ) < 20001) ++atCentre;
                }
                double a = std::atan2(-(z - kPieZ), x - kPieX) * 180 / std::numbers::pi;
                if (a < -45) a += 360;
                if (atCentre == 2) ++sides; // from the apex or the hole to the rim
                halves.push_back(a < 135 ? 0 : 1);
            }
            ASSERT_FALSE(halves.empty());
            // Every face of the farther half before any of the nearer one.
            const auto firstNear = std::find(halves.begin(), halves.end(), 1 - farther);
            EXPECT_EQ(std::count(firstNear, halves.end(), farther), 0);
            EXPECT_EQ(std::count(halves.begin(), halves.end(), farther),
                      std::count(halves.begin(), firstNear, farther));
            EXPECT_EQ(sides, 2) << "the two sides at 0 and 270 degrees, none at the split";
        }
    }
}

// The box a primitive's points cover as the view draws them.
struct DrawnBox {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    void add(const ChartPoint& p) {
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxY = std::max(maxY, double(p.y));
    }
    bool meets(const DrawnBox& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

// A solid pie with a column of sizes titles itself with its column of
// heights, in a box that stands clear above the pie as the view draws it
// (turned, projected, the text upright at its projected corner): upright
// and tilted, turned, small and large, on a name of the program's code page
// ("Temp \xF8C" is "Temp °C"). Drawn at the pie's height, the title stood
// over the sectors, in the pie's centre when seen from above.
TEST_F(PieChartTest, TheHeightColumnsTitleStandsClearAboveTheSolidPie) {
    struct Case {
        int16_t tilt;
        double turn; // degrees, set after the first computation
        double square;
        int16_t separated;
    };
    const Case cases[] = {
        {35, 0, 10, 0},  {90, 0, 10, 0},   {10, 0, 10, 0}, {60, 0, 6, 0},
        {35, 40, 10, 0}, {60, 200, 12, 1}, {35, 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tilt " + std::to_string(c.tilt) + " turn " + std::to_string(c.turn) + " square " +
                     std::to_string(c.square) + (c.separated ? " separated" : ""));
        PieChart pie({12, 30, 21, 8, 17},
                     {"colname 1 \"Temp \\xF8C\"", "colname 2 \"Anteil\"", "axes[3].titleStyle.charStyle = sans",
                      "axes[0].length = " + std::to_string(c.square)},
                     false, {3, 5, 2, 6, 4});
        ASSERT_EQ(pie.compute(c.separated, 1, c.tilt), 1);
        if (c.turn != 0) {
            pie.chart()->view.angles[1] = c.turn * std::numbers::pi / 180;
            ASSERT_EQ(pie.compute(c.separated, 1, c.tilt), 1);
        }
        Chart* chart = pie.chart();
        ASSERT_EQ(pie.texts(4).size(), 1u) << "the title once";
        EXPECT_STREQ(primitiveText(pie.texts(4)[0]), "Temp \xF8"
                                                     "C");
        EXPECT_TRUE(pie.registered(4));
        // The view draws the scene as the emission does.
        prepareScene3D(chart);
        const int32_t n = countRecords(chart->primitives, 0);
        rotatePrimitives3D(chart, 1, n);
        DrawnBox sectors, title;
        for (int32_t i = 1; i <= n; ++i) {
            auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
            const int32_t id = std::abs(int32_t{p->elementId});
            if (!turnsWithScene(id)) continue;
            projectPrimitive3D(chart, p);
            const ChartPoint* pt = primitivePoints(p);
            if (id == 4) {
                title.add(pt[0]);
                title.add(ChartPoint{pt[0].x + pt[4].x, pt[0].y + pt[4].y, 0, 0});
            } else if (id >= 22 && id <= 26) {
                for (int32_t k = 0; k < drawnPointCount(p); ++k) sectors.add(pt[k]);
            }
        }
        ASSERT_LT(sectors.minX, sectors.maxX);
        ASSERT_LT(title.minX, title.maxX);
        EXPECT_FALSE(title.meets(sectors))
            << "title " << title.minX << ".." << title.maxX << " x " << title.minY << ".." << title.maxY << ", pie "
            << sectors.minX << ".." << sectors.maxX << " x " << sectors.minY << ".." << sectors.maxY;
        EXPECT_GT(title.minY, sectors.maxY) << "above the pie";
        EXPECT_LT(title.minY - sectors.maxY, 2 * (title.maxY - title.minY)) << "close above it";
        // Centred on the pie's middle as drawn.
        EXPECT_NEAR((title.minX + title.maxX) / 2, (sectors.minX + sectors.maxX) / 2,
                    (sectors.maxX - sectors.minX) / 10);
    }
}

TEST_F(PieChartTest, OneSectorsValueLabelStandsAtTheCentre) {
    PieChart pie({7}, {"slots[1].options3 = 0x81", "slots[1].valueLabels.style.charStyle = sans"});
    ASSERT_EQ(pie.compute(), 1);
    const std::vector<const ChartPrimitive*> labels = pie.texts(22);
    ASSERT_EQ(labels.size(), 1u);
    const ChartPoint* pts = primitivePoints(labels[0]);
    const int32_t width = pts[4].x - 7;
    EXPECT_NEAR(pts[0].x + width / 2.0, kPieX, 1);
    EXPECT_EQ(pts[0].z, kPieZ);
}

// The labels of a pie stand in the boxes of their own text styles, not on
// the fill of the sector drawn before them: a value label in its slot's
// label style, an outside label in the legend style.
TEST_F(PieChartTest, LabelsCarryTheBoxOfTheirTextStyle) {
    PieChart pie({2, 5},
                 {"slots[1].options3 = 0x81", "slots[2].options3 = 0x81", "valueBoxes[0].value1 = 0x1000",
                  "slots[1].valueLabels.style.charStyle = sans", "slots[2].valueLabels.style.charStyle = sans"});
    ASSERT_EQ(pie.compute(), 1);
    Chart* c = pie.chart();
    for (int16_t s : {1, 2}) {
        const std::vector<const ChartPrimitive*> value = pie.texts(static_cast<int16_t>(21 + s));
        ASSERT_EQ(value.size(), 1u) << s;
        EXPECT_EQ(value[0]->attrRecord, &c->slots[s].valueLabels.style.frame) << s;
        EXPECT_EQ(value[0]->attrData, &c->slots[s].valueLabels.style.background) << s;
        const std::vector<const ChartPrimitive*> outside = pie.texts(static_cast<int16_t>(10021 + s));
        ASSERT_EQ(outside.size(), 1u) << s;
        EXPECT_EQ(outside[0]->attrRecord, &c->legendStyle.frame) << s;
        EXPECT_EQ(outside[0]->attrData, &c->legendStyle.background) << s;
    }
}

// On a date value axis the composite label writes the value as a date (its
// slashes doubled for the markup); the plain label keeps the number.
TEST_F(PieChartTest, TheCompositeLabelWritesTheDateOfADateAxis) {
    for (const bool composite : {true, false}) {
        PieChart pie({43831, 43862}, {composite ? "slots[1].options3 = 0x21" : "slots[1].options3 = 0x01",
                                      "slots[1].valueLabels.style.charStyle = sans"});
        ChartAxis& axis = pie.chart()->axes[3];
        axis.dateFlags = 0x03;
        parseDateFormat(axis.dateTokens, "DD/MM/YYYY");
        ASSERT_EQ(pie.compute(), 1);
        const std::vector<const ChartPrimitive*> labels = pie.texts(22);
        ASSERT_EQ(labels.size(), 1u);
        const std::string text = primitiveText(labels[0]);
        if (composite) {
            EXPECT_NE(text.find("//"), std::string::npos) << text;
            EXPECT_EQ(text.find("831"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("831"), std::string::npos) << text;
            EXPECT_EQ(text.find("//"), std::string::npos) << text;
        }
    }
}

TEST_F(PieChartTest, ALabelCircleInsideTheRimBecomesTheRim) {
    {
        PieChart pie({1, 2, 3}, {"sectorOption2 = 90", "valueBoxes[0].value1 = 0x1000"});
        ASSERT_EQ(pie.compute(), 1);
        EXPECT_EQ(pieLabelDistance(pie.chart()), 100);
    }
    // 130 stays.
    PieChart far({1, 2, 3}, {"valueBoxes[0].value1 = 0x1000"});
    ASSERT_EQ(far.compute(), 1);
    EXPECT_EQ(pieLabelDistance(far.chart()), 130);
}

// Sectors with the mid angles given, on the pie of radius 5 cm.
std::vector<PieSector> sectorsAt(const std::vector<double>& mids) {
    std::vector<PieSector> sectors(mids.size() + 1);
    for (size_t k = 1; k <= mids.size(); ++k) {
        sectors[k].midAngle = mids[k - 1];
        sectors[k].radius = 5;
        sectors[k].value = 1;
    }
    return sectors;
}

TEST_F(PieChartTest, StackedLabelsStartFromTheirQuadrantsBound) {
    PieChart pie({1});
    // Nothing in 0..90: the bound left for the quadrant above is -6000000,
    // so its label keeps its natural place.
    std::vector<PieSector> sectors = sectorsAt({300, 200});
    int32_t bound = 6000000;
    EXPECT_EQ(stackLabelsDown(pie.chart(), sectors.data(), 2, 0, 89.9999, 1, 1000, 0, 1.0, &bound), 0);
    EXPECT_EQ(bound, -6000000);
    EXPECT_EQ(stackLabelsUp(pie.chart(), sectors.data(), 2, 359.9999, 270, 1, 1000, 0, 1.0, &bound), 1);
    EXPECT_EQ(sectors[1].labelZ, static_cast<int32_t>(std::lround(50000 * std::sin(60 * std::numbers::pi / 180))));
    // Two close labels going down stand the spacing apart, the first at its
    // natural place below a far bound.
    std::vector<PieSector> close = sectorsAt({10, 11});
    bound = 6000000;
    EXPECT_EQ(stackLabelsDown(pie.chart(), close.data(), 2, 0, 89.9999, 1, 5000, 0, 1.0, &bound), 1);
    EXPECT_EQ(close[1].labelZ, -static_cast<int32_t>(std::lround(50000 * std::sin(10 * std::numbers::pi / 180))));
    EXPECT_EQ(close[2].labelZ, close[1].labelZ - 5000);
    EXPECT_EQ(bound, close[1].labelZ);
}

TEST_F(PieChartTest, FindStartSectorAndStepIndex) {
    const std::vector<PieSector> sectors = sectorsAt({30, 80, 30, 200});
    EXPECT_EQ(findStartSector(sectors.data(), 0, 89.9999, 4), 3) << "the smallest, the higher index on a tie";
    EXPECT_EQ(findStartSector(sectors.data(), 89.9999, 0, 4), 2) << "the largest going back";
    EXPECT_EQ(findStartSector(sectors.data(), 270, 359.9999, 4), -1);
    EXPECT_EQ(stepIndex(1, 4, 1, 4), 1);
    EXPECT_EQ(stepIndex(1, 4, -1, 1), 4);
    EXPECT_EQ(stepIndex(1, 4, 1, 2), 3);
}

// The labels around random pies: on each side of the pie, no two labels
// closer than the spacing.
TEST_F(PieChartTest, LabelsAroundThePieStandAtLeastTheSpacingApart) {
    std::mt19937 random(105);
    std::uniform_real_distribution<double> value(0.2, 10.0);
    std::uniform_int_distribution<int> count(2, 24);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> values(static_cast<size_t>(count(random)));
        for (double& v : values) v = value(random);
        const int start = trial * 37 % 3600;
        const int direction = trial % 2 ? -1 : 1;
        PieChart pie(values, {"valueBoxes[0].value1 = 0x1000", "renderOption = " + std::to_string(start),
                              "renderOption2 = " + std::to_string(direction)});
        ASSERT_EQ(pie.compute(0, 0, 35), 1) << trial;
        int32_t w = 0, h = 0;
        // The spacing the labels were stacked with.
        const int32_t spacing =
            primitivePoints(pie.texts(10022)[0])[4].y - 7 + pieLabelSpacingTerm(pie.chart(), 0, 0.0);
        std::map<bool, std::vector<int32_t>> sides;
        for (size_t k = 1; k <= values.size(); ++k) {
            const auto texts = pie.texts(static_cast<int16_t>(10021 + k));
            ASSERT_EQ(texts.size(), 1u) << trial << " " << k;
            const ChartPoint& at = primitivePoints(texts[0])[0];
            const int32_t width = primitivePoints(texts[0])[4].x - 7;
            sides[at.x + width / 2 < kPieX].push_back(at.z);
        }
        (void)w;
        (void)h;
        for (auto& [left, zs] : sides) {
            std::sort(zs.begin(), zs.end());
            for (size_t i = 1; i < zs.size(); ++i)
                EXPECT_GE(zs[i] - zs[i - 1], spacing - 1) << "trial " << trial << (left ? " left" : " right");
        }
    }
}

TEST_F(PieChartTest, ALabelDraggedAcrossTheCentreFallsBackToItsColumn) {
    {
        // Sector 1 (0..90 degrees) labelled in the right column; its record was
        // dragged 20 cm to the left of its anchor.
        PieChart pie({1, 1, 1, 1}, {"valueBoxes[0].value1 = 0x2000"});
        Chart* chart = pie.chart();
        chart->placeCount = 4;
        chart->places = static_cast<ChartPlace*>(allocMem(4 * static_cast<int32_t>(sizeof(ChartPlace))));
        chart->placeOffsets = static_cast<int32_t(*)[2]>(allocMem(4 * 2 * static_cast<int32_t>(sizeof(int32_t))));
        ASSERT_TRUE(chart->places && chart->placeOffsets);
        chart->placeOffsets[0][0] = 150000;
        chart->placeOffsets[0][1] = 0;
        chart->places[0].x = 15 - 20;
        chart->places[0].y = 0;
        chart->places[0].flags = 1;
        ASSERT_EQ(pie.compute(), 1);
        const auto texts = pie.texts(10022);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_GT(primitivePoints(texts[0])[0].x, kPieX) << "back in the right column";
        EXPECT_EQ(chart->places[0].flags & 1, 0);
        EXPECT_DOUBLE_EQ(chart->places[0].x, 15.0);
    }
    // A move that stays on its side is kept.
    PieChart kept({1, 1, 1, 1}, {"valueBoxes[0].value1 = 0x2000"});
    Chart* c2 = kept.chart();
    c2->placeCount = 1;
    c2->places = static_cast<ChartPlace*>(allocMem(static_cast<int32_t>(sizeof(ChartPlace))));
    c2->placeOffsets = static_cast<int32_t(*)[2]>(allocMem(2 * static_cast<int32_t>(sizeof(int32_t))));
    ASSERT_TRUE(c2->places && c2->placeOffsets);
    ASSERT_EQ(kept.compute(), 1);
    const int32_t natural = primitivePoints(kept.texts(10022)[0])[0].x;
    c2->placeOffsets[0][0] = 0;
    c2->places[0].x = 1;
    c2->places[0].flags = 1;
    ASSERT_EQ(kept.compute(), 1);
    EXPECT_EQ(primitivePoints(kept.texts(10022)[0])[0].x, natural + 10000);
}

TEST_F(PieChartTest, LeaderLinesEndWhereTheLineEntersTheLabelBox) {
    // A box 10000 wide and 2000 high right of the point.
    PiePoint end{30000, 0};
    EXPECT_EQ(lineEntersBox(0, 1000, 10000, 0, 10000, 2000, &end), 1);
    EXPECT_EQ(end.x, 10000);
    PiePoint inside{30000, 0};
    EXPECT_EQ(lineEntersBox(12000, 1000, 10000, 0, 10000, 2000, &inside), 0) << "starts in the box";
    // Crossing two edges: the nearer crossing; the result says whether it
    // lies beyond the minimum distance from the centre.
    PiePoint far{30000, 1000};
    EXPECT_EQ(lineEntersBoxFrom(5000, 0, 1000, 0, 0, 10000, 0, 10000, 2000, &far), 1);
    EXPECT_EQ(far.x, 10000);
    EXPECT_EQ(far.z, 1000);
    PiePoint near{30000, 1000};
    EXPECT_EQ(lineEntersBoxFrom(10500, 0, 1000, 0, 0, 10000, 0, 10000, 2000, &near), 0)
        << "a box entered within 1.05 radii gets no line";
    // Crossing fewer than two edges: the corner nearest the start.
    PiePoint corner{5000, 5000};
    EXPECT_EQ(lineEntersBoxFrom(0, 0, 0, 0, 0, 10000, 0, 10000, 2000, &corner), 1);
    EXPECT_EQ(corner.x, 10000);
    EXPECT_EQ(corner.z, 0);
    EXPECT_EQ(interpolateX(0, 0, 100, 100, 50), 50);
    EXPECT_EQ(interpolateX(7, 3, 100, 3, 50), 7);
    EXPECT_EQ(boxCornerDistance(0, 0, 3, 4, 10, 10), 5);
}

TEST_F(PieChartTest, TheSpacingTermOfAFlatTiltIsHalfTheHeight) {
    {
        PieChart pie({1});
        const double degree = std::numbers::pi / 180;
        EXPECT_EQ(pieLabelSpacingTerm(pie.chart(), 4000, 0.1 * degree), 2000);
        EXPECT_EQ(pieLabelSpacingTerm(pie.chart(), 4000, 0), 2000);
        EXPECT_EQ(pieLabelSpacingTerm(pie.chart(), 4000, 90 * degree), 0);
    }
    // A whole pie at that tilt with labels around.
    PieChart tilted({1, 2, 3}, {"valueBoxes[0].value1 = 0x1000", "view.angles[0] = 0.001745"});
    EXPECT_EQ(tilted.compute(0, 0, 0), 1);
}

TEST_F(PieChartTest, LongNamesAndLabelsInBothModesAreDrawn) {
    for (const char* mode : {"0x1000", "0x2000"}) {
        PieChart pie({1, 2, 3}, {std::string("valueBoxes[0].value1 = ") + mode,
                                 "rowname 2 \"" + std::string(5000, 'n') + "\"", "slots[1].options3 = 0x401"});
        ASSERT_EQ(pie.compute(1, 1, 35), 1) << mode;
        EXPECT_EQ(pie.texts(10023).size(), 1u) << mode;
        // Each label's leader line is registered with it.
        EXPECT_TRUE(pie.registered(1022));
        EXPECT_TRUE(pie.registered(10022));
    }
}

// The labels of a tilted pie stand in its tilted plane: on the page a
// label's height y and depth z show at y cos t - z sin t. No two labels,
// around the pie or in its columns, cover each other there, however far the
// pie is tilted; eight sectors of like size crowd their labels most.
// A sector whose middle falls right on the top (90 degrees) or the bottom
// (270) of the pie, beside a neighbour in the same quarter: its label goes
// into one column with the labels it is stacked with (the top one stood in
// the right column, stacked with the left one's, and took the height of its
// right neighbour: the two names were drawn over each other).
TEST_F(PieChartTest, TheLabelsOfATiltedPieStandClearOfEachOtherOnThePage) {
    struct Case {
        const char* mode;
        int16_t tilt; // degrees; 90 looks straight down on the pie
        int16_t solid;
        bool fresh; // a new pie: side columns, large names, labels farther out
    };
    const Case cases[] = {
        {"0x1000", 90, 0, false}, {"0x2000", 90, 0, false}, {"0x1000", 60, 0, false}, {"0x2000", 60, 0, false},
        {"0x1000", 35, 0, false}, {"0x2000", 35, 0, false}, {"0x2000", 35, 1, false}, {"0x1000", 35, 1, false},
        {"0x2000", 20, 0, false}, {"0x1000", 20, 1, false}, {"0", 90, 0, true},       {"0", 35, 0, true},
        {"0", 35, 1, true},
    };
    // Like sizes; then tenths of the circle whose middles fall on 20, 55, 90
    // and 235 degrees, and on 125, 270, 300 and 335.
    const std::vector<double> valueSets[] = {
        {12.5, 14.1, 13.0, 16.8, 18.2, 17.5, 21.0, 19.4}, {4, 3, 4, 25}, {25, 4, 2, 5}};
    for (const std::vector<double>& values : valueSets)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.mode) + " tilt " + std::to_string(c.tilt) + (c.solid ? " solid" : "") +
                         (c.fresh ? " new" : "") + ", " + std::to_string(values.size()) + " sectors from " +
                         std::to_string(values[0]));
            PieChart pie(values, {std::string("valueBoxes[0].value1 = ") + c.mode}, c.fresh);
            ASSERT_EQ(pie.compute(0, c.solid, c.tilt), 1);
            const double t = c.tilt * std::numbers::pi / 180;
            struct Shown {
                double left, right, bottom, top;
            };
            std::vector<Shown> shown;
            for (size_t k = 1; k <= values.size(); ++k) {
                const auto texts = pie.texts(static_cast<int16_t>(10021 + k));
                ASSERT_EQ(texts.size(), 1u) << k;
                const ChartPoint* p = primitivePoints(texts[0]);
                const int32_t width = p[4].x - 7;
                const int32_t height = p[4].y - 7;
                const double shownAt = p[0].y * std::cos(t) - p[0].z * std::sin(t);
                shown.push_back({double(p[0].x), double(p[0].x) + width, shownAt, shownAt + height});
            }
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    const Shown &a = shown[i], &b = shown[j];
                    const bool across = a.left < b.right - 1 && b.left < a.right - 1;
                    const bool upDown = a.bottom < b.top - 1 && b.bottom < a.top - 1;
                    EXPECT_FALSE(across && upDown) << "labels " << i + 1 << " and " << j + 1 << " cover each other";
                }
        }
}

// A failed allocation never passes unnoticed, and leaves nothing behind.
TEST_F(PieChartTest, AFailedAllocationFailsTheChart) {
    for (int32_t n = 1; n <= 400; ++n) {
        PieChart pie({1, 2, 3}, {"valueBoxes[0].value1 = 0x1200", "slots[1].options3 = 0x401", "stateFlags = 0x04"});
        const int16_t result = pie.compute(1, 1, 35, n);
        const bool failed = (pie.chart()->stateFlags & chartstate::error) != 0;
        if (result == 0) {
            EXPECT_TRUE(failed) << n;
        }
        EXPECT_EQ(pie.chart()->dataStore.cells[1][1], 1.0) << n;
        if (!pie.reached()) break;
    }
}

} // namespace
} // namespace piechart_test
