// The rose chart computed whole: the angle unit and sector count chosen
// from the data and kept, the counts of each sector (plain and axial data),
// the sectors' radii and direction, and the refusals of unfit data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "chart/render/kindrendering.h"
#include "chart/render/rosechart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace rosechart_test {
namespace {

// A rose chart (kind 6, subtype 12: plain directions) of the angles given,
// one Y column; more columns of type `extraType` when given.
class RoseChart {
public:
    explicit RoseChart(const std::vector<double>& angles, int extraColumns = 0, int16_t subtype = 12,
                       const std::string& moreFields = "") {
        const std::string path = ::testing::TempDir() + "rose-fixture-" + std::to_string(::getpid()) + ".txt";
        {
            std::ofstream out(path);
            out << "store " << angles.size() << " " << 1 + extraColumns << "\n";
            for (int c = 1; c <= 1 + extraColumns; ++c) out << "type " << c << " 1\n";
            for (size_t r = 0; r < angles.size(); ++r) {
                out << "row " << r + 1;
                for (int c = 0; c <= extraColumns; ++c) {
                    if (angles[r] == kMissingValue)
                        out << " -";
                    else
                        out << " " << std::to_string(angles[r]);
                }
                out << "\n";
            }
            out << "kind = 6\nsubtype = " << subtype << "\nkindFlags = 0x40\n";
            out << "sectorOption = " << (subtype == 10 ? 1 : 0) << "\n";
            out << "axes[0].originX = 2\naxes[0].originY = 2\naxes[3].originY = 2\naxes[3].length = 10\n";
            out << "axes[0].length = 12\n"; // a frame wider than high: the circle as high as the frame
            out << "slots[1].line2.width = 10\n";
            out << moreFields;
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        installMessageRecorder();
        clearShownMessages();
    }
    ~RoseChart() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    RoseChart(const RoseChart&) = delete;
    RoseChart& operator=(const RoseChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    // One computation on a fresh output; the kind is then the last one
    // computed, as after a successful recalculation.
    // With failAt, the failAt-th allocation of the renderer fails.
    int16_t compute(int32_t failAt = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        if (failAt) failAllocation(failAt);
        const int16_t result = drawRoseChart(chart());
        if (result) chart()->previousKindFlags = chart()->kindFlags;
        return result;
    }
    // The sector arcs (element 22), in order.
    std::vector<const ChartPrimitive*> arcs() const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == primkind::ellipse && p->elementId == 22) out.push_back(p);
        }
        return out;
    }
    // Whether a text primitive of the output reads `text`.
    bool hasText(const std::string& text) const {
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == primkind::text && text == primitiveText(p)) return true;
        }
        return false;
    }
    // The radius of an arc (drawing units) and its angles (tenths).
    static int32_t radiusOf(const ChartPrimitive* arc) { return primitivePoints(arc)[1].x - primitivePoints(arc)[4].x; }
    static int16_t startOf(const ChartPrimitive* arc) { return primitivePoints(arc)[0].flag; }
    static int16_t endOf(const ChartPrimitive* arc) { return primitivePoints(arc)[1].flag; }

private:
    RoutineSetup* setup_ = nullptr;
};

class RoseChartTest : public ::testing::Test {
protected:
    void SetUp() override { installMessageRecorder(); }
    void TearDown() override {
        setChartKindOps(nullptr);
        setPolarGridOps(nullptr);
        failAllocation(0);
    }
};

bool messageWasShown(StringId id) {
    for (StringId shown : shownMessageIds())
        if (shown == id) return true;
    return false;
}

std::vector<uint32_t> countsOf(const std::vector<double>& angles, double period, int16_t sectors, int16_t axial) {
    std::vector<uint32_t> counts(static_cast<size_t>(sectors) + 1, 0);
    for (double a : angles) ++counts[static_cast<size_t>(roseSectorOf(a, period, sectors, axial))];
    return counts;
}

TEST_F(RoseChartTest, AnglesCountInTheirSectors) {
    const double nan = std::nan("");
    const std::vector<uint32_t> plain =
        countsOf({0, 10, 19.99, 20, 359.9, 360, -5, kMissingValue, nan, 1e300}, 360, 18, 0);
    EXPECT_EQ(plain[1], 3u);  // 0, 10, 19.99
    EXPECT_EQ(plain[2], 1u);  // 20
    EXPECT_EQ(plain[18], 1u); // 359.9
    uint32_t total = 0;
    for (size_t k = 1; k < plain.size(); ++k) total += plain[k];
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(plain[0], 5u) << "360, -5, missing, NaN and 1e300 count nowhere";
    // Axial data: 180 is the opposite of 0.
    const std::vector<uint32_t> axial = countsOf({0, 180, 200, 359}, 360, 18, 1);
    EXPECT_EQ(axial[1], 2u);
    EXPECT_EQ(axial[2], 1u); // 200 - 180 = 20
    EXPECT_EQ(axial[9], 1u); // 359 - 180 = 179
}

TEST_F(RoseChartTest, CountsAreNotCutAtSixteenBits) {
    RoseChart rose(std::vector<double>(40000, 5.0));
    ASSERT_EQ(rose.compute(), 1);
    const double maximum = rose.chart()->axes[3].maximum;
    EXPECT_GT(maximum, 40000.0);
    const std::vector<const ChartPrimitive*> arcs = rose.arcs();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(RoseChart::radiusOf(arcs[0]), 50000.0 * 40000 / maximum, 1);
}

// The radial axis ends on a round value past the largest count, and its
// outermost labelled ring reaches the longest sector (124 counts: not a
// ring of 120 under it), whatever the count.
TEST_F(RoseChartTest, TheOuterRingsReachPastTheLargestCount) {
    for (const int largest : {2, 7, 124, 1000, 40000}) {
        SCOPED_TRACE(largest);
        std::vector<double> angles(static_cast<size_t>(largest), 5.0);
        for (int k = 0; k < largest / 2; ++k) angles.push_back(100.0);
        RoseChart rose(angles);
        ASSERT_EQ(rose.compute(), 1);
        const ChartAxis& radial = rose.chart()->axes[3];
        const double step = radial.majorStep;
        ASSERT_GT(step, 0);
        EXPECT_GT(radial.maximum, largest);
        EXPECT_LE(radial.maximum, largest + 2 * step);
        EXPECT_EQ(radial.maximum, std::round(radial.maximum)) << "a round count";
        EXPECT_GE(std::floor(radial.maximum / step + 1e-9) * step, largest)
            << "the outermost labelled ring: " << radial.maximum << " by " << step;
        // The longest sector stays inside the outer circle.
        const std::vector<const ChartPrimitive*> arcs = rose.arcs();
        ASSERT_FALSE(arcs.empty());
        EXPECT_LT(RoseChart::radiusOf(arcs[0]), 50000);
        EXPECT_NEAR(RoseChart::radiusOf(arcs[0]), 50000.0 * largest / radial.maximum, 1);
    }
}

// The circle of a new rose fills its frame across the shorter side: in a
// frame 6 cm wide and 10 cm high it is 6 cm across (it was 10, spilling 2 cm
// past each side), in one 12 cm wide it is 10 cm across; the sectors scale
// with it.
TEST_F(RoseChartTest, TheCircleOfANewRoseStaysWithinItsFrame) {
    struct Case {
        double width;
        int32_t radius; // drawing units
    };
    for (const Case c : {Case{6.0, 30000}, Case{12.0, 50000}}) {
        SCOPED_TRACE(c.width);
        RoseChart rose({5.0, 5.0, 100.0}, 0, 12, "axes[0].length = " + std::to_string(c.width) + "\n");
        ASSERT_EQ(rose.compute(), 1);
        const Chart* chart = rose.chart();
        const double originX = chart->axes[0].originX;
        EXPECT_NEAR(chart->axes[3].length * 10000, c.radius, 1);
        bool circle = false;
        const int32_t n = countRecords(chart->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
            if (primitiveKind(p) != primkind::ellipse || p->elementId != 1) continue;
            circle = true;
            const ChartPoint* points = primitivePoints(p);
            int32_t left = points[0].x, right = points[0].x;
            for (int k = 1; k < 4; ++k) {
                left = std::min(left, points[k].x);
                right = std::max(right, points[k].x);
            }
            EXPECT_NEAR(left, originX * 10000, 1) << "the circle starts at the frame's left side";
            EXPECT_NEAR(right, (originX + c.width) * 10000 - (c.width * 10000 - 2 * c.radius), 1);
            EXPECT_LE(right, (originX + c.width) * 10000 + 1) << "within the frame's width";
        }
        EXPECT_TRUE(circle) << "the outer circle";
        // The longest sector (2 of 2) reaches its ring inside the circle.
        const auto arcs = rose.arcs();
        ASSERT_FALSE(arcs.empty());
        EXPECT_LE(RoseChart::radiusOf(arcs[0]), c.radius);
    }
}

// A new rose draws its sectors as outlines (its first computation switches
// the curve's fill off); once the user fills the curve, every sector is
// filled with the curve's fill, outlined too when the curve asks for it, and
// stays so when computed again.
TEST_F(RoseChartTest, SectorsAreFilledAsTheCurveSays) {
    RoseChart rose({5.0, 5.0, 100.0, 200.0}, 0, 12,
                   "templateCurve.options = 0x200\nslots[1].options = 0x200\nslots[1].fill2.kind = 1\n"
                   "slots[1].fill2.colour = 120 160 220 0\n");
    const auto drawFlagsOfArcs = [&] {
        std::vector<uint16_t> flags;
        for (const ChartPrimitive* arc : rose.arcs()) flags.push_back(primitiveDrawFlags(arc));
        return flags;
    };
    ASSERT_EQ(rose.compute(), 1);
    ChartCurve& curve = rose.chart()->slots[1];
    EXPECT_EQ(curve.options & 0x200, 0u) << "a new rose is outlined";
    ASSERT_EQ(rose.arcs().size(), 3u);
    for (uint16_t f : drawFlagsOfArcs()) {
        EXPECT_EQ(f & drawflag::filled, 0) << std::hex << f;
        EXPECT_EQ(f & drawflag::outline, drawflag::outline) << std::hex << f;
    }
    struct Case {
        const char* what;
        uint32_t options5;
        bool outlined;
    };
    for (const Case& c : {Case{"filled", 0, false}, Case{"filled and outlined", 0x200000, true}}) {
        SCOPED_TRACE(c.what);
        curve.options |= 0x200;
        curve.options5 = (curve.options5 & ~0x200000u) | c.options5;
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(rose.compute(), 1);
            ASSERT_EQ(rose.arcs().size(), 3u);
            for (const ChartPrimitive* arc : rose.arcs()) {
                const uint16_t f = primitiveDrawFlags(arc);
                EXPECT_EQ(f & drawflag::filled, drawflag::filled) << std::hex << f;
                EXPECT_EQ((f & drawflag::outline) != 0, c.outlined) << std::hex << f;
                EXPECT_EQ(arc->attrData, &curve.fill2) << "the curve's fill";
            }
        }
    }
}

TEST_F(RoseChartTest, TheUnitFollowsTheLargestAngleAndIsKeptUntilTheKindChanges) {
    struct Case {
        const char* name;
        std::vector<double> angles;
        int16_t unit;
        int16_t sectors;
    };
    const Case cases[] = {
        {"degrees below 360", {0, 10, 19.99, 20, 359.9}, 0x02, 18},
        {"radians below 2 pi", {0.1, 1, 6.2}, 0x08, 18},
        {"grads from 360 on", {10, 400}, 0x10, 20},
    };
    for (const Case& c : cases) {
        RoseChart rose(c.angles);
        ASSERT_EQ(rose.compute(), 1) << c.name;
        EXPECT_EQ(rose.chart()->layoutMode & 0x1FF, c.unit) << c.name;
        EXPECT_EQ(rose.chart()->sectorOption2, c.sectors) << c.name;
    }
    // Radians stay radians once chosen, whatever the data become.
    RoseChart rose({0.5, 1.5});
    ASSERT_EQ(rose.compute(), 1);
    rose.chart()->dataStore.cells[1][1] = 300;
    ASSERT_EQ(rose.compute(), 1);
    EXPECT_EQ(rose.chart()->layoutMode & 0x1FF, 0x08);
    EXPECT_TRUE(rose.hasText("0.25 * Pi"));
    // A change of kind chooses again, and the labels follow the new unit:
    // degrees in plain numbers, not in the power form of the multiples of pi.
    rose.chart()->previousKindFlags = 0;
    ASSERT_EQ(rose.compute(), 1);
    EXPECT_EQ(rose.chart()->layoutMode & 0x1FF, 0x02);
    EXPECT_TRUE(rose.hasText("90"));
    EXPECT_TRUE(rose.hasText("135"));
    EXPECT_FALSE(rose.hasText("0.25 * Pi"));
    // And from degrees to grads.
    rose.chart()->dataStore.cells[1][1] = 390;
    rose.chart()->previousKindFlags = 0;
    ASSERT_EQ(rose.compute(), 1);
    EXPECT_EQ(rose.chart()->layoutMode & 0x1FF, 0x10);
    EXPECT_TRUE(rose.hasText("100"));
}

TEST_F(RoseChartTest, SectorRadiiFollowTheCountsAndAZeroCountHasNoLabel) {
    RoseChart rose({0, 10, 19.99, 20, 359.9});
    rose.chart()->slots[1].options3 = 0x01; // value labels
    ASSERT_EQ(rose.compute(), 1);
    // Sectors 1, 2 and 18 have counts; the others have a zero radius, so
    // nothing is drawn of them.
    const std::vector<const ChartPrimitive*> arcs = rose.arcs();
    ASSERT_EQ(arcs.size(), 3u);
    // The radial axis runs 0 .. 4 (the tick past the largest count) over
    // 5 cm: 3 counts are 3 / 4 of it.
    const ChartAxis& radial = rose.chart()->axes[3];
    EXPECT_DOUBLE_EQ(radial.maximum, 4.0);
    EXPECT_NEAR(RoseChart::radiusOf(arcs[0]), 50000.0 * 3 / 4, 1);
    EXPECT_NEAR(RoseChart::radiusOf(arcs[1]), 50000.0 / 4, 1);
    EXPECT_EQ(RoseChart::startOf(arcs[2]), 3400);
    // Labels of the three sectors with counts only.
    int labels = 0;
    const int32_t n = countRecords(rose.chart()->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(rose.chart()->primitives, i));
        if (primitiveKind(p) == primkind::text && p->elementId == 22) ++labels;
    }
    EXPECT_EQ(labels, 3);
}

TEST_F(RoseChartTest, AxialSectorsAreDrawnTwiceOppositeEachOther) {
    RoseChart rose({0, 180, 90}, 0, 10);
    ASSERT_EQ(rose.compute(), 1);
    const std::vector<const ChartPrimitive*> arcs = rose.arcs();
    ASSERT_EQ(arcs.size(), 4u);
    // Sector 1 (0..20 degrees) counts 0 and 180, and is drawn again at
    // 180..200; sector 5 counts 90.
    EXPECT_EQ(RoseChart::startOf(arcs[0]), 0);
    EXPECT_EQ(RoseChart::startOf(arcs[1]), 1800);
    EXPECT_EQ(RoseChart::endOf(arcs[1]), 2000);
    EXPECT_EQ(RoseChart::radiusOf(arcs[0]), RoseChart::radiusOf(arcs[1]));
    EXPECT_GT(RoseChart::radiusOf(arcs[0]), RoseChart::radiusOf(arcs[2]));
    EXPECT_EQ(RoseChart::startOf(arcs[2]), 800);
}

TEST_F(RoseChartTest, ClockwiseSectorsKeepStartBeforeEnd) {
    for (int16_t direction : {1, -1}) {
        RoseChart rose({5, 10});
        rose.chart()->renderOption2 = direction;
        ASSERT_EQ(rose.compute(), 1);
        const std::vector<const ChartPrimitive*> arcs = rose.arcs();
        ASSERT_EQ(arcs.size(), 1u);
        // Sector 1 runs from 0 to 20 degrees, clockwise from 0 to -20.
        EXPECT_EQ(RoseChart::startOf(arcs[0]), direction > 0 ? 0 : 3400) << direction;
        EXPECT_EQ(RoseChart::endOf(arcs[0]), direction > 0 ? 200 : 3600) << direction;
    }
}

TEST_F(RoseChartTest, UnfitDataIsRefusedWithItsMessage) {
    {
        RoseChart rose({10, 20}, 1); // two Y columns
        EXPECT_EQ(rose.compute(), 0);
        EXPECT_TRUE(messageWasShown(ids::analysis::notOneAngleColumn));
    }
    {
        // The message names the angle column and the one value it needs,
        // its text formatted with both.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_TRUE(libraryOpen);
        setMessageTextSource(findResString);
        clearShownMessages();
        RoseChart rose({kMissingValue, kMissingValue});
        EXPECT_EQ(rose.compute(), 0);
        setMessageTextSource(nullptr);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewPoints});
        const ShownMessage& m = shownMessages().back();
        EXPECT_EQ(m.args, (std::vector<std::string>{"1", "1"}));
        EXPECT_EQ(m.text.find('%'), std::string::npos) << m.text;
        EXPECT_NE(m.text.find("Column 1 "), std::string::npos) << m.text;
    }
    // The angle column copied from the table's column 4 (a label column
    // and others before it) is named by that number, for an empty column
    // and for one whose every direction lies outside the circle.
    for (const double angle : {kMissingValue, -30.0}) {
        clearShownMessages();
        RoseChart rose({angle, angle});
        ChartDataStore& s = rose.chart()->dataStore;
        if (!s.columnInfo)
            s.columnInfo =
                static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * s.columns));
        s.columnInfo[0] = ChartColumnInfo{};
        s.columnInfo[0].sourceColumn = 4;
        EXPECT_EQ(rose.compute(), 0) << angle;
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewPoints}) << angle;
        EXPECT_EQ(shownMessages().back().args, (std::vector<std::string>{"4", "1"})) << angle;
    }
}

TEST_F(RoseChartTest, ASectorCountOfZeroTakesTheUnitsOwn) {
    RoseChart rose({5, 400});
    ASSERT_EQ(rose.compute(), 1);
    rose.chart()->sectorOption2 = 0; // as a file may give it
    ASSERT_EQ(rose.compute(), 1);
    EXPECT_EQ(rose.chart()->sectorOption2, 20);
    EXPECT_EQ(rose.arcs().size(), 1u);
}

// A failed allocation never passes unnoticed: a chart that failed carries
// its error bit, and one that succeeded drew its sectors (a count array that
// cannot be had used to answer 1 with nothing drawn). Allocations inside
// the shared layout routines that drop only a label are left to them.
TEST_F(RoseChartTest, AFailedAllocationFailsTheChartOrLeavesItDrawn) {
    for (int32_t n = 1; n <= 60; ++n) {
        RoseChart rose({5, 10, 200});
        rose.chart()->slots[1].options3 = 0x01;
        const int16_t result = rose.compute(n);
        const bool reached = allocationFailed();
        failAllocation(0);
        if (!reached) break;
        const bool failed = (rose.chart()->stateFlags & chartstate::error) != 0;
        if (result == 0) EXPECT_TRUE(failed) << n;
        if (result == 1) EXPECT_TRUE(failed || !rose.arcs().empty()) << n;
    }
}

TEST_F(RoseChartTest, TheProgramsRendererDrawsARoseThroughTheChartKinds) {
    installChartKindRenderers();
    RoseChart rose({5, 10, 100});
    endChartOutput(rose.chart());
    beginChartOutput(rose.chart());
    ColumnTypeCounts counts{};
    ASSERT_EQ(checkChartColumns(rose.chart(), &counts, 0), 1);
    EXPECT_EQ(makeDiagram(nullptr, rose.chart(), &counts), 1);
    EXPECT_EQ(rose.arcs().size(), 2u);
}

} // namespace
} // namespace rosechart_test
