// The star chart computed whole: the spokes' angles, gaps and percentages
// along them, the refusals of unfit data with their messages, the drawing
// order of filled stars and of the hole, and the left axis given back.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/render/starchart.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace starchart_test {
namespace {

constexpr double kGap = kMissingValue;

// A star chart (kind 6, subtype 1 or 2) of the rows given, one Y column per
// value of a row; `extra` lines set further fields. The left axis starts at
// (2, 2) cm with length 10 (a star radius of 5 after the first layout), the
// hole has the top axis' length.
class StarChart {
public:
    // Reads a small text fixture for the chart's fields and then replaces its store by the rows
    // given. The rows must all be as wide as the first one. Without rows the number of columns
    // comes from types, and a column beyond the end of types gets type 1, a Y column.
    StarChart(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& extra = {},
              const std::vector<int>& types = {}) {
        // The process number in the name keeps test processes that run at the same time from
        // overwriting each other's fixture. Within one process the file is written anew for each
        // chart.
        const std::string path = ::testing::TempDir() + "star-fixture-" + std::to_string(::getpid()) + ".txt";
        const size_t columns = rows.empty() ? types.size() : rows[0].size();
        {
            // The store is one column wide here and filled below: fixtures
            // hold at most 1000 columns.
            std::ofstream out(path);
            out << "store " << rows.size() << " 1\n";
            out << "kind = 6\nsubtype = 1\nkindFlags = 0x80\nrenderOption2 = 1\n";
            out << "axes[3].originX = 2\naxes[3].originY = 2\naxes[3].length = 10\n";
            out << "slots[1].line2.width = 10\nslots[2].line2.width = 10\nslots[3].line2.width = 10\n";
            for (const std::string& e : extra) out << e << "\n";
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        // A constructor cannot use the ASSERT macros, which return from the function, so the
        // failure is recorded here and the next line leaves early with setup_ null.
        EXPECT_NE(setup_, nullptr) << error;
        if (!setup_) return;
        installMessageRecorder(); // the measuring screen's window library installed its boxes
        ChartDataStore& store = chart()->dataStore;
        // The matrix and the column details read from the file belong to a store of one column.
        // Both are released before the column count changes, and columnInfo is set to null so that
        // nothing reads it for columns it does not have.
        freeMatrix(store.cells);
        freeMem(store.columnInfo);
        store.columnInfo = nullptr;
        store.columns = static_cast<int32_t>(columns);
        // Row 0 holds the column types, and rows and columns of values count from 1, hence one
        // more of each.
        store.cells = static_cast<double**>(allocMatrix(store.rows + 1, store.columns + 1, sizeof(double)));
        for (size_t c = 1; c <= columns; ++c) store.cells[0][c] = c <= types.size() ? types[c - 1] : 1;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < columns; ++c) store.cells[r + 1][c + 1] = rows[r][c];
        clearShownMessages();
    }
    ~StarChart() {
        if (setup_) freeRoutineSetup(setup_);
    }
    // The object owns its setup, and a copy would free the same setup a second time.
    StarChart(const StarChart&) = delete;
    StarChart& operator=(const StarChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    // Draws the chart into a new output, so that the primitives found afterwards come from this
    // run alone. With failAt above 0 that allocation of the drawing fails; it is armed after
    // beginChartOutput so that the count starts with drawStarChart.
    int16_t compute(int32_t failAt = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        if (failAt) failAllocation(failAt);
        const int16_t result = drawStarChart(chart());
        failAllocation(0);
        // The flags are kept as the previous ones, so a second compute finds no change of kind or
        // state and is not taken for a first layout, which would halve the axis again.
        chart()->previousKindFlags = chart()->kindFlags;
        chart()->previousStateFlags = chart()->stateFlags;
        return result;
    }
    // Collects the primitives of one kind in drawing order; id 0 accepts any element. The pointers
    // lead into the chart's output list, so they are to be used before the next compute ends that
    // output.
    std::vector<const ChartPrimitive*> primitives(uint32_t kind, int16_t id = 0) const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind && (!id || p->elementId == id)) out.push_back(p);
        }
        return out;
    }
    // Index in the output list of the first primitive of the kind and id, 0
    // when there is none.
    int32_t indexOf(uint32_t kind, int16_t id) const {
        const int32_t n = countRecords(chart()->primitives, 0);
        // Records count from 1, which leaves 0 free to mean that nothing was found.
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind && p->elementId == id) return i;
        }
        return 0;
    }

private:
    RoutineSetup* setup_ = nullptr;
};

class StarChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes the library open once per process. If that fails, the kept result stops
        // each later test here too, instead of letting it fail on missing texts.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_TRUE(libraryOpen);
        installMessageRecorder();
        // With this source the recorder can format each box from the library, so tests can compare
        // the finished text as well as the id and the values.
        setMessageTextSource(findResString);
    }
    // Runs after a failed assertion as well, so a failure still armed or messages left over do not
    // reach the next test.
    void TearDown() override {
        setMessageTextSource(nullptr);
        failAllocation(0);
        clearShownMessages();
    }
};

// The star's centre in drawing units: origin (2, 2) + radius 5.
constexpr double kCentre = 70000;
// The axis length of 10 cm is halved to a radius of 5 cm, at 10000 drawing units to the
// centimetre. The centre follows in the same way: (2 + 5) * 10000 = 70000.
constexpr double kRadius = 50000;
constexpr double kHole = 8000; // the top axis' first length, 0.8 cm

// The result lies between -180 and 180 degrees, with 90 at the top. A spoke at -198 is therefore
// reported as 162, which is why the expected lists add 360 to it.
double angleOf(const ChartPoint& p) { return std::atan2(p.y - kCentre, p.x - kCentre) * 180.0 / std::numbers::pi; }
double radiusOf(const ChartPoint& p) { return std::hypot(p.x - kCentre, p.y - kCentre); }

TEST_F(StarChartTest, FiveSpokesTurnClockwiseFromTheTop) {
    StarChart star({{1, 1, 1, 1, 1}});
    ASSERT_EQ(star.compute(), 1);
    // A star's element id is 21 plus its row number, so 22 is the first row.
    const auto polygons = star.primitives(primkind::polygon, 22);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0]->pointCount, 6); // closed: the first point again
    const ChartPoint* p = primitivePoints(polygons[0]);
    // Five spokes are 360 / 5 = 72 degrees apart, and turning clockwise means subtracting: 90, 18,
    // -54 and so on.
    const double expected[] = {90, 18, -54, -126, -198 + 360};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(angleOf(p[k]), expected[k], 0.01);
        EXPECT_NEAR(radiusOf(p[k]), kRadius, 1.5) << "percent mode: each column's largest value at the rim";
    }
    EXPECT_EQ(p[5].x, p[0].x);
    EXPECT_EQ(p[5].y, p[0].y);
}

TEST_F(StarChartTest, AMissingValueJoinsItsNeighboursAndLaterSpokesKeepTheirAngles) {
    // The second row only sets the scale: with 4 as each column's largest value, the 2s of the
    // first row lie at 50 percent. The star keeps four points and the closing one.
    StarChart star({{2, 2, kGap, 2, 2}, {4, 4, 4, 4, 4}});
    ASSERT_EQ(star.compute(), 1);
    const auto polygons = star.primitives(primkind::polygon, 22);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0]->pointCount, 5);
    const ChartPoint* p = primitivePoints(polygons[0]);
    // The third spoke's angle of -54 is left out while the fourth stays at -126. Had the gap
    // closed up, four spokes would stand 90 degrees apart.
    const double expected[] = {90, 18, -126, -198 + 360};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(angleOf(p[k]), expected[k], 0.01) << k;
    // Half of each column's largest value: halfway between the hole and the rim.
    EXPECT_NEAR(radiusOf(p[0]), kHole + (kRadius - kHole) / 2, 1.5);
}

TEST_F(StarChartTest, PercentModeTakesEachColumnsLargestMagnitudeAndAZeroColumnLiesAtTheRim) {
    // The columns' largest magnitudes are 0, 10 and 4. The first row thus lies at 100 percent by
    // rule, at 5 / 10 and at 1 / 4, which gives radii of 50000, 29000 and 18500, counted from the
    // edge of the hole.
    StarChart star({{0, 5, 1}, {0, 10, 4}});
    ASSERT_EQ(star.compute(), 1);
    EXPECT_TRUE(star.chart()->stateFlags & 0x04);
    const auto first = star.primitives(primkind::polygon, 22);
    ASSERT_EQ(first.size(), 1u);
    const ChartPoint* p = primitivePoints(first[0]);
    EXPECT_NEAR(radiusOf(p[0]), kRadius, 1.5) << "a column whose largest magnitude is 0 is at 100 %";
    EXPECT_NEAR(radiusOf(p[1]), kHole + 0.5 * (kRadius - kHole), 1.5);
    EXPECT_NEAR(radiusOf(p[2]), kHole + 0.25 * (kRadius - kHole), 1.5);
    EXPECT_EQ(star.chart()->dataStore.cells[1][2], 5.0) << "the data stay as given";
}

TEST_F(StarChartTest, ANegativeValueSwitchesPercentModeOff) {
    // One negative value is enough to clear the percent bit 0x04. The axis then covers the values
    // themselves, so it has to start below 0 and reach at least 10.
    StarChart star({{-1, 5, 1}, {0, 10, 4}});
    ASSERT_EQ(star.compute(), 1);
    EXPECT_FALSE(star.chart()->stateFlags & 0x04);
    EXPECT_LT(star.chart()->axes[3].minimum, 0.0);
    EXPECT_GE(star.chart()->axes[3].maximum, 10.0);
}

// One chart size with the box it should cause. A message of 0 means that the chart is drawn
// without a box. With text null only the id and the values are compared.
struct RefusalCase {
    const char* name;
    int rows;
    int columns;
    int secondY; // columns of type 8 after the Y columns
    StringId message;
    std::vector<std::string> args;
    const char* text; // the box's text, or null
};

// The cases sit on both sides of the limits: 2048 Y columns pass and 2049 do not, 2 are too few
// where 3 are needed, and 2049 rows are one too many. A single column of type 8 is refused
// whatever the number of Y columns.
TEST_F(StarChartTest, ColumnAndRowLimits) {
    const std::vector<RefusalCase> cases = {
        {"2048 Y columns pass", 2, 2048, 0, 0, {}, nullptr},
        {"2049 Y columns",
         2,
         2049,
         0,
         ids::analysis::tooManyRoleColumns,
         {"", "2048", "Y"},
         "No more than 2048 of the columns can be shown in the role Y. Set a column's role in the role line above "
         "the column titles: a click on its role cell."},
        {"2 Y columns",
         2,
         2,
         0,
         ids::analysis::tooFewRoleColumns,
         {"", "3", "Y"},
         "Too few columns: at least 3 with the role Y. Set a column's role in the role line above the column titles: a "
         "click on its role cell."},
        {"2049 rows", 2049, 3, 0, ids::analysis::tooManyRows, {"2048"}, nullptr},
        {"a second Y column", 2, 3, 1, ids::analysis::roleColumnNotAllowed, {"Y"}, nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> types(static_cast<size_t>(c.columns), 1);
        types.insert(types.end(), static_cast<size_t>(c.secondY), 8);
        std::vector<std::vector<double>> rows(static_cast<size_t>(c.rows), std::vector<double>(types.size(), 1.0));
        StarChart star(rows, {}, types);
        const int16_t result = star.compute();
        if (!c.message) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(shownMessages().empty());
            EXPECT_EQ(star.primitives(primkind::polygon, 22).size(), 1u);
            continue;
        }
        EXPECT_EQ(result, 0);
        // This check has to stop the test, since the lines after it read the first message.
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, c.message);
        EXPECT_EQ(shownMessages()[0].args, c.args);
        if (c.text) EXPECT_EQ(shownMessages()[0].text, c.text);
        EXPECT_TRUE(star.primitives(primkind::polygon).empty());
    }
}

// The recorder formats each box with its library text: values in another
// order than the text's conversions fail the test that shows the box.
TEST_F(StarChartTest, TheMessageDoubleRefusesValuesThatDoNotFitTheText) {
    showMessage(ids::analysis::tooManyRoleColumns, 1, "", 2048, "Y");
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].text,
              "No more than 2048 of the columns can be shown in the role Y. Set a "
              "column's role in the role line above the column titles: a click on its role cell.");
    // The macro expects the recorder to report a failure and catches it, so this test passes only
    // if the mismatch is noticed. Here the number and the first text are swapped; the next line
    // leaves the number out.
    EXPECT_NONFATAL_FAILURE(showMessage(ids::analysis::tooManyRoleColumns, 1, 2048, "", "Y"), "do not fit its text");
    EXPECT_NONFATAL_FAILURE(showMessage(ids::analysis::tooFewRoleColumns, 1, "", "Y"), "do not fit its text");
}

TEST_F(StarChartTest, RowsWithFewerThanThreeValuesAreEachReportedAndNothingIsDrawn) {
    // Row 2 has two values and row 4 has one, so both get a box with their row number and the
    // minimum of 3. Rows 1 and 3 are complete but are not drawn either: the data are checked as a
    // whole before drawing.
    StarChart star({{1, 2, 3, 4}, {1, kGap, kGap, 4}, {1, 2, 3, 4}, {kGap, kGap, kGap, 1}});
    const double lengthBefore = star.chart()->axes[3].length;
    EXPECT_EQ(star.compute(), 0) << "nothing was drawn";
    ASSERT_EQ(shownMessages().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(shownMessages()[k].id, ids::analysis::starRowTooFewValues);
        EXPECT_EQ(shownMessages()[k].args, (std::vector<std::string>{k == 0 ? "2" : "4", "3"}));
    }
    EXPECT_EQ(shownMessages()[0].text, "Row 2 holds fewer than 3 values and cannot be drawn as a star.");
    EXPECT_TRUE(star.primitives(primkind::polygon).empty());
    EXPECT_EQ(star.chart()->axes[3].length, lengthBefore / 2) << "only the first layout's halving stays";
}

TEST_F(StarChartTest, FilledSortedStarsDrawTheLargestMeanFirst) {
    // The means are 1, 3 and 2, so the drawing order is row 2, row 3, row 1, or 23, 24, 22 by id.
    // Larger filled stars come first because a later one covers what lies beneath it.
    StarChart star({{1, 1, 1}, {3, 3, 3}, {2, 2, 2}}, {"templateCurve.options = 0x200", "slots[1].options = 0x200",
                                                       "slots[2].options = 0x200", "slots[3].options = 0x200"});
    ASSERT_EQ(star.compute(), 1);
    EXPECT_TRUE(star.chart()->templateCurve.options5 & 0x100000) << "the first layout sorts filled stars";
    std::vector<int16_t> order;
    for (const ChartPrimitive* p : star.primitives(primkind::polygon))
        if (p->elementId < 10000) order.push_back(p->elementId); // not the legend's
    EXPECT_EQ(order, (std::vector<int16_t>{23, 24, 22}));
}

TEST_F(StarChartTest, TheHoleCoversTheStarsUnlessTheSpokesComeFirst) {
    for (const bool spokesFirst : {false, true}) {
        // With option 0x8000 the spokes and the hole come before the stars. The other round passes
        // a line that sets nothing, so the hole is drawn last and covers the middle of the stars.
        SCOPED_TRACE(spokesFirst);
        StarChart star({{1, 2, 3}, {3, 2, 1}}, {spokesFirst ? "templateCurve.options = 0x8000" : "# spokes last",
                                                "secondFill.kind = 1", "secondFrame.width = 10"});
        ASSERT_EQ(star.compute(), 1);
        const int32_t hole = star.indexOf(primkind::ellipse, 30102);
        const int32_t firstStar = star.indexOf(primkind::polygon, 22);
        // Both positions must be above 0 before they are compared: indexOf gives 0 for a missing
        // primitive, and a missing hole would otherwise count as drawn first.
        ASSERT_GT(hole, 0);
        ASSERT_GT(firstStar, 0);
        EXPECT_EQ(hole < firstStar, spokesFirst);
        const auto spokes = star.primitives(primkind::line, 4);
        EXPECT_EQ(spokes.size(), 3u);
    }
}

TEST_F(StarChartTest, TheLeftAxisHasItsLengthAndOriginBackAlsoAfterAFailure) {
    // 0 is the run without a failure. The other numbers grow in widening steps, so that the
    // drawing is broken off at early and late points without trying each allocation.
    for (const int32_t failAt : {0, 1, 2, 3, 5, 8, 13, 21}) {
        SCOPED_TRACE(failAt);
        StarChart star({{1, 2, 3}, {3, 2, 1}}, {"axes[1].length = 1.5"});
        ASSERT_EQ(star.compute(), 1); // the first layout halves the axis into the star's radius
        // A copy is needed here, because the drawing changes the axis while it works and a
        // reference would show the later values.
        const ChartAxis before = star.chart()->axes[3];
        const int16_t result = star.compute(failAt);
        const ChartAxis& after = star.chart()->axes[3];
        EXPECT_EQ(after.length, before.length);
        EXPECT_EQ(after.originX, before.originX);
        EXPECT_EQ(after.originY, before.originY);
        // A result of 1 is accepted for the larger numbers, since the drawing may make fewer
        // allocations than that. Only a result of 0 has to come with the error bit.
        if (!result) EXPECT_TRUE(star.chart()->stateFlags & chartstate::error);
        if (!failAt) EXPECT_EQ(result, 1);
    }
}

// Percent mode looks each column's largest magnitude up once: 2048 rows of
// 2048 columns stay far below the 8e9 steps of a rescan per point.
TEST_F(StarChartTest, PercentModeOfTheLargestChartIsNotQuadraticPerPoint) {
    std::vector<std::vector<double>> rows(2048, std::vector<double>(2048));
    // The values run from 0 to 100 and are not negative, so percent mode stays on and the lookup
    // of the largest magnitudes is really used.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) rows[r][c] = static_cast<double>((r * 7 + c * 13) % 101);
    StarChart star(rows);
    // The clock starts after the fixture is built, so writing and filling the large store does not
    // count. The 60 seconds are wide on purpose: they catch a change in growth, not a slow
    // machine.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(star.compute(), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0);
    int32_t stars = 0;
    // Ids from 10000 on belong to the legend and are left out, so exactly one star per row
    // remains.
    for (const ChartPrimitive* p : star.primitives(primkind::polygon)) stars += p->elementId < 10000;
    EXPECT_EQ(stars, 2048);
}

// The result table of filled stars drawn by their means (South, North, then
// the third row): line k holds the k-th star drawn, its row name and its
// values as the store has them (not as percentages), each in its store
// column; line 0 the spokes' names. The X column of the store is no spoke
// and stays empty, so does the row whose slot does not ask for the table.
const char* const kStarResultFixture = R"(store 3 5
type 1 1
type 2 1
type 3 2
type 4 1
type 5 1
row 1 4 6 100 3 7
row 2 8 2 100 - 6.25
row 3 1 2 100 3 1
colname 1 "Speed"
colname 2 "Range"
colname 3 "Price"
colname 4 "Cost"
colname 5 "Safety"
rowname 1 "North"
rowname 2 "South"
kind = 6
subtype = 2
kindFlags = 0x80
renderOption2 = 1
axes[3].originX = 2
axes[3].originY = 2
axes[3].length = 10
templateCurve.options = 0x200
slots[1].options = 0x200
slots[2].options = 0x200
slots[3].options = 0x200
slots[1].options5 = 0x1000000
slots[2].options5 = 0x1000000
stateFlags = 0x800000
resultTable
)";

TEST_F(StarChartTest, TheResultTableListsTheStarsInDrawingOrder) {
    const std::string path = ::testing::TempDir() + "star-result-" + std::to_string(::getpid()) + ".txt";
    // The temporary stream is closed at the end of this statement, so the file is complete when it
    // is read below.
    std::ofstream(path) << kStarResultFixture;
    std::string error;
    RoutineSetup* setup = readRoutineFixture(path.c_str(), &error);
    ASSERT_NE(setup, nullptr) << error;
    installMessageRecorder();
    Chart* chart = getSetupChart(setup);
    // Writes the store as one string, with the type row, the values and the row names. Row 3 has
    // no name in the fixture, so a null name has to count as empty.
    const auto storeImage = [&] {
        const ChartDataStore& s = chart->dataStore;
        std::string image;
        for (int32_t r = 0; r <= s.rows; ++r)
            for (int32_t c = 0; c <= s.columns; ++c) image += std::to_string(s.cells[r][c]) + " ";
        for (int32_t r = 1; r <= s.rows; ++r) image += std::string("|") + (s.rowNames[r] ? s.rowNames[r] : "");
        return image;
    };
    const std::string before = storeImage();
    beginChartOutput(chart);
    EXPECT_EQ(drawStarChart(chart), 1);
    EXPECT_EQ(storeImage(), before) << "the user's store changed";
    EXPECT_TRUE(shownMessages().empty());
    const std::vector<std::vector<std::string>> expected = {
        {"", "Speed", "Range", "", "Cost", "Safety"},
        {"South", "8", "2", "", "", "6.25"},
        {"North", "4", "6", "", "3", "7"},
        {"", "", "", "", "", ""},
    };
    // The table is read before endChartOutput and before the setup is freed, while the chart still
    // holds it.
    const auto* table = static_cast<const TableDocument*>(chart->resultTable);
    ASSERT_NE(table, nullptr);
    for (int32_t line = 0; line < static_cast<int32_t>(expected.size()); ++line)
        for (int32_t column = 0; column < static_cast<int32_t>(expected[line].size()); ++column) {
            const char* text = getCellText(table, line, column);
            EXPECT_EQ(std::string(text ? text : ""), expected[line][column]) << "line " << line << " column " << column;
        }
    endChartOutput(chart);
    freeRoutineSetup(setup);

    // A cell that cannot be stored fails the chart with its error bit.
    for (int32_t failAt = 1; failAt <= 60; ++failAt) {
        SCOPED_TRACE(failAt);
        RoutineSetup* again = readRoutineFixture(path.c_str(), &error);
        ASSERT_NE(again, nullptr) << error;
        installMessageRecorder();
        Chart* c = getSetupChart(again);
        beginChartOutput(c);
        failAllocation(failAt);
        const int16_t result = drawStarChart(c);
        failAllocation(0);
        if (!result) EXPECT_TRUE(c->stateFlags & chartstate::error);
        endChartOutput(c);
        freeRoutineSetup(again);
    }
}

} // namespace
} // namespace starchart_test
