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
