// The curve data tool on a stand-in chart: the table filled from the rows
// that hold both values, handles only where the first value lies within the
// X axis's limits, the selection by click, Ctrl, keys and rubber band, drags
// and stretches written back as values, adding up to the row count,
// deleting scattered points in one table edit, and the ends of the tool.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "framework/base/missingvalue.h"
#include "framework/windows/crossthread.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/curvedatachartops.h"
#include "graph/editor/tools/curvedatastate.h"
#include "graph/editor/tools/curvedatatool.h"
#include "table_recorder.h"
#include "tool_fixture.h"

namespace curvedata_test {

namespace {

// The tests put two substitutes around the curve data code: gChart, reached through kStandInOps,
// plays the chart, and the shared TableRecorder plays the table. Rows flow from gChart into the
// points of a CurveDataState and into table lines, and moved, stretched or added points flow back
// from page positions to cell texts. CurveDataTable calls the state functions directly, while
// CurveDataToolTest starts the tool in a graph window and works it with pointer and keys. Both
// substitutes are globals, so each SetUp resets them and installs the operations before anything
// is filled, and TearDown takes the operations out again. Page y grows downwards, so a positive
// value has a negative page y from the origin.
constexpr int32_t kCm = 10000;

// A chart as the tool sees it through its operations: one curve of rows
// (index 0 unused), an X axis from xMin to xMax, a linear or log10 Y axis;
// a value unit is `unit` page units from `origin`, y upwards.
struct StandInChart {
    // These two and rowNames must grow together: the row checks look at the size of `first` only
    // and then index the others with the same row.
    std::vector<double> first{0.0}, second{0.0};
    std::vector<std::string> rowNames{""};
    double xMin = 0, xMax = 100;
    bool logY = false;
    bool rowNumbers = false;
    bool exchanged = false;
    // Makes describe() turn down even curve 1, which stands for a curve the tool cannot work on.
    bool refused = false;
    Point origin{0, 0};
    int32_t unit = kCm;

    // The name is built after `first` has grown, so size() - 1 is already the new row's number:
    // the first row added is "r1".
    void addRow(double a, double b) {
        first.push_back(a);
        second.push_back(b);
        rowNames.push_back("r" + std::to_string(first.size() - 1));
    }
    int32_t rows() const { return static_cast<int32_t>(first.size()) - 1; }
    // The pointer is a mere token. The operations below ignore it and read gChart, and nothing may
    // dereference it as a Chart.
    Chart* chart() { return reinterpret_cast<Chart*>(this); }
};
// Global: the stand-in of the running test.
StandInChart gChart;

// Only curve 1 exists; for another one, or a refused one, the result is 0 and *out keeps what it
// held. With row numbers the first column is 0, the column for which name() hands out the row
// names.
int16_t describe(Chart*, int16_t curve, CurveDataCurve* out) {
    if (gChart.refused || curve != 1) return 0;
    *out = CurveDataCurve{.rows = gChart.rows(),
                          .firstColumn = gChart.rowNumbers ? 0 : 1,
                          .secondColumn = 2,
                          .rowNumbers = static_cast<int16_t>(gChart.rowNumbers),
                          .exchanged = static_cast<int16_t>(gChart.exchanged)};
    return 1;
}
// A row outside 1..rows() or a column other than 1 and 2 reads as missing. Column 0 therefore
// never has a number, only a name.
double cell(const Chart*, int32_t row, int32_t column) {
    if (row < 1 || row > gChart.rows()) return kMissingValue;
    return column == 1 ? gChart.first[row] : column == 2 ? gChart.second[row] : kMissingValue;
}
// Row 0 holds the column titles. The hex escape in the second title ends only because the letter
// after it is no hex digit. A row name points into rowNames and is valid until that vector
// changes.
const char* name(const Chart*, int32_t row, int32_t column) {
    if (row == 0) return column == 1 ? "Zeit" : "H\x94he";
    return column == 0 && row <= gChart.rows() ? gChart.rowNames[row].c_str() : nullptr;
}
// With the origin at 0 and a unit of 10000, the values (2, 3) give the page point (20000, -30000),
// or (30000, -20000) when the axes are exchanged.
int16_t toPage(Chart*, int16_t, double a, double b, Point* out) {
    // Zero and negative values have no finite logarithm. The 0 tells the caller that the point has
    // no place, and *out is left alone.
    if (gChart.logY && b <= 0) return 0;
    const double t = gChart.logY ? std::log10(b) : b;
    const double along = a * gChart.unit, up = t * gChart.unit;
    *out = gChart.exchanged ? Point{gChart.origin.x + static_cast<int32_t>(std::lround(up)),
                                    gChart.origin.y - static_cast<int32_t>(std::lround(along))}
                            : Point{gChart.origin.x + static_cast<int32_t>(std::lround(along)),
                                    gChart.origin.y - static_cast<int32_t>(std::lround(up))};
    return 1;
}
// The inverse of toPage() up to its rounding to whole page units. It accepts every point, and on a
// log axis the second value always comes out positive.
int16_t fromPage(Chart*, int16_t, Point p, double* a, double* b) {
    const double across = double(p.x - gChart.origin.x) / gChart.unit;
    const double up = double(gChart.origin.y - p.y) / gChart.unit;
    *a = gChart.exchanged ? up : across;
    const double t = gChart.exchanged ? across : up;
    *b = gChart.logY ? std::pow(10.0, t) : t;
    return 1;
}
int16_t inRange(Chart*, int16_t, double a) {
    // The limits may stand in either order, so an axis running from 100 down to 0 accepts the same
    // values as one from 0 to 100. Both ends count as inside.
    return (a >= gChart.xMin && a <= gChart.xMax) || (a <= gChart.xMin && a >= gChart.xMax) ? 1 : 0;
}
// Designated initializers have to follow the order in which the members are declared.
constexpr CurveDataChartOps kStandInOps{.describeCurve = describe,
                                        .cellValue = cell,
                                        .cellName = name,
                                        .valuesToPage = toPage,
                                        .pageToValues = fromPage,
                                        .isInFirstAxisRange = inRange};

// A reference to the one shared recorder: assigning a fresh TableRecorder to it empties that
// object and does not bind the name to another.
TableRecorder& tables = recordedTables();

// An empty cell becomes a number far from any expected one, so a comparison fails with a message
// where std::stod would throw.
double number(const std::string& text) { return text.empty() ? -1e300 : std::stod(text); }

// The state filled from the stand-in, with the recorder as the table.
class CurveDataTable : public ::testing::Test {
protected:
    void SetUp() override {
        tables = TableRecorder{};
        gChart = StandInChart{};
        setGraphTableOps(&kTableRecorder);
        setCurveDataChartOps(&kStandInOps);
    }
    void TearDown() override {
        setCurveDataChartOps(nullptr);
        setGraphTableOps(nullptr);
    }
    // The order matters: the state is prepared first, then given its table, and only then filled,
    // since filling writes cells. A refused curve returns before a table is opened.
    bool fill() {
        if (!prepareCurveData(&s, gChart.chart(), 1)) return false;
        s.table = openGraphTable();
        return fillCurveTable(&s, 1, 2) == 1;
    }
    // `count` is one more than the number of points, hence the i + 1 in the loop's condition.
    std::vector<int32_t> lines() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i + 1 < s.count; ++i) out.push_back(s.points[i].line);
        return out;
    }
    CurveDataState s;
};

TEST_F(CurveDataTable, RowsWithAMissingValueGetNoPointAndNoLine) {
    const double m = kMissingValue;
    gChart.xMax = 10;
    struct Row {
        double a, b;
    };
    // Rows 1, 4, 6, 7 and 8 have both values. Their lines close up to 1..5, so a line number is
    // not the chart's row number.
    for (Row r : {Row{1, 2}, Row{m, 3}, Row{2, m}, Row{3, 4.5}, Row{m, m}, Row{20, 1}, Row{-1, 0.25}, Row{5, -7}})
        gChart.addRow(r.a, r.b);
    ASSERT_TRUE(fill());
    // Eight rows plus the one extra entry. Capacity follows the rows of the chart, not the five
    // points found.
    EXPECT_EQ(s.capacity, 9);
    EXPECT_EQ(s.count, 6); // five points
    EXPECT_EQ(lines(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tables.at(0, 1), "Zeit");
    EXPECT_EQ(tables.at(0, 2), "H\x94he");
    EXPECT_EQ(tables.column(1),
              (std::vector<std::string>{"Zeit", "1.00000", "3.00000", "20.0000", "-1.00000", "5.00000"}));
    EXPECT_EQ(tables.column(2),
              (std::vector<std::string>{"H\x94he", "2.00000", "4.50000", "1.00000", "0.250000", "-7.00000"}));
    // Outside 0..10 the points are written but get no handle.
    const bool shown[] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(isShownPoint(s.points[i]), shown[i]) << i;
    // The first point's cells are selected.
    EXPECT_EQ(tables.selLine, 1);
    EXPECT_EQ(tables.selColumn, 1);
    EXPECT_EQ(tables.selColumns, 2);
}

TEST_F(CurveDataTable, ValuesALogAxisCannotPlaceGetNoHandle) {
    gChart.logY = true;
    // 10 and 1000 lie 1 and 3 units up the log axis. toPage() refuses 0 and -5, yet both still
    // become points and table lines.
    for (double b : {10.0, 0.0, -5.0, 1000.0}) gChart.addRow(1, b);
    ASSERT_TRUE(fill());
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(tables.column(2), (std::vector<std::string>{"H\x94he", "10.0000", "0.00000", "-5.00000", "1000.00"}));
    const bool shown[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(isShownPoint(s.points[i]), shown[i]) << i;
    // Unshown points are never selected.
    selectOnlyPoint(&s, 1);
    EXPECT_EQ(s.selectedCount, 0);
    // The rectangle reaches 100 cm to each side of the origin and so covers every placed point.
    // Just the two with handles are counted.
    EXPECT_EQ(selectPointsInRect(&s, Rect{-100 * kCm, -100 * kCm, 200 * kCm, 200 * kCm}), 2);
}

TEST_F(CurveDataTable, RowNumbersTakeTheRowNamesAndStayWhenMoved) {
    gChart.rowNumbers = true;
    // The first value is missing in both rows, which would drop them in an ordinary curve. Here
    // the row number takes its place.
    for (double b : {2.0, 3.0}) gChart.addRow(kMissingValue, b);
    ASSERT_TRUE(fill());
    EXPECT_EQ(s.firstColumn, 0);
    EXPECT_EQ(s.secondColumn, 1);
    EXPECT_EQ(tables.at(0, 0), "");
    EXPECT_EQ(tables.at(0, 1), "H\x94he");
    EXPECT_EQ(tables.at(1, 0), "r1");
    EXPECT_EQ(tables.at(2, 0), "r2");
    EXPECT_EQ(tables.at(2, 1), "3.00000");
    // Row 1 at x = 1 cm: a move keeps x, the row number, and rewrites y only.
    selectOnlyPoint(&s, 0);
    const Point before{s.points[0].x, s.points[0].y};
    // One centimetre up the page raises the value from 2 to 3. The 3 cm sideways are dropped.
    ASSERT_EQ(moveSelectedPoints(&s, 3 * kCm, -kCm), 1);
    EXPECT_EQ(s.points[0].x, before.x);
    EXPECT_EQ(s.points[0].y, before.y - kCm);
    EXPECT_EQ(tables.at(1, 1), "3.00000");
    EXPECT_EQ(tables.at(1, 0), "r1");
    // Exchanged: the row number runs up the page and y stays.
    gChart.exchanged = true;
    // The state has its own flag beside the chart's, and the two must agree for the move and the
    // conversion back to use the same directions. The points themselves stay where the unexchanged
    // axes put them.
    s.exchanged = 1;
    ASSERT_EQ(moveSelectedPoints(&s, kCm, kCm), 1);
    EXPECT_EQ(s.points[0].y, before.y - kCm);
    EXPECT_EQ(s.points[0].x, before.x + kCm);
}

TEST_F(CurveDataTable, AddingStopsAtTheRowCount) {
    gChart.addRow(1, 1);
    gChart.addRow(kMissingValue, 2);
    gChart.addRow(3, kMissingValue);
    ASSERT_TRUE(fill());
    ASSERT_EQ(s.count, 2);
    // The result is the index of the new point. Page (2 cm, -5 cm) reads back as the values (2,
    // 5).
    EXPECT_EQ(addCurvePoint(&s, Point{2 * kCm, -5 * kCm}), 1);
    EXPECT_EQ(s.points[1].line, 2);
    EXPECT_EQ(tables.at(2, 1), "2.00000");
    EXPECT_EQ(tables.at(2, 2), "5.00000");
    EXPECT_EQ(s.selectedCount, 1);
    EXPECT_TRUE(s.points[1].flags & curvepoint::selected);
    EXPECT_EQ(addCurvePoint(&s, Point{4 * kCm, -6 * kCm}), 2);
    // Three data rows: three points, no fourth.
    EXPECT_EQ(s.count, s.capacity);
    EXPECT_EQ(addCurvePoint(&s, Point{5 * kCm, -7 * kCm}), -1);
    EXPECT_EQ(tables.at(4, 1), "");
}

TEST_F(CurveDataTable, DeletedPointsLeaveTheirLinesInOneEdit) {
    for (int i = 1; i <= 6; ++i) gChart.addRow(i, i * 10);
    ASSERT_TRUE(fill());
    for (int i : {1, 3, 4}) togglePointSelection(&s, i);
    togglePointSelection(&s, 0); // point 0 was not selected: now it is
    togglePointSelection(&s, 0); // and again not
    int32_t next = -1;
    ASSERT_EQ(deleteSelectedPoints(&s, &next), 1);
    ASSERT_EQ(tables.deletions.size(), 1u);
    // The lines are given as numbered before the edit. Numbers already shifted by earlier
    // deletions would remove the wrong lines.
    EXPECT_EQ(tables.deletions[0], (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(lines(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(tables.column(1), (std::vector<std::string>{"Zeit", "1.00000", "3.00000", "6.00000"}));
    // The former point 2 has moved down to index 1 with its position, while its line was
    // renumbered from 3 to 2.
    EXPECT_EQ(s.points[1].x, 3 * kCm);
    EXPECT_EQ(s.points[3].flags, 0) << "freed entries are cleared";
    EXPECT_EQ(next, 1); // the lowest deleted index
    // The freed rows can take added points again.
    EXPECT_EQ(addCurvePoint(&s, Point{7 * kCm, -70 * kCm}), 3);
    EXPECT_EQ(s.points[3].line, 4);
}

// Deleting every second point of many is one pass: no quadratic work.
TEST_F(CurveDataTable, DeletingScatteredPointsIsLinear) {
    constexpr int32_t n = 200000;
    gChart.first.reserve(n + 1);
    for (int32_t i = 1; i <= n; ++i) {
        // The rows are stored directly, with empty names, because this test needs the row count
        // and never writes the names.
        gChart.first.push_back(i);
        gChart.second.push_back(i);
        gChart.rowNames.emplace_back();
    }
    ASSERT_EQ(prepareCurveData(&s, gChart.chart(), 1), 1);
    // The table fill is left out, so the count is set by hand: n points and the extra entry.
    // Preparing has already made room for them.
    s.count = n + 1;
    for (int32_t i = 0; i < n; ++i)
        s.points[i] =
            CurvePoint{i, i, i + 1, curvepoint::hasData | curvepoint::inRange | (i % 2 ? curvepoint::selected : 0)};
    // A lambda that converts to a plain function pointer cannot capture, so what it records needs
    // static storage. The clear() serves a repeated run in the same process.
    static std::vector<int32_t> seen;
    seen.clear();
    // Static as well, because the operations stay installed until TearDown, which runs after the
    // test body has returned.
    static constexpr GraphTableOps kCounting{.deleteTableLines = [](TableDocument*, const int32_t* l, int32_t c) {
        seen.assign(l, l + c);
        return int16_t{1};
    }};
    setGraphTableOps(&kCounting);
    // Any non-null pointer will do, as the deletion above does not look at its table.
    s.table = reinterpret_cast<TableDocument*>(&gChart);
    int32_t next = -1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(deleteSelectedPoints(&s, &next), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "quadratic work here takes minutes";
    // The odd indices were selected, so 100000 lines go and as many points stay.
    EXPECT_EQ(seen.size(), size_t{n / 2});
    EXPECT_EQ(s.count, n / 2 + 1);
    EXPECT_EQ(s.points[n / 2 - 1].line, n / 2);
    // The last survivor is the last even index, 199998. Together with its line of 100000 it shows
    // that entries were both moved and renumbered.
    EXPECT_EQ(s.points[n / 2 - 1].x, n - 2);
}

TEST_F(CurveDataTable, StretchFactorsByEdge) {
    for (int i = 1; i <= 3; ++i) gChart.addRow(i, i);
    ASSERT_TRUE(fill());
    s.frame = Rect{100, 200, 1000, 500}; // right 1099, bottom 699 inclusive
    // The pointer is taken to be this margin outside the edge it drags, and the margin comes off
    // before the division. For the top edge it is 1010 above the anchor at 699; less 10 that is
    // 1000, over a height of 500 a factor of 2. The anchor is on the edge opposite the dragged
    // one.
    const int32_t m = 10;
    struct Case {
        int16_t edge;
        Point pointer;
        double fx, fy;
        Point anchor;
    };
    const Case cases[] = {
        {frameedge::top, {0, 699 - 10 - 1000}, 1, 2, {100, 699}},
        {frameedge::bottom, {0, 200 + 10 + 250}, 1, 0.5, {100, 200}},
        {frameedge::right, {100 + 10 + 2000, 0}, 2, 1, {100, 200}},
        {frameedge::left, {1099 - 10 - 500, 0}, 0.5, 1, {1099, 200}},
    };
    for (const Case& c : cases) {
        double fx = 0, fy = 0;
        Point anchor{};
        ASSERT_EQ(frameStretchFactors(&s, c.edge, c.pointer, m, &fx, &fy, &anchor), 1) << c.edge;
        EXPECT_DOUBLE_EQ(fx, c.fx) << c.edge;
        EXPECT_DOUBLE_EQ(fy, c.fy) << c.edge;
        EXPECT_EQ(anchor.x, c.anchor.x) << c.edge;
        EXPECT_EQ(anchor.y, c.anchor.y) << c.edge;
    }
    // A frame lower than the margin only grows.
    s.frame = Rect{100, 200, 1001, 5};
    double fx = 0, fy = 0;
    Point anchor{};
    // Less the margin, a pointer at 200 falls 10 short of the fixed top edge and is refused. At
    // 230 there are 20 left against a height of 5, so the frame can grow.
    EXPECT_EQ(frameStretchFactors(&s, frameedge::bottom, Point{0, 200}, m, &fx, &fy, &anchor), 0);
    EXPECT_EQ(frameStretchFactors(&s, frameedge::bottom, Point{0, 230}, m, &fx, &fy, &anchor), 1);
    // With row numbers the x direction (y when exchanged) does not stretch.
    s.rowNumbers = 1;
    EXPECT_EQ(frameStretchFactors(&s, frameedge::left, Point{0, 0}, m, &fx, &fy, &anchor), 0);
    EXPECT_EQ(frameStretchFactors(&s, frameedge::bottom, Point{0, 230}, m, &fx, &fy, &anchor), 1);
    s.exchanged = 1;
    EXPECT_EQ(frameStretchFactors(&s, frameedge::bottom, Point{0, 230}, m, &fx, &fy, &anchor), 0);
    EXPECT_EQ(frameStretchFactors(&s, frameedge::right, Point{3000, 0}, m, &fx, &fy, &anchor), 1);
}

TEST_F(CurveDataTable, StretchingScalesAboutTheAnchorAndWritesBack) {
    for (int i = 1; i <= 3; ++i) gChart.addRow(i, i);
    ASSERT_TRUE(fill());
    for (int i : {0, 2}) togglePointSelection(&s, i);
    ASSERT_EQ(s.selectedCount, 2);
    // Only the distance from the anchor is scaled: x = 1 cm lies on it and stays, x = 3 cm is 2 cm
    // away and goes to 1 + 2 * 2 = 5 cm.
    ASSERT_EQ(stretchSelectedPoints(&s, 2.0, 1.0, Point{kCm, 0}), 1);
    EXPECT_EQ(s.points[0].x, kCm);
    EXPECT_EQ(s.points[2].x, 5 * kCm);
    EXPECT_EQ(tables.at(3, 1), "5.00000");
    EXPECT_EQ(tables.at(3, 2), "3.00000");
    EXPECT_EQ(tables.at(2, 1), "2.00000") << "unselected points stay";
    // Frame sizes include both end points, hence the 1 added to the distance from 1 cm to 5 cm.
    EXPECT_EQ(s.frame.w, 4 * kCm + 1);
}

// The two directions differ at the ends: going back from the first shown point leads round to the
// last, while going on from the last stays there.
TEST_F(CurveDataTable, NeighboursForTheCtrlKeys) {
    gChart.xMax = 10;
    // 20 and 30 lie beyond the axis, so only the points 0, 2 and 3 have handles and can be
    // reached.
    for (double a : {1.0, 20.0, 3.0, 4.0, 30.0}) gChart.addRow(a, 1);
    ASSERT_TRUE(fill());
    // An index of -1 selects no point and so clears the selection.
    selectOnlyPoint(&s, -1);
    // Nothing selected: the last shown point either way.
    EXPECT_EQ(neighbourPoint(&s, 1), 3);
    EXPECT_EQ(neighbourPoint(&s, 0), 3);
    selectOnlyPoint(&s, 0);
    EXPECT_EQ(neighbourPoint(&s, 1), 2) << "point 1 has no handle";
    EXPECT_EQ(neighbourPoint(&s, 0), 3) << "the first point reached going back";
    selectOnlyPoint(&s, 3);
    EXPECT_EQ(neighbourPoint(&s, 1), 3) << "at most the last point";
    EXPECT_EQ(neighbourPoint(&s, 0), 2);
}

TEST_F(CurveDataTable, AClosedTableStopsTheWriting) {
    gChart.addRow(1, 1);
    ASSERT_TRUE(fill());
    // Set after the fill, as when the user closes the table window in the middle of the work.
    // Writing and moving must then report 0.
    tables.gone = true;
    selectOnlyPoint(&s, 0);
    EXPECT_EQ(writeCurvePoint(&s, 0), 0);
    EXPECT_EQ(moveSelectedPoints(&s, kCm, 0), 0);
}

// ---- the tool in a graph window ----

class CurveDataToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // A fatal failure in the base only leaves the base's own function, so without this check
        // the lines below would go on with a window that was not set up.
        if (HasFatalFailure()) return;
        tables = TableRecorder{};
        gChart = StandInChart{};
        // A value unit is 20 pixels from the view's centre.
        gChart.origin = c;
        // `step` is the page length of one pixel, so a value difference of 1 is 20 pixels and one
        // pixel is 0.05.
        gChart.unit = 20 * step;
        setGraphTableOps(&kTableRecorder);
        setCurveDataChartOps(&kStandInOps);
    }
    void TearDown() override {
        // The tool has to end while its operations and the view still exist. Tests that ended it
        // themselves leave nothing to do here.
        if (activeCurveData()) endCurveDataTool(v);
        setCurveDataChartOps(nullptr);
        setGraphTableOps(nullptr);
        ToolTest::TearDown();
    }
    // Points at (-2, -2), (0, 0), (1, 1), (3, 2), (4, 4) value units.
    void startOnFivePoints() {
        for (double a : {-2.0, 0.0, 1.0, 3.0, 4.0}) gChart.addRow(a, a == 3.0 ? 2.0 : a);
        // Widens the axis so that the point at -2 gets a handle too. It must come before the
        // start, when the handles are decided.
        gChart.xMin = -10;
        ASSERT_EQ(startCurveDataTool(d, gChart.chart(), 1), 1);
        win::test::processPending();
        ASSERT_NE(activeCurveData(), nullptr);
    }
    // The page point of value (a, b).
    Point valueAt(double a, double b) const { return px(static_cast<int32_t>(a * 20), static_cast<int32_t>(-b * 20)); }
    // Gives an empty list when the tool is not running, so callers that expect no selection should
    // know that it is.
    std::vector<int32_t> selected() const {
        std::vector<int32_t> out;
        const CurveDataState* s = activeCurveData();
        for (int32_t i = 0; s && i + 1 < s->count; ++i)
            if (s->points[i].flags & curvepoint::selected) out.push_back(i);
        return out;
    }
    // Moves the pointer there first, then presses, and handles the queued messages before
    // returning. The button stays down until release(), so moveTo() in between is a drag.
    void press(Point p, uint16_t shift = 0) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::pressButton(onDesktop(p.x, p.y), 1, shift);
        win::test::processPending();
    }
    void moveTo(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void release(Point p, uint16_t shift = 0) {
        win::test::releaseButton(onDesktop(p.x, p.y), 1, shift);
        win::test::processPending();
    }
};

TEST_F(CurveDataToolTest, StartsWithTheTableAndPointZeroSelected) {
    startOnFivePoints();
    EXPECT_EQ(tables.opened, 1);
    EXPECT_EQ(tables.placed.x, 0);
    EXPECT_EQ(tables.placed.y, 0);
    EXPECT_GT(tables.placed.w, 0);
    EXPECT_EQ(v->overrideHandler, curveDataHandler);
    EXPECT_EQ(selected(), std::vector<int32_t>{0});
    EXPECT_EQ(tables.at(4, 1), "3.00000");
    EXPECT_EQ(tables.at(4, 2), "2.00000");
    key(win::vk::esc);
    EXPECT_EQ(activeCurveData(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(tables.at(4, 1), "3.00000") << "the table keeps its values";
}

TEST_F(CurveDataToolTest, ARefusedCurveOpensNoTable) {
    gChart.addRow(1, 1);
    gChart.refused = true;
    EXPECT_EQ(startCurveDataTool(d, gChart.chart(), 1), 0);
    EXPECT_EQ(tables.opened, 0);
    EXPECT_EQ(activeCurveData(), nullptr);
    EXPECT_TRUE(tables.cells.empty());
}

TEST_F(CurveDataToolTest, ClicksCtrlClicksAndKeysSelect) {
    startOnFivePoints();
    clickAt(valueAt(3, 2));
    EXPECT_EQ(selected(), std::vector<int32_t>{3});
    EXPECT_EQ(tables.selLine, 4);
    press(valueAt(1, 1), win::kc::ctrl);
    release(valueAt(1, 1), win::kc::ctrl);
    EXPECT_EQ(selected(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(activeCurveData()->selectedCount, 2);
    // A plain click on one of several selected keeps only that one.
    clickAt(valueAt(1, 1));
    EXPECT_EQ(selected(), std::vector<int32_t>{2});
    win::test::pressKey(win::vk::right, win::kc::ctrl);
    win::test::processPending();
    EXPECT_EQ(selected(), std::vector<int32_t>{3});
    win::test::pressKey(win::vk::left, win::kc::ctrl);
    win::test::processPending();
    EXPECT_EQ(selected(), std::vector<int32_t>{2});
}

TEST_F(CurveDataToolTest, ARubberBandOfThreePixelsSelectsNothing) {
    startOnFivePoints();
    // Three pixels each way, away from every point.
    press(px(30, 30));
    // Too short a drag to count as a band, it acts as a click on empty space and also clears the
    // selection of point 0 made at the start.
    moveTo(px(33, 33));
    release(px(33, 33));
    EXPECT_TRUE(selected().empty());
    // A band over (0, 0) to (3, 2) selects those three.
    press(px(-12, 12));
    moveTo(px(70, -50));
    release(px(70, -50));
    // In pixels the points 1 to 3 are at (0, 0), (20, -20) and (60, -40), inside the band. Its
    // neighbours at (-40, 40) and (80, -80) are outside.
    EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(tables.selLine, 2);
}

TEST_F(CurveDataToolTest, DraggingAPointWritesItsValues) {
    startOnFivePoints();
    const Point from = valueAt(1, 1);
    press(from);
    moveTo(valueAt(2, 3));
    release(valueAt(2, 3));
    ASSERT_NE(activeCurveData(), nullptr);
    EXPECT_EQ(selected(), std::vector<int32_t>{2});
    // The point follows the pointer's movement, to a fifth of a pixel (a
    // pixel is a twentieth of a unit, its page length not a whole number).
    EXPECT_NEAR(number(tables.at(3, 1)), 2.0, 0.01);
    EXPECT_NEAR(number(tables.at(3, 2)), 3.0, 0.01);
    EXPECT_EQ(tables.at(2, 1), "0.00000") << "other points stay";
    // The arrow keys: a pixel, ten with Shift.
    const double x = number(tables.at(3, 1));
    // Compared with the value read just before, since the drag may have ended slightly off 2. One
    // pixel adds 1/20 of a unit.
    key(win::vk::right);
    EXPECT_NEAR(number(tables.at(3, 1)), x + 0.05, 1e-5);
    const double y = number(tables.at(3, 2));
    // Ten pixels are half a unit. Up lowers the page y but raises the value.
    win::test::pressKey(win::vk::up, win::kc::shift);
    win::test::processPending();
    EXPECT_NEAR(number(tables.at(3, 2)), y + 0.5, 0.01);
}

TEST_F(CurveDataToolTest, ClosingTheTableEndsTheTool) {
    startOnFivePoints();
    tables.gone = true;
    // The tool notices the closed table at its next event, here a plain pointer move, and then
    // takes its handler off the view.
    moveTo(px(10, 10));
    EXPECT_EQ(activeCurveData(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
}

TEST_F(CurveDataToolTest, AnotherToolEndsItTheZoomToolDoesNot) {
    startOnFivePoints();
    sendWindowMessage(v, kToolRequestMessage, graphtool::zoom, -1);
    win::test::processPending();
    EXPECT_NE(activeCurveData(), nullptr);
    sendWindowMessage(v, kToolRequestMessage, graphtool::rectangle, 0);
    win::test::processPending();
    EXPECT_EQ(activeCurveData(), nullptr);
    // The requested tool takes over; the window does not fall back to the pointer.
    EXPECT_EQ(d->tool, graphtool::rectangle);
}

} // namespace

} // namespace curvedata_test
