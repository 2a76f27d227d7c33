// The curve data tool in the started program: a line chart made from a QTF
// through the table window's chart command, the chart part's curve data
// command, handles on the points the chart drew, drags with the mouse and
// the keys written into the new table window's cells, a logarithmic axis,
// and the ends of the tool.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/dynarray.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "graph/editor/tools/curvedatachartops.h"
#include "graph/editor/tools/curvedatastate.h"
#include "graph/editor/tools/curvedatatool.h"
#include "platform/win/messages.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

int16_t confirmPanel(KindPanelRequest*) { return 1; }
constexpr KindPanelOps kPanel{.runKindPanel = confirmPanel};

constexpr int16_t kLineChartCommand = 139;
constexpr int32_t kEditCurveData = static_cast<int32_t>(ids::analysis::partEditCurveData);

// X 1 to 8 and Y with an empty cell in line 3.
constexpr const char* kYTexts[] = {"2", "5", "", "3", "8", "6", "9", "4"};

class CurveDataScenario : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-curvedata-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        fs::create_directories(settings);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        resetKindChoices();
        setKindPanelOps(&kPanel);
        // The QTF, written without a window: closing the only document
        // window would end the program, and nothing would be painted or
        // typed after it.
        const std::string path = (settings / "Kurve \xC3\xA4.qtf").string();
        TableDocument* w = newTableDocument();
        ASSERT_NE(w, nullptr);
        setCellText(w, 0, 1, "Zeit", 0);
        setCellText(w, 0, 2, "H\x94he", 0);
        for (int line = 1; line <= 8; ++line) {
            setCellText(w, line, 1, std::to_string(line).c_str(), 0);
            setCellText(w, line, 2, kYTexts[line - 1], 0);
        }
        setColumnRole(w, 1, 2, 0); // X
        setColumnRole(w, 2, 1, 0); // Y
        const int16_t written = writeTableFile(w, path.c_str());
        deleteTableDocument(w);
        ASSERT_EQ(written, 1);
        // The chart from the file.
        table = openTableWindow(path.c_str(), "", 0, 0);
        ASSERT_NE(table, nullptr);
        selectCells(table, 1, 1, 8, 2, 0, 0);
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_EQ(chart->version, 80) << "computed";
        clearShownMessages();
    }
    void TearDown() override {
        if (activeCurveData() && d) endCurveDataTool(d->viewWindow);
        // The document windows close without the questions about changes.
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    static QplWindow* lastGraphWindow() { return chartscenario::lastWindow(chartscenario::isGraphFrame); }
    static int32_t countTableWindows() {
        int32_t n = 0;
        for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) ++n;
        return n;
    }
    // The chart part command on the curve's part element, as its context
    // menu gives it.
    int32_t runCurveDataCommand() {
        GraphElement* curve = findChartPartElement(d, chart, 22);
        EXPECT_NE(curve, nullptr);
        if (!curve) return 0;
        const int32_t result = handleChartPartCommand(d, curve, kEditCurveData);
        win::test::processPending();
        return result;
    }
    CurveDataState* tool() { return activeCurveData(); }
    TableDocument* toolTable() { return tool() ? tool()->table : nullptr; }
    std::string cellOf(int32_t line, int32_t column) { return getCellText(toolTable(), line, column); }
    // A page point on the desktop.
    win::Point onDesktop(Point page) {
        QplWindow* v = d->viewWindow;
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, page.x, page.y, &p.x, &p.y);
        return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
    }
    // Every vertex of the polylines on the page: the curve the chart drew.
    std::vector<Point> drawnVertices() {
        std::vector<Point> out;
        for (int32_t i = 1; i <= countRecords(d->elements, 0); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e)) continue;
            if (e->type == elementtype::openPolyline) {
                auto* p = reinterpret_cast<OpenPolylineElement*>(e);
                const Point* pts = openPolylinePoints(p);
                out.insert(out.end(), pts, pts + p->pointCount);
            } else if (e->type == elementtype::polyline) {
                auto* p = reinterpret_cast<PolylineElement*>(e);
                const Point* pts = polylinePoints(p);
                out.insert(out.end(), pts, pts + p->pointCount);
            }
        }
        return out;
    }
    static double nearest(const std::vector<Point>& points, Point p) {
        double best = INFINITY;
        for (Point q : points) best = std::fmin(best, std::hypot(double(q.x) - p.x, double(q.y) - p.y));
        return best;
    }
    // The page point the table line's cells give.
    Point pointOfLine(int32_t line) {
        Point p{};
        EXPECT_EQ(placeCurveValues(chart, 1, std::stod(cellOf(line, 1)), std::stod(cellOf(line, 2)), &p), 1);
        return p;
    }
    void drag(Point from, Point to) {
        win::test::movePointer(onDesktop(from));
        win::test::pressButton(onDesktop(from), 1);
        win::test::processPending();
        win::test::movePointer(onDesktop(to));
        win::test::processPending();
        win::test::releaseButton(onDesktop(to), 1);
        win::test::processPending();
    }
    // On the chart's logarithmic Y axis: the curve data tool's handles sit
    // on the drawn points, and moving the first point up ten pixels at a
    // time (Shift+Up) multiplies its value by the same factor each time,
    // the factor the axis's decades per pixel give.
    void checkOneFactorPerPixelMove() {
        const ChartAxis& y = chart->axes[3];
        ASSERT_EQ(runCurveDataCommand(), 1);
        ASSERT_NE(tool(), nullptr);
        const std::vector<Point> drawn = drawnVertices();
        for (int32_t i = 0; i + 1 < tool()->count; ++i)
            EXPECT_LE(nearest(drawn, Point{tool()->points[i].x, tool()->points[i].y}), viewLength(d, 1)) << i;
        // A click on the first point selects it alone and takes the keys
        // back to the view.
        win::test::click(onDesktop(Point{tool()->points[0].x, tool()->points[0].y}), 1);
        ASSERT_NE(tool(), nullptr);
        ASSERT_EQ(tool()->selectedCount, 1);
        std::vector<double> values{std::stod(cellOf(1, 2))};
        EXPECT_EQ(values[0], 2);
        for (int k = 0; k < 4; ++k) {
            win::test::pressKey(win::vk::up, win::kc::shift);
            ASSERT_NE(tool(), nullptr);
            values.push_back(std::stod(cellOf(1, 2)));
        }
        // Ten pixels of the axis's length in decades.
        const double decades = 10 * viewLength(d, 1) / (y.length * 10000.0) * std::log10(y.maximum / y.minimum);
        const double factor = values[1] / values[0];
        EXPECT_NEAR(std::log10(factor), decades, 0.05 * decades);
        for (size_t k = 1; k < values.size(); ++k) EXPECT_NEAR(values[k] / values[k - 1], factor, factor * 1e-4) << k;
    }
};

TEST_F(CurveDataScenario, TheTableHoldsTheRowsWithBothValuesAndHandlesSitOnTheDrawnPoints) {
    const int32_t tablesBefore = countTableWindows();
    ASSERT_EQ(chart->dataStore.rows, 8) << "the row with the empty cell is in the chart";
    ASSERT_EQ(runCurveDataCommand(), 1);
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(countTableWindows(), tablesBefore + 1);
    // Seven rows hold both values; their lines have no gap.
    EXPECT_EQ(tool()->count, 8);
    // Line 0 holds the names of the chart's columns.
    EXPECT_TRUE(cellOf(0, 1).ends_with("Zeit")) << cellOf(0, 1);
    EXPECT_TRUE(cellOf(0, 2).ends_with("H\x94he")) << cellOf(0, 2);
    const char* const expected[7][2] = {{"1.00000", "2.00000"}, {"2.00000", "5.00000"}, {"4.00000", "3.00000"},
                                        {"5.00000", "8.00000"}, {"6.00000", "6.00000"}, {"7.00000", "9.00000"},
                                        {"8.00000", "4.00000"}};
    for (int32_t line = 1; line <= 7; ++line) {
        EXPECT_EQ(cellOf(line, 1), expected[line - 1][0]) << line;
        EXPECT_EQ(cellOf(line, 2), expected[line - 1][1]) << line;
    }
    EXPECT_EQ(cellOf(8, 1), "");
    // Every handle on a vertex of the drawn curve, within a pixel.
    const std::vector<Point> drawn = drawnVertices();
    ASSERT_FALSE(drawn.empty());
    const double pixel = viewLength(d, 1);
    for (int32_t i = 0; i + 1 < tool()->count; ++i) {
        const CurvePoint& p = tool()->points[i];
        ASSERT_TRUE(isShownPoint(p)) << i;
        EXPECT_LE(nearest(drawn, Point{p.x, p.y}), pixel) << "point " << i;
    }
    // All seven rows are in use: no point can be added.
    EXPECT_EQ(tool()->capacity, 9);
}

TEST_F(CurveDataScenario, ADraggedPointsCellsMapBackToItsPosition) {
    ASSERT_EQ(runCurveDataCommand(), 1);
    const double pixel = viewLength(d, 1);
    const CurvePoint start = tool()->points[3];
    const Point from{start.x, start.y};
    const Point to{from.x + 30 * static_cast<int32_t>(pixel), from.y - 20 * static_cast<int32_t>(pixel)};
    drag(from, to);
    ASSERT_NE(tool(), nullptr);
    const CurvePoint moved = tool()->points[3];
    EXPECT_NE(moved.x, start.x);
    EXPECT_LE(std::hypot(double(moved.x) - to.x, double(moved.y) - to.y), 2 * pixel) << "follows the pointer";
    const Point back = pointOfLine(4);
    EXPECT_LE(std::hypot(double(back.x) - moved.x, double(back.y) - moved.y), pixel);
    EXPECT_GT(std::stod(cellOf(4, 1)), 5.0);
    EXPECT_GT(std::stod(cellOf(4, 2)), 8.0);
    EXPECT_EQ(cellOf(3, 1), "4.00000") << "the other lines stay";
    // The arrow keys move it on by a pixel, and the cells follow.
    win::test::pressKey(win::vk::right);
    win::test::processPending();
    const Point after = pointOfLine(4);
    EXPECT_LE(std::hypot(double(after.x) - tool()->points[3].x, double(after.y) - tool()->points[3].y), pixel);
    EXPECT_NEAR(tool()->points[3].x - moved.x, pixel, 1);
}

// The Y axis on a base-10 logarithmic scale as the axis notebook leaves it
// (its tick mode bit, a step of one decade), recomputed as immediate
// recalculation does; with `request` the chart also asks for its Y axes to
// be scaled anew.
void setLogScale(Chart* chart, double minimum, double maximum, bool request) {
    ChartAxis& y = chart->axes[3];
    y.scaleTransform = 3;
    y.flags |= 0x80000;
    y.majorStep = 1;
    y.minimum = minimum;
    y.maximum = maximum;
    if (request) chart->stateFlags |= chartstate::rescaleY;
}

TEST_F(CurveDataScenario, ALogAxisWithPositiveLimitsKeepsItsScaleAndLimitsWhenRecomputed) {
    setLogScale(chart, 1, 10, false);
    updateCharts(d->frameWindow, chart, nullptr, nullptr, 1);
    win::test::processPending();
    EXPECT_EQ(chart->axes[3].scaleTransform, 3);
    EXPECT_EQ(chart->axes[3].minimum, 1);
    EXPECT_EQ(chart->axes[3].maximum, 10);
    EXPECT_TRUE(shownMessageIds().empty());
    checkOneFactorPerPixelMove();
}

TEST_F(CurveDataScenario, ALogAxisScaledAnewTakesTheDataRangeAndStaysLogarithmic) {
    // The limits the linear autoscale gave start at 0; the request replaces
    // them by the range of the data (2 to 9) and the scale is kept.
    ASSERT_EQ(chart->axes[3].minimum, 0);
    setLogScale(chart, chart->axes[3].minimum, chart->axes[3].maximum, true);
    updateCharts(d->frameWindow, chart, nullptr, nullptr, 1);
    win::test::processPending();
    EXPECT_EQ(chart->axes[3].scaleTransform, 3);
    EXPECT_EQ(chart->axes[3].minimum, 2);
    EXPECT_EQ(chart->axes[3].maximum, 9);
    EXPECT_TRUE(shownMessageIds().empty());
    checkOneFactorPerPixelMove();
}

TEST_F(CurveDataScenario, ALogScaleItsLimitsCannotShowIsMadeLinearWithAMessage) {
    // Limits from 0 kept without a request to scale anew: the axis cannot
    // show them logarithmically.
    ASSERT_EQ(chart->axes[3].minimum, 0);
    setLogScale(chart, 0, chart->axes[3].maximum, false);
    updateCharts(d->frameWindow, chart, nullptr, nullptr, 1);
    win::test::processPending();
    EXPECT_EQ(chart->axes[3].scaleTransform, 0);
    EXPECT_EQ(chart->axes[3].flags & 0x780000, 0u) << "no log tick mode left";
    const std::vector<uint32_t> shown = shownMessageIds();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], static_cast<uint32_t>(ids::analysis::axisScaleReset));
    EXPECT_EQ(chart->version, 80) << "the chart is drawn, on a linear axis";
}

TEST_F(CurveDataScenario, ClosingTheTableEndsTheTool) {
    ASSERT_EQ(runCurveDataCommand(), 1);
    TableDocument* t = toolTable();
    ASSERT_NE(t, nullptr);
    t->flags = static_cast<uint8_t>(t->flags & ~tableflag::modified);
    destroyWindow(t->window);
    win::test::processPending();
    win::test::movePointer(onDesktop(Point{0, 0}));
    win::test::processPending();
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(d->viewWindow->overrideHandler, nullptr);
}

TEST_F(CurveDataScenario, AnAxisWithoutScaleStopsBeforeAnyWrite) {
    const int32_t tablesBefore = countTableWindows();
    chart->axes[0].length = 0;
    chart->axes[0].scaleFactor = 0;
    EXPECT_EQ(runCurveDataCommand(), 0);
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(countTableWindows(), tablesBefore);
}

} // namespace
