// The fit, linear prediction, interpolation and smoothing panels of a curve
// as the X server shows them, each opened on the first curve of a line
// chart in the started program on the x11 presenter: each matches its
// golden picture, and Esc ends it as Cancel does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/chart/nonlinearfitdialog.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/predictionpanels.h"
#include "chart/dialogs/smoothingpanel.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartcommands.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/toolselect.h"
#include "graph/model/element.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "framework/windows/undolist.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22;
// The "Curve fit..." entry of a curve's context menu.
constexpr StringId kCurveFitEntry = ids::analysis::partValueLabels;

class CurvePanelsX11 : public ChartScenarioX11 {
protected:
    x11test::FormStep grab(screenpicture::Picture* shot) { return x11test::grabFormStep(x, qavo, shot); }
    x11test::FormStep escape() {
        return [this](QplForm*) {
            x11test::sendKey(x, XK_Escape);
            return true;
        };
    }
    template <typename Open>
    int32_t run(std::vector<x11test::FormStep> steps, Open open) {
        steps.push_back(escape());
        size_t left = 0;
        const auto result = x11test::runFormScript(std::move(steps), open, &left);
        EXPECT_EQ(left, 0u) << "steps left when the dialog ended";
        return result;
    }
    // What the X server shows of the view's client, once painted.
    screenpicture::Picture grabbedView(QplWindow* frame) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        invalidateWindow(view, nullptr);
        return x11test::settledWindow(x, qavo, view->clientHwnd, view->client.w, view->client.h);
    }
    // Alt+Backspace (Undo), with Shift: Redo, sent to the X server.
    void sendUndoKey(bool redo) {
        const KeyCode alt = XKeysymToKeycode(x, XK_Alt_L), shift = XKeysymToKeycode(x, XK_Shift_L);
        const KeyCode back = XKeysymToKeycode(x, XK_BackSpace);
        XTestFakeKeyEvent(x, alt, True, 0);
        if (redo) XTestFakeKeyEvent(x, shift, True, 0);
        XTestFakeKeyEvent(x, back, True, 0);
        XTestFakeKeyEvent(x, back, False, 0);
        if (redo) XTestFakeKeyEvent(x, shift, False, 0);
        XTestFakeKeyEvent(x, alt, False, 0);
        XSync(x, False);
    }
    // The texts of the chart part `id`, in drawing order.
    static std::vector<std::string> partTexts(GraphDocument* d, const Chart* chart, int16_t id) {
        std::vector<std::string> out;
        const GraphElement* part = findChartPartElement(d, chart, id);
        if (!part) return out;
        const int16_t group = reinterpret_cast<const GroupElement*>(part)->ownGroupNumber;
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->groupNumber != group || e->type != elementtype::text) continue;
            const auto* t = reinterpret_cast<const TextElement*>(e);
            out.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        }
        return out;
    }
    static void checkGolden(const screenpicture::Picture& shot, const std::string& name) {
        SCOPED_TRACE(name);
        const std::string file = "curvepanels_x11_" + name + ".png";
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + file);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + file;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
    }
};

} // namespace

TEST_F(CurvePanelsX11, EachPanelOnTheXServerMatchesItsGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const int32_t undoSteps = frame->undoList.count;
    const struct {
        const char* name;
        int16_t (*panel)(QplWindow*, Chart*, int16_t);
    } panels[] = {{"fit", editCurveFit},
                  {"prediction", editLinearPrediction},
                  {"interpolation", editInterpolation},
                  {"smoothing", editSmoothing}};
    for (const auto& p : panels) {
        screenpicture::Picture shot;
        EXPECT_EQ(run({grab(&shot)}, [&] { return p.panel(frame, chart, kFirstCurve); }), 0) << p.name;
        checkGolden(shot, p.name);
    }
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
}

// The nonlinear fit dialog behind the fit panel, with built-in model 1, its
// start values estimated from the curve and the preview of the model over
// the curve's data; Esc ends it and the panel's change with it.
TEST_F(CurvePanelsX11, TheNonlinearFitDialogShowsItsPreviewAsTheGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const int32_t undoSteps = frame->undoList.count;
    auto click = [this](int16_t item) {
        return x11test::FormStep([this, item](QplForm* f) {
            x11test::sendClicks(x, qavo, itemCentre(f, item), 1);
            return true;
        });
    };
    screenpicture::Picture shot;
    EXPECT_EQ(run({click(fititem::nonlinear), click(fititem::ok), click(nonlinearitem::builtin),
                   click(nonlinearitem::estimate), click(nonlinearitem::previewButton), grab(&shot)},
                  [&] { return editCurveFit(frame, chart, kFirstCurve); }),
              0);
    checkGolden(shot, "nonlinear");
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
}

// A fit chosen as a new user does, the object palette's Recalc box off as
// fresh settings have it: the curve's Fit command opens the fit panel, the
// nonlinear fit with built-in model 1 and its estimated start values is
// confirmed with clicks through the X server, and the view shows the fitted
// curve at once (the golden picture); Alt+Backspace (Undo) gives back the
// unfitted view pixel for pixel, Alt+Shift+Backspace (Redo) the fitted one
// with the very result texts of the fit.
TEST_F(CurvePanelsX11, AFitShowsAtOnceAndUndoAndRedoFollowIt) {
    ASSERT_EQ(immediateRecalculation, 0) << "the Recalc box of fresh settings";
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    GraphElement* curve = findChartPartElement(d, chart, kFirstCurve);
    ASSERT_NE(curve, nullptr);
    const screenpicture::Picture plain = grabbedView(frame);
    auto click = [this](int16_t item) {
        return x11test::FormStep([this, item](QplForm* f) {
            x11test::sendClicks(x, qavo, itemCentre(f, item), 1);
            return true;
        });
    };
    size_t left = 0;
    const int32_t result = x11test::runFormScript(
        {click(fititem::nonlinear), click(fititem::ok), click(nonlinearitem::builtin), click(nonlinearitem::estimate),
         click(nonlinearitem::ok)},
        [&] { return handleChartPartCommand(d, curve, static_cast<int32_t>(kCurveFitEntry)); }, &left);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(left, 0u) << "steps left when the dialogs ended";
    constexpr uint32_t kNonlinearFit = 0x80000; // ChartCurve::options
    ASSERT_NE(chart->slots[1].options & kNonlinearFit, 0u) << "the fit was chosen";
    const screenpicture::Picture fitted = grabbedView(frame);
    checkGolden(fitted, "fitted");
    constexpr int16_t kFitResults = 23001;
    const std::vector<std::string> results = partTexts(d, chart, kFitResults);
    ASSERT_FALSE(results.empty()) << "the fit's result box";
    EXPECT_GT(screenpicture::pixelsDifferent(fitted, plain), 100) << "the fitted curve shows without Recalculate";

    sendUndoKey(false);
    EXPECT_TRUE(x11test::pumpUntil([&] { return (chart->slots[1].options & kNonlinearFit) == 0; })) << "undone";
    const screenpicture::Picture undone = grabbedView(frame);
    screenpicture::savePicture(undone, std::string(QAVO_BINARY_DIR) + "/curvepanels_x11_fit_undone.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(undone, plain), 0) << "undo shows the unfitted curve";

    sendUndoKey(true);
    EXPECT_TRUE(x11test::pumpUntil([&] { return (chart->slots[1].options & kNonlinearFit) != 0; })) << "redone";
    const screenpicture::Picture redone = grabbedView(frame);
    screenpicture::savePicture(redone, std::string(QAVO_BINARY_DIR) + "/curvepanels_x11_fit_redone.png");
    EXPECT_LE(screenpicture::shareOff(redone, fitted, 0, 0), kTolerance) << "redo shows the fitted curve again";
    EXPECT_EQ(partTexts(d, chart, kFitResults), results) << "redo shows the same results";
}

// A refusal opened from a dialog's OK (a degree out of range in the fit
// panel): the first click on the box's OK, sent through the X server as a
// mouse gives it, ends the box; the refused field has the focus with its
// text selected, so the corrected degree typed replaces it and is taken.
// Before it, the field showing 1 takes the focus by a click with its text
// selected (typing 40 gives 40, not 140), and Ctrl+A with the cursor at the
// start selects all of it (typing 32 then gives 32, not 3240), and so does
// the Tab key that brings the focus back to it (Tab, then Shift+Tab).
TEST_F(CurvePanelsX11, TheFirstClickOnARefusalsOkEndsIt) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    auto click = [this](int16_t item) {
        return x11test::FormStep([this, item](QplForm* f) {
            x11test::sendClicks(x, qavo, itemCentre(f, item), 1);
            return true;
        });
    };
    auto type = [this](std::vector<KeySym> keys) {
        return x11test::FormStep([this, keys](QplForm*) {
            for (KeySym k : keys) x11test::sendKey(x, k);
            return true;
        });
    };
    QplForm* panel = nullptr;
    bool boxShown = false, boxEnded = false;
    int waited = 0;
    const x11test::FormStep notePanel = [&](QplForm* f) {
        panel = f;
        return true;
    };
    // The refusal is a form of its own over the panel, its OK focused.
    const x11test::FormStep clickBoxOk = [&](QplForm* f) {
        if (f == panel) return ++waited > 250;
        boxShown = true;
        waited = 0;
        const win::Hwnd ok = win::queryFocus();
        const win::Bounds r = win::windowRect(ok);
        x11test::sendClicks(x, qavo, win::test::toDesktop(ok, {r.right / 2, r.top / 2}), 1);
        return true;
    };
    // Once the box ended the panel runs again; else Enter ends the box.
    const x11test::FormStep checkBoxEnded = [&](QplForm* f) {
        if (f != panel && ++waited < 100) return false;
        boxEnded = f == panel;
        if (!boxEnded) x11test::sendKey(x, XK_Return);
        return true;
    };
    std::vector<std::string> typed;
    const x11test::FormStep readDegree = [&](QplForm* f) {
        win::test::processPending();
        char text[40] = "";
        getFormItemText(f, fititem::degree, text, sizeof text);
        typed.emplace_back(text);
        return true;
    };
    const x11test::FormStep selectAll = [&](QplForm*) {
        x11test::sendKey(x, XK_Home);
        const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
        XTestFakeKeyEvent(x, control, True, 0);
        x11test::sendKey(x, XK_a);
        XTestFakeKeyEvent(x, control, False, 0);
        XSync(x, False);
        return true;
    };
    const x11test::FormStep backTab = [&](QplForm*) {
        const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
        XTestFakeKeyEvent(x, shift, True, 0);
        x11test::sendKey(x, XK_Tab);
        XTestFakeKeyEvent(x, shift, False, 0);
        XSync(x, False);
        return true;
    };
    size_t left = 0;
    const int32_t result = x11test::runFormScript(
        {notePanel, click(fititem::svd), click(fititem::degree), type({XK_4, XK_0}), readDegree, selectAll,
         type({XK_3, XK_2}), readDegree, type({XK_Tab}), backTab, type({XK_4, XK_0}), readDegree, click(fititem::ok),
         clickBoxOk, checkBoxEnded, type({XK_3}), click(fititem::ok)},
        [&] { return editCurveFit(frame, chart, kFirstCurve); }, &left);
    EXPECT_EQ(typed, (std::vector<std::string>{"40", "32", "40"}))
        << "the click into the field, Ctrl+A or the Tab back to it did not select its text";
    EXPECT_TRUE(boxShown) << "40 is refused";
    EXPECT_TRUE(boxEnded) << "the first click on the box's OK did nothing";
    EXPECT_EQ(left, 0u) << "steps left when the dialogs ended";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chart->slots[1].curveMode, 3) << "the corrected degree is taken";
}
