// The option panels of the chart kinds and of charts from a template in the
// started program shown by the x11 presenter: each panel, opened through
// the set-up of its kind for a new chart (the object chart's straight), as
// the X server shows it matches
// its golden picture, and a click on Cancel sent to the X server ends it
// without a chart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/kindpanels.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/memory.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/table/window/formsteps.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>

namespace kindpanels_x11_test {
namespace {

constexpr double kTolerance = 0.001;

std::string goldenOf(const std::string& name) {
    return std::string(QAVO_FIXTURES) + "/chart/kindpanel_x11_" + name + ".png";
}

class KindPanelsX11 : public ChartScenarioX11 {
protected:
    Chart* chart = nullptr;

    void SetUp() override {
        ChartScenarioX11::SetUp();
        if (HasFatalFailure()) return;
        setKindPanelOps(&kKindPanels);
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        ASSERT_NE(chart, nullptr);
        initChart(chart);
    }
    void TearDown() override {
        if (chart) freeChartParts(nullptr, chart, chartparts::unplaced);
        ChartScenarioX11::TearDown();
    }

    // The press and release of button 1 at a desktop point, sent to the X
    // server without waiting: the panel's loop takes them.
    void sendClick(win::Point at) { x11test::sendClicks(x, qavo, at, 1); }

    // Runs the panel: once the X server shows it as the desktop draws it,
    // its picture is taken and Cancel is clicked through the X server. The
    // panel's result goes to `result`.
    screenpicture::Picture shotOf(int16_t cancel, const std::function<int16_t()>& panel, int16_t* result) {
        screenpicture::Picture shot;
        size_t left = 0;
        *result = x11test::runFormScript({x11test::grabFormStep(x, qavo, &shot),
                                          [&](QplForm* form) {
                                              sendClick(itemCentre(form, cancel));
                                              return true;
                                          }},
                                         panel, &left);
        EXPECT_EQ(left, 0u) << "the panel ran its script";
        return shot;
    }
};

} // namespace

TEST_F(KindPanelsX11, EveryPanelMatchesItsGoldenPictureAndCancelMakesNoChart) {
    struct Case {
        const char* name;
        int16_t kind; // 0: the template options
        int16_t cancel;
    };
    const Case cases[] = {
        {"line", 1, 28},
        {"linevariant_a", 11, 16},
        {"linevariant_b", 12, 13},
        {"line3d", 8, 13},
        {"area", 4, 24},
        {"profile", 7, 15},
        {"bar", 2, 41},
        {"pie", 3, 11},
        {"table", 5, 13},
        {"special", 6, 39},
        {"polar", 10, 20},
        {"object", 13, 2},
        {"template", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t link = -1;
        char path[kObjectPathSize] = "";
        int16_t options = 0x13;
        int16_t subtype = 3;
        QplWindow* window = nullptr;
        int16_t result = -1;
        const screenpicture::Picture shot = shotOf(
            c.cancel,
            [&]() -> int16_t {
                if (c.kind == 0) return editTemplateOptions(&window, nullptr, &options);
                // The object chart's set-up first shows a note: its panel
                // is opened straight.
                if (c.kind == 13) return editObjectOptions(&window, nullptr, &link, path, &subtype, 1);
                return setupChartKind(c.kind, chart, nullptr, 1, &link, path);
            },
            &result);
        EXPECT_EQ(result, 0) << "Cancel";
        EXPECT_EQ(link, -1);
        EXPECT_EQ(options, 0x13);
        ASSERT_FALSE(shot.pixels.empty());
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/kindpanel_x11_" + c.name + ".png");
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, goldenOf(c.name));
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenOf(c.name));
        ASSERT_FALSE(golden.pixels.empty()) << goldenOf(c.name);
        EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
        // The same picture one pixel off fails the comparison.
        EXPECT_GT(screenpicture::shareOff(shot, golden, 1, 0), kTolerance);
    }
    EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), 0) << "no chart, no window";
}

} // namespace kindpanels_x11_test
