// Reading data values off a picture: calibration from four reference
// points and the conversion of page points, on straight and turned pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/windows/crossthread.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/digitizertool.h"
#include "graph/editor/tools/digitizercalibration.h"
#include "graph/editor/tools/digitizerstate.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "table_recorder.h"
#include "tool_fixture.h"

namespace digitizer_test {

namespace {

constexpr int32_t kCm = 10000;

struct Reading {
    double x;
    double y;
};

// Calibrates from points X1, X2, Y1, Y2 with values as typed.
DigitizerCalibration calibrated(const Point (&points)[4], const double (&values)[4], int16_t xType = 0,
                                int16_t yType = 0) {
    DigitizerCalibration c;
    c.xScaleType = xType;
    c.yScaleType = yType;
    c.x1Value = toScaleSpace(xType, values[refX1]);
    c.x2Value = toScaleSpace(xType, values[refX2]);
    c.y1Value = toScaleSpace(yType, values[refY1]);
    c.y2Value = toScaleSpace(yType, values[refY2]);
    Point turned[4] = {points[0], points[1], points[2], points[3]};
    EXPECT_EQ(checkCalibration(points, values, xType, yType), 0u);
    EXPECT_EQ(calibrate(&c, turned), 1);
    return c;
}

Reading read(const DigitizerCalibration& c, Point p) {
    Reading r{};
    pageToData(c, p, &r.x, &r.y);
    return r;
}

// The page point `p` turned counter-clockwise on the page (y down) by
// `degrees` about `o`, as a picture turned on the page carries it.
Point turnedOnPage(Point p, Point o, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double dx = p.x - o.x;
    const double dy = p.y - o.y;
    return {static_cast<int32_t>(std::lround(o.x + dx * std::cos(a) + dy * std::sin(a))),
            static_cast<int32_t>(std::lround(o.y - dx * std::sin(a) + dy * std::cos(a)))};
}

// The axes of a straight chart: x from 0 to 100 along 10 cm, y from 0 to 50
// along 10 cm upwards, both starting at (0, 10 cm).
constexpr Point kStraight[4] = {{0, 10 * kCm}, {10 * kCm, 10 * kCm}, {0, 10 * kCm}, {0, 0}};
constexpr double kStraightValues[4] = {0, 100, 0, 50};

TEST(DigitizerReading, LinearAxesReadTheChartsValues) {
    const DigitizerCalibration c = calibrated(kStraight, kStraightValues);
    struct Case {
        Point p;
        double x;
        double y;
    } cases[] = {
        {{5 * kCm, 5 * kCm}, 50, 25},
        {{0, 10 * kCm}, 0, 0},
        {{10 * kCm, 0}, 100, 50},
        {{12 * kCm, 12 * kCm}, 120, -10}, // outside the reference points
    };
    for (const Case& k : cases) {
        const Reading r = read(c, k.p);
        EXPECT_DOUBLE_EQ(r.x, k.x) << k.p.x << "," << k.p.y;
        EXPECT_DOUBLE_EQ(r.y, k.y) << k.p.x << "," << k.p.y;
    }
}

TEST(DigitizerReading, ATurnedPictureReadsAsTheStraightOne) {
    const Point origin{3 * kCm, 4 * kCm};
    for (double degrees : {10.0, -10.0, 35.0, 90.0, 170.0}) {
        Point turned[4];
        for (int i = 0; i < 4; ++i) turned[i] = turnedOnPage(kStraight[i], origin, degrees);
        const DigitizerCalibration c = calibrated(turned, kStraightValues);
        for (Point p : {Point{5 * kCm, 5 * kCm}, Point{2 * kCm, 9 * kCm}, Point{11 * kCm, -kCm}}) {
            const Reading straight = read(calibrated(kStraight, kStraightValues), p);
            const Reading r = read(c, turnedOnPage(p, origin, degrees));
            // A page unit of rounding is a thousandth of a data unit here.
            EXPECT_NEAR(r.x, straight.x, 0.005) << degrees;
            EXPECT_NEAR(r.y, straight.y, 0.005) << degrees;
        }
    }
}

TEST(DigitizerReading, LogarithmicAxesReadTheirValues) {
    // x: log10 from 1 to 1000 along 10 cm; y: the dialog's list entries.
    struct Case {
        int16_t entry;
        double y1;
        double y2;
        double halfway;
    } cases[] = {
        {1, 1, 1000, std::sqrt(1000.0)}, // log10
        {2, 1, std::exp(4.0), std::exp(2.0)},
        {3, 2, 32, std::sqrt(64.0)},
        {0, 1, 1000, 500.5},
    };
    for (const Case& k : cases) {
        const int16_t yType = scaleTypeOfEntry(k.entry);
        const double values[4] = {1, 1000, k.y1, k.y2};
        const DigitizerCalibration c = calibrated(kStraight, values, digitizerscale::log10, yType);
        const Reading r = read(c, {5 * kCm, 5 * kCm});
        EXPECT_NEAR(r.x, 31.62, 0.005);
        EXPECT_NEAR(r.y, k.halfway, k.halfway * 1e-9) << k.entry;
    }
}

TEST(DigitizerReading, RefusesWhatWouldGiveNoOrInfiniteValues) {
    const Point apartX[4] = {{0, 10 * kCm}, {10 * kCm, 10 * kCm}, {0, 10 * kCm}, {0, 0}};
    // X2 on X1; Y2 level with Y1 (only their y after the de-rotation counts);
    // X2 straight below X1 with Y1, Y2 along the same direction.
    const Point sameX[4] = {{kCm, kCm}, {kCm, kCm}, {0, 10 * kCm}, {0, 0}};
    const Point levelY[4] = {{0, 10 * kCm}, {10 * kCm, 10 * kCm}, {0, 10 * kCm}, {5 * kCm, 10 * kCm}};
    const Point turnedLevelY[4] = {{0, 0}, {0, 10 * kCm}, {0, 0}, {0, 5 * kCm}};
    const uint32_t equal = ids::analysis::equalValues;
    const uint32_t notPositive = ids::analysis::digitizerLogNotPositive;
    struct Case {
        const Point* points;
        double values[4];
        int16_t xType;
        int16_t yType;
        uint32_t error;
    } cases[] = {
        {apartX, {0, 100, 0, 50}, 0, 0, 0},
        {apartX, {5, 5, 0, 50}, 0, 0, equal},
        {apartX, {0, 100, 7, 7 + 1e-301}, 0, 0, equal},
        {sameX, {0, 100, 0, 50}, 0, 0, equal},
        {levelY, {0, 100, 0, 50}, 0, 0, equal},
        {turnedLevelY, {0, 100, 0, 50}, 0, 0, equal},
        {apartX, {0, 100, 1, 50}, digitizerscale::log10, 0, notPositive},
        {apartX, {1, 100, -1, 50}, 0, digitizerscale::ln, notPositive},
        {apartX, {1, 100, -1, 50}, digitizerscale::log2, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(checkCalibration(k.points, k.values, k.xType, k.yType), k.error)
            << k.values[0] << " " << k.values[1] << " " << k.values[2] << " " << k.values[3];
    }
    // The calibration itself leaves the points and the state as they were.
    DigitizerCalibration c;
    c.x1Value = 0;
    c.x2Value = 100;
    c.y2Value = 50;
    Point points[4] = {sameX[0], sameX[1], sameX[2], sameX[3]};
    EXPECT_EQ(calibrate(&c, points), 0);
    EXPECT_EQ(points[refX2], sameX[refX2]);
    EXPECT_EQ(c.xScale, 1.0);
    Point apart[4] = {apartX[0], apartX[1], apartX[2], apartX[3]};
    c.x2Value = 0;
    EXPECT_EQ(calibrate(&c, apart), 0);
}

TEST(DigitizerReading, TheAxisDirectionGivesTheAngle) {
    struct Case {
        Point to;
        int16_t angle;
    } cases[] = {
        {{10, 0}, 0},      {{0, 10}, 900},    {{0, -10}, 2700}, {{0, 0}, 2700},
        {{-10, 0}, 1800},  {{10, -10}, -450}, {{1000, 10}, 6}, // 0.573 degrees
        {{1000, -10}, -6},
    };
    for (const Case& k : cases) EXPECT_EQ(referenceAngle({0, 0}, k.to), k.angle) << k.to.x << "," << k.to.y;
}

// Random points on turned pictures with every scale, against an independent
// evaluation (tests/fixtures/graph/digitizer_reference.py wrote the file).
TEST(DigitizerReading, AgreesWithTheReferenceEvaluation) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/graph/digitizer_points.txt");
    ASSERT_TRUE(in) << "fixture missing";
    DigitizerCalibration c;
    bool haveCase = false;
    int points = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        if (line.rfind("case ", 0) == 0) {
            std::string word;
            Point refs[4];
            double values[4];
            int16_t xType = 0;
            int16_t yType = 0;
            s >> word;
            for (Point& p : refs) s >> p.x >> p.y;
            for (double& v : values) s >> v;
            s >> xType >> yType;
            ASSERT_TRUE(s) << line;
            c = calibrated(refs, values, xType, yType);
            haveCase = true;
            continue;
        }
        ASSERT_TRUE(haveCase);
        Point p{};
        double x = 0;
        double y = 0;
        s >> p.x >> p.y >> x >> y;
        ASSERT_TRUE(s) << line;
        const Reading r = read(c, p);
        EXPECT_NEAR(r.x, x, std::fabs(x) * 1e-6) << line;
        EXPECT_NEAR(r.y, y, std::fabs(y) * 1e-6) << line;
        ++points;
    }
    EXPECT_EQ(points, 100);
}

TableRecorder& tables = recordedTables();

class DigitizerTable : public ::testing::Test {
protected:
    void SetUp() override {
        tables = TableRecorder{};
        setGraphTableOps(&kTableRecorder);
        for (Point p : kStraight) placeReferencePoint(&s, p);
        s.calibration = calibrated(kStraight, kStraightValues);
    }
    void TearDown() override { setGraphTableOps(nullptr); }
    DigitizerState s;
};

TEST_F(DigitizerTable, PointsGoIntoTheirSeriesColumns) {
    ASSERT_EQ(startDigitizing(&s), 1);
    EXPECT_EQ(tables.opened, 1);
    EXPECT_EQ(tables.at(0, 1), "X");
    EXPECT_EQ(tables.at(0, 2), "Y");
    EXPECT_EQ(tables.roles[1], 2); // the x role
    EXPECT_EQ(tables.roles[2], 1); // the y role
    ASSERT_EQ(addDigitizedPoint(&s, {5 * kCm, 5 * kCm}), 1);
    ASSERT_EQ(addDigitizedPoint(&s, {2 * kCm, 9 * kCm}), 1);
    EXPECT_EQ(tables.at(1, 1), "50.0000");
    EXPECT_EQ(tables.at(1, 2), "25.0000");
    EXPECT_EQ(tables.at(2, 1), "20.0000");
    EXPECT_EQ(tables.at(2, 2), "5.00000");
    EXPECT_EQ(tables.selLine, 2);
    EXPECT_EQ(tables.selColumn, 1);
    EXPECT_EQ(tables.selColumns, 2);

    // A new series: columns 3 and 4 from line 1; the first keeps its cells.
    ASSERT_EQ(startPointSeries(&s), 1);
    EXPECT_EQ(tables.at(0, 3), "X");
    EXPECT_EQ(tables.at(0, 4), "Y");
    EXPECT_EQ(tables.roles[3], 2);
    EXPECT_EQ(tables.selLine, 1);
    EXPECT_EQ(tables.selColumn, 3);
    ASSERT_EQ(addDigitizedPoint(&s, {10 * kCm, 0}), 1);
    EXPECT_EQ(tables.at(1, 3), "100.000");
    EXPECT_EQ(tables.at(1, 4), "50.0000");
    EXPECT_EQ(tables.at(1, 1), "50.0000");
    EXPECT_EQ(tables.at(2, 1), "20.0000");
    EXPECT_EQ(tables.cells.count({2, 3}), 0u);

    // Moving the first point rewrites its own cells only.
    ASSERT_EQ(moveDigitizerPoint(&s, 0, {kCm, 10 * kCm}), 1);
    EXPECT_EQ(tables.at(1, 1), "10.0000");
    EXPECT_EQ(tables.at(1, 2), "0.00000");
    EXPECT_EQ(tables.at(2, 1), "20.0000");
    EXPECT_EQ(tables.at(1, 3), "100.000");
}

TEST_F(DigitizerTable, AClosedTableOrNoneStopsTheWriting) {
    setGraphTableOps(nullptr);
    EXPECT_EQ(startDigitizing(&s), 0);
    setGraphTableOps(&kTableRecorder);
    ASSERT_EQ(startDigitizing(&s), 1);
    tables.gone = true;
    EXPECT_EQ(addDigitizedPoint(&s, {5 * kCm, 5 * kCm}), 0);
    EXPECT_EQ(startPointSeries(&s), 0);
}

TEST_F(DigitizerTable, FullEntriesAndColumnsKeepWhatIsWritten) {
    ASSERT_EQ(startDigitizing(&s), 1);
    ASSERT_EQ(addDigitizedPoint(&s, {5 * kCm, 5 * kCm}), 1);
    // Every odd column in use: the current series goes on at its next line.
    for (int32_t c = 3; c < kDigitizerEntries; c += 2) s.columnLines[c] = 1;
    ASSERT_EQ(startPointSeries(&s), 1);
    EXPECT_EQ(s.column, 1);
    ASSERT_EQ(addDigitizedPoint(&s, {2 * kCm, 9 * kCm}), 1);
    EXPECT_EQ(tables.at(1, 1), "50.0000");
    EXPECT_EQ(tables.at(2, 1), "20.0000");
    // Every entry in use: nothing more is placed or written.
    std::fill(s.placed.begin(), s.placed.end(), int16_t{1});
    const auto before = tables.cells;
    EXPECT_EQ(addDigitizedPoint(&s, {kCm, kCm}), 1);
    EXPECT_EQ(tables.cells, before);
}

TEST(DigitizerReferences, AClickOnAPlacedPointSharesItWithTheOtherAxis) {
    DigitizerState s;
    const Point origin{kCm, 9 * kCm};
    EXPECT_EQ(placeReferencePoint(&s, origin), refX1);
    // Only X1 placed: the missing X2 is on the same axis; nothing copied.
    EXPECT_EQ(copyReferencePoint(&s, refX1), -1);
    EXPECT_EQ(placeReferencePoint(&s, {8 * kCm, 9 * kCm}), refX2);
    EXPECT_EQ(copyReferencePoint(&s, refX1), refY1);
    EXPECT_EQ(s.entries[refY1].x, origin.x);
    EXPECT_EQ(s.entries[refY1].y, origin.y);
    EXPECT_EQ(s.selected, refY1);
    EXPECT_EQ(s.allPlaced, 0);
    EXPECT_EQ(placeReferencePoint(&s, {kCm, 2 * kCm}), refY2);
    EXPECT_EQ(s.allPlaced, 1);
    EXPECT_EQ(placeReferencePoint(&s, {3 * kCm, 3 * kCm}), -1);
    EXPECT_EQ(copyReferencePoint(&s, refX2), -1);
}

// ---- the tool in a graph window ----

namespace calibitem {
constexpr int16_t x1 = 5, x2 = 6, y1 = 10, y2 = 11, ok = 12, cancel = 13, xScale = 16, yScale = 18;
} // namespace calibitem

// The graph window commands as the program's start-up fills the
// digitizer's.
constexpr GraphCommandOps kDigitizerCommand{.startDigitizer = startDigitizerCommand};

// Fills the calibration dialog: the values of X1, X2, Y1, Y2 and the
// entries of the two scale lists.
void fillCalibration(QplForm* f, const char* const (&values)[4], int16_t xEntry, int16_t yEntry) {
    const int16_t items[4] = {calibitem::x1, calibitem::x2, calibitem::y1, calibitem::y2};
    for (int i = 0; i < 4; ++i) setFormItemText(f, items[i], values[i]);
    win::sendMessage(formItemWindow(f, calibitem::xScale), win::lm::selectItem, xEntry, 1);
    win::sendMessage(formItemWindow(f, calibitem::yScale), win::lm::selectItem, yEntry, 1);
}
void pressItem(QplForm* f, int16_t item) { win::sendMessage(formItemWindow(f, item), win::bm::click, 0, 0); }

// The tool driven with the pointer and keys; the table is the recorder.
class DigitizerToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        if (HasFatalFailure()) return;
        // The scripted dialogs' timer class, registered anew with every
        // window system (each test has its own).
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        tables = TableRecorder{};
        setGraphTableOps(&kTableRecorder);
        setGraphCommandOps(&kDigitizerCommand);
    }
    void TearDown() override {
        if (activeDigitizer()) endDigitizerTool(v);
        setGraphCommandOps(nullptr);
        setGraphTableOps(nullptr);
        ToolTest::TearDown();
    }
    void startTool() {
        selectTool(frame, graphtool::pointer, 2);
        win::test::processPending();
        ASSERT_NE(activeDigitizer(), nullptr);
    }
    // X1 and X2 200 pixels apart on one line, Y1 on X1 (a click on it
    // shares it), Y2 100 pixels above.
    void placeReferences() {
        clickAt(px(-100, 50));
        clickAt(px(100, 50));
        clickAt(px(-100, 50));
        clickAt(px(-100, -50));
    }
    // The context gesture at `p`, then the keys that work the menu.
    void contextMenu(Point p, std::initializer_list<uint16_t> keys) {
        const win::Point on = onDesktop(p.x, p.y);
        win::test::queueMove(on);
        win::test::queueClick(on, 2);
        for (uint16_t k : keys) win::test::queueKey(k);
        win::test::processPending();
    }
    // The values typed into the dialog (X1, X2, Y1, Y2) and OK; the dialog
    // opened by Enter or by `open`.
    void calibrateWith(const char* const (&values)[4], int16_t xEntry = 0, int16_t yEntry = 0,
                       std::function<void()> open = nullptr) {
        runScripted({[&](QplForm* f) {
                        fillCalibration(f, values, xEntry, yEntry);
                        pressItem(f, calibitem::ok);
                    }},
                    [&] {
                        if (open)
                            open();
                        else
                            key(win::vk::enter);
                        return 0;
                    });
    }
    // One pixel on either axis: 100 over 200 pixels, 50 over 100.
    static constexpr double kPixel = 0.5;
    static double number(const std::string& text) { return text.empty() ? -1e300 : std::stod(text); }
};

TEST_F(DigitizerToolTest, ReferencePointsThenPointsWrittenIntoTheTable) {
    startTool();
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::digitizerNote});
    clickAt(px(-100, 50));
    clickAt(px(100, 50));
    clickAt(px(-100, 50)); // shared origin
    DigitizerState* s = activeDigitizer();
    EXPECT_EQ(s->placed[refY1], 1);
    EXPECT_EQ(s->entries[refY1].x, s->entries[refX1].x);
    EXPECT_EQ(s->allPlaced, 0);
    // Enter before the fourth point opens no dialog and opens no table.
    key(win::vk::enter);
    EXPECT_EQ(activeDigitizer()->phase, digitizerphase::calibrating);
    EXPECT_EQ(tables.opened, 0);
    clickAt(px(-100, -50));
    EXPECT_EQ(activeDigitizer()->allPlaced, 1);
    calibrateWith({"0", "100", "0", "50"});
    ASSERT_NE(activeDigitizer(), nullptr);
    EXPECT_EQ(activeDigitizer()->phase, digitizerphase::digitizing);
    EXPECT_EQ(tables.opened, 1);
    EXPECT_EQ(tables.at(0, 1), "X");
    EXPECT_EQ(tables.at(0, 2), "Y");
    // Halfway along both axes, to within the pixel the pointer lands on.
    clickAt(px(0, 0));
    EXPECT_NEAR(number(tables.at(1, 1)), 50.0, kPixel);
    EXPECT_NEAR(number(tables.at(1, 2)), 25.0, kPixel);
    EXPECT_EQ(tables.at(1, 1).size(), 7u) << "six significant digits: " << tables.at(1, 1);
    clickAt(px(100, 50));
    EXPECT_NEAR(number(tables.at(2, 1)), 100.0, 0.01);
    EXPECT_NEAR(number(tables.at(2, 2)), 0.0, 0.01);
    // A new series: columns 3 and 4 from line 1; the first keeps its cells.
    type("n");
    clickAt(px(-50, 0));
    EXPECT_EQ(tables.at(0, 3), "X");
    EXPECT_EQ(tables.at(0, 4), "Y");
    EXPECT_NEAR(number(tables.at(1, 3)), 25.0, kPixel);
    EXPECT_NEAR(number(tables.at(1, 4)), 25.0, kPixel);
    EXPECT_NEAR(number(tables.at(1, 1)), 50.0, kPixel);
    // The arrow keys move the selected point and rewrite its cells.
    const double before = number(tables.at(1, 3));
    key(win::vk::right);
    EXPECT_GT(number(tables.at(1, 3)), before);
    EXPECT_NEAR(number(tables.at(1, 4)), 25.0, kPixel);
    // Esc ends the tool; the values stay in the table.
    key(win::vk::esc);
    EXPECT_EQ(activeDigitizer(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_NEAR(number(tables.at(1, 1)), 50.0, kPixel);
}

TEST_F(DigitizerToolTest, ALogarithmicAxisReadsItsGeometricMiddle) {
    startTool();
    placeReferences();
    calibrateWith({"1", "1000", "0", "50"}, 1); // entry 1: log10
    ASSERT_NE(activeDigitizer(), nullptr);
    clickAt(px(0, 0));
    // One pixel of 200 on a log axis over three decades is a factor 1.035.
    EXPECT_NEAR(number(tables.at(1, 1)), 31.62, 1.2);
}

TEST_F(DigitizerToolTest, TheDialogRefusesBadValuesAndCancelEndsTheTool) {
    startTool();
    placeReferences();
    clearShownMessages();
    runScripted({[&](QplForm* f) {
                     // The points' places on the page prefill the values.
                     EXPECT_NE(trimmedItemText(f, calibitem::x1), trimmedItemText(f, calibitem::x2));
                     for (int16_t item : {calibitem::x1, calibitem::x2, calibitem::y1, calibitem::y2})
                         setFormItemText(f, item, "5");
                     win::sendMessage(formItemWindow(f, calibitem::ok), win::bm::click, 0, 0);
                 },
                 [&](QplForm* f) {
                     // Apart now, but 0 on a logarithmic x axis.
                     fillCalibration(f, {"0", "10", "0", "50"}, 1, 0);
                     pressItem(f, calibitem::ok);
                 },
                 [&](QplForm* f) {
                     // A logarithmic y axis through -1.
                     fillCalibration(f, {"1", "10", "-1", "50"}, 0, 2);
                     pressItem(f, calibitem::ok);
                 },
                 [&](QplForm* f) { win::sendMessage(formItemWindow(f, calibitem::cancel), win::bm::click, 0, 0); }},
                [&] {
                    key(win::vk::enter);
                    return 0;
                });
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::analysis::equalValues, ids::analysis::digitizerLogNotPositive,
                                     ids::analysis::digitizerLogNotPositive}));
    EXPECT_EQ(activeDigitizer(), nullptr);
    EXPECT_EQ(tables.opened, 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
}

TEST_F(DigitizerToolTest, TheCommandStartsTheToolAndAnotherToolEndsIt) {
    EXPECT_TRUE(queryGraphCommand(v, 102) & cmdstate::enabled);
    sendWindowMessage(frame, qplmsg::command, 102, 0);
    win::test::processPending();
    ASSERT_NE(activeDigitizer(), nullptr);
    EXPECT_EQ(v->overrideHandler, digitizerHandler);
    // The palette's choices reach the view as tool requests: the zoom tool
    // (but for its plot zoom) leaves the digitizer running, another ends it.
    sendWindowMessage(v, kToolRequestMessage, graphtool::zoom, -1);
    win::test::processPending();
    EXPECT_NE(activeDigitizer(), nullptr);
    EXPECT_EQ(d->tool, graphtool::zoom);
    sendWindowMessage(v, kToolRequestMessage, graphtool::rectangle, 0);
    win::test::processPending();
    EXPECT_EQ(activeDigitizer(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(d->tool, graphtool::rectangle);
}

// The context menu: calibrate (only with all four points placed), then a
// new series, and the end of the tool in both phases.
TEST_F(DigitizerToolTest, TheContextMenuCalibratesStartsSeriesAndEnds) {
    startTool();
    clickAt(px(-100, 50));
    clickAt(px(100, 50));
    clickAt(px(-100, 50));
    // Three points: the calibrate entry is there but takes no choice.
    contextMenu(px(30, 30), {win::vk::down, win::vk::enter, win::vk::esc});
    ASSERT_NE(activeDigitizer(), nullptr);
    EXPECT_EQ(activeDigitizer()->phase, digitizerphase::calibrating);
    EXPECT_EQ(tables.opened, 0);
    clickAt(px(-100, -50));
    calibrateWith({"0", "100", "0", "50"}, 0, 0, [&] { contextMenu(px(30, 30), {win::vk::down, win::vk::enter}); });
    ASSERT_NE(activeDigitizer(), nullptr);
    EXPECT_EQ(activeDigitizer()->phase, digitizerphase::digitizing);
    EXPECT_EQ(tables.opened, 1);
    EXPECT_TRUE(activeDigitizer()->placed[0] == 0) << "no point placed by the menu's gesture";
    clickAt(px(0, 0));
    // While digitizing: the first entry starts a new series.
    contextMenu(px(30, 30), {win::vk::down, win::vk::enter});
    clickAt(px(-50, 0));
    EXPECT_EQ(tables.at(0, 3), "X");
    EXPECT_NEAR(number(tables.at(1, 3)), 25.0, kPixel);
    EXPECT_NEAR(number(tables.at(1, 1)), 50.0, kPixel);
    EXPECT_EQ(tables.cells.count({2, 1}), 0u) << "the gestures placed no point";
    // The second ends the tool; the table keeps its values.
    contextMenu(px(30, 30), {win::vk::down, win::vk::down, win::vk::enter});
    EXPECT_EQ(activeDigitizer(), nullptr);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_NEAR(number(tables.at(1, 3)), 25.0, kPixel);
}

// Random clicks on a straight and on a turned picture with a known
// calibration: every point's cells hold the values of the place clicked,
// to within the pixel the pointer lands on.
TEST_F(DigitizerToolTest, RandomClicksReadTheirValuesOnStraightAndTurnedPictures) {
    // x linear, 0 at X1 to 100 at X2 200 pixels to the right; y log10, 1 at
    // Y1 (on X1) to 1000 at Y2 150 pixels up. Positions in pixels from X1.
    constexpr double kXPixels = 200, kYPixels = 150;
    std::mt19937 random(4512);
    std::uniform_real_distribution<double> along(-40, 240), up(-30, 180);
    for (double degrees : {0.0, 10.0}) {
        SCOPED_TRACE(degrees);
        const double a = degrees * std::numbers::pi / 180.0;
        const double pixels = degrees == 0 ? 1 : 2;
        // A picture point (u right, w up from X1) turned counter-clockwise
        // on the screen, as the pixel the pointer is put on.
        auto screen = [&](double u, double w) {
            const double dx = u * std::cos(a) - w * std::sin(a);
            const double dy = -(u * std::sin(a) + w * std::cos(a));
            return px(-100 + static_cast<int32_t>(std::lround(dx)), 60 + static_cast<int32_t>(std::lround(dy)));
        };
        tables = TableRecorder{};
        startTool();
        clickAt(screen(0, 0));
        clickAt(screen(kXPixels, 0));
        clickAt(screen(0, 0));
        clickAt(screen(0, kYPixels));
        calibrateWith({"0", "100", "1", "1000"}, 0, 1);
        ASSERT_NE(activeDigitizer(), nullptr);
        ASSERT_EQ(activeDigitizer()->phase, digitizerphase::digitizing);
        std::vector<Point> clicked;
        for (int32_t line = 1; line <= 100; ++line) {
            // Apart from the points before, whose marks a press would drag.
            double u = 0, w = 0;
            Point p{};
            do {
                u = along(random);
                w = up(random);
                p = screen(u, w);
            } while (std::any_of(clicked.begin(), clicked.end(), [&](Point q) {
                return std::abs(q.x - p.x) < 9 * step && std::abs(q.y - p.y) < 9 * step;
            }));
            // On the straight picture the pixel clicked is the picture's.
            if (degrees == 0) {
                u = std::round(u);
                w = std::round(w);
            }
            clicked.push_back(p);
            clickAt(p);
            ASSERT_NE(activeDigitizer(), nullptr);
            const std::string x = tables.at(line, 1), y = tables.at(line, 2);
            // A pixel is 0.5 on x and 3/150 decades on y; on a turned
            // picture the pointer's place and the reference points' are
            // each within a pixel of the picture's, rounded to pixels.
            EXPECT_NEAR(number(x), u * 100 / kXPixels, pixels * 0.5) << line << ": " << u << "," << w;
            ASSERT_GT(number(y), 0) << line << ": " << y;
            EXPECT_NEAR(std::log10(number(y)), w * 3 / kYPixels, pixels * 3 / kYPixels)
                << line << ": " << u << "," << w;
        }
        EXPECT_EQ(tables.cells.count({101, 1}), 0u);
        key(win::vk::esc);
        EXPECT_EQ(activeDigitizer(), nullptr);
    }
}

} // namespace

} // namespace digitizer_test
