// A chart resized by a corner handle of its selection in the started
// program, on the default page: its drawing, the legend beside it included,
// lies inside the box the user dragged, freely or keeping proportions; undo
// gives the chart back as it stood, and redo the resized chart again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartpartids.h"
#include "chartscenario.h"
#include "framework/base/rect.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "chart/model/chartkey.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "platform/win/input.h"
#include "platform/win/test.h"
#include "tests/support/messagebox_double.h"

namespace chartresize_test {
namespace {

using namespace chartscenario;

constexpr int32_t kUndoCommand = 51;
constexpr int32_t kRedoCommand = 52;
constexpr int16_t kRibbonChartCommand = 140; // table window: ribbon chart

// The chart's geometry that a resize changes and its undo restores.
struct Geometry {
    std::vector<double> lengths;
    int32_t originX, originY;
    Rect drawn;
};

class ChartResize : public ChartScenario {
protected:
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;

    // The desktop point of a page point of the view.
    win::Point desktopOf(Point page) const {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, page.x, page.y, &p.x, &p.y);
        QplWindow* v = d->viewWindow;
        return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
    }
    // Page units of one pixel of the view.
    int32_t pixel() const { return std::max<int32_t>(1, viewLength(d, 1)); }

    GraphElement* wholeChart() const { return findChartPart(d, chartKey(chart), partid::wholeChart); }
    GraphElement* legend() const { return findChartPart(d, chartKey(chart), partid::legendBox); }

    Geometry geometry() const {
        Geometry g{{}, chart->originX, chart->originY, {}};
        for (const ChartAxis& axis : chart->axes) g.lengths.push_back(axis.length);
        measureDrawnChart(frame, chart, &g.drawn);
        return g;
    }

    // Selects the whole chart alone.
    void selectWholeChart() {
        GraphElement* whole = wholeChart();
        ASSERT_NE(whole, nullptr);
        deselectAll(d);
        selectElement(d, whole, 1);
        win::test::processPending();
        ASSERT_NE(whole->flags & elementflag::selected, 0) << "the whole chart is selected";
    }

    // Drags the bottom right handle of the selected whole chart to make its
    // box `sx` times as wide and `sy` times as high, holding Shift for a
    // free resize; the box dragged, in page units; `from` gets the box
    // before.
    Rect dragCorner(double sx, double sy, bool free, Rect* from_) {
        const Rect from = wholeChart()->bounds;
        *from_ = from;
        const Point handle{from.x + from.w - 1, from.y + from.h - 1};
        const Point target{from.x + static_cast<int32_t>(std::lround(from.w * sx)) - 1,
                           from.y + static_cast<int32_t>(std::lround(from.h * sy)) - 1};
        const uint16_t shift = free ? win::kc::shift : 0;
        win::test::movePointer(desktopOf(handle), shift);
        win::test::pressButton(desktopOf(handle), 1, shift);
        win::test::processPending();
        for (int k = 1; k <= 4; ++k) {
            const Point p{handle.x + (target.x - handle.x) * k / 4, handle.y + (target.y - handle.y) * k / 4};
            win::test::movePointer(desktopOf(p), shift);
            win::test::processPending();
        }
        win::test::releaseButton(desktopOf(target), 1, shift);
        win::test::processPending();
        return Rect{from.x, from.y, target.x - from.x + 1, target.y - from.y + 1};
    }

    void checkResizes(int16_t kind);
    void command(int32_t id) {
        sendWindowMessage(frame, qplmsg::command, id, 0);
        win::test::processPending();
    }
};

// The box `r` takes when the box `from` is resized to `to`.
Rect mapped(const Rect& r, const Rect& from, const Rect& to) {
    const double kx = (to.w - 1.0) / (from.w - 1.0), ky = (to.h - 1.0) / (from.h - 1.0);
    return Rect{to.x + static_cast<int32_t>(std::lround((r.x - from.x) * kx)),
                to.y + static_cast<int32_t>(std::lround((r.y - from.y) * ky)),
                static_cast<int32_t>(std::lround(r.w * kx)), static_cast<int32_t>(std::lround(r.h * ky))};
}

// Whether `inner` lies inside `outer` widened by `slack` on every side.
bool within(const Rect& inner, const Rect& outer, int32_t slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string text(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
           std::to_string(r.h) + ")";
}

} // namespace

// A line chart of "Zeit" and "Höhe" with its legend beside it, on the A5
// page a new window has, its whole chart resized by the corner handle
// freely (narrower, lower and narrower, larger) and keeping proportions
// (smaller): everything it draws, its legend too, stands in the box its
// drawing filled before, resized as the whole chart's box was (the legend
// keeps its size in a free resize and stood past it); the X and Y axes keep
// the proportion the drag gave them; undo gives the chart back as it stood
// and redo the resized chart again.
TEST_F(ChartResize, TheResizedChartKeepsItsLegendInsideTheBoxDragged) { checkResizes(kLineChartCommand); }

// The same for a chart of ribbons in depth.
TEST_F(ChartResize, TheResizedRibbonChartKeepsItsLegendInsideTheBoxDragged) { checkResizes(kRibbonChartCommand); }

void ChartResize::checkResizes(int16_t kind) {
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = lastWindow(isTableWindow);
    ASSERT_NE(table, nullptr);
    selectBothColumns(table);
    sendWindowMessage(table, qplmsg::command, kind, 0);
    win::test::processPending();
    frame = lastWindow(isGraphFrame);
    ASSERT_NE(frame, nullptr);
    d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    ASSERT_EQ(d->pageWidth, 148000) << "A5 portrait";
    ASSERT_EQ(d->pageHeight, 210000);
    ASSERT_NE(legend(), nullptr) << "a legend beside the chart";
    askBeforeChartPartChange = 0;
    const Geometry before = geometry();
    ASSERT_TRUE(elementsOffThePrintableArea(d).empty());

    struct Case {
        const char* name;
        double sx, sy;
        bool free;
    };
    const Case cases[] = {
        {"smaller in proportion", 0.8, 0.8, false},
        {"narrower", 0.7, 1.0, true},
        {"lower and narrower", 0.8, 0.75, true},
        {"larger", 1.08, 1.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectWholeChart();
        if (HasFatalFailure()) return;
        const double xToY = chart->axes[0].length / chart->axes[3].length;
        Rect from{};
        const Rect dragged = dragCorner(c.sx, c.sy, c.free, &from);
        const Rect box = mapped(before.drawn, from, dragged);
        const Geometry resized = geometry();
        screenpicture::savePicture(viewPicture(frame), std::string(QAVO_BINARY_DIR) + "/chartresize_" +
                                                           std::to_string(&c - cases) + ".png");
        ASSERT_NE(resized.lengths, before.lengths) << "the chart was resized";
        EXPECT_EQ(canUndoRedo(frame, 1), 1) << "the resize is a step to undo";
        const Rect legendBox = legend() ? legend()->bounds : Rect{};
        EXPECT_TRUE(within(resized.drawn, box, 2 * pixel()))
            << "the chart drawn " << text(resized.drawn) << ", its legend " << text(legendBox) << ", in the box "
            << text(box);
        EXPECT_TRUE(within(legendBox, box, 2 * pixel())) << "the legend " << text(legendBox) << " in " << text(box);
        EXPECT_GT(legendBox.w, 0);
        const Rect whole = wholeChart()->bounds;
        EXPECT_GE(legendBox.x, whole.x + whole.w) << "the legend stays beside the chart";
        // The drawing fills the box on its tighter side.
        EXPECT_GT(std::max(double(resized.drawn.w) / box.w, double(resized.drawn.h) / box.h), 0.9);
        // The axes took the proportion the drag gave them.
        const double expected = c.free ? xToY * c.sx / c.sy : xToY;
        EXPECT_NEAR(chart->axes[0].length / chart->axes[3].length, expected, 0.02 * expected);
        // Made smaller, it stays on the page.
        if (c.sx <= 1 && c.sy <= 1)
            for (const std::string& off : elementsOffThePrintableArea(d)) ADD_FAILURE() << off;

        command(kUndoCommand);
        const Geometry undone = geometry();
        for (size_t i = 0; i < before.lengths.size(); ++i)
            EXPECT_NEAR(undone.lengths[i], before.lengths[i], 1e-6 * std::max(1.0, before.lengths[i])) << "axis " << i;
        EXPECT_NEAR(undone.originX, before.originX, 1);
        EXPECT_NEAR(undone.originY, before.originY, 1);
        EXPECT_TRUE(within(undone.drawn, before.drawn, pixel()) && within(before.drawn, undone.drawn, pixel()))
            << "undone " << text(undone.drawn) << ", first " << text(before.drawn);

        command(kRedoCommand);
        const Geometry redone = geometry();
        for (size_t i = 0; i < resized.lengths.size(); ++i)
            EXPECT_NEAR(redone.lengths[i], resized.lengths[i], 1e-6 * std::max(1.0, resized.lengths[i]))
                << "axis " << i;
        EXPECT_TRUE(within(redone.drawn, resized.drawn, pixel()) && within(resized.drawn, redone.drawn, pixel()))
            << "redone " << text(redone.drawn) << ", resized " << text(resized.drawn);
        command(kUndoCommand);
    }
    askBeforeChartPartChange = 1;
}

} // namespace chartresize_test
