// The settings pages of bar, line, ribbon, pie, bubble, star, range,
// frequency and 3-D scatter curves as the X server shows them: each page
// opened on the first curve of a chart of its family in the started program
// on the x11 presenter matches its golden picture, and Esc sent to the X
// server ends it as Cancel does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/barpage.h"
#include "chart/dialogs/linepage.h"
#include "chart/dialogs/linevariantpage.h"
#include "chart/dialogs/piepage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "framework/windows/undolist.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/views/dialog_fixture.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22;

class SettingsPagesX11 : public ChartScenarioX11 {
protected:
    void sendKey(KeySym key) { x11test::sendKey(x, key); }

    // Opens the page on curve 1; the X server's picture of it once it shows
    // what the desktop shows, then Esc through the X server. The page's answer.
    int16_t grabPage(QplWindow* frame, Chart* chart, screenpicture::Picture* shot) {
        size_t left = 0;
        const int16_t result = x11test::runFormScript(
            {x11test::grabFormStep(x, qavo, shot),
             [this](QplForm*) {
                 sendKey(XK_Escape);
                 return true;
             }},
            [&] { return editChartSettings(frame, chart, kFirstCurve); }, &left);
        EXPECT_EQ(left, 0u) << "steps left when the page ended";
        return result;
    }
};

} // namespace

TEST_F(SettingsPagesX11, EachPageOnTheXServerMatchesItsGoldenPicture) {
    // Charts of the bar, line, ribbon and pie families as graph files keep
    // them among the fixtures; the special and 3-D scatter families on a
    // line chart made from a table file, its curves given the family.
    struct Page {
        const char* file; // null: the line chart of the table file
        uint32_t family, options, kindFlags;
        int16_t subtype = 0; // 0: the chart's own
    };
    namespace co = curveoption;
    const Page pages[] = {{"bar-chart.qgf", settingsbit::barFamily, co::altLineStyle | co::deviationBars, 0},
                          {"line-chart.qgf", settingsbit::lineFamily, co::deviationBars | co::pointMarkers, 0},
                          {"band-chart.qgf", settingsbit::lineVariantFamily, 0, 0},
                          {"pie-chart.qgf", settingsbit::pieFamily, 0, 0},
                          {nullptr, settingsbit::specialFamily4, 0, 0},
                          {nullptr, settingsbit::specialFamily5, 0, 0},
                          {nullptr, settingsbit::specialFamily6, 0, 0},
                          {nullptr, settingsbit::specialFamily7, co::fillToBaseline, 0},
                          {nullptr, settingsbit::areaFamily, co::pointMarkers, 0, 7}};
    QplWindow* lineChart = nullptr;
    for (size_t k = 0; k < std::size(pages); ++k) {
        SCOPED_TRACE(testing::Message() << "page " << k);
        const Page& page = pages[k];
        QplWindow* frame = nullptr;
        if (page.file) {
            frame = openFixtureGraph(std::string(QAVO_FIXTURES) + "/chart/settings/" + page.file,
                                     std::string("X11-") + page.file);
        } else {
            if (!lineChart) lineChart = makeLineChartFromTableFile();
            frame = lineChart;
        }
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        if (page.file) {
            ASSERT_NE(chart->slots[1].options5 & page.family, 0u) << "a curve of the family as the file keeps it";
            if (page.options) chart->slots[1].options |= page.options;
        } else {
            for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
                c->options5 = (c->options5 & ~settingsbit::familyMask) | page.family;
            chart->slots[1].options = page.options;
            chart->kindFlags = page.kindFlags;
            if (page.subtype) chart->subtype = page.subtype;
        }
        const int32_t undoSteps = frame->undoList.count;
        screenpicture::Picture shot;
        EXPECT_EQ(grabPage(frame, chart, &shot), 0) << "Esc ends the page";
        EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
        const std::string name = "settingspage_x11_" + std::to_string(k) + ".png";
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + name);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + name;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
    }
}
