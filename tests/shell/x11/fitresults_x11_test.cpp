// Three fits of a curve in a row, chosen as a new user does in the started
// program on the x11 presenter (the Recalc box off, as it starts): each
// fit's result text goes to the graph
// window of the chart's results, stands on its page (which begins as the
// preferences' A5) below the text before it, and the view shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/chart/nonlinearfitdialog.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartcommands.h"
#include "framework/windows/window.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/element.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/keysym.h>

namespace {

constexpr int16_t kFirstCurve = 22;
// The "Curve fit..." entry of a curve's context menu.
constexpr StringId kCurveFitEntry = ids::analysis::partValueLabels;

bool holds(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

std::string boxText(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

class FitResultsX11 : public ChartScenarioX11 {
protected:
    // Clicks into the form's field (which selects its text) and types the
    // digit over it.
    x11test::FormStep type(int16_t item, KeySym digit) {
        return [this, item, digit](QplForm* f) {
            x11test::sendClicks(x, qavo, itemCentre(f, item), 1);
            x11test::pumpFor(std::chrono::milliseconds(200));
            x11test::sendKey(x, digit);
            return true;
        };
    }
    x11test::FormStep click(int16_t item) {
        return [this, item](QplForm* f) {
            x11test::sendClicks(x, qavo, itemCentre(f, item), 1);
            return true;
        };
    }
    // The fit panel of the curve through its context command, the steps
    // played into the panel and the dialogs it opens; true when it ended
    // with OK and every step was played.
    bool fitThroughPanel(GraphDocument* d, std::vector<x11test::FormStep> steps) {
        GraphElement* curve = findChartPartElement(d, chart(d), kFirstCurve);
        if (!curve) return false;
        size_t left = 0;
        const int32_t result = x11test::runFormScript(
            std::move(steps), [&] { return handleChartPartCommand(d, curve, static_cast<int32_t>(kCurveFitEntry)); },
            &left);
        EXPECT_EQ(left, 0u) << "steps left when the dialogs ended";
        return result == 1 && left == 0;
    }
    static Chart* chart(GraphDocument* d) { return static_cast<Chart*>(getArrayPtr(&d->charts, 0)); }
    // The texts of the text elements of the document, in drawing order.
    static std::vector<std::string> textsOf(GraphDocument* d) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= countRecords(d->elements, 0); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
            const auto* t = reinterpret_cast<const TextElement*>(e);
            out.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        }
        return out;
    }
    // The bounds of the text elements of the document, in drawing order.
    static std::vector<Rect> textBounds(GraphDocument* d) {
        std::vector<Rect> out;
        for (int32_t i = 1; i <= countRecords(d->elements, 0); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (e && !isRecordDeleted(e) && e->type == elementtype::text) out.push_back(e->bounds);
        }
        return out;
    }
    // What the X server shows of the view of the graph window, once painted.
    screenpicture::Picture grabbedView(QplWindow* frame) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        invalidateWindow(view, nullptr);
        return x11test::settledWindow(x, qavo, view->clientHwnd, view->client.w, view->client.h);
    }
};

} // namespace

TEST_F(FitResultsX11, ThreeFitsInARowEachResultTextOnThePageAndInView) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    const struct {
        const char* title; // the first line of the fit's result text
        std::vector<x11test::FormStep> steps;
    } fits[] = {
        {"Straight line", {click(fititem::straightLine), click(fititem::writeText), click(fititem::ok)}},
        {"Fitted polynomial (degree 2)", {click(fititem::orthogonal), type(fititem::degree, XK_2), click(fititem::ok)}},
        {"Fitted model",
         {click(fititem::nonlinear), click(fititem::ok), click(nonlinearitem::builtin), click(nonlinearitem::estimate),
          click(nonlinearitem::ok)}},
    };
    QplWindow* results = nullptr;
    size_t shown = 0;
    for (const auto& fit : fits) {
        SCOPED_TRACE(fit.title);
        // The panel's OK computes the chart, whatever the Recalc box says.
        ASSERT_TRUE(fitThroughPanel(d, fit.steps));
        results = static_cast<QplWindow*>(chart(d)->statisticsWindow);
        ASSERT_NE(results, nullptr) << "the results' graph window";
        ASSERT_TRUE(x11test::pumpUntil([&] { return textBounds(graphDocumentOf(results)).size() > shown; }))
            << "a new result text";
        GraphDocument* r = graphDocumentOf(results);
        const std::vector<Rect> boxes = textBounds(r);
        shown = boxes.size();
        // The title stands after the curve's name and an empty line.
        EXPECT_NE(textsOf(r).back().find(std::string("\n") + fit.title), std::string::npos) << textsOf(r).back();
        const Rect page{r->pageX, r->pageY, r->pageWidth, r->pageHeight};
        for (const Rect& b : boxes) EXPECT_TRUE(holds(page, b)) << boxText(b) << " not on the page " << boxText(page);
        Rect visible{};
        ASSERT_EQ(getVisibleDocRect(r, &visible), 1);
        EXPECT_TRUE(holds(visible, boxes.back())) << boxText(boxes.back()) << " not in view " << boxText(visible);
        if (boxes.size() > 1) {
            const Rect& before = boxes[boxes.size() - 2];
            // Document y grows downwards on the results' page.
            EXPECT_GE(boxes.back().y, before.y + before.h) << "below the text before it";
        }
        const screenpicture::Picture shot = grabbedView(results);
        screenpicture::savePicture(shot,
                                   std::string(QAVO_BINARY_DIR) + "/fitresults_x11_" + std::to_string(shown) + ".png");
        // The text shows: the view is not a blank page.
        ASSERT_FALSE(shot.pixels.empty());
        const screenpicture::Picture blank{shot.width, shot.height,
                                           std::vector<uint32_t>(shot.pixels.size(), shot.pixels[0])};
        EXPECT_GT(screenpicture::pixelsDifferent(shot, blank), 200);
    }
    EXPECT_EQ(shown, 3u) << "one text for each fit";
}
