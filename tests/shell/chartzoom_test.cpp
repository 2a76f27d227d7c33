// The plot zoom and the chart value display in the started program: a line
// chart of a table read from a QTF, the zoom tool's plot-zoom sub-tool
// chosen as its palette hands it to the view, a drag over the plot, the axis limits and the
// view, undo and redo through the window's commands, and Shift
// held over the chart with the status field's text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/formitems.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/statustext.h"
#include "graph/editor/hittest.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/plotzoom.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "platform/win/messages.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/screenpicture.h"

namespace chartzoom_test {

namespace fs = std::filesystem;
using screenpicture::Picture;

namespace {

// The kind panel's stand-in confirms.
int16_t confirmPanel(KindPanelRequest*) { return 1; }
constexpr KindPanelOps kPanel{.runKindPanel = confirmPanel};

constexpr int16_t kLineChartCommand = 139;
constexpr int32_t kUndoCommand = 51;
constexpr int32_t kRedoCommand = 52;
constexpr int32_t kRecalculateCommand = 137;

// Whether the text has the shape of the pattern: '9' stands for a digit,
// every other character for itself.
bool hasShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
    }
    return true;
}

win::Bounds desktopBounds(win::Hwnd hwnd) {
    const win::Bounds b = win::windowRect(hwnd);
    const win::Point low = win::test::toDesktop(hwnd, {b.left, b.bottom});
    return {low.x, low.y, low.x + gpi::widthOf(b), low.y + gpi::heightOf(b)};
}

win::Point centreOf(win::Hwnd hwnd) {
    const win::Bounds b = desktopBounds(hwnd);
    return {(b.left + b.right) / 2, (b.bottom + b.top) / 2};
}

class ChartZoom : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-zoom-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    QplWindow* v = nullptr;
    Chart* chart = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        graphPreferences().returnToPointer = 1;
        resetKindChoices();
        setKindPanelOps(&kPanel);
        immediateRecalculation = 0;
        fs::create_directories(settings);
        // The table is written as a QTF and read back as the user opens it.
        // It is written without a window: closing the only document window
        // would end the program, and nothing would be painted after it.
        const std::string path = (settings / "Messung.qtf").string();
        TableDocument* doc = newTableDocument();
        ASSERT_NE(doc, nullptr);
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "H\x94he", 0); // code page 850
        for (int line = 1; line <= 6; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        const int16_t written = writeTableFile(doc, path.c_str());
        deleteTableDocument(doc);
        ASSERT_EQ(written, 1);
        table = openTableWindow(path.c_str(), nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        clearShownMessages();
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) frame = w;
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        v = d->viewWindow;
        ASSERT_EQ(d->charts.count, 1);
        chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_EQ(chart->version, 80) << "computed";
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        // The chart's creation is the window's first undo step; the zoom's
        // steps are counted from an empty list.
        clearUndoList(frame);
        win::test::processPending();
    }
    void TearDown() override {
        immediateRecalculation = 0;
        // The document windows close without the questions about changes.
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    static QplWindow* lastGraphWindow() { return chartscenario::lastWindow(chartscenario::isGraphFrame); }
    // The page point of a data value pair, placed along the bottom X axis
    // and the left Y axis as the layout lays them out (linear axes).
    Point pageOf(double x, double y) const {
        const ChartAxis& ax = chart->axes[0];
        const ChartAxis& ay = chart->axes[3];
        const double cx = ax.originX + (x - ax.minimum) / (ax.maximum - ax.minimum) * ax.length;
        const double cy = ay.originY + (y - ay.minimum) / (ay.maximum - ay.minimum) * ay.length;
        return toDrawingPoint(chart, cx, cy);
    }
    win::Point desktopOf(Point page) {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, page.x, page.y, &p.x, &p.y);
        return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
    }
    // Page units of one pixel of the view.
    double pixel() { return viewLength(d, 1); }
    // The zoom tool's fly-out choice as the palette hands it to the view:
    // message 256 with the tool and the sub-tool.
    void choosePlotZoom() {
        sendWindowMessage(v, kToolRequestMessage, graphtool::zoom, 4);
        win::test::processPending();
    }
    void dragOnView(Point from, Point to) {
        win::test::movePointer(desktopOf(from));
        win::test::pressButton(desktopOf(from), 1);
        win::test::queueMove(desktopOf({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        win::test::queueMove(desktopOf(to));
        win::test::queueRelease(desktopOf(to), 1);
        win::test::processPending();
    }
    struct Limits {
        double x[2], y[2];
    };
    Limits limits() const {
        return {{chart->axes[0].minimum, chart->axes[0].maximum}, {chart->axes[3].minimum, chart->axes[3].maximum}};
    }
    // The view's client as the desktop shows it, once everything pending
    // (the repaint after a recalculation) was processed.
    Picture viewPicture() {
        win::test::processPending();
        return screenpicture::clientPicture(v->clientHwnd, v->client.w, v->client.h);
    }
    // The pixel of a page point in the view's picture (rows from the top).
    win::Point pixelOf(Point page) const {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, page.x, page.y, &p.x, &p.y);
        return {p.x, p.y};
    }
    // The plot area between the axes' limits, in pixels of the picture.
    win::Bounds plotArea() const {
        const Limits l = limits();
        const win::Point a = pixelOf(pageOf(l.x[0], l.y[0]));
        const win::Point b = pixelOf(pageOf(l.x[1], l.y[1]));
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Pixels inside the area that differ between the pictures.
    static int64_t differingIn(const Picture& a, const Picture& b, win::Bounds area) {
        if (a.width != b.width || a.height != b.height) return -1;
        int64_t n = 0;
        for (int32_t y = std::max(area.bottom, 0); y <= std::min(area.top, a.height - 1); ++y)
            for (int32_t x = std::max(area.left, 0); x <= std::min(area.right, a.width - 1); ++x)
                n += a.at(x, y) != b.at(x, y);
        return n;
    }
    // Whether the picture shows the curve's line (coloured, where the page,
    // the grid, the axes and their texts are black, white or grey) within
    // two pixels of the point where the chart, with the axes' present
    // limits, places the value pair.
    bool curveDrawnAt(const Picture& picture, double x, double y) const {
        const win::Point c = pixelOf(pageOf(x, y));
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const int32_t px = c.x + dx, py = c.y + dy;
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint32_t colour = picture.at(px, py);
                const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
                if (std::max({r, g, b}) - std::min({r, g, b}) > 80) return true;
            }
        return false;
    }
    std::string statusText() { return trimmedItemText(d->objectPalette, objectitem::status); }
    // The page position the status field shows for the pixel of a page point.
    std::string positionText(Point page) {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, page.x, page.y, &p.x, &p.y);
        return formatPointerPosition(d, p.x, p.y, 1);
    }
};

TEST_F(ChartZoom, ADragWithThePlotZoomSubToolZoomsTheChartAndUndoRedoFollow) {
    // Immediate recalculation switched on at the object palette.
    win::test::queueClick(centreOf(formItemWindow(d->objectPalette, objectitem::recalculate)));
    win::test::processPending();
    ASSERT_EQ(immediateRecalculation, 1);
    const Limits before = limits();
    const win::Bounds plot = plotArea();
    const Picture original = viewPicture();
    ASSERT_TRUE(curveDrawnAt(original, 3, 9)) << "the view shows the chart";
    choosePlotZoom();
    ASSERT_EQ(d->tool, graphtool::zoom);
    ASSERT_EQ(d->subTool, 4);
    // From data (2, 5) up to (5, 20): well inside the plot.
    dragOnView(pageOf(2, 5), pageOf(5, 20));
    EXPECT_EQ(isPlotZoomActive(), 0);
    EXPECT_EQ(d->tool, graphtool::pointer);
    const Limits zoomed = limits();
    // A pixel of the view, in data units of each axis.
    const double xPixel = pixel() / 10000.0 * (before.x[1] - before.x[0]) / chart->axes[0].length;
    const double yPixel = pixel() / 10000.0 * (before.y[1] - before.y[0]) / chart->axes[3].length;
    EXPECT_NEAR(zoomed.x[0], 2, 2 * xPixel);
    EXPECT_NEAR(zoomed.x[1], 5, 2 * xPixel);
    EXPECT_NEAR(zoomed.y[0], 5, 2 * yPixel);
    EXPECT_NEAR(zoomed.y[1], 20, 2 * yPixel);
    EXPECT_EQ(chart->version, 80);
    EXPECT_TRUE(shownMessageIds().empty());
    // The chart was recalculated at once: the plot shows the zoomed region,
    // its curve running through the values as the new limits place them.
    const Picture redrawn = viewPicture();
    EXPECT_GT(differingIn(original, redrawn, plot), 500) << "the plot area is drawn anew";
    EXPECT_TRUE(curveDrawnAt(redrawn, 3, 9));
    EXPECT_TRUE(curveDrawnAt(redrawn, 4, 16));
    EXPECT_FALSE(curveDrawnAt(original, 4, 16)) << "where the unzoomed chart has no curve";
    ASSERT_EQ(countUndoSteps(frame), 1);

    sendWindowMessage(frame, qplmsg::command, kUndoCommand, 0);
    EXPECT_EQ(chart->axes[0].minimum, before.x[0]);
    EXPECT_EQ(chart->axes[0].maximum, before.x[1]);
    EXPECT_EQ(chart->axes[3].minimum, before.y[0]);
    EXPECT_EQ(chart->axes[3].maximum, before.y[1]);
    EXPECT_EQ(screenpicture::pixelsDifferent(original, viewPicture()), 0) << "undone: the first picture again";

    sendWindowMessage(frame, qplmsg::command, kRedoCommand, 0);
    EXPECT_EQ(chart->axes[0].minimum, zoomed.x[0]);
    EXPECT_EQ(chart->axes[3].maximum, zoomed.y[1]);
    EXPECT_EQ(screenpicture::pixelsDifferent(redrawn, viewPicture()), 0) << "redone: the zoomed picture again";
}

TEST_F(ChartZoom, ARectanglePartlyOutsideThePlotStopsAtTheAxisEnds) {
    immediateRecalculation = 1;
    const Limits before = limits();
    choosePlotZoom();
    // From data (3, y below the axis) to beyond the right end and the top.
    const Point low = pageOf(3, before.y[0] - 0.2 * (before.y[1] - before.y[0]));
    const Point high = pageOf(before.x[1] + 0.1 * (before.x[1] - before.x[0]), 30);
    dragOnView(low, high);
    const double xPixel = pixel() / 10000.0 * (before.x[1] - before.x[0]) / chart->axes[0].length;
    const double yPixel = pixel() / 10000.0 * (before.y[1] - before.y[0]) / chart->axes[3].length;
    EXPECT_NEAR(chart->axes[0].minimum, 3, 2 * xPixel);
    EXPECT_NEAR(chart->axes[0].maximum, before.x[1], 1e-9 * std::abs(before.x[1]) + 1e-12);
    EXPECT_NEAR(chart->axes[3].minimum, before.y[0], 1e-9 * std::abs(before.y[0]) + 1e-12);
    EXPECT_NEAR(chart->axes[3].maximum, 30, 2 * yPixel);
}

TEST_F(ChartZoom, WithImmediateRecalculationOffTheLimitsChangeAndTheDrawingStays) {
    const Limits before = limits();
    const Picture original = viewPicture();
    ASSERT_TRUE(curveDrawnAt(original, 3, 9)) << "the view shows the chart";
    choosePlotZoom();
    dragOnView(pageOf(2, 5), pageOf(5, 20));
    EXPECT_NE(chart->axes[0].minimum, before.x[0]);
    EXPECT_NE(chart->axes[3].maximum, before.y[1]);
    EXPECT_EQ(screenpicture::pixelsDifferent(original, viewPicture()), 0) << "the drawing stays";
    EXPECT_EQ(d->modified, 1);
    // The chart's recalculation command shows the new limits.
    const Limits zoomed = limits();
    sendWindowMessage(frame, qplmsg::command, kRecalculateCommand, 0);
    EXPECT_EQ(chart->axes[0].minimum, zoomed.x[0]);
    EXPECT_EQ(chart->axes[3].maximum, zoomed.y[1]);
    const Picture recalculated = viewPicture();
    EXPECT_GT(screenpicture::pixelsDifferent(original, recalculated), 500);
    EXPECT_TRUE(curveDrawnAt(recalculated, 4, 16));
}

TEST_F(ChartZoom, SmallRectanglesAndPressesBesideTheChartChangeNothing) {
    immediateRecalculation = 1;
    const Limits before = limits();
    const Picture original = viewPicture();
    const int32_t p = static_cast<int32_t>(pixel());
    const Point start = pageOf(3, 10);
    struct Case {
        const char* what;
        Point from, to;
    };
    // The page's top-left corner lies beside the chart.
    const Point corner{d->pageX + 20 * p, d->pageY + 20 * p};
    const Case cases[] = {
        {"7 pixels wide", start, {start.x + 7 * p, start.y - 40 * p}},
        {"7 pixels high", start, {start.x + 40 * p, start.y - 7 * p}},
        {"a click", start, start},
        {"beside the chart", corner, {corner.x + 60 * p, corner.y + 60 * p}},
    };
    for (const Case& k : cases) {
        choosePlotZoom();
        dragOnView(k.from, k.to);
        const Limits now = limits();
        EXPECT_EQ(now.x[0], before.x[0]) << k.what;
        EXPECT_EQ(now.x[1], before.x[1]) << k.what;
        EXPECT_EQ(now.y[0], before.y[0]) << k.what;
        EXPECT_EQ(now.y[1], before.y[1]) << k.what;
        EXPECT_EQ(countUndoSteps(frame), 0) << k.what;
    }
    // A chart of a kind that is not zoomed.
    chart->kindFlags |= 0x0002;
    choosePlotZoom();
    dragOnView(pageOf(2, 5), pageOf(5, 20));
    EXPECT_EQ(chart->axes[0].minimum, before.x[0]);
    EXPECT_EQ(countUndoSteps(frame), 0);
    chart->kindFlags &= ~0x0002u;
    EXPECT_EQ(screenpicture::pixelsDifferent(original, viewPicture()), 0);
    // Eight pixels both ways zoom.
    choosePlotZoom();
    dragOnView(start, {start.x + 8 * p, start.y - 8 * p});
    EXPECT_NE(chart->axes[0].minimum, before.x[0]);
    EXPECT_EQ(countUndoSteps(frame), 1);
}

TEST_F(ChartZoom, ShiftOverTheChartShowsItsValuesInTheStatusField) {
    const Point at = pageOf(3.5, 12.25);
    win::test::movePointer(desktopOf(at));
    win::test::processPending();
    EXPECT_EQ(statusText(), positionText(at)) << "without Shift";
    win::test::movePointer(desktopOf(at), win::kc::shift);
    win::test::processPending();
    const std::string shown = statusText();
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(shown.c_str(), "x=%lf  y=%lf", &x, &y), 2) << shown;
    const Limits l = limits();
    EXPECT_NEAR(x, 3.5, 2 * pixel() / 10000.0 * (l.x[1] - l.x[0]) / chart->axes[0].length) << shown;
    EXPECT_NEAR(y, 12.25, 2 * pixel() / 10000.0 * (l.y[1] - l.y[0]) / chart->axes[3].length) << shown;
    // "%#.6g": six significant digits.
    EXPECT_TRUE(hasShape(shown, "x=9.99999  y=99.9999")) << shown;
    // Beside the chart the page position again.
    const int32_t p = static_cast<int32_t>(pixel());
    const Point beside{d->pageX + 20 * p, d->pageY + 20 * p};
    win::test::movePointer(desktopOf(beside), win::kc::shift);
    win::test::processPending();
    EXPECT_EQ(statusText(), positionText(beside));
}

TEST_F(ChartZoom, ShiftOverADateAxisShowsADateAndTime) {
    ChartAxis& axis = chart->axes[0];
    axis.dateFlags |= 0x3; // a date axis of calendar dates
    parseDateFormat(axis.dateTokens, "DD.MM.YYYY hh:mm");
    const Point at = pageOf(3.5, 12.25);
    win::test::movePointer(desktopOf(at), win::kc::shift);
    win::test::processPending();
    const std::string shown = statusText();
    EXPECT_TRUE(hasShape(shown, "x=99.99.9999 99:99  y=99.9999")) << shown;
    axis.dateFlags &= ~0x3;
}

TEST_F(ChartZoom, AChartOnAxes20And21ShowsTheLetterZ) {
    // The chart plots against axes 20 and 21 (kind bit 4, layout 0x200),
    // axis 20 where axis 4 lies, from 0 to 1.
    chart->kindFlags |= 0x4;
    chart->layoutMode |= 0x200;
    ChartAxis& z = chart->axes[19];
    const ChartAxis& y = chart->axes[3];
    z.placement = 20;
    z.originX = y.originX;
    z.originY = y.originY;
    z.length = y.length;
    z.offsets[0][0] = y.offsets[0][0];
    z.offsets[0][1] = y.offsets[0][1];
    z.minimum = 0;
    z.maximum = 1;
    z.scaleFactor = 0;
    z.scaleTransform = 0;
    const double half = y.minimum + 0.5 * (y.maximum - y.minimum);
    win::test::movePointer(desktopOf(pageOf(3.5, half)), win::kc::shift);
    win::test::processPending();
    const std::string shown = statusText();
    double x = 0, value = 0;
    ASSERT_EQ(std::sscanf(shown.c_str(), "x=%lf  z=%lf", &x, &value), 2) << shown;
    EXPECT_NEAR(value, 0.5, 0.02) << shown;
}

} // namespace

} // namespace chartzoom_test
